// Reports, reporters, the exception family and the code names.
#include "ecu/a2l/Error.h"
#include "ecu/a2l/CodeName.h"
#include "ecu/a2l/Reporter.h"

#include <gtest/gtest.h>

namespace {

// Places in this file share one file name, so an expected message can be spelled out in full, as
// in "main.a2l (12,5)".
A2L::Location at(int line, int column)
{
    return A2L::Location{"main.a2l", line, column};
}

// The reporter lets code 0 and codes from 4000 up pass and throws for the rest, negative codes
// included. The thrown ReporterError has to carry the whole report, not just its code.
TEST(A2lReporter, ThrowingReporterThrowsForErrorsOnly)
{
    A2L::ThrowingReporter reporter;
    for (int code : {0, 4000, 4003, 4009, 9999})
        EXPECT_NO_THROW(reporter.report(A2L::Report("x", code, at(1, 1)))) << code;
    // 3999 here and 4000 above are the two sides of the limit. -4000 shows that the sign counts
    // and not just the size of the number.
    for (int code : {1, 1000, 1001, 3999, -1, -4000}) {
        const A2L::Report report("text", code, at(12, 5));
        try {
            reporter.report(report);
            // Reached only when report() returns without throwing. It records a failure but does
            // not leave the test, so the remaining codes are still tried.
            ADD_FAILURE() << code;
        } catch (const A2L::ReporterError& e) {
            EXPECT_EQ(e.code(), code);
            EXPECT_EQ(e.report(), report);
        }
    }
}

// Before the first report the code reads 0. After that each report replaces the one before it in
// text, code and line together.
TEST(A2lReporter, LastErrorReporterKeepsTheLatest)
{
    A2L::LastErrorReporter reporter;
    EXPECT_EQ(reporter.lastReport().code, 0);
    reporter.report(A2L::Report("first", 1001, at(1, 2)));
    reporter.report(A2L::Report("second", 4003, at(3, 4)));
    EXPECT_EQ(reporter.lastReport().text, "second");
    EXPECT_EQ(reporter.lastReport().code, 4003);
    EXPECT_EQ(reporter.lastReport().line, 3);
}

TEST(A2lErrors, Messages)
{
    struct Case
    {
        // A copy of the text, because the pointer from what() belongs to a temporary exception
        // that is gone by the time the loop compares.
        std::string message;
        int code;
        std::string expected;
    };
    // A ReporterError message is built from the place, the name of the code and the text: code
    // 1001 at (12,5) gives "main.a2l (12,5): ", then "Unexpected Symbol: ", then the text. Code
    // 2999 has no name of its own and reads "Error". UnexpectedSymbolError turns its two symbol
    // kinds into words, 3 into ident and 4 into decimal.
    const Case cases[] = {
        {A2L::ReporterError(A2L::Report("Expected ident, got symbol: decimal", 1001, at(12, 5)))
             .what(),
         1001, "main.a2l (12,5): Unexpected Symbol: Expected ident, got symbol: decimal"},
        // Line 0 or column 0: no place, no file name.
        {A2L::ReporterError(A2L::Report("/x.a2l", 3000, A2L::Location{"", 0, 0})).what(), 3000,
         "Failed to open file: /x.a2l"},
        {A2L::ReporterError(A2L::Report("t", 2999, at(0, 7))).what(), 2999, "Error: t"},
        {A2L::ReporterError(A2L::Report("t", 3003, at(1, 1))).what(), 3003,
         "main.a2l (1,1): Attemped to access null Ptr field: t"},
        {A2L::InternalError("x").what(), 1, "A2L::InternalError: x"},
        {A2L::EncodingError("x").what(), 1002, "EncodingError: x"},
        {A2L::EnumClassNotDefinedError("x").what(), 3006, "A2L::EnumClassNotDefinedError: x"},
        {A2L::EnumInvalidIdentifierError("x").what(), 3007, "A2L::EnumInvalidIdentifierError: x"},
        {A2L::ObjectAlreadyCreatedError("PROJECT").what(), 3009,
         "A2L::ObjectAlreadyCreatedError: PROJECT"},
        {A2L::EnumValueNotSet("x").what(), 3012, "A2L::EnumValueNotSet: x"},
        {A2L::NullOptionalError().what(), 3003, "A2L::NullOptionalError"},
        {A2L::ErrorWithLocation(at(2, 3), "t", 42).what(), 42, "main.a2l (2,3): t"},
        {A2L::SyntaxError(at(2, 3), "t").what(), 1000, "main.a2l (2,3): SyntaxError: t"},
        {A2L::UnexpectedSymbolError(at(2, 3), 3, 4, "12").what(), 1001,
         "main.a2l (2,3): SyntaxError: Unexpected symbol: decimal \"12\". Expected ident"},
        {A2L::IllegalIdentifierError("a-b").what(), 3011, "A2L::IllegalIdentifier: \"a-b\""},
        {A2L::IllegalIdentifierError(at(4, 1), "a-b").what(), 3011,
         "main.a2l (4,1): A2L::IllegalIdentifier: \"a-b\""},
        {A2L::IncludeError(at(5, 9), 3000, "sub.a2l").what(), 3000,
         "main.a2l (5,9): including file: \"sub.a2l\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, c.expected);
}

TEST(A2lErrors, CodesAndFieldsSurviveCopies)
{
    // The expected kind 3 and the found kind 6 differ, so a copy that swapped the two would fail
    // below.
    const A2L::UnexpectedSymbolError original(at(2, 3), 3, 6, "x");
    const A2L::UnexpectedSymbolError copy = original;
    EXPECT_EQ(copy.code(), 1001);
    EXPECT_EQ(copy.expected(), 3);
    EXPECT_EQ(copy.found(), 6);
    EXPECT_EQ(copy.line(), 2);
    EXPECT_EQ(copy.column(), 3);
    EXPECT_EQ(copy.file(), "main.a2l");
    // Compares the characters and not the pointers, so the copy may hold its message in a buffer
    // of its own.
    EXPECT_STREQ(copy.what(), original.what());
    const A2L::IncludeError include(at(1, 1), 3001, "p");
    EXPECT_EQ(A2L::IncludeError(include).path(), "p");
    EXPECT_EQ(include.code(), 3001);
    EXPECT_STREQ(A2L::bad_numeric_cast().what(), "bad_numeric_cast");
}

// Codes without an entry, such as 2999 and -5, have to give the general name "Error" and not a
// null pointer. The names also appear inside ReporterError messages, so a changed name alters
// those texts too.
TEST(A2lErrors, CodeNames)
{
    const std::pair<int, const char*> names[] = {
        {0, "None"},
        {1, "Internal"},
        {1000, "SyntaxError"},
        {1001, "Unexpected Symbol"},
        {1002, "Unicode Encoding"},
        {2002, "Expected A2ML Declaration"},
        {2006, "Undeclared AML identifier"},
        {3003, "Attemped to access null Ptr field"},
        {3005, "Expected tag"},
        {3009, "Object already created"},
        {3011, "Illegal identifier"},
        {4002, "Inexact floating point type conversion"},
        {4003, "Integer out of range of underlying type"},
        {4009, "Invalid String Length"},
        {2999, "Error"},
        {-5, "Error"},
    };
    for (const auto& [code, name] : names)
        EXPECT_STREQ(A2L::codeName(code), name) << code;
}

} // namespace
