#pragma once

#include "scene/parts/SceneActionsPart.h"

#include <string>

namespace qm {

class Scene;

// The screen actions of a scene. Seam until screen actions are built: no screens; the
// current screen name is kept and saved.
class SceneActionInstance final : public SceneActionsPart {
public:
    explicit SceneActionInstance(Scene& scene) : scene_(scene) {}

    bool push() override;
    bool pop() override;
    bool pushed() const override { return pushed_; }
    const char* currentScreen() const override { return screen_.c_str(); }
    // The current screen name: a u16 length and its bytes.
    int32_t writeState(DataStream& stream) const override;
    int32_t readState(DataStream& stream) override;

    void setCurrentScreen(std::string screen) { screen_ = std::move(screen); }
    Scene& scene() const { return scene_; }

private:
    Scene& scene_;
    std::string screen_;
    bool pushed_ = false;
};

} // namespace qm
