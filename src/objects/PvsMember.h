#pragma once

#include <cstdint>

namespace qm {

class Intersection;

// What the visibility block asks of a registered model or particle system: its elements'
// current bounds and, for a door model, whether it still animates. The object keeps its
// registration index (-1 while unregistered).
class PvsMember {
public:
    virtual ~PvsMember() = default;

    // Model elements or particle layers.
    virtual int32_t pvsElementCount() const = 0;
    // The element's current bounds (a model's current level of detail); null when none.
    virtual const Intersection* pvsElementBounds(int32_t element) const = 0;
    // A door stays open while any animation layer runs.
    virtual bool pvsAnimating() const = 0;

    int32_t pvsIndex() const { return pvsIndex_; }
    void setPvsIndex(int32_t index) { pvsIndex_ = index; }

private:
    int32_t pvsIndex_ = -1;
};

} // namespace qm
