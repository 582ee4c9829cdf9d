#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/Formats.h"

namespace qm::gfx {

enum class RegisterSet : std::uint16_t { Bool = 0, Int4 = 1, Float4 = 2, Sampler = 3 };

enum class ParameterClass : std::uint16_t { Scalar = 0, Vector = 1, MatrixRows = 2, MatrixColumns = 3, Object = 4, Struct = 5 };

enum class ParameterType : std::uint16_t {
    Void = 0, Bool = 1, Int = 2, Float = 3, String = 4, Texture = 5, Texture1D = 6, Texture2D = 7,
    Texture3D = 8, TextureCube = 9, Sampler = 10, Sampler1D = 11, Sampler2D = 12, Sampler3D = 13,
    SamplerCube = 14, PixelShader = 15, VertexShader = 16, PixelFragment = 17, VertexFragment = 18,
    Unsupported = 19,
};

// One constant of a shader's constant table, as the compiler placed it in registers.
struct ConstantInfo {
    std::string name;
    RegisterSet registerSet = RegisterSet::Float4;
    std::uint16_t registerIndex = 0;
    std::uint16_t registerCount = 0;
    ParameterClass parameterClass = ParameterClass::Vector;
    ParameterType type = ParameterType::Float;
    std::uint16_t rows = 1;
    std::uint16_t columns = 4;
    std::uint16_t elements = 1;
    std::uint16_t structMembers = 0;

    bool operator==(const ConstantInfo&) const = default;
};

// The 'CTAB' comment block of a shader token stream.
struct ConstantTableData {
    static constexpr std::uint32_t kFourCC = makeFourCC('C', 'T', 'A', 'B');

    std::string creator;
    std::uint32_t version = 0; // the shader's version token
    std::string target;
    std::uint32_t flags = 0;
    std::vector<ConstantInfo> constants;

    // Reads the table bytes that follow the 'CTAB' tag; every offset and count is checked.
    static bool read(std::span<const std::uint8_t> bytes, ConstantTableData& out);
    // Finds and reads the first 'CTAB' comment of a token stream.
    static bool find(std::span<const std::uint32_t> tokens, ConstantTableData& out);
    // Reads a comment payload when it is a 'CTAB' block.
    static bool fromComment(std::span<const std::uint32_t> payload, ConstantTableData& out);

    std::vector<std::uint8_t> write() const;
    // The comment payload: the 'CTAB' tag and the table, padded to whole tokens.
    std::vector<std::uint32_t> comment() const;
};

} // namespace qm::gfx
