#pragma once

#include "resources/manager/DataManager.h"
#include "script/ScriptVariable.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace qm {

class DataStream;
class FilePackageDBData;
class StreamReader;

// A tree of script variables loaded from the data packages: the base of the
// global and the localised variables.
class ScriptVariableTemplate : public DataManager {
public:
    ScriptVariableTemplate(FilePackageDBData& database, int32_t index);
    ~ScriptVariableTemplate() override;

    const char* sourceExtension() override { return ".xls"; }
    const char* dataExtension() override { return ".txt4"; }
    const char* textAttribute() override { return ""; }
    const char* singleFileExtension() override { return ".ptxt4"; }
    // 0 for the global, 1 for the local variables.
    virtual int32_t index() const { return index_; }

    // One ".txt4" resource attached at its path; a non-zero flag updates a loaded tree.
    int32_t loadResource(DataStream& stream, const char* name, int32_t flag) override;
    // A set flag answers -1 at once.
    int32_t readSingleFile(DataStream& stream, const char* name, int32_t flag) override;
    int32_t writeSingleFile(DataStream& stream, const char* name) override;
    bool compile(const char*, const char*, const char*, int32_t, int32_t) override { return false; }
    // Reads the single file from the packages.
    bool initialize() override { return loadFromPackages(0); }
    void release() override { root_.reset(); }

    // The save-game form of the changed variables.
    int32_t writeChanged(DataStream& stream);
    int32_t readChanged(DataStream& stream);

    ScriptVariable* tree() const { return root_.get(); }
    // The root, created on first need.
    ScriptVariable& root();

    // The live database of each index (0 globals, 1 locales), for full paths.
    static const ScriptVariableTemplate* instance(int32_t index);

private:
    bool attach(StreamReader& reader, bool update, bool& readFailed);
    bool attachUpdate(ScriptVariable& parent, ScriptVariable& scratch, std::string_view path);
    bool readChangedEntry(StreamReader& reader);

    int32_t index_;
    std::unique_ptr<ScriptVariable> root_;
};

} // namespace qm
