/*
 * Boils the device state of a draw down to a comparable key with a vertex half and a pixel half.
 * Each half starts from its default values and is filled only where a setting can matter, so draws
 * that differ in unreachable settings get equal keys. The vertex half reads the declaration first,
 * because lighting and fog depend on whether the vertices are already transformed. The pixel half
 * walks the texture stages in order and stops at the first disabled one.
 */
#include "platform/gfx/gl/FixedFunctionKey.h"

namespace qm::gfx {

namespace {

// Starts from 0, which is what the key receives if the getter writes nothing.
std::int32_t rs(const DeviceState& s, RenderState state)
{
    std::uint32_t v = 0;
    s.getRenderState(state, v);
    return static_cast<std::int32_t>(v);
}

std::int32_t stageState(const DeviceState& s, std::uint32_t stage, TextureStageState state)
{
    std::uint32_t v = 0;
    s.getStageState(stage, state, v);
    return static_cast<std::int32_t>(v);
}

// Types not listed count as four components; Unused counts as none, the same as a missing
// coordinate set.
std::int32_t componentCount(DeclType type)
{
    switch (type) {
    case DeclType::Float1: return 1;
    case DeclType::Float2: case DeclType::Short2: case DeclType::Short2N: case DeclType::UShort2N:
    case DeclType::Float16x2: return 2;
    case DeclType::Float3: case DeclType::UDec3: case DeclType::Dec3N: return 3;
    case DeclType::Unused: return 0;
    default: return 4;
    }
}

// Flags are merged with |=, so a later element never clears what an earlier one set and the
// element order does not matter.
void readDeclaration(const std::vector<VertexElement>& declaration, FixedVertexKey& k)
{
    for (const VertexElement& e : declaration) {
        if (isDeclEnd(e))
            break;
        k.pretransformed |= e.usage == DeclUsage::PositionT;
        k.hasNormal |= e.usage == DeclUsage::Normal;
        k.hasDiffuse |= e.usage == DeclUsage::Color && e.usageIndex == 0;
        k.hasSpecular |= e.usage == DeclUsage::Color && e.usageIndex == 1;
        // The bound protects texSize, which has eight entries; higher sets are ignored.
        if (e.usage == DeclUsage::TexCoord && e.usageIndex < 8)
            k.texSize[e.usageIndex] = componentCount(e.type);
    }
}

// Must run after readDeclaration(), which sets pretransformed. On the early return each lighting
// field keeps its zero.
void readLighting(const DeviceState& s, FixedVertexKey& k)
{
    if (rs(s, RenderState::Lighting) == 0 || k.pretransformed)
        return;
    k.lighting = 1;
    k.colorVertex = rs(s, RenderState::ColorVertex) != 0;
    k.localViewer = rs(s, RenderState::LocalViewer) != 0;
    k.specularEnable = rs(s, RenderState::SpecularEnable) != 0;
    k.materialSource = {rs(s, RenderState::DiffuseMaterialSource), rs(s, RenderState::AmbientMaterialSource),
                        rs(s, RenderState::SpecularMaterialSource), rs(s, RenderState::EmissiveMaterialSource)};
    // Eight is also the size of lightType, which the loop below indexes without a check; both must
    // change together.
    const std::vector<Light> lights = s.enabledLights(8);
    k.lightCount = static_cast<std::int32_t>(lights.size());
    for (std::size_t i = 0; i < lights.size(); ++i)
        k.lightType[i] = static_cast<std::int32_t>(lights[i].type);
}

FixedVertexKey vertexKey(const DeviceState& s, const std::vector<VertexElement>& declaration)
{
    FixedVertexKey k;
    readDeclaration(declaration, k);
    readLighting(s, k);
    k.normalize = rs(s, RenderState::NormalizeNormals) != 0;
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        k.texIndex[stage] = stageState(s, stage, TextureStageState::TexCoordIndex);
        k.texFlags[stage] = stageState(s, stage, TextureStageState::TextureTransformFlags);
    }
    // Table fog replaces vertex fog; pre-transformed vertices carry their own.
    const std::int32_t mode = (rs(s, RenderState::FogTableMode) & 3) ? -1 : rs(s, RenderState::FogVertexMode) & 3;
    // Both -1 (table fog active) and 0 (no vertex fog) fail this test and leave the fog fields
    // zero. Table mode 3 with vertex mode 1, for instance, gives -1.
    if (mode > 0 && !k.pretransformed) {
        k.fogVertexMode = mode;
        k.rangeFog = rs(s, RenderState::RangeFogEnable) != 0;
    }
    return k;
}

void readTestAndFog(const DeviceState& s, FixedPixelKey& k)
{
    // With the test off alphaFunc keeps its default 8, so a leftover function in the state does
    // not split variants.
    if (rs(s, RenderState::AlphaTestEnable) != 0)
        k.alphaFunc = rs(s, RenderState::AlphaFunc);
    if (rs(s, RenderState::FogEnable) == 0)
        return;
    k.fogEnable = 1;
    k.fogTableMode = rs(s, RenderState::FogTableMode) & 3;
    Matrix projection;
    s.getTransform(TransformSlot::Projection, projection);
    // Entry [2][3] feeds z into w, so it is nonzero for a perspective projection and zero for an
    // orthographic one. It counts only under table fog, so other draws do not vary with the
    // projection.
    k.fogUseW = k.fogTableMode != 0 && projection.m[2][3] != 0.0f;
}

FixedPixelKey pixelKey(const DeviceState& s, const std::array<bool, 8>& stageTextures, bool fixedVertex)
{
    FixedPixelKey k;
    k.specularAdd = rs(s, RenderState::SpecularEnable) != 0;
    readTestAndFog(s, k);
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        // Stored before the test on purpose: the 1 stays in the key and is where the generated
        // pixel program stops. Later stages keep zeros.
        k.colorOp[stage] = stageState(s, stage, TextureStageState::ColorOp);
        if (k.colorOp[stage] == 1)
            break; // this stage and those after it are never run
        k.colorArg0[stage] = stageState(s, stage, TextureStageState::ColorArg0);
        k.colorArg1[stage] = stageState(s, stage, TextureStageState::ColorArg1);
        k.colorArg2[stage] = stageState(s, stage, TextureStageState::ColorArg2);
        k.alphaOp[stage] = stageState(s, stage, TextureStageState::AlphaOp);
        k.alphaArg0[stage] = stageState(s, stage, TextureStageState::AlphaArg0);
        k.alphaArg1[stage] = stageState(s, stage, TextureStageState::AlphaArg1);
        k.alphaArg2[stage] = stageState(s, stage, TextureStageState::AlphaArg2);
        k.resultArg[stage] = stageState(s, stage, TextureStageState::ResultArg);
        k.stageTexture[stage] = stageTextures[stage] ? 1 : 0;
        // The fixed vertex stage leaves the divisor in w; a vertex shader's coordinates are
        // divided by the last of the COUNT components.
        const std::int32_t flags = stageState(s, stage, TextureStageState::TextureTransformFlags);
        const std::int32_t count = flags & 0xFF;
        // Zero means no division. A projected stage with count 3 stores 4 (divide by w) after the
        // fixed vertex stage, but 3 (divide by the third component) after a vertex shader.
        if ((flags & ttf::Projected) && count >= 2 && count <= 4)
            k.texDivide[stage] = fixedVertex ? 4 : count;
    }
    return k;
}

} // namespace

FixedFunctionKey FixedFunctionKey::of(const DeviceState& state, const std::vector<VertexElement>& declaration,
                                      const std::array<bool, 8>& stageTextures, bool fixedVertex)
{
    return {vertexKey(state, declaration), pixelKey(state, stageTextures, fixedVertex)};
}

} // namespace qm::gfx
