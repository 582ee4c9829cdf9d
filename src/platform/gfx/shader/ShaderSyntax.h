#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/shader/ConstantTableData.h"
#include "platform/gfx/shader/ShaderProgram.h"

namespace qm::gfx {

// The text forms that the disassembler writes and the assembler reads.
namespace shadersyntax {

// "r", "c", "oPos" ...; registers without a number ("oPos", "aL", "vFace") give hasNumber false.
struct RegisterName {
    std::string prefix;
    bool hasNumber = true;
};
RegisterName registerName(RegisterType type, std::uint32_t number, const ShaderVersion& version);
// The register named by a text such as "r3", "oT1", "oPos", "c12"; nullopt when unknown.
std::optional<ShaderParameter> parseRegister(std::string_view text, const ShaderVersion& version);
std::string registerText(RegisterType type, std::uint32_t number, const ShaderVersion& version);

// Declaration usages ("position", "texcoord") by usage number 0..13.
const char* usageName(std::uint32_t usage);
std::optional<std::uint32_t> usageFromName(std::string_view name);
// Sampler texture types of dcl ("2d" = 2, "cube" = 3, "volume" = 4).
const char* samplerTypeName(std::uint32_t type);
std::optional<std::uint32_t> samplerTypeFromName(std::string_view name);

// Destination masks and source swizzles as letters ("xyz", "x"); empty for all components.
std::string maskText(std::uint8_t mask);
std::string swizzleText(std::uint8_t swizzle);
std::optional<std::uint8_t> parseMask(std::string_view letters);
std::optional<std::uint8_t> parseSwizzle(std::string_view letters);

// Source modifiers: prefix ("-", "1-", "!") and suffix ("_bx2", "_abs").
struct ModifierText {
    const char* prefix;
    const char* suffix;
};
ModifierText modifierText(SourceModifier modifier);
std::optional<SourceModifier> modifierFromText(std::string_view prefix, std::string_view suffix);

// Destination shift suffixes ("_x2" = 1 ... "_d8" = -3).
const char* shiftText(std::int8_t shift);
std::optional<std::int8_t> shiftFromText(std::string_view suffix);

// Constant type text ("float4x4", "sampler2D", "float4[3]").
std::string constantTypeText(const ConstantInfo& c);
// The text of a constant after ".constant ": "<name> <register> <type> [row_major|column_major]
// [count <registers>]", and its reading (nullopt with a message in `error`).
std::string constantText(const ConstantInfo& c);
std::optional<ConstantInfo> parseConstant(std::string_view text, std::string& error);
// Registers a constant fills when nothing of it was optimised away.
std::uint16_t naturalRegisterCount(const ConstantInfo& c);
// The register set of a register letter ("c", "i", "b", "s").
std::optional<RegisterSet> registerSetFromPrefix(std::string_view prefix);
const char* registerSetPrefix(RegisterSet set);

} // namespace shadersyntax

} // namespace qm::gfx
