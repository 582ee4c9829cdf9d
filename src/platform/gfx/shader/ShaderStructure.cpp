#include "platform/gfx/shader/ShaderStructure.h"

#include <algorithm>

namespace qm::gfx {

namespace {

// Nesting the models allow: four loops, 24 conditionals.
constexpr int kLoopDepth = 4;
constexpr int kIfDepth = 24;

bool relativeByLoop(const ShaderParameter& p)
{
    return p.relative && p.relative->type == RegisterType::Loop;
}

} // namespace

std::string ShaderStructure::open(Block block)
{
    blocks_.push_back(block);
    const bool loop = block == Block::Rep || block == Block::Loop;
    if (depth(loop) > (loop ? kLoopDepth : kIfDepth))
        return "flow control nested too deeply";
    return {};
}

std::string ShaderStructure::close(Block expected, Block alternative)
{
    if (blocks_.empty() || (blocks_.back() != expected && blocks_.back() != alternative))
        return "flow control block closed out of order";
    blocks_.pop_back();
    return {};
}

bool ShaderStructure::insideLoop(bool counterOnly) const
{
    return std::any_of(blocks_.begin(), blocks_.end(),
                       [counterOnly](Block b) { return b == Block::Loop || (!counterOnly && b == Block::Rep); });
}

int ShaderStructure::depth(bool loops) const
{
    return static_cast<int>(std::count_if(blocks_.begin(), blocks_.end(), [loops](Block b) {
        return loops == (b == Block::Rep || b == Block::Loop);
    }));
}

std::string ShaderStructure::step(const ShaderInstruction& ins)
{
    const bool usesCounter = std::any_of(ins.sources.begin(), ins.sources.end(), relativeByLoop)
        || std::any_of(ins.destinations.begin(), ins.destinations.end(), relativeByLoop);
    if (usesCounter && !insideLoop(true))
        return "aL used outside a loop";
    switch (ins.opcode) {
    case 40: case 41: return open(Block::If);       // if, ifc
    case 42:                                        // else
        if (blocks_.empty() || blocks_.back() != Block::If)
            return "else without if";
        blocks_.back() = Block::Else;
        return {};
    case 43: return close(Block::If, Block::Else);  // endif
    case 38: return open(Block::Rep);
    case 39: return close(Block::Rep, Block::Rep);
    case 27: return open(Block::Loop);
    case 29: return close(Block::Loop, Block::Loop);
    case 44: case 45: case 96:                      // break, breakc, breakp
        return insideLoop(false) ? std::string() : "break outside a loop";
    default: return {};
    }
}

std::string ShaderStructure::check(const ShaderProgram& program)
{
    ShaderStructure structure;
    for (const ShaderInstruction& ins : program.instructions)
        if (std::string wrong = structure.step(ins); !wrong.empty())
            return wrong;
    return structure.finish();
}

std::string ShaderStructure::finish() const
{
    return blocks_.empty() ? std::string() : "flow control block left open";
}

} // namespace qm::gfx
