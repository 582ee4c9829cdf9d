/*
 * Spells the vertex variant name and the definitions from the single key digit, bones.
 */
#include "render/shader/MultyShaderDeph.h"

#include "render/shader/ShaderKeyDigits.h"
#include "render/shader/ShaderSet.h"

namespace qm {

void MultyShaderDeph::emitDefines()
{
    set_.setBaseDefines();
    set_.defines().add("BONES", "%i", key_.bones);
}

std::string MultyShaderDeph::vertexVariantName() const
{
    // The name must match the package entry, so it uses the same digit that picks the slot.
    return VariantName("vs-deph").digit(KeyDigit::Bones, key_.bones).text();
}

} // namespace qm
