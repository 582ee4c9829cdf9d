/*
 * The setup writes the data.txt that describes the packages and starts the paths on the temporary
 * folder. After that, build packs the given files and builds the database, and the log helpers
 * search what the code under test has reported.
 */
#include "SceneDataFixture.h"

#include <fstream>

namespace qm::test {

void SceneDataFixture::SetUp()
{
    Log::setCurrent(&log);
    ASSERT_FALSE(folder.native().empty());
    std::ofstream(folder.native() + "/data.txt") << "[scene#.pak]\nscene.ms4 >> scenes\\*.txt\n";
    ASSERT_EQ(paths.setupFor(folder.engine("game.exe"), folder.engine("appdata")), AppPaths::kLaunchMode);
}

PackageWriter::File SceneDataFixture::file(const std::string& extension, const std::string& name,
                                           const std::vector<uint8_t>& bytes)
{
    return {extension, "", name, bytes, 0, true};
}

bool SceneDataFixture::build(const std::vector<PackageWriter::File>& files)
{
    PackageWriter writer(0, 0);
    // The first file the writer refuses ends the build before anything is saved.
    for (const auto& f : files)
        if (!writer.add(f))
            return false;
    // The package has to be on disk before the database is built, so a failed save skips that
    // step.
    return writer.save(folder.engine("scene000.pak")) && db.build();
}

bool SceneDataFixture::logged(const std::string& text) const
{
    for (const LogRecord& record : log.records())
        if (record.text == text)
            return true;
    return false;
}

bool SceneDataFixture::loggedContaining(const std::string& part) const
{
    for (const LogRecord& record : log.records())
        if (record.text.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace qm::test
