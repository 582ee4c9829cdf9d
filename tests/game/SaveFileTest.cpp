/*
 * Builds save files in memory and checks what the writer lays down and what the reader accepts or
 * refuses. A file is a JPEG of n bytes, a marker, an 8-byte header value, a packed session block,
 * and a 12-byte trailer that holds n between two more markers. The plain tests stay in memory. The
 * SaveRestore tests put files in a temporary folder, go through SaveGame, and judge the outcome by
 * kStateOk, the log texts and the calls the fake hooks record.
 */
#include "SessionFixture.h"

#include "core/paths/AppPaths.h"
#include "core/stream/StreamWriter.h"
#include "render/image/ImageCodecs.h"
#include "support/Fifo.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace qm::test {
namespace {

// Spelled out in file order, so the layout test checks the bytes themselves and does not lean on
// kSaveMagic.
constexpr uint8_t kMagic[4] = {0x04, 0xDE, 0x70, 0x9A};

std::vector<uint8_t> sessionBlock(const SaveGame& source)
{
    // The cast lets callers pass a const reference although writeState is called on a non-const
    // object; the sessions passed in are not themselves const.
    MemoryStream block;
    const_cast<SaveGame&>(source).writeState(block);
    return bytesOf(block);
}

void writeNative(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so it is flushed and closed when the statement ends and the file
    // is complete before a test opens it. An existing file is replaced.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The session block as the format's table gives it, field by field.
TEST(SaveFile, SessionBlockGoldenBytes)
{
    SaveGame session;
    session.onProgress = "p";
    session.onFinishProgress = "done";
    // A text is a 4-byte little-endian length and then its characters without a terminator: the
    // scene name takes 4 + 8 bytes, an empty handler name 4, and the whole block 45.
    const std::vector<uint8_t> expected = {
        0, 0, 0, 0, 0, 0, 0, 0,                   // header value 0.0
        0xFF, 0xFF, 0xFF, 0xFF,                   // current index -1
        8, 0, 0, 0, 'm', 'a', 'i', 'n', 'm', 'e', 'n', 'u', // scene name
        1, 0, 0, 0, 'p',                          // onProgress
        0, 0, 0, 0,                               // onStartProgress
        4, 0, 0, 0, 'd', 'o', 'n', 'e',           // onFinishProgress
        0, 0, 0, 0,                               // no scene ids
    };
    EXPECT_EQ(sessionBlock(session), expected);

    SaveGame back;
    MemoryStream stream(expected.data(), int32_t(expected.size()));
    // The result has to equal the full 45 bytes, so a reader that skips or misses a field at the
    // end fails here.
    EXPECT_EQ(back.readState(stream), int32_t(expected.size()));
    EXPECT_EQ(back.onProgress, "p");
    EXPECT_EQ(back.onFinishProgress, "done");
    EXPECT_EQ(back.sceneName(), "mainmenu");
    EXPECT_EQ(back.progress(), 0.0f);
}

// A block with a header value, a current scene and its ids, read and written back as it was.
TEST(SaveFile, SessionBlockReadsAndWritesBackByteForByte)
{
    // Numbers are little-endian: 268 is 0x10C and lies as 0C 01 00 00, and the double 2.5 ends in
    // 04 40.
    const std::vector<uint8_t> saved = {
        0, 0, 0, 0, 0, 0, 0x04, 0x40,                                 // header value 2.5
        1, 0, 0, 0,                                                   // current index 1
        4, 0, 0, 0, 'h', 'a', 'l', 'l',                               // scene name
        0, 0, 0, 0,                                                   // onProgress
        5, 0, 0, 0, 's', 't', 'a', 'r', 't',                          // onStartProgress
        0, 0, 0, 0,                                                   // onFinishProgress
        2, 0, 0, 0, 5, 0, 0, 0, 0x0C, 0x01, 0, 0,                     // scene ids 5 and 268
    };
    SaveGame session;
    MemoryStream in(saved.data(), int32_t(saved.size()));
    ASSERT_EQ(session.readState(in), int32_t(saved.size()));
    EXPECT_EQ(session.sceneName(), "hall");
    EXPECT_EQ(session.onStartProgress, "start");
    // The header value, the current index and the scene ids have no check of their own above;
    // comparing the rewritten bytes covers them.
    EXPECT_EQ(sessionBlock(session), saved);
}

TEST(SaveFile, LayoutOfAWrittenFile)
{
    SaveGame session;
    const std::vector<uint8_t> state = sessionBlock(session);
    const std::vector<uint8_t> file = saveFileBytes(state, 2.5);
    const size_t size = file.size();
    ASSERT_GE(size, 1024u);
    // FF D8 opens any JPEG, so an image viewer can show the save as a picture.
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);
    // The trailer fills the last 12 bytes, marker, n, marker, which puts n at size - 8. Everything
    // else is found from n.
    const uint32_t n = u32At(file, size - 8);
    EXPECT_TRUE(std::equal(kMagic, kMagic + 4, file.end() - 12));
    EXPECT_TRUE(std::equal(kMagic, kMagic + 4, file.end() - 4));
    EXPECT_TRUE(std::equal(kMagic, kMagic + 4, file.begin() + n));
    double value = 0.0;
    // Copied rather than read through a pointer, because n + 4 need not be aligned for a double.
    std::memcpy(&value, file.data() + n + 4, 8);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(file[n + 12], 1); // zlib
    const uint32_t stored = u32At(file, n + 13);
    EXPECT_EQ(u32At(file, n + 17), state.size());
    // The 21 bytes are marker 4, header value 8, method 1, stored size 4 and unpacked size 4; the
    // stored bytes and the 12-byte trailer must then end exactly at the file's end.
    EXPECT_EQ(n + 21 + stored + 12, size);

    ImageBuffer picture;
    // The decoder is given only the first n bytes, which shows that n really bounds a complete
    // picture.
    ASSERT_TRUE(loadImageFromMemory(n, picture, file.data(), false));
    EXPECT_EQ(picture.width(), 240);
    EXPECT_EQ(picture.height(), 180);

    SaveLayout layout;
    ASSERT_EQ(checkSaveLayout(file.data(), int32_t(size), layout), SaveFault::None);
    MemoryStream unpacked;
    ASSERT_TRUE(unpackSaveState(file.data(), layout, unpacked));
    EXPECT_EQ(bytesOf(unpacked), state);
}

// A black frame encodes to a few hundred bytes: the save is padded inside its JPEG so the
// reader, which refuses files under 1,024 bytes, still takes it.
TEST(SaveFile, ADarkFrameStillMakesAReadableSave)
{
    SaveHeader header;
    // Height comes before width in this call: the picture read back below is 240 wide.
    header.screenshot.setSize(false, 180, 240);
    MemoryStream file;
    MemoryStream state;
    state.write("state", 5);
    // The three parts are appended to one stream and must go in this order, since a reader looks
    // for the trailer at the very end.
    ASSERT_GT(writeSaveHeader(file, header), 0);
    ASSERT_GT(writeSaveBlock(file, state), 0);
    ASSERT_GT(writeSaveTrailer(file, header), 0);
    ASSERT_GE(file.size(), kSaveMinSize);
    SaveLayout layout;
    EXPECT_EQ(checkSaveLayout(file.data(), file.size(), layout), SaveFault::None);
    // A second stream over the same bytes reads from the start, while the first one stands behind
    // what it has just written.
    MemoryStream view(file.data(), file.size());
    SaveHeader back;
    ASSERT_GT(readSaveHeader(view, back), 0);
    EXPECT_EQ(back.screenshot.width(), 240);
    EXPECT_EQ(back.screenshot.pixels()[0], 0);
}

// Gives each test its own folder, log, paths and session, so neither files nor messages carry over
// from one test to the next.
class SaveRestore : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without its save folder
    // resolved.
    void SetUp() override
    {
        ASSERT_EQ(paths.setupFor(folder.engine("game\\game.exe"), folder.engine("appdata")), 10);
        session.attachHooks(hooks);
        session.attachPaths(paths);
        // A restore is admitted silently from a queued call. Without the flag the log could also
        // hold the message about using a delayed call, and the tests compare log texts exactly.
        session.flags |= SaveGame::kInQueuedCall;
    }

    // The path in the engine's form, as log messages print it; nativeSave converts it for the file
    // system.
    std::string saveFolder() const { return paths.get(AppPaths::kUserSaveFolder); }
    std::string nativeSave(const std::string& name) const
    {
        // The folder is made on demand so that writeNative can open a file in it; doing this again
        // for an existing folder is harmless.
        std::filesystem::create_directories(os::toNativePath(saveFolder()));
        return os::toNativePath(saveFolder()) + "/" + name + ".jpg";
    }

    // Restores the file from its absolute path; the last log text.
    std::string restore(const std::vector<uint8_t>& bytes)
    {
        // Each restore overwrites the same file, so the path in the expected messages stays the
        // same for every case.
        writeNative(folder.native("case.jpg"), bytes);
        session.loadGame(folder.engine("case.jpg").c_str());
        return log.texts().empty() ? std::string() : log.texts().back();
    }

    // Members are built from top to bottom, and hooks is constructed from session, so session has
    // to stay above it.
    TempFolder folder;
    LogCapture log;
    AppPaths paths;
    SaveGame session;
    FakeSessionHooks hooks{session};
};

// A session block with the given header value and onProgress handler name.
std::vector<uint8_t> stateWithHandler(size_t length, double headerValue = 0.0)
{
    MemoryStream state;
    StreamWriter writer(state);
    uint64_t bits = 0;
    // The writer takes the double as its 64 raw bits.
    std::memcpy(&bits, &headerValue, sizeof bits);
    writer.u64(bits).i32(-1).lengthPrefixedString("s").lengthPrefixedString(std::string(length, 'h'));
    // The zeros are two empty handler names and a scene id count of 0. The count is therefore the
    // last 4 bytes of the block, which a test below relies on.
    writer.u32(0).u32(0).u32(0);
    return bytesOf(state);
}

TEST_F(SaveRestore, MalformedFilesGiveTheirMessageAndTheGameGoesOn)
{
    const std::vector<uint8_t> good = saveFileBytes(sessionBlock(session));
    const size_t size = good.size();
    const uint32_t n = u32At(good, size - 8);
    const std::string path = folder.engine("case.jpg");
    // The message shows how far a restore got: broken for the trailer and header, noData for the
    // packed block, noState when the unpacked session is refused.
    const std::string broken = "Can't load game header [" + path + "]: Save file is broken";
    const std::string noData = "Can't read save data";
    const std::string noState = "Fail to load game from file [" + path + "]";

    // One byte under the minimum, with n = 4: the markers at 4, 1011 and 1019 all agree with the
    // trailer.
    std::vector<uint8_t> tooShort(1023, 0);
    putU32(tooShort, 4, kSaveMagic);
    putU32(tooShort, 1023 - 12, kSaveMagic);
    putU32(tooShort, 1023 - 8, 4);
    putU32(tooShort, 1023 - 4, kSaveMagic);
    std::vector<uint8_t> trailerOff = good;
    trailerOff[size - 1] ^= 1;
    std::vector<uint8_t> nBeyond = good;
    // Four marker bytes starting at size - 3 would end one byte past the file; size - 4 is the
    // last offset where they fit.
    putU32(nBeyond, size - 8, uint32_t(size - 3));
    std::vector<uint8_t> sizeDisagrees = good;
    putU32(sizeDisagrees, n + 13, u32At(good, n + 13) + 1);
    // Keeps the picture, marker and header value, then adds a trailer straight after them: the
    // header still reads, but no block follows.
    std::vector<uint8_t> bareTrailer(good.begin(), good.begin() + n + 12);
    for (uint32_t word : {kSaveMagic, n, kSaveMagic})
        for (int i = 0; i < 4; ++i)
            bareTrailer.push_back(uint8_t(word >> (8 * i)));
    std::vector<uint8_t> overCap = good;
    putU32(overCap, n + 17, MemoryStream::kMaxUnpackedSize + 1);
    std::vector<uint8_t> wrongLength = good;
    // The packed bytes are intact and the claimed length is off by one, so the mismatch shows only
    // against what they inflate to.
    putU32(wrongLength, n + 17, u32At(good, n + 17) + 1);
    std::vector<uint8_t> unknownMethod = good;
    unknownMethod[n + 12] = 2;
    std::vector<uint8_t> longText = saveFileBytes(stateWithHandler(2048));
    std::vector<uint8_t> manyIds = stateWithHandler(1);
    // A count of 1000 asks for 4,000 bytes of ids where none are left.
    putU32(manyIds, manyIds.size() - 4, 1000);
    const std::vector<uint8_t> idsBeyond = saveFileBytes(manyIds);

    // The table holds references, so the vectors and messages above must outlive it, and a message
    // can be recognised by its address.
    const struct {
        const char* what;
        const std::vector<uint8_t>& bytes;
        const std::string& message;
    } cases[] = {
        {"1,023 bytes with a good trailer", tooShort, broken},
        {"trailer off by one", trailerOff, broken},
        {"N beyond size - 4", nBeyond, broken},
        {"stored size disagrees with the file", sizeDisagrees, noData},
        {"JPEG with a bare trailer", bareTrailer, noData},
        {"unpacked size above the cap", overCap, noData},
        {"inflated length differs", wrongLength, noData},
        {"unknown method", unknownMethod, noData},
        {"session text of 2048", longText, noState},
        {"scene ids beyond the bytes left", idsBeyond, noState},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before each case, so finding it clear afterwards proves that this restore cleared
        // it.
        session.flags |= SaveGame::kStateOk;
        hooks.calls.clear();
        EXPECT_EQ(restore(c.bytes), c.message);
        EXPECT_FALSE(session.flags & SaveGame::kStateOk);
        EXPECT_FALSE(session.loading());
        EXPECT_FALSE(hooks.scriptsDisabled);
        const bool readState = std::find(hooks.calls.begin(), hooks.calls.end(), "read state") != hooks.calls.end();
        // The session is asked to read its state only once the block has unpacked, which among
        // these cases happens just for the two that expect noState.
        EXPECT_EQ(readState, &c.message == &noState);
    }
    EXPECT_EQ(session.headerValue(), 0.0);
}

TEST_F(SaveRestore, BareNameReadsTheUserSaveFolderAndTakesTheHeaderValue)
{
    const std::vector<uint8_t> file = saveFileBytes(stateWithHandler(3, 7.0), 7.0);
    writeNative(nativeSave("slot1"), file);
    // The file is slot1.jpg: the lookup ignores case, while the success message keeps the caller's
    // spelling.
    session.loadGame("Slot1");
    EXPECT_TRUE(session.flags & SaveGame::kStateOk);
    EXPECT_EQ(session.headerValue(), 7.0);
    EXPECT_EQ(session.onProgress, "hhh");
    EXPECT_EQ(log.texts().back(), "----------------------------------- SUCCESS LOADED GAME [Slot1] "
                                  "---------------------------------------------");
    EXPECT_EQ(hooks.calls.back(), "loaded");

    session.loadGame("missing");
    EXPECT_FALSE(session.flags & SaveGame::kStateOk);
    EXPECT_EQ(log.texts().back(), "Fail to open save file [" + saveFolder() + "\\missing.jpg]");
}

// A saved game was saved running: its loading run ends without the physics step that settles
// a freshly loaded scene, which would move it on from where it was saved.
TEST_F(SaveRestore, ARestoredGameIsNotSteppedWhenItsLoadingEnds)
{
    writeNative(nativeSave("slot1"), saveFileBytes(sessionBlock(session)));
    // Plays a whole loading run from inside the restore, as loading the saved scene would.
    hooks.onReadState = [&] {
        session.startProgress();
        session.finishProgress();
    };
    session.loadGame("slot1");
    EXPECT_TRUE(session.flags & SaveGame::kStateOk);
    EXPECT_EQ(hooks.loadingSteps, 0);
    // A later run outside a restore is stepped again, so the exemption does not outlast the
    // restored game's own run.
    session.startProgress();
    session.finishProgress();
    EXPECT_EQ(hooks.loadingSteps, 1);
}

TEST_F(SaveRestore, SaveWithoutASceneIsRefused)
{
    EXPECT_FALSE(session.save("slot1"));
    EXPECT_EQ(log.texts().back(), "Fail to save game data");
    EXPECT_FALSE(std::filesystem::exists(nativeSave("slot1")));
}

// A FIFO among the saves: the listing skips it with a message and a restore by its name fails
// to open it; neither waits for a writer at its other end.
TEST_F(SaveRestore, AFifoInTheSaveFolderIsNeitherListedNorRestored)
{
    writeNative(nativeSave("slot1"), saveFileBytes(sessionBlock(session)));
    Fifo fifo(nativeSave("fifo"));
    ASSERT_TRUE(fifo.created());
    // Opening a FIFO for reading normally blocks until a writer appears, so both calls run under a
    // guard that notices if they do not return.
    EXPECT_TRUE(fifo.endsByItself([&] {
        session.buildListing();
        session.loadGame("fifo");
    }));
    ASSERT_EQ(session.listing().count(), 1);
    EXPECT_EQ(session.listing().at(0).name, "slot1");
    const std::string path = saveFolder() + "\\fifo.jpg";
    const std::vector<std::string> texts = log.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Ignore save file [" + path + "]: not a regular file"), texts.end());
    EXPECT_EQ(texts.back(), "Fail to open save file [" + path + "]");
    EXPECT_FALSE(session.flags & SaveGame::kStateOk);
}

// The listing offers only what restore and delete accept: a name too long for them, or one the
// game's code page cannot hold, is left out with a message, and every listed name restores
// and deletes.
TEST_F(SaveRestore, TheListingOffersOnlyNamesRestoreAndDeleteAccept)
{
    const std::vector<uint8_t> file = saveFileBytes(sessionBlock(session));
    // 123 and 124 characters lie on either side of the limit.
    const std::string fits(123, 'c');
    const std::string tooLong(124, 'l');
    writeNative(nativeSave(fits), file);
    writeNative(nativeSave(tooLong), file);
    // Six UTF-8 bytes make two letters, and the log shows one question mark for each.
    writeNative(nativeSave("disk_\xE5\xAD\x98\xE6\xA1\xA3"), file); // two CJK letters
    writeNative(nativeSave("\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0"), file); // Cyrillic, held by the code page

    session.buildListing();
    std::vector<std::string> listed;
    for (int32_t i = 0; i < session.listing().count(); ++i)
        listed.push_back(session.listing().at(i).name);
    // The listing goes by file time first, and these files are written moments apart, so the names
    // are sorted before comparing. The Cyrillic name comes back as four code page bytes, one per
    // letter.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{fits, "\xE8\xE3\xF0\xE0"}));
    const std::vector<std::string> texts = log.texts();
    for (const std::string& line : {"Ignore save file [" + saveFolder() + "\\" + tooLong +
                                        ".jpg]: name longer than 123 characters",
                                    "Ignore save file [" + saveFolder() +
                                        "\\disk_??.jpg]: its name has characters the game's code page lacks"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;

    // The names are copies, so the loop is not disturbed when deleteSave rebuilds the session's
    // listing.
    for (const std::string& name : listed) {
        SCOPED_TRACE(name);
        session.flags &= ~SaveGame::kStateOk;
        session.loadGame(name.c_str());
        EXPECT_TRUE(session.flags & SaveGame::kStateOk);
        EXPECT_TRUE(session.deleteSave(name.c_str()));
    }
    EXPECT_EQ(session.listing().count(), 0);
}

// A restore reads the trailer and the lengths before anything else: a file of 2 GB, or one past
// what a stream addresses, is refused at once without being read whole, also when its trailer
// holds a picture's size far beyond any save's.
TEST_F(SaveRestore, AHugeFileIsRefusedFromItsTrailerWithoutBeingRead)
{
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const std::vector<uint8_t> good = saveFileBytes(sessionBlock(session));
    // The first size still fits a signed 32-bit integer, whose limit is 2,147,483,647; the second
    // does not.
    for (const uint64_t size : {2000000000ull, 3000000000ull}) {
        SCOPED_TRACE(size);
        const std::string path = folder.native("big.jpg");
        writeNative(path, good); // a save's picture and magic number at the start, holes after
        // Growing the file leaves a hole that reads as zeros, so its last 12 bytes are no trailer.
        ASSERT_EQ(::truncate(path.c_str(), off_t(size)), 0);
        session.loadGame(folder.engine("big.jpg").c_str());
        EXPECT_EQ(log.texts().back(), "Can't load game header [" + folder.engine("big.jpg") + "]: Save file is broken");
        // A valid trailer at the end, the JPEG size pointing into the holes.
        const std::vector<uint8_t> tail = {0x04, 0xDE, 0x70, 0x9A, 0, 0, 0, 0, 0x04, 0xDE, 0x70, 0x9A};
        std::vector<uint8_t> trailer = tail;
        // For the first size n is 1,000,000,000, or 0x3B9ACA00, stored as 00 CA 9A 3B.
        const uint32_t n = uint32_t(size / 2);
        for (int i = 0; i < 4; ++i)
            trailer[4 + size_t(i)] = uint8_t(n >> (8 * i));
        // Opening for both reading and writing keeps the content; a plain output stream would
        // empty the file.
        std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(std::streamoff(size - 12));
        out.write(reinterpret_cast<const char*>(trailer.data()), 12);
        out.seekp(std::streamoff(n));
        // Puts the marker at n as well, so that it agrees with the trailer.
        out.write(reinterpret_cast<const char*>(tail.data()), 4);
        out.close();
        session.loadGame(folder.engine("big.jpg").c_str());
        EXPECT_FALSE(session.flags & SaveGame::kStateOk);
        EXPECT_EQ(hooks.calls.end(), std::find(hooks.calls.begin(), hooks.calls.end(), "read state"));
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is a high-water mark, so even a buffer already freed would show; the allowance of
    // 256 MB is far below either file's size.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "peak resident kB grew";
}

TEST_F(SaveRestore, NamesAreOneComponentAndKeepTheirDots)
{
    for (const char* name : {"", ".", "..", "a/b", "a\\b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(session.deleteSave(name));
        // A refused name is printed bare, whereas a valid name without a file is reported with its
        // full path, as below.
        EXPECT_EQ(log.texts().back(), std::string("Can't find save file [") + name + "]");
    }
    const std::vector<uint8_t> file = saveFileBytes(sessionBlock(session));
    // The names differ only after their dot, so taking that part for an extension would mix them
    // up.
    writeNative(nativeSave("chapter1.1"), file);
    writeNative(nativeSave("chapter1.2"), file);
    EXPECT_TRUE(session.deleteSave("chapter1.1"));
    EXPECT_FALSE(std::filesystem::exists(nativeSave("chapter1.1")));
    ASSERT_EQ(session.listing().count(), 1);
    EXPECT_EQ(session.listing().at(0).name, "chapter1.2");

    // The folder now holds two saves, so a listing still at 1 shows that the failed delete left it
    // alone.
    writeNative(nativeSave("later"), file);
    EXPECT_FALSE(session.deleteSave("chapter1.1"));
    EXPECT_EQ(log.texts().back(), "Can't find save file [" + saveFolder() + "\\chapter1.1.jpg]");
    EXPECT_EQ(session.listing().count(), 1); // not rebuilt
}

} // namespace
} // namespace qm::test
