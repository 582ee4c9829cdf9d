/*
 * Declares the binder that caches one 4-by-4 matrix together with the direction it is sent in, and
 * the matrix product its setters use.
 */
#pragma once

#include "render/shader/VertexData.h"

namespace qm {

// One 4-by-4 matrix, uploaded transposed when set so.
class VertexDataMatrix : public VertexData {
public:
    // The two enums share one number range without overlapping, but each setter takes only its own
    // values: setMatrix() with 3 stores no floats.
    enum Mode : int32_t { Plain = 0, Transposed = 1, ViewProjection = 2, View = 6 };
    enum EngineMatrix : int32_t { EngineView = 3, EngineViewInverse = 4, EngineViewProjection = 5 };

    explicit VertexDataMatrix(const Binding& binding) : VertexData(Matrix, binding) {}

    void setMatrix(int32_t mode, const float* m) override;
    void setEngineMatrix(int32_t kind) override;
    const gfx::Matrix& value() const { return value_; }
    bool transposed() const { return transpose_; }

protected:
    void send(gfx::Device& device) override;

private:
    void setTranspose(bool on);
    // Treats the four rows as 16 consecutive floats.
    void storeMatrix(const gfx::Matrix& m) { store(&value_.m[0][0], &m.m[0][0], 16); }

    gfx::Matrix value_;
    bool transpose_ = false;
};

// a × b for row vectors (a applies first).
gfx::Matrix multiply(const gfx::Matrix& a, const gfx::Matrix& b);

} // namespace qm
