/*
 * Collects the save files found in the save folders into a list held in memory. A scan puts each
 * folder entry through checks on its name and type before it opens the file, and what passes
 * becomes an entry inserted at its sorted position. The list is therefore in order after every
 * insertion, but an index taken before a scan may mean another save afterwards.
 */
#include "game/SaveListing.h"

#include "core/log/Log.h"
#include "core/stream/WinFileStream.h"
#include "game/SaveFile.h"
#include "game/SaveName.h"
#include "platform/os/Cp1251.h"
#include "platform/os/FileSystem.h"
#include "platform/os/LocaleDateTime.h"

#include <algorithm>
#include <cctype>

namespace qm {

namespace {

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// More than four characters are required, so a file called just ".jpg" is refused and the name
// left after cutting the extension is never empty.
bool hasJpegExtension(const std::string& name)
{
    return name.size() > 4 && lowerCase(name.substr(name.size() - 4)) == ".jpg";
}

bool before(const SaveInfo& a, const SaveInfo& b)
{
    return a.fileTime != b.fileTime ? a.fileTime < b.fileTime : a.name < b.name;
}

} // namespace

void setSaveTimes(SaveInfo& entry, uint64_t fileTime)
{
    // The raw time is stored and the old texts are cleared first, so a failed conversion leaves
    // empty texts while the entry still sorts correctly.
    entry.fileTime = fileTime;
    entry.date.clear();
    entry.time.clear();
    std::string date;
    std::string time;
    if (!os::localeDateAndTime(fileTime, date, time)) {
        Log::error("Can't get save file date and time");
        return;
    }
    entry.date = os::utf8ToUtf16(date);
    entry.time = os::utf8ToUtf16(time);
}

bool SaveListing::build(const std::vector<std::string>& folders)
{
    clear();
    for (const std::string& folder : folders)
        scanFolder(folder);
    return true;
}

bool SaveListing::contains(const std::string& name) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry->name == name; });
}

void SaveListing::insertSorted(std::unique_ptr<SaveInfo> entry)
{
    // Finds the first entry that sorts after the new one: with times 10 and 30 in the list, time
    // 20 goes in at index 1.
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry,
                                      [](const auto& a, const auto& b) { return before(*a, *b); });
    entries_.insert(at, std::move(entry));
}

bool SaveListing::scanFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    bool matched = false;
    for (const os::DirectoryEntry& found : os::listDirectory(folder)) {
        // Temporaries of the safe writer (".<name>.jpg.tmp") never end in ".jpg".
        if (!hasJpegExtension(found.name))
            continue;
        // Set before the remaining checks, so a folder whose ".jpg" entries are all rejected still
        // returns true.
        matched = true;
        const std::string name = lowerCase(found.name.substr(0, found.name.size() - 4));
        // Only accepted entries are compared, so a broken file does not hide a good one of the
        // same name in a later folder.
        if (found.isDirectory || contains(name))
            continue;
        const std::string path = folder + "\\" + name + ".jpg";
        if (!found.nameFits) {
            Log::systemError("Ignore save file [%s]: its name has characters the game's code page lacks", path.c_str());
            continue;
        }
        if (const SaveNameFault fault = saveNameFault(name); fault != SaveNameFault::None) {
            Log::systemError("Ignore save file [%s]: name %s", path.c_str(), describe(fault));
            continue;
        }
        if (!found.isRegular) {
            Log::systemError("Ignore save file [%s]: not a regular file", path.c_str());
            continue;
        }
        const auto stream = WinFileStream::openForReading(path);
        if (!stream)
            continue;
        if (!isSaveFile(*stream)) {
            Log::systemError("Ignore broken save file [%s]", path.c_str());
            continue;
        }
        auto entry = std::make_unique<SaveInfo>();
        entry->path = path;
        entry->name = name;
        setSaveTimes(*entry, os::lastWriteTime(path));
        insertSorted(std::move(entry));
    }
    return matched;
}

} // namespace qm
