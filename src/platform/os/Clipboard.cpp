/*
 * Moves text between the program and the clipboard, holding it as UTF-16 on the way. Both getters
 * go through readClipboard and both setters through writeClipboard, and these two ask
 * desktopClipboard on each call whether to use SDL, which speaks UTF-8, or the local store.
 */
#include "platform/os/Clipboard.h"

#include "platform/os/Cp1251.h"

#include <SDL.h>

#include <optional>

namespace qm::os {
namespace {

// The store used without a video driver; empty until something is put in.
std::optional<std::u16string>& localStore()
{
    static std::optional<std::u16string> store;
    return store;
}

bool desktopClipboard()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetCurrentVideoDriver() != nullptr;
}

template <typename Text>
Text untilZero(Text text)
{
    // Without a zero, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find(typename Text::value_type(0)));
}

std::optional<std::u16string> readClipboard()
{
    if (!desktopClipboard())
        return localStore();
    if (!SDL_HasClipboardText())
        return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text)
        return std::nullopt;
    std::u16string wide = utf8ToUtf16(text);
    SDL_free(text);
    return wide;
}

bool writeClipboard(std::u16string_view text)
{
    // SDL takes a C string, which ends at the first zero; cutting here first makes the local store
    // keep the same text.
    text = untilZero(text);
    if (!desktopClipboard()) {
        localStore() = std::u16string(text);
        return true;
    }
    return SDL_SetClipboardText(utf16ToUtf8(text).c_str()) == 0;
}

} // namespace

bool getClipboardText(std::string& out)
{
    const std::optional<std::u16string> text = readClipboard();
    if (!text)
        return false;
    out = utf16ToCp1251(*text);
    return true;
}

bool getClipboardUnicode(std::u16string& out)
{
    std::optional<std::u16string> text = readClipboard();
    if (!text)
        return false;
    out = std::move(*text);
    return true;
}

void setClipboardText(std::string_view text)
{
    writeClipboard(cp1251ToUtf16(text));
}

bool setClipboardUnicode(std::u16string_view text)
{
    return writeClipboard(text);
}

} // namespace qm::os
