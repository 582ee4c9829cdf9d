#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gfx/shader/ShaderTokens.h"

namespace qm::gfx {

struct RelativeAddress {
    RegisterType type = RegisterType::Address;
    std::uint32_t number = 0;
    std::uint8_t component = 0; // 0..3 for x..w

    bool operator==(const RelativeAddress&) const = default;
};

// One destination or source parameter of an instruction.
struct ShaderParameter {
    RegisterType type = RegisterType::Temp;
    std::uint32_t number = 0;
    std::uint8_t writeMask = 0xF;       // destinations
    std::uint8_t resultModifiers = 0;   // destinations: resultmod:: bits
    std::int8_t shift = 0;              // destinations of model 1 pixel shaders: -3..3
    std::uint8_t swizzle = token::IdentitySwizzle; // sources: two bits per component
    SourceModifier modifier = SourceModifier::None; // sources
    std::optional<RelativeAddress> relative;

    bool operator==(const ShaderParameter&) const = default;
};

struct ShaderInstruction {
    std::uint16_t opcode = 0;
    std::uint8_t control = 0;          // comparison or texld variant
    bool coissue = false;
    std::uint32_t declaration = 0;     // dcl: usage and index, or sampler texture type
    std::vector<ShaderParameter> destinations;
    std::optional<ShaderParameter> predicate;
    std::vector<ShaderParameter> sources;
    std::array<std::uint32_t, 4> literal{}; // def, defi, defb values as raw words
    std::vector<std::uint32_t> comment;     // comment payload

    bool operator==(const ShaderInstruction&) const = default;
};

// A parsed token stream: the version, then instructions and comments in stream order.
struct ShaderProgram {
    ShaderVersion version;
    std::vector<ShaderInstruction> instructions;
};

} // namespace qm::gfx
