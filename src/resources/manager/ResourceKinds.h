#pragma once

#include <cstdint>

namespace qm {

// One resource manager's kind: the texts of its resource entries (every mask is
// empty) and its loading-progress stages (17: none).
struct ResourceKind {
    const char* managerClass;
    const char* resourceType;
    int32_t releaseStage;
    int32_t allocateStage;
    bool isDataManager;
    const char* kindName;
    const char* shortName;
    const char* headerExtension;
    const char* secondExtension;
    const char* dataExtension;
    const char* sourceExtension;
    const char* databaseName;
    const char* mask;
};

enum ResourceKindId : int32_t {
    RK_MODEL,
    RK_ANIMATION,
    RK_SCENE_DATA,
    RK_PARTICLE,
    RK_SPRITE,
    RK_MOVIE,
    RK_LIGHT,
    RK_FONT,
    RK_PHYSICS_MODEL,
    RK_PATH_GRID,
    RK_RAIN_MAP,
    RK_SKY,
    RK_MORPH,
    RK_ANIM_RULES,
    RK_ANIM_MAP,
    RK_DIALOG,
    RK_QUEST,
    RK_SCENE_ACTION,
    RK_WAYPOINT,
    RK_KIND_COUNT,
};

const ResourceKind& resourceKind(ResourceKindId id);

// One database class's descriptor values (the DataManager slots 0 to 8).
struct DataManagerDescriptor {
    const char* className;
    const char* sourceExtension;
    const char* dataExtension;
    int32_t sourceFolderEntry; // path-table entry; the slot answers entry - 39
    const char* description;
    const char* packageMask;
    const char* textAttribute;
    int32_t integerAttribute;
    const char* singleFileExtension;
    const char* singleFileName;
};

enum DataManagerId : int32_t {
    DM_PARTICLE,
    DM_RAIN_MAP,
    DM_SKY,
    DM_MORPH,
    DM_ANIM_RULES,
    DM_ANIM_MAP,
    DM_DIALOG,
    DM_QUEST,
    DM_SCENE_ACTION,
    DM_WAYPOINT,
    DM_LIGHT_SET,
    DM_SURFACE,
    DM_GLOBALS,
    DM_LOCALES,
    DM_DESCRIPTOR_COUNT,
};

const DataManagerDescriptor& dataManagerDescriptor(DataManagerId id);

constexpr int32_t kSourceFolderBase = 39;

// Kinds named without a manager of their own: their database, mask, extensions,
// source folder entry (-1: none) and entry names.
struct NamedResourceKind {
    const char* database;
    const char* mask;
    const char* sourceExtension;
    const char* dataExtension;
    int32_t sourceFolderEntry;
    const char* kindName;
    const char* dataName;
};

enum NamedKindId : int32_t {
    NK_LUA,
    NK_DEBUG_LOCALES,
    NK_LIGHT_SET,
    NK_SURFACE,
    NK_ANIMATION_MAP,
    NK_GLOBALS,
    NK_LOCALES,
    NK_SOUND_VOICE,
    NK_SOUND_EFFECT,
    NK_SOUND_AMBIENT,
    NK_SOUND_MUSIC,
    NK_NAMED_COUNT,
};

const NamedResourceKind& namedResourceKind(NamedKindId id);

} // namespace qm
