/*
 * Lists the attribute registers the generated vertex stage reads, pairing each with the
 * declaration usage and index that feeds it.
 */
#include "platform/gfx/gl/FixedFunctionProgram.h"

namespace qm::gfx {

std::vector<ShaderInput> FixedFunctionProgram::inputs()
{
    std::vector<ShaderInput> in{{0, DeclUsage::Position, 0},  {kDiffuseRegister, DeclUsage::Color, 0},
                                {2, DeclUsage::TexCoord, 0},  {3, DeclUsage::PositionT, 0},
                                {kNormalRegister, DeclUsage::Normal, 0}, {kSpecularRegister, DeclUsage::Color, 1}};
    // Sets 1 to 7 sit side by side from kTexCoordRegister: set 3 gets 6 + 3 - 1 = 8.
    for (std::uint8_t set = 1; set < 8; ++set)
        in.push_back({kTexCoordRegister + set - 1u, DeclUsage::TexCoord, set});
    return in;
}

} // namespace qm::gfx
