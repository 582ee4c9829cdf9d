/*
 * Compiles the shader of a fixed-function state the first time it is asked for and hands back the
 * same Stage from then on. vertex() and pixel() share find(), where the type of the key picks the
 * source writer through the sourceOf overloads. A variant gets its own key from the core, which
 * lets the destructor drop the programs linked from it.
 */
#include "platform/gfx/gl/FixedFunctionStages.h"

#include "platform/gfx/gl/FixedFunctionProgram.h"

namespace qm::gfx {

namespace {

std::string sourceOf(const FixedVertexKey& key)
{
    return FixedFunctionProgram::vertexSource(key);
}

std::string sourceOf(const FixedPixelKey& key)
{
    return FixedFunctionProgram::pixelSource(key);
}

} // namespace

FixedFunctionStages::~FixedFunctionStages()
{
    const auto release = [this](const Stage& stage) {
        // The core's programs are found by this key, so they are dropped while the stage is still
        // known, then the shader object goes.
        core_->forgetShader(stage.key);
        GlProgram::destroyShader(stage.shader);
    };
    for (const auto& variant : vertex_)
        release(variant.second);
    for (const auto& variant : pixel_)
        release(variant.second);
}

template <typename Key>
FixedFunctionStages::Stage FixedFunctionStages::find(std::map<Key, Stage>& variants, const Key& key, bool pixel,
                                                     std::string& error)
{
    if (const auto it = variants.find(key); it != variants.end())
        return it->second;
    // A variant that does not compile is kept too, so its draws are not compiled again each frame.
    const Stage stage{core_->newShaderKey(), GlProgram::compile(pixel, sourceOf(key), error)};
    variants.emplace(key, stage);
    return stage;
}

FixedFunctionStages::Stage FixedFunctionStages::vertex(const FixedVertexKey& key, std::string& error)
{
    return find(vertex_, key, false, error);
}

FixedFunctionStages::Stage FixedFunctionStages::pixel(const FixedPixelKey& key, std::string& error)
{
    return find(pixel_, key, true, error);
}

} // namespace qm::gfx
