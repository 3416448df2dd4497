// Optional, repeated and fixed children: parsing, creating, indexing, writing.
#include "A2lTestSupport.h"

#include "ecu/a2l/Array.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/NodeArena.h"
#include "ecu/a2l/Number.h"
#include "ecu/a2l/TokenCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

using a2ltest::CollectingReporter;

// Without a reporter, a problem such as a repeated child is thrown out of load and result keeps
// its old value. With one, the code comes back in result and the file can still be used. The
// document holds on to the reporter, so tests declare it before the file to let it live longer.
std::unique_ptr<A2L::File> loadFile(const std::string& text, A2L::Reporter* reporter, int& result)
{
    auto file = std::make_unique<A2L::File>();
    if (reporter)
        file->document().setReporter(reporter);
    result = file->load("c.a2l", text.data(), text.size());
    return file;
}

const char* const kTwoHeaders = "/begin PROJECT p \"\"\n"
                                "  /begin HEADER \"first\" /end HEADER\n"
                                "  /begin HEADER \"second\" /end HEADER\n"
                                "  /begin MODULE m1 \"\" /end MODULE\n"
                                "/end PROJECT\n";

TEST(A2lContainers, ARepeatedOptionalChildIsReportedReadAndDropped)
{
    CollectingReporter reporter;
    int result = 0;
    auto file = loadFile(kTwoHeaders, &reporter, result);
    ASSERT_TRUE(file->PROJECT);
    A2L::PROJECT& project = *file->PROJECT;
    ASSERT_TRUE(project.HEADER);
    EXPECT_EQ(project.HEADER->Comment.value(), "first");
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].code, 3009);
    // Lines and columns count from 1. The second HEADER is on the third line after two spaces, so
    // its slash is at column 3 and its word at column 4.
    EXPECT_EQ(reporter.reports[0].line, 3);
    // The place of a "/begin" is its word, after the slash.
    EXPECT_EQ(reporter.reports[0].column, 4);
    EXPECT_EQ(reporter.reports[0].text, "symbol: begin, value: begin");
    // The repetition was read to its end: reading went on after it.
    ASSERT_EQ(project.MODULE.size(), 1u);
    EXPECT_EQ(project.MODULE[0].Name.value(), "m1");
    // The result is not zero although the tree is complete, so it tells of a reported problem and
    // not of a file that could not be read.
    EXPECT_EQ(result, 3009);
    // Written back, the dropped repetition stays in the text.
    EXPECT_EQ(file->write(), kTwoHeaders);

    const std::string once = "/begin PROJECT p \"\" /begin HEADER \"a\" /end HEADER "
                             "/begin HEADER \"b\" /end HEADER /end PROJECT";
    CollectingReporter second;
    loadFile(once, &second, result);
    EXPECT_EQ(result, 3009);

    // The same text without a reporter: the code that was returned above now arrives in an
    // exception.
    try {
        loadFile(once, nullptr, result);
        FAIL();
    } catch (const A2L::ReporterError& e) {
        EXPECT_EQ(e.code(), 3009);
    }
}

TEST(A2lContainers, ListsKeepFileOrderAndIndexUnsigned)
{
    int result = 0;
    auto file = loadFile("/begin PROJECT p \"\" /begin MODULE a \"\" /end MODULE "
                         "/begin MODULE b \"\" /end MODULE /end PROJECT",
                         nullptr, result);
    ASSERT_EQ(result, 0);
    A2L::List<A2L::MODULE>& modules = file->PROJECT->MODULE;
    // The upper half, 0x5021, is the kind of MODULE, the keyword the list holds. PROJECT below has
    // 0x5026 there in the same way, while a keyword object carries its kind in the lower half with
    // 0xFFFF above it.
    EXPECT_EQ(modules.typeWord(), 0x50216002u);
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(static_cast<A2L::MODULE*>(modules.child(1))->Name.value(), "b");
    // An index past the end or below zero gives null and does not throw, so a loop over children
    // can run until it gets null.
    EXPECT_EQ(modules.child(2), nullptr);
    EXPECT_EQ(modules.child(-1), nullptr);
    std::string names;
    for (const A2L::MODULE& m : modules)
        names += m.Name.value();
    EXPECT_EQ(names, "ab");
    EXPECT_EQ(modules.find("b"), &modules[1]);
    EXPECT_EQ(modules.find("c"), nullptr);

    A2L::Ptr<A2L::PROJECT>& project = file->PROJECT;
    EXPECT_EQ(project.typeWord(), 0x50266003u);
    EXPECT_EQ(A2L::keywordName(project), "PROJECT");
    EXPECT_EQ(project.child(0), project.object());
    EXPECT_EQ(project.child(1), nullptr);
    EXPECT_EQ(project.child(-1), nullptr);
    // A slot that holds nothing has no child 0 either.
    EXPECT_EQ(project->HEADER.child(0), nullptr);
    EXPECT_EQ(project->typeWord(), 0xFFFF5026u);
    // Keyword objects answer their parameters, then their slots.
    EXPECT_EQ(project->child(0), &project->Name);
    // Slots are numbered from kSlot, apart from the parameters. PROJECT has two parameters, so
    // child(2) is null and does not run on into the slots.
    EXPECT_EQ(project->child(A2L::Object::kSlot + 1), &project->MODULE);
    EXPECT_EQ(project->child(A2L::Object::kSlot + 2), nullptr);
    EXPECT_EQ(project->child(2), nullptr);
    EXPECT_EQ(file->child(A2L::Object::kSlot + 2), &file->PROJECT);
    EXPECT_EQ(file->child(2), nullptr);
    EXPECT_EQ(file->typeWord(), 0xFFFF3001u);
}

// A list keeps no storage while empty and only its element while it holds
// one: through every count its owner, order, indexing and clearing hold.
TEST(A2lContainers, ListsOfEveryCountKeepTheirOwnerAndOrder)
{
    // The counts cover the empty list, the single element and the growth beyond it.
    for (int count = 0; count <= 4; ++count) {
        SCOPED_TRACE(count);
        std::string text = "/begin PROJECT p \"\"";
        for (int i = 0; i < count; ++i)
            text += " /begin MODULE m" + std::to_string(i) + " \"\" /end MODULE";
        text += " /end PROJECT";
        int result = 0;
        auto file = loadFile(text, nullptr, result);
        ASSERT_EQ(result, 0);
        A2L::PROJECT& project = *file->PROJECT;
        A2L::List<A2L::MODULE>& modules = project.MODULE;
        // The first round checks the list as read from the file, the second the same list made
        // again with create. The text written at the end of a round is what the next one must
        // write.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(modules.size(), static_cast<std::size_t>(count));
            EXPECT_EQ(modules.empty(), count == 0);
            // The owner must be known even when the list is empty and there is no element to ask.
            EXPECT_EQ(modules.parent(), &project);
            std::string names;
            for (const A2L::MODULE& m : modules) {
                EXPECT_EQ(m.parent(), &project);
                names += m.Name.value();
            }
            std::string expected;
            for (int i = 0; i < count; ++i) {
                expected += "m" + std::to_string(i);
                EXPECT_EQ(modules.child(i), &modules[static_cast<std::size_t>(i)]);
            }
            EXPECT_EQ(names, expected);
            EXPECT_EQ(modules.child(count), nullptr);
            EXPECT_EQ(file->write(), text);
            // Made in memory, the same counts again.
            modules.clear();
            EXPECT_TRUE(modules.empty());
            EXPECT_EQ(modules.parent(), &project);
            text = "/begin PROJECT p \"\"";
            for (int i = 0; i < count; ++i) {
                A2L::MODULE* m = modules.create();
                EXPECT_EQ(m->parent(), &project);
                // The names are those of the loaded modules, so the expected order holds in the
                // second round too.
                m->Name.set("m" + std::to_string(i));
            }
            text = file->write();
        }
    }
}

TEST(A2lContainers, CreateOnAFilledPtrThrowsAndParentsAreTheKeywords)
{
    int result = 0;
    auto file = loadFile("/begin PROJECT p \"\" /end PROJECT", nullptr, result);
    try {
        // The slot was filled by loading. Creating again must throw, as it would otherwise replace
        // an object that others may still point to.
        file->PROJECT.create();
        FAIL();
    } catch (const A2L::ObjectAlreadyCreatedError& e) {
        EXPECT_STREQ(e.what(), "A2L::ObjectAlreadyCreatedError: PROJECT");
        EXPECT_EQ(e.code(), 3009);
    }
    // The object and the slot that holds it both name the file as parent: a container is no step
    // of its own on the way up.
    EXPECT_EQ(file->PROJECT->parent(), file.get());
    EXPECT_EQ(file->PROJECT.parent(), file.get());
    A2L::HEADER* header = file->PROJECT->HEADER.create();
    EXPECT_EQ(header->parent(), file->PROJECT.object());
    EXPECT_EQ(header->Comment.parent(), header);
    A2L::MODULE* module = file->PROJECT->MODULE.create();
    EXPECT_EQ(module->parent(), file->PROJECT.object());
    EXPECT_EQ(module->IF_DATA.create()->parent(), module);
    EXPECT_EQ(module->IF_DATA.parent(), module);
    // Emptied again, a slot still knows its owner.
    file->PROJECT->HEADER.reset();
    EXPECT_FALSE(file->PROJECT->HEADER);
    EXPECT_EQ(file->PROJECT->HEADER.parent(), file->PROJECT.object());
    // The checked access throws on an empty slot, where a caller would otherwise follow a null
    // pointer.
    EXPECT_THROW(file->PROJECT->HEADER.value(), A2L::NullOptionalError);
}

TEST(A2lContainers, ArraysOfFiveValues)
{
    A2L::File file;
    // The segment is made outside any slot, with the file only as its parent, so it does not
    // become part of the file's tree.
    A2L::MEMORY_SEGMENT segment(&file);
    A2L::Array<A2L::Integer<int>, 5>& offsets = segment.Offset;
    EXPECT_EQ(offsets.typeWord(), 0x10046001u);
    EXPECT_EQ(offsets.child(4), &offsets[4]);
    EXPECT_EQ(offsets.child(5), nullptr);
    EXPECT_EQ(offsets.child(-1), nullptr);
    // The elements of an array name the keyword as their parent and not the array.
    EXPECT_EQ(offsets[2].parent(), &segment);
    EXPECT_EQ(offsets.parent(), &segment);

    A2L::Document& document = file.document();
    A2L::TokenCursor cursor(document);
    // The name has to be set, since an identifier without one cannot be written.
    segment.Name.set("seg");
    // These numbers choose words: 3, 3 and 1 are written as DATA, FLASH and INTERN.
    segment.PrgType.value = 3;
    segment.MemoryType.value = 3;
    segment.Attribute.value = 1;
    // Only the second offset is set. All five are written on one line, while the other parameters
    // get a line each.
    offsets[1].value = -1;
    segment.write(cursor);
    EXPECT_EQ(document.tokens().text(), "/begin MEMORY_SEGMENT seg\n  \"\"\n  DATA\n  FLASH\n"
                                        "  INTERN\n  0\n  0\n  0 -1 0 0 0\n/end MEMORY_SEGMENT");
}

TEST(A2lContainers, EmptyContainersWriteNothing)
{
    A2L::File file;
    // The document gets two tokens and the cursor is moved to a place among them, so a write that
    // moved it or added a token would be noticed.
    a2ltest::tokenize(file.document(), "x y");
    A2L::TokenCursor cursor(file.document());
    cursor.advance();
    const A2L::Token before = cursor.current();
    A2L::Ptr<A2L::HEADER> header(&file);
    A2L::List<A2L::MODULE> modules(&file);
    header.write(cursor);
    modules.write(cursor);
    EXPECT_EQ(cursor.current(), before);
    EXPECT_EQ(file.document().tokens().text(), "x y");
}

// The tree read from a file shares its memory (see NodeArena.h); removing,
// replacing and copying its nodes, and reloading, must leave nothing behind
// and free nothing twice (the sanitizer builds check both).
TEST(A2lContainers, NodesReadFromTheTextAreRemovedReplacedAndCopiedLikeOthers)
{
    const std::string text =
        "/begin PROJECT p \"\"\n"
        "  /begin HEADER \"h\" /end HEADER\n"
        "  /begin MODULE m \"\"\n"
        "    /begin IF_DATA XCP 1 0x2 \"s\" /begin SUB 3 x /end SUB /end IF_DATA\n"
        "    /begin IF_DATA CAN 4 /end IF_DATA\n"
        "  /end MODULE\n"
        "/end PROJECT\n";
    int result = 0;
    auto file = loadFile(text, nullptr, result);
    ASSERT_EQ(result, 0);
    A2L::PROJECT& project = *file->PROJECT;
    A2L::MODULE& module = project.MODULE[0];
    ASSERT_EQ(module.IF_DATA.size(), 2u);

    // A node made before the file is read, kept beside it.
    auto early = std::make_unique<A2L::HEADER>(file.get());
    // This node names the file as its parent but sits in no slot, so neither edits nor the second
    // load may touch it.
    early->Comment.set("early");

    // Copies of nodes of the tree are nodes of their own (an IF_DATA item
    // has its storage to itself, a member shares its keyword's).
    const A2L::DynamicBlock* sub = A2L::asBlock(module.IF_DATA[0].content.item(4));
    ASSERT_TRUE(sub);
    // Items count from 0. In the IF_DATA the word XCP is item 0, so SUB is item 4. Inside SUB its
    // own name is not counted: 3 is item 0 and x is item 1.
    const A2L::Identifier* item = A2L::asIdentifier(sub->item(1));
    ASSERT_TRUE(item);
    auto copy = std::make_unique<A2L::Identifier>(*item);
    EXPECT_EQ(copy->value(), "x");
    // Assigning deletes the first copy while the node it was copied from stays in the tree.
    copy = std::make_unique<A2L::Identifier>(module.Name);
    EXPECT_EQ(copy->value(), "m");
    A2L::Identifier onStack(project.Name);
    // Here a node that already has a value is overwritten, which is another path than making a new
    // copy.
    onStack = module.Name;
    EXPECT_EQ(onStack.value(), "m");
    copy.reset();

    // The slot must be emptied before create, which throws on a filled one.
    project.HEADER.reset();
    EXPECT_FALSE(project.HEADER);
    project.HEADER.create()->Comment.set("new");
    module.IF_DATA.clear();
    EXPECT_TRUE(module.IF_DATA.empty());
    module.IF_DATA.create();
    EXPECT_EQ(module.IF_DATA.size(), 1u);

    // Reading again replaces the whole tree, edits included.
    ASSERT_EQ(file->load("c.a2l", text.data(), text.size()), 0);
    // From here on the tree is reached through file again, as project and module still refer to
    // the tree that was replaced.
    ASSERT_TRUE(file->PROJECT && file->PROJECT->HEADER);
    EXPECT_EQ(file->PROJECT->HEADER->Comment.value(), "h");
    EXPECT_EQ(file->PROJECT->MODULE[0].IF_DATA.size(), 2u);
    EXPECT_EQ(file->write(), text);
    EXPECT_EQ(early->Comment.value(), "early");
    // The file goes first and early after it, at the end of the test, so destroying a node must
    // not need the parent it names.
    file.reset();
}

TEST(A2lWriting, UnchangedFilesComeBackAndEditsChangeOnlyTheirPlace)
{
    const std::string text = "ASAP2_VERSION 1 0x47 // v\n"
                             "/begin PROJECT p \"proj\"\n"
                             "  /begin MODULE m \"\"\n"
                             "    /begin MEASUREMENT x \"\" UBYTE NO 0 0 0 255 /end MEASUREMENT\n"
                             "  /end MODULE\n"
                             "/end PROJECT\n";
    int result = 0;
    auto file = loadFile(text, nullptr, result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(file->write(), text);

    // The file has 0x47, which is 71. The new value 72 stays hexadecimal but is written with four
    // digits, as 0x0048.
    file->ASAP2_VERSION->UpgradeNo.value = 72;
    // Quotes inside a string are written with a backslash before them.
    file->PROJECT->LongIdentifier.set("new \"name\"");
    file->PROJECT->MODULE[0].Name.set("engine");
    std::string expected = text;
    expected.replace(expected.find("0x47"), 4, "0x0048");
    expected.replace(expected.find("\"proj\""), 6, "\"new \\\"name\\\"\"");
    // The spaces on both sides keep the search from hitting an m inside another word.
    expected.replace(expected.find(" m "), 3, " engine ");
    EXPECT_EQ(file->write(), expected);
    // The name is checked before it is stored: the token below still reads "engine" after the
    // throw.
    EXPECT_THROW(file->PROJECT->MODULE[0].Name.set("a-b"), A2L::IllegalIdentifierError);
    // A renamed identifier shows in its token at once.
    EXPECT_EQ(file->PROJECT->MODULE[0].Name.token().text(), "engine");
}

TEST(A2lWriting, NewObjectsAreInsertedAfterTheLastChild)
{
    // The text uses CRLF, and the new lines have to use it too.
    const std::string text = "/begin PROJECT p \"\"\r\n  /begin MODULE a \"\"\r\n  /end MODULE\r\n"
                             "/end PROJECT\r\n";
    int result = 0;
    auto file = loadFile(text, nullptr, result);
    A2L::MODULE* module = file->PROJECT->MODULE.create();
    module->Name.set("b");
    module->LongIdentifier.set("second");
    // The header is created after the module but written before it. The place follows the order of
    // the containers in PROJECT, not the order of creation.
    A2L::HEADER* header = file->PROJECT->HEADER.create();
    header->Comment.set("h");
    const std::string written = file->write();
    // Each new child goes after the last child of its own container, with
    // the file's line break; the first parameter stands on the keyword line,
    // each further one on a line of its own.
    EXPECT_EQ(written, "/begin PROJECT p \"\"\r\n  /begin HEADER \"h\"\r\n  /end HEADER\r\n"
                       "  /begin MODULE a \"\"\r\n  /end MODULE\r\n"
                       "  /begin MODULE b\r\n    \"second\"\r\n  /end MODULE\r\n"
                       "/end PROJECT\r\n");
    // Writing again changes nothing: the new objects keep their tokens.
    EXPECT_EQ(file->write(), written);
    // And the text reads back.
    auto again = loadFile(written, nullptr, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(again->PROJECT->MODULE.size(), 2u);
}

TEST(A2lWriting, AModelMadeInMemory)
{
    A2L::File file;
    // Only the second number is set. The first is written as 0, and likewise a string that was
    // never set as "".
    file.ASAP2_VERSION.create()->UpgradeNo.value = 71;
    A2L::PROJECT* project = file.PROJECT.create();
    project->Name.set("p");
    project->MODULE.create()->Name.set("m");
    EXPECT_EQ(file.write(), "ASAP2_VERSION 0\n  71\n/begin PROJECT p\n  \"\"\n  /begin MODULE m\n"
                            "    \"\"\n  /end MODULE\n/end PROJECT");
    // A new identifier without a name cannot be written.
    A2L::File unnamed;
    unnamed.PROJECT.create();
    EXPECT_THROW(unnamed.write(), A2L::IllegalIdentifierError);
}

} // namespace

namespace {

TEST(A2lKeywordNames, CodesInTheByteOrderOfTheNames)
{
    // The codes run from 1 upward in each group, so 0x4000, 0x4087, 0x5000 and 0x503F lie just
    // outside and give an empty text, not null. Byte order puts ADDRESS_TYPE before ADDR_EPK,
    // because "E" comes before the underscore.
    const std::pair<std::uint16_t, const char*> names[] = {
        {0x4001, "A2ML_VERSION"},
        {0x4002, "ADDRESS_TYPE"},
        {0x4003, "ADDR_EPK"},
        {0x400F, "ASAP2_VERSION"},
        {0x406B, "ROOT"},
        {0x4086, "VERSION"},
        {0x4087, ""},
        {0x4000, ""},
        {0x5001, "A2ML"},
        {0x5018, "HEADER"},
        {0x5019, "IF_DATA"},
        {0x5021, "MODULE"},
        {0x5026, "PROJECT"},
        {0x503E, "VIRTUAL_CHARACTERISTIC"},
        {0x503F, ""},
        {0x5000, ""},
        {0x1004, ""},
        {0x0001, ""},
    };
    for (const auto& [kind, name] : names)
        EXPECT_STREQ(A2L::keywordName(kind), name) << std::hex << kind;
    EXPECT_EQ(A2L::blockKeywordKind("MEASUREMENT"), 0x501E);
    // 0 means that there is no such keyword; no name in the table has that code.
    EXPECT_EQ(A2L::blockKeywordKind("NOPE"), 0);
    EXPECT_EQ(A2L::taggedKeywordKind("ROOT"), 0x406B);
    // A container has the keyword's kind, 0x500B, in the upper half. For a keyword object the
    // upper half is 0xFFFF and the kind is in the lower. The last word belongs to an array of
    // numbers, which has no keyword name.
    EXPECT_STREQ(A2L::typeWordName(0x500B6002u), "CHARACTERISTIC");
    EXPECT_STREQ(A2L::typeWordName(0xFFFF500Bu), "CHARACTERISTIC");
    EXPECT_STREQ(A2L::typeWordName(0x10046001u), "");
}

TEST(A2lIdentifiers, NamesSetByProgram)
{
    for (const char* name : {"a", "a.b[1].c", "x[0x1F]", "_x"})
        EXPECT_TRUE(A2L::isValidIdentifier(name)) << name;
    // A name cannot be empty, start with a digit, end with a dot, or hold spaces, dashes or
    // quotes.
    for (const char* name : {"", "a b", "1a", "a-b", "a.", "\"a\"", " a"})
        EXPECT_FALSE(A2L::isValidIdentifier(name)) << name;
    A2L::Identifier id(nullptr);
    try {
        id.set("a-b");
        FAIL();
    } catch (const A2L::IllegalIdentifierError& e) {
        EXPECT_STREQ(e.what(), "A2L::IllegalIdentifier: \"a-b\"");
    }
}

// A reserved first block (of huge pages) hands out nodes like the growing
// blocks: aligned, apart, and on into new blocks once it is full; a reserve
// after the first block changes nothing.
TEST(A2lNodeArena, AReservedBlockIsFilledThenTheArenaGrows)
{
    // Once without a reserve and once with 5 MiB. The loop hands out at least 7 MiB, so the
    // reserved block is sure to run full.
    for (const std::size_t reserved : {std::size_t(0), std::size_t(5) << 20}) {
        SCOPED_TRACE(reserved);
        A2L::NodeArena arena;
        arena.reserve(reserved);
        EXPECT_EQ(arena.capacity(), reserved);
        std::mt19937 random(3);
        std::vector<std::pair<std::uintptr_t, std::size_t>> taken;
        std::size_t total = 0;
        while (total < (std::size_t(7) << 20)) {
            // Sizes from 1 to 300 are mostly no multiple of 8, so the alignment checked below has
            // to come from the arena.
            const std::size_t size = 1 + random() % 300;
            auto* p = static_cast<char*>(arena.allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
            // Writing the first and the last byte lets a sanitizer build notice a node that
            // reaches beyond its block.
            p[0] = p[size - 1] = 1;
            taken.emplace_back(reinterpret_cast<std::uintptr_t>(p), size);
            total += size;
        }
        EXPECT_GE(arena.capacity(), total);
        const std::size_t capacity = arena.capacity();
        arena.reserve(std::size_t(64) << 20);
        EXPECT_EQ(arena.capacity(), capacity);
        // Once sorted by address, it is enough to compare neighbours: if no node reaches into the
        // next one, no two overlap.
        std::sort(taken.begin(), taken.end());
        for (std::size_t k = 1; k < taken.size(); ++k)
            ASSERT_GE(taken[k].first, taken[k - 1].first + taken[k - 1].second) << k;
        // Releasing gives up all blocks at once, so no node may be used afterwards.
        arena.release();
        EXPECT_EQ(arena.capacity(), 0u);
    }
}

} // namespace
