// The button view and its script button on a real session: texts and icons
// from actions and wizards, action and script excluding each other, the
// click order, stretch, the archive, and the script's start, clicks, errors
// and timer calls.
#include "app/dashboard/controls/ActionPropertyPolicy.h"
#include "app/dashboard/controls/ButtonView.h"
#include "app/dashboard/controls/tests/EditViewsFixture.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"

namespace editviewstest {
namespace {

using txcore::ButtonView;
using txcore::ScriptButton;
namespace gw = korr::gui::wx;

// A host whose action table holds one command.
class CommandHost : public txcore::testing::FakeHost
{
public:
    CommandHost()
    {
        toggle.setLabel(String("&Toggle Coarse/Fine Edit Mode"));
        toggle.setShortcut(wxACCEL_NORMAL, WXK_F4);
        toggle.setTooltip(String("Switch the editors' step"));
        toggle.setIcon(gw::loadIcon("script.png"));
        toggle.triggered.connect([this](bool, gw::ActionEventArgs&) { ++triggered; });
    }
    gw::Action* commandByHelpId(std::string_view id) override
    {
        return id == "actions/toggleCoarseEdit" ? &toggle : nullptr;
    }
    gw::Action toggle;
    int triggered = 0;
};

class ButtonViewTest : public EditViewsTest
{
protected:
    void SetUp() override
    {
        EditViewsTest::SetUp();
        buttons = new txcore::testing::ServicesFrame(txcore::testing::hostServices(host),
                                                     "buttons", wxPoint(20, 240), wxSize(300, 200));
        buttons->Show();
    }
    void TearDown() override
    {
        buttons->Destroy();
        EditViewsTest::TearDown();
    }

    ButtonView* makeButton()
    {
        auto* view = new ButtonView(buttons);
        view->SetSize(160, 60);
        view->setSession(session.get());
        view->addScriptListener(String("click"), &clicks);
        return view;
    }
    static String labelOf(const ButtonView& view) { return String(view.button()->GetLabel()); }
    // Runs the posted starts and calls until the button is idle.
    static void settle(ScriptButton& button)
    {
        korr::testing::pumpUntil([&] { return !button.isStarting(); }, std::chrono::seconds(10));
        korr::testing::pumpEvents();
    }
    void click(ButtonView& view)
    {
        wxCommandEvent event(wxEVT_BUTTON, view.button()->GetId());
        event.SetEventObject(view.button());
        view.button()->GetEventHandler()->ProcessEvent(event);
    }

    CommandHost host;
    txcore::testing::ServicesFrame* buttons = nullptr;
    EventRecorder clicks;
};

TEST_F(ButtonViewTest, LabelsComeFromTheUserTheActionOrTheWizard)
{
    host.wizardNames["setup"] = String("Set up the unit");
    ButtonView* view = makeButton();
    EXPECT_EQ(labelOf(*view), String("Button")) << "until something is set";

    view->button()->setScript(String("function onClick() {}\n"));
    view->setAction("wizard/setup");
    EXPECT_EQ(labelOf(*view), String("Set up the unit"));
    EXPECT_TRUE(view->button()->script().empty()) << "an action clears the script";
    view->setLabel(String("Go"));
    EXPECT_EQ(labelOf(*view), String("Go"));
    view->setLabel(String());
    EXPECT_EQ(labelOf(*view), String("Set up the unit")) << "back to the wizard, not the title";

    view->setAction("wizard/unknown");
    EXPECT_EQ(labelOf(*view), String()) << "an unknown wizard names nothing";
    view->setAction("actions/unknown");
    EXPECT_EQ(labelOf(*view), String());

    view->setAction("actions/toggleCoarseEdit");
    EXPECT_EQ(labelOf(*view), String("Toggle Coarse/Fine Edit Mode (F4)"));
    EXPECT_EQ(view->button()->shownToolTip(),
              String("Toggle Coarse/Fine Edit Mode\nF4\n\nSwitch the editors' step"));
    view->setTitle(String("Coarse"));
    EXPECT_EQ(view->button()->shownToolTip(), String("Coarse")) << "the title wins";
}

TEST_F(ButtonViewTest, ActionAndScriptExcludeEachOther)
{
    ButtonView* view = makeButton();
    view->setAction("actions/toggleCoarseEdit");
    view->button()->setScript(String());
    EXPECT_EQ(view->action(), "actions/toggleCoarseEdit") << "an empty script keeps the action";
    view->button()->setScript(String("function onClick() {}\n"));
    EXPECT_TRUE(view->action().empty()) << "a script clears the action";
    EXPECT_FALSE(view->button()->script().empty());
}

TEST_F(ButtonViewTest, AClickInvokesTheActionLaterThenRaisesClick)
{
    ButtonView* view = makeButton();
    view->setAction("actions/toggleCoarseEdit");
    click(*view);
    EXPECT_EQ(host.triggered, 0) << "the action runs from the main loop";
    EXPECT_EQ(clicks.events.size(), 1u);
    korr::testing::pumpUntil([&] { return host.triggered > 0; }, std::chrono::seconds(5));
    EXPECT_EQ(host.triggered, 1);
}

TEST_F(ButtonViewTest, InvokingFollowsTheKindOfId)
{
    ButtonView* view = makeButton();
    // Nothing is posted for the prefix alone or an id nobody knows.
    EXPECT_FALSE(txcore::ActionPropertyPolicy::invokeAction(view, "wizard/"));
    EXPECT_FALSE(txcore::ActionPropertyPolicy::invokeAction(view, "actions/unknown"));
    EXPECT_TRUE(txcore::ActionPropertyPolicy::invokeAction(view, "wizard/setup/second"));
    // A checkable action is switched over each time: twice leaves it as it was.
    host.toggle.setCheckable();
    const bool before = host.toggle.isChecked();
    EXPECT_TRUE(txcore::ActionPropertyPolicy::invokeAction(view, "actions/toggleCoarseEdit"));
    korr::testing::runPendingCalls();
    EXPECT_NE(host.toggle.isChecked(), before);
    EXPECT_TRUE(txcore::ActionPropertyPolicy::invokeAction(view, "actions/toggleCoarseEdit"));
    korr::testing::runPendingCalls();
    EXPECT_EQ(host.toggle.isChecked(), before);
}

TEST_F(ButtonViewTest, ClearIconShowsTheActionsIconAgain)
{
    ButtonView* view = makeButton();
    view->setAction("actions/toggleCoarseEdit");
    EXPECT_EQ(view->button()->iconName(), host.toggle.icon().name());
    view->setIcon(gw::loadIcon("gauge-text.png"));
    EXPECT_EQ(view->button()->iconName(), String("gauge-text.png"));
    view->clearIcon();
    EXPECT_EQ(view->button()->iconName(), host.toggle.icon().name());
}

TEST_F(ButtonViewTest, StretchFollowsTheViewOrKeepsTheBestSize)
{
    ButtonView* view = makeButton();
    view->SetSize(200, 80);
    view->placeButton();
    EXPECT_EQ(view->button()->GetRect(), wxRect(wxPoint(0, 0), view->GetClientSize()));
    view->setStretch(false);
    view->SetSize(240, 90);
    EXPECT_EQ(view->button()->GetPosition(), wxPoint(5, 5));
    EXPECT_EQ(view->button()->GetSize(), view->button()->GetBestSize());
}

TEST_F(ButtonViewTest, ALoadedButtonNamesItsWizardOnceTheLoopRuns)
{
    ButtonView* view = makeButton();
    view->setAction("wizard/late");
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String xml;
    out.writeToString(xml, false);
    EXPECT_TRUE(xml.Contains("<button1>")) << xml;

    ButtonView* copy = makeButton();
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    const txcore::ViewSessionArchiveScope reading(in, session.get());
    korr::ArchiveElement root(L"view", in);
    copy->serialize(in);
    EXPECT_EQ(copy->action(), "wizard/late");
    // Registered only after the layout was read.
    host.wizardNames["late"] = String("Late Wizard");
    korr::testing::pumpEvents();
    EXPECT_EQ(labelOf(*copy), String("Late Wizard"));
}

TEST_F(ButtonViewTest, TheScriptButtonsTemplateAndAClickBeforeTheStart)
{
    ButtonView* view = makeButton();
    EXPECT_EQ(view->button()->defaultScript(),
              String("function onClick()\n{\n    // Add your button handler code here.\n}\n"));
    view->button()->setScript(String("var n = 0;\nfunction onClick() { n = n + 1; "
                                     "button.text = 'hit ' + n; }\n"));
    // Clicked before the posted start ran: served once, right after it.
    click(*view);
    EXPECT_TRUE(view->button()->clickPending());
    settle(*view->button());
    EXPECT_TRUE(view->button()->isReady());
    EXPECT_EQ(view->label(), String("hit 1"));
    click(*view);
    settle(*view->button());
    EXPECT_EQ(view->label(), String("hit 2"));
    EXPECT_EQ(clicks.events.size(), 2u);
}

TEST_F(ButtonViewTest, ACompileFailureKeepsTheIconAndSaysSoInTheTooltip)
{
    ButtonView* view = makeButton();
    view->setIcon(gw::loadIcon("gauge-text.png"));
    view->setTitle(String("Mine"));
    view->button()->setScript(String("function onClick( {\n"));
    settle(*view->button());
    EXPECT_FALSE(view->button()->isReady());
    EXPECT_FALSE(view->button()->hasError()) << "the warning icon is for a throw only";
    EXPECT_EQ(view->button()->iconName(), String("gauge-text.png"));
    EXPECT_EQ(view->button()->shownToolTip(),
              String("There was an error compiling the script:\n\n"));
    view->button()->setScript(String("function onClick() {}\n"));
    settle(*view->button());
    EXPECT_TRUE(view->button()->isReady());
    EXPECT_EQ(view->button()->shownToolTip(), String("Mine")) << "a corrected script";
}

TEST_F(ButtonViewTest, OnTimerIsAskedForOncePerScript)
{
    ButtonView* view = makeButton();
    view->button()->setScript(String("function onClick() {}\n"));
    settle(*view->button());
    ASSERT_TRUE(view->button()->isReady());
    EXPECT_TRUE(view->button()->asksOnTimer());
    view->button()->onTimer();
    EXPECT_FALSE(view->button()->asksOnTimer()) << "no onTimer: not asked again";
    view->button()->setScript(String("var t = 0;\nfunction onTimer() { t = t + 1; }\n"));
    settle(*view->button());
    EXPECT_TRUE(view->button()->asksOnTimer()) << "a new script is asked again";
    view->button()->onTimer();
    view->button()->onTimer();
    EXPECT_TRUE(view->button()->asksOnTimer());
}

} // namespace
} // namespace editviewstest
