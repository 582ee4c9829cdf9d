/*
 * Walks a parsed program once and checks what no single instruction can show: nesting of flow
 * control, the layout of main and its subroutines, and how deep calls go. Instructions must arrive
 * in stream order, since a stack of open blocks, the current routine and the label and call sets
 * build up as they pass. The closing step then judges what is known only at the end, such as calls
 * to labels defined later. The first fault ends the walk.
 */
#include "platform/gfx/shader/ShaderStructure.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace qm::gfx {

namespace {

// Nesting the models allow: four loops, 24 conditionals.
constexpr int kLoopDepth = 4;
constexpr int kIfDepth = 24;
// Subroutine calls nest at most this deep (main counts as the first level).
constexpr int kCallDepth = 4;

bool declarationOrComment(std::uint16_t op)
{
    return op == 0 || op == 31 || op == 47 || op == 48 || op == 81 || op == 0xFFFE; // nop, dcl, defb, defi, def, comment
}

bool relativeByLoop(const ShaderParameter& p)
{
    return p.relative && p.relative->type == RegisterType::Loop;
}

} // namespace

// The block is pushed before counting, so the depth includes it: a fifth nested loop gives 5 > 4
// and fails. Loops and conditionals are counted apart.
std::string ShaderStructure::open(Block block)
{
    blocks_.push_back(block);
    const bool loop = block == Block::Rep || block == Block::Loop;
    if (depth(loop) > (loop ? kLoopDepth : kIfDepth))
        return "flow control nested too deeply";
    return {};
}

// Two kinds are accepted because endif may close an if or an else; callers with one kind pass it
// twice.
std::string ShaderStructure::close(Block expected, Block alternative)
{
    if (blocks_.empty() || (blocks_.back() != expected && blocks_.back() != alternative))
        return "flow control block closed out of order";
    blocks_.pop_back();
    return {};
}

// Looks through the whole stack, so an if inside a loop still counts as inside. With counterOnly a
// rep does not count, as it has no aL.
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

std::string ShaderStructure::subroutine(const ShaderInstruction& ins)
{
    const bool called = ins.opcode == 25 || ins.opcode == 26; // call, callnz
    if (called && !ins.sources.empty())
        calls_[routine_].insert(ins.sources[0].number);
    if (ins.opcode == 28) { // ret
        // With no block open at ret, and only declarations, definitions, nops and comments allowed
        // until the next label, a block never spans two routines.
        if (!blocks_.empty())
            return "ret inside a flow control block";
        returned_ = true;
        return {};
    }
    if (ins.opcode == 30) { // label
        if (!returned_ || ins.sources.empty())
            return "label before the end of main or of a subroutine";
        if (!labels_.insert(ins.sources[0].number).second)
            return "label defined twice";
        // From here on, calls are recorded under this routine.
        routine_ = ins.sources[0].number;
        returned_ = false;
        return {};
    }
    if (returned_ && !declarationOrComment(ins.opcode))
        return "instruction outside main and its subroutines";
    return {};
}

// Counts levels including the routine itself, so one that calls nothing gives 1. `walking` holds
// only the current path.
int ShaderStructure::callDepth(std::uint32_t routine, std::set<std::uint32_t>& walking) const
{
    // Each caller adds 1 to this 5, so any cycle ends above the limit that finish tests.
    if (!walking.insert(routine).second)
        return kCallDepth + 1; // recursion
    int deepest = 0;
    if (auto it = calls_.find(routine); it != calls_.end())
        for (std::uint32_t label : it->second)
            deepest = std::max(deepest, callDepth(label, walking));
    // Leaving the path lets two callers share a subroutine without it looking like recursion.
    walking.erase(routine);
    return deepest + 1;
}

std::string ShaderStructure::step(const ShaderInstruction& ins)
{
    if (std::string wrong = subroutine(ins); !wrong.empty())
        return wrong;
    const bool usesCounter = std::any_of(ins.sources.begin(), ins.sources.end(), relativeByLoop)
        || std::any_of(ins.destinations.begin(), ins.destinations.end(), relativeByLoop);
    if (usesCounter && !insideLoop(true))
        return "aL used outside a loop";
    // A constant that is not finite would reach every draw of the shader.
    if (ins.opcode == 81 && !std::all_of(ins.literal.begin(), ins.literal.end(), [](std::uint32_t w) {
            // The literal holds raw words, so they are viewed as floats first; 0x7F800000 is
            // infinity and is refused.
            return std::isfinite(std::bit_cast<float>(w));
        }))
        return "a float definition that is not finite";
    switch (ins.opcode) {
    case 40: case 41: return open(Block::If);       // if, ifc
    case 42:                                        // else
        if (blocks_.empty() || blocks_.back() != Block::If)
            return "else without if";
        // Replacing the top entry keeps the depth unchanged and makes a second else fail, since
        // the top is no longer an if.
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
    if (!blocks_.empty())
        return "flow control block left open";
    // Main may run to the end of the stream without ret, a subroutine may not.
    if (routine_ != kMain && !returned_)
        return "subroutine without ret";
    // Checked at the end because a call can come before the label it names.
    for (const auto& [routine, labels] : calls_)
        for (std::uint32_t label : labels)
            if (!labels_.count(label))
                return "call of a label that is not defined";
    // Main and kCallDepth levels of calls below it; a subroutine nobody calls keeps the same
    // limit, and no routine reaches itself.
    std::set<std::uint32_t> walking;
    // Main calling a chain of four subroutines gives 5 and passes; a fifth gives 6 and fails.
    bool deep = callDepth(kMain, walking) > kCallDepth + 1;
    for (std::uint32_t label : labels_)
        deep = deep || callDepth(label, walking) > kCallDepth + 1;
    return deep ? "subroutine calls nested too deeply or recursive" : "";
}

} // namespace qm::gfx
