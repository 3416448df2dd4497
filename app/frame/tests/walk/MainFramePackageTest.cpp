// The package commands on a real main frame connected to the in-process
// simulator: File > Create Package opens "Create Package" over the frame's
// session, whose package carries the session's identity, its definition and
// the current tab layout; File > Create Backup Package opens "Create Backup
// Package".
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/FramePackageHost.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/installation/Package.h"
#include "app/installation/windows/TxBackupPackageDialog.h"
#include "app/installation/windows/TxPackageDialog.h"
#include "app/session/Session.h"
#include "core/foundation/paths/Paths.h"
#include "ecu/definition/Vdf.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/CheckBox.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

namespace mainframepackagetest {

using korr::String;
namespace gw = korr::gui::wx;

class MainFramePackageTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        txcore::registerPackageDialogs();
        SimulatedFrameTest::SetUp();
    }
    void TearDown() override
    {
        SimulatedFrameTest::TearDown();
        txcore::AppMainFrame::registerDialog(txcore::cmd::createPackage, nullptr);
        txcore::AppMainFrame::registerDialog(txcore::cmd::createBackupPackage, nullptr);
    }
    void sendFileCommand(const char* command)
    {
        wxMenuBar* bar = frame->GetMenuBar();
        const int file = bar ? bar->FindMenu("File") : wxNOT_FOUND;
        ASSERT_NE(file, wxNOT_FOUND);
        bar->GetMenu(size_t(file))->SendEvent(frame->actions()->find(command)->id());
        korr::testing::pumpEvents();
    }
};

TEST_F(MainFramePackageTest, TheFileMenuOpensBothDialogsOverTheSession)
{
    ASSERT_TRUE(connectByToolBar());
    const vellora::EcuIdentity identity = frame->session()->vdf()->identity();
    const std::filesystem::path made = dir / "walk.txpkg";
    std::vector<std::string> titles;
    runner.emplace([&](wxDialog& dialog) {
        titles.push_back(dialog.GetTitle().utf8_string());
        if (auto* create = dynamic_cast<txcore::TxPackageDialog*>(&dialog)) {
            create->currentTabs()->SetValue(true);
            create->includeCurrentDefinition()->SetValue(true);
            txcore::TxPackage package(nullptr);
            EXPECT_TRUE(create->fillPackage(package));
            package.save(korr::testing::pathText(made));
            return int(wxID_CANCEL);
        }
        return int(wxID_CANCEL);
    });

    sendFileCommand("actions/createPackage");
    sendFileCommand("actions/createBackupPackage");
    EXPECT_EQ(titles, (std::vector<std::string>{"Create Package", "Create Backup Package"}));

    txcore::Package package;
    package.open(korr::testing::pathText(made));
    EXPECT_EQ(package.identity(), identity);
    EXPECT_TRUE(package.hasDefaultTabs());
    EXPECT_TRUE(package.hasVdf());
    const String tabs = String(L"default_tabs\\default.") + String::fromUtf8(identity.name()) +
                        L"." + String::fromUtf8(identity.version()) + L".qxt";
    EXPECT_EQ(package.entries(tabs).size(), 1u) << tabs.toUtf8();
}

} // namespace mainframepackagetest
