#pragma once

namespace qm {

// A call without arguments on an object: a plain function and the object, cheap to make,
// copy and call at every draw. None: empty.
struct DrawCommit {
    void (*call)(void*) = nullptr;
    void* object = nullptr;

    // Calls the method on the object, which outlives the commit.
    template <auto Method, class T>
    static DrawCommit of(T& object)
    {
        return {[](void* o) { (static_cast<T*>(o)->*Method)(); }, const_cast<void*>(static_cast<const void*>(&object))};
    }
    explicit operator bool() const { return call != nullptr; }
    void operator()() const { call(object); }
};

} // namespace qm
