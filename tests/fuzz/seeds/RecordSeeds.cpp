// Seeds of the record readers that had none: a material description and a texture handle,
// one record of each scene kind (its first byte chooses the kind), and a sound's saved
// state. scripts/fuzz adds the images, the demo's scene data, sounds, sky and texts.
#include "Seeds.h"

#include "audio/Sound.h"
#include "audio/SoundFiles.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "audio/SoundSystem.h"
#include "core/stream/MemoryStream.h"
#include "render/material/MaterialDesc.h"
#include "render/texture/TextureHandle.h"
#include "scene/light/KzLight_POINT.h"
#include "scene/pvs/ScenePvs.h"
#include "scene/waypoint/KzPose.h"

#include <memory>
#include <string>

namespace qm::fuzz {

namespace {

void writeMaterialSeeds(Seeds& seeds)
{
    MaterialDesc desc;
    desc.kind = 5;
    desc.opacity = 0.5f;
    desc.boneCount = 2;
    desc.handles[0].init("stone", 0, 1, 1, 0);
    desc.handles[2].init("stone-n2", 0, 3, 3, 1);
    MemoryStream out(true);
    if (desc.write(out) < 0)
        return seeds.fail("material description");
    seeds.put("material_desc", "two-textures", bytesOf(out));

    // The stored form: the presence byte, then the record.
    MemoryStream handle(true);
    const uint8_t present = 1;
    handle.write(&present, 1);
    if (desc.handles[0].writeRecord(handle) < 0)
        return seeds.fail("texture handle");
    seeds.put("texture_handle_record", "stone", bytesOf(handle));
}

// The record after its kind byte.
template <typename Write>
void putRecord(Seeds& seeds, uint8_t kind, const char* name, Write write)
{
    MemoryStream out(true);
    out.write(&kind, 1);
    if (write(out) < 0)
        return seeds.fail(std::string("scene record ") + name);
    seeds.put("scene_records", name, bytesOf(out));
}

void writeSceneRecordSeeds(Seeds& seeds)
{
    auto point = KzPose::create(KzPose::TYPE_POINT);
    point->name = "door";
    point->pose.translation = {1, 0, 2};
    putRecord(seeds, 0, "waypoint", [&](MemoryStream& out) { return KzPose::writeBinary(out, *point); });
    auto camera = KzPose::create(KzPose::TYPE_CAMERA);
    camera->name = "cam1";
    putRecord(seeds, 1, "waypoint-text", [&](MemoryStream& out) {
        const int32_t first = KzPose::writeText(out, *point);
        return first < 0 ? first : KzPose::writeText(out, *camera);
    });
    KzLight_POINT light;
    light.name = "lamp";
    light.colour = {1.0f, 0.8f, 0.6f};
    light.setSize(4.0f);
    putRecord(seeds, 2, "light", [&](MemoryStream& out) { return KzLight::writeBinary(out, light); });
    ScenePvs pvs;
    putRecord(seeds, 3, "visibility", [&](MemoryStream& out) { return pvs.writeState(out); });
}

// Every name exists and nothing loads: the sound is never connected.
class AnyFile final : public SoundFiles {
public:
    bool exists(const char*, const char*) override { return true; }
    uint32_t countWithPrefix(const char*, const char*) override { return 0; }
    bool load(const char*, const char*, MemoryStream&) override { return false; }
};

void writeSoundSeeds(Seeds& seeds)
{
    SoundSystem system;
    SoundServices services;
    services.files = std::make_shared<AnyFile>();
    services.streamingThread = false;
    system.attach(std::move(services));
    system.setSoundLog(false);
    SoundSource* source = system.packages().findOrCreateSource(0, "fuzz");
    std::unique_ptr<Sound> sound = source ? source->createSound(0, "fuzz", false) : nullptr;
    MemoryStream out(true);
    if (!sound || sound->writeState(out) < 0)
        return seeds.fail("sound state");
    seeds.put("sound_state", "created", bytesOf(out));
}

} // namespace

void writeRecordSeeds(Seeds& seeds)
{
    writeMaterialSeeds(seeds);
    writeSceneRecordSeeds(seeds);
    writeSoundSeeds(seeds);
}

} // namespace qm::fuzz
