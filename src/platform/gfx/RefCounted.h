#pragma once

#include <cstdint>

namespace qm::gfx {

// Device objects are reference counted, as Direct3D 9's are. Whoever keeps an object holds a
// Ref<T> (or pairs addRef/release); an object is destroyed when its last reference goes. A
// device holds a reference to everything bound to it (textures on stages, buffers on streams,
// shaders, declarations, targets), so an object released while bound lives until it is
// unbound, and no bound address can be reused by a new object. Surfaces that belong to a
// texture count on their texture: a reference to one keeps the whole texture alive.
class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    // The count after the call.
    std::uint32_t addRef();
    std::uint32_t release();

    // Makes this object count on `container` (a texture's level surfaces); backends only.
    void countOn(RefCounted* container) { container_ = container; }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    std::uint32_t count_ = 0;
    RefCounted* container_ = nullptr;
};

} // namespace qm::gfx
