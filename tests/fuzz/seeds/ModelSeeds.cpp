// Seeds of the model harnesses: a mesh model's header and data, a sprite model, stream
// records of three layouts, made by the engine's writers.
#include "ModelStateWorld.h"
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "model/KzModelDefault.h"
#include "model/KzModelSprite.h"
#include "model/MeshStreamRecord.h"
#include "model/ModelHeader.h"
#include "objects/ObjectRepository.h"

namespace qm::fuzz {
namespace {

// Fills models in memory, runs them through the model writers and stores the bytes, with header
// and data kept as separate seeds. The mesh model takes the content of its levels from one shared
// helper, while the saved state comes from a model placed in a ModelStateWorld. Only that last
// path needs a current ObjectRepository, and it sets and clears its own, so the order of the calls
// in writeModelSeeds does not matter.
void fillLevel(KzMesh& level, int32_t kind)
{
    MeshSubset subset;
    // The counts have to agree with what is pushed below: a stream made for 3 vertices and the
    // three indices 0, 1, 2, which form one triangle.
    subset.vertexCount = 3;
    subset.indexCount = 3;
    level.subsets.push_back(subset);
    level.streams.push_back(KzMeshStream::create(kind, 3));
    level.indices = {0, 1, 2};
    MeshBone bone;
    bone.name = "root";
    bone.paletteSlot = 1;
    level.bones.push_back(bone);
}

void writeMeshModel(Seeds& seeds)
{
    KzModelDefault model;
    AnimationRule rule;
    rule.name = "idle";
    rule.entries.push_back({"stand", 1, 1.0f});
    model.property.rules.push_back(rule);
    model.property.lightRules[1] = "day";
    for (const char* name : {"body", "lid_hide"}) {
        model.elements.push_back(std::make_unique<KzModelElement>());
        model.elements.back()->name = name;
        fillLevel(model.elements.back()->levels[0], 5);
    }
    ParticleLink link;
    link.name = "smoke";
    model.particleLinks.push_back(link);
    KzActionZone zone;
    zone.name = "open";
    model.actionZones.push_back(zone);
    MemoryStream header(true);
    MemoryStream data(true);
    if (writeModelHeader(header, model) <= 0 || model.write(data, false) <= 0)
        seeds.fail("model: cannot write");
    seeds.put("model_header", "chest.mh4", bytesOf(header));
    // The data seed gets one extra byte in front, the number of elements, here 2. A single byte
    // holds counts up to 255.
    std::vector<uint8_t> withCount = bytesOf(data);
    withCount.insert(withCount.begin(), uint8_t(model.elements.size()));
    seeds.put("model_data", "chest.mkz", withCount);
    // Released last, because the count byte above is still read from model.elements.
    model.release(0);
}

void writeSprites(Seeds& seeds)
{
    KzModelSprite sprites;
    SpriteElement s;
    s.id = "logo";
    s.texture = "logo_tex";
    s.x = -5;
    s.spriteFlags = SpriteElement::kHasAlpha;
    // The list takes two copies of s, so its fields have to be set before this line.
    sprites.sprites = {s, s};
    MemoryStream header(true);
    MemoryStream list(true);
    writeModelHeader(header, sprites);
    sprites.write(list, true);
    seeds.put("model_header", "logo.mh4", bytesOf(header));
    seeds.put("sprite_list", "logo.sprites", bytesOf(list));
}

// A placed, moved and scaled model of the two-element resource, one zone enabled.
void writeModelState(Seeds& seeds)
{
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    {
        ModelStateWorld world;
        // Declared after world and therefore destroyed before it; both are gone before the
        // repository stops being current.
        std::unique_ptr<Model> model = world.model("crate");
        Pose pose;
        pose.translation = {1.0f, 2.0f, 3.0f};
        // The rows of a pure rotation have length 1. Giving the middle one length 2 puts a scale
        // of 2 into the pose.
        pose.rotation.row[1] = {0.0f, 2.0f, 0.0f};
        model->create(pose, 0);
        // at throws if the model has no zone, where plain indexing would write past the end.
        model->actions().zones.at(0).flags = ActionZone::kEnabled;
        MemoryStream out(true);
        if (model->writeState(out) <= 0)
            seeds.fail("model state: cannot write");
        seeds.put("model_state", "crate", bytesOf(out));
    }
    ObjectRepository::setCurrent(nullptr);
}

} // namespace

void writeModelSeeds(Seeds& seeds)
{
    writeModelState(seeds);
    writeMeshModel(seeds);
    writeSprites(seeds);
    for (int32_t kind : {0, 9, 23}) {
        auto stream = KzMeshStream::create(kind, 2);
        MemoryStream out(true);
        writeMeshStream(out, *stream);
        seeds.put("mesh_stream", "kind" + std::to_string(kind), bytesOf(out));
    }
}

} // namespace qm::fuzz
