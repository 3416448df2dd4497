/*
 * Exercises the C functions for the values of an item: raw bytes, texts in two encodings, search
 * among children, copying and comparing, large values and inserted data blocks. Each test opens
 * its own Session, appends items below its root and works on numbered values of those items. The
 * one thing shared beyond a session is the global temporary folder, which the test of large values
 * sets and later resets. Getters answer with a size or length, and where 0 is ambiguous the tests
 * ask ZP5_lastError or ZP5_valueHandle directly afterwards to learn why.
 */
#include "platform/zephrin5/tests/StoreSupport.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

using namespace zp5test;

TEST(Zephrin5Values, GetReportsTheStoredSizeNotTheBytesCopied)
{
    // Callers accept a fixed-width value only when the result equals their
    // width, so a value of another width must never report the buffer's size.
    struct Case
    {
        // In the row {8, 4, 8} four bytes are copied but 8 is returned, so a caller that wants a
        // 4-byte number sees 8 instead of 4 and rejects the value. The row {2, 4, 2} shows the
        // same for a value that is too short.
        std::uint64_t stored, asked, result;
    } cases[] = {{4, 4, 4}, {8, 4, 8}, {2, 4, 2}, {1, 8, 1}, {5000, 4, 5000}};
    Session s;
    ZP5_Item* item = append(s.root(), 1);
    for (const Case& c : cases) {
        std::vector<std::uint8_t> stored(c.stored);
        // A rising pattern makes a shifted copy visible. It starts at 1, and in the row of 5000
        // bytes the 8-bit counter wraps from 255 to 0 and goes on.
        std::iota(stored.begin(), stored.end(), std::uint8_t(1));
        // Every row writes value id 10 of the same item, so a row also shows that the new size
        // replaces the old one, for example 2 bytes after 8.
        ASSERT_EQ(ZP5_setValue(item, 10, stored.data(), c.stored), ZP5_OK);
        // The buffer has one byte more than is asked for and is filled with 0xEE as a guard. The
        // first byte behind the copy must keep that mark: index 4 for {8, 4, 8}, index 2 for {2,
        // 4, 2}.
        std::vector<std::uint8_t> buffer(c.asked + 1, 0xEE);
        EXPECT_EQ(ZP5_getValue(item, 10, buffer.data(), c.asked), c.result);
        std::uint64_t copied = std::min(c.stored, c.asked);
        EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + copied, buffer.begin()));
        EXPECT_EQ(buffer[copied], 0xEE) << "wrote past the bytes it had";
        EXPECT_EQ(ZP5_getValueSize(item, 10), c.stored);
    }
    // Asking for an absent value with no buffer at all is allowed; the 0 becomes an answer only
    // together with the session's error.
    EXPECT_EQ(ZP5_getValue(item, 11, nullptr, 0), 0u);
    EXPECT_EQ(ZP5_lastError(s), ZP5_E_NOT_FOUND);
    EXPECT_EQ(ZP5_valueHandle(item, 11), nullptr);
    EXPECT_NE(ZP5_valueHandle(item, 10), nullptr);

    // Size 0 stores a NUL-terminated 8-bit text, terminator included.
    ASSERT_EQ(ZP5_setValue(item, 12, "21C9", 0), ZP5_OK);
    EXPECT_EQ(ZP5_getValueSize(item, 12), 5u);
    EXPECT_EQ(utf16Of(item, 12), u"21C9");
    // Value id 0 cannot be stored. ZP5_findShallow uses the same 0 to say that no value is to be
    // compared.
    EXPECT_EQ(ZP5_setValue(item, 0, "x", 1), ZP5_E_INVALID_ARGUMENT);
}

TEST(Zephrin5Values, TextsReadBackInEitherEncoding)
{
    struct Case
    {
        // The second text is split before "ck" because a hex escape swallows every hex digit that
        // follows, and c is one: \xBCc would no longer fit a char.
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"RPM", u"RPM"},
        {"Dr\xC3\xBC"
         "ck \xE2\x82\xAC",
         u"Dr\u00FCck \u20AC"},
        {"\xF0\x9F\x98\x80 x", u"\U0001F600 x"}, // a surrogate pair
    };
    Session s;
    ZP5_Item* item = append(s.root(), 1);
    for (const Case& c : cases) {
        // The text goes in once per encoding, UTF-8 as value 1 and UTF-16 as value 2, and each is
        // read back in both, so conversion is checked in both directions.
        ZP5_setUtf8(item, 1, c.utf8);
        ZP5_setUtf16(item, 2, c.utf16.c_str());
        EXPECT_EQ(utf16Of(item, 1), c.utf16) << c.utf8;
        EXPECT_EQ(utf8Of(item, 2), c.utf8);
        EXPECT_EQ(utf16Of(item, 2), c.utf16);
        EXPECT_EQ(utf8Of(item, 1), c.utf8);
        // The size is in bytes and includes the terminator: "RPM" takes (3 + 1) * 2 = 8, the row
        // with the surrogate pair (4 + 1) * 2 = 10.
        EXPECT_EQ(ZP5_getValueSize(item, 2), (c.utf16.size() + 1) * 2);
    }

    // Malformed input reads as U+FFFD instead of failing or being cut short.
    ZP5_setUtf8(item, 3, "a\xC3(b\xED\xA0\x80");
    EXPECT_EQ(utf16Of(item, 3), u"a\uFFFD(b\uFFFD");
    // 0xD800 is the first half of a pair whose second half is missing; the 'y' behind it must not
    // be swallowed.
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    ZP5_setUtf16(item, 4, lone);
    EXPECT_EQ(utf8Of(item, 4), "x\xEF\xBF\xBDy");
}

TEST(Zephrin5Values, TextGettersReportTheLengthToRetryWith)
{
    Session s;
    ZP5_Item* item = append(s.root(), 1);
    ZP5_setUtf16(item, 1, u"hello");
    char16_t small[3] = {u'?', u'?', u'?'};
    // The result counts units with the terminator, 5 + 1 = 6. Three units are too few, so the text
    // is not cut to fit: the buffer just becomes an empty text and the caller retries with room
    // for 6.
    EXPECT_EQ(ZP5_getUtf16(item, 1, small, 3), 6u);
    EXPECT_EQ(small[0], 0); // nothing half-written
    char16_t fits[6];
    EXPECT_EQ(ZP5_getUtf16(item, 1, fits, 6), 6u);
    EXPECT_EQ(std::u16string(fits), u"hello");
    char narrow[4];
    // The length belongs to the encoding asked for, not to the stored UTF-16. Both are 6 here
    // because each of these letters takes one unit in either form.
    EXPECT_EQ(ZP5_getUtf8(item, 1, narrow, 4), 6u);

    // An empty text gives 0 like an absent one; the handle tells them apart.
    ZP5_setUtf8(item, 2, "");
    EXPECT_EQ(ZP5_getUtf8(item, 2, narrow, 4), 0u);
    EXPECT_EQ(ZP5_lastError(s), ZP5_OK);
    EXPECT_NE(ZP5_valueHandle(item, 2), nullptr);
    EXPECT_EQ(ZP5_getUtf8(item, 3, narrow, 4), 0u);
    EXPECT_EQ(ZP5_valueHandle(item, 3), nullptr);
}

TEST(Zephrin5Values, ShallowSearch)
{
    Session s;
    ZP5_Item* root = s.root();
    const char16_t* names[] = {u"Logger", u"LOGGER", u"Other"};
    // The counter is 16 bits wide so that &i points to exactly the two bytes to be stored. Child 0
    // gets the number 0, child 1 the number 1 and child 2 the number 2.
    for (std::uint16_t i = 0; i < 3; ++i) {
        ZP5_Item* item = append(root, 105);
        ZP5_setValue(item, 1029, &i, 2);
        ZP5_setUtf16(item, 1002, names[i]);
    }
    // This fourth child has no value 1029 and a name kept as UTF-8, while the others have UTF-16
    // names, so a search by name has to match across encodings.
    ZP5_Item* utf8Named = append(root, 105);
    ZP5_setUtf8(utf8Named, 1002, "Caf\xC3\xA9");
    std::uint16_t two = 2;
    std::uint32_t twoWide = 2;

    EXPECT_EQ(ZP5_findShallow(root, 105, 1029, &two, 2), ZP5_getItem(root, 105, 2));
    EXPECT_EQ(ZP5_findShallow(root, 105, 1029, &twoWide, 4), nullptr); // sizes differ
    // Without a value to compare, the first child of the type id is the match; a type id with no
    // children gives null.
    EXPECT_EQ(ZP5_findShallow(root, 105, 0, nullptr, 0), ZP5_getItem(root, 105, 0));
    EXPECT_EQ(ZP5_findShallow(root, 106, 0, nullptr, 0), nullptr);
    // Case counts: a search that ignored it would stop at child 0, "Logger".
    EXPECT_EQ(ZP5_findShallowUtf16(root, 105, 1002, u"LOGGER"), ZP5_getItem(root, 105, 1));
    // A stored name that is merely the beginning of the text sought is no match.
    EXPECT_EQ(ZP5_findShallowUtf16(root, 105, 1002, u"LOGGER2"), nullptr);
    EXPECT_EQ(ZP5_findShallowUtf16(root, 105, 1002, u"Caf\u00E9"), utf8Named);
    EXPECT_EQ(ZP5_findShallowUtf8(root, 105, 1002, "Other"), ZP5_getItem(root, 105, 2));
    EXPECT_EQ(ZP5_findShallowUtf8(root, 105, 1002, "Caf\xC3\xA9"), utf8Named);
}

TEST(Zephrin5Values, ListDeleteCopyAndCompare)
{
    Session s;
    ZP5_Item* a = append(s.root(), 1);
    ZP5_Item* b = append(s.root(), 1);
    // The ids are written as 30, 10, 20, so the list checked below is ordered by id and not by
    // time of writing.
    setU32(a, 30, 1);
    setU32(a, 10, 2);
    ZP5_setUtf16(a, 20, u"x");

    std::uint16_t vids[3] = {};
    ASSERT_EQ(ZP5_getValueList(a, vids, 3), 3u);
    EXPECT_EQ(vids[0], 10);
    EXPECT_EQ(vids[2], 30);

    EXPECT_FALSE(ZP5_areValuesEqual(a, b));
    ASSERT_EQ(ZP5_copyValues(a, b), ZP5_OK);
    EXPECT_TRUE(ZP5_areValuesEqual(a, b));
    append(b, 5); // children are not compared
    EXPECT_TRUE(ZP5_areValuesEqual(a, b));
    setU32(b, 10, 3);
    EXPECT_FALSE(ZP5_areValuesEqual(a, b));
    // The first four bytes are those of the number 2 that a holds, so a comparison over the
    // shorter length would wrongly find them equal.
    ZP5_setValue(b, 10, "\x02\0\0\0\0", 5); // same leading bytes, longer
    EXPECT_FALSE(ZP5_areValuesEqual(a, b));
    ASSERT_EQ(ZP5_copyValue(a, 10, b), ZP5_OK);
    EXPECT_TRUE(ZP5_areValuesEqual(a, b));

    ASSERT_EQ(ZP5_deleteValue(b, 20), ZP5_OK);
    // A null buffer with room for 0 asks for the count alone; values 10 and 30 are left.
    EXPECT_EQ(ZP5_getValueList(b, nullptr, 0), 2u);
    EXPECT_FALSE(ZP5_areValuesEqual(a, b));
    // The source comes first: b lost value 20 above, and that a has one does not help.
    EXPECT_EQ(ZP5_copyValue(b, 20, a), ZP5_E_NOT_FOUND);
}

TEST(Zephrin5Values, LargeValuesInPieces)
{
    // Declared before the session and therefore destroyed after it, so the folder outlives the
    // store that may keep a file there. The folder also has to be set before the big value is
    // allocated.
    korr::testing::TempDir dir;
    std::u16string folder = u16(dir.path().string());
    ASSERT_EQ(ZP5_setGlobalTempDir(folder.c_str()), ZP5_OK);
    Session s;
    ZP5_Item* item = append(s.root(), 135);

    // Small: in memory, written and read at offsets, pointer access.
    ZP5_Value* small = ZP5_allocData(item, 1063, 1000);
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(ZP5_writeValue(s, small, 996, "abcd", 4), ZP5_OK);
    // 998 + 4 = 1002 passes the end at 1000, and the write is refused as a whole: "abcd" at 996 is
    // still intact below. A read at the same offset is shortened to 2 bytes instead.
    EXPECT_EQ(ZP5_writeValue(s, small, 998, "abcd", 4), ZP5_E_RANGE);
    const auto* bytes = static_cast<const char*>(ZP5_getValuePtr(item, 1063));
    ASSERT_NE(bytes, nullptr);
    // Allocated bytes that were not written read as 0.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(std::memcmp(bytes + 996, "abcd", 4), 0);
    char out[8] = {};
    EXPECT_EQ(ZP5_readValue(s, small, 998, out, 8), 2u); // cut at the end
    EXPECT_EQ(std::string(out, 2), "cd");
    // An offset behind the end is an error, unlike a range that starts inside and runs over.
    EXPECT_EQ(ZP5_readValue(s, small, 1001, out, 1), 0u);
    EXPECT_EQ(ZP5_lastError(s), ZP5_E_RANGE);

    // Beyond 4 GiB: a sparse temporary file, addressed with 64-bit offsets.
    const std::uint64_t size = 6ull << 30;
    ZP5_Value* big = ZP5_allocData(item, 2000, size);
    ASSERT_NE(big, nullptr) << ZP5_lastErrorString(s);
    EXPECT_EQ(ZP5_getValueSize(item, 2000), size);
    // Cut to 32 bits, this offset would be (1 << 30) + 3, so the text would land in the wrong
    // place.
    ASSERT_EQ(ZP5_writeValue(s, big, (5ull << 30) + 3, "high", 4), ZP5_OK);
    char back[6] = {};
    // The read begins one byte before the text and ends one byte after it, which shows that the
    // neighbours are still 0.
    EXPECT_EQ(ZP5_readValue(s, big, (5ull << 30) + 2, back, 6), 6u);
    // The length is given because the text begins with a NUL and would otherwise count as empty.
    EXPECT_EQ(std::string(back, 6), std::string("\0high\0", 6));
    EXPECT_EQ(ZP5_readValue(s, big, size - 2, back, 6), 2u);

    // A handle of a deleted value fails cleanly.
    ZP5_deleteValue(item, 2000);
    EXPECT_EQ(ZP5_readValue(s, big, 0, back, 1), 0u);
    EXPECT_EQ(ZP5_lastError(s), ZP5_E_NOT_FOUND);
    EXPECT_EQ(ZP5_writeValue(s, big, 0, "x", 1), ZP5_E_NOT_FOUND);
    // The handle small is still alive in its own session. Used with another one it is an invalid
    // argument, not a missing value.
    Session other;
    EXPECT_EQ(ZP5_readValue(other, small, 0, back, 1), 0u);
    EXPECT_EQ(ZP5_lastError(other), ZP5_E_INVALID_ARGUMENT);
    // The setting is global, so it must not go on naming a folder that dir removes at the end of
    // this test.
    ZP5_setGlobalTempDir(nullptr);
}

TEST(Zephrin5Values, InsertedDataBlocks)
{
    korr::testing::TempDir dir;
    Session s;
    ZP5_Item* item = append(s.root(), 135);
    const char text[] = "0123456789";
    // The size is 10, the digits without the literal's terminator.
    ZP5_DataSource memory{ZP5_DATA_MEMORY, 10, text, nullptr};

    struct Case
    {
        // Length 0 means up to the end: {4, 0} gives the six bytes "456789". An offset equal to
        // the size is a valid empty range, while {11, 0} starts behind the end and {8, 3} would
        // reach 11.
        std::uint64_t offset, length;
        const char* expect;
        int result;
    } cases[] = {
        {0, 0, "0123456789", ZP5_OK}, {4, 0, "456789", ZP5_OK},     {4, 3, "456", ZP5_OK},
        {10, 0, "", ZP5_OK},          {8, 3, nullptr, ZP5_E_RANGE}, {11, 0, nullptr, ZP5_E_RANGE},
    };
    for (const Case& c : cases) {
        // Removing the block first keeps the data of one row from passing for that of the next.
        ZP5_deleteValue(item, ZP5_VID_DATA);
        EXPECT_EQ(ZP5_insertData(item, &memory, c.offset, c.length), c.result) << c.offset;
        if (!c.expect)
            continue;
        // Inserting a block also writes its size as a 4-byte value of its own. No row expects 99,
        // so a size that was not read would show.
        std::uint32_t size = 99;
        EXPECT_EQ(ZP5_getValue(item, ZP5_VID_DATA_SIZE, &size, 4), 4u);
        EXPECT_EQ(size, std::strlen(c.expect));
        std::string data(size, '\0');
        EXPECT_EQ(ZP5_getValue(item, ZP5_VID_DATA, data.data(), size), size);
        EXPECT_EQ(data, c.expect);
    }

    // A large file is read when needed; it may even be gone by then.
    std::vector<std::uint8_t> content(3u << 20);
    std::iota(content.begin(), content.end(), std::uint8_t(0));
    writeFile(dir / "channel.bin", content);
    std::u16string path = u16((dir / "channel.bin").string());
    ZP5_DataSource file{ZP5_DATA_FILE, content.size(), nullptr, path.c_str()};
    // Offset 1 with length 0 takes all but the first byte. The content repeats 0 to 255, so an
    // ignored offset would shift every byte and fail the comparison.
    ASSERT_EQ(ZP5_insertData(item, &file, 1, 0), ZP5_OK);
    std::filesystem::remove(dir / "channel.bin");
    std::vector<std::uint8_t> back(content.size() - 1);
    EXPECT_EQ(ZP5_getValue(item, ZP5_VID_DATA, back.data(), back.size()), back.size());
    EXPECT_TRUE(std::equal(back.begin(), back.end(), content.begin() + 1));

    ZP5_DataSource missing{ZP5_DATA_FILE, 4, nullptr, u"/nonexistent/zp5"};
    EXPECT_EQ(ZP5_insertData(item, &missing, 0, 0), ZP5_E_IO);
    writeFile(dir / "short.bin", {1, 2, 3});
    std::u16string shortPath = u16((dir / "short.bin").string());
    // The source claims 4 bytes and the file has 3; this is found on inserting, not at the first
    // read.
    ZP5_DataSource tooLong{ZP5_DATA_FILE, 4, nullptr, shortPath.c_str()};
    EXPECT_EQ(ZP5_insertData(item, &tooLong, 0, 0), ZP5_E_IO);
    // Text and size would be usable; it is the kind in the first field that is refused.
    ZP5_DataSource badKind{3, 4, text, nullptr};
    EXPECT_EQ(ZP5_insertData(item, &badKind, 0, 0), ZP5_E_INVALID_ARGUMENT);
}
