/*
 * Turns a device result code into a fixed English text by searching two small tables in turn. A
 * code in the first table simply gives its text; a code in the second is logged here, and the
 * caller still receives the general fallback.
 */
#include "input/DirectInputErrorText.h"

#include "core/log/Log.h"

namespace qm {

namespace {

// The code is unsigned because failure codes have the top bit set: 0x80070005 would not fit a
// positive int32_t.
struct ErrorText {
    uint32_t result;
    const char* text;
};

// The space after \xAE matters: a hex escape takes in every hex digit that follows, so a letter
// such as D placed directly behind it would become part of the escape.
constexpr ErrorText kTexts[] = {
    {0x0000000B, "The action map was applied to the device, but the settings could not be saved"},
    {0x00000013, "A SUCCESS code indicating that settings cannot be modified"},
    {0x80004002, "The specified interface is not supported by the object. This value is equal to the "
                 "E_NOINTERFACE standard COM return value"},
    {0x80004003, "An invalid pointer, usually NULL, was passed as a parameter."},
    {0x80040154, "The device or device instance is not registered with Microsoft\xC2\xAE DirectInput"},
    {0x80040207, "The device is not buffered. Set the DIPROP_BUFFERSIZE property to enable buffering."},
    {0x80070005, "Another application has a higher priority level, preventing this call from succeeding"},
    {0x8007000E, "The DirectInput subsystem couldn't allocate sufficient memory to complete the call."},
    {0x80070015, "The object has not been initialized"},
    {0x80070057, "An invalid parameter was passed to the returning function, or the object was not in a state "
                 "that permitted the function to be called"},
    {0x800700AA, "The operation cannot be performed while the device is acquired"},
};

constexpr ErrorText kLogged[] = {
    {0x8007047E, "Cannot initialize DirectInput8: The application requires a newer version of DirectInput"},
    {0x80070481,
     "Cannot initialize DirectInput8: The application was written for an unsupported prerelease version of "
     "DirectInput"},
};

} // namespace

const char* directInputErrorText(uint32_t result)
{
    for (const ErrorText& e : kTexts)
        if (e.result == result)
            return e.text;
    // There is no return in this loop, so 0x8007047E logs its line and then reaches "Unknown
    // Error" below.
    for (const ErrorText& e : kLogged)
        if (e.result == result)
            Log::error("%s", e.text);
    // Also the answer for a plain success code of 0, so callers should test for failure first.
    return "Unknown Error";
}

} // namespace qm
