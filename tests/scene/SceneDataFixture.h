/*
 * Scene data tests derive from this fixture to get a temporary folder, a log that is current while
 * the test runs, and a database with the context that resource managers need. A test calls build
 * with its files before loading entries.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "resources/FilePackageDBData.h"
#include "core/time/TimeManager.h"
#include "resources/PackageWriter.h"
#include "resources/manager/ResourceContext.h"
#include "support/RecordingSession.h"
#include "support/TempFolder.h"

namespace qm::test {

// A run-time root with one package of scene data files and a database over it.
class SceneDataFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { Log::setCurrent(nullptr); }

    static PackageWriter::File file(const std::string& extension, const std::string& name,
                                    const std::vector<uint8_t>& bytes);
    bool build(const std::vector<PackageWriter::File>& files);
    bool logged(const std::string& text) const;
    bool loggedContaining(const std::string& part) const;

    // Order matters: db is built from paths, and context from db, clocks and session, so each must
    // be declared before its user.
    Log log;
    TempFolder folder;
    AppPaths paths;
    FilePackageDBData db{paths};
    TimeManager clocks;
    RecordingSession session;
    ResourceContext context{db, clocks, session};
};

} // namespace qm::test
