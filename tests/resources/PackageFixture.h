#pragma once

#include "support/TempFolder.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::test {

// A run-time root in a temporary folder with the executable, data.txt and packages
// made by PackageWriter, and a database over it. Each test has its own log.
class PackageFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { Log::setCurrent(nullptr); }

    static PackageWriter::File file(const std::string& extension, const std::string& mask, const std::string& name,
                                    const std::string& content, int64_t stamp = 0, bool compress = true);
    void writeText(const std::string& relative, const std::string& text);
    void writeBytes(const std::string& relative, const std::vector<uint8_t>& bytes);
    void writePackage(const std::string& relative, uint8_t definition, uint8_t number,
                      const std::vector<PackageWriter::File>& files);
    bool build();
    std::string load(const std::string& extension, const std::string& name, const std::string& mask = "");

    std::vector<std::string> logTexts() const;
    bool logged(const std::string& text) const;
    std::string enginePath(const std::string& relative) const { return folder.engine(relative); }

    Log log;
    TempFolder folder;
    AppPaths paths;
    FilePackageDBData db{paths};
};

} // namespace qm::test
