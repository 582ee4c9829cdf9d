/*
 * Answers questions about files and folders and changes them through POSIX calls, after
 * toNativePath has turned each engine path into a native one. The queries share statPath, which
 * follows symbolic links, so a link is judged by its target and a dangling one does not exist.
 * Failures come back as false, 0 or an empty list, without a reason.
 */
#include "platform/os/FileSystem.h"

#include "platform/os/Cp1251.h"
#include "platform/os/NativePath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <memory>

namespace qm::os {
namespace {

bool statPath(std::string_view path, struct stat& st)
{
    return ::stat(toNativePath(path).c_str(), &st) == 0;
}

constexpr uint64_t kFileTimeEpochOffset = 116444736000000000ull; // 1601 to 1970 in 100 ns

} // namespace

bool exists(std::string_view path)
{
    struct stat st;
    return statPath(path, st);
}

bool isDirectory(std::string_view path)
{
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool fileExists(std::string_view path)
{
    struct stat st;
    return statPath(path, st) && !S_ISDIR(st.st_mode);
}

bool createDirectory(std::string_view path)
{
    const std::string native = toNativePath(path);
    if (::mkdir(native.c_str(), 0755) == 0)
        return true;
    struct stat st;
    // mkdir also fails when the name is taken; that is a success only if a folder has it.
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool deleteFile(std::string_view path)
{
    return ::unlink(toNativePath(path).c_str()) == 0;
}

bool replaceFile(std::string_view from, std::string_view to)
{
    return ::rename(toNativePath(from).c_str(), toNativePath(to).c_str()) == 0;
}

uint64_t lastWriteTime(std::string_view path)
{
    struct stat st;
    if (!statPath(path, st))
        return 0;
    // One second after the start of 1970 gives 10000000 + 116444736000000000 = 116444736010000000.
    return uint64_t(st.st_mtim.tv_sec) * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100 + kFileTimeEpochOffset;
}

std::vector<DirectoryEntry> listDirectory(std::string_view path)
{
    std::vector<DirectoryEntry> entries;
    const std::string native = toNativePath(path);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(native.empty() ? "." : native.c_str()), ::closedir);
    if (!dir)
        return entries;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        // A name the code page cannot hold comes back with "?": it can be neither told apart
        // from others nor opened again, and is marked so.
        std::string narrow = utf8ToCp1251(name);
        struct stat st;
        DirectoryEntry entry;
        // Converting back shows any loss: a name with U+00E9 returns with "?" and differs, while a
        // name that really contains "?" still matches.
        entry.nameFits = cp1251ToUtf8(narrow) == name;
        entry.name = std::move(narrow);
        // Uses the name as the system gave it, so entries whose name does not fit are examined
        // too. If stat fails, the entry stays listed with its default values.
        if (::stat((native + "/" + e->d_name).c_str(), &st) == 0) {
            entry.isDirectory = S_ISDIR(st.st_mode);
            entry.isRegular = S_ISREG(st.st_mode);
            entry.size = uint64_t(st.st_size);
        }
        entries.push_back(std::move(entry));
    }
    // readdir promises no order. The comparison is by byte, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return entries;
}

} // namespace qm::os
