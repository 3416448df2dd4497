// Generic IF_DATA content: the item classes numbers read into, nested
// blocks, the interface name, stray tokens, the depth bound, writing back.
#include "A2lTestSupport.h"

#include "ecu/a2l/File.h"
#include "ecu/a2l/References.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <typeinfo>
#include <vector>

namespace dynamic_block_tests {

using a2ltest::CollectingReporter;

// Checks how the free content of IF_DATA blocks is read into typed items, searched, extended in
// memory and written back. LoadedIfData wraps a fragment in a PROJECT and a MODULE, loads it with
// a collecting reporter and keeps the full text, so a test can compare it with what write()
// returns. Tests of the depth bound, of wrong end names and of errors inside blocks drive a
// DynamicBlock from a TokenCursor instead, without a file around it. The random test builds a text
// together with the tree it must give, then walks both side by side.
struct LoadedIfData
{
    A2L::File file;
    CollectingReporter reporter;
    int result = 0;
    std::string text;

    explicit LoadedIfData(const std::string& ifData)
    {
        text = "/begin PROJECT p \"\"\n/begin MODULE m \"\"\n" + ifData +
               "\n/end MODULE\n/end PROJECT\n";
        file.document().setReporter(&reporter);
        result = file.load("d.a2l", text.data(), text.size());
    }
    // Expects that the load produced a PROJECT, a MODULE and more than i IF_DATA blocks; content()
    // relies on the same for the first block.
    A2L::IF_DATA& ifData(std::size_t i = 0) { return file.PROJECT->MODULE[0].IF_DATA[i]; }
    A2L::DynamicBlock& content() { return ifData().content; }
};

TEST(A2lDynamicBlock, NumbersReadIntoTheClassTheirTextCalls)
{
    struct Case
    {
        const char* text;
        // A type_info cannot be copied, but the object typeid refers to lives until the program
        // ends, so a reference is enough.
        const std::type_info& type;
    };
    // A point or an exponent makes a Float, but the E in 0x1E3 is a hex digit. Without a sign,
    // 4294967295 is the last value for unsigned int and 4294967296 needs the wider class. With a
    // minus sign, -2147483647 is the last value for int and -2147483648 already reads as long
    // long.
    const Case cases[] = {
        {"1.5", typeid(A2L::Float<double>)},
        {"2e3", typeid(A2L::Float<double>)},
        {"2E3", typeid(A2L::Float<double>)},
        {"0x1E3", typeid(A2L::Integer<unsigned int>)},
        {"0", typeid(A2L::Integer<unsigned int>)},
        {"4294967295", typeid(A2L::Integer<unsigned int>)},
        {"0xFFFFFFFF", typeid(A2L::Integer<unsigned int>)},
        {"4294967296", typeid(A2L::Integer<unsigned long long>)},
        {"0xFFFFFFFFFFFFFFFF", typeid(A2L::Integer<unsigned long long>)},
        {"18446744073709551615", typeid(A2L::Integer<unsigned long long>)},
        {"-1", typeid(A2L::Integer<int>)},
        {"-2147483647", typeid(A2L::Integer<int>)},
        {"-2147483648", typeid(A2L::Integer<long long>)},
    };
    for (const Case& c : cases) {
        LoadedIfData d(std::string("/begin IF_DATA XCP ") + c.text + " /end IF_DATA");
        SCOPED_TRACE(c.text);
        EXPECT_EQ(d.result, 0);
        EXPECT_TRUE(d.reporter.reports.empty());
        // Item 0 is the identifier XCP, so the number under test is item 1.
        ASSERT_EQ(d.content().items.size(), 2u);
        EXPECT_EQ(d.content().items[1]->type(), c.type);
    }
    LoadedIfData big("/begin IF_DATA XCP 18446744073709551615 -2147483648 0xFFFFFFFF /end IF_DATA");
    const auto& items = big.content().items;
    // ~0ull has all 64 bits set, which is 18446744073709551615, the largest value the class can
    // hold.
    EXPECT_EQ(items[1]->as<A2L::Integer<unsigned long long>>()->value, ~0ull);
    EXPECT_EQ(items[2]->as<A2L::Integer<long long>>()->value, -2147483648LL);
    EXPECT_EQ(items[3]->as<A2L::Integer<unsigned int>>()->value, 0xFFFFFFFFu);
}

TEST(A2lDynamicBlock, ItemsInTextOrderWithNestedBlocks)
{
    LoadedIfData d("/begin IF_DATA XCP\n"
                   "  /begin PROTOCOL_LAYER 0x0104 /* comment */ 1000 \"key.dll\" \"s\"7\n"
                   "    /begin SEED_AND_KEY_EXTERNAL_FUNCTION \"sk.dll\" /end "
                   "SEED_AND_KEY_EXTERNAL_FUNCTION\n"
                   "  /end PROTOCOL_LAYER\n"
                   "/end IF_DATA");
    ASSERT_EQ(d.result, 0);
    A2L::IF_DATA& ifData = d.ifData();
    EXPECT_TRUE(ifData.readGenerically);
    EXPECT_EQ(ifData.name(), "XCP");
    A2L::DynamicBlock& content = ifData.content;
    // The outer content has no name of its own; XCP is its first item, and IF_DATA takes its name
    // from there.
    EXPECT_EQ(content.name.value(), "");
    ASSERT_EQ(content.items.size(), 2u);
    EXPECT_NE(A2L::asIdentifier(content.item(0)), nullptr);
    EXPECT_EQ(A2L::asBlock(content.item(0)), nullptr);
    // There are two items, so index 2 is just past the end and gives null.
    EXPECT_EQ(content.item(2), nullptr);

    A2L::DynamicBlock* protocol = content.findBlock("PROTOCOL_LAYER");
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(protocol, A2L::asBlock(content.item(1)));
    EXPECT_EQ(protocol->typeWord(), 0xFFFF5000u);
    EXPECT_EQ(protocol->parent(), &content);
    EXPECT_EQ(protocol->name.value(), "PROTOCOL_LAYER");
    // The six are 0x0104, 1000, "key.dll", "s", 7 and the nested block; the comment between the
    // numbers is not an item.
    ASSERT_EQ(protocol->items.size(), 6u);
    const auto* version = protocol->items[0]->as<A2L::Integer<unsigned int>>();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->value, 0x104u);
    // The item remembers that it was written in hex, besides its value 0x104.
    EXPECT_EQ(version->radix(), A2L::Hex);
    // A string followed by a number without a blank: two items.
    EXPECT_EQ(protocol->items[2]->as<A2L::String>()->value(), "key.dll");
    EXPECT_EQ(protocol->items[3]->as<A2L::String>()->value(), "s");
    EXPECT_EQ(protocol->items[4]->as<A2L::Integer<unsigned int>>()->value, 7u);
    EXPECT_EQ(protocol->findBlock("SEED_AND_KEY_EXTERNAL_FUNCTION")->items.size(), 1u);
    // findBlock looks through the direct items only; the block is found from PROTOCOL_LAYER but
    // not from one level further out.
    EXPECT_EQ(content.findBlock("SEED_AND_KEY_EXTERNAL_FUNCTION"), nullptr);
    // child(0) is the name, child(k) the value of item k - 1.
    EXPECT_EQ(protocol->child(0), &protocol->name);
    EXPECT_EQ(protocol->child(1), &protocol->items[0]->value());
    // With the name at 0 and six items behind it, 6 is the last valid index.
    EXPECT_EQ(protocol->child(7), nullptr);
    EXPECT_EQ(protocol->child(-1), nullptr);

    EXPECT_EQ(A2L::findIfData(d.file.PROJECT->MODULE[0], "XCP"), &ifData);
    EXPECT_EQ(A2L::findIfData(d.file.PROJECT->MODULE[0], "CCP"), nullptr);
    EXPECT_EQ(d.file.write(), d.text);
}

TEST(A2lDynamicBlock, TheNameIsTheFirstItemWhenItIsAnIdentifier)
{
    // The first block begins with a number, so the identifier behind it is not taken as the name;
    // the second has no items at all.
    LoadedIfData d("/begin IF_DATA 12 XCP /end IF_DATA /begin IF_DATA /end IF_DATA");
    EXPECT_EQ(d.ifData(0).name(), "");
    EXPECT_EQ(d.ifData(1).name(), "");
    EXPECT_TRUE(d.ifData(1).content.items.empty());
}

TEST(A2lDynamicBlock, StrayTokensAreConsumedAndReported)
{
    LoadedIfData d("/begin IF_DATA XCP a ; b , /end IF_DATA");
    EXPECT_EQ(d.result, 4001);
    ASSERT_EQ(d.reporter.reports.size(), 2u);
    EXPECT_EQ(d.reporter.reports[0].code, 4001);
    EXPECT_EQ(d.reporter.reports[0].text, "symbol: ;, value: ;");
    EXPECT_EQ(d.reporter.reports[1].text, "symbol: ,, value: ,");
    // Warnings do not stop the throwing reporter either.
    A2L::File quiet;
    EXPECT_EQ(quiet.load("q.a2l", d.text.data(), d.text.size()), 4001);
    // The items are XCP, a and b. The stray tokens make no items, yet they stay in the written
    // text.
    EXPECT_EQ(d.content().items.size(), 3u);
    EXPECT_EQ(d.file.write(), d.text);
}

TEST(A2lDynamicBlock, NestingBeyondTheBoundIsReportedAndPassedOver)
{
    // Tokens appended without the nesting check, so the content loop meets
    // the depth itself.
    const int levels = A2L::DynamicBlock::kMaxDepth + 10;
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "/begin B ";
    text += "x ";
    for (int i = 0; i < levels; ++i)
        text += "/end B ";
    text += "tail";
    A2L::Document document;
    CollectingReporter reporter;
    document.setReporter(&reporter);
    a2ltest::tokenize(document, text);
    A2L::TokenCursor cursor(document);
    A2L::DynamicBlock content(nullptr);
    content.readContent(cursor);
    // One report covers all the levels beyond the bound, not one for each of them.
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].code, 1000);
    EXPECT_EQ(cursor.lastCode, 1000);
    // Reading went on after the block passed over.
    ASSERT_EQ(content.items.size(), 2u);
    EXPECT_EQ(A2L::asIdentifier(content.item(1))->value(), "tail");
    int depth = 0;
    // Follows the first item of each block downwards and stops at a block that is empty or starts
    // with something else, which counts the levels that were kept.
    for (const A2L::DynamicBlock* b = A2L::asBlock(content.item(0)); b;
         b = b->items.empty() ? nullptr : A2L::asBlock(b->item(0)))
        ++depth;
    EXPECT_EQ(depth, A2L::DynamicBlock::kMaxDepth);
    // The levels entered were all given back on the way out, also around the block that was passed
    // over.
    EXPECT_EQ(cursor.depth, 0);
}

TEST(A2lDynamicBlock, AWrongEndNameIsLeftForTheLevelAbove)
{
    A2L::Document document;
    CollectingReporter reporter;
    document.setReporter(&reporter);
    a2ltest::tokenize(document, "/begin A 1 /end B rest");
    A2L::TokenCursor cursor(document);
    A2L::DynamicBlock content(nullptr);
    content.readContent(cursor);
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].code, 3005);
    EXPECT_EQ(reporter.reports[0].text, "A");
    // The name B was not consumed: it is the next item.
    ASSERT_EQ(content.items.size(), 3u);
    EXPECT_EQ(A2L::asIdentifier(content.item(1))->value(), "B");
}

TEST(A2lDynamicBlock, ContentMadeInMemory)
{
    LoadedIfData d("/begin IF_DATA XCP 1 /end IF_DATA");
    // addBlock and add append an item and return a reference to it, so the new item is filled in
    // place.
    A2L::DynamicBlock& can = d.content().addBlock("XCP_ON_CAN");
    can.add<A2L::Integer<unsigned int>>().value = 0x100;
    can.add<A2L::Identifier>().set("CAN_ID_MASTER");
    A2L::Integer<unsigned int>& id = can.add<A2L::Integer<unsigned int>>();
    id.value = 0x7E0;
    // Without a radix 0x100 above is written as 256, while this value comes out in hex, padded to
    // eight digits as 0x000007E0.
    id.setRadix(A2L::Hex);
    A2L::IF_DATA* made = d.file.PROJECT->MODULE[0].IF_DATA.create();
    // The first identifier serves as the interface name and is written on the /begin line, where
    // "x" gets a line of its own.
    made->content.add<A2L::Identifier>().set("CCP");
    made->content.add<A2L::String>().set("x");
    const std::string written = d.file.write();
    // New text is indented by its nesting, whatever the file's own layout.
    EXPECT_EQ(written, "/begin PROJECT p \"\"\n/begin MODULE m \"\"\n"
                       "/begin IF_DATA XCP 1\n"
                       "      /begin XCP_ON_CAN\n"
                       "        256\n"
                       "        CAN_ID_MASTER\n"
                       "        0x000007E0\n"
                       "      /end XCP_ON_CAN /end IF_DATA\n"
                       "    /begin IF_DATA CCP\n"
                       "      \"x\"\n"
                       "    /end IF_DATA\n"
                       "/end MODULE\n/end PROJECT\n");
    // Writing leaves the document as it is, so a second call gives the same text.
    EXPECT_EQ(d.file.write(), written);
    LoadedIfData again("");
    ASSERT_EQ(again.file.load("w.a2l", written.data(), written.size()), 0);
    const A2L::DynamicBlock* reread =
        again.file.PROJECT->MODULE[0].IF_DATA[0].content.findBlock("XCP_ON_CAN");
    ASSERT_NE(reread, nullptr);
    // valueAfter finds the identifier and returns the item behind it, so the test does not depend
    // on the position of the number in the block.
    EXPECT_EQ(A2L::Dynamic::integerValue<std::uint32_t>(*reread->valueAfter("CAN_ID_MASTER")),
              0x7E0u);
}

// Random generic content against the tree it must read into: item classes,
// texts and order at every level, each holder's value reached through the
// holder at the holder's own address, and the text written back unchanged.
struct ExpectedItem
{
    // A pointer and not a reference, because randomContent assigns whole items and a reference
    // member would rule that out.
    const std::type_info* type;
    std::string text;                // an identifier, the string's value, a number's literal
    std::vector<ExpectedItem> items; // a nested block's content (text: its name)
};

// Returns the text of one level and appends the matching items to out in the same order. A nested
// block calls it again with its own item list, so text and tree grow together.
std::string randomContent(std::mt19937& random, int depth, std::vector<ExpectedItem>& out)
{
    std::string text;
    // From 0 to 8 items, so empty blocks occur too.
    const int count = static_cast<int>(random() % 9);
    for (int i = 0; i < count; ++i) {
        const unsigned n = random() % 100000;
        ExpectedItem item{nullptr, {}, {}};
        // Value 6 stands for a nested block and can be drawn at depths 0 to 3 only. Content at
        // depth 4 holds plain items, which ends the recursion after four nested blocks.
        switch (random() % (depth < 4 ? 7 : 6)) {
        case 0:
            item = {&typeid(A2L::Identifier), "ID_" + std::to_string(n), {}};
            text += item.text;
            break;
        case 1:
            item = {&typeid(A2L::String), "s" + std::to_string(n), {}};
            text += "\"" + item.text + "\"";
            break;
        case 2:
            item = {&typeid(A2L::Integer<unsigned int>), std::to_string(n), {}};
            text += item.text;
            break;
        case 3:
            // Adding 1 avoids "-0" and gives -1 to -100000, well inside int.
            item = {&typeid(A2L::Integer<int>), "-" + std::to_string(n + 1), {}};
            text += item.text;
            break;
        case 4:
            // Decimal digits are valid hex digits too. The smallest case, n = 0, gives
            // 0x100000000, one more than unsigned int can hold; n = 99999 gives 13 hex digits,
            // which still fit into 64 bits.
            item = {&typeid(A2L::Integer<unsigned long long>),
                    "0x1" + std::to_string(n) + "0000000",
                    {}};
            text += item.text;
            break;
        case 5:
            item = {&typeid(A2L::Float<double>), std::to_string(n) + ".25e-3", {}};
            text += item.text;
            break;
        default:
            item = {&typeid(A2L::DynamicBlock), "B" + std::to_string(n), {}};
            // The recursive call fills item.items while the text is put together, so it has to
            // happen before item is moved into out.
            text += "/begin " + item.text + " " + randomContent(random, depth + 1, item.items) +
                    " /end " + item.text;
            break;
        }
        // Two times in three a blank, otherwise a line break with indent. Without a separator,
        // neighbours such as two numbers would run together into one token.
        text += random() % 3 ? " " : "\n  ";
        out.push_back(std::move(item));
    }
    return text;
}

// Compares one level and calls itself for nested blocks. A failed ASSERT leaves just the current
// call, so the levels above go on with their remaining items.
void expectContent(const A2L::DynamicBlock& block, const std::vector<ExpectedItem>& expected)
{
    // Has to hold before the loop, which indexes block.items by the expected count.
    ASSERT_EQ(block.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ExpectedItem& e = expected[i];
        SCOPED_TRACE(e.text);
        const A2L::Dynamic::Impl& item = *block.items[i];
        ASSERT_EQ(item.type(), *e.type);
        const A2L::Object& value = const_cast<A2L::Dynamic::Impl&>(item).value();
        EXPECT_EQ(static_cast<const void*>(&value), static_cast<const void*>(&item));
        EXPECT_EQ(typeid(value), *e.type);
        EXPECT_EQ(value.parent(), &block);
        // Child 0 is the block's name, so item i is child i + 1.
        EXPECT_EQ(block.child(static_cast<int>(i) + 1), &value);
        if (const auto* id = item.as<A2L::Identifier>())
            EXPECT_EQ(id->value(), e.text);
        else if (const auto* string = item.as<A2L::String>())
            EXPECT_EQ(string->value(), e.text);
        else if (const auto* nested = item.as<A2L::DynamicBlock>()) {
            EXPECT_EQ(nested->name.value(), e.text);
            expectContent(*nested, e.items);
        } else
            EXPECT_EQ(value.token().text(), e.text);
    }
}

TEST(A2lDynamicBlock, RandomContentReadsIntoItsTree)
{
    // The fixed seed gives the same 200 rounds in every run, so a failure can be repeated.
    std::mt19937 random(20270101);
    for (int round = 0; round < 200; ++round) {
        // XCP is put in by hand because it is item 0 of the content; randomContent appends behind
        // it.
        std::vector<ExpectedItem> expected{{&typeid(A2L::Identifier), "XCP", {}}};
        const std::string content = randomContent(random, 0, expected);
        LoadedIfData d("/begin IF_DATA XCP " + content + "/end IF_DATA");
        // Shows the generated content with a failure, as it appears nowhere in the source.
        SCOPED_TRACE(content);
        ASSERT_EQ(d.result, 0);
        EXPECT_TRUE(d.reporter.reports.empty());
        expectContent(d.content(), expected);
        EXPECT_EQ(d.file.write(), d.text);
    }
}

TEST(A2lDynamicBlock, AnErrorInsideKeepsWhatWasReadBeforeIt)
{
    // The throwing reporter ends the reading inside the nested blocks: the
    // outer content keeps the items before them, every nested level is
    // freed (the sanitizer build checks that).
    std::string text = "a \"s\" 1 ";
    // The blocks are opened and never closed, two levels past the bound. No reporter is set on
    // this document, so the error is thrown from within the nesting.
    for (int i = 0; i < A2L::DynamicBlock::kMaxDepth + 2; ++i)
        text += "/begin B x" + std::to_string(i) + " ";
    A2L::Document document;
    a2ltest::tokenize(document, text);
    A2L::TokenCursor cursor(document);
    A2L::DynamicBlock content(nullptr);
    EXPECT_THROW(content.readContent(cursor), A2L::ReporterError);
    // The items are a, "s" and 1. The outermost block B had been begun but is not among them.
    ASSERT_EQ(content.items.size(), 3u);
    EXPECT_EQ(A2L::asIdentifier(content.item(0))->value(), "a");
    EXPECT_EQ(content.items[1]->as<A2L::String>()->value(), "s");
    EXPECT_EQ(content.items[2]->as<A2L::Integer<unsigned int>>()->value, 1u);
}

} // namespace dynamic_block_tests
