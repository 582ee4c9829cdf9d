#pragma once

#include "support/TempFolder.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "script/PackageDataSource.h"
#include "script/ScriptHost.h"
#include "script/ScriptVariableDatabases.h"
#include "script/TimerCoreAPI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::test {

// The node form of a tree given in the readable text form, as a ".ptxt4" file holds it.
std::vector<uint8_t> compileVariableText(const std::string& text);

// A run-time root with data.txt and packages holding the test's Lua sources and
// variable files, the database over it, and a script host started from it.
class ScriptFixture : public ::testing::Test {
protected:
    using Files = std::vector<PackageWriter::File>;

    void SetUp() override;
    void TearDown() override;

    static PackageWriter::File lua(const std::string& name, const std::string& source);
    static PackageWriter::File bytes(const std::string& extension, const std::string& mask, const std::string& name,
                                     const std::vector<uint8_t>& content);
    // The standard variable files: globals with system.SF_ui_title, an empty locale.
    static Files variableFiles();
    // Writes package number n of the only definition.
    void writePackage(uint8_t number, const Files& files);
    bool buildDatabase();
    // Packages the sources (with the standard variables) and starts the host.
    bool start(const std::vector<std::pair<std::string, std::string>>& sources);

    // Runs a chunk in the host's state; false (with the message in lastError) on error.
    bool exec(const std::string& chunk);
    std::string global(const char* name);

    std::vector<std::string> logTexts() const;
    bool logged(const std::string& text) const;
    size_t loggedCount(const std::string& text) const;
    bool loggedContaining(const std::string& part) const;

    Log log;
    TempFolder folder;
    AppPaths paths;
    FilePackageDBData db{paths};
    PackageDataSource data{db};
    ScriptVariableDatabases variables{db};
    ScriptHost host;
    TimerCoreAPI timers{&host};
    uint32_t sessionFlags = 0;
    std::string lastError;
};

} // namespace qm::test
