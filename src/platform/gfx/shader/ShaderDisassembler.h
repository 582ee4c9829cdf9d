#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/gfx/shader/ShaderProgram.h"

namespace qm::gfx {

// Writes a program as assembly text, one line per instruction, that the shader assembler
// reads back into the same tokens. A constant table comes out as ".constant" lines, other
// comments as ".comment" words.
class ShaderDisassembler {
public:
    static std::string disassemble(const ShaderProgram& program);
    // Parses and disassembles; false with the parser's message in `error`.
    static bool disassemble(std::span<const std::uint32_t> tokens, std::string& out, std::string& error);

private:
    explicit ShaderDisassembler(const ShaderVersion& version) : version_(version) {}

    std::string line(const ShaderInstruction& ins) const;
    std::string comment(const ShaderInstruction& ins, bool first) const;
    std::string name(const ShaderInstruction& ins) const;
    std::string destination(const ShaderParameter& p) const;
    std::string source(const ShaderParameter& p) const;
    std::string relative(const ShaderParameter& p) const;
    std::string literal(const ShaderInstruction& ins) const;

    ShaderVersion version_;
};

} // namespace qm::gfx
