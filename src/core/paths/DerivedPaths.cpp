/*
 * Computes one derived path at a time from the 123-entry table, without changing the table. Most
 * entries follow a recipe that joins a base entry, a literal and a second entry; the log files,
 * the variable value dump and the camera file have rules in code. A path is built from the current
 * text of lower-numbered entries, so the caller must go in ascending order. derivedPathReadsAny
 * tells which entries need computing again, from the same recipes and from specialInputs, so a
 * rule in code and its list of inputs must change together.
 */
#include "core/paths/DerivedPaths.h"

#include "core/file/FilePath.h"

#include <iterator>

namespace qm {
namespace {

// Subtracted from an entry's number to find its row in kRecipes; it has to equal
// AppPaths::kInputCount.
constexpr int kFirstDerived = 39;
// Not a valid table index, so it is tested for before an entry is looked up.
constexpr int kNone = -1;

// base + literal + entry, then ext replaces the last component's extension (or, with
// appendsExt, is appended to the whole last component).
struct Recipe {
    // The number of the entry the path starts from; kNone sends the whole row to special().
    int base;
    const char* literal;
    // kNone where the path ends with the literal or with the base itself.
    int entry;
    // Null leaves the last component as it is, so entry 93 keeps the executable's own extension.
    const char* ext;
    // Keeps save names with a dot apart: replacing the extension would turn both "chapter1" and
    // "chapter1.1" into "chapter1.jpg".
    bool appendsExt = false;
};

// Entries 39 to 122; the ones with a null base (kNone) are built by special rules.
constexpr Recipe kRecipes[] = {
    {1, nullptr, kNone, nullptr},                        // 39 run-time root
    {2, nullptr, kNone, nullptr},                        // 40 executable folder
    {3, "Games", 4, nullptr},                            // 41 user folder
    {39, "data.txt", kNone, nullptr},                    // 42 rules file
    {29, nullptr, 34, nullptr},                          // 43
    {27, nullptr, 33, nullptr},                          // 44 package file
    {27, "data", 32, nullptr},                           // 45
    {26, ".export", kNone, nullptr},                     // 46
    {26, ".particles", kNone, nullptr},                  // 47
    {47, "source", kNone, nullptr},                      // 48
    {47, "export", kNone, nullptr},                      // 49
    {46, "scenes", kNone, nullptr},                      // 50
    {46, "models", kNone, nullptr},                      // 51
    {46, "physics", kNone, nullptr},                     // 52
    {46, "textures", kNone, nullptr},                    // 53
    {46, "animations", kNone, nullptr},                  // 54
    {50, nullptr, 6, nullptr},                           // 55
    {51, nullptr, 6, nullptr},                           // 56
    {53, nullptr, 6, nullptr},                           // 57
    {54, nullptr, 6, nullptr},                           // 58
    {55, nullptr, 9, ".ms4"},                            // 59
    {56, nullptr, 7, ".mkz"},                            // 60
    {58, nullptr, 8, ".ani4"},                           // 61
    {26, "\\.texture\\default", kNone, nullptr},         // 62
    {26, "\\.texture\\locales\\", 20, nullptr},          // 63
    {26, "\\.sound\\effect", kNone, nullptr},            // 64
    {26, "\\.sound\\ambient", kNone, nullptr},           // 65
    {26, "\\.sound\\voice\\", 20, nullptr},              // 66
    {26, "\\.sound\\music", kNone, nullptr},             // 67
    {26, "\\.movie\\default\\", kNone, nullptr},         // 68
    {26, "\\.movie\\locales\\", 20, nullptr},            // 69
    {26, "\\.script", kNone, nullptr},                   // 70
    {26, "\\.text", kNone, nullptr},                     // 71
    {71, "\\globals", kNone, nullptr},                   // 72
    {71, "\\locales\\", 20, nullptr},                    // 73
    {71, "\\locales\\", 21, nullptr},                    // 74
    {71, "\\quests", kNone, nullptr},                    // 75
    {71, "\\dialogs", kNone, nullptr},                   // 76
    {71, "\\animation\\map", kNone, nullptr},            // 77
    {71, "\\animation\\rules", kNone, nullptr},          // 78
    {26, "\\.data", kNone, nullptr},                     // 79
    {79, "\\lightset", kNone, nullptr},                  // 80
    {79, "\\sky", kNone, nullptr},                       // 81
    {79, "\\material", kNone, nullptr},                  // 82
    {79, "\\waypoint", kNone, nullptr},                  // 83
    {79, "\\actions", kNone, nullptr},                   // 84
    {71, "\\rain", kNone, nullptr},                      // 85
    {41, "\\setup.ini", kNone, nullptr},                 // 86
    {26, "\\game.ini", kNone, nullptr},                  // 87
    {26, "\\save", kNone, nullptr},                      // 88
    {88, nullptr, 22, ".jpg", true},                     // 89: "chapter1.1" keeps its ".1"
    {41, "\\save", kNone, nullptr},                      // 90 user's save folder
    {90, nullptr, 22, ".jpg", true},                     // 91 current save file
    {81, nullptr, 9, ".rmap"},                           // 92
    {40, nullptr, 0, nullptr},                           // 93 executable
    {41, nullptr, 0, nullptr},                           // 94
    {kNone, nullptr, kNone, nullptr},                    // 95 log file
    {kNone, nullptr, kNone, nullptr},                    // 96
    {kNone, nullptr, kNone, nullptr},                    // 97
    {kNone, nullptr, kNone, nullptr},                    // 98
    {kNone, nullptr, kNone, nullptr},                    // 99
    {kNone, nullptr, kNone, nullptr},                    // 100
    {kNone, nullptr, kNone, nullptr},                    // 101
    {kNone, nullptr, kNone, nullptr},                    // 102
    {kNone, nullptr, kNone, nullptr},                    // 103
    {kNone, nullptr, kNone, nullptr},                    // 104 backup log
    {kNone, nullptr, kNone, nullptr},                    // 105
    {kNone, nullptr, kNone, nullptr},                    // 106
    {kNone, nullptr, kNone, nullptr},                    // 107
    {kNone, nullptr, kNone, nullptr},                    // 108
    {kNone, nullptr, kNone, nullptr},                    // 109
    {kNone, nullptr, kNone, nullptr},                    // 110
    {kNone, nullptr, kNone, nullptr},                    // 111
    {kNone, nullptr, kNone, nullptr},                    // 112
    {40, nullptr, 10, nullptr},                          // 113 shader package
    {41, "\\device.xml", kNone, nullptr},                // 114
    {41, "log.pak", kNone, nullptr},                     // 115
    {41, "video.dat", kNone, nullptr},                   // 116
    {41, "\\.log\\shader\\", 11, nullptr},               // 117
    {41, "\\.log\\var\\", 19, nullptr},                  // 118 variable dump
    {kNone, nullptr, kNone, nullptr},                    // 119 variable value dump
    {kNone, nullptr, kNone, nullptr},                    // 120 camera file
    {40, ".shaders", kNone, nullptr},                    // 121
    {121, ".recompile.txt", kNone, nullptr},             // 122
};
// Catches a missing or extra row but not two rows in the wrong order; a row's position alone
// decides which entry it builds.
static_assert(std::size(kRecipes) == 123 - kFirstDerived);

// The suffixes of the per-channel log files (96 to 103, and 105 to 112).
constexpr const char* kLogSuffixes[] = {"_error", "_script", "~ Script Log", "_quest",
                                        "_dialog", "_animation", "_system", "_resource"};

// base with "log" inserted before its last component and the extension ".log".
FilePath logFileOf(const std::string& base)
{
    FilePath path(base);
    if (path.empty())
        return path;
    // Copied before removeLast takes the component away, as it is put back behind "log".
    const std::string name = path.last();
    path.removeLast();
    path.append("log");
    path.append(name);
    path.setExtension(".log");
    return path;
}

FilePath suffixedLog(const std::string& base, const char* suffix)
{
    FilePath path(base);
    if (path.empty())
        return path;
    // The extension goes first so that the suffix lands on the bare name: "game.log" with "_error"
    // becomes "game_error.log".
    path.removeExtension();
    path.setLast(path.last() + suffix);
    path.setExtension(".log");
    return path;
}

FilePath backupLog(const std::array<std::string, 123>& e)
{
    FilePath path = logFileOf(e[94]);
    path.append("backup");
    path.append(e[38]);
    // With a start time set, the component before the last is "backup", so the file in the start
    // time's folder is called "backup.log". The count test keeps the index from going below 0.
    if (path.count() >= 2)
        path.append(std::string(path.component(path.count() - 2)));
    path.setExtension(".log");
    return path;
}

FilePath special(int index, const std::array<std::string, 123>& e)
{
    if (index == 95)
        return logFileOf(e[94]);
    // Entry 96 takes the first suffix, "_error", and 103 the last, "_resource"; the backup logs
    // from 105 to 112 use the same order.
    if (index > 95 && index <= 103)
        return suffixedLog(e[95], kLogSuffixes[index - 96]);
    if (index == 104)
        return backupLog(e);
    if (index > 104 && index <= 112)
        return suffixedLog(e[104], kLogSuffixes[index - 105]);
    // Only 119 and 120 get this far. A further row with a kNone base would end up in the camera
    // branch unless it gets a test of its own.
    FilePath path(e[41]);
    if (index == 119) {
        path.append("\\.log\\var\\");
        path.append(e[19]);
        // The ending is joined to the name rather than added as a component: "vars" gives
        // "vars__value.xml". setLast is called only when there is a last component to change.
        if (!path.empty())
            path.setLast(path.last() + "__value.xml");
    } else { // 120
        path.append(".log");
        // The underscores stay when a name is empty: a project "game" with no tool model or
        // animation gives "game__.cam".
        path.append(e[6] + "_" + e[7] + "_" + e[8] + ".cam");
    }
    return path;
}

// The entries each special rule above reads (kNone pads).
std::array<int, 4> specialInputs(int index)
{
    // The tests lean on their order and on being reached only for rows with a kNone base, so "up
    // to 103" means 96 to 103. An input left out here would keep its entry from being recomputed
    // when that input changes.
    if (index == 95)
        return {94, kNone, kNone, kNone};
    if (index <= 103)
        return {95, kNone, kNone, kNone};
    if (index == 104)
        return {94, 38, kNone, kNone};
    if (index <= 112)
        return {104, kNone, kNone, kNone};
    if (index == 119)
        return {41, 19, kNone, kNone};
    return {41, 6, 7, 8}; // 120
}

bool isComponentEntry(int index)
{
    // The title, the language, the debug language and the save name.
    return index == 4 || index == 20 || index == 21 || index == 22;
}

// Whether the entry is built on a component entry (title, language, save name) that is
// empty: without that name the path would stand for the folder above it, or another
// game's, so it stays empty and nothing can be written through it.
bool hangsOnEmptyComponent(int index, const std::array<std::string, 123>& e)
{
    const Recipe& r = kRecipes[index - kFirstDerived];
    // Recipe rows and special rules are brought to the same list of four inputs, so one loop
    // serves both.
    const std::array<int, 4> inputs =
        r.base == kNone ? specialInputs(index) : std::array<int, 4>{r.base, r.entry, kNone, kNone};
    for (int input : inputs) {
        if (input == kNone)
            continue;
        // Only the four component entries count; an empty project name, for example, does not
        // empty the paths built on it.
        if (isComponentEntry(input) && e[size_t(input)].empty())
            return true;
        // Follows derived inputs down to the texts they rest on. Entry 105 reads 104, that reads
        // 94, that reads 41, and 41 reads the title, so an empty title empties the backup logs
        // too. Each step goes to a lower number, which ends the recursion.
        if (input >= kFirstDerived && input < index && hangsOnEmptyComponent(input, e))
            return true;
    }
    return false;
}

} // namespace

bool derivedPathReadsAny(int index, const std::bitset<123>& entries)
{
    // kRecipes is indexed without a check below, so inputs and numbers past the table must be
    // turned away here.
    if (index < kFirstDerived || index >= 123)
        return false;
    const Recipe& r = kRecipes[index - kFirstDerived];
    const std::array<int, 4> inputs =
        r.base == kNone ? specialInputs(index) : std::array<int, 4>{r.base, r.entry, kNone, kNone};
    // Looks at direct inputs only. A change further down arrives because rebuild marks each
    // derived entry that came out different before it asks about later ones.
    for (int input : inputs) {
        if (input != kNone && entries[size_t(input)])
            return true;
    }
    return false;
}

std::string derivePathEntry(int index, const std::array<std::string, 123>& entries)
{
    if (index < kFirstDerived || index >= 123)
        return {};
    // Comes before both kinds of rule, so the special paths are held back by an empty name as
    // well.
    if (hangsOnEmptyComponent(index, entries))
        return {};
    const Recipe& r = kRecipes[index - kFirstDerived];
    if (r.base == kNone)
        return special(index, entries).toString();
    // With the data folder "c:\game" and "game" as project and scene name, entry 46 is
    // "c:\game\.export", 50 adds "scenes", 55 adds "game", and 59 adds the scene name with its
    // extension: "c:\game\.export\scenes\game\game.ms4".
    FilePath path(entries[size_t(r.base)]);
    if (r.literal)
        path.append(r.literal);
    if (r.entry != kNone)
        path.append(entries[size_t(r.entry)]);
    // Appending needs a last component, hence the test for an empty path; "chapter1.1" becomes
    // "chapter1.1.jpg".
    if (r.ext && r.appendsExt && !path.empty())
        path.setLast(path.last() + r.ext);
    else if (r.ext)
        path.setExtension(r.ext);
    return path.toString();
}

} // namespace qm
