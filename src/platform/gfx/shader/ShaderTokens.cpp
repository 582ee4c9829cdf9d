/*
 * Converts a shader version to and from its token, and names it in profile form.
 */
#include "platform/gfx/shader/ShaderTokens.h"

namespace qm::gfx {

std::uint32_t ShaderVersion::token() const
{
    // Kind in the high half, then major and minor in a byte each: ps_1_4 is 0xFFFF0104.
    return (type == ShaderType::Vertex ? 0xFFFE0000u : 0xFFFF0000u) | major << 8 | minor;
}

std::string ShaderVersion::name() const
{
    const std::string prefix = type == ShaderType::Vertex ? "vs_" : "ps_";
    if (major == 2 && minor == 1)
        return prefix + "2_x"; // the extended model 2 profiles
    return prefix + std::to_string(major) + "_" + std::to_string(minor);
}

bool ShaderVersion::fromToken(std::uint32_t value, ShaderVersion& out)
{
    const std::uint32_t kind = value >> 16;
    if (kind != 0xFFFE && kind != 0xFFFF)
        return false;
    ShaderVersion v{kind == 0xFFFE ? ShaderType::Vertex : ShaderType::Pixel, value >> 8 & 0xFF, value & 0xFF};
    // Pixel shaders have minors up to 4 in model 1, vertex shaders only up to 1. A refused token
    // leaves out unchanged.
    const bool known = v.type == ShaderType::Vertex
        ? (v.major == 1 && v.minor <= 1) || (v.major == 2 && v.minor <= 1) || (v.major == 3 && v.minor == 0)
        : (v.major == 1 && v.minor <= 4) || (v.major == 2 && v.minor <= 1) || (v.major == 3 && v.minor == 0);
    if (!known)
        return false;
    out = v;
    return true;
}

} // namespace qm::gfx
