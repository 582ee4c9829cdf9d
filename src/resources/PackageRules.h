#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class AppPaths;

// One content line of a package definition: what the packaging tool puts into the
// package. The game only needs a definition to have one.
struct PackageContentRule {
    static constexpr uint32_t kDebug = 2;     // the line began with '-'
    static constexpr uint32_t kTilde = 4;     // the line began with '~'
    static constexpr uint32_t kBracketed = 8; // the source was written in brackets

    uint32_t flags = 0;
    std::string word; // the word right before the extension
    int32_t wordPlusCount = 0;
    std::string sourceExtension;
    std::string packedExtension;
    std::string sourcePattern; // after ">>"
    int32_t sourcePlusCount = 0;
};

// One "[pattern]" line: '#' stands for the package number, '$' for the language.
struct PackageDefinition {
    bool hasDollar = false;
    bool hasHash = false;
    std::string pattern;
    std::vector<PackageContentRule> rules;
};

// The package definitions of the rules file, held while the database is built.
class PackageRules {
public:
    static constexpr size_t kMaxLine = 1023;
    static constexpr size_t kMaxField = 127;
    static constexpr int32_t kNoContent = -1;
    static constexpr int32_t kNoDefinition = -100;

    // Parses the trimmed, non-empty lines of the rules file. On a syntax error logs it,
    // frees what was read and answers false.
    bool parse(const std::vector<std::string>& lines);

    // Sets the path-table entries of definition k for the package number and language
    // already in entries 23 and 24. Answers k's word plus count, kNoContent or kNoDefinition.
    int32_t setPackagePaths(AppPaths& paths, size_t k) const;
    // The pattern with '#' and '$' replaced by entries 23 and 24.
    static std::string expand(const std::string& pattern, const AppPaths& paths);

    const std::vector<PackageDefinition>& definitions() const { return definitions_; }

private:
    bool parseLine(int32_t index, const std::string& line);
    bool parseContent(int32_t index, const std::string& line, std::string_view text, uint32_t flags);

    std::vector<PackageDefinition> definitions_;
};

} // namespace qm
