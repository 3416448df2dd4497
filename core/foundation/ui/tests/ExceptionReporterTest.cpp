#include "core/foundation/ui/ExceptionReporter.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace korr;
using namespace korr::ui;

namespace {

TEST(ExceptionReporterTest, InstalledReporterGetsTheTextAndMayFail)
{
    std::vector<String> texts;
    const ExceptionReporterHook::Scope reporter([&](const String& text) { texts.push_back(text); });
    reportException(std::runtime_error("caf\xC3\xA9 closed"));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], String(L"caf\u00E9 closed"));

    // A failing reporter is logged, never passed on.
    {
        const ExceptionReporterHook::Scope failing(
            [](const String&) { throw std::logic_error("no window"); });
        EXPECT_NO_THROW(reportException(std::runtime_error("x")));
    }

    // Without a reporter the text goes to the trace log.
    {
        const ExceptionReporterHook::Scope none(nullptr);
        EXPECT_NO_THROW(reportException(std::runtime_error("x")));
    }
    EXPECT_EQ(texts.size(), 1u);
}

} // namespace
