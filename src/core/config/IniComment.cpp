#include "core/config/IniComment.h"

#include "core/log/Log.h"

namespace qm {
namespace {

constexpr size_t kMaxCommentText = 2047;

} // namespace

std::string formatIniComment(const char* format, va_list args)
{
    const std::string text = format ? formatTextV(format, args).substr(0, kMaxCommentText) : std::string();
    std::string comment = ";";
    for (char c : text) {
        if (c == '\r')
            continue;
        comment += c;
        if (c == '\n')
            comment += ';';
    }
    comment += '\n';
    return comment;
}

namespace {

// Whether the lines of part stand whole, as lines, somewhere in text.
bool holdsLines(std::string_view text, std::string_view part)
{
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        const bool starts = at == 0 || text[at - 1] == '\n';
        const bool ends = at + part.size() == text.size() || part.ends_with('\n');
        if (starts && ends)
            return true;
    }
    return false;
}

} // namespace

// Comment lines already held (as written back by the program) are not added twice.
std::string mergeFileComment(std::string_view fileComment, std::string_view existing)
{
    if (holdsLines(existing, fileComment))
        return std::string(existing);
    if (!existing.empty() && fileComment.ends_with(existing) &&
        (fileComment.size() == existing.size() || fileComment[fileComment.size() - existing.size() - 1] == '\n'))
        return std::string(fileComment);
    return std::string(fileComment) + std::string(existing);
}

} // namespace qm
