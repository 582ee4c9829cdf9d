#pragma once

#include <cstdint>

namespace qm::phys {

// A cooked triangle or convex mesh, owned by the SDK; shapes borrow it.
class Mesh {
public:
    virtual ~Mesh() = default;
    virtual bool isConvex() const = 0;
    virtual std::uint32_t pointCount() const = 0;
    virtual std::uint32_t triangleCount() const = 0;
    // Shapes that use the mesh; the SDK refuses to release it while this is not 0.
    virtual std::uint32_t referenceCount() const = 0;
};

} // namespace qm::phys
