#include "game/SaveName.h"

#include "core/file/FilePath.h"
#include "core/file/PathComponent.h"

namespace qm {

static_assert(kMaxSaveName + 4 == FilePath::kMaxComponent);

// A character a file name cannot hold (a separator, : * ? " < > | or a control character) is
// refused rather than replaced, so that two names never share a file.
SaveNameFault saveNameFault(std::string_view name)
{
    if (name.size() > kMaxSaveName)
        return SaveNameFault::TooLong;
    const auto safe = safePathComponent(name);
    return name.empty() || !safe || *safe != name ? SaveNameFault::NotFileName : SaveNameFault::None;
}

const char* describe(SaveNameFault fault)
{
    switch (fault) {
    case SaveNameFault::TooLong:
        return "longer than 123 characters";
    case SaveNameFault::NotFileName:
        return "not a file name";
    case SaveNameFault::None:
        break;
    }
    return "";
}

} // namespace qm
