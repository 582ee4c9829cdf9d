#pragma once

#include "script/ScriptReferable.h"

#include <cstdint>
#include <string>

struct lua_State;

namespace qm {

class FilePackageDBData;

// The ".lip" files of the packages, as the script object "morphs" lists them.
class MorphFileList : public ScriptReferable<MorphFileList> {
public:
    static constexpr const char* kClassName = "Morph";

    explicit MorphFileList(FilePackageDBData& database) : database_(database) {}

    int32_t count() const;
    // Counting from 1; "Invalid INDEX" outside 1..count, "Invalid index" when the package
    // directory has no file there.
    std::string name(int32_t index) const;

private:
    FilePackageDBData& database_;
};

// Registers the class "Morph" and its global object "morphs".
void registerMorphScriptClass(lua_State* state, MorphFileList& files);

} // namespace qm
