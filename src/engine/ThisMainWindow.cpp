/*
 * Takes the platform window's messages one at a time and turns them into window state, close
 * handling and typed characters. The active flag set here decides whether the main loop runs
 * frames or sleeps. applyCaption() supplies the title and close text, with built-in fallbacks.
 */
#include "engine/ThisMainWindow.h"

#include "engine/LocaleText.h"
#include "core/log/Log.h"
#include "ui/UnicodeInputBox.h"
#include "ui/Utf16Text.h"

namespace qm {

bool ThisMainWindow::pumpMessage()
{
    os::WindowEvent event;
    if (!window_.pollEvent(event))
        return false;
    handleEvent(event);
    return true;
}

void ThisMainWindow::handleEvent(const os::WindowEvent& event)
{
    switch (event.type) {
    case os::WindowEventType::Activate:
        active = true;
        break;
    case os::WindowEventType::Deactivate:
        active = false;
        break;
    case os::WindowEventType::Close:
        onClose();
        break;
    case os::WindowEventType::DisplayChange:
        // Only a windowed window is fitted again after a display change; a full-screen one is left
        // as it is.
        if (!fullScreen)
            fitToWorkArea();
        break;
    case os::WindowEventType::Text:
        translateKeyToCharacters(event.text);
        break;
    case os::WindowEventType::Other:
        break;
    }
}

void ThisMainWindow::onClose()
{
    window_.destroy();
    if (closeHandler_)
        closeHandler_();
    Log::systemInfo("Exit");
}

// A surrogate pair reaches the box as one character.
bool ThisMainWindow::translateKeyToCharacters(std::u16string_view units)
{
    // Every character is offered to the box, even after one was taken, because typed() stands left
    // of the ||; once true, the result stays true.
    bool taken = false;
    for (size_t at = 0; at < units.size();)
        taken = UnicodeInputBox::typed(utf16Next(units, at)) || taken;
    return taken;
}

bool ThisMainWindow::applyCaption(void* instanceHandle, ScriptLocales* locales, bool windowedMode)
{
    // The fallback applies only when localeText() gives none. Without a locales store both lookups
    // log their error and both fallbacks are used.
    const std::u16string title = localeText(locales, "system.SF_ui_title").value_or(u"Quenmire");
    const std::u16string exitText = localeText(locales, "system.mm_exit").value_or(u"Exit");
    instance = instanceHandle;
    fullScreen = !windowedMode;
    window_.setCaption(title);
    caption = title;
    setCloseText(exitText);
    return true;
}

} // namespace qm
