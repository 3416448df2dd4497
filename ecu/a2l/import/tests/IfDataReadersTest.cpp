// The typed readers of generic IF_DATA content: items after tags, nested
// blocks by name, and the integer conversions with their range checks.
#include "ecu/a2l/import/IfDataReaders.h"
#include "ecu/a2l/Error.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/References.h"

#include <gtest/gtest.h>

namespace ifdatareaderstest {

// The content of the module's IF_DATA XCP holding `items`.
struct Content
{
    // Owns the parsed tree that block points into, so a Content has to stay alive for as long as
    // its block is used.
    A2L::File file;
    const A2L::DynamicBlock* block = nullptr;

    explicit Content(const std::string& items)
    {
        const std::string text = "/begin PROJECT p \"\" /begin MODULE m \"\" /begin IF_DATA XCP " +
                                 items + " /end IF_DATA /end MODULE /end PROJECT";
        EXPECT_EQ(file.load("t.a2l", text.data(), text.size()), 0);
        block = &A2L::findIfData(file.PROJECT->MODULE[0], "XCP")->content;
    }
};

} // namespace ifdatareaderstest

namespace {

using ifdatareaderstest::Content;

TEST(A2lIfDataReaders, IntegerConversions)
{
    // What a reader does with an item: returns true and stores the number, returns false and
    // leaves the target alone, or throws bad_numeric_cast.
    enum Result
    {
        Value,
        NoNumber,
        Raises
    };
    struct Case
    {
        const char* item;
        Result u8, u16, u32, i32;
        std::uint64_t value; // as the 32-bit readers give it
    };
    // The numbers sit at the edges of the types: 256 is one past u8, 65536 one past u16,
    // 4294967296 one past u32 and -2147483649 one below i32. The 32-bit readers accept both signed
    // and unsigned range, so -1 reads as 0xFFFFFFFF in u32, while the narrower readers raise on
    // it.
    const Case cases[] = {
        {"200", Value, Value, Value, Value, 200},
        {"256", Raises, Value, Value, Value, 256},
        {"65536", Raises, Raises, Value, Value, 65536},
        {"-1", Raises, Raises, Value, Value, 0xFFFFFFFF},
        {"4294967295", Raises, Raises, Value, Value, 0xFFFFFFFF},
        {"4294967296", Raises, Raises, Raises, Raises, 0},
        {"-2147483649", Raises, Raises, Raises, Raises, 0},
        {"1.5", NoNumber, NoNumber, NoNumber, NoNumber, 0},
        {"word", NoNumber, NoNumber, NoNumber, NoNumber, 0},
        {"\"7\"", NoNumber, NoNumber, NoNumber, NoNumber, 0},
        {"/begin B 1 /end B", NoNumber, NoNumber, NoNumber, NoNumber, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Content content(std::string("TAG ") + c.item);
        const A2L::Dynamic::Impl* item = A2L::findItem(*content.block, "TAG");
        ASSERT_NE(item, nullptr);
        // The type of initial picks the type of the target. Its 9 is none of the values in the
        // table, so a target that still holds 9 was not written.
        auto check = [&](Result expected, auto read, auto initial, const char* which) {
            SCOPED_TRACE(which);
            auto target = initial;
            if (expected == Raises) {
                EXPECT_THROW(read(item, target), A2L::bad_numeric_cast);
                return;
            }
            EXPECT_EQ(read(item, target), expected == Value);
            // Values are compared for the 4-byte targets, both sides as uint32, so that -1 from
            // itemI32 matches 0xFFFFFFFF.
            if (expected == NoNumber)
                EXPECT_EQ(target, initial);
            else if (sizeof(target) == 4)
                EXPECT_EQ(std::uint32_t(target), std::uint32_t(c.value));
        };
        check(c.u8, A2L::itemU8, std::uint8_t(9), "u8");
        check(c.u16, A2L::itemU16, std::uint16_t(9), "u16");
        check(c.u32, A2L::itemU32, std::uint32_t(9), "u32");
        check(c.i32, A2L::itemI32, std::int32_t(9), "i32");
    }
}

TEST(A2lIfDataReaders, TagsBlocksAndChoices)
{
    Content content("A 1 B \"text\" C word /begin P 1 /end P X /begin P 2 /end P /begin Q /end Q "
                    "LAST");
    const A2L::DynamicBlock& block = *content.block;
    EXPECT_EQ(A2L::readU32(block, "A"), 1u);
    EXPECT_EQ(A2L::readText(block, "B"), "text");
    EXPECT_EQ(A2L::readText(block, "C"), "word");
    // Text after the tag gives an empty result rather than an exception.
    EXPECT_FALSE(A2L::readU32(block, "B"));
    // LAST is present but no item follows it; the answer is null, just as for a tag that is
    // absent.
    EXPECT_EQ(A2L::findItem(block, "LAST"), nullptr);
    EXPECT_EQ(A2L::findItem(block, "MISSING"), nullptr);
    EXPECT_EQ(A2L::readChoice(block, "C", {{"other", 1}, {"word", 2}}), 2u);
    EXPECT_FALSE(A2L::readChoice(block, "C", {{"Word", 2}}));
    EXPECT_FALSE(A2L::readChoice(block, "LAST", {{"", 2}}));

    // Starts at -1, before the first item. Each nextBlock moves on to the next block named P and
    // passes over the X between the two.
    A2L::BlockIterator pages{&block, -1, "P"};
    const A2L::DynamicBlock* first = A2L::nextBlock(pages);
    const A2L::DynamicBlock* second = A2L::nextBlock(pages);
    ASSERT_TRUE(first && second);
    std::uint32_t v = 0;
    EXPECT_TRUE(A2L::itemU32(second->item(0), v));
    EXPECT_EQ(v, 2u);
    EXPECT_EQ(A2L::nextBlock(pages), nullptr);
    // Asked again after the end, the iterator keeps answering null and does not start over.
    EXPECT_EQ(A2L::nextBlock(pages), nullptr);
}

} // namespace
