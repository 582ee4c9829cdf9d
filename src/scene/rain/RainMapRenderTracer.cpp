/*
 * Renders a rectangular area one segment at a time through a single shared render target, whose
 * content is captured into that segment's height image before the next segment overwrites it. init
 * lays out the segments and sizes the target, so it has to succeed before renderAll, which places
 * the grid in the world, selects the height shaders and walks the segments. The images stay in
 * heights_ for the caller, and a segment without ground is no failure.
 */
#include "scene/rain/RainMapRenderTracer.h"

#include "core/file/Directories.h"
#include "core/file/FilePath.h"
#include "core/log/Log.h"
#include "render/image/ImageCodecs.h"
#include "render/material/MaterialEnvironment.h"
#include "render/proc/ProcRainMap.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderSet.h"
#include "render/shader/ShaderVariablesMapper.h"
#include "render/shader/VertexData.h"
#include "render/texture/TextureRegistry.h"
#include "scene/rain/RainTraceArea.h"

#include <cstdio>

namespace qm {

namespace {

constexpr const char* kTarget = "procrainmap";
constexpr uint32_t kTargetFlags = TextureHandle::kUncompressed | TextureHandle::kNoMipFilter;
// The height shaders of the fixed table: VS_RAINMAP and PS_RAINMAP.
constexpr int32_t kHeightShader = 2;

// Null when there is no registry, no texture of that name, or one that is not a ProcRainMap.
ProcRainMap* registeredTarget()
{
    TextureRegistry* registry = TextureRegistry::current();
    return registry ? dynamic_cast<ProcRainMap*>(registry->find(kTarget)) : nullptr;
}

// The height shaders write heights above the base: (0, base, 0, 0) in "vTT0".
void selectHeightShaders(float bottom)
{
    ShaderSet* shaders = MaterialEnvironment::current().shaders;
    if (!shaders)
        return;
    shaders->setVertexShader(kHeightShader);
    shaders->setPixelShader(kHeightShader);
    // This comes after setVertexShader because the constant is looked up in the vertex shader that
    // is current now.
    if (ShaderEntry* vertex = shaders->currentVertex())
        if (VertexData* base = vertex->binder(shadervar::TT0))
            base->set4(0.0f, bottom, 0.0f, 0.0f);
}

// Looks at the fourth byte of each 4-byte pixel, so an 8-byte image is tested at offsets 3 and 7.
// One nonzero byte is enough to count as ground.
bool anyGround(const ImageBuffer& image)
{
    const uint8_t* p = image.pixels();
    for (int32_t at = 3; at < image.pixelByteCount(); at += 4)
        if (p[at] != 0)
            return true;
    return false;
}

} // namespace

RainMapRenderTracer::RainMapRenderTracer(std::string imageFolder) : imageFolder_(std::move(imageFolder)) {}

RainMapRenderTracer::~RainMapRenderTracer()
{
    texture_.release(true);
}

bool RainMapRenderTracer::init(int32_t textureWidth, int32_t textureHeight)
{
    heights_.layout(textureWidth, textureHeight);
    // Drops what an earlier init left in the handle, so the tracer can be set up again at another
    // size.
    texture_.release(true);
    texture_.init(kTarget, TextureHandle::kFlat, 0, 0, 0);
    ProcRainMap* target = registeredTarget();
    if (!target)
        return Log::error("Can't initialize rain trace render map");
    // A map of another size goes; the next render makes it at the segment's size.
    target->unload();
    target->setRequestedSize(uint32_t(heights_.segmentWidth()), uint32_t(heights_.segmentHeight()));
    if (!texture_.allocateDefault(kTargetFlags, false))
        return Log::error("Can't initialize rain trace render map");
    return true;
}

// Steps through segment centres from the area's low corner. With centreX 0, sizeX 200 and 4
// segments, originX is -100, unitsX 50, and the centres run from -75 to 75. The first failing
// segment ends the trace.
bool RainMapRenderTracer::renderAll(const RainTraceArea& area)
{
    const float originX = area.centreX - area.sizeX * 0.5f;
    const float originZ = area.centreZ - area.sizeZ * 0.5f;
    heights_.place(originX, originZ, area.sizeX, area.sizeZ, area.bottom);
    const int32_t countX = heights_.segmentsX(), countZ = heights_.segmentsZ();
    const float unitsX = area.sizeX / float(countX), unitsZ = area.sizeZ / float(countZ);
    Log::info("Prepare rain map render tracer (%ix%i)...", countX, countZ);
    selectHeightShaders(area.bottom);
    const int32_t total = countX * countZ;
    int32_t reported = -1;
    for (int32_t i = 0; i < countX; ++i)
        for (int32_t j = 0; j < countZ; ++j) {
            if (!renderSegment(i, j, originX + (float(i) + 0.5f) * unitsX, originZ + (float(j) + 0.5f) * unitsZ, unitsX,
                               unitsZ))
                return Log::error("Can't render rain segment [%i:%i]", i, j);
            // Whole percent done, logged only when it grows. With 6 segments the first gives 100 /
            // 6 = 16 and logs 17; the last gives 100, which the cap keeps from reading 101.
            const int32_t percent = (i * countZ + j + 1) * 100 / total;
            if (percent > reported) {
                reported = percent;
                Log::info("rain map progress = %i%%", std::min(percent + 1, 100));
            }
        }
    Log::info("Rain map render tracer is DONE");
    return true;
}

bool RainMapRenderTracer::renderSegment(int32_t i, int32_t j, float centreX, float centreZ, float sizeX, float sizeZ)
{
    auto* target = dynamic_cast<ProcRainMap*>(texture_.currentHandler());
    if (!target)
        return Log::error("Empty rain map texture handler");
    target->setMap(centreX, centreZ, sizeX, sizeZ, 0);
    if (!target->render())
        return Log::error("Can't generate rain map [%i:%i]", i, j);
    ImageBuffer* image = heights_.image(i, j);
    if (!image || !target->capture(*image))
        return false;
    if (!anyGround(*image)) {
        Log::warning("Rain map segment [%i_%i] is empty", i, j);
        // The blank image stays in heights_; only the file is skipped.
        return true;
    }
    saveImage(i, j, *image);
    return true;
}

void RainMapRenderTracer::saveImage(int32_t i, int32_t j, ImageBuffer& image) const
{
    if (imageFolder_.empty())
        return;
    // Two int32_t values of up to 11 characters each need 28 bytes with the fixed text and the
    // terminator.
    char name[48];
    std::snprintf(name, sizeof name, "rain%i_%i", i, j);
    FilePath path(imageFolder_);
    path.append(name);
    const std::string file = path.toString();
    // The result of saving is not passed on, so a file that can't be written does not stop the
    // trace.
    if (createDirectoriesForFile(file + ".tga"))
        saveImageFile(IMAGE_TGA, image, file, 0);
}

} // namespace qm
