// The calling convention: the scope, the one last error text, the installed
// file-options word, and what becomes of exceptions.
#include "app/automation/AutomationCall.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korr::automation {
using gui::wx::fileOptionsWord;

namespace {

struct AutomationCallTest : ::testing::Test
{
    // The last text outlives a call, so it is emptied here to keep one test's reason out of the
    // next.
    void TearDown() override { clearLastMessage(); }
};

} // namespace

TEST_F(AutomationCallTest, OnlyTheOutermostCallEmptiesTheText)
{
    // A stale text, which the outer call must remove before its work begins.
    setLastMessage(String("from before"));
    String seenInside;
    String seenNested;
    automationCall(nullptr, [&] {
        seenInside = lastErrorText();
        setLastMessage(String("outer reason"));
        // The nested call succeeds and has no message of its own, so the outer reason must survive
        // both its start and its end.
        automationCall(nullptr, [&] {
            seenNested = lastErrorText();
            return S_OK;
        });
        return S_OK;
    });
    EXPECT_EQ(seenInside, String());
    EXPECT_EQ(seenNested, String("outer reason"));
    EXPECT_EQ(lastErrorText(), String("outer reason"));
    EXPECT_EQ(silentModeDepth(), 0);
}

TEST_F(AutomationCallTest, ASuppressedBoxsTextBeatsTheFixedMessage)
{
    // The text of the box is recorded during the work, and the fixed message fills in only when a
    // failed call has left no text. The second call below starts empty again, so Disk full does
    // not return.
    EXPECT_EQ(automationCall("Could not open the calibration.",
                             [] {
                                 EXPECT_EQ(gui::wx::showError(String("Disk full")), 5101);
                                 return E_FAIL;
                             }),
              E_FAIL);
    EXPECT_EQ(lastErrorText(), String("Disk full"));

    EXPECT_EQ(automationCall("Could not open the calibration.", [] { return E_FAIL; }), E_FAIL);
    EXPECT_EQ(lastErrorText(), String("Could not open the calibration."));

    // Success leaves no fixed text.
    EXPECT_EQ(automationCall("Could not open the calibration.", [] { return S_FALSE; }), S_FALSE);
    EXPECT_EQ(lastErrorText(), String());
}

TEST_F(AutomationCallTest, ExceptionsBecomeCodesAndTheScopeAndWordAreRestored)
{
    struct Case
    {
        const char* what;
        std::function<HRESULT()> work;
        OwnExceptions own;
        HRESULT expected;
        const char* text;
    };
    // The lambdas that only throw need their return type written out, or it would be deduced as
    // void. The last two rows throw the same exception: as Unexpected its text is dropped, as Fail
    // it becomes the last error text.
    const Case cases[] = {
        {"bad_alloc", []() -> HRESULT { throw std::bad_alloc(); }, OwnExceptions::Fail,
         E_OUTOFMEMORY, ""},
        {"foreign", []() -> HRESULT { throw std::runtime_error("x"); }, OwnExceptions::Fail,
         E_UNEXPECTED, ""},
        {"own, unexpected", []() -> HRESULT { throw Exception(String("Bad definition")); },
         OwnExceptions::Unexpected, E_UNEXPECTED, ""},
        {"own, as failure", []() -> HRESULT { throw Exception(String("Bad definition")); },
         OwnExceptions::Fail, E_FAIL, "Bad definition"},
    };
    const unsigned before = fileOptionsWord();
    for (const Case& c : cases) {
        unsigned inside = 0;
        const HRESULT hr = automationCall(
            nullptr,
            [&] {
                // Noted before the work throws, since nothing after the throw would run.
                inside = fileOptionsWord();
                return c.work();
            },
            gui::wx::OverwriteAllow, c.own);
        EXPECT_EQ(hr, c.expected) << c.what;
        EXPECT_EQ(inside, unsigned(gui::wx::OverwriteAllow)) << c.what;
        // The earlier word and depth 0 must be back although the work left by an exception.
        EXPECT_EQ(fileOptionsWord(), before) << c.what;
        EXPECT_EQ(silentModeDepth(), 0) << c.what;
        EXPECT_EQ(lastErrorText(), String(c.text)) << c.what;
    }
}

} // namespace korr::automation
