// The store item operations the STF file and the protected setup session
// share: identifiers in both stored forms, removing items, the child type
// list and the comparison of two items' children.
#include "analysis/logs/StfStoreItems.h"

#include "analysis/logs/StfFormat.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace stfstoreitemstest {

using namespace lumo::stf;
using lumo::test::StfBuilder;
using lumo::test::StfItemBuilder;

TEST(StfStoreItems, identifiersReadInTheirPackedAndHyphenatedForms)
{
    const korr::Uuid hyphenated = korr::Uuid::fromString("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    const std::string packed = "00112233445566778899AABBCCDDEEFF";
    const std::uint8_t packedBytes[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                          0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const struct
    {
        const char* name;
        std::optional<std::string> stored; // none: no value 2005
        std::optional<korr::Uuid> read;    // none: not an identifier
    } cases[] = {
        {"absent", std::nullopt, std::nullopt},
        {"32 digits", packed, korr::Uuid::fromBytes(packedBytes)},
        {"32 lower-case digits and a terminator",
         "00112233445566778899aabbccddeeff" + std::string(1, '\0'),
         korr::Uuid::fromBytes(packedBytes)},
        {"hyphenated", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", hyphenated},
        {"braced", "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", hyphenated},
        {"31 digits", packed.substr(1), std::nullopt},
        {"32 characters, not all digits", "0011223344556677889900AABBCCDDEG", std::nullopt},
        {"36 characters, not a GUID", std::string(36, 'x'), std::nullopt},
        {"much longer", std::string(200, '0'), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StfBuilder b(6);
        StfItemBuilder item = b.source("S");
        if (c.stored)
            item.narrow(VID_IDENTITY, *c.stored);
        korr::Uuid out = korr::Uuid::fromString("11111111-2222-3333-4444-555555555555");
        const korr::Uuid before = out;
        EXPECT_EQ(readIdentifier(item.item(), out), c.read.has_value());
        EXPECT_EQ(out, c.read.value_or(before));
    }
    korr::Uuid none;
    EXPECT_FALSE(readIdentifier(Zephrin5::Item(), none));
}

TEST(StfStoreItems, removingTheCurrentItemMovesToItsParent)
{
    Zephrin5::LegacySession session;
    Zephrin5::Item root(session.currentItem());
    const Zephrin5::Item first = root.appendChild(50);
    root.appendChild(50).appendChild(51);
    ASSERT_TRUE(session.enterItem(50, 1));
    ASSERT_TRUE(session.enterItem(51, 0));
    ASSERT_TRUE(removeCurrentItem(session));
    EXPECT_EQ(session.currentItem(), ZP5_getItem(root.handle(), 50, 1));
    EXPECT_EQ(ZP5_getItemCount(session.currentItem(), 51), 0u);
    ASSERT_TRUE(removeCurrentItem(session));
    EXPECT_EQ(session.currentItem(), root.handle());
    EXPECT_EQ(root.childCount(50), 1u);
    EXPECT_EQ(root.childAt(50, 0).handle(), first.handle());
    EXPECT_FALSE(removeCurrentItem(session)); // at the root
    EXPECT_EQ(session.currentItem(), root.handle());
}

TEST(StfStoreItems, childrenAreRemovedByTheirNumber)
{
    StfBuilder b(6);
    const StfItemBuilder output = b.output("O");
    for (const std::uint16_t number : {4, 2, 2})
        output.child(kNumberedChildTid).set<std::uint16_t>(kChildNumberVid, number);
    output.child(kNumberedChildTid).set<std::uint32_t>(kChildNumberVid, 7); // another width

    EXPECT_EQ(removeChildByNumber(output.item(), 2), ZP5_OK);
    ASSERT_EQ(output.item().childCount(kNumberedChildTid), 3u);
    // The first of the two went.
    EXPECT_EQ(
        valueOr<std::uint16_t>(output.item().childAt(kNumberedChildTid, 1), kChildNumberVid, 0), 2);
    EXPECT_EQ(removeChildByNumber(output.item(), 2), ZP5_OK);
    EXPECT_EQ(removeChildByNumber(output.item(), 2), ZP5_E_DETACHED);
    EXPECT_EQ(removeChildByNumber(output.item(), 7), ZP5_E_DETACHED);
    EXPECT_EQ(removeChildByNumber(Zephrin5::Item(), 4), ZP5_E_DETACHED);
    EXPECT_EQ(output.item().childCount(kNumberedChildTid), 2u);
}

TEST(StfStoreItems, theTypeListNamesEveryChildTidOnce)
{
    StfBuilder b(6);
    const StfItemBuilder item = b.source("S");
    EXPECT_TRUE(childTypeList(item.item()).empty());
    for (const std::uint16_t tid : {300, 12, 300, 7})
        item.child(tid);
    EXPECT_EQ(childTypeList(item.item()), (std::vector<std::uint16_t>{7, 12, 300}));
    EXPECT_TRUE(childTypeList(Zephrin5::Item()).empty());
}

// Two trees alike down to the third level; each case changes the second.
class StfChildrenCompare : public ::testing::Test
{
protected:
    static void fill(StfItemBuilder top)
    {
        top.set<std::uint8_t>(1, 9); // the items' own values do not count
        for (int i = 0; i < 2; ++i) {
            StfItemBuilder child = top.child(20);
            child.set<std::uint16_t>(2, std::uint16_t(i));
            child.child(30).text(VID_NAME, "deep").child(40).set<std::uint32_t>(3, 5);
        }
        top.child(21);
    }

    StfBuilder b_{6};
    StfItemBuilder first_ = b_.root().child(500);
    StfItemBuilder second_ = b_.root().child(501);
};

TEST_F(StfChildrenCompare, equalTreesCompareEqualWhateverTheirOwnValues)
{
    fill(first_);
    fill(second_);
    second_.set<std::uint8_t>(1, 10);
    EXPECT_TRUE(childrenEqual(first_.item(), second_.item()));
    EXPECT_TRUE(childrenEqual(second_.item(), first_.item()));
}

TEST_F(StfChildrenCompare, anyDifferenceBelowTheItemsCounts)
{
    const struct
    {
        const char* name;
        void (*change)(const Zephrin5::Item& top);
    } cases[] = {
        {"one child more",
         [](const Zephrin5::Item& top) { top.appendChild(20).setBytes(2, "\1\0", 2); }},
        {"a value of a child",
         [](const Zephrin5::Item& top) {
             const std::uint16_t seven = 7;
             top.childAt(20, 0).setBytes(2, &seven, 2);
         }},
        {"a value four levels down",
         [](const Zephrin5::Item& top) {
             const std::uint32_t six = 6;
             top.childAt(20, 1).childAt(30, 0).childAt(40, 0).setBytes(3, &six, 4);
         }},
        {"a grandchild less",
         [](const Zephrin5::Item& top) { top.childAt(20, 0).childAt(30, 0).deleteChildren(40); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StfBuilder b(6);
        const StfItemBuilder first = b.root().child(500);
        const StfItemBuilder second = b.root().child(501);
        fill(first);
        fill(second);
        c.change(second.item());
        EXPECT_FALSE(childrenEqual(first.item(), second.item()));
    }
}

TEST_F(StfChildrenCompare, onlyTheFirstItemsTidsAreCompared)
{
    fill(first_);
    fill(second_);
    second_.child(99); // a tid the first item has no children of
    EXPECT_TRUE(childrenEqual(first_.item(), second_.item()));
    EXPECT_FALSE(childrenEqual(second_.item(), first_.item()));
}

} // namespace stfstoreitemstest
