#pragma once

#include "game/WorldCamera.h"

namespace qm {

class EngineCore;

// The World camera commands over the engine facade and the input manager's eye.
class EngineWorldCamera final : public WorldCamera {
public:
    explicit EngineWorldCamera(EngineCore& engine) : engine_(engine) {}

    int32_t cameraMode() const override;
    bool setCameraMode(int32_t mode) override;
    std::string cameraMask() const override;
    bool setCameraMask(const char* name) override;
    bool setCameraPose(const char* waypoint, float distance) override;
    void setEyeOffset(const Vector3& offset) override;
    void setEyePullBack(float distance) override;
    bool setCameraEffect(const char* name) override;

private:
    EngineCore& engine_;
};

} // namespace qm
