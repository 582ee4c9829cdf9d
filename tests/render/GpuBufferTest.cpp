/*
 * Checks the vertex and index buffer wrappers against a recording device, which notes each call
 * and can be told to fail creations. Each test starts a renderer through Rig, creates buffers on
 * its target, and then looks at the wrapper's state, the log text or the recorded calls. Calling
 * mark() first leaves the setup calls out of the comparison.
 */
#include "platform/gfx/Device.h"
#include "render/DeviceStateCache.h"
#include "render/GpuIndexBuffer.h"
#include "render/GpuVertexBuffer.h"
#include "support/LogCapture.h"
#include "RecordingRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

using test::LogCapture;
using test::RecordingRenderer;

const std::vector<std::string> kBufferCalls = {"createVertexBuffer", "createIndexBuffer", "lock", "unlock",
                                               "setIndices", "VertexBuffer::lock", "IndexBuffer::lock"};

// Declare it before the buffers in a test: locals are destroyed in reverse order, so the device
// then outlives them.
struct Rig {
    Rig()
    {
        EXPECT_TRUE(r.start(VideoSettings{}));
        target.device = r.device->device();
    }
    RecordingRenderer r;
    GpuBufferTarget target;
};

TEST(GpuVertexBuffer, HoldsAtMost65535Vertices)
{
    Rig rig;
    LogCapture log;
    GpuVertexBuffer buffer;
    EXPECT_TRUE(buffer.create(65535, rig.target, 20, 0, 0));
    EXPECT_EQ(buffer.size(), 65535u * 20);
    GpuVertexBuffer big;
    // One vertex over the limit is refused with a single log line, and no device buffer is left
    // behind.
    EXPECT_FALSE(big.create(65536, rig.target, 20, 0, 0));
    EXPECT_EQ(big.buffer(), nullptr);
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{"Vertex stream has OUT of vertex buffer limit [65535] (fixed pipeline support)"});
}

TEST(GpuVertexBuffer, LocksOnceAndDynamicLocksDoNotOverwrite)
{
    Rig rig;
    GpuVertexBuffer buffer;
    ASSERT_TRUE(buffer.create(4, rig.target, 20, 0, GpuVertexBuffer::kDynamicRewrite));
    EXPECT_EQ(buffer.usage(), gfx::usage::Dynamic | gfx::usage::WriteOnly);
    rig.r.mark();
    void* first = buffer.lock(0);
    ASSERT_NE(first, nullptr);
    // The second lock fails inside the wrapper: the recorded calls below show only one lock before
    // the first unlock.
    EXPECT_EQ(buffer.lock(0), nullptr);
    EXPECT_TRUE(buffer.locked());
    buffer.unlock();
    // Discard replaces the 0x1000 flag that a plain lock of a dynamic buffer gets; the two are not
    // combined.
    ASSERT_NE(buffer.lock(gfx::lock::Discard), nullptr);
    buffer.unlock();
    EXPECT_EQ(rig.r.calls(), (std::vector<std::string>{"vb1.lock(0, 0, 0x00001000) -> OK", "vb1.unlock() -> OK",
                                                       "vb1.lock(0, 0, 0x00002000) -> OK", "vb1.unlock() -> OK"}));
}

TEST(GpuVertexBuffer, FixedPipelineStaticBufferFallsBackFromManagedToSystemMemoryOnce)
{
    Rig rig;
    rig.target.fixedPipeline = true;
    LogCapture log;
    // One failure uses up the first attempt, so the retry in system memory succeeds. With two
    // failures, below, the retry fails as well and the buffer stays empty.
    rig.r.recording().failCreations(gfx::Result::OutOfVideoMemory, 1);
    GpuVertexBuffer buffer;
    ASSERT_TRUE(buffer.create(3, rig.target, 20, 0, 0));
    EXPECT_EQ(buffer.pool(), gfx::Pool::SystemMem);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Failed allocate vertex stream. move to SYSMEM POOL"});

    rig.r.recording().failCreations(gfx::Result::OutOfVideoMemory, 2);
    GpuVertexBuffer failed;
    EXPECT_FALSE(failed.create(3, rig.target, 20, 0, 0));
    EXPECT_EQ(failed.size(), 0u);
    EXPECT_EQ(failed.buffer(), nullptr);
}

TEST(GpuVertexBuffer, UploadCopiesTheWholeBufferAndRefusesWithoutOne)
{
    Rig rig;
    GpuVertexBuffer buffer;
    const std::vector<uint8_t> bytes(40, 7);
    EXPECT_FALSE(buffer.upload(bytes.data(), 0));
    ASSERT_TRUE(buffer.create(2, rig.target, 20, 0, 0));
    EXPECT_TRUE(buffer.upload(bytes.data(), 0));
    EXPECT_FALSE(buffer.locked());
}

TEST(GpuIndexBuffer, WritesLowHalvesAndIsSetOnceWhileCurrent)
{
    Rig rig;
    DeviceStateCache cache;
    cache.setDevice(rig.target.device);
    GpuIndexBuffer buffer;
    ASSERT_TRUE(buffer.create(rig.target, 2));
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    const uint32_t indices[] = {70000, 3};
    ASSERT_TRUE(buffer.fillFrom32(indices));
    auto* data = static_cast<const uint16_t*>(buffer.lock(gfx::lock::ReadOnly));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 4464);
    EXPECT_EQ(data[1], 3);
    buffer.unlock();
    rig.r.mark();
    EXPECT_TRUE(buffer.bind(cache));
    // The cache already holds this buffer, so the second bind succeeds without another device
    // call.
    EXPECT_TRUE(buffer.bind(cache));
    EXPECT_EQ(rig.r.calls({"setIndices"}).size(), 1u);
}

} // namespace
} // namespace qm
