#include "core/config/IniCategory.h"

#include "core/config/IniComment.h"
#include "core/config/SortedByName.h"
#include "core/stream/DataStream.h"

#include <algorithm>
#include <cstdarg>

namespace qm {

// A name cut to its stored length never ends in a blank: the reader trims the names it
// reads, so such a name would come back as another one.
IniVariable& IniCategory::variable(std::string_view name)
{
    if (name.size() >= kNameSize) {
        name = name.substr(0, kNameSize - 1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
    }
    return findOrInsertByName(variables_, name);
}

void IniCategory::setComment(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    comment_ = "\n" + formatIniComment(format, args);
    va_end(args);
}

int32_t IniCategory::write(DataStream& stream) const
{
    std::string head;
    if (!comment_.empty())
        head = "\n" + comment_;
    head += "[" + name_ + "]\n";
    int32_t total = stream.write(head.data(), int32_t(head.size()));
    if (total != int32_t(head.size()))
        return -1;
    size_t width = 0;
    for (const auto& variable : variables_)
        width = std::max(width, variable->name().size());
    for (const auto& variable : variables_) {
        const int32_t written = variable->write(stream, width);
        if (written < 0)
            return written;
        total += written;
    }
    return total;
}

} // namespace qm
