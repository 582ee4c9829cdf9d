/*
 * Reads and changes the layers of the current screen, either the one named by selected_ or one
 * named in the call. Both paths end in a pointer to the layer, from requireSelected or from
 * namedAction, and both log when there is none. The pointer is used within the call and not kept.
 * The two groups answer failure differently: getters for the selected layer give -1, those by name
 * give 0 or false.
 */
#include "game/ScreenActionScript.h"

#include "core/log/Log.h"
#include "game/ActionScreen.h"
#include "game/ScreenActionCommands.h"

namespace qm {

namespace {

// Both ends are allowed: setXY takes 0 and 1024 but refuses 1025.
constexpr int32_t kHelpLimit = 1024;

} // namespace

ScreenAction* ScreenActionScript::selectedAction() const
{
    // Tested before currentScreen, which would log an error, so having no selection stays quiet.
    if (selected_.empty())
        return nullptr;
    ActionScreen* screen = currentScreen();
    return screen ? screen->action(selected_) : nullptr;
}

ScreenAction* ScreenActionScript::requireSelected() const
{
    ScreenAction* action = selectedAction();
    // With a name selected but no current screen, currentScreen has already logged its own error,
    // so two messages appear.
    if (!action)
        Log::error("Select action first");
    return action;
}

ScreenAction* ScreenActionScript::namedAction(const std::string& name) const
{
    ActionScreen* screen = currentScreen();
    if (!screen)
        return nullptr;
    ScreenAction* action = screen->action(name);
    if (!action)
        Log::error("Can't find action [%s]", name.c_str());
    return action;
}

int32_t ScreenActionScript::getOrder() const
{
    const ScreenAction* action = requireSelected();
    return action ? action->order : -1;
}

bool ScreenActionScript::setOrder(int32_t order)
{
    ScreenAction* action = requireSelected();
    if (!action)
        return false;
    if (order < 0)
        return Log::error("Can't set negative action order value");
    if (action->order == order)
        return true;
    // The layer was just found through this same screen, so the pointer is not null here. With
    // orders 1 and 2 in use, moving the first layer to 2 is refused and to 3 is accepted.
    for (const ScreenAction& other : currentScreen()->actions)
        if (&other != action && other.order == order)
            return Log::error("Can't set action [%s] order to [%i], already used by action [%s]", action->name.c_str(),
                              order, other.name.c_str());
    action->order = order;
    return true;
}

int32_t ScreenActionScript::getX() const
{
    const ScreenAction* action = requireSelected();
    return action ? action->helpX : -1;
}

int32_t ScreenActionScript::getY() const
{
    const ScreenAction* action = requireSelected();
    return action ? action->helpY : -1;
}

bool ScreenActionScript::setXY(int32_t x, int32_t y)
{
    // Both values are checked before either is stored, so a bad y can't leave a new x behind.
    if (x < 0 || x > kHelpLimit || y < 0 || y > kHelpLimit)
        return Log::error("s_setActionHelpXY: Invalid x,y values: Out of bounds");
    ScreenAction* action = requireSelected();
    if (!action)
        return false;
    action->helpX = x;
    action->helpY = y;
    return true;
}

bool ScreenActionScript::setCell(int32_t x, int32_t y, bool set)
{
    if (!ScreenAction::inMask(x, y))
        return Log::error("s_setActionValue: Invalid x,y values: Out of bounds");
    ScreenAction* action = requireSelected();
    if (!action)
        return false;
    action->setCell(x, y, set);
    return true;
}

bool ScreenActionScript::setColor(float red, float green, float blue)
{
    ScreenAction* action = requireSelected();
    if (!action)
        return false;
    action->colour[0] = red;
    action->colour[1] = green;
    action->colour[2] = blue;
    return true;
}

float ScreenActionScript::getColor(int32_t component) const
{
    const ScreenAction* action = requireSelected();
    // Components 0, 1 and 2 are red, green and blue; the range test keeps other numbers from
    // reading outside the array.
    return action && component >= 0 && component < 3 ? action->colour[component] : -1.0f;
}

int32_t ScreenActionScript::namedOrder(const std::string& name) const
{
    const ScreenAction* action = namedAction(name);
    return action ? action->order : 0;
}

bool ScreenActionScript::setNamedOrder(const std::string& name, int32_t order)
{
    ScreenAction* action = namedAction(name);
    if (!action)
        return false;
    // Stores the value as given, without setOrder's tests, so two layers may share an order;
    // layerSortedName then keeps them in list order.
    action->order = order;
    return true;
}

int32_t ScreenActionScript::namedX(const std::string& name) const
{
    const ScreenAction* action = namedAction(name);
    return action ? action->helpX : 0;
}

int32_t ScreenActionScript::namedY(const std::string& name) const
{
    const ScreenAction* action = namedAction(name);
    return action ? action->helpY : 0;
}

float ScreenActionScript::namedColor(const std::string& name, int32_t component) const
{
    const ScreenAction* action = namedAction(name);
    return action && component >= 0 && component < 3 ? action->colour[component] : 0.0f;
}

bool ScreenActionScript::namedVisible(const std::string& name) const
{
    const ScreenAction* action = namedAction(name);
    return action && action->visible();
}

bool ScreenActionScript::setNamedVisible(const std::string& name, bool visible)
{
    ScreenAction* action = namedAction(name);
    if (!action)
        return false;
    action->setVisible(visible);
    return true;
}

} // namespace qm
