#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gfx/shader/ShaderTokens.h"

namespace qm::gfx {

struct OpcodeInfo {
    std::uint16_t opcode = 0;
    const char* name = nullptr;
    std::uint8_t destinations = 0;
    std::uint8_t sources = 0;
};

// The instruction's name and parameter counts as the given shader model uses them
// (texture instructions and sincos change between models); null for unknown opcodes.
const OpcodeInfo* findOpcode(std::uint16_t opcode, const ShaderVersion& version);
// The instruction of that name in that model ("texld", "texcrd", "mov"); null when unknown.
const OpcodeInfo* findOpcode(std::string_view name, const ShaderVersion& version);

// Names of the comparison suffixes of ifc, breakc and setp ("gt" for 1 ... "le" for 6).
const char* comparisonName(std::uint32_t control);
std::uint32_t comparisonFromName(std::string_view name);

} // namespace qm::gfx
