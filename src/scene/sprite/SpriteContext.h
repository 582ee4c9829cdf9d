#pragma once

#include "render/ObjectContext.h"

#include <cstdint>
#include <vector>

namespace qm {

class Sprite;

// The render-list context of one sprite model: its pushed sprites, drawn element by element
// in order of their depth keys while the camera shows sprites.
class SpriteContext : public ObjectContext {
public:
    int32_t kind() const override { return 5; }
    bool isActive() override;
    // The smallest key above the level still to draw, -1 after an error, else 0.
    int32_t render(int32_t pass, int32_t level, int32_t mode) override;
    bool update(const FrameTimeStep& frame) override;

    // Lists the sprite with its model's references and context and sets it pushed.
    static bool add(Sprite& sprite);
    static void remove(Sprite& sprite);

    std::vector<Sprite*> sprites;
};

} // namespace qm
