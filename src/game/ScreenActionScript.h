#pragma once

#include "script/ScriptReferable.h"

#include <cstdint>
#include <string>

namespace qm {

class ScreenActionCommands;
struct ActionScreen;
struct ScreenAction;

// The script class "ScreenActions" (global "actions"): the screens and action layers of
// the current scene, with one selected action name. Indices from scripts count from 1.
class ScreenActionScript : public ScriptReferable<ScreenActionScript> {
public:
    static constexpr const char* kClassName = "ScreenActions";

    ~ScreenActionScript() { releaseScriptHandle(); }
    // Null until the engine plugs its commands in: every call then acts as without a scene.
    void setCommands(ScreenActionCommands* commands) { commands_ = commands; }

    bool exportActions();
    void beginDraw(bool on);
    void endDraw();
    void setCursor(int32_t value);

    std::string screen() const;
    void setScreen(const char* name);
    const std::string& layer() const { return selected_; }
    void setLayer(const std::string& name);
    bool visible() const;
    void setVisible(bool visible);

    // Screens.
    int32_t screenCount() const;
    std::string screenName(int32_t index) const;
    bool screenTest(const std::string& name) const;
    bool screenRename(const std::string& name);
    bool screenAdd(const std::string& name);
    bool screenDel();
    float screenX(int32_t index) const;
    float screenY(int32_t index) const;

    // Layers of the current screen (ScreenActionLayers.cpp).
    int32_t layerCount() const;
    std::string layerName(int32_t index) const;
    std::string layerSortedName(int32_t index) const;
    bool layerTest(const std::string& name) const;
    bool layerRename(const std::string& name);
    bool layerAdd(const std::string& name);
    bool layerDel();
    int32_t test() const;

    // The selected layer (ScreenActionSelected.cpp).
    int32_t getOrder() const;
    bool setOrder(int32_t order);
    int32_t getX() const;
    int32_t getY() const;
    bool setXY(int32_t x, int32_t y);
    bool setCell(int32_t x, int32_t y, bool set);
    bool setColor(float red, float green, float blue);
    float getColor(int32_t component) const;

    // A layer by name (ScreenActionSelected.cpp).
    int32_t namedOrder(const std::string& name) const;
    bool setNamedOrder(const std::string& name, int32_t order);
    int32_t namedX(const std::string& name) const;
    int32_t namedY(const std::string& name) const;
    float namedColor(const std::string& name, int32_t component) const;
    bool namedVisible(const std::string& name) const;
    bool setNamedVisible(const std::string& name, bool visible);

    // The palette entry of a new layer (0xRRGGBB).
    static uint32_t paletteColour(size_t index);

private:
    // The current screen; reports "Select screen first" when there is none.
    ActionScreen* currentScreen() const;
    // The selected action: none silently for an empty or unknown name.
    ScreenAction* selectedAction() const;
    // The selected action, else "Select action first".
    ScreenAction* requireSelected() const;
    // The named action of the current screen, else reported.
    ScreenAction* namedAction(const std::string& name) const;
    bool screenPosition(int32_t index, float& x, float& y) const;

    ScreenActionCommands* commands_ = nullptr;
    std::string selected_;
};

} // namespace qm
