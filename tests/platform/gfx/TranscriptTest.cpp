// What a recording backend keeps of its calls: in memory the frame in progress and the last
// one presented, however many frames run; with a file, nothing.
#include "RecordingFixture.h"
#include "platform/gfx/recording/Transcript.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace qm::gfx::test {
namespace {

std::vector<std::string> copied(std::span<const std::string> lines)
{
    return {lines.begin(), lines.end()};
}

// Frame f: f + 1 draws, then its present.
void playFrame(Transcript& t, int f)
{
    for (int i = 0; i <= f % 5; ++i)
        t.add("draw " + std::to_string(f) + "." + std::to_string(i));
    t.add("present(" + std::to_string(f) + ")");
}

TEST(Transcript, KeepsTheFrameInProgressAndTheLastOnePresented)
{
    Transcript t;
    EXPECT_TRUE(t.lastFrame().empty());
    t.add("createDevice");
    t.add("present(0)");
    EXPECT_EQ(copied(t.lastFrame()), (std::vector<std::string>{"createDevice", "present(0)"}));
    for (int f = 1; f < 10000; ++f)
        playFrame(t, f);
    t.add("draw next");
    const size_t mark = t.count();
    t.add("draw after the mark");
    EXPECT_EQ(t.count(), 40002u); // 2, then f % 5 + 2 for each frame f of 1..9999, then 2
    EXPECT_EQ(copied(t.lastFrame()),
              (std::vector<std::string>{"draw 9999.0", "draw 9999.1", "draw 9999.2", "draw 9999.3", "draw 9999.4",
                                        "present(9999)"}));
    EXPECT_EQ(copied(t.lines()), (std::vector<std::string>{"draw 9999.0", "draw 9999.1", "draw 9999.2", "draw 9999.3",
                                                           "draw 9999.4", "present(9999)", "draw next",
                                                           "draw after the mark"}));
    EXPECT_EQ(copied(t.since(mark)), std::vector<std::string>{"draw after the mark"});
    EXPECT_EQ(t.firstKept(), t.count() - 8);
    EXPECT_EQ(copied(t.since(0)), copied(t.lines())); // what is gone is not given
    t.clear();
    EXPECT_TRUE(t.lines().empty());
    EXPECT_TRUE(t.lastFrame().empty());
    EXPECT_EQ(t.firstKept(), mark + 1);
}

// A frame that never ends (no present) keeps only its newest lines.
TEST(Transcript, AFrameWithoutEndKeepsABoundedNumberOfLines)
{
    Transcript t;
    const size_t total = 3 * Transcript::kKeptLines;
    for (size_t i = 0; i < total; ++i)
        t.add("setRenderState " + std::to_string(i));
    EXPECT_LE(t.lines().size(), Transcript::kKeptLines);
    EXPECT_EQ(t.lines().back(), "setRenderState " + std::to_string(total - 1));
    EXPECT_EQ(t.count(), total);
}

TEST(Transcript, WithAFileNothingIsKept)
{
    qm::test::TempFolder folder;
    Transcript t;
    t.add("before the file");
    ASSERT_TRUE(t.writeTo(folder.native("t.txt")));
    for (int f = 0; f < 3; ++f)
        playFrame(t, f);
    EXPECT_TRUE(t.lines().empty());
    EXPECT_TRUE(t.lastFrame().empty());
    EXPECT_EQ(t.count(), 1u + 2u + 3u + 4u);
    std::ifstream in(folder.native("t.txt"));
    std::vector<std::string> written;
    for (std::string line; std::getline(in, line);)
        written.push_back(line);
    EXPECT_EQ(written, (std::vector<std::string>{"draw 0.0", "present(0)", "draw 1.0", "draw 1.1", "present(1)",
                                                 "draw 2.0", "draw 2.1", "draw 2.2", "present(2)"}));
}

// The device's own present ends a frame.
TEST_F(RecordingFixture, APresentedFrameIsTheTranscriptsLastFrame)
{
    device->setRenderState(RenderState::Lighting, 0);
    ASSERT_EQ(device->present(nullptr, nullptr), Result::Ok);
    ASSERT_EQ(device->present(nullptr, nullptr), Result::Ok);
    device->setRenderState(RenderState::Lighting, 1);
    EXPECT_EQ(copied(factory.transcript().lastFrame()), std::vector<std::string>{"present(null, null) -> OK"});
    EXPECT_EQ(factory.transcript().lines().size(), 2u);
}

} // namespace
} // namespace qm::gfx::test
