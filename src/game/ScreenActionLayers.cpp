/*
 * Lets scripts list, look up, add, rename and delete the layers of the current screen. Layers are
 * read by a 1-based index or by name, while rename and delete work on the layer whose name is held
 * in selected_. That is a name and not a pointer, so it is looked up again when used and may match
 * nothing after the screen changes.
 */
#include "game/ScreenActionScript.h"

#include "core/log/Log.h"
#include "core/text/FixedText.h"
#include "game/ActionScreen.h"
#include "game/ScreenActionCommands.h"

#include <numeric>
#include <utility>
#include <vector>

namespace qm {

namespace {

void unpackColour(uint32_t rgb, float (&out)[3])
{
    // 0xEB1A29 splits into 235, 26 and 41, giving about 0.92, 0.10 and 0.16.
    out[0] = float((rgb >> 16) & 0xFF) / 255.0f;
    out[1] = float((rgb >> 8) & 0xFF) / 255.0f;
    out[2] = float(rgb & 0xFF) / 255.0f;
}

bool validIndex(const ActionScreen& screen, int32_t index)
{
    if (index >= 1 && size_t(index) <= screen.actions.size())
        return true;
    Log::error("Invalid action index %i (1..%i)", index, int(screen.actions.size()));
    return false;
}

} // namespace

ActionScreen* ScreenActionScript::currentScreen() const
{
    ActionScreen* screen = commands_ ? commands_->currentActionScreen() : nullptr;
    if (!screen)
        Log::error("Can't access to current screen: Select screen first");
    return screen;
}

int32_t ScreenActionScript::layerCount() const
{
    const ActionScreen* screen = currentScreen();
    return screen ? int32_t(screen->actions.size()) : -1;
}

std::string ScreenActionScript::layerName(int32_t index) const
{
    const ActionScreen* screen = currentScreen();
    if (!screen)
        return "INVALID";
    return validIndex(*screen, index) ? screen->actions[size_t(index - 1)].name : "INVALID_INDEX";
}

// Bubble passes move an index ahead of its neighbour when its order is greater, so equal
// orders keep their name order.
std::string ScreenActionScript::layerSortedName(int32_t index) const
{
    const ActionScreen* screen = currentScreen();
    if (!screen)
        return "INVALID";
    if (!validIndex(*screen, index))
        return "INVALID_INDEX";
    std::vector<size_t> sorted(screen->actions.size());
    std::iota(sorted.begin(), sorted.end(), size_t(0));
    // Sorts positions and leaves the screen's own list alone. Layers a, b, c with orders 1, 3, 3
    // come out as b, c, a: the strict comparison does not swap the two threes.
    for (size_t pass = 1; pass < sorted.size(); ++pass)
        for (size_t i = 0; i + 1 < sorted.size(); ++i)
            if (screen->actions[sorted[i + 1]].order > screen->actions[sorted[i]].order)
                std::swap(sorted[i], sorted[i + 1]);
    return screen->actions[sorted[size_t(index - 1)]].name;
}

bool ScreenActionScript::layerTest(const std::string& name) const
{
    // Asks the commands directly instead of through currentScreen, so testing without a screen is
    // a quiet false.
    const ActionScreen* screen = commands_ ? commands_->currentActionScreen() : nullptr;
    return screen && screen->find(name) >= 0;
}

bool ScreenActionScript::layerRename(const std::string& name)
{
    ActionScreen* screen = currentScreen();
    if (!screen)
        return false;
    const std::string next = fixedText(name);
    // Keeping the same name succeeds before the duplicate check, which would otherwise find the
    // layer itself and report the name as used.
    if (next == selected_)
        return true;
    const int32_t index = selected_.empty() ? -1 : screen->find(selected_);
    if (index < 0)
        return Log::error("s_changeActionName: Can't get current action data");
    if (screen->find(next) >= 0)
        return Log::error("Can't rename action [%s] to [%s]: Name already used", selected_.c_str(), next.c_str());
    // The layer is taken out and inserted again, since insert decides where the new name belongs.
    // The refusals come before this point, so a refused rename leaves the list as it was.
    ScreenAction moved = std::move(screen->actions[size_t(index)]);
    screen->actions.erase(screen->actions.begin() + index);
    moved.name = next;
    screen->insert(std::move(moved));
    selected_ = next;
    return true;
}

bool ScreenActionScript::layerAdd(const std::string& name)
{
    ActionScreen* screen = commands_ ? commands_->currentActionScreen() : nullptr;
    if (!screen)
        return Log::error("s_addAction: Can't access to current screen: Select screen first");
    ScreenAction action;
    action.name = fixedText(name);
    // The count before insertion picks the colour: the first layer gets entry 0, the third entry
    // 2. After a deletion a colour can repeat.
    unpackColour(paletteColour(screen->actions.size()), action.colour);
    if (screen->insert(std::move(action)) < 0)
        return Log::error("s_addAction: can't add new screen: name already used");
    return true;
}

bool ScreenActionScript::layerDel()
{
    ActionScreen* screen = commands_ ? commands_->currentActionScreen() : nullptr;
    if (!screen)
        return Log::error("s_delAction: Can't delete action: Select screen first");
    if (selected_.empty())
        return Log::error("s_delAction: select action before delete");
    const int32_t index = screen->find(selected_);
    if (index < 0)
        return Log::error("s_delAction: current action NOT FOUND");
    screen->actions.erase(screen->actions.begin() + index);
    selected_.clear();
    return true;
}

int32_t ScreenActionScript::test() const
{
    // Shifts the command's result to the 1-based indices of scripts, so -1 becomes 0, the same
    // answer as without commands.
    return commands_ ? commands_->actionUnderCursor() + 1 : 0;
}

} // namespace qm
