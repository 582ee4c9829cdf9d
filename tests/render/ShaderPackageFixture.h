#pragma once

#include "core/paths/AppPaths.h"
#include "render/shader/ShaderSet.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::test {

// A shader set whose executable's folder is a temporary folder; the package there is the
// one built beside the program or one made by qm-shaderpack with the given options, from
// the templates or from the full package.
class ShaderPackageFixture : public ::testing::Test {
protected:
    ShaderPackageFixture()
    {
        paths.setupFor(folder.engine("quenmire.exe"), "");
        setupLines_ = log.texts().size();
    }

    // Copies the full package built beside the program.
    void installFullPackage();
    // Runs qm-shaderpack with the options into the folder.
    void buildPackage(const std::string& options);
    // The same from the full package's entries: what the templates would give, without
    // assembling every variant again.
    void repackFullPackage(const std::string& options);
    // The package's path as the engine spells it in messages.
    std::string packagePath() const;
    // Log texts after the fixture's set-up.
    std::vector<std::string> newTexts() const;
    // Log texts from the first one that equals `first` on.
    std::vector<std::string> textsFrom(const std::string& first) const;

    TempFolder folder;
    AppPaths paths;
    LogCapture log;
    ShaderSet set{paths};

private:
    void pack(const std::string& arguments);

    size_t setupLines_ = 0;
};

} // namespace qm::test
