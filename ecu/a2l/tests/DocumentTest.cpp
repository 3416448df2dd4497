// The A2L document: loading, its result codes, the root keywords, the line
// break, reloading, and the reference lookups.
#include "A2lTestSupport.h"

#include "ecu/a2l/CodeName.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/References.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace document_tests {

using a2ltest::CollectingReporter;

// Loads short A2L texts from memory and checks the result code, the reports, the tree and the text
// written back. Loaded carries a text through this: with collect on, problems gather in
// reporter.reports and the load returns a code, while with it off the default reporter stays and
// an error leaves the constructor as an exception. Tests then look at the public keyword members
// of file, which are empty when the keyword was not read, or call load again on the same file. The
// reference tests share the text kReferences, and some of their expected positions depend on its
// exact layout.
struct Loaded
{
    A2L::File file;
    CollectingReporter reporter;
    int result = 0;

    explicit Loaded(const std::string& text, bool collect = true)
    {
        // Must come before load, because load itself reports; set later, the first error would
        // already have been thrown by the default reporter.
        if (collect)
            file.document().setReporter(&reporter);
        result = file.load("doc.a2l", text.data(), text.size());
    }
    // Joins the codes with blanks in the order they were reported, so two unresolved names give
    // "2005 2005" and a load without reports gives "".
    std::string codes() const
    {
        std::string out;
        for (const auto& r : reporter.reports)
            out += (out.empty() ? "" : " ") + std::to_string(r.code);
        return out;
    }
};

TEST(A2lDocument, RootKeywordsInAnyOrderAndNothingAfterAStranger)
{
    Loaded any("/begin PROJECT p \"\" /end PROJECT A2ML_VERSION 1 31 ASAP2_VERSION 1 71");
    EXPECT_EQ(any.result, 0);
    // Fatal on failure, because the next line dereferences ASAP2_VERSION.
    ASSERT_TRUE(any.file.ASAP2_VERSION && any.file.A2ML_VERSION && any.file.PROJECT);
    EXPECT_EQ(any.file.ASAP2_VERSION->UpgradeNo.value, 71);

    // A MODULE at top level after the PROJECT is not read, silently.
    const std::string text = "/begin PROJECT p \"\" /end PROJECT\n"
                             "/begin MODULE m \"\" /end MODULE\nASAP2_VERSION 1 71\n";
    Loaded stranger(text);
    EXPECT_EQ(stranger.result, 0);
    EXPECT_EQ(stranger.codes(), "");
    EXPECT_TRUE(stranger.file.PROJECT->MODULE.empty());
    EXPECT_FALSE(stranger.file.ASAP2_VERSION);
    // Writing includes the part that was not read, so the MODULE and the version behind it are not
    // lost.
    EXPECT_EQ(stranger.file.write(), text);
    // The reading stopped at the whitespace before the MODULE.
    A2L::Token unread = stranger.file.unreadToken();
    ASSERT_TRUE(unread);
    while (unread && A2L::isTrivia(unread.kind()))
        unread = unread.next();
    ASSERT_TRUE(unread);
    EXPECT_EQ(stranger.file.document().location(unread).line, 2);

    // A text without any of the three keywords.
    Loaded none("x y z");
    EXPECT_EQ(none.result, 0);
    EXPECT_FALSE(none.file.PROJECT);
    ASSERT_TRUE(none.file.unreadToken());
    EXPECT_EQ(none.file.unreadToken().text(), "x");

    // Read to the end, and a reload: nothing is left unread.
    Loaded all(" ASAP2_VERSION 1 71 ");
    // The trailing blank does not count as unread text.
    EXPECT_FALSE(all.file.unreadToken());
    // The empty text replaces "x y z", so the unread token of the first load must be gone as well.
    none.file.load("doc.a2l", "", 0);
    EXPECT_FALSE(none.file.unreadToken());
}

TEST(A2lDocument, ARepeatedVersionKeepsTheFirst)
{
    Loaded collected("ASAP2_VERSION 1 60 ASAP2_VERSION 1 71");
    // The repetition sets the result, yet reading goes on and the value 60 of the first one stays.
    EXPECT_EQ(collected.result, 3009);
    EXPECT_EQ(collected.codes(), "3009");
    EXPECT_EQ(collected.file.ASAP2_VERSION->UpgradeNo.value, 60);
    try {
        Loaded thrown("ASAP2_VERSION 1 60\nASAP2_VERSION 1 71", false);
        FAIL();
    } catch (const A2L::ReporterError& e) {
        EXPECT_EQ(e.code(), 3009);
        EXPECT_STREQ(e.what(), "doc.a2l (2,1): Object already created: symbol: ident, value: "
                               "ASAP2_VERSION");
    }
}

TEST(A2lDocument, AKeywordInTheWrongFormStopsInsteadOfLooping)
{
    // ASAP2_VERSION is no block: its reader consumes nothing at "/begin".
    Loaded d("/begin ASAP2_VERSION 1 71 /end ASAP2_VERSION ASAP2_VERSION 1 72");
    EXPECT_EQ(d.result, 1001);
    EXPECT_EQ(d.codes(), "1001 1001 1001");
    // Even after a failed read the input is written back word for word.
    EXPECT_EQ(d.file.write(), "/begin ASAP2_VERSION 1 71 /end ASAP2_VERSION ASAP2_VERSION 1 72");
}

TEST(A2lDocument, LineBreakOfTheFirstWhitespaceWithOne)
{
    struct Case
    {
        const char* text;
        const char* lineBreak;
    };
    // The third text mixes both forms and the earlier "\n" wins. In the fourth the only break sits
    // inside a comment, which does not count, so the default "\n" remains, as it does for the text
    // without a break.
    const Case cases[] = {
        {"ASAP2_VERSION 1 71\rA2ML_VERSION 1 31\r", "\r"},
        {"ASAP2_VERSION 1 71\r\nA2ML_VERSION 1 31\r\n", "\r\n"},
        {"ASAP2_VERSION 1 71\nA2ML_VERSION 1 31\r\n", "\n"},
        {"ASAP2_VERSION 1 71 /* \r\n */ A2ML_VERSION 1 31", "\n"},
        {"ASAP2_VERSION 1 71", "\n"},
    };
    for (const Case& c : cases) {
        Loaded d(c.text);
        EXPECT_EQ(d.file.document().lineBreak(), c.lineBreak) << c.text;
    }
    // A reload starts from "\n" again.
    Loaded d("ASAP2_VERSION 1 71\r\n");
    // "x" contains no break, so a leftover "\r\n" from the first load would show here.
    d.file.load("b.a2l", "x", 1);
    EXPECT_EQ(d.file.document().lineBreak(), "\n");
}

TEST(A2lDocument, ASecondLoadReplacesTheTree)
{
    Loaded d("/begin PROJECT p \"\" /begin MODULE m \"\" /end MODULE /end PROJECT");
    ASSERT_TRUE(d.file.PROJECT);
    const std::string second = "ASAP2_VERSION 1 71";
    EXPECT_EQ(d.file.load("second.a2l", second.data(), second.size()), 0);
    EXPECT_FALSE(d.file.PROJECT);
    ASSERT_TRUE(d.file.ASAP2_VERSION);
    EXPECT_EQ(d.file.write(), second);
}

TEST(A2lDocument, FilesThatCannotBeLoaded)
{
    korr::testing::TempDir dir;
    const std::string missing = (dir / "missing.a2l").string();
    // No reporter is set on this file, so the failure arrives as an exception and not as a return
    // value.
    A2L::File thrown;
    try {
        thrown.load(missing);
        FAIL();
    } catch (const A2L::ReporterError& e) {
        EXPECT_EQ(e.code(), 3000);
        EXPECT_EQ(std::string(e.what()), "Failed to open file: " + missing);
    }
    Loaded collected("");
    EXPECT_EQ(collected.file.load(missing), 3000);
    ASSERT_EQ(collected.reporter.reports.size(), 1u);
    const A2L::Message& m = collected.reporter.reports[0];
    // The message holds the bare path; the words "Failed to open file: " are put in front when
    // ReporterError builds its text.
    EXPECT_EQ(m.text, missing);
    EXPECT_EQ(m.line, 0);
    EXPECT_EQ(m.column, 0);
    // A directory exists but cannot be read as a file, and gives the same code as a missing one.
    EXPECT_EQ(collected.file.load(dir.path().string()), 3000);

    // A nesting error found while tokenizing: 1000, and nothing is read.
    Loaded mismatch("ASAP2_VERSION 1 71 /begin PROJECT p \"\" /end MODULE");
    EXPECT_EQ(mismatch.result, 1000);
    // The version stands before the faulty /end and still is not read, since the whole text is
    // tokenized before the first keyword is taken.
    EXPECT_FALSE(mismatch.file.ASAP2_VERSION);
}

TEST(A2lDocument, MessageCodeNames)
{
    EXPECT_STREQ(A2L::messageCodeName(3003), "Attemped to access null Ptr field");
    // Codes 4009 and 2007 differ only in upper and lower case, which the exact comparison keeps
    // apart.
    EXPECT_STREQ(A2L::messageCodeName(4009), "Invalid String Length");
    EXPECT_STREQ(A2L::messageCodeName(2007), "Invalid string length");
    EXPECT_STREQ(A2L::messageCodeName(3013), "Error");
    EXPECT_STREQ(A2L::messageCodeName(0), "None");
    // The place starts the text only when line and column are both known.
    EXPECT_STREQ(A2L::ReporterError(A2L::Message("t", 2005, {"f.a2l", 3, 0})).what(),
                 "Undeclared identifier: t");
    EXPECT_STREQ(A2L::ReporterError(A2L::Message("t", 2005, {"f.a2l", 3, 9})).what(),
                 "f.a2l (3,9): Undeclared identifier: t");
}

const char* const kReferences =
    "/begin PROJECT p \"\"\n"
    "/begin MODULE m \"\"\n"
    "/begin COMPU_METHOD cm \"\" IDENTICAL \"%6.2\" \"\" /end COMPU_METHOD\n"
    "/begin COMPU_METHOD cm \"second\" LINEAR \"%6.2\" \"\" /end "
    "COMPU_METHOD\n"
    "/begin RECORD_LAYOUT rl /end RECORD_LAYOUT\n"
    "/begin MEASUREMENT a \"\" UBYTE cm 0 0 0 1 /end MEASUREMENT\n"
    "/begin MEASUREMENT b \"\" UBYTE NO_COMPU_METHOD 0 0 0 1 /end "
    "MEASUREMENT\n"
    "/begin MEASUREMENT c \"\" UBYTE cmx 0 0 0 1 /end MEASUREMENT\n"
    "/begin CHARACTERISTIC k \"\" VALUE 0 rl 0 cm 0 1 /end "
    "CHARACTERISTIC\n"
    "/begin AXIS_PTS x \"\" 0 NO_INPUT_QUANTITY rlx 0 cm 4 0 1 /end "
    "AXIS_PTS\n"
    "/end MODULE\n"
    "/end PROJECT\n";

TEST(A2lDocument, ReferencesToConversionsAndRecordLayouts)
{
    Loaded d(kReferences);
    // The load returns 0 despite cmx and rlx: names are resolved by the find functions, not while
    // reading.
    ASSERT_EQ(d.result, 0);
    A2L::MODULE& module = A2L::module(*d.file.PROJECT, 0);
    EXPECT_THROW(A2L::module(*d.file.PROJECT, 1), A2L::NullOptionalError);
    A2L::COMPU_METHOD* first = &module.COMPU_METHOD[0];
    // With two conversions called cm, the first in the text is the one found.
    EXPECT_EQ(A2L::findConversion(module.MEASUREMENT[0]), first);
    // NO_COMPU_METHOD states that there is no conversion, so the null comes without a report.
    EXPECT_EQ(A2L::findConversion(module.MEASUREMENT[1]), nullptr);
    EXPECT_EQ(d.codes(), "");
    EXPECT_EQ(A2L::findConversion(module.MEASUREMENT[2]), nullptr);
    ASSERT_EQ(d.codes(), "2005");
    EXPECT_EQ(d.reporter.reports[0].text, "cmx");
    EXPECT_EQ(d.reporter.reports[0].line, 8);
    // The place is that of the name cmx inside the MEASUREMENT, not of the block's /begin in
    // column 1.
    EXPECT_EQ(d.reporter.reports[0].column, 31);

    A2L::CHARACTERISTIC& k = module.CHARACTERISTIC[0];
    EXPECT_EQ(A2L::findRecordLayout(k), &module.RECORD_LAYOUT[0]);
    EXPECT_EQ(A2L::findConversion(k), first);
    A2L::AXIS_PTS& axis = module.AXIS_PTS[0];
    EXPECT_EQ(A2L::findConversion(axis), first);
    EXPECT_EQ(A2L::findRecordLayout(axis), nullptr);
    EXPECT_EQ(d.codes(), "2005 2005");

    // Outside a module nothing is found and nothing reported.
    A2L::MEASUREMENT loose(&d.file);
    // cm does exist in the loaded module, so the null below comes from the parent being the file
    // and not from a wrong name.
    loose.Conversion.set("cm");
    EXPECT_EQ(A2L::findConversion(loose), nullptr);
    EXPECT_EQ(d.codes(), "2005 2005");

    // With the default reporter an unresolved name raises.
    Loaded thrown(kReferences, false);
    EXPECT_THROW(A2L::findConversion(thrown.file.PROJECT->MODULE[0].MEASUREMENT[2]),
                 A2L::ReporterError);
}

TEST(A2lDocument, ObjectsKnowTheirPlace)
{
    Loaded d(kReferences);
    const A2L::MEASUREMENT& a = d.file.PROJECT->MODULE[0].MEASUREMENT[0];
    EXPECT_EQ(a.token().kind(), A2L::Begin);
    const A2L::Location place = a.location();
    EXPECT_EQ(place.file, "doc.a2l");
    EXPECT_EQ(place.line, 6);
    ASSERT_NE(a.sourcePosition(), nullptr);
    // The pointer leads into the text just past the slash, so five characters are copied for the
    // comparison.
    EXPECT_EQ(std::string(a.sourcePosition(), 5), "begin");
    // "/begin " fills 7 columns and "MEASUREMENT " another 12, so the name starts in column 20.
    EXPECT_EQ(a.Name.location().column, 20);
    // An object made in memory has no token behind it, and so no position in any text.
    A2L::MEASUREMENT loose(&d.file);
    EXPECT_EQ(loose.sourcePosition(), nullptr);
    EXPECT_FALSE(loose.token());
}

} // namespace document_tests
