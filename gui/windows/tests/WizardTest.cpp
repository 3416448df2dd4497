#include "gui/windows/Wizard.h"

#include "core/foundation/base/GuardedObject.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/UiUpdates.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/PageContainer.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Each picture at 100 % and 150 %, in the light and the dark theme.
constexpr std::pair<int, int> kScalesAndThemes[] = {{100, 0}, {100, 1}, {150, 0}, {150, 1}};

using Log = std::vector<std::string>;

// A page whose answers a test sets, writing what the wizard tells it.
class TestPage : public WizardPage
{
public:
    TestPage(Wizard* wizard, std::string name, Log& log)
        : WizardPage(wizard), name(std::move(name)), log(log)
    {}

    bool canGoNext() override { return goNext; }
    bool canGoBack() override { return goBack; }
    bool isNextEnabled() override { return nextEnabled; }
    bool isBackEnabled() override { return backEnabled; }
    bool canCancel() override { return cancel; }
    void onEnter() override
    {
        log.push_back(name + ".enter");
        if (redirect)
            wizard()->setPage(redirect);
    }
    void onShown(WizardPage* previous) override
    {
        log.push_back(name + ".shown(" + nameOf(previous) + ")");
    }
    void onLeave(WizardPage* next) override
    {
        log.push_back(name + ".leave(" + nameOf(next) + ")");
    }
    bool Validate() override { return valid; }
    bool TransferDataFromWindow() override { return transfers; }
    bool TransferDataToWindow() override
    {
        log.push_back(name + ".toWindow");
        return true;
    }

    static std::string nameOf(WizardPage* page)
    {
        auto* p = dynamic_cast<TestPage*>(page);
        return p ? p->name : "none";
    }

    std::string name;
    Log& log;
    bool goNext = true;
    bool goBack = true;
    bool nextEnabled = true;
    bool backEnabled = true;
    bool cancel = true;
    bool valid = true;
    bool transfers = true;
    WizardPage* redirect = nullptr;
};

// Three chained pages a, b, c, shown modeless.
struct WizardFixture : ::testing::Test
{
    WizardFixture()
        : owner(new wxFrame(nullptr, wxID_ANY, "owner")), wizard(new Wizard(owner, "Wizard")),
          guard(wizard)
    {
        a = new TestPage(wizard, "a", log);
        b = new TestPage(wizard, "b", log);
        c = new TestPage(wizard, "c", log);
        for (TestPage* page : {a, b, c})
            wizard->addPage(page);
        a->chain(b);
        b->chain(c);
        wizard->buildLayout();
        wizard->accepted.connect([this] { ended.push_back("accepted"); });
        wizard->rejected.connect([this] { ended.push_back("rejected"); });
    }
    ~WizardFixture() override
    {
        if (guard && !wxPendingDelete.Member(wizard))
            wizard->Destroy();
        owner->Destroy();
        wxTheApp->ProcessIdle();
    }

    void start()
    {
        wizard->runModeless();
        log.clear();
    }
    void press(Button* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    bool open() const { return guard && wizard->IsShown() && ended.empty(); }

    wxFrame* owner;
    Wizard* wizard;
    GuardedPtr<Wizard> guard;
    Log log;
    Log ended;
    TestPage* a;
    TestPage* b;
    TestPage* c;
};

} // namespace

TEST_F(WizardFixture, ButtonsTheirLabelsAndEnabledStatesFollowThePage)
{
    start();
    EXPECT_EQ(wizard->backButton()->GetLabel(), "< &Back");
    EXPECT_EQ(wizard->backButton()->GetId(), 5107);
    EXPECT_EQ(wizard->nextButton()->GetLabel(), "&Next >");
    EXPECT_EQ(wizard->nextButton()->GetId(), 5106);
    EXPECT_EQ(wizard->cancelButton()->GetLabel(), "&Cancel");
    EXPECT_EQ(wizard->cancelButton()->GetId(), 5101);
    EXPECT_TRUE(wizard->destroyOnClose);

    // The first page has no previous page: Back stays disabled although the
    // page would allow it.
    EXPECT_EQ(wizard->currentPage(), a);
    EXPECT_FALSE(wizard->backButton()->IsEnabled());
    EXPECT_TRUE(wizard->nextButton()->IsEnabled());

    press(wizard->nextButton());
    EXPECT_EQ(wizard->currentPage(), b);
    EXPECT_TRUE(wizard->goingForward());
    EXPECT_TRUE(wizard->backButton()->IsEnabled());

    b->backEnabled = false;
    b->nextEnabled = false;
    wizard->updateButtons();
    EXPECT_FALSE(wizard->backButton()->IsEnabled());
    EXPECT_FALSE(wizard->nextButton()->IsEnabled());

    press(wizard->nextButton());
    EXPECT_EQ(wizard->currentPage(), c);
    EXPECT_EQ(wizard->nextButton()->GetLabel(), "Fi&nish");
}

// Under the program's update-UI mode the buttons follow a page whose answers
// change behind the wizard's back from the idle time alone.
TEST_F(WizardFixture, ButtonsFollowThePageFromTheIdleTimeUnderTheProgramsMode)
{
    const UiUpdateModeScope programMode;
    owner->Show();
    start();
    press(wizard->nextButton());
    ASSERT_EQ(wizard->currentPage(), b);
    ASSERT_TRUE(korr::testing::settleUntil([&] { return wizard->IsShownOnScreen(); }));
    struct Case
    {
        bool back, next;
    };
    for (const Case c :
         {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "back " << c.back << ", next " << c.next);
        b->backEnabled = c.back;
        b->nextEnabled = c.next;
        EXPECT_TRUE(korr::testing::settleUntil(
            [&] {
                return wizard->backButton()->IsEnabled() == c.back &&
                       wizard->nextButton()->IsEnabled() == c.next;
            },
            korr::testing::kEventWait, korr::testing::Round::YieldPendingIdle));
    }
}

TEST_F(WizardFixture, NextAndBackTellThePagesInOrder)
{
    start();
    EXPECT_TRUE(wizard->goNext());
    EXPECT_EQ(log, (Log{"a.leave(b)", "b.enter", "b.shown(a)", "b.toWindow"}));

    log.clear();
    press(wizard->backButton());
    EXPECT_FALSE(wizard->goingForward());
    EXPECT_EQ(wizard->currentPage(), a);
    EXPECT_EQ(log, (Log{"b.leave(a)", "a.enter", "a.shown(b)", "a.toWindow"}));

    // Back on the first page goes nowhere.
    EXPECT_FALSE(wizard->goBack());
    EXPECT_EQ(wizard->currentPage(), a);
}

TEST_F(WizardFixture, APageThatFailsOrRefusesIsNotLeft)
{
    struct Case
    {
        const char* what;
        bool valid, transfers, goNext, goBack;
    };
    const Case cases[] = {
        {"invalid", false, true, true, true},
        {"transfer fails", true, false, true, true},
        {"refuses", true, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start();
        wizard->setPage(b);
        b->valid = k.valid;
        b->transfers = k.transfers;
        b->goNext = k.goNext;
        b->goBack = k.goBack;
        EXPECT_FALSE(wizard->goNext());
        EXPECT_EQ(wizard->currentPage(), b);
        EXPECT_FALSE(wizard->goBack());
        EXPECT_EQ(wizard->currentPage(), b);
        b->valid = b->transfers = b->goNext = b->goBack = true;
    }
}

TEST_F(WizardFixture, FinishEndsTheWizardOnlyOnceTheLastPageValidates)
{
    start();
    wizard->setPage(c);
    ASSERT_EQ(wizard->nextButton()->GetLabel(), "Fi&nish");
    c->valid = false;
    press(wizard->nextButton());
    EXPECT_TRUE(open());

    c->valid = true;
    press(wizard->nextButton());
    EXPECT_EQ(ended, Log{"accepted"});
    ASSERT_TRUE(guard);
    EXPECT_EQ(wizard->GetReturnCode(), 5100);
    EXPECT_FALSE(wizard->IsShown());
}

TEST_F(WizardFixture, AModalRunEndsWithFinishAndLeavesTheWizardToItsOwner)
{
    wizard->setPage(c);
    log.clear();
    wxTheApp->CallAfter([this] { press(wizard->nextButton()); });
    EXPECT_EQ(wizard->runModal(), 5100);
    // The run started on the page it was given (the dialog's start then
    // hands every page its data).
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(Log(log.begin(), log.begin() + 2), (Log{"c.enter", "c.shown(c)"}));
    EXPECT_EQ(ended, Log{"accepted"});
    ASSERT_TRUE(guard);
    EXPECT_FALSE(wxPendingDelete.Member(wizard));
}

enum class EndWay
{
    Escape,
    CancelButton,
    CloseBox
};

struct WizardCancelTest : WizardFixture, ::testing::WithParamInterface<EndWay>
{
    void end()
    {
        switch (GetParam()) {
        case EndWay::Escape: {
            wxKeyEvent key = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            key.SetEventObject(wizard);
            wizard->ProcessWindowEvent(key);
            break;
        }
        case EndWay::CancelButton:
            press(wizard->cancelButton());
            break;
        case EndWay::CloseBox:
            wizard->Close();
            break;
        }
    }
};

TEST_P(WizardCancelTest, APageThatRefusesCancellingKeepsTheWizardOpen)
{
    start();
    a->cancel = false;
    end();
    EXPECT_TRUE(open());
    end();
    EXPECT_TRUE(open());

    // Once the page allows it the same way ends the wizard, once.
    a->cancel = true;
    end();
    EXPECT_EQ(ended, Log{"rejected"});
    EXPECT_TRUE(!guard || !wizard->IsShown());
    EXPECT_TRUE(!guard || wxPendingDelete.Member(wizard));
}

INSTANTIATE_TEST_SUITE_P(Ways, WizardCancelTest,
                         ::testing::Values(EndWay::Escape, EndWay::CancelButton, EndWay::CloseBox));

TEST_F(WizardFixture, RelinkingTheShownPageChangesTheNextLabelAtOnce)
{
    start();
    wizard->setPage(b);
    b->setNext(nullptr);
    EXPECT_EQ(wizard->nextButton()->GetLabel(), "Fi&nish");
    b->chain(c);
    EXPECT_EQ(wizard->nextButton()->GetLabel(), "&Next >");
    b->unlink();
    EXPECT_EQ(wizard->nextButton()->GetLabel(), "Fi&nish");
    EXPECT_EQ(a->next(), nullptr);
    EXPECT_EQ(c->previous(), nullptr);
    EXPECT_FALSE(wizard->backButton()->IsEnabled());
}

TEST_F(WizardFixture, ADestroyedPageLeavesTheChain)
{
    start();
    delete b;
    EXPECT_EQ(a->next(), nullptr);
    EXPECT_EQ(c->previous(), nullptr);
    EXPECT_EQ(wizard->pages()->pageCount(), 2);
    EXPECT_EQ(wizard->currentPage(), a);
    wizard->updateButtons();
    EXPECT_EQ(wizard->nextButton()->GetLabel(), "Fi&nish");
}

TEST(Wizard, PagesGoingAfterTheWizardNoLongerReachIt)
{
    // A page whose list clears its selection as it goes, as a grid does when
    // its model is taken away.
    struct LastWordPage : WizardPage
    {
        LastWordPage(Wizard* wizard, bool& wizardSeen) : WizardPage(wizard), seen(wizardSeen) {}
        ~LastWordPage() override
        {
            seen = wizard() != nullptr;
            updateWizardButtons();
        }
        bool& seen;
    };
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    auto* wizard = new Wizard(owner, "Wizard");
    bool seen = true;
    wizard->addPage(new LastWordPage(wizard, seen));
    wizard->buildLayout();
    delete wizard;
    EXPECT_FALSE(seen);
    owner->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(WizardFixture, WrappedLabelsStayWithin480Pixels)
{
    wxString text;
    for (int i = 0; i < 60; ++i)
        text += "calibration ";
    const String wrapped = a->wrapLabel(text);
    const wxArrayString lines = wxSplit(wrapped, '\n');
    EXPECT_GT(lines.size(), 1u);
    for (const wxString& line : lines)
        EXPECT_LE(a->GetTextExtent(line).x, 480) << line;
}

TEST_F(WizardFixture, APageThatRedirectsFromOnEnterIsNotToldItWasShown)
{
    start();
    b->redirect = c;
    EXPECT_TRUE(wizard->goNext());
    EXPECT_EQ(wizard->currentPage(), c);
    EXPECT_EQ(log,
              (Log{"a.leave(b)", "b.enter", "b.leave(c)", "c.enter", "c.shown(b)", "c.toWindow"}));
    EXPECT_FALSE(b->IsShown());
    EXPECT_TRUE(c->IsShown());
}

TEST(Wizard, SizeIs640By480ScaledByTheDpi)
{
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        korr::testing::FixedDpi fixed(dpi);
        const DpiSourceHook::Scope fixedDpi(&fixed);
        auto* wizard = new Wizard(nullptr, "Wizard");
        wizard->buildLayout();
        EXPECT_EQ(wizard->GetSize(), wxSize(640 * dpi / 96, 480 * dpi / 96));
        wizard->Destroy();
    }
    wxTheApp->ProcessIdle();
}

TEST(Screenshots, WizardPageInBothThemes)
{
    wxInitAllImageHandlers();
    for (const auto& [percent, mode] : kScalesAndThemes) {
        // At 150 % the pictures' names end in "-150".
        const std::string look =
            std::string(mode ? "dark" : "light") + (percent == 150 ? "-150" : "");
        korr::testing::DisplayScale scale(percent);
        SCOPED_TRACE(look);
        // The theme as the program applies it.
        korr::testing::ThemeScope theme(mode);
        auto* wizard = new Wizard(nullptr, "Wizard");
        GuardedPtr<Wizard> guard(wizard);
        auto* first = new WizardPage(wizard);
        auto* second = new WizardPage(wizard);
        const wxColour pageColour(30, 120, 200);
        const wxColour markColour(220, 40, 40);
        first->SetBackgroundColour(pageColour);
        auto* mark = new wxWindow(first, wxID_ANY, wxPoint(20, 20), wxSize(40, 30));
        mark->SetBackgroundColour(markColour);
        wizard->addPage(first);
        wizard->addPage(second);
        first->chain(second);
        wizard->buildLayout();
        wizard->Move(10, 10);
        bool painted = false;
        first->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
            painted = true;
            e.Skip();
        });
        wizard->runModeless();
        wxImage shot;
        const auto near = [](const wxColour& x, const wxColour& y) {
            return korr::testing::nearColour(x, y);
        };
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                if (!painted)
                    return false;
                shot = korr::testing::captureWindow(wizard);
                return near(korr::testing::pixelAt(shot, wizard, first, wxPoint(5, 5)), pageColour);
            },
            std::chrono::seconds(10));
        ASSERT_TRUE(shot.IsOk());
        shot.SaveFile(korr::testing::screenshotPath("wizard-page-" + look + ".png").string(),
                      wxBITMAP_TYPE_PNG);

        using korr::testing::pixelAt;
        // The page fills the area above the divider; its own child shows on it.
        EXPECT_TRUE(near(pixelAt(shot, wizard, first, wxPoint(5, 5)), pageColour));
        EXPECT_TRUE(
            near(pixelAt(shot, wizard, first,
                         wxPoint(first->GetClientSize().x - 3, first->GetClientSize().y - 3)),
                 pageColour));
        EXPECT_TRUE(near(pixelAt(shot, wizard, mark, wxPoint(20, 15)), markColour));
        // Below the page, beside the buttons, lies the dialog's face.
        EXPECT_TRUE(near(pixelAt(shot, wizard, wizard, wxPoint(2, wizard->GetClientSize().y - 2)),
                         wizard->GetBackgroundColour()));
        // The page spans the wizard's width and reaches down to the buttons.
        EXPECT_EQ(first->GetSize().x, wizard->GetClientSize().x);
        EXPECT_LT(first->GetScreenRect().GetBottom(),
                  wizard->nextButton()->GetScreenRect().GetTop());
        // The enabled buttons' captions read on their faces (taken inside each
        // button, left of its caption).
        for (Button* button : {wizard->nextButton(), wizard->cancelButton()}) {
            SCOPED_TRACE(button->GetLabel().ToStdString());
            const wxColour face =
                pixelAt(shot, wizard, button, wxPoint(6, button->GetClientSize().y / 2));
            const wxPoint origin = button->GetScreenPosition() - wizard->GetScreenPosition();
            const wxColour ink = korr::testing::strongestAgainst(
                shot, wxRect(origin, button->GetSize()).Deflate(4), face);
            EXPECT_GE(korr::testing::contrastRatio(ink, face), 4.5)
                << ink.GetAsString(wxC2S_HTML_SYNTAX) << " on "
                << face.GetAsString(wxC2S_HTML_SYNTAX);
        }
        wizard->Destroy();
        wxTheApp->ProcessIdle();
    }
}
