#pragma once

namespace qm {

// An object that refers to a shared resource. Its pushed flag is set while it
// stands in the resource's reference list.
class ResourceUser {
public:
    virtual ~ResourceUser() = default;

    // The name in reference messages.
    virtual const char* resourceUserName() const = 0;

    bool resourcePushed() const { return pushed_; }
    void setResourcePushed(bool pushed) { pushed_ = pushed; }

private:
    bool pushed_ = false;
};

} // namespace qm
