#pragma once

namespace qm {

// A row-major 4-by-4 matrix for row vectors: the translation is the last row.
struct Matrix4 {
    float m[4][4] = {};

    bool operator==(const Matrix4&) const = default;
};

} // namespace qm
