// The calling process's id.
#include "platform/process/ProcessId.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using korr::platform::currentProcessId;

TEST(ProcessId, IsTheKernelsAndSharedByThreadsButNotByAForkedChild)
{
    const std::uint32_t mine = currentProcessId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(mine, static_cast<std::uint32_t>(getpid()));
    std::uint32_t onThread = 0;
    // Joined before onThread is read.
    std::thread([&] { onThread = currentProcessId(); }).join();
    EXPECT_EQ(onThread, mine);

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        const std::uint32_t id = currentProcessId();
        // _exit keeps the child from running the test program's exit handlers.
        _exit(write(pipeEnds[1], &id, sizeof id) == sizeof id ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    // With this copy closed, a child that dies before writing makes the read return 0 instead of
    // waiting forever.
    close(pipeEnds[1]);
    std::uint32_t childId = 0;
    EXPECT_EQ(read(pipeEnds[0], &childId, sizeof childId), ssize_t(sizeof childId));
    close(pipeEnds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    // fork's result in the parent must match what the child saw itself.
    EXPECT_EQ(childId, static_cast<std::uint32_t>(child));
    EXPECT_NE(childId, mine);
}
