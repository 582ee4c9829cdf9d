/*
 * Turns a Windows file time into date and time text for the user's locale. localeDateAndTime
 * converts the ticks to local calendar fields, opens a locale object for the formatting and frees
 * it again, leaving the process's own locale alone. On failure both strings are empty.
 */
#include "platform/os/LocaleDateTime.h"

#include <langinfo.h>
#include <locale.h>

#include <ctime>

namespace qm::os {

namespace {

constexpr uint64_t kFileTimeEpochOffset = 116444736000000000ull;
constexpr size_t kBufferSize = 2000;

// The locale's time format with the seconds (and the separator before them) taken out.
std::string timeFormatWithoutSeconds(locale_t locale)
{
    std::string format = ::nl_langinfo_l(T_FMT, locale);
    // The short forms hide their seconds, so they are written out before the search for %S.
    for (size_t at = 0; (at = format.find("%T", at)) != std::string::npos;)
        format.replace(at, 2, "%H:%M:%S");
    for (size_t at = 0; (at = format.find("%r", at)) != std::string::npos;)
        format.replace(at, 2, "%I:%M:%S %p");
    // In "%H:%M:%S" the walk back from %S stops after the M, so ":%S" goes and "%H:%M" stays.
    for (size_t at = 0; (at = format.find("%S")) != std::string::npos;) {
        size_t from = at;
        while (from > 0 && format[from - 1] != 'M' && format[from - 1] != 'H')
            --from;
        format.erase(from, at + 2 - from);
    }
    return format.empty() ? "%H:%M" : format;
}

std::string formatted(const char* format, const tm& parts, locale_t locale)
{
    char buffer[kBufferSize];
    const size_t length = ::strftime_l(buffer, sizeof buffer, format, &parts, locale);
    return std::string(buffer, length);
}

} // namespace

bool localeDateAndTime(uint64_t fileTime, std::string& date, std::string& time)
{
    date.clear();
    time.clear();
    // Times before 1970 are refused; the unsigned subtraction below would wrap.
    if (fileTime < kFileTimeEpochOffset)
        return false;
    const time_t seconds = time_t((fileTime - kFileTimeEpochOffset) / 10000000ull);
    tm parts{};
    if (!::localtime_r(&seconds, &parts))
        return false;
    locale_t locale = ::newlocale(LC_TIME_MASK, "", locale_t(0));
    // The environment may name a locale that is not installed.
    if (!locale)
        locale = ::newlocale(LC_TIME_MASK, "C", locale_t(0));
    if (!locale)
        return false;
    date = formatted("%A %-d %B %Y", parts, locale);
    time = formatted(timeFormatWithoutSeconds(locale).c_str(), parts, locale);
    ::freelocale(locale);
    // strftime_l returns 0 when the text does not fit the buffer, which shows up here as an empty
    // string.
    if (date.empty() || time.empty()) {
        date.clear();
        time.clear();
        return false;
    }
    return true;
}

} // namespace qm::os
