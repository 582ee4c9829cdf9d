#pragma once

#include <cstdint>

namespace qm {

enum GameObjectKind : int32_t {
    GO_PARTICLE = 0,
    GO_MODEL = 1,
    GO_PHYSICS_MODEL = 2,
    GO_SCENE = 3,
    GO_PHYSICS_SCENE = 4,
    GO_TRIGGER = 5,
    GO_PHYSICS_TRIGGER = 6,
    GO_SOUND = 7,
    GO_MOVIE = 8,
    GO_LIGHT = 9,
    GO_DIALOG = 10,
    GO_SPRITE = 11,
    GO_GRID = 12,
    GO_KIND_COUNT = 13,
};

constexpr bool isValidGameObjectKind(int64_t kind)
{
    return kind >= 0 && kind < GO_KIND_COUNT;
}

// The kind's name in messages; "invalid" outside the table.
const char* gameObjectKindName(int64_t kind);

} // namespace qm
