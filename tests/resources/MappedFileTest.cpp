/*
 * Checks file mapping at two levels: os::MappedFile for where views start and end and what reaches
 * the disk, and FileMapping for the messages it logs when a step fails. The fixture writes one
 * patterned file and one empty file into a temporary folder and makes its own log current. A file
 * has to be open before a view of it can be mapped.
 */
#include "support/TempFolder.h"
#include "core/log/Log.h"
#include "platform/os/MappedFile.h"
#include "resources/FileMapping.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace {

class MappedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::setCurrent(&log);
        // The pattern repeats after 251 bytes, which does not divide 65536, so a view that starts
        // a whole granule too early or too late shows different bytes.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 31 % 251);
        write("data", bytes);
        write("empty", {});
    }
    void TearDown() override { Log::setCurrent(nullptr); }

    void write(const std::string& name, const std::string& content)
    {
        std::ofstream(folder.native() + "/" + name, std::ios::binary) << content;
    }
    std::string lastLog() const { return log.records().empty() ? "" : log.records().back().text; }

    Log log;
    test::TempFolder folder;
    std::string bytes = std::string(200000, '\0');
};

TEST_F(MappedFileTest, ViewsStartOnTheAllocationGranularity)
{
    os::MappedFile file;
    ASSERT_TRUE(file.open(folder.engine("data"), false));
    ASSERT_TRUE(file.mapView(70000, 1000));
    // The view starts on a multiple of 65536, so offset 70000 lies 70000 - 65536 = 4464 bytes into
    // it.
    EXPECT_EQ(file.data() - static_cast<uint8_t*>(file.viewBase()), 4464);
    EXPECT_EQ(file.viewSize(), 1000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 1000), bytes.substr(70000, 1000));
    // The whole rest of the file fits; one byte more does not.
    EXPECT_TRUE(file.mapView(131072, 200000 - 131072));
    EXPECT_FALSE(file.mapView(131072, 200000 - 131072 + 1));
    EXPECT_EQ(file.lastError(), EINVAL);
    // The failed call has also dropped the view mapped just before it.
    EXPECT_EQ(file.data(), nullptr);
    // In 32 bits 0xffffff00 + 0x200 wraps to 0x100, which would pass for a range inside the file.
    EXPECT_FALSE(file.mapView(0xffffff00u, 0x200));
    file.close();
    EXPECT_FALSE(file.mapView(0, 1));
}

TEST_F(MappedFileTest, WritableViewsReachTheFile)
{
    {
        os::MappedFile file;
        ASSERT_TRUE(file.open(folder.engine("data"), true));
        ASSERT_TRUE(file.mapView(65537, 2));
        file.data()[0] = 'x';
        file.data()[1] = 'y';
    }
    // The block above has ended, so the destructor has released the view and the file without a
    // call to close.
    std::ifstream in(folder.native() + "/data", std::ios::binary);
    in.seekg(65537);
    char two[2] = {};
    in.read(two, 2);
    EXPECT_EQ(std::string(two, 2), "xy");
}

TEST_F(MappedFileTest, FailuresAreLogged)
{
    FileMapping mapping;
    EXPECT_FALSE(mapping.mapView(0, 1));
    EXPECT_EQ(lastLog(), "Can't create new map: open mapping file first");
    EXPECT_FALSE(mapping.open(false, folder.engine("missing")));
    EXPECT_EQ(lastLog(), "Cannot open map file [" + folder.engine("missing") + "]");
    EXPECT_FALSE(mapping.open(true, folder.engine("missing")));
    EXPECT_EQ(lastLog(), "Cannot open map file [" + folder.engine("missing") + "] (write mode)");
    EXPECT_FALSE(mapping.open(false, folder.engine("empty")));
    EXPECT_EQ(lastLog(), "Cannot create map for [" + folder.engine("empty") + "], (handle=0x00000000)");
    ASSERT_TRUE(mapping.open(false, folder.engine("data")));
    // The range ends at 200001, one byte past the file, and the 22 expected below is EINVAL on
    // Linux.
    EXPECT_FALSE(mapping.mapView(199999, 2));
    EXPECT_EQ(lastLog().rfind("Cannot open file map at 0x", 0), 0u);
    EXPECT_EQ(lastLog().substr(lastLog().size() - 10), ", ERROR=22");
}

} // namespace
} // namespace qm
