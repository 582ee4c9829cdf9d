/*
 * Spells the vertex variant name and the definitions from the single key digit, align.
 */
#include "render/shader/MultyShaderParticle20.h"

#include "render/shader/ShaderKeyDigits.h"
#include "render/shader/ShaderSet.h"

namespace qm {

void MultyShaderParticle20::emitDefines()
{
    set_.setBaseDefines();
    set_.defines().add("ALIGN", "%i", key_.align);
}

std::string MultyShaderParticle20::vertexVariantName() const
{
    // Evaluated once per loaded key, with align running from 0 to 5.
    return VariantName("vs-particle20").digit(KeyDigit::Align, key_.align).text();
}

} // namespace qm
