#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/shader/ConstantTableData.h"
#include "platform/gfx/shader/ShaderProgram.h"

namespace qm::gfx {

// Turns shader assembly text into a token stream with a constant table. The text is the
// disassembler's: a version line ("vs_2_0"), then one instruction per line, "//" comments,
// and the directives
//   .creator "text"
//   .constant <name> <register> <type> [row_major|column_major] [count <registers>]
//   .comment [0xXXXXXXXX ...]
// e.g. ".constant mWorld c4 float4x4 column_major" or ".constant sDiffuse s0 sampler2D". The
// constant table becomes the first comment; a .comment is a comment block of those words, in
// place. A def value may be written as its raw bits, "0x7FC00001".
class ShaderAssembler {
public:
    // False with "line N: message" in `error`.
    static bool assemble(std::string_view text, std::vector<std::uint32_t>& out, std::string& error);

private:
    bool run(std::string_view text);
    bool line(std::string_view text);
    bool directive(std::string_view text);
    bool constant(std::string_view text);
    bool rawComment(std::string_view text);
    bool instruction(std::string_view text);
    bool mnemonic(std::string_view text, ShaderInstruction& ins);
    bool modifiers(std::string_view suffixes, ShaderInstruction& ins, std::uint8_t& resultModifiers, std::int8_t& shift);
    bool parameters(std::string_view text, ShaderInstruction& ins);
    bool literal(const std::vector<std::string_view>& texts, ShaderInstruction& ins);
    bool fail(const std::string& message);

    ShaderProgram program_;
    ConstantTableData table_;
    bool hasTable_ = false;
    bool hasVersion_ = false;
    int lineNumber_ = 0;
    std::string error_;
};

} // namespace qm::gfx
