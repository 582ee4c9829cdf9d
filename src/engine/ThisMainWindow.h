#pragma once

#include "engine/AppMainWindow.h"

#include <functional>

namespace qm {

class ScriptLocales;

// The game's main window: the caption from the locales and the handling of the
// window's messages. Main thread only.
class ThisMainWindow : public AppMainWindow {
public:
    // The caption "Quenmire" and close text "Exit", or the locales' "system.SF_ui_title"
    // and "system.mm_exit". Always true.
    bool applyCaption(void* instanceHandle, ScriptLocales* locales, bool windowedMode);

    // The close message: the window is destroyed, then the owner's close handling runs
    // (the run state, the loop's stop) and "Exit" is logged.
    void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

    // Takes and handles one waiting message; false when none waits.
    bool pumpMessage();
    void handleEvent(const os::WindowEvent& event);
    // Gives typed text to the text-entry box; true when it took any character.
    static bool translateKeyToCharacters(std::u16string_view units);

private:
    void onClose();

    std::function<void()> closeHandler_;
};

} // namespace qm
