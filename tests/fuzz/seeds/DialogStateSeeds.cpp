// Seeds of the dialog state harness: a dialog with two aliases, a look and its handler names.
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "game/Dialog.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"

namespace qm::fuzz {

// Saves the state of a dialog built by hand, without playing it. The repository is made current
// before the scene and the dialog are constructed, and the inner block destroys both before the
// pointer is cleared, so they live only while it is set.
void writeDialogStateSeeds(Seeds& seeds)
{
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    {
        Scene scene("room");
        Dialog dialog(nullptr, scene, "intro", "hello");
        DialogAlias hero;
        hero.alias = "hero";
        hero.objectName = "hero";
        hero.objectId = 3;
        hero.targetKind = LOOK_OBJECT;
        hero.otherObjectId = 4;
        hero.aimName = "bip01 head";
        dialog.aliases().insert(hero);
        DialogAlias door;
        door.alias = "door";
        door.objectName = "door_model";
        door.targetKind = LOOK_WAYPOINT;
        door.aimName = "door_front";
        dialog.aliases().insert(door);
        // 3 is the objectId given to hero, so this call has to come after that alias is inserted.
        dialog.aliases().speakerSpoke(3);
        dialog.handlers[DIALOG_STARTED] = "onIntro";
        dialog.handlers[DIALOG_SUBTITLE_STARTED] = "showSubtitle";
        MemoryStream state;
        if (dialog.writeState(state) < 0)
            seeds.fail("dialog state");
        seeds.put("dialog_state", "aliases", bytesOf(state));
    }
    ObjectRepository::setCurrent(nullptr);
}

} // namespace qm::fuzz
