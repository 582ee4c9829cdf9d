/*
 * Gives the package tests a temporary run-time root and the helpers to fill it, build the database
 * and read files back. A test writes data.txt and its packages first, then calls build, and after
 * that looks at the database or the log. The log, the folder, the paths and the database are
 * members, so they last for one test and are shared by its helpers.
 */
#include "PackageFixture.h"

#include "core/stream/MemoryStream.h"

#include <algorithm>
#include <fstream>

namespace qm::test {

void PackageFixture::SetUp()
{
    Log::setCurrent(&log);
    ASSERT_FALSE(folder.native().empty());
    ASSERT_EQ(paths.setupFor(folder.engine("game.exe"), folder.engine("appdata")), AppPaths::kLaunchMode);
}

PackageWriter::File PackageFixture::file(const std::string& extension, const std::string& mask,
                                         const std::string& name, const std::string& content, int64_t stamp,
                                         bool compress)
{
    return {extension, mask, name, std::vector<uint8_t>(content.begin(), content.end()), stamp, compress};
}

void PackageFixture::writeText(const std::string& relative, const std::string& text)
{
    writeBytes(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

void PackageFixture::writeBytes(const std::string& relative, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(folder.native() + "/" + relative, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void PackageFixture::writePackage(const std::string& relative, uint8_t definition, uint8_t number,
                                  const std::vector<PackageWriter::File>& files)
{
    // A failed assertion leaves this helper but not the test that called it, which runs on with
    // the failure recorded.
    PackageWriter writer(definition, number);
    for (const auto& f : files)
        ASSERT_TRUE(writer.add(f));
    ASSERT_TRUE(writer.save(folder.engine(relative)));
}

bool PackageFixture::build()
{
    // The root is found when the table is filled, so data.txt must exist by now.
    paths.setupFor(folder.engine("game.exe"), folder.engine("appdata"));
    return db.build();
}

std::string PackageFixture::load(const std::string& extension, const std::string& name, const std::string& mask)
{
    MemoryStream stream;
    // A failed load becomes a text that the caller's comparison then prints, so content packed by
    // a test should not be this same string.
    if (!db.findAndLoad(extension, name, mask, stream))
        return "(failed)";
    return std::string(reinterpret_cast<const char*>(stream.data()), size_t(stream.size()));
}

std::vector<std::string> PackageFixture::logTexts() const
{
    std::vector<std::string> texts;
    for (const LogRecord& record : log.records())
        texts.push_back(record.text);
    return texts;
}

// Looks for the whole text anywhere in the log, whatever the order. Messages from earlier steps
// count too, so a test that needs a fresh answer clears the log first.
bool PackageFixture::logged(const std::string& text) const
{
    const auto texts = logTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace qm::test
