#pragma once

#include <cstdint>

namespace qm {

struct FrameTimeStep;

// A manager of drawable resources that the render core drives: model, sprite, particle,
// scene, light, movie and font data. The managers live above the renderer; their owner
// registers them with the render core through this interface. Main thread only.
class RenderResourceManager {
public:
    virtual ~RenderResourceManager() = default;
    // Loads and allocates every referenced resource not allocated yet.
    virtual bool allocateReferenced() = 0;
    // Drops every device allocation; headers stay.
    virtual void deallocateAll() = 0;
    // Releases every allocated resource that nothing refers to.
    virtual void releaseUnreferenced() = 0;
    // One step of the timed release of unreferenced resources.
    virtual void collectGarbage(const FrameTimeStep& step) = 0;
    // Forgets that everything was allocated, so the next allocation walks every record.
    virtual void clearAllAllocated() = 0;
    // Releases and destroys every record.
    virtual void releaseAll() = 0;
};

// The render core's slots, in the order it allocates, sweeps and releases them.
enum class RenderResourceSlot : int32_t { Light, Scene, Model, Sprite, Movie, Particle, Font, Count };

// Adapts any manager with the resource manager's operations to the interface.
template <typename Manager>
class RenderResourceManagerOf final : public RenderResourceManager {
public:
    explicit RenderResourceManagerOf(Manager& manager) : manager_(manager) {}
    bool allocateReferenced() override { return manager_.allocateReferenced(); }
    void deallocateAll() override { manager_.deallocateAll(); }
    void releaseUnreferenced() override { manager_.releaseUnreferenced(); }
    void collectGarbage(const FrameTimeStep& step) override { manager_.collectGarbage(step); }
    void clearAllAllocated() override { manager_.clearAllAllocated(); }
    void releaseAll() override { manager_.releaseAll(); }

private:
    Manager& manager_;
};

} // namespace qm
