#include "platform/process/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace korr::platform;

namespace {

// Runs the child to its end and returns its standard output.
std::string outputOf(ChildProcess& child)
{
    WakeEvent never;
    std::string text;
    char buffer[4096];
    for (;;) {
        unsigned ready = child.wait(never);
        std::size_t n = 0;
        while (child.read(ChildProcess::Stream::Output, buffer, sizeof buffer, n) ==
               ChildProcess::Read::Data)
            text.append(buffer, n);
        if (ready & (ChildProcess::ended | ChildProcess::failed))
            return text;
    }
}

} // namespace

TEST(ChildProcess, InheritsOnlyItsStandardStreams)
{
    // A descriptor some other part of the program opened without
    // close-on-exec must not leak into the child.
    int leaked = ::fcntl(STDERR_FILENO, F_DUPFD, 100);
    ASSERT_GE(leaked, 100);

    ChildProcess child;
    ChildProcess::Step step;
    ASSERT_TRUE(child.start({"ls", "/proc/self/fd"}, false, step));
    std::istringstream listing(outputOf(child));
    ::close(leaked);

    std::string fd;
    int count = 0;
    while (listing >> fd) {
        ++count;
        EXPECT_LT(std::stoi(fd), 4) << fd; // 0-2 and the listing's own folder
    }
    EXPECT_GE(count, 3);
    EXPECT_TRUE(child.hasEnded());
    EXPECT_EQ(child.exitCode(), 0u);
}
