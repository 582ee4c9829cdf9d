#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/Pose.h"
#include "model/ModelProperty.h"
#include "resources/manager/KzResourceManager.h"
#include "scene/pvs/ScenePvs.h"

namespace qm {

class KzLight;
class KzPose;
struct KzLightData;

// The loaded header of a location's ".ms4" file: placed objects and sprites, lights,
// waypoints and the visibility block. The game reads this format and never writes it.
class KzSceneDataInstance {
public:
    static constexpr uint32_t kMagic = 0x9A70DE16;

    struct Object {
        ModelProperty property;
        std::string name;
        std::string modelName;
        Pose pose;
    };
    struct Sprite {
        std::string name;
        std::string sourceName;
        Pose pose;
    };

    KzSceneDataInstance();
    ~KzSceneDataInstance();

    // Reads a scene into a new record and registers its lights; on failure nothing is
    // kept. Bytes read or negative (-1 for a wrong magic). An object, sprite, light or
    // waypoint read whole whose values are out of range is left out with its message.
    static int32_t readFromStream(const char* resourceName, DataStream& stream,
                                  std::unique_ptr<KzSceneDataInstance>& out);
    // The resource template's header reader.
    static int32_t readHeader(DataStream& stream, ResourceEntry<KzSceneDataInstance>& entry);
    // Where the scene readers register their lights; unset: lights are not registered.
    static void setLightManager(KzResourceManager<KzLightData, 17, 17>* lights);
    void release();

    std::string name;
    std::vector<Object> objects;
    std::vector<Sprite> sprites;
    std::vector<std::unique_ptr<KzLight>> lights;
    std::vector<std::unique_ptr<KzPose>> waypoints;
    ScenePvs visibility;

private:
    int32_t read(DataStream& stream);
    void dropRefusedRecords();
    void registerLights(const char* resourceName) const;
};

using SceneDataManager = KzResourceManager<KzSceneDataInstance, 17, 17>;

} // namespace qm
