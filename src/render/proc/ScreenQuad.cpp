/*
 * Builds a two-triangle quad whose corners are already in clip space and draws it on request. Each
 * draw() goes through prepare(), which creates the vertex declaration and the buffer only while
 * they are missing and drops both when a different device is passed. The corners are computed from
 * screenView() and screenProjection(), so the stored quad and the matrices agree.
 */
#include "render/proc/ScreenQuad.h"

#include "platform/gfx/Device.h"
#include "render/shader/VertexDataMatrix.h"

#include <cstring>

namespace qm {

namespace {

struct QuadVertex {
    float x, y, z;
    float u, v;
};

constexpr uint32_t kVertices = 6;

// A point of the virtual screen through the view and projection (row vectors).
void mapPoint(float sx, float sy, float& x, float& y)
{
    // The view comes first because points are row vectors. With the projection's shift, (0, 0)
    // lands near (-1.0005, 1.0007) and (1024, 768) near (0.9995, -0.9993).
    const gfx::Matrix vp = multiply(ScreenQuad::screenView(), ScreenQuad::screenProjection());
    x = sx * vp.m[0][0] + sy * vp.m[1][0] + vp.m[3][0];
    y = sx * vp.m[0][1] + sy * vp.m[1][1] + vp.m[3][1];
}

} // namespace

gfx::Matrix ScreenQuad::screenView()
{
    gfx::Matrix m = gfx::Matrix::identity();
    m.m[0][0] = 1.0f / 512.0f;
    m.m[1][1] = -1.0f / 384.0f;
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    return m;
}

// Undoes screenView() alone, not the projection's shift: the clip point (-1, 1) goes back to (0,
// 0) and (1, -1) to (1024, 768).
gfx::Matrix ScreenQuad::screenViewInverse()
{
    gfx::Matrix m = gfx::Matrix::identity();
    m.m[0][0] = 512.0f;
    m.m[1][1] = -384.0f;
    m.m[3][0] = 512.0f;
    m.m[3][1] = 384.0f;
    return m;
}

gfx::Matrix ScreenQuad::screenProjection()
{
    gfx::Matrix m = gfx::Matrix::identity();
    m.m[3][0] = -1.0f / 2048.0f;
    m.m[3][1] = 1.0f / 1536.0f;
    return m;
}

bool ScreenQuad::prepare(gfx::Device& device)
{
    // Objects belong to the device that made them, so a change of device drops them before the new
    // one is stored.
    if (device_ != &device)
        release();
    device_ = &device;
    if (!declaration_) {
        const gfx::VertexElement elements[] = {
            {0, 0, gfx::DeclType::Float3, gfx::DeclMethod::Default, gfx::DeclUsage::Position, 0},
            {0, 12, gfx::DeclType::Float2, gfx::DeclMethod::Default, gfx::DeclUsage::TexCoord, 0},
            gfx::declEnd()};
        if (gfx::failed(device.createVertexDeclaration(elements, declaration_)))
            return false;
    }
    if (buffer_)
        return true;
    if (gfx::failed(device.createVertexBuffer(kVertices * sizeof(QuadVertex), gfx::usage::WriteOnly, 0,
                                              gfx::Pool::Managed, buffer_)))
        return false;
    float l, t, r, b;
    mapPoint(0.0f, 0.0f, l, t);
    mapPoint(1024.0f, 768.0f, r, b);
    const QuadVertex quad[kVertices] = {{l, t, 0.5f, 0.0f, 0.0f}, {r, t, 0.5f, 1.0f, 0.0f}, {l, b, 0.5f, 0.0f, 1.0f},
                                        {r, t, 0.5f, 1.0f, 0.0f}, {r, b, 0.5f, 1.0f, 1.0f}, {l, b, 0.5f, 0.0f, 1.0f}};
    void* data = nullptr;
    if (gfx::failed(buffer_->lock(0, 0, data, 0)) || !data) {
        // An unfilled buffer must not stay behind, since the check above would take it as ready on
        // the next call.
        buffer_.reset();
        return false;
    }
    std::memcpy(data, quad, sizeof quad);
    buffer_->unlock();
    return true;
}

bool ScreenQuad::draw(gfx::Device& device)
{
    if (!prepare(device))
        return false;
    device.setVertexDeclaration(declaration_.get());
    device.setStreamSource(0, buffer_.get(), 0, sizeof(QuadVertex));
    return gfx::succeeded(device.drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2));
}

void ScreenQuad::release()
{
    buffer_.reset();
    declaration_.reset();
    device_ = nullptr;
}

} // namespace qm
