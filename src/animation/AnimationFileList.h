#pragma once

#include "script/ScriptReferable.h"

#include <cstdint>
#include <string>

namespace qm {

class FilePackageDBData;

// The ".ani4" files of the packages, as the script object "animations" lists them.
class AnimationFileList : public ScriptReferable<AnimationFileList> {
public:
    static constexpr const char* kClassName = "Animations";

    explicit AnimationFileList(FilePackageDBData& database) : database_(database) {}

    int32_t count() const;
    // The name of the index-th file counting from 1; "Invalid INDEX" outside 1..count,
    // "Invalid index" when the file cannot be resolved.
    std::string name(int32_t index) const;

private:
    FilePackageDBData& database_;
};

} // namespace qm
