// Seeds of the scene's save-game block: a scene without data holding one timer and a zone.
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "objects/ObjectRepository.h"
#include "scene/CameraVisibility.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "scene/VisibilityViewpoint.h"
#include "scene/rain/KzRainMapData.h"
#include "scene/shadow/SceneShadows.h"
#include "scene/shadow/ShadowWorld.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionSphere.h"

namespace qm::fuzz {

namespace {

// A light without data, refreshed into a point light with its sphere.
void writeLightSeeds(Seeds& seeds)
{
    Light light(nullptr, nullptr, "lamp");
    light.refresh();
    MemoryStream out;
    if (light.writeState(out) < 0)
        seeds.fail("light state");
    seeds.put("light_state", "lamp", bytesOf(out));
}

class StillCamera : public VisibilityViewpoint {
public:
    Pose viewpointPose() const override { return {}; }
    const Intersection& pointVolume() const override { return eye; }
    const Intersection& viewFrustum() const override { return frustum; }
    IntersectionSphere eye;
    IntersectionFrustum frustum;
};

// Two areas and one portal (shape byte 5), walked once from the first area.
void writeCameraVisibilitySeeds(Seeds& seeds)
{
    ScenePvs pvs;
    for (int i = 0; i < 2; ++i)
        pvs.areas.push_back(std::make_unique<PvsArea>(&pvs));
    pvs.portals.push_back(std::make_unique<PvsPortal>(&pvs));
    StillCamera camera;
    CameraVisibility walk(camera, pvs);
    walk.resize();
    walk.testPortals();
    MemoryStream out;
    const uint8_t shape = 5;
    out.write(&shape, 1);
    if (walk.write(out) < 0)
        seeds.fail("camera visibility");
    seeds.put("camera_visibility", "two_areas", bytesOf(out));
}

class OneLight : public ShadowWorld {
public:
    bool casterTakesPart(uint32_t) override { return true; }
    void casterLights(uint32_t, std::vector<uint32_t>& out) override { out = {3}; }
    bool casterDistance(uint32_t, float& distance) override { return distance = 1.0f, true; }
};

// Two casters lit by one light, half faded in, and a receiver.
void writeShadowSeeds(Seeds& seeds)
{
    SceneShadows shadows("island");
    shadows.addCaster(5);
    shadows.addCaster(7);
    shadows.addReceiver(9);
    shadows.textureCreated(1024, 1024, 1024, 256);
    OneLight world;
    shadows.update(0.5, world);
    MemoryStream out;
    if (shadows.writeState(out) < 0)
        seeds.fail("shadow state");
    seeds.put("shadow_state", "two_casters", bytesOf(out));
}

// A rain setup, and a 2 x 1 grid whose first cell has ground; the first byte picks the file.
void writeRainSeeds(Seeds& seeds)
{
    KzRainMapData rain("island");
    rain.gridWidth = 2;
    rain.gridHeight = 1;
    rain.cellTable = {0, -1};
    std::array<int16_t, KzRainMapData::kDrops> heights;
    heights.fill(32);
    rain.segments.push_back({false, rain.buildSegment({0, 0, 0}, heights)});
    for (const bool header : {true, false}) {
        MemoryStream out;
        const uint8_t pick = header ? 0 : 1;
        out.write(&pick, 1);
        if (rain.write(out, header) < 0)
            seeds.fail("rain data");
        seeds.put("rain_data", header ? "setup" : "grid", bytesOf(out));
    }
}

} // namespace

void writeSceneSeeds(Seeds& seeds)
{
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    {
        Scene scene("island");
        scene.timers().create("waves", 2.0);
        scene.setAmbientZone("beach");
        MemoryStream out;
        if (scene.writeState(out) < 0)
            seeds.fail("scene block");
        seeds.put("scene_block", "island", bytesOf(out));
        scene.release();
    }
    writeLightSeeds(seeds);
    writeCameraVisibilitySeeds(seeds);
    writeShadowSeeds(seeds);
    writeRainSeeds(seeds);
    ObjectRepository::setCurrent(nullptr);
}

} // namespace qm::fuzz
