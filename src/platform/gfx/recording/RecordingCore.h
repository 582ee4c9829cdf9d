#pragma once

#include "platform/gfx/DeviceState.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/PixelShader.h"
#include "platform/gfx/Result.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/VertexDeclaration.h"
#include "platform/gfx/VertexShader.h"
#include "platform/gfx/recording/Transcript.h"

namespace qm::gfx {

// Faults a test asks the recording device to show.
struct FaultPlan {
    enum class Cooperation { Ok, Lost, NotReset };
    Cooperation cooperation = Cooperation::Ok;
    Result creationFailure = Result::Ok;
    std::uint32_t creationFailures = 0; // resource creations still to fail
    std::uint32_t stillDrawing = 0;     // surface requests and locks still to answer WASSTILLDRAWING
};

struct StreamBinding {
    Ref<VertexBuffer> buffer;
    std::uint32_t offset = 0;
    std::uint32_t stride = 0;
};

// Objects bound to the device, each held by a reference while bound.
struct Bindings {
    static constexpr std::uint32_t kSamplers = DeviceState::kSamplers; // by DeviceState::samplerSlot
    static constexpr std::uint32_t kStreams = 16;
    static constexpr std::uint32_t kRenderTargets = 4;

    std::array<Ref<BaseTexture>, kSamplers> textures{};
    std::array<StreamBinding, kStreams> streams{};
    Ref<IndexBuffer> indices;
    Ref<VertexDeclaration> declaration;
    Ref<VertexShader> vertexShader;
    Ref<PixelShader> pixelShader;
    std::array<Ref<Surface>, kRenderTargets> renderTargets{};
    Ref<Surface> depthStencil;
};

// State shared by a recording device and everything created on it; it outlives the device
// while resources remain, as a device reference held by each resource would.
class RecordingCore {
public:
    explicit RecordingCore(std::shared_ptr<Transcript> transcript, std::uint64_t videoMemory);

    void record(std::string line) { transcript_->add(std::move(line)); }
    std::string newId(const std::string& prefix);

    FaultPlan& faults() { return faults_; }
    // The injected creation failure, consumed; Ok when none is planned.
    Result takeCreationFault();
    bool takeStillDrawing();

    // Accounts a resource of `bytes` in `pool`; OUTOFVIDEOMEMORY when default-pool memory is short.
    Result reserve(Pool pool, std::uint64_t bytes);
    void unreserve(Pool pool, std::uint64_t bytes);
    std::uint32_t defaultPoolResources() const { return defaultPoolCount_; }
    std::uint64_t freeVideoMemory() const { return videoMemory_ - videoMemoryUsed_; }

    Bindings& bindings() { return bindings_; }

private:
    std::shared_ptr<Transcript> transcript_;
    FaultPlan faults_;
    Bindings bindings_;
    std::map<std::string, std::uint32_t> idCounters_;
    std::uint64_t videoMemory_ = 0;
    std::uint64_t videoMemoryUsed_ = 0;
    std::uint32_t defaultPoolCount_ = 0;
};

} // namespace qm::gfx
