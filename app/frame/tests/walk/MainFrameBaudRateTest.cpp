// The baud-rate controls on a real main frame connected to the in-process
// simulator: the frame's connect shows its progress dialog, whose baud-rate
// buttons (added as a serial connect asks for them) reach the frame's
// mediator: "Set Rate..." opens "Change Baud Rate" over the progress dialog
// set to the comms' rate, "Help" opens the page on ECU connections. The
// dialog's pictures over the connected frame, light and dark at 100 and
// 150 %.
#include "app/frame/AppMainFrame.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/help/ContextHelp.h"
#include "app/mediator/windows/EcuBaudRateControls.h"
#include "app/mediator/windows/EcuBaudRateDialog.h"
#include "app/mediator/windows/EcuProgressDialog.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/UIntEdit.h"
#include "gui/widgets/UIntEditWithHexOption.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <wx/app.h>

namespace mainframebaudratetest {

namespace gw = korr::gui::wx;
using korr::String;

using walkframe::ActingFront;
using walkframe::click;

class MainFrameBaudRateTest : public walkframe::SimulatedFrameTest
{};

TEST_F(MainFrameBaudRateTest, TheConnectsBaudRateButtonsReachTheFramesMediator)
{
    // What the dialogs were opened with; the baud-rate dialog is cancelled,
    // so the connect runs on at its rate.
    std::vector<unsigned int> openedWith;
    std::vector<wxWindow*> openedOver;
    std::vector<unsigned int> ratesThen;
    runner.reset();
    runner.emplace([&](wxDialog& dialog) -> int {
        if (auto* rates = dynamic_cast<txcore::EcuBaudRateDialog*>(&dialog)) {
            openedWith.push_back(rates->customRate());
            ratesThen.push_back(frame->mediator()->currentBaudRate());
            openedOver.push_back(rates->GetParent());
            return int(wxID_CANCEL);
        }
        if (gw::TextEdit* edit = walkframe::textEdit(dialog))
            if (dialog.GetTitle().ToStdString().find("Password") != std::string::npos)
                edit->SetValue(String(simtest::kPassword));
        return int(wxID_OK);
    });
    std::vector<String> pages;
    const korr::ScopedHook<korr::ContextHelpHook> viewer([&](int topic) {
        pages.push_back(korr::helpTopicPage(topic));
        return true;
    });

    // The connect's own progress dialog, made by the frame's windows, is
    // up when the connect starts the simulator.
    wxWindow* progressShown = nullptr;
    const simhooks::FrontHook::Scope starting(std::make_shared<ActingFront>(front, [&] {
        for (wxWindow* top : wxTopLevelWindows) {
            auto* progress = dynamic_cast<txcore::EcuProgressDialog*>(top);
            if (!progress)
                continue;
            progress->showBaudRateControls();
            txcore::EcuBaudRateControls* controls = progress->baudRateControls();
            if (!controls)
                return;
            progressShown = progress;
            click(controls->setRateButton());
            click(controls->helpButton());
            return;
        }
    }));
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(progressShown, nullptr) << "no progress dialog was seen during the connect";
    ASSERT_EQ(openedWith.size(), 1u);
    EXPECT_EQ(openedWith, ratesThen);
    // A child of the frame, so that the connect may end under it.
    EXPECT_EQ(openedOver[0], static_cast<wxWindow*>(frame.get()));
    EXPECT_EQ(pages, std::vector<String>{String("/ecu/connection.html")});
    // The cancelled choice changed nothing: the connect went on at the
    // rate of the port's settings.
    EXPECT_EQ(frame->mediator()->currentBaudRate(), 38400u);
}

TEST_F(MainFrameBaudRateTest, Pictures)
{
    ASSERT_TRUE(connectByToolBar());
    const std::uint32_t rate = frame->mediator()->currentBaudRate();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            auto* dialog = new txcore::EcuBaudRateDialog(frame);
            dialog->setRate(rate ? rate : 57600);
            dialog->Move(20, 20);
            dialog->Show();
            dialog->Layout();
            dialog->Update();
            korr::testing::settle(10);
            gw::captureScreen(dialog->GetScreenRect())
                .SaveFile(
                    korr::testing::screenshotPath("baud-rate-dialog-" + look + ".png").string(),
                    wxBITMAP_TYPE_PNG);
            dialog->Destroy();
            korr::testing::pumpEvents();
        }
}

} // namespace mainframebaudratetest
