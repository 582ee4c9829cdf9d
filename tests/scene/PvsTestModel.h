/*
 * Gives tests a scene object with hand-placed bounds: the constructor turns each centre into one
 * equally sized sphere, and the element queries answer straight from that list.
 */
#pragma once

#include "SceneFixture.h"
#include "core/volume/IntersectionSphere.h"
#include "objects/PvsMember.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// A model whose elements are spheres; a door model animates while told to.
class PvsModel : public Member, public PvsMember {
public:
    PvsModel(const std::string& name, std::vector<Vector3> centres, GameObjectKind kind = GO_MODEL)
        : Member(kind, name, nullptr)
    {
        for (const Vector3& c : centres) {
            auto sphere = std::make_unique<IntersectionSphere>();
            Pose at;
            at.translation = c;
            sphere->setMatrixAndSize(at, 0.5f);
            elements.push_back(std::move(sphere));
        }
    }
    PvsMember* pvsMember() override { return this; }
    int32_t pvsElementCount() const override { return int32_t(elements.size()); }
    // Lends a pointer the model still owns; `i` is unchecked and must lie in 0 to
    // pvsElementCount() - 1.
    const Intersection* pvsElementBounds(int32_t i) const override { return elements[size_t(i)].get(); }
    bool pvsAnimating() const override { return animating; }

    std::vector<std::unique_ptr<IntersectionSphere>> elements;
    // Read afresh on each pvsAnimating() call, so tests can flip it between frames without
    // registering the model again.
    bool animating = true;
};

} // namespace qm::test
