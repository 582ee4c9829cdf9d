#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/shader/ShaderProgram.h"

namespace qm::gfx {

// Writes a program as a token stream: the inverse of ShaderParser.
class ShaderEncoder {
public:
    static std::vector<std::uint32_t> encode(const ShaderProgram& program);
    // Appends one instruction's tokens.
    static void instruction(const ShaderVersion& version, const ShaderInstruction& ins, std::vector<std::uint32_t>& out);

private:
    static void parameter(const ShaderVersion& version, std::uint32_t bits, const ShaderParameter& p,
                          std::vector<std::uint32_t>& out);
};

std::uint32_t registerBits(RegisterType type, std::uint32_t number);

} // namespace qm::gfx
