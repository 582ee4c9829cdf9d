#pragma once

#include <cstdint>
#include <string>

namespace qm {

class KzSceneActionData;
struct ActionScreen;
struct Vector3;

// The engine commands the script class "ScreenActions" works through; each acts on the
// current scene and reports its own refusal. The engine implements it.
class ScreenActionCommands {
public:
    virtual ~ScreenActionCommands() = default;

    virtual bool hasScene() const = 0;
    // The current screen's name as the scene keeps it; "" without a scene.
    virtual std::string currentScreenName() const = 0;
    // The current scene's screen-action resource; null without a scene or when unloadable.
    virtual KzSceneActionData* currentScreenActions() = 0;
    virtual ActionScreen* currentActionScreen() = 0;
    virtual bool setActionDraw(bool on) = 0;
    virtual bool endActionDraw() = 0;
    // Null clears the current screen.
    virtual bool selectActionScreen(const char* name) = 0;
    virtual bool setScreenCursor(int32_t value) = 0;
    virtual bool showActionScreen(bool show) = 0;
    virtual int32_t actionUnderCursor() = 0;
    // The position of the current scene's sprite of that name; false when none.
    virtual bool spritePosition(const char* name, Vector3& out) = 0;
};

} // namespace qm
