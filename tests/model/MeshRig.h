#pragma once

#include "model/ModelServices.h"
#include "render/DeviceStateCache.h"
#include "render/RecordingRenderer.h"
#include "render/VertexDeclarationTable.h"

#include <gtest/gtest.h>

namespace qm::test {

// A mesh device on the recording backend: its declarations and state cache made.
struct MeshRig {
    MeshRig()
    {
        started = r.start(VideoSettings{});
        EXPECT_TRUE(started);
        declarations.create(r.device->device(), false);
        cache.setDevice(r.device->device());
        cache.setDeclarations(&declarations);
        device.target.device = r.device->device();
        device.cache = &cache;
    }
    RecordingRenderer r;
    VertexDeclarationTable declarations;
    DeviceStateCache cache;
    MeshDevice device;
    bool started = false;
};

} // namespace qm::test
