#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/shader/ShaderProgram.h"

namespace qm::gfx {

// The rules that span a whole program: flow-control blocks open and close in order and nest
// no deeper than the models allow, and break and aL are used only inside loops. The parser
// reads single instructions too; devices and the translator check whole programs with this.
class ShaderStructure {
public:
    // Empty when the program's blocks are in order, else what is wrong.
    static std::string check(const ShaderProgram& program);

    // Empty when the instruction fits where it stands, else what is wrong.
    std::string step(const ShaderInstruction& ins);
    // Empty when every block was closed.
    std::string finish() const;

private:
    enum class Block : std::uint8_t { If, Else, Rep, Loop };

    std::string open(Block block);
    std::string close(Block expected, Block alternative);
    bool insideLoop(bool counterOnly) const;
    int depth(bool loops) const;

    std::vector<Block> blocks_;
};

} // namespace qm::gfx
