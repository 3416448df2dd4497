#include "gui/windows/Frame.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include "core/models/properties/SettingsProperty.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Action.h"
#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

TEST(FrameGeometry, TheKeyNeedsASettingsKeyUnlessOneIsGiven)
{
    auto* frame = new Frame(nullptr, "frame", wxDEFAULT_FRAME_STYLE, wxID_ANY);
    try {
        frame->geometrySettingKey();
        ADD_FAILURE() << "no exception";
    } catch (const InternalException& e) {
        EXPECT_STREQ(e.what(), "geometrySettingKey: Must set a default via setSettingsKey first");
    }
    EXPECT_THROW(frame->geometrySetting(), InternalException);
    EXPECT_EQ(frame->geometrySetting("find/geometry")->key(), String("find/geometry"));

    frame->setSettingsKey("diagnostics");
    EXPECT_EQ(frame->geometrySettingKey(), String("diagnostics/geometry"));
    EXPECT_EQ(frame->geometrySetting()->key(), String("diagnostics/geometry"));
    frame->Destroy();
    korr::testing::runPendingCalls(1);
}

TEST(FrameGeometry, TheSettingSavesAndRestoresTheFrameAndForgetsADeadOne)
{
    auto* frame = new Frame(nullptr, "frame", wxDEFAULT_FRAME_STYLE, wxID_ANY);
    frame->setSettingsKey("editor");
    frame->SetSize(wxRect(40, 50, 320, 240));
    MemorySettings settings;
    auto setting = frame->geometrySetting();
    setting->save(settings);
    EXPECT_EQ(settings.value("editor/geometry").toString(), String("40,50,320,240,0,0,0,-1,100"));

    frame->SetSize(wxRect(10, 10, 200, 100));
    setting->load(settings);
    EXPECT_EQ(frame->GetRect(), wxRect(40, 50, 320, 240));

    // An entry without a size leaves the frame as it is.
    setting->apply(Variant("40,50"));
    EXPECT_EQ(frame->GetRect(), wxRect(40, 50, 320, 240));

    frame->Destroy();
    korr::testing::runPendingCalls(1);
    EXPECT_TRUE(setting->current().isNull());
    setting->apply(Variant("1,1,100,100"));
}

TEST(FrameConstruction, TheFormsGiveTheirNamesStylesAndColours)
{
    auto* plain = new Frame(nullptr, "a", wxDEFAULT_FRAME_STYLE, 4321);
    EXPECT_EQ(plain->GetId(), 4321);
    EXPECT_EQ(plain->GetName(), "frame");
    EXPECT_TRUE(plain->paintMenuSeparator());
    EXPECT_TRUE(plain->settingsKey().empty());
    EXPECT_EQ(plain->GetBackgroundColour(), systemColour(wxSYS_COLOUR_BTNFACE));

    auto* named = new Frame(nullptr, "b", wxDEFAULT_FRAME_STYLE, "mainFrame", wxSize(300, 200));
    EXPECT_EQ(named->GetName(), "mainFrame");
    EXPECT_EQ(named->GetSize(), wxSize(300, 200));

    auto* popup = new Frame(plain, "c", wxPoint(5, 6), wxSize(50, 40), "popup");
    EXPECT_EQ(popup->GetName(), "popup");
    EXPECT_TRUE(popup->HasFlag(wxFRAME_TOOL_WINDOW));
    EXPECT_TRUE(popup->HasFlag(wxFRAME_NO_TASKBAR));
    EXPECT_TRUE(popup->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    EXPECT_TRUE(popup->HasFlag(wxBORDER_NONE));
    named->Destroy();
    plain->Destroy();
    korr::testing::runPendingCalls(1);
}

class FrameShortcutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new Frame(nullptr, "shortcuts", wxDEFAULT_FRAME_STYLE, wxID_ANY);
        wxTheApp->SetTopWindow(frame);
        text = new wxTextCtrl(frame, wxID_ANY);
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { passedOn.push_back(e.GetId()); });
        ActionHandler::instance().addWindow(frame);
        action.set(frame, "Select &All\tCtrl+A", {}, {});
        action.triggered.connect([this](bool, ActionEventArgs& args) {
            ++triggered;
            args.handled = handles;
        });
        korr::testing::runPendingCalls(1);
    }
    void TearDown() override
    {
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        korr::testing::runPendingCalls(1);
    }

    // The key as the library hands it to the frame's hook: a char-hook event
    // from the focused control, which goes on when it is skipped.
    bool keyGoesOn(wxWindow* focused)
    {
        wxKeyEvent key = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
        key.m_keyCode = 'A';
        key.m_controlDown = true;
        key.SetEventObject(focused);
        focused->ProcessWindowEvent(key);
        return key.GetSkipped();
    }

    Frame* frame = nullptr;
    wxTextCtrl* text = nullptr;
    Action action;
    bool handles = true;
    int triggered = 0;
    std::vector<int> passedOn;
};

TEST_F(FrameShortcutTest, AHandledShortcutIsConsumedADeclinedOneGoesOnOnce)
{
    EXPECT_FALSE(keyGoesOn(text));
    EXPECT_EQ(triggered, 1);
    EXPECT_TRUE(ActionHandler::instance().lastDispatchHandled());

    handles = false;
    EXPECT_TRUE(keyGoesOn(text));
    EXPECT_EQ(triggered, 2);
    EXPECT_FALSE(ActionHandler::instance().lastDispatchHandled());
    EXPECT_EQ(passedOn, std::vector<int>{action.id()});

    // The library's own accelerator lookup of the same key, once the control
    // has seen it, is passed over and neither triggers nor consumes.
    wxCommandEvent again(wxEVT_MENU, action.id());
    again.SetEventObject(frame);
    EXPECT_FALSE(frame->HandleWindowEvent(again));
    EXPECT_EQ(triggered, 2);

    // Once the key is done, a menu command of that id runs again.
    korr::testing::runPendingCalls(1);
    handles = true;
    EXPECT_TRUE(frame->HandleWindowEvent(again));
    EXPECT_EQ(triggered, 3);

    // A key that is no shortcut goes on untouched.
    wxKeyEvent plain = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
    plain.m_keyCode = 'B';
    plain.SetEventObject(text);
    text->ProcessWindowEvent(plain);
    EXPECT_TRUE(plain.GetSkipped());
    EXPECT_EQ(triggered, 3);
}

TEST_F(FrameShortcutTest, ADeclinedShortcutReachesTheFocusedTextField)
{
    frame->Show();
    frame->Raise();
    text->SetFocus();
    if (!korr::testing::settleUntil([&] { return wxWindow::FindFocus() == text; },
                                    korr::testing::kDisplayWait, korr::testing::Round::Yield))
        GTEST_SKIP() << "the display gives the test window no focus";
    text->ChangeValue("abc");
    text->SetInsertionPointEnd();

    handles = false;
    wxUIActionSimulator sim;
    sim.Char('a', wxMOD_CONTROL);
    korr::testing::settleUntil([&] { return triggered > 0; }, korr::testing::kEventWait,
                               korr::testing::Round::Yield);
    korr::testing::settle(1, korr::testing::Round::Yield);
    ASSERT_EQ(triggered, 1);
    // GTK's text field takes Ctrl+A as "select all".
    long from = 0, to = 0;
    text->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 3);
}

TEST_F(FrameShortcutTest, AFloatingFrameSharesTheMainFramesShortcuts)
{
    auto* floating = new Frame(frame, "floating", wxDEFAULT_FRAME_STYLE, wxID_ANY);
    auto* field = new wxTextCtrl(floating, wxID_ANY);
    EXPECT_TRUE(keyGoesOn(field));
    EXPECT_EQ(triggered, 0);

    ActionHandler::instance().shareAccelerators(floating);
    ActionHandler::instance().addWindow(floating);
    EXPECT_FALSE(keyGoesOn(field));
    EXPECT_EQ(triggered, 1);
    floating->Destroy();
    korr::testing::runPendingCalls(1);
}

} // namespace
