/*
 * Counts and names the packages' files with one extension, asking the database at each call.
 */
#include "animation/MorphFileList.h"

#include "resources/FilePackageDBData.h"

namespace qm {
namespace {

constexpr const char* kExtension = ".lip";

} // namespace

int32_t MorphFileList::count() const
{
    return int32_t(database_.countFiles(kExtension, ""));
}

std::string MorphFileList::name(int32_t index) const
{
    if (index < 1 || index > count())
        return "Invalid INDEX";
    // The database counts from 0, so index 1 asks for file 0.
    const char* name = database_.entryName(database_.nthFile(kExtension, index - 1, ""));
    return name ? name : "Invalid index";
}

} // namespace qm
