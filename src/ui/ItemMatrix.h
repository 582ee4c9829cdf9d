#pragma once

namespace qm {

// A 3 x 4 transform with row vectors (x, y, z, 1): three axis rows and the translation.
struct ItemMatrix {
    float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

    static ItemMatrix scale(float sx, float sy);
    static ItemMatrix translate(float tx, float ty);
    static ItemMatrix rotate(float radians);
    // This, then other.
    ItemMatrix operator*(const ItemMatrix& other) const;
    // The general inverse; false (and this unchanged) when singular.
    bool invert(ItemMatrix& out) const;
    void apply(float x, float y, float& outX, float& outY) const;
};

} // namespace qm
