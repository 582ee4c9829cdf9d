/*
 * Implements a shader of either kind as its own copy of the token stream, so the caller's code may
 * go once the constructor returns.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gfx/PixelShader.h"
#include "platform/gfx/VertexShader.h"
#include "platform/gfx/recording/RecordedObject.h"

namespace qm::gfx {

// A vertex or pixel shader (Interface) that keeps its token stream.
template <typename Interface>
class RecordingShader final : public Interface, public RecordedObject {
public:
    RecordingShader(std::shared_ptr<RecordingCore> core, std::string id, std::span<const std::uint32_t> code)
        : RecordedObject(std::move(core), std::move(id), Accounting{}), code_(code.begin(), code.end())
    {
    }

    // The span views code_, so it is good only while the shader lives.
    std::span<const std::uint32_t> function() const override { return code_; }

private:
    std::vector<std::uint32_t> code_;
};

} // namespace qm::gfx
