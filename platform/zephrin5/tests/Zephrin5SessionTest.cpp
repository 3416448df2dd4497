/*
 * Checks LegacySession, which wraps one store session and keeps a current item that its value,
 * child and navigation calls work on. The tests prepare items with the C functions, move the
 * current item by bookmark, index, sibling, reference or name, and compare it with the expected
 * pointer. A refused move has to leave the current item where it was, while opening and resetting
 * return it to the root. An item can be deleted through the C functions while it is current, and
 * calls that need it must then fail. Further tests cover saving and opening by path and in memory,
 * the version value that is not read as text, and refused sessions.
 */
#include "platform/zephrin5/Zephrin5Session.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

constexpr std::uint16_t kChild = 170;
constexpr std::uint16_t kName = 1002;

// A new session with one child below the root, bookmarked.
struct Fixture
{
    Zephrin5::LegacySession session;
    // Members are initialised in the order of their declaration, so session has to stay above
    // root, which is taken from it.
    ZP5_Item* root = session.currentItem();
    ZP5_Item* child = nullptr;
    // Starts below the range of real bookmarks, which the tests expect to be 0 or more.
    std::int32_t bookmark = -1;

    Fixture()
    {
        // Appending and bookmarking through the C functions do not move the session's current
        // item, so each test starts at the root.
        ZP5_appendItems(root, kChild, 1);
        child = ZP5_getItem(root, kChild, 0);
        bookmark = ZP5_createBookmark(child);
    }
};

} // namespace

TEST(Zephrin5Session, StartsAtTheRoot)
{
    Zephrin5::LegacySession session;
    ASSERT_NE(session.handle(), nullptr);
    EXPECT_EQ(session.currentItem(), ZP5_getRoot(session.handle()));
}

TEST(Zephrin5Session, BookmarksMoveTheCurrentItemWhileTheyLead)
{
    Fixture f;
    ASSERT_GE(f.bookmark, 0);
    ASSERT_TRUE(f.session.gotoBookmark(f.bookmark));
    EXPECT_EQ(f.session.currentItem(), f.child);

    ASSERT_TRUE(f.session.gotoRoot());
    EXPECT_EQ(f.session.currentItem(), f.root);

    // A removed bookmark, one never made, and one whose item was deleted leave
    // the current item where it was.
    ASSERT_EQ(ZP5_removeBookmark(f.session.handle(), f.bookmark), ZP5_OK);
    EXPECT_FALSE(f.session.gotoBookmark(f.bookmark));
    EXPECT_FALSE(f.session.gotoBookmark(12345));
    ZP5_appendItems(f.root, kChild, 1);
    // The bookmark is made while its item still exists. Its number was really handed out, unlike
    // 12345, and it loses its target only with the deletion.
    const std::int32_t doomed = ZP5_createBookmark(ZP5_getItem(f.root, kChild, 1));
    ASSERT_EQ(ZP5_deleteItem(ZP5_getItem(f.root, kChild, 1)), ZP5_OK);
    EXPECT_FALSE(f.session.gotoBookmark(doomed));
    EXPECT_EQ(f.session.currentItem(), f.root);
}

TEST(Zephrin5Session, SetCurrentItemTakesOnlyAttachedItemsOfItsOwnSession)
{
    Fixture f;
    Zephrin5::LegacySession other;
    ASSERT_TRUE(f.session.setCurrentItem(f.child));
    EXPECT_EQ(f.session.currentItem(), f.child);
    // The root of the other session is a perfectly attached item, just not one of this store.
    EXPECT_FALSE(f.session.setCurrentItem(other.currentItem()));
    EXPECT_FALSE(f.session.setCurrentItem(nullptr));
    ZP5_appendItems(f.root, kChild, 1);
    ZP5_Item* doomed = ZP5_getItem(f.root, kChild, 1);
    ASSERT_EQ(ZP5_deleteItem(doomed), ZP5_OK);
    EXPECT_FALSE(f.session.setCurrentItem(doomed));
    // After three refusals the last accepted item is still the current one.
    EXPECT_EQ(f.session.currentItem(), f.child);
}

TEST(Zephrin5Session, WithoutASessionThereIsNoRoot)
{
    Zephrin5::LegacySession session;
    EXPECT_EQ(session.close(), 0); // the last reference ends the session
    EXPECT_EQ(session.close(), 0); // nothing held
    EXPECT_EQ(session.handle(), nullptr);
    // A closed object can still be called: moves answer false and the current item is null.
    EXPECT_FALSE(session.gotoRoot());
    EXPECT_EQ(session.currentItem(), nullptr);

    // The same object can be used again after close; create gives it a new session with a root to
    // go to.
    session.create();
    EXPECT_TRUE(session.gotoRoot());
}

TEST(Zephrin5Session, Utf8Values)
{
    Fixture f;
    const std::string longText(300, 'x');
    ZP5_setUtf8(f.root, kName, "LSB");
    ZP5_setUtf8(f.root, 1135, longText.c_str());
    ZP5_setUtf8(f.root, 2009, "");
    const char16_t wide[] = {u'\u00E9', u't', u'\u00E9', 0};
    ZP5_setUtf16(f.root, 2020, wide);
    // Six raw bytes with a NUL in third place: the text is "ab", and the 'c' behind the NUL is not
    // part of it.
    const char withNul[] = {'a', 'b', 0, 'c', 0, 0};
    ZP5_setValue(f.root, 2021, withNul, sizeof withNul);

    EXPECT_EQ(f.session.utf8Value(kName), "LSB");
    EXPECT_EQ(f.session.utf8Value(1135), longText);
    EXPECT_EQ(f.session.utf8Value(2020), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(f.session.utf8Value(2021), "ab");
    EXPECT_EQ(f.session.utf8Value(2009), "");
    EXPECT_EQ(f.session.utf8Value(4000), "");

    // Present but empty reads true, absent false; both leave no text behind.
    std::string text = "left over";
    EXPECT_TRUE(f.session.getUtf8(2009, text));
    EXPECT_EQ(text, "");
    text = "left over";
    // The old text is cleared even when the answer is false, so a caller cannot take the text of
    // an earlier value for this one.
    EXPECT_FALSE(f.session.getUtf8(4000, text));
    EXPECT_EQ(text, "");
    // A buffer that starts larger than the value still ends at its text.
    text.assign(1000, '#');
    EXPECT_TRUE(f.session.getUtf8(kName, text));
    EXPECT_EQ(text, "LSB");

    // The values of the current item are read: the child has none.
    ASSERT_TRUE(f.session.gotoBookmark(f.bookmark));
    EXPECT_EQ(f.session.utf8Value(kName), "");
}

TEST(Zephrin5Session, HasValueOfTheCurrentItem)
{
    Fixture f;
    ZP5_setUtf8(f.root, 2009, "");
    // The size is passed as 5, so the version is stored without a terminator.
    ZP5_setValue(f.root, Zephrin5::VID_VERSION, "1.0.0", 5);
    EXPECT_TRUE(f.session.hasValue(2009)); // empty, yet there
    EXPECT_TRUE(f.session.hasValue(Zephrin5::VID_VERSION));
    EXPECT_FALSE(f.session.hasValue(4000));
    ASSERT_TRUE(f.session.gotoBookmark(f.bookmark));
    EXPECT_FALSE(f.session.hasValue(2009)); // the child's values
    Zephrin5::LegacySession empty;
    EXPECT_FALSE(empty.hasValue(2009));
}

TEST(Zephrin5Session, SetStringWritesUtf16AndAnEmptyTextDeletes)
{
    Fixture f;
    EXPECT_EQ(f.session.setString(kName, u"\u00E9t\u00E9"), ZP5_OK);
    EXPECT_EQ(f.session.utf8Value(kName), "\xC3\xA9t\xC3\xA9");
    // An empty text removes the value, so getUtf8 answers false afterwards. An empty text stored
    // with ZP5_setUtf8 stays present and reads true, as Utf8Values shows.
    EXPECT_EQ(f.session.setString(kName, u""), ZP5_OK);
    std::string text;
    EXPECT_FALSE(f.session.getUtf8(kName, text));
}

TEST(Zephrin5Session, VersionIsNotText)
{
    Fixture f;
    ZP5_setValue(f.root, Zephrin5::VID_VERSION, "1.0.0", 5);
    try {
        // The value is present, so the exception comes from its id and not from a missing value.
        // If the call returned, FAIL would end the test.
        f.session.utf8Value(Zephrin5::VID_VERSION);
        FAIL() << "no exception";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "getUtf8(VID_VERSION) not allowed");
    }
}

TEST(Zephrin5Session, OpenAndSaveThroughPathsAndMemory)
{
    Zephrin5::LegacySession written;
    // The number comes back below as the bytes 4, 3, 2, 1, the least significant first.
    ASSERT_TRUE(written.setUInt32(2008, 0x01020304));
    ASSERT_EQ(written.setString(kName, u"cal"), ZP5_OK);
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(written.saveToMemory(image));
    // saveSize gives the number of bytes in advance, so a caller can bring a buffer that fits.
    EXPECT_EQ(image.size(), written.saveSize());
    EXPECT_EQ(std::string(image.begin(), image.begin() + 9), "ZEPHRIN v");
    // A buffer too small for the image is refused and left alone.
    std::vector<std::uint8_t> small(image.size() - 1, 0xAA);
    EXPECT_NE(written.save(Zephrin5::Location::memory(small.data(), small.size())), ZP5_OK);

    Zephrin5::LegacySession read;
    EXPECT_EQ(
        read.open(Zephrin5::Location::memory(static_cast<const void*>(image.data()), image.size())),
        ZP5_OK);
    EXPECT_EQ(read.currentItem(), ZP5_getRoot(read.handle())) << "open starts at the root";
    EXPECT_EQ(read.getString(kName), u"cal");
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(read.getValue(2008, bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{4, 3, 2, 1}));
    // The vector still holds the four bytes of value 2008, so this also shows that a miss empties
    // it.
    EXPECT_FALSE(read.getValue(4000, bytes));
    EXPECT_TRUE(bytes.empty());

    // Through a file.
    korr::testing::TempDir dir;
    const std::filesystem::path path = dir / "session.cal";
    ASSERT_EQ(written.save(Zephrin5::Location::path(path.u16string())), ZP5_OK);
    Zephrin5::LegacySession fromFile;
    EXPECT_EQ(fromFile.open(Zephrin5::Location::path(path.u16string())), ZP5_OK);
    EXPECT_EQ(fromFile.getUtf8String(kName), "cal");
    // Removed here so that the last open below meets a path without a file.
    std::filesystem::remove(path);

    // A damaged image or a missing file gives the library's error and an
    // empty session.
    image[0] = 'X';
    EXPECT_NE(fromFile.open(Zephrin5::Location::memory(image.data(), image.size())), ZP5_OK);
    // The session held the name "cal" from the successful open; nothing of it may remain after the
    // failed one.
    EXPECT_FALSE(fromFile.hasValue(kName));
    EXPECT_NE(fromFile.open(Zephrin5::Location::path(path.u16string())), ZP5_OK);

    // reset empties the session and returns to the root.
    read.reset();
    EXPECT_FALSE(read.hasValue(kName));
    EXPECT_EQ(read.currentItem(), ZP5_getRoot(read.handle()));
}

TEST(Zephrin5Session, WalksTheTree)
{
    Fixture f;
    // With the child of the fixture there are now three: index 0 without a name, index 1 "second"
    // and index 2 "third".
    ZP5_appendItems(f.root, kChild, 2);
    ZP5_setUtf16(ZP5_getItem(f.root, kChild, 1), kName, u"second");
    ZP5_setUtf16(ZP5_getItem(f.root, kChild, 2), kName, u"third");
    // The third child refers to the first under id 7, so following the reference leads from index
    // 2 back to index 0.
    ZP5_createReference(ZP5_getItem(f.root, kChild, 2), 7, 0, f.child);

    EXPECT_FALSE(f.session.leaveItem()) << "the root has no parent";
    EXPECT_FALSE(f.session.enterItem(kChild, 3));
    EXPECT_FALSE(f.session.enterItem(kChild, ZP5_INDEX_LAST)) << "a plain index only";
    EXPECT_EQ(f.session.currentItem(), f.root);
    EXPECT_EQ(f.session.childCount(kChild), 3u);

    ASSERT_TRUE(f.session.enterItem(kChild, 0));
    EXPECT_EQ(f.session.currentItem(), f.child);
    EXPECT_FALSE(f.session.previousItem());
    ASSERT_TRUE(f.session.nextItem());
    EXPECT_EQ(f.session.getString(kName), u"second");
    ASSERT_TRUE(f.session.nextItem());
    // A step beyond the last sibling fails and stays there, as the name read next confirms.
    EXPECT_FALSE(f.session.nextItem());
    EXPECT_EQ(f.session.getString(kName), u"third");
    ASSERT_TRUE(f.session.followReference(7));
    EXPECT_EQ(f.session.currentItem(), f.child);
    // Asked at the first child, which has no reference 8. The step forward and back that follows
    // starts from there, so the position was kept.
    EXPECT_FALSE(f.session.followReference(8));
    ASSERT_TRUE(f.session.nextItem());
    ASSERT_TRUE(f.session.previousItem());
    EXPECT_EQ(f.session.currentItem(), f.child);

    ASSERT_TRUE(f.session.leaveItem());
    EXPECT_EQ(f.session.currentItem(), f.root);
    // The search runs over the children of the current item, hence the return to the root first. A
    // match becomes the current item.
    ASSERT_TRUE(f.session.findChild(kChild, u"third"));
    EXPECT_EQ(f.session.currentItem(), ZP5_getItem(f.root, kChild, 2));
    EXPECT_FALSE(f.session.findChild(kChild, u"none"));

    // A deleted current item cannot be counted.
    ASSERT_TRUE(f.session.gotoBookmark(f.bookmark));
    ZP5_deleteItem(f.child);
    // The count is the return value itself and leaves no room for a failure, so the call throws.
    // itemCount reports the same situation by returning false.
    EXPECT_THROW(f.session.childCount(kChild), Zephrin5::Exception);
}

TEST(Zephrin5Session, TypedValues)
{
    Fixture f;
    struct Case
    {
        std::uint16_t vid;
        bool stored;
        std::vector<std::uint8_t> bytes;
    };
    // The setters run while this array is being initialised, so all four values are stored before
    // the loop reads the first one. The expected bytes have the least significant first: 0x1234 is
    // 34 12, and the double 1.0 ends in F0 3F.
    const Case cases[] = {
        {2001, f.session.setUInt8(2001, 0xAB), {0xAB}},
        {2002, f.session.setUInt16(2002, 0x1234), {0x34, 0x12}},
        {2003, f.session.setUInt32(2003, 0xDEADBEEF), {0xEF, 0xBE, 0xAD, 0xDE}},
        {2004, f.session.setDouble(2004, 1.0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.stored) << c.vid;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(f.session.getValue(c.vid, bytes)) << c.vid;
        EXPECT_EQ(bytes, c.bytes) << c.vid;
    }

    // A text longer than the buffer the caller brings is read whole.
    const std::u16string longText(700, u'\u00E9');
    ASSERT_EQ(f.session.setString(2005, longText), ZP5_OK);
    std::u16string text = u"short";
    EXPECT_TRUE(f.session.getUtf16(2005, text));
    EXPECT_EQ(text, longText);
    // Stored as UTF-8 and read as UTF-16: an empty text counts as present here too, while the
    // absent value 4000 gives false.
    ZP5_setUtf8(f.root, 2006, "");
    EXPECT_TRUE(f.session.getUtf16(2006, text));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(f.session.getUtf16(4000, text));

    // The version is five bytes, never text.
    EXPECT_EQ(f.session.versionText(), "");
    ZP5_setValue(f.root, Zephrin5::VID_VERSION, "1.0.0", 5);
    EXPECT_EQ(f.session.versionText(), "1.0.0");
    try {
        f.session.getString(Zephrin5::VID_VERSION);
        FAIL() << "no exception";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "getUtf16(VID_VERSION) not allowed");
    }

    // On a deleted item nothing is stored.
    ASSERT_TRUE(f.session.gotoBookmark(f.bookmark));
    ZP5_deleteItem(f.child);
    EXPECT_FALSE(f.session.setUInt32(2003, 1));
}

TEST(Zephrin5Session, VersionValueKeepsItsBlanksAndStopsAtItsEnd)
{
    struct Case
    {
        const char* stored;
        // The length is given apart from the text because a row may hold a NUL: for "ab\0cd" a
        // length taken up to the NUL would be 2 instead of 5.
        std::size_t size;
        const char* expected;
    };
    const Case cases[] = {
        {"1.0  ", 5, "1.0  "},     // padded with blanks to five bytes
        {"2.1", 3, "2.1"},         // written shorter
        {"ab\0cd", 5, "ab"},       // up to the first NUL
        {"123456789", 9, "12345"}, // only five bytes count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new session for each row, so no version of the row before can be read by mistake.
        Fixture f;
        ZP5_setValue(f.root, Zephrin5::VID_VERSION, c.stored, c.size);
        EXPECT_EQ(f.session.versionValue(), c.expected);
    }
    Fixture absent;
    EXPECT_EQ(absent.session.versionValue(), "");
}

TEST(Zephrin5Session, AnItemIsValidWhileItIsAttached)
{
    Fixture f;
    EXPECT_TRUE(Zephrin5::isValidItem(f.child));
    EXPECT_FALSE(Zephrin5::isValidItem(nullptr));
    // Deletes the children by type id, not through the pointer. The pointer kept in f.child may
    // still be asked about while its session lives, and the answer turns to false.
    ZP5_deleteItems(f.root, kChild);
    EXPECT_FALSE(Zephrin5::isValidItem(f.child));
}

TEST(Zephrin5Session, ARefusedSessionThrowsTheLibrarysOwnFailure)
{
    // Zephrin5::Exception stands beside the program's exception family: only
    // a handler of the standard exceptions (or of this one) catches it.
    static_assert(std::is_base_of_v<std::runtime_error, Zephrin5::Exception>);
    // Created before the refusal is switched on; otherwise this constructor would throw outside
    // the try block.
    Zephrin5::Session kept;
    // The refusal lasts as long as this object, to the end of the test. The loop meets it in two
    // ways: constructing a new session, and resetting one that already exists.
    const Zephrin5::SessionFailureHook::Scope refuse(&Zephrin5::kFailSessions);
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        try {
            if (way == 0)
                Zephrin5::Session fresh;
            else
                kept.reset();
            ADD_FAILURE() << "no exception";
        } catch (const Zephrin5::Exception& e) {
            EXPECT_STREQ(e.what(), "Failed to create session");
        }
    }
    // A reset that was refused leaves no session behind.
    EXPECT_EQ(kept.handle(), nullptr);
    EXPECT_EQ(kept.close(), 0);
}

TEST(Zephrin5Session, OpenForReadReusesTheSessionForFileAfterFile)
{
    korr::testing::TempDir dir;
    const std::filesystem::path first = dir / "first.sts";
    const std::filesystem::path second = dir / "second.sts";
    for (const auto& [path, name] :
         {std::pair{first, std::u16string(u"one")}, std::pair{second, std::u16string(u"two")}}) {
        Zephrin5::LegacySession written;
        // The child gives the reading session a place to go to away from the root.
        ZP5_appendItems(written.currentItem(), kChild, 1);
        ASSERT_EQ(written.setString(kName, name), ZP5_OK);
        ASSERT_EQ(written.save(Zephrin5::Location::path(path.u16string())), ZP5_OK);
    }

    Zephrin5::LegacySession read;
    ASSERT_EQ(read.openForRead(first.u16string()), ZP5_OK);
    // The current item has to leave the root here, or the next open could not show that it returns
    // there.
    ASSERT_TRUE(read.enterItem(kChild, 0));
    ASSERT_EQ(read.openForRead(second.u16string()), ZP5_OK);
    EXPECT_EQ(read.currentItem(), ZP5_getRoot(read.handle())) << "each file starts at its root";
    EXPECT_EQ(read.getString(kName), u"two");
    EXPECT_NE(read.openForRead((dir / "missing.sts").u16string()), ZP5_OK);
    EXPECT_FALSE(read.hasValue(kName)) << "a failed open leaves an empty session";
}

TEST(Zephrin5Session, ItemCountReportsTheLibrarysError)
{
    Fixture f;
    ZP5_appendItems(f.root, kChild, 2);
    // 99 is not a count that occurs here, so an output that was not written would show.
    std::uint16_t count = 99;
    ASSERT_TRUE(f.session.itemCount(kChild, count));
    EXPECT_EQ(count, 3);
    // No children of a type id is a success with 0. The deleted item below gives 0 as well, so a
    // caller must look at the returned bool to tell a failure from an empty result.
    ASSERT_TRUE(f.session.itemCount(kChild + 1, count));
    EXPECT_EQ(count, 0);

    // An item deleted under the session: the count fails.
    ASSERT_TRUE(f.session.enterItem(kChild, 1));
    ASSERT_EQ(ZP5_deleteItem(f.session.currentItem()), ZP5_OK);
    EXPECT_FALSE(f.session.itemCount(kChild, count));
    EXPECT_EQ(count, 0);
}

TEST(Zephrin5Session, SetDoubleReadsBackAsItsEightBytes)
{
    // The range maximum of a log file and other doubles: a value whose bytes
    // hold a NUL must come back whole, not as a text cut at the NUL.
    Zephrin5::LegacySession session;
    // 6500.0 and 0.0 contain zero bytes, whereas -1.0 / 3.0 has none, so both kinds are covered.
    for (const double value : {6500.0, 0.0, -1.0 / 3.0, 1e-300}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(session.setDouble(1006, value));
        double back = 0;
        // The size matters for 0.0: back starts at 0, so comparing the numbers alone would pass
        // even if nothing had been read.
        ASSERT_EQ(ZP5_getValue(session.currentItem(), 1006, &back, sizeof back), 8u);
        EXPECT_EQ(back, value);
    }
}

TEST(Zephrin5Session, ItemCountHoldsTheWidestCountOfOneTypeId)
{
    // The store holds at most 65535 children of a type id: all of them fit
    // the 16-bit count.
    Zephrin5::LegacySession session;
    ASSERT_EQ(ZP5_appendItems(session.currentItem(), kChild, 0xFFFF), ZP5_OK);
    std::uint16_t count = 0;
    // 0xFFFF is the highest number the 16-bit count can hold; one more would wrap to 0.
    ASSERT_TRUE(session.itemCount(kChild, count));
    EXPECT_EQ(count, 0xFFFF);
}

TEST(Zephrin5Session, EditsTheCurrentItem)
{
    Zephrin5::LegacySession session;
    ASSERT_TRUE(session.appendItems(kChild, 3));
    ASSERT_TRUE(session.enterItem(kChild, 1));

    const std::uint32_t width = 0xA1B2C3D4u;
    // The size is in bytes, and the number is stored as it lies in memory, so D4, its lowest byte,
    // comes first in the check below.
    ASSERT_TRUE(session.setValue(2000, &width, 4));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(session.getValue(2000, bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
    ASSERT_TRUE(session.setUtf16(kName, u"Fuel Map"));
    EXPECT_EQ(session.utf8Value(kName), "Fuel Map");
    EXPECT_TRUE(session.deleteValue(kName));
    EXPECT_FALSE(session.hasValue(kName));

    // Siblings of the same type id, by step and by index; nothing beyond them.
    ZP5_Item* middle = session.currentItem();
    ASSERT_TRUE(session.nextSibling());
    EXPECT_FALSE(session.nextSibling());
    // The index counts from the first sibling and not from the current one: this jumps from index
    // 2 to index 0. Index 3 below equals the count and is refused.
    ASSERT_TRUE(session.goToSibling(0));
    EXPECT_FALSE(session.previousSibling());
    EXPECT_FALSE(session.goToSibling(3));
    ASSERT_TRUE(session.goToSibling(1));
    EXPECT_EQ(session.currentItem(), middle);
    ASSERT_TRUE(session.gotoRoot());
    // The root has no siblings to choose from, so even index 0 fails.
    EXPECT_FALSE(session.goToSibling(0));

    // The count is taken as 16 bits.
    ASSERT_TRUE(session.appendItems(105, 0x10002));
    EXPECT_EQ(session.childCount(105), 2u);
    // Remembered before the removal: the same item is then found at index 0, so the children
    // behind a removed one move up.
    ZP5_Item* second = ZP5_getItem(session.currentItem(), 105, 1);
    ASSERT_TRUE(session.removeChildAt(0));
    EXPECT_EQ(session.childCount(105), 1u);
    EXPECT_EQ(ZP5_getItem(session.currentItem(), 105, 0), second);
    // The root still has its three children of type kChild, yet index 1 is refused: the index does
    // not run over the children of all types.
    EXPECT_FALSE(session.removeChildAt(1));
}

TEST(Zephrin5Session, OpenByPathReplacesTheStore)
{
    korr::testing::TempDir dir;
    const std::filesystem::path file = dir.path() / "a.zp5";
    {
        // The writer lives in a block of its own, so it is gone before the file is opened.
        Zephrin5::LegacySession writer;
        writer.appendItems(kChild, 2);
        ASSERT_EQ(writer.save(Zephrin5::Location::path(file.u16string())), ZP5_OK);
    }
    Zephrin5::LegacySession session;
    // Five children against the two in the file: a count of 7 after opening would mean that the
    // file had been added to the old content.
    session.appendItems(kChild, 5);
    ASSERT_EQ(session.open(file.u16string()), ZP5_OK);
    EXPECT_EQ(session.childCount(kChild), 2u);
    EXPECT_EQ(session.currentItem(), ZP5_getRoot(session.handle()));
    // A path without a file must give an error code, not an exception.
    EXPECT_NE(session.open((dir.path() / "missing.zp5").u16string()), ZP5_OK);
}
