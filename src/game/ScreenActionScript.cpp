/*
 * Gives scripts the screen list of the current scene, to count, name, test, add, rename, delete
 * and locate screens, and holds the selected layer's name. Requests go through commands_, which
 * may be null, and the screen data is fetched afresh in the calls that need it. The current screen
 * is chosen by name, so renaming or deleting it must be followed by a new selectActionScreen call.
 * Failures are logged or show in the result, such as -1, "INVALID" or false.
 */
#include "game/ScreenActionScript.h"

#include "core/log/Log.h"
#include "core/math/Vector3.h"
#include "core/text/FixedText.h"
#include "game/KzSceneActionData.h"
#include "game/ScreenActionCommands.h"

namespace qm {

namespace {

constexpr uint32_t kPalette[16] = {0xEB1A29, 0xCD3196, 0x8522AA, 0x3300FF, 0x00EAFF, 0x00FF84, 0xCCFF00, 0xFFFC00,
                                   0xFFC000, 0xFF9000, 0xC5C4FA, 0xFAC4EE, 0xF6B2BA, 0xF0F6B2, 0xB2F6B4, 0xC6B2F6};

} // namespace

uint32_t ScreenActionScript::paletteColour(size_t index)
{
    // Wraps after 16 entries: index 16 gives entry 0 again and 17 gives entry 1.
    return kPalette[index % 16];
}

bool ScreenActionScript::exportActions()
{
    Log::info("Export scene actions");
    return false;
}

void ScreenActionScript::beginDraw(bool on)
{
    if (commands_)
        commands_->setActionDraw(on);
    else
        Log::error("Can't begin action draw: load scene first");
}

void ScreenActionScript::endDraw()
{
    if (commands_)
        commands_->endActionDraw();
    else
        Log::error("Can't finish action draw: load scene first");
}

void ScreenActionScript::setCursor(int32_t value)
{
    if (commands_)
        commands_->setScreenCursor(value);
    else
        Log::error("Can't set screen cursor: load scene first");
}

std::string ScreenActionScript::screen() const
{
    return commands_ ? commands_->currentScreenName() : std::string();
}

void ScreenActionScript::setScreen(const char* name)
{
    if (commands_)
        commands_->selectActionScreen(name);
    else
        Log::error("Can't select actions screen: load scene first");
}

void ScreenActionScript::setLayer(const std::string& name)
{
    const std::string next = fixedText(name);
    Log::info("Select screen %s action from %s to %s", screen().c_str(), selected_.c_str(), next.c_str());
    // The name is not checked against the screen, so an unknown layer can stay selected; the
    // lookup happens when a later call uses it.
    selected_ = next;
}

bool ScreenActionScript::visible() const
{
    const ScreenAction* action = selectedAction();
    return action && action->visible();
}

void ScreenActionScript::setVisible(bool visible)
{
    ScreenAction* action = selectedAction();
    if (!action) {
        Log::error("To change action visibility select action first");
        return;
    }
    action->setVisible(visible);
    Log::info("%s screen action grid [%s]", visible ? "Show" : "Hide", action->name.c_str());
}

int32_t ScreenActionScript::screenCount() const
{
    const KzSceneActionData* data = commands_ ? commands_->currentScreenActions() : nullptr;
    // Tells missing data (-1) from a scene with no screens (0).
    return data ? int32_t(data->screens.size()) : -1;
}

std::string ScreenActionScript::screenName(int32_t index) const
{
    if (!commands_ || !commands_->hasScene()) {
        Log::error("s_getScreenName:Can't operate with screens: load scene first");
        return "INVALID";
    }
    const KzSceneActionData* data = commands_->currentScreenActions();
    // Null data counts as zero screens, so the range check below rejects the index and data is not
    // dereferenced.
    const size_t count = data ? data->screens.size() : 0;
    if (index < 1 || size_t(index) > count) {
        Log::error("Fail get screen name: Invalid screen index %i", index);
        return "INVALID_INDEX";
    }
    return data->screens[size_t(index - 1)].name;
}

bool ScreenActionScript::screenTest(const std::string& name) const
{
    const KzSceneActionData* data = commands_ ? commands_->currentScreenActions() : nullptr;
    return data && data->find(name) >= 0;
}

bool ScreenActionScript::screenRename(const std::string& name)
{
    KzSceneActionData* data = commands_ && commands_->hasScene() ? commands_->currentScreenActions() : nullptr;
    if (!data)
        return Log::error("s_changeScreenName:Can't operate with screens: load scene first");
    const ActionScreen* current = commands_->currentActionScreen();
    if (!current)
        return Log::error("s_changeScreenName: Can't rename screen: Select screen first");
    const std::string next = fixedText(name);
    // Comes before the duplicate check, which would find the screen's own entry and refuse.
    if (next == current->name)
        return true;
    if (data->find(next) >= 0)
        return Log::error("can't rename screen: name already used");
    // Takes the screen out with its layers and lets insert choose the place for the new name.
    // Nothing reads current after this, since moving and erasing change the list.
    const auto place = data->screens.begin() + data->find(current->name);
    ActionScreen moved = std::move(*place);
    data->screens.erase(place);
    moved.name = next;
    data->insert(std::move(moved));
    // The selection was made under the old name, so the new one is selected at once, and that
    // call's result becomes the result of the rename.
    return commands_->selectActionScreen(next.c_str());
}

bool ScreenActionScript::screenAdd(const std::string& name)
{
    KzSceneActionData* data = commands_ && commands_->hasScene() ? commands_->currentScreenActions() : nullptr;
    if (!data)
        return Log::error("s_addScreen: Can't operate with screens: load scene first");
    ActionScreen screen;
    screen.name = fixedText(name);
    // insert returns a negative value for a name in use. Adding does not select the new screen.
    if (data->insert(std::move(screen)) < 0)
        return Log::error("s_addScreen: can't add new screen: name already used");
    return true;
}

bool ScreenActionScript::screenDel()
{
    KzSceneActionData* data = commands_ && commands_->hasScene() ? commands_->currentScreenActions() : nullptr;
    if (!data)
        return Log::error("s_delScreen: Can't operate with screens: load scene first");
    const std::string current = screen();
    if (current.empty())
        return Log::error("s_delScreen: Can't delete screen: Select screen first");
    const int32_t index = data->find(current);
    if (index < 0)
        return Log::error("PANIC: STRUCTURE BROKEN");
    data->screens.erase(data->screens.begin() + index);
    // The deleted screen was the current one, so the selection is cleared with it.
    return commands_->selectActionScreen(nullptr);
}

bool ScreenActionScript::screenPosition(int32_t index, float& x, float& y) const
{
    const KzSceneActionData* data = commands_ ? commands_->currentScreenActions() : nullptr;
    // A bad index fails here without a log entry, unlike in screenName.
    if (!data || index < 1 || size_t(index) > data->screens.size())
        return false;
    Vector3 position;
    // x and y are written after the sprite is found, so on failure the caller's values stay.
    if (!commands_->spritePosition(data->screens[size_t(index - 1)].name.c_str(), position))
        return false;
    x = position.x;
    y = position.y;
    return true;
}

float ScreenActionScript::screenX(int32_t index) const
{
    float x = 0.0f;
    float y = 0.0f;
    // Gives 0 both for a failed lookup and for a sprite that stands at 0.
    return screenPosition(index, x, y) ? x : 0.0f;
}

float ScreenActionScript::screenY(int32_t index) const
{
    float x = 0.0f;
    float y = 0.0f;
    return screenPosition(index, x, y) ? y : 0.0f;
}

} // namespace qm
