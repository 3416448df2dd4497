/*
 * Tests a rich text edit that reports each change, commits when the focus leaves it and can tell
 * whether code or the user is writing. The fixture connects the edit's signals to one log of
 * tagged strings, so a test can compare both what was reported and in which order. Focus loss is
 * simulated by an event, while scrolling needs a shown frame and a running event loop.
 */
#include "gui/widgets/RichTextEdit.h"

#include "gui/graphics/testsupport/Settle.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace korr::gui::wx;
using korr::String;

namespace {

using Seen = std::vector<std::string>;

class RichTextEditTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "rich text"); }
    // The edits' slots write into the fixture: the frame goes now, not in a
    // later test's event handling.
    void TearDown() override
    {
        frame->Destroy();
        // Destroy() only queues a top-level window for deletion; the idle processing is what
        // deletes it.
        wxTheApp->ProcessIdle();
    }

    RichTextEdit* make(const String& text)
    {
        auto* edit = new RichTextEdit(frame, text);
        // The slots are connected after construction, so the initial text leaves no entry in the
        // log.
        edit->textChanged.connect([this](const String& t) { seen.push_back("text:" + t.ToStdString()); });
        edit->editingFinished.connect(
            [this](const String& t) { seen.push_back("finished:" + t.ToStdString()); });
        edit->focusLost.connect([this] { seen.push_back("lost"); });
        return edit;
    }
    static void leave(RichTextEdit* edit)
    {
        // The event is handed straight to the edit, so the test does not depend on the edit really
        // holding the keyboard focus.
        wxFocusEvent event(wxEVT_KILL_FOCUS, edit->GetId());
        event.SetEventObject(edit);
        edit->ProcessWindowEvent(event);
    }

    wxFrame* frame = nullptr;
    Seen seen;
};

TEST_F(RichTextEditTest, IsSixLinesHighWhateverItsText)
{
    for (const char* text : {"", "one line", "a\nb\nc\nd\ne\nf\ng\nh"}) {
        SCOPED_TRACE(text);
        RichTextEdit* edit = make(text);
        wxScreenDC dc;
        dc.SetFont(edit->GetFont());
        // "Tp" reaches both above and below the letter body, and the same sample serves every
        // text. The last case has eight lines, more than the six the height is meant for.
        const int line = dc.GetTextExtent("Tp").GetHeight();
        EXPECT_EQ(edit->GetMinSize().y, 6 * line);
        EXPECT_EQ(edit->GetName(), "text");
        edit->Clear();
        EXPECT_EQ(edit->GetMinSize().y, 6 * line);
    }
}

TEST_F(RichTextEditTest, LeavingCommitsOnceAfterChanges)
{
    RichTextEdit* edit = make("log");
    leave(edit);
    EXPECT_EQ(seen, Seen{"lost"});

    seen.clear();
    edit->SetInsertionPointEnd();
    edit->WriteText("a");
    edit->WriteText("b");
    leave(edit);
    // Each write reports the whole text so far, while the commit comes once, before the focus
    // loss. Leaving again without a change commits nothing, which shows that the commit cleared
    // the mark.
    EXPECT_EQ(seen, (Seen{"text:loga", "text:logab", "finished:logab", "lost"}));
    seen.clear();
    leave(edit);
    EXPECT_EQ(seen, Seen{"lost"});
}

TEST_F(RichTextEditTest, SettingValueIsRestoredAfterANestedSetValue)
{
    RichTextEdit* edit = new RichTextEdit(frame, "start");
    std::vector<bool> flags;
    edit->textChanged.connect([&](const String& t) {
        flags.push_back(edit->isSettingValue());
        // The condition ends the recursion: the report for "inner" does not set the text again.
        if (t == "outer")
            edit->SetValue("inner");
    });
    edit->SetValue("outer");
    EXPECT_EQ(edit->text(), String("inner"));
    EXPECT_FALSE(edit->isSettingValue());
    // (The rich text control reports its clearing and its new text.)
    ASSERT_FALSE(flags.empty());
    // No report may see the flag down, not even one that arrives after the nested call has
    // returned while the outer one is still at work.
    EXPECT_EQ(std::count(flags.begin(), flags.end(), false), 0);
    // Typing is not code's.
    flags.clear();
    edit->WriteText("x");
    EXPECT_EQ(flags, std::vector<bool>{false});
}

TEST_F(RichTextEditTest, FollowsTheEndOnlyWhenAsked)
{
    // The text view lays its lines out and scrolls when the event loop runs.
    RichTextEdit* edit = make("");
    frame->SetClientSize(220, 80);
    frame->Show();
    edit->SetSize(200, 60);
    for (int i = 0; i < 100; ++i)
        edit->AppendText(wxString::Format("line %d\n", i));
    // Going back to the top first puts the end out of view, so that showEnd() has something to do.
    edit->ShowPosition(0);
    EXPECT_TRUE(korr::testing::settleUntil([&] { return !edit->isEndVisible(); },
                                           korr::testing::kEventWait, korr::testing::Round::Yield));
    edit->showEnd();
    EXPECT_TRUE(korr::testing::settleUntil([&] { return edit->isEndVisible(); },
                                           korr::testing::kEventWait, korr::testing::Round::Yield));
}

} // namespace
