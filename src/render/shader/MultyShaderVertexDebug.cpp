/*
 * Spells names, definitions and the vertex slot from two digits, bones and vertexDebug.
 */
#include "render/shader/MultyShaderVertexDebug.h"

#include "render/shader/ShaderKeyDigits.h"
#include "render/shader/ShaderSet.h"

namespace qm {

void MultyShaderVertexDebug::emitDefines()
{
    set_.setBaseDefines();
    set_.defines().add("BONES", "%i", key_.bones);
    set_.defines().add("VERTEXDEBUG", "%i", key_.vertexDebug);
}

std::string MultyShaderVertexDebug::vertexVariantName() const
{
    VariantName name("vs-vd");
    name.digit(KeyDigit::Bones, key_.bones).digit(KeyDigit::VertexDebug, key_.vertexDebug);
    return name.text();
}

size_t MultyShaderVertexDebug::vertexSlotIndex() const
{
    // Eight vertexDebug values per bones value: bones 2 with vertexDebug 3 gives 19, and the
    // highest key, 4 with 7, gives 39, the last of 40 slots.
    const int64_t i = key_.vertexDebug + 8 * int64_t(key_.bones);
    return i < 0 ? size_t(-1) : size_t(i);
}

} // namespace qm
