#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

namespace qm::gfx {

// A counted reference to a device object (see RefCounted). Taking a raw pointer adds a
// reference; creation calls hand out a Ref holding the only one.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* object) : object_(object)
    {
        if (object_)
            object_->addRef();
    }
    Ref(const Ref& other) : Ref(other.object_) {}
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <typename U>
        requires std::convertible_to<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get())
    {
    }
    template <typename U>
        requires std::convertible_to<U*, T*>
    Ref(Ref<U>&& other) noexcept : object_(other.detach())
    {
    }
    ~Ref()
    {
        if (object_)
            object_->release();
    }

    Ref& operator=(Ref other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }

    // Drops the reference held (and takes one on `object`).
    void reset(T* object = nullptr) { *this = Ref(object); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.object_ == b.object_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.object_ == nullptr; }

    // Hands the reference over to the caller, who must release it.
    [[nodiscard]] T* detach() { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

// A new object with its first reference.
template <typename T, typename... Args>
Ref<T> makeRef(Args&&... args)
{
    return Ref<T>(new T(std::forward<Args>(args)...));
}

} // namespace qm::gfx
