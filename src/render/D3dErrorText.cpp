/*
 * Turns a device result code into a fixed English message by searching a constant table from top
 * to bottom.
 */
#include "render/D3dErrorText.h"

#include <cstdint>

namespace qm {

namespace {

// Engine text is Windows-1251, where 0xAE is the registered sign.
struct ErrorText {
    // Held unsigned because the codes have their top bit set and would be negative as signed
    // 32-bit numbers.
    uint32_t code;
    const char* text;
};

// A hex escape in a string takes in every hex digit that follows it, so \xAE must be followed by a
// character such as the space here; a letter from a to f directly after it would change the value.
// Keep each code in the table once, since the first match wins and a second entry would not be
// reached.
constexpr ErrorText kTexts[] = {
    {0x80004005, "An undetermined error occurred inside the Direct3D subsystem"},
    {0x8007000E, "Direct3D could not allocate sufficient memory to complete the call."},
    {0x80070057, "An invalid parameter was passed to the returning function"},
    {0x8876017C, "Microsoft\xAE Direct3D\xAE does not have enough display memory to perform the operation"},
    {0x88760818, "The pixel format of the texture surface is not valid"},
    {0x88760819, "The device does not support a specified texture-blending operation for color values"},
    {0x8876081A, "The device does not support a specified texture-blending argument for color values"},
    {0x8876081B, "The device does not support a specified texture-blending operation for the alpha channel"},
    {0x8876081C, "The device does not support a specified texture-blending argument for the alpha channel"},
    {0x8876081D, "The application is requesting more texture-filtering operations than the device supports"},
    {0x8876081E, "The current texture filters cannot be used together"},
    {0x8876081F, "The device does not support the specified texture factor value"},
    {0x88760821, "The currently set render states cannot be used together."},
    {0x88760822, "The device does not support the specified texture filter"},
    {0x88760826, "The current textures cannot be used simultaneously"},
    {0x88760827, "Internal driver error. Applications should generally shut down when receiving this error. For "
                 "more information, see Driver Internal Errors"},
    {0x88760866, "The requested item was not found"},
    {0x88760867, "There is more data available than the specified buffer size can hold"},
    {0x88760868, "The device has been lost but cannot be reset at this time. Therefore, rendering is not possible"},
    {0x88760869, "The device has been lost but can be reset at this time"},
    {0x8876086A, "This device does not support the queried technique"},
    {0x8876086B, "The requested device type is not valid"},
    {0x8876086C, "The method call is invalid. For example, a method's parameter may have an invalid value"},
};

} // namespace

const char* d3dErrorText(gfx::Result result)
{
    // The result is cast to the same unsigned type as the table, so equal bit patterns match
    // whatever type lies under the enum. The returned pointer refers to a string literal: it stays
    // valid for the whole run and must not be freed.
    for (const ErrorText& t : kTexts)
        if (t.code == uint32_t(result))
            return t.text;
    return "Unknown Error";
}

} // namespace qm
