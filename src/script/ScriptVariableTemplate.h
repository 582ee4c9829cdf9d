#pragma once

#include "script/ScriptVariable.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace qm {

class DataStream;
class ScriptDataSource;
class StreamReader;

// A tree of script variables loaded from the data packages: the base of the
// global and the localised variables.
class ScriptVariableTemplate {
public:
    explicit ScriptVariableTemplate(int32_t index);
    virtual ~ScriptVariableTemplate();
    ScriptVariableTemplate(const ScriptVariableTemplate&) = delete;
    ScriptVariableTemplate& operator=(const ScriptVariableTemplate&) = delete;

    virtual const char* sourceExtension() const { return ".xls"; }
    virtual const char* dataExtension() const { return ".txt4"; }
    virtual int32_t sourceFolder() const = 0;
    virtual const char* description() const = 0;
    virtual const char* packageMask() const = 0;
    virtual const char* singleFileExtension() const { return ".ptxt4"; }
    virtual const char* singleFileName() const = 0;
    int32_t index() const { return index_; }

    // One ".txt4" resource attached at its path; negative on failure.
    int32_t loadResource(DataStream& stream, std::string_view name, bool update);
    int32_t readSingleFile(DataStream& stream, std::string_view name, bool flag);
    int32_t writeSingleFile(DataStream& stream, std::string_view name);
    bool compile() { return false; }
    // Reads the single file from the packages.
    bool initialize(ScriptDataSource& data);
    void release() { root_.reset(); }

    // The save-game form of the changed variables.
    int32_t writeChanged(DataStream& stream) const;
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
