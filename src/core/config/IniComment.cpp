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

std::string mergeFileComment(std::string_view fileComment, std::string_view existing)
{
    if (existing.find(fileComment) != std::string_view::npos)
        return std::string(existing);
    if (!existing.empty() && fileComment.ends_with(existing))
        return std::string(fileComment);
    return std::string(fileComment) + std::string(existing);
}

} // namespace qm
