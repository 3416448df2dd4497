#include "core/foundation/parsers/ParseError.h"

#include <gtest/gtest.h>

using namespace korr::parsers;

namespace {

TEST(ThrowingReporterTest, RaisesErrorsAndIgnoresTheRest)
{
    ThrowingReporter reporter;
    const Location where{"f", 2, 3, 0, 1};
    // Warnings (4000 and up) and records without a code pass silently.
    EXPECT_NO_THROW(reporter.report({ErrorCode::None, where, "nothing"}));
    EXPECT_NO_THROW(reporter.report({ErrorCode::IntegerOutOfRange, where, "warned"}));
    try {
        reporter.report({ErrorCode::Syntax, where, "Unexpected end"});
        FAIL() << "no exception";
    } catch (const ReporterError& error) {
        // The text is the code's name and the message, without the location.
        EXPECT_EQ(error.message(), "SyntaxError: Unexpected end");
        EXPECT_EQ(error.error().code, ErrorCode::Syntax);
        EXPECT_EQ(error.error().location, where);
        EXPECT_EQ(error.error().message, "Unexpected end");
    }
    EXPECT_THROW(reporter.report({ErrorCode::ExecutionError, where, "x"}), ErrorException);
}

} // namespace
