#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class IniFile;

// Reads the lines of a configuration file into the store. Bad lines are logged with their
// number among the kept (non-blank) lines and skipped. Comment lines go to the next
// category or variable defined below them.
class IniParser {
public:
    IniParser(IniFile& file, bool lock) : file_(file), lock_(lock) {}

    void parse(const std::vector<std::string>& lines);

private:
    void parseLine(int index);
    void categoryLine(int index, std::string_view body);
    void variableLine(int index, std::string_view body);
    // The ";" lines between the last definition and this line, each with a line feed.
    std::string commentLinesBefore(int index) const;
    void report(const char* message, int index) const;

    IniFile& file_;
    bool lock_;
    const std::vector<std::string>* lines_ = nullptr;
    std::string category_;
    int anchor_ = -1;
};

} // namespace qm
