#pragma once

#include "core/volume/IntersectionOBBox.h"
#include "render/ParticleQuadElement.h"
#include "render/material/Material.h"
#include "scene/particle/ParticleSimulation.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class DataStream;
class Particle;
struct FrameTimeStep;

// The state of one effect layer of a particle object: its simulation, flags, bounds and
// material; drawn through the dynamic batch.
class ParticleLayer {
public:
    // Flag bits; their positions are saved.
    static constexpr uint32_t kEnabled = 1u << 0;
    static constexpr uint32_t kVisible = 1u << 1;
    static constexpr uint32_t kTested = 1u << 2;
    static constexpr uint32_t kFollowsEmitter = 1u << 3;
    static constexpr uint32_t kStandalone = 1u << 4;
    static constexpr uint32_t kSourceTexture = 1u << 5;

    // Initialised and reset with the current frame time.
    ParticleLayer(Particle& owner, int32_t index);

    void reset(const FrameTimeStep& step);
    // The emitter starts a new cycle; the live particles stay.
    void restartEmitter();
    bool update(const FrameTimeStep& step);
    bool testVisibility();
    void updateBounds();
    bool initMaterial();
    bool allocateMaterial();
    void releaseMaterial(bool force);
    void draw();

    int32_t save(DataStream& stream) const;
    int32_t load(DataStream& stream);
    const char* name() const;

    // The layer's data, null when the effect is not loaded or lacks the layer.
    const ParticleLayerData* data() const;
    // Null when the effect was not loaded when the layer was made.
    ParticleSimulation* simulation() { return simulation_.get(); }
    std::vector<ParticleRecord>* particles() { return simulation_ ? &simulation_->particles() : nullptr; }
    size_t particleCount() const { return simulation_ ? simulation_->records().size() : 0; }

    uint32_t flags = 0;
    IntersectionOBBox bounds;
    int32_t index = 0;
    std::array<uint64_t, 2> reserved{};
    Material material;

private:
    bool placeSingleBillboard();
    void clearFlagsForReset();

    Particle& owner_;
    std::unique_ptr<ParticleSimulation> simulation_;
    std::vector<ParticleQuadElement> quads_;
};

// The dynamic batch's quad kind for a layer's quad kind value.
int32_t batchQuadKind(int32_t quadKind);

} // namespace qm
