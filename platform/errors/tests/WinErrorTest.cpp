#include "platform/errors/WinError.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <thread>

using namespace korr::platform;

TEST(WinError, ErrnoMapsOntoWindowsCodes)
{
    struct Case
    {
        int err;
        std::uint32_t code;
    } cases[] = {
        {0, ERROR_SUCCESS},          {ENOENT, ERROR_FILE_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED}, {EPERM, ERROR_ACCESS_DENIED},
        {EROFS, ERROR_WRITE_PROTECT}, {ENOSPC, ERROR_DISK_FULL},
        {EEXIST, ERROR_ALREADY_EXISTS}, {EBUSY, ERROR_BUSY},
        {ETIMEDOUT, WSAETIMEDOUT},   {EHWPOISON, ERROR_GEN_FAILURE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(winErrorFromErrno(c.err), c.code) << c.err;
}

TEST(WinError, TextsComeFromTheSystemOrTheTable)
{
    EXPECT_EQ(winErrorSystemText(ERROR_FILE_NOT_FOUND), "No such file or directory.");
    EXPECT_EQ(winErrorSystemText(ERROR_HANDLE_EOF), "Reached the end of the file.");
    EXPECT_TRUE(winErrorSystemText(12029).empty());
    EXPECT_TRUE(winErrorSystemText(4242).empty());
}

TEST(WinError, LastErrorIsPerThread)
{
    setLastError(ERROR_ACCESS_DENIED);
    std::thread([] {
        EXPECT_EQ(lastError(), 0u);
        errno = ENOENT;
        EXPECT_EQ(setLastErrorFromErrno(), ERROR_FILE_NOT_FOUND);
    }).join();
    EXPECT_EQ(lastError(), ERROR_ACCESS_DENIED);
}
