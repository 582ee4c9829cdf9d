/*
 * Replaces the engine paths inside a text by native ones. nativePathsIn looks for the root drive,
 * startsPath decides whether a path begins there, and pathEnd finds where it stops.
 */
#include "core/log/LogPaths.h"

#include "platform/os/Cp1251.h"
#include "platform/os/NativePath.h"

#include <cctype>

namespace qm {
namespace {

bool startsPath(std::string_view text, size_t at)
{
    const std::string_view drive = os::kRootDrive;
    if (text.compare(at, drive.size(), drive) != 0 || at + drive.size() >= text.size() ||
        text[at + drive.size()] != '\\')
        return false;
    if (at == 0)
        return true;
    // Rejects a drive letter that is the tail of a longer word. The cast matters, as isalnum is
    // undefined for negative char values.
    const auto before = static_cast<unsigned char>(text[at - 1]);
    return !std::isalnum(before) && before != '_';
}

size_t pathEnd(std::string_view text, size_t from)
{
    const size_t end = text.find_first_of("]\"'\t\r\n", from);
    return end == std::string_view::npos ? text.size() : end;
}

} // namespace

std::string nativePathsIn(std::string_view text)
{
    std::string out;
    size_t copied = 0;
    for (size_t at = text.find(os::kRootDrive); at != std::string_view::npos;
         at = text.find(os::kRootDrive, at + 1)) {
        // Skips a drive found inside a path already converted; copied is the first position not
        // yet in out.
        if (at < copied || !startsPath(text, at))
            continue;
        const size_t end = pathEnd(text, at);
        out.append(text, copied, at - copied);
        // The log's text is Windows-1251, as the engine's paths are.
        out += os::utf8ToCp1251(os::toNativePath(text.substr(at, end - at)));
        copied = end;
    }
    // Still 0 only if no path was replaced, as a path's end lies beyond 0.
    if (copied == 0)
        return std::string(text);
    out.append(text, copied, std::string_view::npos);
    return out;
}

} // namespace qm
