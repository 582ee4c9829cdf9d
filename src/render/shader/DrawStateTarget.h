#pragma once

#include "platform/gfx/DrawTypes.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/RenderStates.h"

#include <cstdint>

namespace qm {

namespace gfx {
class Device;
class PixelShader;
class VertexShader;
} // namespace gfx

// The part of the device state cache that the shader set writes through: wanted render
// states and transforms (sent at the next flush) and the current shaders (sent at once).
class DrawStateTarget {
public:
    virtual ~DrawStateTarget() = default;

    // The device the shaders are created on and textures set on; null while there is none.
    virtual gfx::Device* device() = 0;
    virtual void setRenderState(gfx::RenderState state, uint32_t value) = 0;
    virtual void setTransform(gfx::TransformSlot slot, const gfx::Matrix& matrix) = 0;
    // Marks every cached transform for sending again (after a shader was unbound).
    virtual void invalidateTransforms() = 0;
    // Compares with the current vertex shader and sets it on the device when it differs.
    virtual bool setVertexShader(gfx::VertexShader* shader) = 0;
    virtual gfx::VertexShader* vertexShader() const = 0;
    virtual gfx::PixelShader* pixelShader() const = 0;
    // Records the pixel shader last sent to the device.
    virtual void storePixelShader(gfx::PixelShader* shader) = 0;
};

} // namespace qm
