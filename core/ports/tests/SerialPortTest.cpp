#include "core/ports/SerialPort.h"

#include "core/ports/testsupport/PortTestSupport.h"
#include "platform/serial/SerialDevice.h"

#include <chrono>
#include <gtest/gtest.h>

using korr::PortCanRunCheckerAlways;
using korr::SerialPort;
using korr::platform::serial::PseudoTerminal;

namespace {

SerialPort::Settings line(std::uint32_t baud = 9600)
{
    SerialPort::Settings s;
    s.baudRate = baud;
    s.readTimeoutConstant = 20;
    s.readTimeoutMultiplier = 0;
    return s;
}

class SerialPortTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(pty.open()); }
    korr::String path() const { return korr::String::fromUtf8(pty.slavePath()); }

    PseudoTerminal pty;
    PortCanRunCheckerAlways always;
};

} // namespace

TEST_F(SerialPortTest, BytesTravelBothWaysAndAreCaptured)
{
    SerialPort port(line());
    ASSERT_EQ(port.open(path()), 0u);
    auto sink = std::make_shared<korr::testing::RecordingSink>();
    port.setMonitor(sink);
    port.setMonitorChannel(10);

    ASSERT_EQ(port.write({'p', 'i', 'n', 'g'}), 0u);
    char echo[4] = {};
    ASSERT_EQ(pty.read(echo, 4, 1000), 4);
    EXPECT_EQ(std::string(echo, 4), "ping");

    ASSERT_TRUE(pty.write("pong!", 5));
    std::vector<std::uint8_t> got{'>'};
    EXPECT_EQ(port.readExact(got, 5, always), 0u);
    EXPECT_EQ(std::string(got.begin(), got.end()), ">pong!");

    const auto records = sink->records();
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.front().info.type, 1);
    EXPECT_EQ(records.front().info.dataKind, 10);
    EXPECT_EQ(records.front().payload, "ping");
    std::string received;
    for (const auto& r : records)
        if (r.info.type == 2)
            received += r.payload;
    EXPECT_EQ(received, "pong!");

    // A read that times out with nothing received leaves no record.
    const std::size_t before = sink->records().size();
    char nothing[1];
    std::size_t count = 1;
    EXPECT_EQ(port.read(nothing, 1, count, always), korr::ErrorTimeout);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(sink->records().size(), before);
}

// The status bits the comms side relies on, one row per condition.
TEST_F(SerialPortTest, StatusBitsOfEachCondition)
{
    SerialPort holder(line());
    ASSERT_EQ(holder.open(path()), 0u);

    struct Case
    {
        const char* condition;
        std::function<unsigned()> run;
        unsigned status;
    } cases[] = {
        {"device missing", [] { return SerialPort(line()).open("/dev/no-such-tty"); },
         korr::ErrorInvalidPort},
        {"in use", [&] { return SerialPort(line()).open(path()); }, korr::ErrorPortInUse},
        {"bad settings: baud 0",
         [&] {
             holder.close();
             SerialPort p(line(0));
             const unsigned s = p.open(path());
             EXPECT_FALSE(p.isOpen());
             return s;
         },
         korr::ErrorInvalidSettings},
        {"bad settings: no such parity",
         [&] {
             auto s = line();
             s.parity = 9;
             return SerialPort(s).open(path());
         },
         korr::ErrorInvalidSettings},
        {"bad settings applied while open",
         [&] {
             SerialPort p(line());
             EXPECT_EQ(p.open(path()), 0u);
             return p.setSettings(line(0));
         },
         korr::ErrorInvalidSettings},
        {"time-out",
         [&] {
             SerialPort p(line());
             EXPECT_EQ(p.open(path()), 0u);
             char b[4];
             std::size_t n = 9;
             const unsigned s = p.read(b, sizeof b, n, always);
             EXPECT_EQ(n, 0u);
             return s;
         },
         korr::ErrorTimeout},
        {"partial transfer",
         [&] {
             SerialPort p(line());
             EXPECT_EQ(p.open(path()), 0u);
             EXPECT_TRUE(pty.write("ab", 2));
             char b[5];
             std::size_t n = 0;
             const unsigned s = p.readExact(b, sizeof b, n, always);
             EXPECT_EQ(n, 2u);
             return s;
         },
         korr::ErrorTimeout | korr::ErrorPartial},
        {"not open",
         [&] {
             SerialPort p(line());
             std::size_t n = 0;
             return p.write("x", 1, n);
         },
         korr::ErrorNotOpen},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(c.run(), c.status);
    }
}

TEST_F(SerialPortTest, ReadExactStopsWhenTheCheckerSaysSoWithoutAnError)
{
    auto s = line();
    s.readTimeoutConstant = 60000; // only the checker can end this read
    SerialPort port(s);
    ASSERT_EQ(port.open(path()), 0u);
    ASSERT_TRUE(pty.write("ab", 2));
    korr::testing::CountdownChecker checker(3);
    char b[8];
    std::size_t n = 0;
    EXPECT_EQ(port.readExact(b, sizeof b, n, checker), 0u);
    EXPECT_EQ(n, 2u);
}

// A partial answer ends the read after one read time-out, not after one per
// repeat of the short read. Only the wall clock shows it: a 2 s time-out
// must end well before two of them would.
TEST_F(SerialPortTest, APartialAnswerEndsAfterOneReadTimeout)
{
    auto s = line();
    s.readTimeoutConstant = 2000;
    SerialPort port(s);
    ASSERT_EQ(port.open(path()), 0u);
    ASSERT_TRUE(pty.write("ab", 2));
    char b[5];
    std::size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.readExact(b, sizeof b, n, always), korr::ErrorTimeout | korr::ErrorPartial);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::string(b, n), "ab");
    EXPECT_LT(took, std::chrono::milliseconds(3500));
}

TEST_F(SerialPortTest, SettingsAreKeptAndAppliedOnlyWhenTheyDiffer)
{
    SerialPort port(line());
    ASSERT_EQ(port.open(path()), 0u);
    auto other = line(115200);
    other.stopBits = SerialPort::StopBitsTwo;
    EXPECT_EQ(port.setSettings(other), 0u);
    EXPECT_EQ(port.settings(), other);
    // Unusual rates go through the kernel's free baud setting.
    EXPECT_EQ(port.setSettings(line(250000)), 0u);
    port.setTimeout(123);
    EXPECT_EQ(port.timeout(), 123u);
    EXPECT_EQ(port.settings().readTimeoutConstant, 123u);
}

TEST_F(SerialPortTest, PurgeDropsWaitingInput)
{
    SerialPort port(line());
    ASSERT_EQ(port.open(path()), 0u);
    ASSERT_TRUE(pty.write("stale", 5));
    ASSERT_TRUE(korr::testing::waitUntil([&] { return port.bytesPending() == 5; }));
    EXPECT_EQ(port.purge(), 0u);
    EXPECT_EQ(port.bytesPending(), 0u);
}
