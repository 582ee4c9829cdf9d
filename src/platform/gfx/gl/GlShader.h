/*
 * Ties a compiled GL shader object to the token stream and GLSL kept with it, using one template
 * for both stages. The instance owns the GL object it is given and takes a key from the shared
 * core; its destructor gives up both.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gfx/PixelShader.h"
#include "platform/gfx/VertexShader.h"
#include "platform/gfx/gl/GlCore.h"
#include "platform/gfx/gl/ShaderTranslator.h"

namespace qm::gfx {

// A vertex or pixel shader (Interface): its token stream and its compiled GLSL stage.
template <typename Interface>
class GlShader final : public Interface {
public:
    // key_ is drawn through core_ because the parameter has already been moved from, so core_ must
    // stay declared before key_.
    GlShader(std::shared_ptr<GlCore> core, std::span<const std::uint32_t> code, GlslShader glsl, std::uint32_t shader)
        : core_(std::move(core)), code_(code.begin(), code.end()), glsl_(std::move(glsl)), shader_(shader),
          key_(core_->newShaderKey())
    {
    }
    ~GlShader() override
    {
        core_->forgetShader(key_);
        GlProgram::destroyShader(shader_);
    }

    std::span<const std::uint32_t> function() const override { return code_; }
    const GlslShader& glsl() const { return glsl_; }
    std::uint32_t shader() const { return shader_; }
    std::uint64_t key() const { return key_; }

private:
    std::shared_ptr<GlCore> core_;
    std::vector<std::uint32_t> code_;
    GlslShader glsl_;
    std::uint32_t shader_;
    std::uint64_t key_;
};

using GlVertexShader = GlShader<VertexShader>;
using GlPixelShader = GlShader<PixelShader>;

} // namespace qm::gfx
