#include "platform/mmap/MappedMemory.h"
#include "platform/errors/WinError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace korr::platform;

namespace {

struct FreeBlock
{
    void operator()(void* p) const { std::free(p); }
};

} // namespace

TEST(MappedMemory, LargePageAdviceLeavesTheBytesAndNeedsAnAlignedRange)
{
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    const std::unique_ptr<unsigned char[], FreeBlock> block(
        static_cast<unsigned char*>(std::aligned_alloc(kHugePage, 2 * kHugePage)));
    ASSERT_TRUE(block);
    for (std::size_t i = 0; i < 2 * kHugePage; i += 4093)
        block[i] = static_cast<unsigned char>(i * 7);
    // Accepted or not (a kernel without huge pages declines), the bytes stay.
    adviseLargePages(block.get(), 2 * kHugePage);
    for (std::size_t i = 0; i < 2 * kHugePage; i += 4093)
        ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7)) << i;

    // A base inside a page is declined on every kernel.
    EXPECT_FALSE(adviseLargePages(block.get() + 1, kHugePage));
    EXPECT_EQ(lastError(), ERROR_INVALID_PARAMETER);
}

TEST(MappedMemory, ScatteredReadAdviceLeavesTheBytesAndNeedsAnAlignedRange)
{
    constexpr std::size_t kPage = 4096;
    const std::unique_ptr<unsigned char[], FreeBlock> block(
        static_cast<unsigned char*>(std::aligned_alloc(kPage, 4 * kPage)));
    ASSERT_TRUE(block);
    for (std::size_t i = 0; i < 4 * kPage; i += 97)
        block[i] = static_cast<unsigned char>(i * 3);
    EXPECT_TRUE(adviseRandomAccess(block.get(), 4 * kPage));
    for (std::size_t i = 0; i < 4 * kPage; i += 97)
        ASSERT_EQ(block[i], static_cast<unsigned char>(i * 3)) << i;
    EXPECT_FALSE(adviseRandomAccess(block.get() + 1, kPage));
    EXPECT_EQ(lastError(), ERROR_INVALID_PARAMETER);
}
