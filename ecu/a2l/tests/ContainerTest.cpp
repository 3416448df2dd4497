// Optional, repeated and fixed children: parsing, creating, indexing, writing.
#include "A2lTestSupport.h"

#include "ecu/a2l/Array.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/Number.h"

#include <gtest/gtest.h>

namespace {

using a2ltest::CollectingReporter;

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
                                "  /begin HEADER 12 /end HEADER\n"
                                "  /begin MODULE m1 \"\" /end MODULE\n"
                                "/end PROJECT\n";

TEST(A2lContainers, ARepeatedOptionalChildIsReportedReadAndDropped)
{
    CollectingReporter reporter;
    int result = 0;
    auto file = loadFile(kTwoHeaders, &reporter, result);
    ASSERT_TRUE(file->project);
    A2L::PROJECT& project = *file->project;
    ASSERT_TRUE(project.header);
    EXPECT_EQ(project.header->Comment.text(), "first");
    ASSERT_GE(reporter.reports.size(), 2u);
    EXPECT_EQ(reporter.reports[0].code, 3009);
    EXPECT_EQ(reporter.reports[0].line, 3);
    // The place of a "/begin" is its word, after the slash.
    EXPECT_EQ(reporter.reports[0].column, 4);
    EXPECT_EQ(reporter.reports[0].text, "symbol: begin, value: begin");
    // The repetition was still read: its own problem was reported.
    EXPECT_EQ(reporter.reports[1].code, 1001);
    // Parsing went on after it.
    ASSERT_EQ(project.modules.size(), 1u);
    EXPECT_EQ(project.modules[0].name(), "m1");
    EXPECT_EQ(result, 1001);

    const std::string once = "/begin PROJECT p \"\" /begin HEADER \"a\" /end HEADER "
                             "/begin HEADER \"b\" /end HEADER /end PROJECT";
    CollectingReporter second;
    loadFile(once, &second, result);
    EXPECT_EQ(result, 3009);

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
    A2L::List<A2L::MODULE>& modules = file->project->modules;
    EXPECT_EQ(modules.kind, 0x6002);
    EXPECT_EQ(modules.elementKind, 0x5021);
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(static_cast<A2L::MODULE*>(modules.child(1))->name(), "b");
    EXPECT_EQ(modules.child(2), nullptr);
    EXPECT_EQ(modules.child(-1), nullptr);
    std::string names;
    for (const A2L::MODULE& m : modules)
        names += m.name();
    EXPECT_EQ(names, "ab");
    EXPECT_EQ(modules.items()[0].kind, 0x6003);
    EXPECT_EQ(modules.items()[0].elementKind, 0x5021);

    A2L::Ptr<A2L::PROJECT>& project = file->project;
    EXPECT_EQ(project.kind, 0x6003);
    EXPECT_EQ(project.elementKind, 0x5026);
    EXPECT_EQ(project.child(0), project.object());
    EXPECT_EQ(project.child(1), nullptr);
    EXPECT_EQ(project.child(-1), nullptr);
    EXPECT_EQ(project->header.child(0), nullptr);
    // Keyword objects answer their parameters, then their containers.
    EXPECT_EQ(project->child(0), &project->Name);
    EXPECT_EQ(project->child(static_cast<int>(0x80000001u)), &project->modules);
    EXPECT_EQ(project->child(static_cast<int>(0x80000002u)), nullptr);
    EXPECT_EQ(project->child(2), nullptr);
}

TEST(A2lContainers, CreateOnAFilledPtrThrowsAndParentsAreTheKeywords)
{
    int result = 0;
    auto file = loadFile("/begin PROJECT p \"\" /end PROJECT", nullptr, result);
    try {
        file->project.create();
        FAIL();
    } catch (const A2L::ObjectAlreadyCreatedError& e) {
        EXPECT_STREQ(e.what(), "A2L::ObjectAlreadyCreatedError: PROJECT");
        EXPECT_EQ(e.code(), 3009);
    }
    EXPECT_EQ(file->project->parent, file.get());
    A2L::HEADER* header = file->project->header.create();
    EXPECT_EQ(header->parent, file->project.object());
    EXPECT_EQ(header->Comment.parent, header);
    A2L::MODULE* module = file->project->modules.create();
    EXPECT_EQ(module->parent, file->project.object());
    EXPECT_EQ(module->ifData.create()->parent, module);
}

TEST(A2lContainers, EmptyElementsRaise)
{
    A2L::File file;
    A2L::List<A2L::MODULE> list(&file);
    list.create();
    // Code that moves an element out leaves it empty.
    A2L::Ptr<A2L::MODULE> moved = std::move(list.items()[0]);
    EXPECT_THROW(list[0], A2L::NullOptionalError);
    A2L::Document& document = file.document();
    A2L::TokenCursor cursor(document);
    EXPECT_THROW(list.write(cursor), A2L::NullOptionalError);
    EXPECT_EQ(list.child(0), nullptr);
}

// A block with five offsets, as the memory segment keywords have.
class OffsetsBlock : public A2L::Block
{
public:
    explicit OffsetsBlock(A2L::Object* parent) : Block(parent, 0x5020), offsets(this)
    {
        parameters = {&offsets};
    }
    A2L::Array<A2L::Integer<int>, 5> offsets;
};

TEST(A2lContainers, ArraysOfFiveValues)
{
    A2L::File file;
    OffsetsBlock block(&file);
    A2L::Array<A2L::Integer<int>, 5>& offsets = block.offsets;
    EXPECT_EQ(offsets.kind, 0x6001);
    EXPECT_EQ(offsets.elementKind, 0x1004);
    EXPECT_EQ(offsets.child(4), &offsets[4]);
    EXPECT_EQ(offsets.child(5), nullptr);
    EXPECT_EQ(offsets.child(-1), nullptr);
    EXPECT_EQ(offsets[2].parent, &block);

    A2L::Document& document = file.document();
    A2L::TokenCursor cursor(document);
    cursor.lineBreakIndent = "\n";
    offsets[1].value = -1;
    block.write(cursor);
    EXPECT_EQ(document.tokens().text(), "/begin MEMORY_SEGMENT 0 -1 0 0 0\n/end MEMORY_SEGMENT");
}

TEST(A2lContainers, EmptyContainersWriteNothing)
{
    A2L::File file;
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

    file->asap2Version->UpgradeNo.value = 72;
    file->project->LongIdentifier.set("new \"name\"");
    file->project->modules[0].Name.set("engine");
    std::string expected = text;
    expected.replace(expected.find("0x47"), 4, "0x0048");
    expected.replace(expected.find("\"proj\""), 6, "\"new \\\"name\\\"\"");
    expected.replace(expected.find(" m "), 3, " engine ");
    EXPECT_EQ(file->write(), expected);
    EXPECT_THROW(file->project->modules[0].Name.set("a-b"), A2L::IllegalIdentifierError);
}

TEST(A2lWriting, NewObjectsAreInsertedAfterTheLastChild)
{
    const std::string text = "/begin PROJECT p \"\"\r\n  /begin MODULE a \"\"\r\n  /end MODULE\r\n"
                             "/end PROJECT\r\n";
    int result = 0;
    auto file = loadFile(text, nullptr, result);
    A2L::MODULE* module = file->project->modules.create();
    module->Name.set("b");
    module->LongIdentifier.set("second");
    A2L::HEADER* header = file->project->header.create();
    header->Comment.set("h");
    const std::string written = file->write();
    // Each new child goes after the last child of its own container.
    EXPECT_EQ(written, "/begin PROJECT p \"\"\r\n  /begin HEADER \"h\"\r\n  /end HEADER\r\n"
                       "  /begin MODULE a \"\"\r\n  /end MODULE\r\n"
                       "  /begin MODULE b \"second\"\r\n  /end MODULE\r\n"
                       "/end PROJECT\r\n");
    // Writing again changes nothing: the new objects keep their tokens.
    EXPECT_EQ(file->write(), written);
    // And the text reads back.
    auto again = loadFile(written, nullptr, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(again->project->modules.size(), 2u);
}

TEST(A2lWriting, AModelMadeInMemory)
{
    A2L::File file;
    file.asap2Version.create()->UpgradeNo.value = 71;
    A2L::PROJECT* project = file.project.create();
    project->Name.set("p");
    project->modules.create()->Name.set("m");
    EXPECT_EQ(file.write(), "ASAP2_VERSION 0 71\n/begin PROJECT p \"\"\n  /begin MODULE m \"\"\n"
                            "  /end MODULE\n/end PROJECT");
}

} // namespace

namespace {

TEST(A2lKeywordNames, CodesInTheByteOrderOfTheNames)
{
    const std::pair<std::uint16_t, const char*> names[] = {
        {0x4001, "A2ML_VERSION"},
        {0x400F, "ASAP2_VERSION"},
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
    EXPECT_EQ(A2L::blockKeywordKind("NOPE"), 0);
}

TEST(A2lIdentifiers, NamesSetByProgram)
{
    for (const char* name : {"a", "a.b[1].c", "x[0x1F]", "_x"})
        EXPECT_TRUE(A2L::isValidIdentifier(name)) << name;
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

} // namespace
