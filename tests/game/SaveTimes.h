/*
 * Holds a test's zone, locale and file times steady: an object that swaps environment variables
 * for as long as it lives, and a writer that gives a file a chosen modification time.
 */
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// 14 December 2026 08:30:00 UTC as a Unix time.
inline constexpr time_t kMonday = 1797237000;

// Pins the time zone and the time locale for the texts, and restores them.
class LocaleAndZone {
public:
    LocaleAndZone()
    {
        for (const char* name : {"TZ", "LC_ALL", "LC_TIME"})
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
        ::setenv("TZ", "UTC", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::tzset();
    }
    ~LocaleAndZone()
    {
        // A variable that was not set before has no entry in saved_, so clearing all three first
        // leaves it unset again.
        for (const char* name : {"TZ", "LC_ALL", "LC_TIME"})
            ::unsetenv(name);
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::tzset();
    }

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes, time_t modified)
{
    // The temporary stream closes at the end of this statement, so its write cannot disturb the
    // time set below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace qm::test
