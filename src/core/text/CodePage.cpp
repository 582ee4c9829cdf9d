/*
 * Converts between UTF-16 and 8-bit text; code pages 0 and 1251 both lead to the same Windows-1251
 * conversion, whatever the system's own ANSI page is.
 */
#include "core/text/CodePage.h"

#include "platform/os/Cp1251.h"

namespace qm {
namespace {

bool isWindows1251(uint32_t codePage)
{
    return codePage == kAnsiCodePage || codePage == kCodePage1251;
}

} // namespace

std::string toNarrow(std::u16string_view wide, uint32_t codePage)
{
    return isWindows1251(codePage) ? os::utf16ToCp1251(wide) : std::string();
}

std::u16string toWide(std::string_view text, uint32_t codePage)
{
    return isWindows1251(codePage) ? os::cp1251ToUtf16(text) : std::u16string();
}

} // namespace qm
