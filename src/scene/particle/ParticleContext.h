#pragma once

#include "render/ObjectContext.h"

#include <cstdint>
#include <vector>

namespace qm {

class Particle;

// The render-list context of one effect: its pushed particle objects. Layers are drawn in
// order of their keys (object render key + the effect's render order), level by level.
class ParticleContext : public ObjectContext {
public:
    int32_t kind() const override { return 2; }
    // Runs every listed object's visibility update: true when any is visible.
    bool isActive() override;
    // Pass 1 only: draws the layers whose key equals the level and answers the smallest
    // key above it, or 0 when none is left.
    int32_t render(int32_t pass, int32_t level, int32_t mode) override;
    bool update(const FrameTimeStep& frame) override;

    // Lists the object with its effect's references and context (made for the first object)
    // and sets it pushed; the effect's reference messages and false on failure.
    static bool add(Particle& particle);
    // The last object takes the context out of the render list and frees it.
    static void remove(Particle& particle);

    std::vector<Particle*> objects;
};

} // namespace qm
