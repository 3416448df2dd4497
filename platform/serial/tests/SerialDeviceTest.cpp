#include "platform/serial/SerialDevice.h"

#include <gtest/gtest.h>

using namespace korr::platform::serial;

namespace {

LineSettings line(Parity parity, int dataBits = 8)
{
    LineSettings s;
    s.baudRate = 19200;
    s.dataBits = dataBits;
    s.parity = parity;
    return s;
}

} // namespace

// A pseudo terminal keeps no parity: whatever parity the line asks for, the
// terminal's answer is taken and bytes pass through unchanged. What it does
// keep (character size, rate) is still checked.
TEST(SerialDevice, APseudoTerminalTakesAnyParityAndChecksTheRest)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.open());
    Device device;
    ASSERT_EQ(device.open(pty.slavePath()), OpenResult::Ok);

    const struct
    {
        const char* what;
        LineSettings settings;
        ConfigResult result;
    } cases[] = {
        {"none", line(Parity::None), ConfigResult::Ok},
        // Even parity on a line set to none changes nothing the terminal
        // keeps, nor does asking for the same parity again.
        {"even", line(Parity::Even), ConfigResult::Ok},
        {"odd", line(Parity::Odd), ConfigResult::Ok},
        {"odd again", line(Parity::Odd), ConfigResult::Ok},
        {"mark", line(Parity::Mark), ConfigResult::Ok},
        {"space", line(Parity::Space), ConfigResult::Ok},
        // The terminal makes every character 8 bits: 7 is not kept.
        {"7 bits, odd", line(Parity::Odd, 7), ConfigResult::Failed},
        {"baud 0",
         [] {
             LineSettings s = line(Parity::Odd);
             s.baudRate = 0;
             return s;
         }(),
         ConfigResult::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(device.configure(c.settings), c.result);
    }

    ASSERT_EQ(device.configure(line(Parity::Odd)), ConfigResult::Ok);
    const unsigned char out[] = {0x00, 0x7F, 0x80, 0xFF};
    ASSERT_EQ(device.write(out, sizeof out, 1000), long(sizeof out));
    unsigned char seen[4] = {};
    ASSERT_EQ(pty.read(seen, sizeof seen, 1000), long(sizeof seen));
    EXPECT_EQ(std::vector<unsigned char>(seen, seen + 4), std::vector<unsigned char>(out, out + 4));
    ASSERT_TRUE(pty.write(out, sizeof out));
    unsigned char back[4] = {};
    long got = 0;
    while (got < 4) {
        const long n = device.read(back + got, sizeof back - std::size_t(got), 1000);
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_EQ(std::vector<unsigned char>(back, back + 4), std::vector<unsigned char>(out, out + 4));
}
