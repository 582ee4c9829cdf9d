// Seeds of the screen-action harnesses: a screen with two layers as ".as" and as source
// text, and an instance's saved state.
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "game/KzSceneActionData.h"
#include "game/SceneActionInstance.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"

#include <cstdio>

namespace qm::fuzz {

namespace {

// Produces one screen as a binary file and as source text, then the saved state of an instance
// that names the same screen. The text grids come from this helper, which writes kRows lines and
// fills the one at setRow with X: rowsText(5) gives "d05 " followed by kColumns X characters, and
// dots on the others.
std::string rowsText(int32_t setRow)
{
    std::string text;
    for (int32_t y = 0; y < ScreenAction::kRows; ++y) {
        char key[16];
        std::snprintf(key, sizeof key, "d%02d ", y);
        text += key + std::string(ScreenAction::kColumns, y == setRow ? 'X' : '.') + "\r\n";
    }
    return text;
}

} // namespace

void writeScreenActionSeeds(Seeds& seeds)
{
    ActionScreen hall;
    hall.name = "hall";
    // A fresh layer per pass, so the two differ in name alone.
    for (const char* name : {"door", "spr:lamp=on"}) {
        ScreenAction layer;
        layer.name = name;
        layer.order = 2;
        layer.setCell(10, 20, true);
        hall.insert(layer);
    }
    KzSceneActionData data;
    data.insert(std::move(hall));
    MemoryStream file;
    if (data.write(file) < 0)
        seeds.fail("screen actions");
    seeds.put("screen_actions", "hall", bytesOf(file));

    const std::string layer = "order 1\r\nhelp.x 2\r\nhelp.y 3\r\ncolor.r 0.5\r\ncolor.g 0\r\ncolor.b 1\r\nflags 0\r\n";
    // Both grids share the same settings and differ in the filled row, while attic has no grid at
    // all.
    seeds.put("screen_action_text", "hall",
              "screen hall\r\ngrid door\r\n" + layer + rowsText(5) + "grid lamp\r\n" + layer + rowsText(191) +
                  "screen attic\r\n");

    ObjectRepository repository;
    // Made current before the scene exists, and cleared after the inner block has destroyed the
    // instance and then the scene.
    ObjectRepository::setCurrent(&repository);
    {
        Scene scene("room");
        SceneActionInstance instance(scene);
        instance.setCurrentScreen("hall");
        instance.setFlags(SceneActionInstance::kShow);
        instance.setCursor(3);
        MemoryStream state;
        if (instance.writeState(state) < 0)
            seeds.fail("screen action state");
        seeds.put("screen_action_state", "hall", bytesOf(state));
    }
    ObjectRepository::setCurrent(nullptr);
}

} // namespace qm::fuzz
