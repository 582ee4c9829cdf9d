/*
 * Holds the fixed texts and numbers that tell resource kinds apart and hands them out by id. Each
 * of the three constant tables is indexed directly by its own enum, so row order has to follow
 * enum order. The lookups return references into tables that live as long as the program, so
 * callers can keep them and compare them by address.
 */
#include "resources/manager/ResourceKinds.h"

namespace qm {

namespace {

// A row in the wrong place still compiles but gives its kind another's texts. The two numbers are
// the release and allocate stages: models use 2 and 8, animations 4 and 10, and 17 equals
// ResourceManagerBase::kNoStage. The rows marked true are those with a source extension, the text
// just before the database name. Lights have no header extension, so checkHeaderFile skips them.
constexpr ResourceKind kKinds[RK_KIND_COUNT] = {
    {"ModelDataManager", "KzModelData", 2, 8, false, "model", "object", ".mh4", "", ".mkz", "", "Models Database", ""},
    {"AnimationDataManager", "KzAnimData", 4, 10, false, "animation data", "animation", ".ani4", ".events", "", "",
        "Animations Database", ""},
    {"SceneDataManager", "KzSceneDataInstance", 17, 17, false, "scene data", "scene", ".ms4", "", "", "",
        "Scene database", ""},
    {"ParticleDataManager", "KzParticleData", 17, 17, true, "particle data", "particle", ".effect", "", "", ".xls",
        "Particles Database", ""},
    {"SpriteDataManager", "KzSpriteData", 17, 17, false, "sprite data", "sprite", ".sprite", "", "", "",
        "Sprites Database", ""},
    {"MovieDataManager", "MovieBinkData", 17, 17, false, "movie source", "movie", ".bik", "", "", "", "Movies Database",
        ""},
    {"LightDataManager", "KzLightData", 17, 17, false, "KzLight", "light", "", "", "", "", "Lights run-time Database",
        ""},
    {"FontData", "KzFontHandler", 17, 17, false, "font data", "font", ".font4", "", "", "", "Fonts database", ""},
    {"PhysicsModelDataManager", "KzPhysicsModelData", 17, 17, false, "physic model", "physic object", ".fh4", "",
        ".fkz", "", "Physics Models Database", ""},
    {"PathGridDataManager", "KzGridData", 17, 17, false, "pathfind", "grid", ".grid", "", "", "",
        "Pathfinding grid Database", ""},
    {"RainMapDataManager", "KzRainMapData", 17, 17, true, "rain data", "rain", ".rain", "", ".raindata", ".xls",
        "Rain map database", ""},
    {"SkyDataManager", "KzSkyDataInstance", 17, 17, true, "sky data", "sky", ".sky", "", "", ".txt", "Sky colors DB",
        ""},
    {"MorphDataManager", "KzMorphAnimationDataInstance", 17, 17, true, "leap morpher", "model morph", ".lip", "", "",
        ".trk", "Leap synchronization DB", ""},
    {"AnimCtrlRulesManager", "AnimCtrlRulesData", 17, 17, true, "anim rules data", "anim rules", ".adb", "", "",
        ".xls", "Game animation rules DB", ""},
    {"AnimationTrackerMapManager", "AnimationMapData", 17, 17, true, "anim map data", "anim map", ".amap", "", "",
        ".xls", "Game animation bones map DB", ""},
    {"DialogDataManager", "KzDialogData", 17, 17, true, "dialog data", "dialog", ".dlg", "", "", ".xls",
        "Game dialogs data", ""},
    {"QuestDataManager", "KzQuestData", 17, 17, true, "quest data", "quest", ".quest", "", "", ".xls",
        "Game quests data", ""},
    {"SceneActionDataManager", "KzSceneActionData", 17, 17, true, "actions data", "actions", ".as", "", "", ".txt",
        "Screen actions data", ""},
    {"WaypointDataManager", "WaypointDataInstance", 17, 17, true, "waypoints data", "waypoints", ".wp", "", "", ".txt",
        "Game waypoints data", ""},
};

// The first ten rows are the kinds marked true in kKinds, in the same order; the last four have no
// row there. Particles' folder entry 47 is answered as 47 - 39 = 8. The mask and text attribute
// can be null as well as empty, so test for null before reading them as text.
constexpr DataManagerDescriptor kDescriptors[DM_DESCRIPTOR_COUNT] = {
    {"ParticleDataManager", ".xls", ".xls-effect", 47, "Particles Database", nullptr, nullptr, 0, "", ""},
    {"RainMapDataManager", ".xls", ".rain", 85, "Rain map database", nullptr, nullptr, 0, "", ""},
    {"SkyDataManager", ".txt", ".sky", 81, "Sky colors DB", nullptr, nullptr, 0, "", ""},
    {"MorphDataManager", ".trk", ".lip", 66, "Leap synchronization DB", nullptr, nullptr, 1, "", ""},
    {"AnimCtrlRulesManager", ".xls", ".adb", 78, "Game animation rules DB", nullptr, nullptr, 0, "", ""},
    {"AnimationTrackerMapManager", ".xls", ".amap", 77, "Game animation bones map DB", nullptr, nullptr, 0, "", ""},
    {"DialogDataManager", ".xls", ".dlg", 76, "Game dialogs data", nullptr, "@", 0, "", ""},
    {"QuestDataManager", ".xls", ".quest", 75, "Game quests data", nullptr, nullptr, 0, "", ""},
    {"SceneActionDataManager", ".txt", ".as", 84, "Screen actions data", nullptr, nullptr, 0, "", ""},
    {"WaypointDataManager", ".txt", ".wp", 83, "Game waypoints data", nullptr, nullptr, 0, "", ""},
    {"LightSetLibrary", ".txt", ".ls", 80, "Lightset DB", nullptr, nullptr, 0, "", ""},
    {"SurfaceDataManager", ".txt", ".mat", 82, "Physics surfaces DB", nullptr, nullptr, 0, "", ""},
    {"ScriptGlobals", ".xls", ".txt4", 72, "Game global variables data", "var", nullptr, 0, ".ptxt4", "globals"},
    {"ScriptLocales", ".xls", ".txt4", 73, "Game locales variables data", "loc", nullptr, 0, ".ptxt4", "locale"},
};

// Rows that share a data extension differ by mask: .txt4 serves loc_dbg, var and loc. A folder
// entry of -1 goes with an empty source extension and must not have kSourceFolderBase taken from
// it. Entries 80, 82, 72 and 73 also stand in kDescriptors, so change both tables together.
constexpr NamedResourceKind kNamedKinds[NK_NAMED_COUNT] = {
    {"Lua sources database", "", "", ".lua", -1, "lua file", "lua file  data"},
    {"Game debug locales variables data", "loc_dbg", ".xls", ".txt4", 74, "debug locales", "debug locales data"},
    {"Lightset DB", "", ".txt", ".ls", 80, "lightset", "lightset data"},
    {"Physics surfaces DB", "", ".txt", ".mat", 82, "surface", "physics material"},
    {"Animations map", "", "", ".amap", -1, "amap", "amap data"},
    {"Game global variables data", "var", ".xls", ".txt4", 72, "globals", "globals data"},
    {"Game locales variables data", "loc", ".xls", ".txt4", 73, "locales", "locales data"},
    {"Sound voices DB", "voice", "", ".ogg", -1, "voice", "voice_ogg"},
    {"Sound effect DB", "effect", "", ".ogg", -1, "effect", "effect_ogg"},
    {"Sound ambient DB", "ambient", "", ".ogg", -1, "ambient", "ambient_ogg"},
    {"Sound music DB", "music", "", ".ogg", -1, "music", "music_ogg"},
};

} // namespace

const ResourceKind& resourceKind(ResourceKindId id)
{
    // The id is an unchecked index and must be below RK_KIND_COUNT. ResourceReferences::reportLost
    // compares the row's address, so a copy of the row would not match.
    return kKinds[id];
}

const DataManagerDescriptor& dataManagerDescriptor(DataManagerId id)
{
    // The numbering differs from ResourceKindId: particles are 0 here but 3 in kKinds.
    return kDescriptors[id];
}

const NamedResourceKind& namedResourceKind(NamedKindId id)
{
    // NK_NAMED_COUNT is the table's size, not a valid id.
    return kNamedKinds[id];
}

} // namespace qm
