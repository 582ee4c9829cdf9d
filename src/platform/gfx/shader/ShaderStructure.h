#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/shader/ShaderProgram.h"

namespace qm::gfx {

// The rules that span a whole program: flow-control blocks open and close in order and nest
// no deeper than the models allow, break and aL are used only inside loops, and subroutines
// follow main: main ends with ret, each label opens a subroutine that ends with ret, labels
// are defined once, every call names a defined label and calls nest at most four deep without
// recursion; every float definition is finite. The parser reads single instructions too
// (a disassembler shows any bits); devices and the translator check
// whole programs with this.
class ShaderStructure {
public:
    // Empty when the program's blocks are in order, else what is wrong.
    static std::string check(const ShaderProgram& program);

    // Empty when the instruction fits where it stands, else what is wrong.
    std::string step(const ShaderInstruction& ins);
    // Empty when every block was closed and the calls are sound.
    std::string finish() const;

private:
    enum class Block : std::uint8_t { If, Else, Rep, Loop };
    static constexpr std::uint32_t kMain = 0xFFFFFFFF;

    std::string open(Block block);
    std::string close(Block expected, Block alternative);
    std::string subroutine(const ShaderInstruction& ins);
    bool insideLoop(bool counterOnly) const;
    int depth(bool loops) const;
    int callDepth(std::uint32_t routine, std::set<std::uint32_t>& walking) const;

    std::vector<Block> blocks_;
    std::uint32_t routine_ = kMain; // main or the label of the subroutine being read
    bool returned_ = false;         // after a ret, before the next label
    std::map<std::uint32_t, std::set<std::uint32_t>> calls_; // routine -> labels it calls
    std::set<std::uint32_t> labels_;
};

} // namespace qm::gfx
