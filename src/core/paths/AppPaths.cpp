/*
 * Keeps the table of 39 input texts and the 84 paths computed from them. store writes an input and
 * marks it changed; rebuild lower-cases the marked inputs, recomputes the paths that depend on
 * them and clears the marks. setSlot does both steps at once, while setupFor stores all its inputs
 * first and rebuilds once at the end. After a bare store the derived paths are out of date until
 * rebuild runs.
 */
#include "core/paths/AppPaths.h"

#include "core/file/FilePath.h"
#include "core/file/Files.h"
#include "core/file/PathComponent.h"
#include "core/paths/DerivedPaths.h"
#include "platform/os/Cp1251.h"
#include "platform/os/LocalTime.h"
#include "platform/os/SystemFolders.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace qm {
namespace {

constexpr size_t kMaxExecutablePath = 511;
constexpr size_t kMaxStamp = 255;

// Entries that hold one path component taken from data, scripts or the configuration.
bool isComponentEntry(int index)
{
    // These are entries 4, 20, 21 and 22, which DerivedPaths.cpp lists by number; the two lists
    // must agree.
    return index == AppPaths::kTitle || index == AppPaths::kLanguage || index == AppPaths::kDebugLanguage ||
           index == AppPaths::kSaveName;
}

std::string startStamp()
{
    const os::LocalTime t = os::localTime();
    char text[kMaxStamp + 1];
    // Hyphens stand between the hours, minutes and seconds because the stamp becomes part of the
    // backup log's path, where Windows allows no colon.
    formatString(text, sizeof text, "%04i-%02i-%02i %02i-%02i-%02i", t.year, t.month, t.day, t.hour, t.minute,
                 t.second);
    return text;
}

// The folder's path up to the first folder (walking upward) that holds data.txt; empty
// when none does.
std::string findRoot(FilePath folder)
{
    while (!folder.empty() && !fileExists(folder.toString() + "\\data.txt"))
        folder.removeLast();
    return folder.toString();
}

} // namespace

AppPaths::AppPaths()
{
    // No rebuild runs here, so the derived entries stay empty until the first one.
    entries_[kDebugLanguage] = "ru";
    entries_[kDrive] = "r:\\";
    changed_.set(); // the first rebuild computes every entry
}

const char* AppPaths::get(int index) const
{
    // The pointer leads into the entry's own string and may dangle once that entry is stored or
    // rebuilt.
    return index >= 0 && index < kCount ? entries_[size_t(index)].c_str() : "";
}

void AppPaths::store(int index, std::string_view text)
{
    // The index is not checked here; setSlot tests it first and setupFor passes constants.
    entries_[size_t(index)].assign(text.substr(0, kMaxText));
    changed_.set(size_t(index));
}

bool AppPaths::setSlot(int index, std::string_view text)
{
    if (index < 0 || index >= kInputCount)
        return false;
    if (isComponentEntry(index)) {
        // A refused or empty name leaves the entry empty, and every path built on it too:
        // a caller that ignores the answer can then write nothing in another's place.
        const auto safe = safePathComponent(text);
        const bool accepted = safe && !safe->empty();
        store(index, accepted ? *safe : std::string());
        rebuild();
        return accepted;
    } else {
        store(index, text);
    }
    rebuild();
    return true;
}

bool AppPaths::setSlotFormatted(int index, const char* format, ...)
{
    // Longer output is cut at 2047 characters here and at 1023 in store; a null format gives an
    // empty text.
    char text[2048] = {};
    va_list args;
    va_start(args, format);
    if (format)
        std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return setSlot(index, text);
}

bool AppPaths::setSlotFromPath(int index, const FilePath& path)
{
    return setSlot(index, path.toString());
}

void AppPaths::rebuild()
{
    for (int i = 0; i < kInputCount; ++i) {
        if (!changed_[size_t(i)])
            continue; // lower-cased by an earlier rebuild
        for (char& c : entries_[size_t(i)])
            c = char(os::cp1251ToLower(static_cast<unsigned char>(c)));
    }
    // One ascending pass is enough, as each derived entry reads only entries with lower numbers. A
    // new project name (6) changes 55, and that mark makes 59 come out anew in the same pass.
    for (int i = kInputCount; i < kCount; ++i) {
        if (!changed_[size_t(i)] && !derivedPathReadsAny(i, changed_))
            continue;
        std::string text = derivePathEntry(i, entries_);
        text.resize(std::min(text.size(), kMaxText));
        // An entry that comes out the same is not marked, so the entries built on it are not
        // recomputed on its account.
        if (text != entries_[size_t(i)]) {
            entries_[size_t(i)] = std::move(text);
            changed_.set(size_t(i));
        }
    }
    changed_.reset();
}

int AppPaths::setup()
{
    return setupFor(os::executablePath(), os::applicationDataFolder(true));
}

int AppPaths::setupFor(std::string_view executablePath, std::string_view appDataFolder)
{
    if (executablePath.empty()) {
        Log::error("Cant access to executable name");
        return kNoExecutable;
    }
    const std::string executable(executablePath.substr(0, kMaxExecutablePath));
    FilePath folder(executable);
    if (folder.empty()) {
        Log::error("Cant access to executable name");
        return kNoExecutable;
    }
    // The name and the drive are taken while the path is still whole, before the last component is
    // removed.
    store(kExecutableName, folder.last());
    store(kDrive, folder.component(0));
    folder.removeLast();
    // The executable's folder is the default for all six; the root is replaced below, and the
    // application-data folder too when one is given.
    for (int index : {kRoot, kPackageFolder, kDataFolder, kMergeFolder, kExecutableFolder, kAppDataFolder})
        store(index, folder.toString());
    store(kTitle, "Game");
    // Empties the root when no folder on the way up holds data.txt.
    store(kRoot, findRoot(folder));
    store(kProjectFile, "main.qpr");
    store(kLanguage, "en");
    store(kStartTime, startStamp());
    store(kSaveName, "quicksave");
    if (!appDataFolder.empty())
        store(kAppDataFolder, appDataFolder);
    for (int index : {kProjectName, 5, kSceneName})
        store(index, "game");
    rebuild();
    Log::systemInfo("Enter to game mode");
    Log::systemInfo("Executable launched from [%s]", executable.c_str());
    return kLaunchMode;
}

} // namespace qm
