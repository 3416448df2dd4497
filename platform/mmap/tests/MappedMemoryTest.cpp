#include "platform/mmap/MappedMemory.h"
#include "platform/errors/WinError.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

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

// Faults of a guarded view of a file cut short are caught one after the
// other on the same thread, and leave the thread's signal mask as it was:
// a bus error left blocked would end the program at the next fault.
TEST(MappedMemory, GuardedFaultsLeaveTheSignalMaskAsItWas)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    char path[] = "/tmp/mapped_memory_test_XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::unlink(path);
    ASSERT_EQ(::ftruncate(fd, 4 * page), 0);
    void* view = ::mmap(nullptr, 4 * page, PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(view, MAP_FAILED);
    ASSERT_EQ(::ftruncate(fd, page), 0); // the last three pages are gone

    struct Touch
    {
        const volatile char* at;
        char seen;
    };
    const auto touch = [](void* context) {
        Touch& t = *static_cast<Touch*>(context);
        t.seen = *t.at;
    };
    sigset_t before;
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Touch gone{static_cast<const char*>(view) + (1 + round) * page, 1};
        EXPECT_FALSE(guardMappedAccess(view, 4 * page, touch, &gone));
        Touch there{static_cast<const char*>(view), 1};
        EXPECT_TRUE(guardMappedAccess(view, 4 * page, touch, &there));
        EXPECT_EQ(there.seen, 0);
        sigset_t after;
        ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
        EXPECT_EQ(sigismember(&after, SIGBUS), sigismember(&before, SIGBUS));
    }
    ::munmap(view, 4 * page);
    ::close(fd);
}
