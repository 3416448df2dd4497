// A2ML declarations into classes, IF_DATA values through them, and generic
// IF_DATA content.
#include "A2lTestSupport.h"

#include "ecu/a2l/AmlParser.h"
#include "ecu/a2l/Enum.h"
#include "ecu/a2l/File.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using A2L::AmlClass;
using a2ltest::CollectingReporter;

// Declarations parsed in A2ML mode under a collecting reporter.
class A2lAml : public ::testing::Test
{
protected:
    // Neither root nor the collected reports are emptied here, so a test that declares several
    // texts clears both before each call. The document is replaced each time.
    void declare(const std::string& text)
    {
        // With a reporter set, problems are collected and parsing goes on, which is how one text
        // can give several codes.
        document.setReporter(&reporter);
        a2ltest::tokenize(document, text, A2L::Lexer::Mode::A2ml);
        A2L::TokenCursor cursor(document);
        A2L::AmlParser parser(cursor, root);
        parser.parseSection();
        lastCode = cursor.lastCode;
    }
    // "kind(name)[children]" of a class tree.
    static std::string shape(const AmlClass& c)
    {
        // The number after a kind is the dimension of an array or the greatest length of a char
        // array; classKind decides which of the two casts is valid. For example, "char [16]" gives
        // char[]16(char).
        std::string out = c.kindName();
        if (c.classKind == AmlClass::ArrayKind)
            out += std::to_string(static_cast<const A2L::AmlArray&>(c).dimension.value);
        if (c.classKind == AmlClass::CharArrayKind)
            out += std::to_string(static_cast<const A2L::AmlString&>(c).maxLength);
        if (!c.tag.text().empty())
            out += "\"" + std::string(c.tag.text()) + "\"";
        if (!c.name.text().empty())
            out += "(" + std::string(c.name.text()) + ")";
        // The arrow marks a class that only refers to an earlier definition. In the cases below
        // such a class has no children of its own, so nothing in brackets follows it.
        if (c.referenced)
            out += "->";
        if (!c.children.empty()) {
            out += "[";
            for (std::size_t i = 0; i < c.children.size(); ++i)
                out += (i ? " " : "") + shape(*c.children[i]);
            out += "]";
        }
        return out;
    }
    std::string codes() const
    {
        // The codes stand in the order they were reported, with a space between them, and no
        // reports give an empty text.
        std::string out;
        for (const auto& r : reporter.reports)
            out += (out.empty() ? "" : " ") + std::to_string(r.code);
        return out;
    }

    A2L::Document document;
    CollectingReporter reporter;
    A2L::AmlRoot root;
    int lastCode = 0;
};

TEST_F(A2lAml, Declarations)
{
    struct Case
    {
        const char* text;
        const char* shape;
    };
    // The order of nesting matters in these shapes. In "uint [2][3]" the last dimension is the
    // outermost array. A repeated ("B" uint)* is a list that holds the tag, while "X" (float)* is
    // a tag that holds the list. Enumerators do not count as children, so enum E shows none.
    const Case cases[] = {
        {"struct { uint; uchar [4]; char [16]; };",
         "root[struct[value(uint) array4[value(uchar)] char[]16(char)]]"},
        {"taggedstruct { \"A\" uint; (\"B\" uint)*; block \"C\" struct { long; }; };",
         "root[taggedstruct[tag\"A\"[value(uint)] list\"B\"[tag\"B\"[value(uint)]] "
         "block\"C\"[struct[value(long)]]]]"},
        {"struct { uint [2][3]; char [8][4]; };",
         "root[struct[array3[array2[value(uint)]] array4[char[]8(char)]]]"},
        {"taggedunion U { \"X\" (float)*; \"Y\"; };",
         "root[taggedunion(U)[tag\"X\"[list[value(float)]] tag\"Y\"]]"},
        {"struct S { int; }; struct S; block \"IF_DATA\" struct S;",
         "root[struct(S)[value(int)] struct(S)-> block\"IF_DATA\"[struct(S)->]]"},
        {"/* note */ enum E { \"a\" }; // end\n", "root[enum(E)]"},
    };
    for (const Case& c : cases) {
        // What the previous text left in the tree and in the reports would otherwise show up in
        // this case.
        root.children.clear();
        reporter.reports.clear();
        declare(c.text);
        EXPECT_EQ(codes(), "") << c.text;
        EXPECT_EQ(shape(root), c.shape) << c.text;
    }
}

TEST_F(A2lAml, CharArraysNestInArrays)
{
    declare("struct { char [8][4]; };");
    // The first dimension, 8, becomes the length of the string and the second, 4, becomes the
    // array around it.
    const AmlClass& array = *root.children[0]->children[0];
    EXPECT_EQ(array.classKind, AmlClass::ArrayKind);
    EXPECT_EQ(static_cast<const A2L::AmlArray&>(array).dimension.value, 4u);
    EXPECT_EQ(static_cast<const A2L::AmlString&>(*array.children[0]).maxLength, 8u);
}

TEST_F(A2lAml, EnumeratorsNumberThemselves)
{
    // An enumerator without a number takes the one before it plus one, so "Y" is 4. The comma at
    // the end adds no entry, and the repeated "X" stays in the list as a fourth.
    declare("enum { \"X\" = 3, \"Y\", \"Z\" = 10, \"X\" = 7, };");
    EXPECT_EQ(codes(), "");
    auto& e = static_cast<A2L::AmlEnumerator&>(*root.children[0]);
    ASSERT_EQ(e.entries.size(), 4u);
    EXPECT_EQ(e.entries[0]->value, 3);
    EXPECT_EQ(e.entries[1]->value, 4);
    EXPECT_EQ(e.entries[2]->value, 10);
    std::int64_t v = 0;
    ASSERT_TRUE(e.lookup("X", v));
    EXPECT_EQ(v, 3); // the first value of a repeated name
    ASSERT_TRUE(e.lookup("Y", v));
    EXPECT_EQ(v, 4);
    EXPECT_FALSE(e.lookup("W", v));
    EXPECT_TRUE(e.isDefinition());
    // Children of an enum are the names of its entries, not the entries themselves.
    EXPECT_EQ(e.child(0), &e.entries[0]->name);
}

TEST_F(A2lAml, EnumeratorAfterTheLargestValueWraps)
{
    declare("enum { \"A\" = 9223372036854775807, \"B\" };");
    auto& e = static_cast<A2L::AmlEnumerator&>(*root.children[0]);
    ASSERT_EQ(e.entries.size(), 2u);
    // "A" has the largest 64-bit value, so "B" comes out as the smallest one and no problem is
    // reported.
    EXPECT_EQ(e.entries[1]->value, std::numeric_limits<std::int64_t>::min());
}

TEST_F(A2lAml, Problems)
{
    struct Case
    {
        const char* text;
        const char* codes;
        const char* firstText;
    };
    // All codes of a text are compared, but only the text of the first report. One mistake can
    // bring further reports: in "struct { uint }" the missing semicolon gives 1001 twice and then
    // 2002.
    const Case cases[] = {
        {"struct Foo;", "2006", "struct Foo"},
        {"struct {};", "1001", "}"},
        {"taggedunion {};", "1001", "}"},
        {"enum {};", "1001", "Expected string, got symbol: }"},
        {"", "2002", "symbol: end, value: "},
        {"struct { uint }", "1001 1001 2002", "Expected ;, got symbol: }"},
        {"block \"B\" ;", "1001", ";"},
        {"struct ;", "1001", "Expected {, got symbol: ;"},
        {"bogus;", "2002 1001", "symbol: ident, value: bogus"},
    };
    for (const Case& c : cases) {
        root.children.clear();
        reporter.reports.clear();
        declare(c.text);
        EXPECT_EQ(codes(), c.codes) << c.text;
        // The comparison of codes above does not end the test, so the list can be empty here when
        // a case fails.
        if (!reporter.reports.empty()) {
            EXPECT_EQ(reporter.reports[0].text, c.firstText) << c.text;
        }
    }
}

TEST_F(A2lAml, DeclarationNestingIsBounded)
{
    // A hundred nested structs go well past the bound of 64. Only the first report is pinned down;
    // what follows while the parser recovers is left open.
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "struct { ";
    text += "uint;";
    for (int i = 0; i < 100; ++i)
        text += " };";
    declare(text);
    ASSERT_FALSE(reporter.reports.empty());
    EXPECT_EQ(reporter.reports[0].code, 1000);
    EXPECT_EQ(reporter.reports[0].text, "A2ML nesting deeper than 64 levels");
}

// A whole file read with A2ML interpreted.
struct Interpreted
{
    // The document is given the address of the reporter beside it, so an object of this type has
    // to stay where it was made and must not be copied.
    A2L::File file;
    CollectingReporter reporter;
    int result = 0;
    Interpreted(const std::string& a2ml, const std::string& ifData)
    {
        const std::string text = "/begin PROJECT p \"\" /begin MODULE m \"\"\n" + a2ml + "\n" +
                                 ifData + "\n/end MODULE /end PROJECT\n";
        // Both settings have to be in place before load, which reads the sections and reports
        // their problems.
        file.document().setInterpretA2ml(true);
        file.document().setReporter(&reporter);
        result = file.load("i.a2l", text.data(), text.size());
    }
    A2L::MODULE& module() { return file.PROJECT->MODULE[0]; }
};

const char* const kXcpA2ml = "/begin A2ML\n"
                             "  block \"IF_DATA\" taggedunion {\n"
                             "    \"XCP\" struct { uchar; char [4]; enum { \"ON\" = 1, \"OFF\" }; "
                             "taggedstruct { (block \"EV\" uint)*; \"FLAG\"; }; };\n"
                             "  };\n"
                             "/end A2ML";

TEST(A2lAmlValues, IfDataThroughItsA2ml)
{
    // Two values break their declaration: 0x1FF is 511, above the 255 of a uchar, and "abcdef" has
    // six characters where four are allowed.
    Interpreted r(kXcpA2ml, "/begin IF_DATA XCP 0x1FF \"abcdef\" OFF /begin EV 7 /end EV "
                            "FLAG /begin EV 8 /end EV /end IF_DATA");
    ASSERT_TRUE(r.module().A2ML);
    const A2L::A2ML& a2ml = *r.module().A2ML;
    EXPECT_FALSE(a2ml.raw());
    ASSERT_NE(a2ml.ifDataBlock(), nullptr);
    ASSERT_EQ(r.module().IF_DATA.size(), 1u);
    const A2L::IF_DATA& ifData = r.module().IF_DATA[0];
    ASSERT_TRUE(ifData.instance);
    // The instance points at the very class that the A2ML section declared, not at a copy.
    EXPECT_EQ(ifData.instance->cls, a2ml.ifDataBlock());
    // 0x1FF into a uchar: reported, and the instance still has a value.
    ASSERT_EQ(r.reporter.reports.size(), 2u);
    EXPECT_EQ(r.reporter.reports[0].code, 4003);
    EXPECT_EQ(r.reporter.reports[1].code, 4009);
    EXPECT_EQ(r.reporter.reports[1].text, "max: 4");

    // instance -> taggedunion -> tag XCP -> struct -> members.
    const A2L::AmlInstance& unionInstance = *ifData.instance->children.at(0);
    const A2L::AmlInstance& tag = *unionInstance.children.at(0);
    EXPECT_EQ(tag.classKind, AmlClass::TagKind);
    EXPECT_EQ(tag.tagFirst, 'X');
    const A2L::AmlInstance& members = *tag.children.at(0);
    ASSERT_EQ(members.children.size(), 4u);
    const auto* number = members.children[0]->value->as<A2L::Integer<unsigned char>>();
    ASSERT_NE(number, nullptr);
    // A number that does not fit leaves 0 and is not cut down to its low byte, which would be 255.
    EXPECT_EQ(number->value, 0);
    // A string that is too long is reported but kept whole.
    EXPECT_EQ(members.children[1]->value->as<A2L::String>()->text(), "abcdef");
    // OFF has no number of its own and follows ON = 1.
    EXPECT_EQ(members.children[2]->value->as<A2L::Enum>()->value(), 2);
    const A2L::AmlInstance& tagged = *members.children[3];
    // Two lists of EV blocks around the flag.
    EXPECT_EQ(tagged.children.size(), 3u);
    // An interpreted block answers with its keyword; one kept raw answers with its first word, as
    // the test of raw sections shows with "XCP".
    EXPECT_EQ(ifData.name(), "IF_DATA");
}

TEST(A2lAmlValues, ValueClassesTakeNumbersOnly)
{
    Interpreted r("/begin A2ML block \"IF_DATA\" struct { uint; }; /end A2ML",
                  "/begin IF_DATA \"text\" /end IF_DATA");
    // A string where a uint is declared is no reported problem. The struct simply gets no member,
    // so code that reads the values must be ready for fewer children than the declaration has.
    EXPECT_TRUE(r.reporter.reports.empty());
    EXPECT_TRUE(r.module().IF_DATA[0].instance->children.empty());
    EXPECT_EQ(r.result, 0);
}

TEST(A2lAmlValues, MissingA2mlOrIfDataBlock)
{
    // With interpretation on, a module without A2ML and one whose A2ML lacks the IF_DATA block are
    // told apart by code, 4008 and 2006. The load returns the reported code.
    Interpreted none("", "/begin IF_DATA XCP 1 /end IF_DATA");
    ASSERT_EQ(none.reporter.reports.size(), 1u);
    EXPECT_EQ(none.reporter.reports[0].code, 4008);
    EXPECT_EQ(none.result, 4008);

    Interpreted noBlock("/begin A2ML struct S { uint; }; /end A2ML",
                        "/begin IF_DATA XCP 1 /end IF_DATA");
    ASSERT_EQ(noBlock.reporter.reports.size(), 1u);
    EXPECT_EQ(noBlock.reporter.reports[0].code, 2006);
    EXPECT_EQ(noBlock.reporter.reports[0].text, "IF_DATA");
}

TEST(A2lAmlValues, ClassesThatNameThemselvesStopAtTheDepthBound)
{
    // The text itself nests only a few levels, but following A into B leads back to A without end.
    // The bound is what stops this, with the same report as for declarations that are really
    // nested too deep.
    Interpreted r("/begin A2ML struct A { struct B { struct A; }; }; block \"IF_DATA\" struct A; "
                  "/end A2ML",
                  "/begin IF_DATA 1 2 3 /end IF_DATA");
    ASSERT_FALSE(r.reporter.reports.empty());
    EXPECT_EQ(r.reporter.reports[0].code, 1000);
    EXPECT_EQ(r.reporter.reports[0].text, "A2ML nesting deeper than 64 levels");
}

TEST(A2lAmlValues, SectionsStayRawUnlessInterpreted)
{
    const std::string text = "/begin PROJECT p \"\" /begin MODULE m \"\"\n" +
                             std::string(kXcpA2ml) +
                             "\n/begin IF_DATA XCP 1 /end IF_DATA /end MODULE /end PROJECT";
    // Interpretation is not switched on here, so the section keeps its text, the class tree stays
    // empty, and writing gives back the same bytes.
    A2L::File file;
    ASSERT_EQ(file.load("r.a2l", text.data(), text.size()), 0);
    const A2L::MODULE& module = file.PROJECT->MODULE[0];
    EXPECT_TRUE(module.A2ML->keptAsText);
    EXPECT_TRUE(module.A2ML->root.children.empty());
    EXPECT_EQ(module.IF_DATA[0].name(), "XCP");
    EXPECT_EQ(file.write(), text);
}

} // namespace

namespace {

TEST(A2lAmlClasses, KindNamesAndMisuse)
{
    const char* const names[] = {"root",        "block", "struct", "taggedstruct",
                                 "taggedunion", "enum",  "value",  "char[]",
                                 "tag",         "list",  "array",  "undefined"};
    // The names stand in the order of the kind numbers. Number 11 is one past the last kind and
    // answers "undefined", just as -1 does.
    for (int kind = 0; kind < 12; ++kind)
        EXPECT_STREQ(A2L::AmlClass::classKindName(kind), names[kind]);
    EXPECT_STREQ(A2L::AmlClass::classKindName(-1), "undefined");

    A2L::Document document;
    A2L::TokenCursor cursor(document);
    A2L::AmlRoot root;
    A2L::AmlInstance instance(nullptr);
    // The exception is caught by hand because its message is checked as well; FAIL is reached only
    // when nothing was thrown.
    try {
        root.parse(instance, cursor);
        FAIL();
    } catch (const A2L::InternalError& e) {
        EXPECT_STREQ(e.what(), "A2L::InternalError: AmlRoot::parse unexpected");
    }
    EXPECT_THROW(root.parse(cursor), A2L::InternalError);
    EXPECT_THROW(instance.parse(cursor), A2L::InternalError);
    // An enum that never got a value throws and does not pass off some number as its value.
    A2L::Enum unset(nullptr);
    EXPECT_THROW(unset.value(), A2L::EnumValueNotSet);
}

} // namespace
