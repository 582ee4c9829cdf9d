#pragma once

namespace qm {

namespace gfx {
class Device;
} // namespace gfx

// What vertex and index buffer creation reads of the render device: the device (none while
// there is none), whether it runs the fixed pipeline (static buffers then go to the MANAGED
// pool) and whether dynamic buffers may live in device memory.
struct GpuBufferTarget {
    gfx::Device* device = nullptr;
    bool fixedPipeline = false;
    bool dynamicInDeviceMemory = true;
};

} // namespace qm
