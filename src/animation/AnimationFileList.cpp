/*
 * Answers script queries about the packages' animation files by asking the database afresh on each
 * call.
 */
#include "animation/AnimationFileList.h"

#include "resources/FilePackageDBData.h"

namespace qm {
namespace {

constexpr const char* kExtension = ".ani4";

} // namespace

int32_t AnimationFileList::count() const
{
    return int32_t(database_.countFiles(kExtension, ""));
}

std::string AnimationFileList::name(int32_t index) const
{
    if (index < 1 || index > count())
        return "Invalid INDEX";
    // Scripts count from 1 and the database from 0, so index 1 asks for file 0.
    const char* name = database_.entryName(database_.nthFile(kExtension, index - 1, ""));
    return name ? name : "Invalid index";
}

} // namespace qm
