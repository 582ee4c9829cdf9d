// The scene's shadows on screen: the shadow texture drawn and blurred once a frame, the models
// that cast and receive them, and the receivers drawn in each light pass.
#include "scene/Scene.h"

#include "core/log/Log.h"
#include "model/Model.h"
#include "model/ModelElement.h"
#include "objects/ObjectHandle.h"
#include "render/RenderSettings.h"
#include "render/material/MaterialEnvironment.h"
#include "render/pass/PassElement.h"
#include "render/proc/ProcHDR.h"
#include "render/proc/ProcShadow.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureRegistry.h"
#include "scene/LightSetLibrary.h"
#include "scene/shadow/ShadowBlurCaster.h"

namespace qm {

namespace {

constexpr uint32_t kShadowTextureFlags = 768;
constexpr uint32_t kBlurTextureFlags = 262656;

// Casters and receivers are kept as handles, so each use resolves them anew. The result is null
// when the object is gone or is not a model, and callers must test it.
Model* modelOf(uint32_t handle)
{
    GameObject* object = resolveObjectHandle(handle);
    return object && object->kind() == GO_MODEL ? dynamic_cast<Model*>(object) : nullptr;
}

// Gathered anew on each renderShadowTexture call, so changed blur settings take effect on the next
// one. The size settings matter only when the texture is created.
ShadowSettings shadowSettings()
{
    const RenderSettings& r = renderSettings();
    ShadowSettings s;
    s.blurDisable = r.shadow_blur_disable;
    s.blurOffset = r.shadow_blur_offset;
    s.textureMinSize = r.shadow_texture_min_size;
    s.textureMinItem = r.shadow_texture_min_item;
    s.textureMaxWidth = r.shadow_texture_max_width;
    s.textureMaxHeight = r.shadow_texture_max_height;
    s.softTextureMax = r.shadow_soft_texture_max;
    return s;
}

// Names the handle on first use and allocates it whenever it has no handler. Null means that
// allocation failed or the texture is not a ProcHDR.
ProcHDR* blurTarget(TextureHandle& handle, const char* name)
{
    if (!handle.used())
        handle.init(name, TextureHandle::kFlat, 0, 0, 0);
    if (!handle.handler() && !handle.allocateDefault(kBlurTextureFlags, false))
        return nullptr;
    return dynamic_cast<ProcHDR*>(handle.currentHandler());
}

// Blurs the shadow texture across, then back down into itself.
bool blurShadows(SceneShadows& shadows, float radius)
{
    TextureHandle& first = shadows.blurTexture(0);
    TextureHandle& second = shadows.blurTexture(1);
    DXTextureHandler* source = shadows.texture().currentHandler();
    ProcHDR* across = blurTarget(second, "procshadowblur2");
    ProcHDR* back = blurTarget(first, "procshadowblur1");
    if (!source || !across || !back)
        return Log::error("Can't render blur X in Bloom scene");
    // Both targets are tied to the shadow texture before either pass runs; it is through this
    // sharing that the second pass ends up in the shadow texture itself.
    DXTextureHandler::shareInto(*source, *back, false);
    DXTextureHandler::shareInto(*source, *across, true);
    // Each pass blurs along one axis, with offsets (radius, 0) and then (0, radius). The second
    // reads what the first wrote into blurTexture(1), so the order is fixed.
    if (!across->blur(first, radius, 0.0f))
        return Log::error("Can't render blur X in Bloom scene");
    if (!back->blur(second, 0.0f, radius))
        return Log::error("Can't render blur Y in Bloom scene");
    return true;
}

} // namespace

// Returns true when there is nothing to draw as well as on success; false is kept for a real
// failure.
bool Scene::renderShadowTexture()
{
    const VideoSettings& video = MaterialEnvironment::current().settings();
    TextureHandle& texture = shadows_.texture();
    if (video.details == 0 || !texture.used() || !*texture.name())
        return true;
    // Turning shadows off at run time gives up an existing texture; the branch below creates one
    // again when there is no handler.
    if (video.shadows == 0) {
        if (texture.handler())
            shadows_.textureReleased();
        return true;
    }
    // Soft shadows need both settings at 2. With shadows at 2 and details at 1 the texture is
    // still drawn, but not blurred.
    const bool soft = video.shadows == 2 && video.details == 2;
    const ShadowSettings settings = shadowSettings();
    if (!texture.handler()) {
        int32_t width = 0, height = 0;
        ShadowTileAtlas::atlasSize(settings, video.quality, soft, width, height);
        TextureRegistry* registry = TextureRegistry::current();
        auto* target = registry ? dynamic_cast<ProcShadow*>(registry->find("procshadow")) : nullptr;
        // The size has to be requested before allocateDefault creates the texture.
        if (target)
            target->setRequestedSize(uint32_t(width), uint32_t(height));
        if (!target || !texture.allocateDefault(kShadowTextureFlags, false)) {
            texture.release(true);
            texture.init("", TextureHandle::kFlat, 0, 0, 0);
            return Log::error("Can't initialize shadow core texture. Shadows disabled");
        }
        // The registry is told the size only after allocation has succeeded, so it does not hand
        // out tiles in a texture that was never made.
        shadows_.textureCreated(width, height, width, settings.textureMinItem);
    }
    if (!shadows_.hasActiveRecord())
        return true;
    auto* target = dynamic_cast<ProcShadow*>(texture.currentHandler());
    if (!target || !target->renderCasters())
        return false;
    if (settings.blurDisable || !soft)
        return true;
    const float radius = shadowBlurRadius(settings.blurOffset);
    // Written as a negation so that a NaN radius also skips the blur, as zero and negative ones
    // do.
    if (!(radius > 0.0f))
        return true;
    return blurShadows(shadows_, radius);
}

// The light set of the main character when it casts a shadow, else of the first caster with
// one, gives the blur radius; the configured offset stands when neither names a set.
float Scene::shadowBlurRadius(float configured) const
{
    const SceneShadows::Caster* chosen = shadowBlurCaster(shadows_, mainCharacter_);
    const Model* model = chosen ? modelOf(chosen->handle) : nullptr;
    LightSetLibrary* library = lightSetLibrary();
    // A missing caster, model, library or light set name falls back to the configured offset, as
    // does a name the library cannot resolve.
    if (!model || !library || model->lightsetName().empty())
        return configured;
    const LightSet* set = library->request(model->lightsetName().c_str(), true);
    return set ? set->shadowSoftness : configured;
}

// Draws each record without asking for a tile, whereas renderShadowsForCurrentLight skips records
// that have none.
void Scene::renderShadowCasters()
{
    for (SceneShadows::Caster& caster : shadows_.casters())
        for (ShadowCasterRecord& record : caster.records)
            record.render();
}

// Each element of each receiver is drawn once per caster record with a tile: two receivers of
// three elements and two such records make twelve calls. The cost grows with that product.
void Scene::renderShadowsForCurrentLight()
{
    if (!shadows_.hasTexture())
        return;
    // Both callbacks are optional; without them no commands are playing and the mode is 0.
    const bool commands = context_ && context_->cameraCommandsPlaying && context_->cameraCommandsPlaying();
    const int32_t mode = context_ && context_->cameraMode ? context_->cameraMode() : 0;
    // In still-frame mode the main character's shadow is left out, unless camera commands are
    // playing.
    const bool stillframe = mode == kCameraModeStillframe && !commands;
    for (uint32_t handle : shadows_.receivers()) {
        Model* receiver = modelOf(handle);
        if (!receiver)
            continue;
        for (const SceneShadows::Caster& caster : shadows_.casters()) {
            if (stillframe && caster.handle == mainCharacter_)
                continue;
            for (const ShadowCasterRecord& record : caster.records) {
                if (!record.hasTile())
                    continue;
                // Built once per record and shared by all elements of the receiver.
                const ShadowPassRecord pass = record.passRecord();
                for (auto& element : receiver->elements())
                    element->renderShadowReceiver(pass);
            }
        }
    }
}

} // namespace qm
