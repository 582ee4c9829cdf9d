/*
 * Records what shader code asks of its draw state target, so a test can inspect it afterwards.
 * Render states and transforms stop here and do not reach the device. A vertex shader is passed on
 * when it differs from the one remembered, while a pixel shader is only stored.
 */
#pragma once

#include "platform/gfx/Device.h"
#include "render/shader/DrawStateTarget.h"

#include <map>
#include <utility>
#include <vector>

namespace qm::test {

// Stands in for the device state cache: keeps the wanted render states and transforms and
// sends shaders to the device at once, as the cache does.
class ShaderTestTarget : public DrawStateTarget {
public:
    explicit ShaderTestTarget(gfx::Device* device = nullptr) : device_(device) {}

    gfx::Device* device() override { return device_; }
    void setRenderState(gfx::RenderState state, uint32_t value) override
    {
        // The map keeps the last value of a state, while the list keeps each write in order, so a
        // repeated write of the same value still shows there.
        states[state] = value;
        writes.emplace_back(state, value);
    }
    void setTransform(gfx::TransformSlot slot, const gfx::Matrix& matrix) override { transforms[slot] = matrix; }
    void invalidateTransforms() override { ++transformInvalidations; }
    bool setVertexShader(gfx::VertexShader* shader) override
    {
        // The remembered shader starts as null, so setting null first succeeds without a device
        // call.
        if (shader == vertex_)
            return true;
        vertex_ = shader;
        return device_ && succeeded(device_->setVertexShader(shader));
    }
    gfx::VertexShader* vertexShader() const override { return vertex_; }
    gfx::PixelShader* pixelShader() const override { return pixel_; }
    void storePixelShader(gfx::PixelShader* shader) override { pixel_ = shader; }

    std::map<gfx::RenderState, uint32_t> states;
    std::vector<std::pair<gfx::RenderState, uint32_t>> writes;
    std::map<gfx::TransformSlot, gfx::Matrix> transforms;
    int transformInvalidations = 0;

private:
    gfx::Device* device_;
    gfx::VertexShader* vertex_ = nullptr;
    gfx::PixelShader* pixel_ = nullptr;
};

} // namespace qm::test
