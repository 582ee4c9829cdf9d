#pragma once

#include "platform/gfx/Records.h"
#include "platform/gfx/Ref.h"

namespace qm {

namespace gfx {
class Device;
class VertexBuffer;
class VertexDeclaration;
} // namespace gfx

// The full-screen quad of the post-processing passes and the fixed screen mapping they use:
// the 1024 x 768 virtual screen onto clip space. The package's "VS_HDR_plain" passes positions
// through, so the quad is stored already mapped. Made on first use; dropped with the device.
class ScreenQuad {
public:
    // The view maps the virtual screen to clip space (x/512 - 1, 1 - y/384); the projection
    // shifts by -1/2048 in x and +1/1536 in y.
    static gfx::Matrix screenView();
    static gfx::Matrix screenProjection();
    static gfx::Matrix screenViewInverse();

    // Sets the stream and declaration and draws the two triangles.
    bool draw(gfx::Device& device);
    void release();

private:
    bool prepare(gfx::Device& device);

    gfx::Ref<gfx::VertexBuffer> buffer_;
    gfx::Ref<gfx::VertexDeclaration> declaration_;
    gfx::Device* device_ = nullptr;
};

} // namespace qm
