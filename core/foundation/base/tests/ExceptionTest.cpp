/*
 * Checks the texts that exceptions carry, the log line that a korr::Exception writes, and the
 * translation of messages. The fixture installs a global logger whose policy writes into the
 * fixture's own members; the plain tests run without a logger.
 */
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"

#include <gtest/gtest.h>
#include <optional>

using korr::String;

namespace {

// Captures the lines of a logger installed for the test's duration.
struct CapturePolicy : korr::logging::LoggerPolicy
{
    // Points into the fixture, because the policy itself is handed over to the logger and is out
    // of the test's reach afterwards.
    std::vector<std::string>* lines;
    int* flushes;
    void write(const std::string& line) override { lines->push_back(line); }
    void flush() override { ++*flushes; }
};

class ExceptionLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto policy = std::make_unique<CapturePolicy>();
        policy->lines = &lines;
        policy->flushes = &flushes;
        logger.emplace(std::make_unique<korr::logging::Logger>(std::move(policy)));
    }
    // The global logger has to go with the test: NoLoggerMeansNothingIsWritten asserts that none
    // is installed.
    void TearDown() override { logger.reset(); }
    std::vector<std::string> lines;
    int flushes = 0;
    std::optional<korr::logging::ScopedGlobalLogger> logger;
};

} // namespace

TEST_F(ExceptionLog, ThrowingByValueLogsOnce)
{
    try {
        throw korr::InternalException(L"broken \u00e9");
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), L"broken \u00e9");
        EXPECT_STREQ(e.what(), "broken \xC3\xA9");
    }
    ASSERT_EQ(lines.size(), 1u);
    // The line is UTF-8, so U+00E9 appears as the bytes C3 A9. It names korr::Exception although
    // an InternalException was thrown.
    EXPECT_NE(lines[0].find("<Error> :korr::Exception: broken \xC3\xA9"), std::string::npos);
    EXPECT_EQ(flushes, 1); // Error lines are flushed at once
}

TEST(Exception, StandardMessages)
{
    korr::Exception plain;
    EXPECT_EQ(plain.message(), L"korr::Exception");
    EXPECT_STREQ(plain.what(), "korr::Exception");
    korr::ObjectExpiredException expired;
    // Read through the base, as a handler that knows only korr::Exception would see it.
    const korr::Exception& base = expired;
    EXPECT_EQ(base.message(), L"Object Expired");
    EXPECT_STREQ(base.what(), "Object Expired");
    EXPECT_EQ(korr::OperationAbortedException().message(), L"Operation Aborted");
    EXPECT_EQ(korr::VariantTypeException().message(), L"Invalid variant type");
    EXPECT_EQ(korr::RwMutexRecursiveLockException(0x1A2B).message(),
              L"Recursive lock of RwMutex in thread 0x00001A2B");
    korr::Exception withDetail(L"m", L"d");
    EXPECT_EQ(withDetail.detail(), L"d");
}

TEST(Exception, LightweightExceptionsAreOutsideTheFamily)
{
    bool caughtAsStd = false;
    try {
        // The inner try has to let the exception pass; only the outer one, which catches
        // std::exception, may take it.
        try {
            throw korr::EBadGuardedPtr();
        } catch (const korr::Exception&) {
            FAIL() << "EBadGuardedPtr is not a korr::Exception";
        }
    } catch (const std::exception& e) {
        caughtAsStd = true;
        EXPECT_STREQ(e.what(), "EBadGuardedPtr");
    }
    EXPECT_TRUE(caughtAsStd);
}

TEST(Exception, NoLoggerMeansNothingIsWritten)
{
    ASSERT_EQ(korr::logging::globalLogger(), nullptr);
    EXPECT_NO_THROW(korr::Exception(L"quiet"));
}

TEST(Exception, VariantTypeMessageIsTranslatedWhenMade)
{
    // The optional lets the exception be made inside the translation's scope and read after it,
    // which shows that the text is fixed at construction.
    std::optional<korr::VariantTypeException> translated;
    {
        const korr::TranslationDelegateHook::Scope german([](const korr::String& text) {
            return text == L"Invalid variant type" ? korr::String(L"Ungültiger Typ") : text;
        });
        translated.emplace();
    }
    EXPECT_EQ(translated->message(), L"Ungültiger Typ");
    EXPECT_EQ(korr::VariantTypeException().message(), L"Invalid variant type");
}
