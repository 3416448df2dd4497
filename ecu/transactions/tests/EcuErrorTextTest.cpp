/*
 * Checks how an error code turns into words. ecuErrorText builds a text from qualifier bits, a
 * group of middle bits and the number in the low byte, and ecuErrorMessage puts "Error: " in front
 * of it. Tables of code and expected text cover the joining rules and the exact spelling, and the
 * last test swaps in a marking translation delegate to show which pieces are translated on their
 * own.
 */
#include "ecu/transactions/EcuErrorText.h"

#include <gtest/gtest.h>

#include <string>

namespace vellora {
namespace {

TEST(EcuErrorTextTest, WordsOfTheThreeParts)
{
    struct Case
    {
        EcuError code;
        const char* text;
    };
    // Qualifiers are joined by spaces, middle bits by ", " and the parts by ": ". So 0x2017 splits
    // into 0x2000, "Timeout", and the low byte 0x17, which is 23, "Read Failed".
    const Case cases[] = {
        {0, "Successful"},
        {0x1000000, "Aborted"},
        // "Unspecified" only when no other qualifier was written.
        {0x1000000 | 0x10000000, "Aborted"},
        {0x10000000 | 17, "Unspecified: Operation failed"},
        {0x2017, "Timeout: Read Failed"},
        {0x4000000 | 0x100 | 0x200, "RX: Parity, Framing"},
        {0x2100, "Parity, Timeout"},
        {0x6000, "Timeout, Partial read"},
        {0x1000, "Overrun"},
        // Qualifiers in their fixed order, joined by spaces.
        {0x8000000 | 0x4000000 | 0x2000000 | 0x1000000, "Aborted TX RX Verify"},
        {0x2000000 | 0x8000 | 0x800 | 55, "TX: IO, Mode: Closed connection"},
        // Bits that carry no words are ignored.
        {0xE0FF0000u | 21, "Disconnected"},
        // Numbers outside 1 to 58 have no text, and add no separator.
        {0x3B, ""},
        {0xFF, ""},
        {0x1000000 | 0x3B, "Aborted"},
        {0x400 | 0x3B, "Break"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ecuErrorText(c.code).toStdString(), c.text) << std::hex << c.code;
}

TEST(EcuErrorTextTest, NumberTextsKeepTheirSpelling)
{
    struct Case
    {
        EcuError code;
        const char* text;
    };
    const Case cases[] = {
        {1, "No command executed"},
        {8, "Aborted by user"},
        {11, "'Not Running Flag' is set"},
        {29, "Serial number already set to the same value."},
        {30, "Serial number has been programmed too many times.  The processor must be replaced."},
        {31, "Port changed."},
        {32, "Command processor synchronization"},
        {36, "Command syntax valid but command parameter(s) out of range"},
        {49, "There was a change of the synchronization status inbetween the last upload of "
             "clock information and start of measurement"},
        {58, "File access"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ecuErrorText(c.code).toStdString(), c.text) << c.code;
    // Every number of the table has a text of its own.
    for (EcuError n = 1; n <= 58; ++n) {
        EXPECT_FALSE(ecuErrorText(n).empty()) << n;
        // Number 1 is not compared, because its predecessor 0 is the success code and not an entry
        // of the table.
        if (n > 1)
            EXPECT_NE(ecuErrorText(n), ecuErrorText(n - 1)) << n;
    }
}

TEST(EcuErrorTextTest, MessageAndTranslation)
{
    EXPECT_EQ(ecuErrorMessage(8).toStdString(), "Error: Aborted by user");
    // 0x3B is 59, one past the last number, so the text is empty and the prefix stands alone.
    EXPECT_EQ(ecuErrorMessage(0x3B).toStdString(), "Error: ");

    std::string translated;
    std::string message;
    {
        // The delegate applies until the end of this block, so both texts are built inside it. The
        // separator ": " comes out unmarked, while "Error: " is translated with its colon and
        // space.
        const korr::TranslationDelegateHook::Scope marked(
            [](const korr::String& text) { return korr::String("<") + text + korr::String(">"); });
        translated = ecuErrorText(0x4000000 | 0x2000 | 23).toStdString();
        message = ecuErrorMessage(0).toStdString();
    }
    EXPECT_EQ(translated, "<RX>: <Timeout>: <Read Failed>");
    EXPECT_EQ(message, "<Error: ><Successful>");
}

} // namespace
} // namespace vellora
