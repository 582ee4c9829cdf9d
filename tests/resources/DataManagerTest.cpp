/*
 * Checks how DataManager fills a database from packages, either from all files with one extension
 * or from a single named file. ListDatabase stands in for a real database: it notes the name of
 * each file handed to it and fails on the text "bad". The fixture writes one package, damages its
 * first payload, builds the index and then marks the end of the log, so that newTexts returns just
 * what the test itself caused.
 */
#include "resources/manager/DataManager.h"

#include "PackageFixture.h"
#include "core/stream/MemoryStream.h"

#include <fstream>
#include <iterator>

namespace qm::test {
namespace {

// A database of the group ".tstl"; a file whose text is "bad" fails to parse.
class ListDatabase : public DataManager {
public:
    // A null singleName selects loading by group, any other name selects the single file. The
    // pointer is kept without a copy, so the string must outlive the object.
    ListDatabase(FilePackageDBData& database, const char* singleName) : DataManager(database), single_(singleName) {}

    const char* sourceExtension() override { return ".txt"; }
    const char* dataExtension() override { return ".tstl"; }
    int32_t sourceFolder() override { return 40; }
    const char* description() override { return "Test list"; }
    const char* singleFileExtension() override { return single_ ? ".tsts" : ""; }
    const char* singleFileName() override { return single_ ? single_ : ""; }
    int32_t loadResource(DataStream& stream, const char* name, int32_t) override
    {
        // The name is noted before the text is judged, so a file that fails to parse is still
        // listed. A file missing from the list never reached this method.
        loaded.push_back(name);
        return text(stream) == "bad" ? -1 : 0;
    }
    int32_t readSingleFile(DataStream& stream, const char* name, int32_t) override
    {
        loaded.push_back(name);
        return text(stream) == "bad" ? -1 : 0;
    }
    bool compile(const char*, const char*, const char*, int32_t, int32_t) override { return false; }
    bool initialize() override { return loadFromPackages(0); }
    void release() override {}

    std::vector<std::string> loaded;

private:
    static std::string text(DataStream& stream)
    {
        // Reads as many bytes as the whole stream holds, so the stream has to stand at its start.
        std::string t(size_t(stream.size()), '\0');
        stream.read(t.data(), int32_t(t.size()));
        return t;
    }

    const char* single_;
};

class DataManagerTest : public PackageFixture {
protected:
    void SetUp() override
    {
        PackageFixture::SetUp();
        writeText("data.txt", "[data#.$]\nx.tstl >> [src]\n");
        // "a" is the first payload of the package; its compressed bytes are broken below.
        writePackage("data000.en", 0, 0,
            {file(".tstl", "", "a", std::string(300, 'a')), file(".tstl", "", "b", "bad"),
                file(".tstl", "", "c", "fine"), file(".tsts", "", "whole", "fine"), file(".tsts", "", "broken", "bad")});
        // Must come after the package is written and before the build. The build still succeeds,
        // so the damage shows up only when "a" is loaded.
        breakFirstPayload();
        ASSERT_TRUE(build());
        // Taken after the build, so the build's own messages stay out of newTexts.
        mark = log.recordCount();
    }

    void breakFirstPayload()
    {
        const std::string path = folder.native() + "/data000.en";
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 20u);
        ASSERT_EQ(bytes[0], 1) << "a compressed block";
        // Bytes 0 to 8 are the block's header and stay intact, so the payload is still taken for a
        // compressed block. Overwriting the eight bytes after it makes the decompression itself
        // fail.
        for (size_t i = 9; i < 17; ++i)
            bytes[i] = 0xff;
        writeBytes("data000.en", bytes);
    }

    std::vector<std::string> newTexts() const
    {
        const auto all = logTexts();
        return std::vector<std::string>(all.begin() + long(mark), all.end());
    }

    size_t mark = 0;
};

TEST_F(DataManagerTest, LoadsEveryFileOfTheGroupAndSkipsBrokenOnes)
{
    ListDatabase list(db, nullptr);
    EXPECT_FALSE(list.initialize());
    // "a" fails before loadResource is called, "b" inside it, and "c" is still loaded after both.
    // One failed file makes the result false without stopping the loop.
    EXPECT_EQ(list.loaded, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(newTexts(), (std::vector<std::string>{"Failed decompress memory stream (-3)",
        "Can't decompress memory stream data", "\t\tFailed load resource [package\\a]: READ FAILED",
        "Skip resource [a]", "Can't read resource [b] data"}));
}

TEST_F(DataManagerTest, EmptyGroupLoadsAsAnEmptyDatabase)
{
    class EmptyDatabase : public ListDatabase {
    public:
        using ListDatabase::ListDatabase;
        // No file in the package has this extension, so the group is empty, which counts as
        // success.
        const char* dataExtension() override { return ".none"; }
    };
    EmptyDatabase empty(db, nullptr);
    EXPECT_TRUE(empty.initialize());
    EXPECT_TRUE(empty.loaded.empty());
}

TEST_F(DataManagerTest, SingleFileReplacesTheGroup)
{
    ListDatabase whole(db, "whole");
    EXPECT_TRUE(whole.initialize());
    EXPECT_EQ(whole.loaded, std::vector<std::string>{"whole"});
    EXPECT_TRUE(newTexts().empty());

    // The mark need not move here, since the load above logged nothing.
    ListDatabase missing(db, "missing");
    EXPECT_FALSE(missing.initialize());
    EXPECT_TRUE(missing.loaded.empty()) << "the group is never read";
    EXPECT_EQ(newTexts(), (std::vector<std::string>{"\t\tFailed load resource [missing.tsts] with mask []: NOT FOUND",
        "Expected single file data for package [Test list]", "Can't initialize Test list from single file"}));

    // Moves the mark past the messages of the missing file.
    mark = log.recordCount();
    ListDatabase broken(db, "broken");
    // Called directly instead of through initialize, so the closing "Can't initialize" message of
    // the case above does not appear.
    EXPECT_FALSE(broken.loadSingleFile(0));
    EXPECT_EQ(newTexts(),
        std::vector<std::string>{"Can't read single file data from package [Test list](file [package\\broken])"});
}

} // namespace
} // namespace qm::test
