/*
 * Answers registry-style reads from an ini file. open scans the whole file and copies the lines of
 * the matching section into values_; readString searches that copy, so a change to the file is
 * seen only after the next open. A missing file reads like one without sections.
 */
#include "platform/os/Registry.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qm::os {
namespace {

constexpr size_t kValueSize = 2048; // the value buffer of a registry read

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The carriage return goes too, so files with CRLF line ends read the same.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z only; letters outside ASCII must match byte for byte.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::string RegistryKey::settingsPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return base + "/quenmire/registry.ini";
}

bool RegistryKey::open(Root, std::string_view subkey)
{
    close();
    std::ifstream file(settingsPath());
    std::string line;
    bool inSection = false;
    std::ostringstream values;
    while (std::getline(file, line)) {
        const std::string_view text = trimmed(line);
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            inSection = sameName(trimmed(text.substr(1, text.size() - 2)), subkey);
            // Stays true once a section matched, even one without lines. Sections of the same name
            // are joined in file order.
            open_ = open_ || inSection;
        } else if (inSection) {
            values << text << '\n';
        }
    }
    values_ = values.str();
    return open_;
}

bool RegistryKey::readString(std::string_view name, std::string& text) const
{
    if (!open_)
        return false;
    std::istringstream lines(values_);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        // Only the first "=" splits the line, so "path=a=b" has the value "a=b". The first line
        // with the name wins over later ones.
        if (equals == std::string::npos || !sameName(trimmed(std::string_view(line).substr(0, equals)), name))
            continue;
        std::string_view value = trimmed(std::string_view(line).substr(equals + 1));
        // At most 2047 bytes are kept, the buffer size less one for a terminator; the text then
        // ends at the first NUL, if there is one.
        value = value.substr(0, std::min(value.size(), kValueSize - 1));
        text.assign(value.substr(0, value.find('\0')));
        return true;
    }
    return false;
}

void RegistryKey::close()
{
    open_ = false;
    values_.clear();
}

} // namespace qm::os
