// The scene's ambient sounds: the zone the camera stands in and the shown sprite elements name,
// through the global script variables, the sounds that should play; every sub-step the missing
// ones fade in and those no longer wanted fade out.
#include "scene/Scene.h"

#include "audio/Sound.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSystem.h"
#include "model/KzModelSprite.h"
#include "scene/ambient/AmbientSoundSpec.h"
#include "scene/parts/SceneCameraPart.h"
#include "scene/parts/SceneWaypointsPart.h"
#include "scene/sprite/Sprite.h"
#include "scene/waypoint/KzPose_Volume.h"
#include "script/ScriptVariable.h"

#include <string>
#include <vector>

namespace qm {

namespace {

constexpr const char* k3dPrefix = "sounds.ambient.3d.ambient_";
constexpr const char* kSpritePrefix = "sounds.ambient.sprite.ambient_";
constexpr size_t kPathLimit = 511;
constexpr double kFadeTime = 1.0;
constexpr uint32_t kLoopedFlag = 2;

std::string variablePath(const char* prefix, const std::string& scene, const std::string& first,
                         const std::string& second)
{
    // For scene "park", zone "default" and element "default" the 3D path is
    // "sounds.ambient.3d.ambient_park.default.default".
    std::string path = prefix + scene + "." + first + "." + second;
    // Names that differ only after the 511th character end up at the same variable.
    if (path.size() > kPathLimit)
        path.resize(kPathLimit);
    return path;
}

} // namespace

bool Scene::ambientCameraMode(int32_t mode) const
{
    if (!context_)
        return false;
    // While camera commands play, every mode test answers false, so the scene takes the 3D path
    // with its zone, whatever mode the camera reports.
    const bool commands = context_->cameraCommandsPlaying && context_->cameraCommandsPlaying();
    return !commands && context_->cameraMode && context_->cameraMode() == mode;
}

void Scene::updateAmbientZone()
{
    if (ambientCameraMode(kCameraMode2d)) {
        // An empty zone is the signal for updateAmbientSounds to skip the 3D lookup.
        ambientZone_.clear();
        return;
    }
    // Set before the early return below, so a scene without waypoints or an active camera still
    // has a zone. A zone found earlier is kept when the camera goes away.
    if (ambientZone_.empty())
        ambientZone_ = "default";
    const SceneCameraPart* camera = activeCamera();
    if (!waypoints_ || !camera)
        return;
    std::vector<AmbientZoneVolume> volumes;
    for (size_t i = 0; i < waypoints_->waypointCount(); ++i)
        if (const KzPose* pose = waypoints_->waypointAt(i); pose && pose->getType() == KzPose::TYPE_VOLUME)
            volumes.push_back({pose->name, static_cast<const KzPose_Volume*>(pose)});
    const Vector3 at = camera->cameraPose().translation;
    ambientZone_ = AmbientZones::zoneAt(volumes, at.x, at.y, at.z);
}

void Scene::updateAmbientSounds()
{
    // Must come first, since the 3D lookup below reads ambientZone_. The zone is kept up to date
    // even when there are no sound packages.
    updateAmbientZone();
    if (!context_ || !context_->soundPackages)
        return;
    SoundPackages* packages = context_->soundPackages();
    if (!packages)
        return;
    // The hold lasts to the end of the function, so it spans the scan of the playing sounds, the
    // starts and the fades.
    SoundLockHold hold(packages->system());
    const std::string prefix = AmbientSoundSpec::kSoundPrefix;
    std::vector<std::pair<int32_t, Sound*>> current;
    // The name prefix is what marks a sound as ambient; other sounds on the same four channels are
    // left alone.
    for (int32_t channel = 0; channel < 4; ++channel)
        for (Sound* sound : sounds(channel))
            if (std::string_view(sound->displayName()).starts_with(prefix))
                current.emplace_back(channel, sound);

    std::vector<AmbientSoundSpec> wanted;
    // In stillframe mode wanted stays empty, so every ambient sound found above fades out at the
    // end.
    if (!ambientCameraMode(kCameraModeStillframe)) {
        ScriptVariable* globals = context_->scriptGlobals ? context_->scriptGlobals() : nullptr;
        if (ambientCameraMode(kCameraMode2d))
            for (GameObject* object : sprites_.objects()) {
                auto* sprite = static_cast<Sprite*>(object);
                if (sprite->isHidden())
                    continue;
                for (SpriteElementState& element : sprite->elements()) {
                    if (!(element.flags & SpriteElementState::kVisible))
                        continue;
                    const std::string elementName = sprite->model() ? sprite->elementName(element) : "NULL";
                    // The kShown bit goes in as start. If start is false after the call the bit is
                    // cleared, so the next pass hands over false unless something sets the bit
                    // again.
                    bool start = (element.flags & SpriteElementState::kShown) != 0;
                    AmbientZones::collect(wanted, globals,
                                          variablePath(kSpritePrefix, name(), sprite->instanceName(), elementName),
                                          start);
                    if (!start)
                        element.flags &= ~SpriteElementState::kShown;
                }
            }
        if (!ambientZone_.empty()) {
            // Unlike a sprite element, a zone keeps no shown state: start is true on every pass.
            bool start = true;
            AmbientZones::collect(wanted, globals, variablePath(k3dPrefix, name(), ambientZone_, "default"), start);
        }
    }

    std::vector<Sound*> kept;
    for (const AmbientSoundSpec& spec : wanted) {
        const std::string soundName = prefix + spec.name;
        bool playing = false;
        for (auto& [channel, sound] : current)
            if (sound && soundName == sound->displayName()) {
                kept.push_back(sound);
                // Clearing the entry claims the sound for this spec, so one sound cannot serve
                // two. With "rain" wanted twice and playing once, the second spec finds no match
                // and starts another.
                sound = nullptr;
                playing = true;
                break;
            }
        // Tested after the matching, so a held spec keeps a sound that already plays but never
        // starts one.
        if (playing || spec.held)
            continue;
        // The name carries the prefix, which is what the scan and the match above look for on the
        // next pass. Timed sounds are made without the loop flag.
        Sound* sound = createSound(*packages, spec.channel, soundName.c_str(), spec.name.c_str(),
                                   spec.timed ? 0 : kLoopedFlag);
        if (!sound) {
            // A broken entry is not tried again.
            if (spec.variable) {
                spec.variable->reset("", SVT_EMPTY);
            }
            continue;
        }
        // Channel 0 comes in without a fade, the others over one second; the delay is passed on in
        // both cases.
        sound->blendIn(spec.channel == 0 ? 0.0 : kFadeTime, spec.delay);
        sound->askAutorelease();
    }
    // Entries still set here were claimed by no spec, so nothing wants them any more.
    for (auto& [channel, sound] : current)
        if (sound) {
            sound->blendOut(kFadeTime);
            sound->setAutorelease();
        }
}

} // namespace qm
