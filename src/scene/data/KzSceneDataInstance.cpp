/*
 * Reads a scene's stored data: objects, sprites, lights, waypoints and visibility, in that order.
 * readHeader fills a resource entry through readFromStream, which reads the whole record, then
 * registers the lights with a shared light manager and only then hands the instance over. Damaged
 * data makes the whole read fail, while records that are merely out of range are dropped one by
 * one.
 */
#include "scene/data/KzSceneDataInstance.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"
#include "core/stream/RecordNames.h"
#include "scene/data/SceneFloats.h"
#include "scene/light/KzLight.h"
#include "scene/light/KzLightData.h"
#include "scene/waypoint/KzPose.h"

namespace qm {
namespace {

// Shared by all instances and not owned. It has to be set before scenes are read, since
// registerLights does nothing without it and is not run again later.
LightDataManager* lightManager = nullptr;

// Smallest stored records: two names and a pose, the property block's magic and counts.
constexpr uint64_t kMinObjectBytes = 1 + 1 + 48 + 4 + 4 + 4 + 4;
constexpr uint64_t kMinSpriteBytes = 1 + 1 + 48;
constexpr uint64_t kMinLightBytes = 84 + 1 + 1 + 48 + 4 + 8 + 1;
constexpr uint64_t kMinWaypointBytes = 8 + 1 + 48;

} // namespace

KzSceneDataInstance::KzSceneDataInstance() = default;

KzSceneDataInstance::~KzSceneDataInstance()
{
    release();
}

void KzSceneDataInstance::setLightManager(LightDataManager* lights)
{
    lightManager = lights;
}

// Works on a local instance, so on failure `out` is emptied and no light has been registered.
int32_t KzSceneDataInstance::readFromStream(const char* resourceName, DataStream& stream,
                                            std::unique_ptr<KzSceneDataInstance>& out)
{
    auto scene = std::make_unique<KzSceneDataInstance>();
    const int32_t result = scene->read(stream);
    if (result < 0) {
        out.reset();
        return result;
    }
    scene->registerLights(resourceName);
    out = std::move(scene);
    return result;
}

int32_t KzSceneDataInstance::readHeader(DataStream& stream, ResourceEntry<KzSceneDataInstance>& entry)
{
    std::unique_ptr<KzSceneDataInstance> scene;
    const int32_t result = readFromStream(entry.name(), stream, scene);
    // Set on failure as well, which leaves the entry with a null instance.
    entry.setData(std::move(scene));
    return result;
}

// `in` and the nested readers take turns on one stream, so `in` is checked for failure before each
// hand-over. The result is the number of bytes consumed, or -1.
int32_t KzSceneDataInstance::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    if (in.u32() != kMagic || in.failed())
        return -1;
    name = readName8(in);
    objects.resize(in.count(kMinObjectBytes));
    for (Object& object : objects) {
        object.property.clearRules();
        object.name = readName8(in);
        object.modelName = readName8(in);
        object.pose = readPoseUnchecked(in);
        if (in.failed() || object.property.read(stream) < 0)
            return -1;
    }
    sprites.resize(in.count(kMinSpriteBytes));
    // The loop has no check of its own; a failure here is caught before the first light or, if
    // there are no lights or waypoints, before the visibility read.
    for (Sprite& sprite : sprites) {
        sprite.name = readName8(in);
        sprite.sourceName = readName8(in);
        sprite.pose = readPoseUnchecked(in);
    }
    lights.resize(in.count(kMinLightBytes));
    for (auto& light : lights)
        if (in.failed() || KzLight::readBinary(stream, light) < 0)
            return -1;
    waypoints.resize(in.count(kMinWaypointBytes));
    for (auto& waypoint : waypoints)
        if (in.failed() || KzPose::readBinary(stream, waypoint) < 0)
            return -1;
    if (in.failed() || visibility.read(stream) < 0)
        return -1;
    // Dropping waits until the stream has been read to the end, so refused records still count in
    // the returned bytes.
    dropRefusedRecords();
    return stream.tell() - start;
}

// Records read whole but out of range are left out one by one, by name; the lights and
// waypoints readers have refused theirs already.
void KzSceneDataInstance::dropRefusedRecords()
{
    // The property rules are cleared before the object is erased, as release() does for the
    // objects that stay.
    std::erase_if(objects, [](Object& object) {
        if (withinScene(object.pose))
            return false;
        object.property.clearRules();
        Log::error("Scene object [%s]: pose out of range", object.name.c_str());
        return true;
    });
    std::erase_if(sprites, [](const Sprite& sprite) {
        if (withinScene(sprite.pose))
            return false;
        Log::error("Scene sprite [%s]: pose out of range", sprite.name.c_str());
        return true;
    });
    // A refused light or waypoint is a null pointer in its list by now; removing these also makes
    // the indices that registerLights logs count only the kept lights.
    std::erase(lights, nullptr);
    std::erase(waypoints, nullptr);
}

void KzSceneDataInstance::registerLights(const char* resourceName) const
{
    if (!lightManager)
        return;
    for (size_t i = 0; i < lights.size(); ++i) {
        // A light that cannot be registered is logged and stays in the scene, and the loop goes on
        // with the next.
        if (lights[i] && !registerLightData(*lightManager, resourceName, *lights[i]))
            Log::error("Can't load scene [%s] light [%i:%s]", resourceName, int(i), lights[i]->name.c_str());
    }
}

// Also run by the destructor. Calling it twice does no harm to the lists, which are empty the
// second time; the scene's name is kept.
void KzSceneDataInstance::release()
{
    for (Object& object : objects)
        object.property.clearRules();
    objects.clear();
    sprites.clear();
    lights.clear();
    waypoints.clear();
    visibility.release();
}

} // namespace qm
