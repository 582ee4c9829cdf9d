// The fuzzers' save-state mutator: whatever it does to the state, the file it writes back
// passes the container checks and holds exactly the mutated state behind the same header.
#include "fuzz/support/SaveStateMutator.h"
#include "SessionFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace qm::test {
namespace {

struct Mutation {
    const char* name;
    fuzz::MutateBytes mutate;
    std::vector<uint8_t> expected; // the state after it, from "state-bytes"
};

std::vector<uint8_t> bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

TEST(SaveStateMutator, TheWrittenFileIsWholeAndHoldsTheMutatedState)
{
    const std::vector<Mutation> mutations = {
        {"one byte changed",
         [](uint8_t* data, size_t size, size_t) {
             data[0] = 'S';
             return size;
         },
         bytes("State-bytes")},
        {"grown",
         [](uint8_t* data, size_t size, size_t maxSize) {
             EXPECT_GE(maxSize, size + 100);
             std::memset(data + size, 'x', 100);
             return size + 100;
         },
         bytes("state-bytes" + std::string(100, 'x'))},
        {"emptied", [](uint8_t*, size_t, size_t) { return size_t(0); }, {}},
    };
    const std::vector<uint8_t> original = saveFileBytes(bytes("state-bytes"), 2.5);
    SaveLayout before;
    ASSERT_EQ(checkSaveLayout(original.data(), int32_t(original.size()), before), SaveFault::None);
    for (const Mutation& m : mutations) {
        SCOPED_TRACE(m.name);
        std::vector<uint8_t> file = original;
        file.resize(original.size() + 4096);
        const size_t size = fuzz::mutateSaveState(file.data(), original.size(), file.size(), m.mutate);
        ASSERT_GT(size, 0u);
        file.resize(size);
        SaveLayout layout;
        ASSERT_EQ(checkSaveLayout(file.data(), int32_t(size), layout), SaveFault::None);
        EXPECT_EQ(layout.jpegSize, before.jpegSize);
        EXPECT_EQ(layout.headerValue, 2.5);
        EXPECT_TRUE(std::equal(original.begin(), original.begin() + before.jpegSize, file.begin()));
        MemoryStream state;
        ASSERT_TRUE(unpackSaveState(file.data(), layout, state));
        EXPECT_EQ(bytesOf(state), m.expected);
    }
}

// What is no save file, or a file that would outgrow its bound, is left to the plain mutation.
TEST(SaveStateMutator, RefusesWhatItCannotWriteBackWhole)
{
    // Bytes that do not compress.
    const auto grow = [](uint8_t* data, size_t size, size_t maxSize) {
        uint32_t noise = 1;
        for (size_t i = size; i < maxSize; ++i) {
            noise = noise * 1664525u + 1013904223u;
            data[i] = uint8_t(noise >> 24);
        }
        return maxSize;
    };
    std::vector<uint8_t> file = saveFileBytes(bytes("state-bytes"));
    const std::vector<uint8_t> original = file;
    EXPECT_EQ(fuzz::mutateSaveState(file.data(), file.size(), file.size(), grow), 0u);
    EXPECT_EQ(file, original);
    file.back() ^= 1;
    EXPECT_EQ(fuzz::mutateSaveState(file.data(), file.size(), file.size(), grow), 0u);
}

} // namespace
} // namespace qm::test
