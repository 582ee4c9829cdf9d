#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/gfx/Formats.h"
#include "platform/gfx/gl/GlContext.h"
#include "platform/gfx/gl/GlProgram.h"

namespace qm::gfx {

// The context and what the device and its resources share: the framebuffer objects, the
// vertex array, and the programs linked from pairs of shader stages. Resources hold it, so
// it outlives the device while any remain.
class GlCore {
public:
    explicit GlCore(std::unique_ptr<GlContext> context);
    ~GlCore();
    GlCore(const GlCore&) = delete;
    GlCore& operator=(const GlCore&) = delete;

    GlContext& context() { return *context_; }
    bool s3tc() const { return s3tc_; }
    // Mirror-once addressing (core from 4.4, an extension before).
    bool mirrorClamp() const { return mirrorClamp_; }
    void withoutMirrorClamp() { mirrorClamp_ = false; }
    std::uint32_t drawFramebuffer() const { return drawFramebuffer_; }
    std::uint32_t readFramebuffer() const { return readFramebuffer_; }

    // A key for a new shader stage; 0 names the fixed-function stages.
    std::uint64_t newShaderKey() { return ++lastKey_; }
    // The program of two compiled stages, linked on first use; null when linking fails.
    GlProgram* program(std::uint64_t vertexKey, std::uint32_t vertexShader, std::uint64_t pixelKey,
                       std::uint32_t pixelShader, std::string& error);
    // Drops the programs that use the stage.
    void forgetShader(std::uint64_t key);

    // Default-pool objects alive; a reset is refused while any remain.
    std::uint32_t defaultPoolObjects() const { return defaultPoolObjects_; }

private:
    friend class DefaultPoolCount;

    std::unique_ptr<GlContext> context_;
    std::uint32_t defaultPoolObjects_ = 0;
    bool s3tc_ = false;
    bool mirrorClamp_ = false;
    std::uint32_t drawFramebuffer_ = 0;
    std::uint32_t readFramebuffer_ = 0;
    std::uint32_t vertexArray_ = 0;
    std::uint64_t lastKey_ = 0;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::unique_ptr<GlProgram>> programs_; // by (vertex, pixel)
    std::set<std::pair<std::uint64_t, std::uint64_t>> byPixel_;                                // (pixel, vertex)
};

// Counts one default-pool object on its core while it lives.
class DefaultPoolCount {
public:
    DefaultPoolCount(GlCore& core, Pool pool) : core_(pool == Pool::Default ? &core : nullptr)
    {
        if (core_)
            ++core_->defaultPoolObjects_;
    }
    ~DefaultPoolCount()
    {
        if (core_)
            --core_->defaultPoolObjects_;
    }
    DefaultPoolCount(const DefaultPoolCount&) = delete;
    DefaultPoolCount& operator=(const DefaultPoolCount&) = delete;

private:
    GlCore* core_;
};

} // namespace qm::gfx
