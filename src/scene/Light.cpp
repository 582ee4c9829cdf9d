/*
 * Keeps a light's pose, scale, light set and render values in step with its data record. Changes
 * to a light that is alive and shown raise kRefresh, and subStepUpdate later runs refresh once the
 * data is there; that chooses the light set, derives the flags and rebuilds the bounds and light
 * matrix. push lists the light with its record and gets the data ready, and pop takes it off
 * again. A light may lack a scene or a record, so the methods check for them or rely on a caller
 * that did.
 */
#include "scene/Light.h"

#include "core/log/Log.h"
#include "core/stream/RecordNames.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "objects/ObjectHandle.h"
#include "render/texture/TextureHandle.h"
#include "objects/LightSetHolder.h"
#include "scene/LightSetLibrary.h"
#include "scene/Scene.h"
#include "scene/light/KzLightData.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr int32_t kDayMode = 1;

// An entry flagged unavailable still counts as usable once its header is loaded.
bool broken(const ResourceEntryBase& entry)
{
    return entry.has(ResourceEntryBase::UNAVAILABLE) && !entry.has(ResourceEntryBase::HEADER_LOADED);
}

Pose normalizedRows(const Pose& pose)
{
    Pose out = pose;
    // A row of zero length stays as it is, since normalising it would divide by zero.
    for (Vector3& row : out.rotation.row)
        if (length(row) > 0.0f)
            row = normalize(row);
    return out;
}

// The colour packed into 8-bit red, green and blue.
bool packsToBlack(const Vector3& colour)
{
    // The conversion cuts off fractions: 0.003 becomes 0 and counts as black, while 0.004 becomes
    // 1 and does not. Negative values clamp to 0.
    const auto channel = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f) & 0xffu; };
    return (channel(colour.x) | channel(colour.y) | channel(colour.z)) == 0;
}

} // namespace

Light* Light::createInScene(bool nameFromState, Record& record, Scene& scene, const char* name)
{
    if (broken(record.entry()))
        return nullptr;
    return new Light(&scene, &record, nameFromState ? nullptr : name);
}

Light::Light(Scene* scene, Record* record, const char* name)
    : ScriptHeldObject(record ? record->name() : (name ? name : "")), scene_(scene), record_(record)
{
    name_ = recordName(name ? name : "");
    flags_ = kAlive;
    const KzLightData* data = record_ ? record_->entry().data() : nullptr;
    if (data && data->light) {
        // kShown is not set yet, so this stores the pose without asking for a refresh; push or a
        // later change does that.
        setPose(data->light->pose());
        if (!(data->light->flags & KzLight::FLAG_HIDDEN))
            flags_ |= kShown;
    } else {
        flags_ |= kShown;
    }
}

Light::~Light()
{
    if (flags_ & kReady)
        Log::error("Deallocate light [%s] before destructor call", name_.c_str());
    if (flags_ & kPushed) {
        Log::error("Pop light [%s] before destructor call", name_.c_str());
        // In a destructor this runs Light's own pop, not an override in a derived class.
        pop();
    }
    releaseScriptHandle();
}

int32_t Light::parentSceneId() const
{
    if (!scene_) {
        GameObject::error(this, "Memory broken in GameObject index access");
        return 0;
    }
    return scene_->id();
}

bool Light::validate()
{
    if (!name_.empty())
        return true;
    return Log::error("Fail to validate light: Light must have a name");
}

// A hidden light that changes leaves no request behind; show asks for one and so covers what
// changed meanwhile.
void Light::requestRefreshIfLit()
{
    if ((flags_ & (kAlive | kShown)) == (kAlive | kShown))
        flags_ |= kRefresh;
}

void Light::setPose(const Pose& pose)
{
    worldPose_ = normalizedRows(pose);
    requestRefreshIfLit();
}

void Light::show()
{
    flags_ |= kShown;
    requestRefreshIfLit();
}

void Light::setTransform(const Pose& pose)
{
    for (int r = 0; r < 3; ++r)
        (&scale_.x)[r] = length(pose.rotation.row[r]);
    setPose(pose);
    const KzLightData* data = record_ ? record_->entry().data() : nullptr;
    if (!data || !data->light)
        return;
    const int32_t mode = scene_ ? scene_->lightMode() : kDayMode;
    const std::string& set = data->light->lightsets[size_t(std::clamp(mode, 0, 3))];
    if (set.empty() || !scene_ || !scene_->lightSetLibrary())
        return;
    // A set that is not found leaves the current one in place, unlike requestLightSet, which
    // stores the library's answer even when null.
    if (const LightSet* found = scene_->lightSetLibrary()->request(set.c_str()))
        lightset_ = found;
}

bool Light::rename(const char* name)
{
    const std::string wanted = recordName(name ? name : "");
    // Returns before the search below, which could otherwise find this very light and report its
    // own name as taken.
    if (wanted == name_)
        return true;
    if (scene_ && scene_->findLight(wanted.c_str())) {
        Log::error("Light with name [%s] already exist in this scene", name_.c_str());
        return true;
    }
    name_ = wanted;
    return true;
}

KzLight* Light::lightData(int32_t areaKind)
{
    if (!record_)
        return nullptr;
    ResourceEntry<KzLightData>& entry = record_->entry();
    KzLightData* data = entry.data();
    if (!data || !data->light) {
        // Said once per entry: the entry stays flagged afterwards.
        if (!entry.has(ResourceEntryBase::REPORTED_NOT_LOADED)) {
            entry.error("Can't validate light: resource not loaded at this time");
            entry.setFlags(ResourceEntryBase::REPORTED_NOT_LOADED);
        }
        return nullptr;
    }
    KzLight* light = data->light.get();
    // Material numbers are compared with area kinds directly, so the two numberings must match. An
    // exterior light asked for with kind 1 gives null, and one for both is returned for either.
    if (light->material == KzLight::BOTH || areaKind == 2 || int32_t(light->material) == areaKind)
        return light;
    return nullptr;
}

Light::ShadowParameters Light::shadowParameters() const
{
    ShadowParameters p;
    if (lightset_) {
        p.strength = lightset_->shadowPower;
        p.exponent = lightset_->shadowDensity;
        p.base = lightset_->shadowLength;
        p.colour = lightset_->shadowColour;
    }
    return p;
}

// Needs a record, which push has checked. Data already allocated is not allocated again.
bool Light::makeDataReady()
{
    ResourceEntry<KzLightData>& entry = record_->entry();
    if (broken(entry))
        return false;
    if (!entry.has(ResourceEntryBase::HEADER_LOADED)) {
        Log::error("First load async %s [%s] before loading requirements test", entry.kind().kindName, entry.name());
        return false;
    }
    return entry.has(ResourceEntryBase::ALLOCATED) || entry.allocate(true);
}

bool Light::push()
{
    if (flags_ & kPushed)
        return Log::error("Can't push light [%s] twice", name_.c_str());
    if (!record_)
        return Log::error("Can't push: Light resource NOT loaded at this time");
    // A failed listing still lets the data get ready; it only makes the result false.
    bool listed = false;
    if (!record_->entry().has(ResourceEntryBase::HEADER_LOADED))
        Log::error("Can't push: Light resource NOT loaded at this time");
    else
        listed = record_->pushReference(*this);
    if (listed)
        flags_ |= kPushed;
    // A failure here leaves kPushed set if the listing worked, so pop is still due although push
    // returned false.
    if (!makeDataReady())
        return Log::error("Can't push light [%s]: Load light data first", name_.c_str());
    flags_ |= kReady;
    requestRefreshIfLit();
    return listed;
}

bool Light::pop()
{
    if (!(flags_ & kPushed))
        return Log::error("Can't pop light [%s]: push first", name_.c_str());
    const bool removed = record_ && record_->popReference(*this);
    flags_ &= ~(kPushed | kReady);
    return removed;
}

bool Light::subStepUpdate(const FrameTimeStep&, uint32_t)
{
    Pose linked;
    // The linked pose comes before the refresh so that both land in the same step. For a lit light
    // setPose raises kRefresh, so it refreshes in each step the link gives a pose.
    if (link().target() != 0 && link().evaluate(linked))
        setPose(linked);
    // Without data the request stays raised and is met in a later step.
    if ((flags_ & kRefresh) && record_ && record_->entry().data())
        refresh();
    return false;
}

int32_t Light::timeOfDay() const
{
    return scene_ ? std::clamp(scene_->lightMode(), 0, 3) : kDayMode;
}

void Light::requestLightSet(const std::string& name)
{
    LightSetLibrary* library = scene_ ? scene_->lightSetLibrary() : nullptr;
    if (library)
        lightset_ = library->request(name.c_str());
    if (!lightset_)
        Log::error("Invalid lightset [%s] in light [%s]", name.c_str(), name_.c_str());
}

void Light::resolveLightSet()
{
    lightset_ = nullptr;
    std::string name;
    // A linked light takes its set from the model it is linked to. If the target is no such model
    // the name stays empty and there is no light set; the light's own data is not used instead.
    if (link().target() != 0) {
        GameObject* target = resolveObjectHandle(link().target());
        const auto* holder = dynamic_cast<const LightSetHolder*>(target);
        if (target && target->kind() == GO_MODEL && holder)
            name = holder->lightSetName();
    } else if (const KzLightData* data = record_ ? record_->entry().data() : nullptr; data && data->light) {
        name = data->light->lightsets[size_t(timeOfDay())];
    }
    if (!name.empty())
        requestLightSet(name);
}

void Light::deriveFlags(const KzLight& data)
{
    // kDerived is not among these bits, so the mark refresh has just set survives.
    flags_ &= ~kDerivedBits;
    if (data.flags & KzLight::FLAG_RANGE_LIMITED)
        flags_ |= kRangeLimited;
    const bool direct = data.type() == KzLight::TYPE_DIRECT;
    auto& light = const_cast<KzLight&>(data);
    if (light.texture(0).used())
        flags_ |= kMask0;
    if (direct && light.texture(1).used())
        flags_ |= kMask1;
    if (data.mode == KzLight::MODE_HOLLYWOOD)
        flags_ |= kHollywood;
    flags_ |= direct ? kDirectLight : kPointLight;
    if (data.flags & KzLight::FLAG_SHADOW)
        flags_ |= kShadow;
    if (packsToBlack(data.colour))
        flags_ |= kBlack;
    // Excluding the opposite material, here and below, gives a light meant for both areas both
    // flags.
    if (data.material != KzLight::INTERIOR)
        flags_ |= kExterior;
    if (data.material != KzLight::EXTERIOR)
        flags_ |= kInterior;
}

void Light::refreshPoint(const KzLight* data)
{
    if (!bounds_ || bounds_->kind() != Intersection::Sphere)
        bounds_ = std::make_unique<IntersectionSphere>();
    // The sphere must cover the widest axis: size 4 with scale 1, 2, 1 gives a range of 8.
    const float largest = std::max({scale_.x, scale_.y, scale_.z});
    const float range = data ? data->size() * largest : 0.0f;
    bounds_->setMatrixAndSize(worldPose_, range);
    inverseRange_ = 1.0f / range;
    invertRigidPose(worldPose_, lightMatrix_);
}

void Light::refreshDirect(const KzLight* data)
{
    if (!bounds_ || bounds_->kind() != Intersection::Box)
        bounds_ = std::make_unique<IntersectionOBBox>();
    const float radius = data ? data->size() : 0.0f;
    const float distance = data ? data->depth() : 0.0f;
    Pose box = worldPose_;
    // The box is centred halfway along the light's third axis. Depth 10 with scale 2 puts the
    // centre 10 ahead with a half extent of 10, so it spans from the light to 20 ahead.
    box.translation = worldPose_.translation + worldPose_.rotation.row[2] * (scale_.z * distance / 2.0f);
    bounds_->setMatrixAndExtents(box, {scale_.x * radius, scale_.y * radius, scale_.z * distance / 2.0f});
    inverseRange_ = 1.0f / distance;
    // Scales and shifts the width from -radius to radius onto 0 to 1: with radius 5, c is 0.1, so
    // -5 gives 0 and 5 gives 1. Depth runs from 0 to 1 over the distance.
    const float c = 1.0f / (2.0f * radius);
    lightMatrix_ = Pose{};
    lightMatrix_.rotation.row[0] = {c, 0, 0};
    lightMatrix_.rotation.row[1] = {0, c, 0};
    lightMatrix_.rotation.row[2] = {0, 0, 1.0f / distance};
    lightMatrix_.translation = {0.5f, 0.5f, 0.0f};
}

void Light::refresh()
{
    flags_ &= ~kRefresh;
    resolveLightSet();
    const KzLightData* entry = record_ ? record_->entry().data() : nullptr;
    const KzLight* data = entry ? entry->light.get() : nullptr;
    // The flags are derived once; later refreshes keep them as long as kDerived stays set.
    if (data && !(flags_ & kDerived)) {
        flags_ |= kDerived;
        deriveFlags(*data);
    }
    // Relies on the flags derived above: before that a direct light would get a sphere.
    if (flags_ & kDirectLight)
        refreshDirect(data);
    else
        refreshPoint(data);
}

} // namespace qm
