// Seeds of the rules, lip-sync and animation-state harnesses, made by the engine's writers.
#include "ModelStateWorld.h"
#include "Seeds.h"
#include "animation/AnimCtrlRulesManager.h"
#include "animation/AnimCtrlState.h"
#include "model/AnimationMapData.h"
#include "model/KzMorphAnimationDataInstance.h"
#include "objects/ObjectRepository.h"

namespace qm::fuzz {
namespace {

// Fills rule, morph, bone-map and animation-state objects by hand and stores what their writers
// produce. The lip data is derived from a text track that is itself a seed, and the state needs a
// model and a rules manager built around a current ObjectRepository. These writers count a result
// of zero as failure too, and a failure is noted without skipping the put.
void writeRules(Seeds& seeds)
{
    AnimCtrlRulesData rules;
    rules.name = "guard";
    AnimCtrlRule rule;
    rule.masks = {1, 0b1100, 0xffffffffu, 1, 7};
    rule.items.push_back({0, "walk", 1.04, 0.2, 0.0, 1.0, 1.0});
    rules.channels[0].push_back(rule);
    // push_back stored a copy, so this flag reaches the rule in channel 3 and leaves the one in
    // channel 0 as it was.
    rule.flags = 1;
    rules.channels[3].push_back(rule);
    MemoryStream out(true);
    if (rules.write(out) <= 0)
        seeds.fail("anim_rules: cannot write");
    seeds.put("anim_rules", "guard.adb", bytesOf(out));
}

void writeLip(Seeds& seeds)
{
    const std::string track = "[Common]\nSamplesPerSecNumerator 22050\n[Channels]\nA\nnoise\nMBP\n[Data]\n"
                              "0.1\t0\t0.5\n0.2\t1\t0.25\n";
    // Stored before the import, so the text seed exists even when the import fails.
    seeds.put("morph_track", "hello.trk", std::string_view(track));
    KzMorphAnimationDataInstance morph;
    if (!importMorphTrack(track, morph))
        seeds.fail("morph_track: cannot import");
    MemoryStream out(true);
    if (writeMorphData(out, morph) <= 0)
        seeds.fail("morph_lip: cannot write");
    // Made from the same track, so both seeds describe the same data.
    seeds.put("morph_lip", "hello.lip", bytesOf(out));
}

void writeBoneMap(Seeds& seeds)
{
    AnimationMapData map;
    map.records.push_back({"bip01 head", {0.0f, 0.0f, 0.0f, 0.0f, 1.0f}});
    map.records.push_back({"eyel", {0.0f, 0.0f, 0.0f, 0.0f, 0.5f}});
    MemoryStream out(true);
    if (map.write(out) <= 0)
        seeds.fail("bone_map: cannot write");
    seeds.put("bone_map", "default.amap", bytesOf(out));
}

void writeState(Seeds& seeds)
{
    ObjectRepository repository;
    // Set before the world and model are built and cleared once the block has destroyed them.
    // Locals go in reverse order, so state ends before the model and rules it was given.
    ObjectRepository::setCurrent(&repository);
    {
        ModelStateWorld world;
        AnimCtrlRulesManager rules(world.db, world.context);
        std::unique_ptr<Model> model = world.model("guard");
        AnimCtrlState state(*model, rules);
        state.setEnabled(true);
        state.setRulesMap("guard");
        state.setMovement(3);
        state.setLook(2);
        MemoryStream out(true);
        if (state.save(out) <= 0)
            seeds.fail("anim_ctrl_state: cannot write");
        seeds.put("anim_ctrl_state", "guard", bytesOf(out));
    }
    ObjectRepository::setCurrent(nullptr);
}

} // namespace

void writeSpeechSeeds(Seeds& seeds)
{
    writeRules(seeds);
    writeLip(seeds);
    writeBoneMap(seeds);
    writeState(seeds);
}

} // namespace qm::fuzz
