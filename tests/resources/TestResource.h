/*
 * Supplies a scripted resource and a fixture, so that tests choose by name how loading goes.
 * readHeader creates the TestResource and hands it to the entry; the later steps run on that
 * object and leave notes in one shared journal. The fixture writes the packages, builds the
 * database over them and gives the entries a context made of database, clocks and session.
 */
#pragma once

#include "PackageFixture.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "resources/manager/ResourceEntry.h"
#include "resources/manager/ResourceUser.h"
#include "support/RecordingSession.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm::test {

// A test-only resource kind: the header file's text is the header, the data file's
// text the data. Texts "bad" fail, "none" create nothing, "throw" throw; a header
// "noalloc" fails allocation. Every step is noted in the journal.
struct TestResource {
    // Static, so the notes outlive the objects that made them; SetUp empties it for each test.
    static inline std::vector<std::string> journal;
    static constexpr ResourceKind kKind = {"TestDataManager", "TestResource", 2, 8, false, "test data", "test",
        ".tsth", "", ".tstd", "", "Test database", ""};
    // The data extension is empty, so entries of this kind have no data file to read.
    static constexpr ResourceKind kHeaderOnlyKind = {"TestDataManager", "TestResource", 17, 17, false, "test header",
        "header", ".tsth", "", "", "", "Test database", ""};

    static std::string text(DataStream& stream)
    {
        // Takes what is left from the current position; a stream that stands at its end gives an
        // empty text.
        std::string t(size_t(stream.remaining()), '\0');
        stream.read(t.data(), int32_t(t.size()));
        return t;
    }

    static int32_t readHeader(DataStream& stream, ResourceEntry<TestResource>& entry)
    {
        const std::string header = text(stream);
        if (header == "throw")
            throw std::runtime_error("broken header");
        // Set before the result is known: bad leaves an object behind along with its -1, and none
        // answers 4 with no object at all.
        if (header != "none")
            entry.setData(std::make_unique<TestResource>(header));
        return header == "bad" ? -1 : int32_t(header.size());
    }

    explicit TestResource(std::string h) : header(std::move(h)) {}

    int32_t readData(DataStream& stream, const char* name)
    {
        data = text(stream);
        // Thrown before the journal line, so a throwing read leaves no note while a bad one does.
        if (data == "throw")
            throw std::runtime_error("broken data");
        journal.push_back(std::string("read ") + name);
        return data == "bad" ? -1 : int32_t(data.size());
    }
    bool allocate(const char* name)
    {
        journal.push_back(std::string("allocate ") + name);
        return header != "noalloc";
    }
    // Notes the header text, not the entry's name. The packaged headers repeat their name, but an
    // entry called given whose header reads inline is noted as inline here.
    void deallocate() { journal.push_back("deallocate " + header); }
    void freeData()
    {
        journal.push_back("free " + header);
        data.clear();
    }
    void releaseObjects() { journal.push_back("release " + header); }

    std::string header;
    std::string data;
};

class TestUser : public ResourceUser {
public:
    explicit TestUser(std::string name) : name_(std::move(name)) {}
    const char* resourceUserName() const override { return name_.c_str(); }

private:
    std::string name_;
};

// Packages holding test resources, a database over them and the services entries use.
class ResourceFixture : public PackageFixture {
protected:
    void SetUp() override
    {
        PackageFixture::SetUp();
        TestResource::journal.clear();
        writeText("data.txt", "[data#.$]\nx.tsth >> [src]\n");
        // tree has a header here and no .tstd, so its header loads and its data lookup fails.
        writePackage("data000.en", 0, 0,
            {file(".tsth", "", "hero", "hero"), file(".tstd", "", "hero", "hero data"), file(".tsth", "", "tree", "tree"),
                file(".tsth", "", "bad", "bad"), file(".tsth", "", "none", "none"), file(".tsth", "", "throw", "throw"),
                file(".tsth", "", "badData", "badData"), file(".tstd", "", "badData", "bad"),
                file(".tsth", "", "throwData", "throwData"), file(".tstd", "", "throwData", "throw"),
                file(".tsth", "", "noalloc", "noalloc"), file(".tstd", "", "noalloc", "x")});
        ASSERT_TRUE(build());
        // Values other than zero, so that worldClockRestarted can see the reset.
        clocks.world().frequency = 1;
        clocks.world().delta = 0.5;
        // Comes last, so the texts logged while building stay out of newTexts.
        mark = log.recordCount();
    }

    // The log texts since the fixture was built.
    std::vector<std::string> newTexts() const
    {
        // mark counts log records and serves here as an index into the texts. It is not moved, so
        // a second call gives the same texts again unless forgetTexts comes between.
        const std::vector<std::string> all = logTexts();
        return std::vector<std::string>(all.begin() + long(mark), all.end());
    }
    void forgetTexts() { mark = log.recordCount(); }
    bool worldClockRestarted() const { return clocks.world().frequency == 0 && clocks.world().delta == 0.0; }

    TimeManager clocks;
    RecordingSession session;
    // Has to stay below clocks and session, because members are initialized in the order of their
    // declaration.
    ResourceContext context{db, clocks, session};
    size_t mark = 0;
};

} // namespace qm::test
