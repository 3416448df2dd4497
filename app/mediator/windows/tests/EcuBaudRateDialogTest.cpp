// The baud-rate dialog, and the baud-rate controls of a progress dialog
// reaching the mediator through the program's window host.
#include "app/mediator/windows/EcuBaudRateDialog.h"

#include "app/help/ContextHelp.h"
#include "app/mediator/testsupport/MediatorFakes.h"
#include "app/mediator/windows/EcuBaudRateControls.h"
#include "app/mediator/windows/EcuMediatorWindowHost.h"
#include "app/mediator/windows/EcuProgressDialog.h"
#include "app/mediator/windows/MediatorWindows.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"
#include "app/settings/UserSettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/UIntEdit.h"
#include "gui/widgets/UIntEditWithHexOption.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/sizer.h>

namespace {

namespace gw = korr::gui::wx;
using txcore::EcuBaudRateDialog;

class EcuBaudRateDialogTest : public ::testing::Test
{
protected:
    void TearDown() override { wxTheApp->ProcessIdle(); }

    // Types the text into the custom field as a user would: the field is
    // emptied, then each keystroke reaches the field as the native text
    // change it makes.
    static void type(EcuBaudRateDialog& dialog, const std::string& text)
    {
        gw::UIntEdit* edit = dialog.customRateEdit()->edit();
        const auto keystroke = [edit](const std::string& typed) {
            edit->ChangeValue(wxString::FromUTF8(typed));
            wxCommandEvent changed(wxEVT_TEXT, edit->GetId());
            changed.SetEventObject(edit);
            edit->ProcessWindowEvent(changed);
        };
        keystroke("");
        std::string typed;
        for (char c : text)
            keystroke(typed += c);
    }
    static void pressEnter(EcuBaudRateDialog& dialog)
    {
        gw::UIntEdit* edit = dialog.customRateEdit()->edit();
        wxCommandEvent enter(wxEVT_TEXT_ENTER, edit->GetId());
        enter.SetEventObject(edit);
        edit->ProcessWindowEvent(enter);
    }
    static void doubleClickRow(EcuBaudRateDialog& dialog, int row)
    {
        gw::ModelGridAuto* grid = dialog.rateGrid();
        const wxPoint at = grid->cellRectInViewport(row, 0).GetTopLeft() + wxPoint(10, 5);
        for (wxEventType type :
             {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition(at);
            event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
            event.SetEventObject(grid->viewport());
            grid->viewport()->ProcessWindowEvent(event);
        }
    }
    static korr::String fieldText(const EcuBaudRateDialog& dialog)
    {
        return dialog.customRateEdit()->edit()->text();
    }

    gw::ProgramGraphicsScope graphics;
};

TEST_F(EcuBaudRateDialogTest, ListsTheRatesInOrderUnderItsTexts)
{
    EcuBaudRateDialog dialog(nullptr);
    EXPECT_EQ(korr::String(dialog.GetTitle()), korr::String("Change Baud Rate"));
    EXPECT_EQ(korr::String(dialog.mainLabel()->label()->GetLabel()),
              korr::String("Select a new Baud Rate from the list below:"));
    const std::vector<unsigned int> shown(dialog.rates().items().begin(),
                                          dialog.rates().items().end());
    EXPECT_EQ(shown, (std::vector<unsigned int>{9600, 14400, 19200, 28800, 38400, 57600, 115200}));
    EXPECT_EQ(dialog.rates().text(dialog.rates().index(6, 0), korr::DisplayRole),
              korr::String("115200"));
    EXPECT_EQ(dialog.okButton()->GetId(), wxID_OK);
    EXPECT_EQ(dialog.cancelButton()->GetId(), wxID_CANCEL);
    EXPECT_EQ(dialog.selectedRate(), 0u);
}

// setRate: a listed rate selects its row, any other clears the selection;
// the field shows the rate either way.
TEST_F(EcuBaudRateDialogTest, SetRateSelectsTheRowOfTheRateOrNone)
{
    struct Case
    {
        unsigned int rate;
        unsigned int selected;
    };
    EcuBaudRateDialog dialog(nullptr);
    for (const Case& c : {Case{57600, 57600}, Case{12345, 0}, Case{9600, 9600},
                          Case{115200, 115200}, Case{0, 0}, Case{2147483647u, 0}}) {
        SCOPED_TRACE(c.rate);
        dialog.setRate(c.rate);
        EXPECT_EQ(dialog.selectedRate(), c.selected);
        EXPECT_EQ(fieldText(dialog), korr::String(std::to_string(c.rate).c_str()));
        EXPECT_EQ(dialog.customRate(), c.rate);
    }
}

// Typing in the field selects the row of what it holds at each keystroke;
// selecting a row puts its rate in the field.
TEST_F(EcuBaudRateDialogTest, FieldAndListFollowEachOther)
{
    EcuBaudRateDialog dialog(nullptr);
    dialog.setRate(12345);
    type(dialog, "5760");
    EXPECT_EQ(dialog.selectedRate(), 0u);
    type(dialog, "57600");
    EXPECT_EQ(dialog.selectedRate(), 57600u);
    type(dialog, "576001");
    EXPECT_EQ(dialog.selectedRate(), 0u);
    type(dialog, "");
    EXPECT_EQ(dialog.selectedRate(), 0u);
    EXPECT_EQ(dialog.customRate(), 0u);

    dialog.rateGrid()->selectRow(2);
    EXPECT_EQ(fieldText(dialog), korr::String("19200"));
    EXPECT_EQ(dialog.selectedRate(), 19200u);

    // The last keystroke past the field's range is undone.
    type(dialog, "2147483648");
    EXPECT_EQ(fieldText(dialog), korr::String("214748364"));
    type(dialog, "2147483647");
    EXPECT_EQ(dialog.customRate(), EcuBaudRateDialog::kMaximumRate);
}

// Enter in the field and a double click on a row end the dialog with OK;
// the rate is then the field's.
TEST_F(EcuBaudRateDialogTest, EnterOrADoubleClickEndsWithOk)
{
    {
        SCOPED_TRACE("Enter");
        EcuBaudRateDialog dialog(nullptr);
        int accepted = 0;
        dialog.accepted.connect([&] { ++accepted; });
        dialog.Show();
        dialog.setRate(9600);
        type(dialog, "28800");
        pressEnter(dialog);
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(dialog.selectedRate(), 28800u);
        EXPECT_EQ(dialog.customRate(), 28800u);
    }
    {
        SCOPED_TRACE("double click");
        EcuBaudRateDialog dialog(nullptr);
        int accepted = 0;
        dialog.accepted.connect([&] { ++accepted; });
        dialog.Show();
        dialog.setRate(12345);
        korr::testing::pumpEvents();
        doubleClickRow(dialog, 4);
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(dialog.customRate(), 38400u);
    }
}

// chooseBaudRate runs the dialog through the modal loop: OK answers the
// field's rate (a rate not listed too), Cancel and an empty field nothing.
TEST_F(EcuBaudRateDialogTest, ChooseAnswersTheFieldsRateOnOk)
{
    struct Case
    {
        const char* name;
        std::uint32_t current;
        const char* typed; // null: left as it was opened
        int answer;
        std::optional<std::uint32_t> chosen;
    };
    const Case cases[] = {
        {"a rate not listed, kept", 12345, nullptr, wxID_OK, 12345u},
        {"a listed rate typed", 9600, "57600", wxID_OK, 57600u},
        {"cancelled", 9600, "57600", wxID_CANCEL, std::nullopt},
        {"an empty field", 9600, "", wxID_OK, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<unsigned int> openedWith;
        bool noRowForUnlisted = false;
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) -> int {
            auto* dialog = dynamic_cast<EcuBaudRateDialog*>(&shown);
            if (!dialog)
                return wxID_CANCEL;
            openedWith = dialog->customRate();
            noRowForUnlisted = dialog->selectedRate() == 0;
            if (c.typed)
                type(*dialog, c.typed);
            return c.answer;
        });
        EXPECT_EQ(txcore::chooseBaudRate(nullptr, c.current), c.chosen);
        ASSERT_TRUE(openedWith.has_value());
        EXPECT_EQ(*openedWith, c.current);
        if (c.current == 12345)
            EXPECT_TRUE(noRowForUnlisted);
    }
}

// Light and dark, 100 % and 150 %: the dialog set to a listed rate.
TEST_F(EcuBaudRateDialogTest, Screenshots)
{
    for (const auto& [darkMode, percent] : {std::pair(false, 100), std::pair(true, 100),
                                            std::pair(false, 150), std::pair(true, 150)}) {
        korr::testing::DisplayScale scale(percent);
        korr::testing::ThemeScope theme(darkMode ? 1 : 0);
        const std::string name = std::string("ecu-baud-rate-dialog") + (darkMode ? "-dark" : "") +
                                 (percent == 150 ? "-150" : "") + ".png";
        SCOPED_TRACE(name);
        auto* dialog = new EcuBaudRateDialog(nullptr);
        dialog->Move(20, 20);
        dialog->setRate(38400);
        txcore::testing::screenshot(dialog, name);
        // Nothing of the content is cut by the opening size.
        const wxSize client = dialog->GetClientSize();
        const wxSize least = dialog->GetSizer()->GetMinSize();
        EXPECT_GE(client.x, least.x);
        EXPECT_GE(client.y, least.y);
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
}

// ---------------------------------------------------------------------------
// The controls of a progress dialog, through the program's window host.

// The mediator with a comms baud rate of its own; what is set is recorded.
class RateMediator : public EcuMediator
{
public:
    using EcuMediator::EcuMediator;
    std::uint32_t currentBaudRate() override { return rate; }
    void changeBaudRate(std::uint32_t newRate) override { changes.push_back(newRate); }
    std::uint32_t rate = 19200;
    std::vector<std::uint32_t> changes;
};

TEST_F(EcuBaudRateDialogTest, ControlsReachTheMediatorThroughTheHost)
{
    korr::testing::TempDir dir;
    korr::UserSettings user{(dir / "user_settings.xml").wstring()};
    mediatortest::FakeHost frameHost;
    mediatortest::FakeClock clock;
    std::optional<RateMediator> mediator;
    txcore::EcuMediatorWindowHost host(
        [&]() -> EcuMediator* { return mediator ? &*mediator : nullptr; });
    txcore::MediatorWindows windows(&user, nullptr, &host);
    mediator.emplace(frameHost.appServices(), frameHost, frameHost, windows, clock.clock());

    vellora::TransactionSignals signals;
    IEcuProgressView* view =
        windows.createProgressDialog(korr::String("Connecting"), nullptr, signals);
    ASSERT_NE(view, nullptr);
    signals.guiMessage->emit(korr::String());
    txcore::EcuProgressDialog* progress = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* d = dynamic_cast<txcore::EcuProgressDialog*>(top))
            progress = d;
    ASSERT_NE(progress, nullptr);
    txcore::EcuBaudRateControls* controls = progress->baudRateControls();
    ASSERT_NE(controls, nullptr);

    // "Set Rate..." opens the dialog on the progress dialog (a child of the
    // window below it), set to the mediator's rate; OK sets the field's rate.
    struct Step
    {
        const char* typed;
        int answer;
    };
    std::vector<unsigned int> openedWith;
    std::vector<wxWindow*> parents;
    std::vector<bool> centred;
    for (const Step& step : {Step{"115200", wxID_OK}, Step{"38400", wxID_CANCEL}}) {
        SCOPED_TRACE(step.typed);
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) -> int {
            auto* dialog = dynamic_cast<EcuBaudRateDialog*>(&shown);
            if (!dialog)
                return wxID_CANCEL;
            openedWith.push_back(dialog->customRate());
            parents.push_back(dialog->GetParent());
            const wxPoint centre = dialog->GetScreenRect().GetPosition() +
                                   wxPoint(dialog->GetSize().x / 2, dialog->GetSize().y / 2);
            centred.push_back(progress->GetScreenRect().Contains(centre));
            type(*dialog, step.typed);
            return step.answer;
        });
        txcore::testing::click(controls->setRateButton());
        korr::testing::pumpEvents();
    }
    EXPECT_EQ(openedWith, (std::vector<unsigned int>{19200, 19200}));
    EXPECT_EQ(parents, (std::vector<wxWindow*>(2, progress->GetParent())));
    EXPECT_EQ(centred, (std::vector<bool>{true, true}));
    EXPECT_EQ(mediator->changes, std::vector<std::uint32_t>{115200});

    // "Help" opens the page on ECU connections.
    std::vector<korr::String> pages;
    {
        const korr::ScopedHook<korr::ContextHelpHook> viewer([&](int topic) {
            pages.push_back(korr::helpTopicPage(topic));
            return true;
        });
        txcore::testing::click(controls->helpButton());
    }
    EXPECT_EQ(pages, std::vector<korr::String>{korr::String("/ecu/connection.html")});

    // The progress dialog may end with its run while the user chooses (a
    // connect that succeeds meanwhile): the choice still counts.
    {
        wxWeakRef<wxWindow> asking(progress);
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) -> int {
            auto* dialog = dynamic_cast<EcuBaudRateDialog*>(&shown);
            if (!dialog)
                return wxID_CANCEL;
            windows.destroyProgressDialog(view);
            wxTheApp->ProcessIdle();
            korr::testing::pumpEvents();
            type(*dialog, "14400");
            return wxID_OK;
        });
        txcore::testing::click(controls->setRateButton());
        korr::testing::pumpEvents();
        EXPECT_FALSE(asking) << "the progress dialog went while the rate was chosen";
    }
    EXPECT_EQ(mediator->changes, (std::vector<std::uint32_t>{115200, 14400}));

    // Without a mediator the host does nothing.
    mediator.reset();
    {
        const gw::ModalRunnerHook::Scope runner([&](wxDialog&) -> int {
            ADD_FAILURE() << "no dialog without a mediator";
            return wxID_CANCEL;
        });
        host.setBaudRate(nullptr);
        host.detectBaudRate();
        host.verifyCalibration();
    }
}

} // namespace
