#pragma once

#include "core/log/Log.h"

#include <array>
#include <bitset>
#include <string>
#include <string_view>

namespace qm {

class FilePath;

// The table of every file and folder name the program derives. Entries 0 to 38 are
// inputs (lower-cased when set); entries 39 to 122 are derived from them and all
// rebuilt whenever an input changes. Each entry holds at most 1023 characters.
class AppPaths {
public:
    static constexpr int kCount = 123;
    static constexpr int kInputCount = 39;
    static constexpr size_t kMaxText = 1023;
    static constexpr int kLaunchMode = 10;
    static constexpr int kNoExecutable = 17;

    // Inputs.
    static constexpr int kExecutableName = 0;
    static constexpr int kRoot = 1;
    static constexpr int kExecutableFolder = 2;
    static constexpr int kAppDataFolder = 3;
    static constexpr int kTitle = 4;
    static constexpr int kProjectName = 6;
    static constexpr int kToolModelName = 7;
    static constexpr int kToolAnimationName = 8;
    static constexpr int kSceneName = 9;
    static constexpr int kShaderPackageName = 10;
    static constexpr int kShaderLogName = 11;
    static constexpr int kProjectFile = 17;
    static constexpr int kVariableDumpName = 19;
    static constexpr int kLanguage = 20;
    static constexpr int kDebugLanguage = 21;
    static constexpr int kSaveName = 22;
    static constexpr int kPackageNumber = 23;
    static constexpr int kPackageLanguage = 24;
    static constexpr int kMergeFolder = 25;
    static constexpr int kDataFolder = 26;
    static constexpr int kPackageFolder = 27;
    static constexpr int kDrive = 28;
    static constexpr int kPackageToolFolder = 29;
    static constexpr int kPackageSourceExtension = 30;
    static constexpr int kPackagePackedExtension = 31;
    static constexpr int kPackageFileName = 32;
    static constexpr int kPackagePattern = 33;
    static constexpr int kPackageSourcePattern = 34;
    static constexpr int kPackageWord = 35;
    static constexpr int kStartTime = 38;
    // Derived entries that code reads.
    static constexpr int kSourceFolderBase = 39; // a data kind's source folder is 39 + n
    static constexpr int kUserFolder = 41;
    static constexpr int kRulesFile = 42;
    static constexpr int kPackageFile = 44;
    static constexpr int kSetupIni = 86;
    static constexpr int kGameIni = 87;
    static constexpr int kSaveFolder = 88;
    static constexpr int kUserSaveFolder = 90;
    static constexpr int kSaveFile = 91;
    static constexpr int kExecutablePath = 93;
    static constexpr int kLogFile = 95;
    static constexpr int kShaderPackage = 113;
    static constexpr int kVariableDump = 118;
    static constexpr int kVariableValueDump = 119;
    static constexpr int kCameraFile = 120;

    AppPaths();

    // The entry's text; empty for an unset entry or an index out of range.
    const char* get(int index) const;

    // Copies at most 1023 characters into an input entry and rebuilds. The title, the
    // languages and the save name are path components: unsafe characters become "_";
    // an empty text, "." or ".." is refused (false): the entry and every path built on
    // it are then empty.
    bool setSlot(int index, std::string_view text);
    // Outside text goes in as a "%s" argument, never as the format.
    bool setSlotFormatted(int index, const char* format, ...) QM_PRINTF(3, 4);
    bool setSlotFromPath(int index, const FilePath& path);

    // Fills the table for the running executable; answers 10, or 17 without an executable name.
    int setup();
    // The same for a given executable path and application-data folder (engine paths; an
    // empty folder leaves the user folder under the executable's folder).
    int setupFor(std::string_view executablePath, std::string_view appDataFolder);

    // Lower-cases the inputs and recomputes every derived entry. Only the entries that
    // read a changed entry are computed again: the others would come out the same.
    void rebuild();

private:
    void store(int index, std::string_view text);

    std::array<std::string, kCount> entries_;
    std::bitset<kCount> changed_; // entries stored since the last rebuild
};

} // namespace qm
