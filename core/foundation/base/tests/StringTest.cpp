/*
 * Checks String, which holds wide text and converts it from and to UTF-8, UTF-16 and several code
 * pages, along with its free helpers and StringView, a view of narrow characters. The expectations
 * count on a wchar_t that holds a whole code point: a character beyond U+FFFF has length 1 and
 * splits in two only in UTF-16 output. Malformed ranges and unsupported code pages raise
 * exceptions, whereas null text and positions past the end give empty results.
 */
#include "core/foundation/base/String.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using korr::String;

TEST(String, NullAndEmptyInputsGiveEmptyStrings)
{
    // The cast picks the overload, as a bare nullptr would fit either pointer type.
    EXPECT_TRUE(String(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(String(static_cast<const wchar_t*>(nullptr)).empty());
    EXPECT_TRUE(String("").empty());
    EXPECT_TRUE(String::fromNarrow("x", 0).empty());
}

TEST(String, NarrowTextIsUtf8)
{
    // Six bytes make three characters: one byte for a, two for U+00E9 and three for U+20AC.
    String s("a\xC3\xA9\xE2\x82\xAC");
    ASSERT_EQ(s.length(), 3u);
    EXPECT_EQ(s[1], L'\u00e9');
    EXPECT_EQ(s.toStdString(), "a\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(String("abc").toStdString(), "abc");
    // Counted conversions drop one NUL that the converter produced.
    EXPECT_EQ(String::fromNarrow("ab\0", 3), "ab");
}

TEST(String, FromUtf8GivesTheSameTextOnEveryPath)
{
    struct Case
    {
        std::string utf8;
        std::wstring wide;
    };
    // A NUL inside the text is kept, while one at the end is dropped. These rows need an explicit
    // length, since a literal alone would end at its first NUL.
    const Case cases[] = {
        {"", L""},
        {"plain ascii", L"plain ascii"},
        {"caf\xC3\xA9", L"caf\u00e9"},
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
        // One trailing NUL is dropped, as the counted conversions do.
        {std::string("ab\0", 3), L"ab"},
        {std::string(300, 'x'), std::wstring(300, L'x')},
        // The bounds of plain ASCII, and a long text whose last byte is not.
        {"\x01\x7F", L"\x01\x7F"},
        {"a", L"a"},
        {std::string(40, 'x') + "\xC3\xA9", std::wstring(40, L'x') + L"\u00e9"},
    };
    for (const Case& c : cases) {
        // Built from wide text, so it does not pass through the UTF-8 conversion under test. The
        // string, pointer-pair and byte-vector forms must each agree with it.
        const String expected(c.wide);
        EXPECT_EQ(String::fromUtf8(c.utf8), expected) << c.utf8;
        EXPECT_EQ(String::fromUtf8(c.utf8.data(), c.utf8.data() + c.utf8.size()), expected);
        const std::vector<std::uint8_t> bytes(c.utf8.begin(), c.utf8.end());
        EXPECT_EQ(String::fromUtf8(bytes), expected);
    }
}

TEST(String, MovingTakesTheTextAndLeavesTheSourceEmpty)
{
    String source("moved text");
    // Kept to prove the move: the same address afterwards means that the buffer changed hands. The
    // text has to be longer than what a string may store inside the object itself, because such
    // short text is copied and its address changes.
    const wchar_t* buffer = source.wc_str();
    String moved(std::move(source));
    EXPECT_EQ(moved, "moved text");
    EXPECT_EQ(moved.wc_str(), buffer); // taken over, not copied
    EXPECT_TRUE(source.empty());

    String target("old");
    target = std::move(moved);
    EXPECT_EQ(target, "moved text");
    EXPECT_TRUE(moved.empty());
    // The reference keeps the self-move out of sight of compiler warnings. An assignment that
    // cleared its target before taking the source would lose the text here.
    auto& self = target;
    target = std::move(self);
    EXPECT_EQ(target, "moved text");

    wxString wide(L"from wx");
    String fromWx(std::move(wide));
    EXPECT_EQ(fromWx, "from wx");
    EXPECT_TRUE(wide.empty());
}

TEST(String, CharacterBeyondTheBasicPlaneIsOneUnitAndTwoUtf16Units)
{
    String s(L"x\U0001F600");
    EXPECT_EQ(s.length(), 2u);
    // x takes one UTF-16 unit and U+1F600 a surrogate pair, which makes three. The count passed to
    // fromUtf16 below is in these units, not in characters.
    EXPECT_EQ(s.toUtf16().size(), 3u);
    EXPECT_EQ(String::fromUtf16(s.toUtf16().data(), 3), s);
    EXPECT_EQ(s.toUtf8(), "x\xF0\x9F\x98\x80");
}

TEST(String, NarrowDataFollowsTheText)
{
    String s("caf\xC3\xA9");
    // The call before the copy matters: if a converted text is kept inside the String, the copy
    // could inherit it, and += must not leave the outdated one in place there, nor change that of
    // the source.
    EXPECT_STREQ(s.narrowData(), "caf\xC3\xA9");
    String copy(s);
    copy += "!";
    EXPECT_STREQ(copy.narrowData(), "caf\xC3\xA9!");
    EXPECT_STREQ(s.narrowData(), "caf\xC3\xA9");
}

TEST(String, MidAndSubstr)
{
    // A start at or past the end gives an empty text instead of an error, and a count that reaches
    // too far is cut to what is left.
    struct Case
    {
        const wchar_t* text;
        std::size_t start;
        std::ptrdiff_t count;
        const wchar_t* expected;
    } cases[] = {
        {L"abc", 5, -1, L""},
        {L"abc", 1, 100, L"bc"},
        {L"abc", 0, 2, L"ab"},
        {L"abc", 3, 1, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(String(c.text).mid(c.start, c.count), c.expected) << c.text << " " << c.start;
    EXPECT_EQ(String(L"abc").substrFrom(1), L"bc");
    EXPECT_EQ(String(L"abc").substrFrom(9), L"");
}

TEST(String, Trimming)
{
    EXPECT_EQ(String(L"\u200B  a b\t\n").trimmed(), L"a b");
    String s(L"ab");
    // Appended one by one, as a literal would end at the first NUL. The NULs count toward the
    // length, yet trimRight() removes them as it does blanks.
    s += wchar_t(0);
    s += wchar_t(0);
    EXPECT_EQ(s.length(), 4u);
    s.trimRight();
    EXPECT_EQ(s, L"ab");
    String t(L"  x ");
    t.trimLeft();
    EXPECT_EQ(t, L"x ");
}

TEST(String, LowerChangesOnlyAsciiLetters)
{
    EXPECT_EQ(String(L"ABC").lower(), L"abc");
    // U+00C9 and U+0100 have lower-case forms in Unicode but stay as they are, so the result
    // depends on no locale.
    EXPECT_EQ(String(L"\u00C9\u0100Z").lower(), L"\u00C9\u0100z");
    // The neighbours of 'A'..'Z' and bytes of 128 and more stay as they are.
    const struct
    {
        const char* text;
        const char* lower;
    } cases[] = {
        {"", ""},
        {"AbC\xC3\x89", "abc\xC3\x89"},
        {"@AZ[`az{", "@az[`az{"},
        {"09.BIN", "09.bin"},
        {"\xC9\xDE\xFF", "\xC9\xDE\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korr::toLower(c.text), c.lower) << c.text;
    EXPECT_EQ(korr::toLowerUnit(L'Q'), L'q');
    EXPECT_EQ(korr::toLowerUnit(L'['), L'[');
    EXPECT_EQ(korr::toLowerUnit(L'\u00C9'), L'\u00C9');
}

TEST(String, StartsEndsAndCompare)
{
    String s(L"hello");
    EXPECT_TRUE(s.startsWith(L"he"));
    EXPECT_FALSE(s.startsWith(L"hello!"));
    EXPECT_TRUE(s.endsWith(L"llo"));
    // The suffix is one character longer than the text, so without a look at the lengths the start
    // position, 5 - 6, would fall before the text.
    EXPECT_FALSE(s.endsWith(L"xhello"));
    EXPECT_EQ(String::compareSign(L"a", L"b"), -1);
    EXPECT_EQ(String::compareSign(L"b", L"a"), 1);
    EXPECT_EQ(String::compareSign(L"a", L"a"), 0);
    // A text sorts ahead of a longer one that begins with it.
    EXPECT_EQ(String::compareSign(L"a", L"ab"), -1);
}

TEST(String, SplitAndJoin)
{
    // When empty parts are kept, n separators give n + 1 parts: the four commas of ",a,,b," make
    // five, including the empty ones at both ends. Empty text is the exception and gives no part
    // at all.
    struct Case
    {
        const wchar_t* text;
        bool keepEmpty;
        std::list<String> expected;
    } cases[] = {
        {L",a,,b,", true, {L"", L"a", L"", L"b", L""}},
        {L",a,,b,", false, {L"a", L"b"}},
        {L"a,,b,", true, {L"a", L"", L"b", L""}},
        {L"a,,b,", false, {L"a", L"b"}},
        {L"", true, {}},
        {L"", false, {}},
        {L",", true, {L"", L""}},
        {L",", false, {}},
        {L"abc", false, {L"abc"}},
    };
    for (const auto& c : cases) {
        // The leftover entry shows that split() replaces what the list held and does not append to
        // it.
        std::list<String> parts{L"stale"};
        korr::split(parts, c.text, L',', c.keepEmpty);
        EXPECT_EQ(parts, c.expected) << c.text;
    }
    EXPECT_EQ(korr::join({L"a", L"b", L"c"}, L", "), L"a, b, c");
    EXPECT_EQ(korr::join({}, L", "), L"");
}

TEST(String, NumbersToText)
{
    EXPECT_EQ(korr::toString(-12), L"-12");
    // Above the int maximum of 2147483647, so treating it as signed would give a negative text.
    EXPECT_EQ(korr::toString(4000000000u), L"4000000000");
    EXPECT_EQ(korr::toString(2.5), L"2.5");
    EXPECT_EQ(korr::toString(1.0 / 3.0), L"0.333333");
    EXPECT_EQ(korr::toString(true), L"1");
}

TEST(String, EncodeAndDecode)
{
    std::vector<std::uint8_t> bytes;
    // Code page 1200 is UTF-16 with the low byte first. The output ends with a terminator as wide
    // as one unit: two zero bytes here, one for 65001 (UTF-8) and for 28591 (ISO 8859-1). Empty
    // text gives no bytes, not even the terminator.
    korr::EncodeString(L"A", bytes, 1200);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x41, 0, 0, 0}));
    korr::EncodeString(L"A", bytes, 65001);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x41, 0}));
    korr::EncodeString(L"\u00e9", bytes, 28591);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xE9, 0}));
    korr::EncodeString(L"", bytes, 1200);
    EXPECT_TRUE(bytes.empty());
    // Beyond U+FFFF, code page 1200 writes a surrogate pair.
    korr::EncodeString(L"\U0001F600", bytes, 1200);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x3D, 0xD8, 0x00, 0xDE, 0, 0}));

    String text;
    // The input of DecodeString() needs no terminator. Its size is given in bytes, so these four
    // make two UTF-16 units.
    const std::uint8_t ab[] = {0x41, 0, 0x42, 0};
    korr::DecodeString(ab, 4, text, 1200);
    EXPECT_EQ(text, L"AB");
    const std::uint8_t pair[] = {0x3D, 0xD8, 0x00, 0xDE};
    korr::DecodeString(pair, 4, text, 1200);
    EXPECT_EQ(text, L"\U0001F600");
    const std::uint8_t latin[] = {0xE9};
    korr::DecodeString(latin, 1, text, 28591);
    EXPECT_EQ(text, L"\u00e9");
}

TEST(String, EncodeRefusesOtherCodePages)
{
    std::vector<std::uint8_t> bytes;
    try {
        korr::EncodeString(L"A", bytes, 1252);
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "Unsupported character encoding in 'EncodeString' function");
    }
    String text;
    // The code page is refused even with no input, so the check must not wait until there are
    // bytes to decode.
    EXPECT_THROW(korr::DecodeString(nullptr, 0, text, 437), korr::Exception);
}

TEST(String, BytesToHexWritesTwoLowerCaseDigitsPerByte)
{
    // A byte below 0x10 keeps its leading zero, as in 0F to "0f". For the empty row data() may be
    // null, so a null pointer with size 0 has to be accepted.
    const struct
    {
        std::vector<std::uint8_t> bytes;
        const char* hex;
    } cases[] = {
        {{}, ""},
        {{0x00, 0xAB}, "00ab"},
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, "0123456789abcdef"},
        {{0xFF, 0x0F, 0xF0}, "ff0ff0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korr::bytesToHex(c.bytes.data(), c.bytes.size()), c.hex) << c.hex;
}

TEST(String, TranslateReturnsItsArgumentAndCanBeHooked)
{
    EXPECT_EQ(korr::translate(L"Hello"), L"Hello");
    {
        // The delegate is in force while this object lives. The end of the block removes it, on
        // which the threads below rely when they expect their argument back.
        const korr::TranslationDelegateHook::Scope delegate([](const String& s) {
            // A delegate may translate again: the lock is re-entrant.
            if (s.empty())
                return s;
            // Translating the empty text enters this delegate a second time, where the check above
            // returns at once and ends the recursion.
            return korr::translate(L"") + L"<" + s + L">";
        });
        EXPECT_EQ(korr::translate(L"Hi"), L"<Hi>");
    }

    // A lock that some call failed to release would leave the other threads waiting and the joins
    // below would never return.
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            for (int k = 0; k < 1000; ++k)
                EXPECT_EQ(korr::translate(L"x"), L"x");
        });
    for (auto& t : threads)
        t.join();
}

TEST(StringView, ChecksItsRange)
{
    const char text[] = "abc";
    // A range is either two pointers in order or two nulls. A null on one side only is refused,
    // and so is an end that lies before the beginning.
    EXPECT_THROW(korr::StringView(text, nullptr), korr::InternalException);
    EXPECT_THROW(korr::StringView(nullptr, text), korr::InternalException);
    EXPECT_THROW(korr::StringView(text + 2, text), korr::InternalException);
    korr::StringView empty(nullptr, nullptr);
    EXPECT_TRUE(empty.empty());
    try {
        korr::StringView(text + 2, text);
    } catch (const korr::InternalException& e) {
        // Only the start of the message is compared, because the addresses that follow differ from
        // run to run.
        EXPECT_TRUE(e.message().startsWith(L"StringView: invalid range: 0x"));
    }
}

TEST(StringView, IndexAndSplit)
{
    korr::StringView v("key=value=x");
    EXPECT_EQ(v.indexOf('='), 3);
    EXPECT_EQ(v.indexOf('#'), -1);
    // splitAt(3) returns the text before the separator and moves v past it, so '=' itself is in
    // neither part. indexOf() gives -1 when nothing is found and splitAt(-1) returns the whole
    // rest, so a loop over the two needs no special case for the last field.
    EXPECT_EQ(v.splitAt(v.indexOf('=')).str(), "key");
    EXPECT_EQ(v.str(), "value=x");
    EXPECT_EQ(v.splitAt(-1).str(), "value=x");
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(korr::startsWith(korr::StringView("abcdef"), "abc"));
    EXPECT_FALSE(korr::startsWith(korr::StringView("ab"), "abc"));
}

TEST(String, HashAndOrderingForContainers)
{
    // Equal strings must hash alike whether they came from wide or narrow text, or a hash
    // container would miss a key it holds.
    EXPECT_EQ(std::hash<String>()(L"abc"), std::hash<String>()(String("abc")));
    EXPECT_LT(String(L"a"), String(L"b"));
}
