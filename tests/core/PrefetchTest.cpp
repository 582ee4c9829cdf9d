// Asking ahead for cache lines: the addresses are formed as integers, so that asking for the
// lines past a small object's end (or past the end of the address space) forms no pointer
// beyond its object.
#include "core/util/Prefetch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace qm {
namespace {

// In the sanitizer build a pointer formed past the top of the address space stops the
// program, which the death test's child shows as a failure.
TEST(Prefetch, LinesPastTheEndOfAnObjectAreAskedForWithoutFormingPointers)
{
    EXPECT_EXIT(
        {
            prefetchBytes(reinterpret_cast<const void*>(UINTPTR_MAX - 100), 6 * kCacheLine);
            struct Small {
                char bytes[280];
            } small{};
            prefetchBytes(&small, 6 * kCacheLine);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace qm
