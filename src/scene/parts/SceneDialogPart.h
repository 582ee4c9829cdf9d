#pragma once

#include <cstdint>

namespace qm {

struct Pose;

// What a scene asks of its main dialog; the dialog (a game object of the scene's dialog
// list) implements it.
class SceneDialogPart {
public:
    virtual ~SceneDialogPart() = default;

    // The object a name of the dialog stands for; 0 when none.
    virtual int32_t resolveAlias(const char* name) = 0;
    // Where the model of that id looks; false when the dialog gives it no target.
    virtual bool aimTransform(int32_t objectId, Pose& out) = 0;
    virtual bool isPlay() const = 0;
};

} // namespace qm
