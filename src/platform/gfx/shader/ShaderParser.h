#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "platform/gfx/shader/ShaderProgram.h"

namespace qm::gfx {

// Reads a shader token stream of models 1.1 to 3.0. Every token read is checked against the
// tokens that remain; a stream must close with its end token. Every instruction must have the
// parameters its opcode takes, registers the model has of types its operands allow (see
// ShaderRegisterRules), constants defined once, and the one encoding the
// encoder writes (reserved bits clear), so every program read disassembles to text that
// assembles back into the same tokens.
class ShaderParser {
public:
    // False with a message in `error` when the stream is not a well-formed shader.
    static bool parse(std::span<const std::uint32_t> tokens, ShaderProgram& out, std::string& error);

private:
    explicit ShaderParser(std::span<const std::uint32_t> tokens) : tokens_(tokens) {}

    bool run(ShaderProgram& out);
    bool instruction(std::uint32_t head, ShaderInstruction& out);
    bool parametersByLength(std::uint32_t length, ShaderInstruction& out);
    bool parametersByTable(ShaderInstruction& out);
    bool literal(ShaderInstruction& out);
    bool destination(ShaderParameter& out);
    bool source(ShaderParameter& out);
    bool relativeToken(ShaderParameter& out);
    // The checks that the token stream can hold: counts, ranges, modifiers, declarations.
    bool validate(const ShaderInstruction& ins);
    bool validDeclaration(const ShaderInstruction& ins) const;
    // The instruction re-encoded is the tokens it was read from.
    bool canonical(const ShaderInstruction& ins, std::size_t start);
    // Reads a parameter token with its register type and number.
    bool parameterToken(std::uint32_t& t, ShaderParameter& out, const char* what);
    bool next(std::uint32_t& value);
    bool fail(const std::string& message);

    std::span<const std::uint32_t> tokens_;
    std::size_t position_ = 0;
    ShaderVersion version_;
    std::set<std::uint32_t> defined_; // def, defi and defb registers: each defined once
    std::string error_;
};

} // namespace qm::gfx
