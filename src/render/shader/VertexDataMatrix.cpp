/*
 * Fills the cached matrix of one shader constant, either from the caller's floats, optionally
 * combined with the engine's camera matrices, or from an engine matrix alone. Each setter settles
 * the transpose flag first and then stores the value; send() later picks the table call by that
 * flag.
 */
#include "render/shader/VertexDataMatrix.h"

#include "render/shader/ShaderEngineValues.h"

#include <cstring>

namespace qm {

gfx::Matrix multiply(const gfx::Matrix& a, const gfx::Matrix& b)
{
    gfx::Matrix out;
    // The products are added onto out, so this needs gfx::Matrix to start zeroed.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out.m[r][c] += a.m[r][k] * b.m[k][c];
    return out;
}

namespace {

gfx::Matrix fromFloats(const float* m)
{
    gfx::Matrix out;
    std::memcpy(out.m, m, sizeof out.m);
    return out;
}

} // namespace

void VertexDataMatrix::setTranspose(bool on)
{
    // The same floats sent the other way round are a different upload, which store() alone would
    // not notice.
    if (transpose_ != on)
        changed_ = true;
    transpose_ = on;
}

void VertexDataMatrix::setMatrix(int32_t mode, const float* m)
{
    setTranspose(mode == Transposed);
    switch (mode) {
    case Plain:
    case Transposed:
        storeMatrix(fromFloats(m));
        break;
    case ViewProjection:
        // The given matrix applies first, then view, then projection; swapping the factors changes
        // the result.
        storeMatrix(multiply(multiply(fromFloats(m), engineValues_->view), engineValues_->projection));
        break;
    case View:
        storeMatrix(multiply(fromFloats(m), engineValues_->view));
        break;
    // An unknown mode keeps the cached floats, though the transpose flag has already been cleared.
    default:
        break;
    }
}

void VertexDataMatrix::setEngineMatrix(int32_t kind)
{
    setTranspose(false);
    switch (kind) {
    case EngineView: storeMatrix(engineValues_->view); break;
    case EngineViewInverse: storeMatrix(engineValues_->viewInverse); break;
    case EngineViewProjection: storeMatrix(engineValues_->viewProjection); break;
    default: break;
    }
}

void VertexDataMatrix::send(gfx::Device& device)
{
    if (transpose_)
        table_->setMatrixTranspose(device, handle_, value_);
    else
        table_->setMatrix(device, handle_, value_);
}

} // namespace qm
