/*
 * Draws one rain pass cell by cell with the shaders, colours and textures RainMap filled in.
 * Values shared by the whole pass are set once: shaders, constants, draw states and the index
 * buffer. The loop then changes only the world matrix, the vertex stream and the triangle count. A
 * cell with its own segment draws that, and one without ground draws the template moved to its
 * place. Any missing shader, device or buffer makes the pass report false.
 */
#include "scene/rain/RainMapPainter.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/RenderStates.h"
#include "render/DeviceStateCache.h"
#include "render/material/MaterialEnvironment.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderNameTable.h"
#include "render/shader/ShaderSet.h"
#include "render/shader/VertexDataMatrix.h"
#include "render/texture/TextureEnvironment.h"
#include "render/texture/TextureHandle.h"
#include "render/texture/TextureRegistry.h"
#include "scene/PaintTexture.h"
#include "scene/rain/KzRainMapData.h"

namespace qm {

namespace {

constexpr int32_t kLessEqual = 6;
constexpr int32_t kBlendAlpha = 2;
constexpr int32_t kBlendAdd = 7;
constexpr int32_t kAlphaAtLeastOne = 2;
constexpr uint32_t kSolidFill = 3;

// A shader that lacks the variable is skipped silently, so both rain shaders can be fed the same
// set of values.
void setVector(ShaderEntry* entry, int32_t variable, float x, float y, float z, float w)
{
    if (VertexData* b = entry ? entry->binder(variable) : nullptr)
        b->set4(x, y, z, w);
}

void setWorld(ShaderEntry& vs, const gfx::Matrix& world)
{
    if (VertexData* b = vs.binder(shadervar::WorldViewProjection))
        b->setMatrix(VertexDataMatrix::ViewProjection, &world.m[0][0]);
}

// The offset sits in the fourth row, which fits matrices that multiply row vectors from the left.
gfx::Matrix translation(float x, float y, float z)
{
    gfx::Matrix m = gfx::Matrix::identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

void setDrawStates(ShaderDrawState& s, bool streak)
{
    s.blendMode = streak ? kBlendAdd : kBlendAlpha;
    s.alphaTest = kAlphaAtLeastOne;
    s.cullMode = 0;
    s.depthFunction = kLessEqual;
    s.fogMode = 0;
    // The values above have just been replaced, so none of them may still count as applied.
    s.blendApplied = s.alphaTestApplied = s.cullApplied = s.depthApplied = false;
}

// The camera's right and up vectors: the first two rows of the view's inverse.
void setCameraAxes(ShaderEntry& vs, const ShaderEngineValues& values)
{
    const auto& m = values.viewInverse.m;
    setVector(&vs, shadervar::ParticleAxis1, m[0][0], m[0][1], m[0][2], 0.0f);
    setVector(&vs, shadervar::ParticleAxis2, m[1][0], m[1][1], m[1][2], 0.0f);
}

bool drawSegment(const MaterialEnvironment& env, const KzMeshStream& stream, uint32_t triangles)
{
    DeviceStateCache& cache = *env.cache;
    // Buffers come and go with the camera in RainMap::updateResidency, so a stream without one is
    // reported as not drawn.
    if (!stream.uploaded || !stream.buffer.bind(cache))
        return false;
    // Comes after the constants, states and stream are set, and right before the draw that depends
    // on them.
    env.commitDraw();
    // Drawing starts at index 0, so a smaller triangle count keeps the first drops of the segment
    // and thins the cell without touching its buffers. The count may reach 800, the 2400 shared
    // indices over three.
    return gfx::succeeded(cache.device()->drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0,
                                                               KzRainMapData::kVertices, 0, triangles));
}

} // namespace

RainMapPainter::RainMapPainter(std::function<Vector3()> camera) : camera_(std::move(camera)) {}

bool RainMapPainter::secondaryRender() const
{
    return MaterialEnvironment::current().secondary();
}

Vector3 RainMapPainter::cameraPosition() const
{
    return camera_ ? camera_() : Vector3{};
}

int32_t RainMapPainter::textureQuality() const
{
    const TextureRegistry* registry = TextureRegistry::current();
    return registry ? registry->environment().defaultQuality() : 0;
}

bool RainMapPainter::drawPass(const RainPassDraw& pass)
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    ShaderSet* shaders = env.shaders;
    if (!shaders || !env.cache || !env.cache->device() || !pass.data)
        return false;
    // Both shaders are selected before the current entries are fetched, because the constants
    // below are written through those entries.
    shaders->setVertexShader(ShaderNameTable::vertexNumber(pass.vertexShader));
    shaders->setPixelShader(ShaderNameTable::pixelNumber(pass.pixelShader));
    ShaderEntry* vs = shaders->currentVertex();
    ShaderEntry* ps = shaders->currentPixel();
    if (!vs || !ps || !(vs->flags() & ShaderEntry::Ready) || !(ps->flags() & ShaderEntry::Ready))
        return false;
    const ShaderEngineValues& values = shaders->engineValues();
    const float time = pass.timeScale * values.time;
    setVector(vs, shadervar::Time, time, time, time, time);
    // The light variables carry rain values here: the frame numbers in the first, the quad's width
    // and height in the second.
    setVector(vs, shadervar::LightV1, pass.frames[0], pass.frames[1], pass.frames[2], pass.frames[3]);
    setVector(vs, shadervar::LightV2, pass.quad[0], pass.quad[1], pass.quad[2], pass.quad[3]);
    setCameraAxes(*vs, values);
    setVector(ps, shadervar::ColorMain, pass.colour[0], pass.colour[1], pass.colour[2], pass.colour[3]);
    if (VertexData* sampler = ps->binder(shadervar::DiffuseMap); sampler && pass.texture)
        bindPaintTexture(*pass.texture, sampler->registers()[0]);
    setDrawStates(shaders->drawState(), pass.streak);
    env.cache->setRenderState(DeviceStateCache::FILLMODE, kSolidFill);

    const KzRainMapData& data = *pass.data;
    // One index buffer serves every segment and the template, so it is bound once before the loop.
    if (!data.indices.bind(*env.cache))
        return false;
    bool drawn = true;
    for (const RainCellDraw& cell : pass.cells) {
        if (cell.segment >= 0) {
            // Set again for each cell, since a template cell before this one leaves its own
            // translation behind.
            setWorld(*vs, gfx::Matrix::identity());
            const KzMeshStream* stream = data.segments[size_t(cell.segment)].stream.get();
            // The draw stands left of the old result, so one failed cell lowers the return value
            // but the remaining cells are still drawn.
            drawn = stream && drawSegment(env, *stream, cell.triangles) && drawn;
        } else if (data.templateSegment.stream) {
            // The template is shared by all cells without ground, so it has to be moved to the
            // cell's corner: with the origin at x = -50, column 3 lands at -20. Columns outside
            // the grid work the same way, which lets streaks continue past its edge.
            const float x = data.origin.x + float(cell.column) * KzRainMapData::kCellSize;
            const float z = data.origin.z + float(cell.row) * KzRainMapData::kCellSize;
            setWorld(*vs, translation(x, data.origin.y, z));
            drawn = drawSegment(env, *data.templateSegment.stream, cell.triangles) && drawn;
        }
    }
    return drawn;
}

} // namespace qm
