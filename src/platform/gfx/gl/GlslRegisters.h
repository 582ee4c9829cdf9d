#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "platform/gfx/shader/ShaderProgram.h"

namespace qm::gfx {

// Names the GLSL expressions of shader registers for one shader: constants as uniform arrays
// (vc/vi/vb in vertex shaders, pc/pi/pb in pixel shaders) unless the shader defines them.
class GlslRegisters {
public:
    explicit GlslRegisters(const ShaderVersion& version) : version_(version) {}

    // Registers a def/defi/defb value that replaces the uniform of that register.
    void define(RegisterType type, std::uint32_t number) { defined_[key(type, number)] = true; }

    // The register `offset` registers past the parameter's, without swizzle or modifier;
    // empty for registers this translator does not support.
    std::string registerName(const ShaderParameter& p, std::uint32_t offset = 0) const;
    // A vec4 expression: register, swizzle and source modifier.
    std::string source(const ShaderParameter& p, std::uint32_t offset = 0) const;
    // A bool: a boolean constant or one predicate component, either negated.
    std::string condition(const ShaderParameter& p) const;
    // The bvec4 of a predicated instruction's components.
    std::string predicateMask(const ShaderParameter& p) const;
    // The GLSL type of a destination register.
    const char* glslType(const ShaderParameter& d) const;
    // The assignment of the vec4 expression `value` to a destination, with mask, shift and saturation.
    std::string assign(const ShaderParameter& d, const std::string& value) const;

    static std::string swizzle(std::uint8_t bits);
    static std::string mask(std::uint8_t writeMask);

private:
    static std::uint32_t key(RegisterType type, std::uint32_t number)
    {
        return static_cast<std::uint32_t>(type) << 16 | number;
    }
    bool pixel() const { return version_.type == ShaderType::Pixel; }
    std::string constant(const ShaderParameter& p, std::uint32_t offset, const char* bank, const char* local) const;
    std::string relative(const ShaderParameter& p) const;

    ShaderVersion version_;
    std::map<std::uint32_t, bool> defined_;
};

} // namespace qm::gfx
