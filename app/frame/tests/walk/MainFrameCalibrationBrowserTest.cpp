// The calibration browser on the real frame, connected to the simulated
// ECU: File > Save As opens it in the unit's ECU and version folder with the
// unit's ECU and version chosen, and a typed base name saves
// "<base>.<ECU>.<version>.cal" there with the notes left in it; File > Open
// lists that file under the ECU's filter, previews its notes and opens it;
// a favourite added there is a place and a link file until removed.
// Pictures of the browser with its places, tree and notes in both themes at
// 100 and 150 %.
#include "app/calibration_tools/CalBrowser.h"
#include "app/file_browser/FileBrowserPanel.h"
#include "app/file_browser/FileBrowserToolBar.h"
#include "app/file_browser/FilePlacesPanel.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/settings/CalBrowserSettings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/IdentityFileNames.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/FileListGrid.h"
#include "gui/windows/FileListModel.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include <filesystem>
#include <string>
#include <vector>

namespace mainframecalibrationbrowsertest {

using korr::String;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

class MainFrameCalibrationBrowserTest : public walkframe::SimulatedFrameTest
{
protected:
    static void click(txcore::FileBrowserToolBar& bar, const char* label)
    {
        gw::Action* action = bar.action(String(label));
        ASSERT_NE(action, nullptr) << label;
        gw::ActionEventArgs args;
        args.action = action;
        gw::ActionHandler::instance().trigger(args);
    }
    void choose(const char* id)
    {
        gw::Action* action = frame->actions()->find(id);
        ASSERT_NE(action, nullptr) << id;
        gw::ActionEventArgs args;
        args.action = action;
        action->trigger(args);
        korr::testing::pumpEvents();
    }
    // The file's row in the browser's list, -1 while it is not listed.
    static int listedRow(txcore::FileBrowserPanel& panel, const fs::path& file)
    {
        const korr::gui::wx::FileListModel* model = panel.fileList()->fileModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->pathAt(row).fileSystemPath() == korr::testing::pathText(file))
                return row;
        return -1;
    }
    // The boxes the browser raises: the folders it offers to make are made,
    // a favourite's name is typed. Every message box is kept, and so is any
    // other dialog (cancelled), for the test to compare with what it expects.
    int answerBox(wxDialog& dialog)
    {
        if (auto* prompt = dynamic_cast<wxTextEntryDialog*>(&dialog)) {
            prompt->SetValue("Unit cals");
            return int(wxID_OK);
        }
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog)) {
            boxes.push_back(String(box->GetMessage()).toStdString());
            return int(wxID_YES);
        }
        boxes.push_back("unexpected dialog \"" + String(dialog.GetTitle()).toStdString() + "\"");
        return int(wxID_CANCEL);
    }

    std::vector<std::string> boxes;
};

TEST_F(MainFrameCalibrationBrowserTest, SaveAsAndOpenGoThroughTheBrowserInTheUnitsFolders)
{
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir / "roaming"));
    const fs::path base = dir / "cals";
    fs::create_directories(base);
    user.folders().baseCal = korr::testing::pathText(base);
    user.folders().lastCal = korr::testing::pathText(base);
    korr::CalBrowserSettings::setUseEcuFolders(true);
    korr::CalBrowserSettings::setUseVersionFolders(true);
    ASSERT_TRUE(connectByToolBar());
    const vellora::EcuIdentity& identity = frame->ecu()->vdf()->identity();
    const String ecuName = String::fromUtf8(identity.name());
    const String version = String::fromUtf8(identity.version());
    ASSERT_FALSE(ecuName.empty());
    const fs::path ecuFolder =
        version.empty() ? base / ecuName.toUtf8() : base / ecuName.toUtf8() / version.toUtf8();
    const fs::path saved =
        ecuFolder / ("walk." + vellora::fileNameFor(identity, String("cal")).toUtf8());

    // File > Save As: the browser stands in the unit's folder, its ECU and
    // version chosen; the base name typed gets the unit's suffix.
    int browsers = 0;
    runner.reset();
    runner.emplace([&](wxDialog& dialog) {
        auto* browser = dynamic_cast<txcore::CalBrowser*>(&dialog);
        if (!browser)
            return answerBox(dialog);
        ++browsers;
        EXPECT_TRUE(browser->saving());
        EXPECT_EQ(browser->GetTitle(), "Save Calibration");
        EXPECT_EQ(browser->folder(), korr::testing::pathText(ecuFolder));
        EXPECT_EQ(String(browser->toolBar()->nameSelector()->GetStringSelection()), ecuName);
        EXPECT_EQ(String(browser->toolBar()->versionSelector()->GetStringSelection()), version);
        browser->setFileName(String("walk"));
        browser->setNotes(String("Idle trim set on the bench."));
        browser->accept();
        return browser->GetReturnCode();
    });
    choose("actions/saveCalibrationAs");
    EXPECT_EQ(browsers, 1);
    // The unit's folders were missing: each was offered for creation, once,
    // and nothing else was asked.
    std::vector<std::string> asked;
    for (const fs::path& made : version.empty()
                                    ? std::vector<fs::path>{ecuFolder}
                                    : std::vector<fs::path>{ecuFolder.parent_path(), ecuFolder})
        asked.push_back("The folder \"" + made.string() + "\" does not exist.  Create it?");
    EXPECT_EQ(boxes, asked);
    boxes.clear();
    ASSERT_TRUE(fs::is_regular_file(saved)) << saved;
    EXPECT_EQ(saved.filename().string(), "walk." + ecuName.toUtf8() +
                                             (version.empty() ? "" : "." + version.toUtf8()) +
                                             ".cal");
    EXPECT_EQ(frame->mediator()->fileName(), korr::testing::pathText(saved));
    EXPECT_EQ(user.folders().lastCal, korr::testing::pathText(ecuFolder));

    // The file to write to the ECU is chosen in the browser too, narrowed
    // to the unit's ECU; cancelled, nothing is written.
    browsers = 0;
    runner.reset();
    runner.emplace([&](wxDialog& dialog) {
        auto* browser = dynamic_cast<txcore::CalBrowser*>(&dialog);
        if (!browser)
            return answerBox(dialog);
        ++browsers;
        EXPECT_FALSE(browser->saving());
        EXPECT_EQ(browser->GetTitle(), "Choose a calibration file to upload");
        EXPECT_EQ(String(browser->toolBar()->nameSelector()->GetStringSelection()), ecuName);
        return int(wxID_CANCEL);
    });
    choose("actions/sendCalibration");
    EXPECT_EQ(browsers, 1);
    EXPECT_EQ(boxes, std::vector<std::string>());

    // File > Open, in each look: the file is listed under the ECU's filter,
    // its notes previewed; a favourite of the folder is a place and a link
    // file until removed; the file opens.
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            browsers = 0;
            frame->mediator()->setModified(false);
            runner.reset();
            runner.emplace([&](wxDialog& dialog) {
                auto* browser = dynamic_cast<txcore::CalBrowser*>(&dialog);
                if (!browser)
                    return answerBox(dialog);
                ++browsers;
                txcore::FileBrowserPanel& panel = *browser->panel();
                txcore::FileBrowserToolBar& bar = *browser->toolBar();
                EXPECT_FALSE(browser->saving());
                EXPECT_EQ(browser->folder(), korr::testing::pathText(ecuFolder));
                EXPECT_EQ(bar.namePattern(),
                          String("*.") + ecuName +
                              (version.empty() ? String() : String(".") + version) +
                              String(".cal"));
                bar.setShowFolderTree(true);
                bar.setShowPlaces(true);
                browser->Move(0, 0);
                browser->Show();
                EXPECT_TRUE(korr::testing::pumpUntil([&] { return listedRow(panel, saved) >= 0; },
                                                     std::chrono::seconds(10)));
                // The user's click on the file's row.
                gw::FileListGrid& list = *panel.fileList();
                const String wanted = korr::testing::pathText(saved);
                for (int row = 0; row < list.fileModel()->rowCount(); ++row) {
                    list.selectRow(row);
                    if (!list.selectedPaths().empty() &&
                        list.selectedPaths().front().fileSystemPath() == wanted)
                        break;
                }
                EXPECT_TRUE(korr::testing::pumpUntil(
                    [&] { return browser->notes() == "Idle trim set on the bench."; },
                    std::chrono::seconds(10)))
                    << browser->notes().toUtf8();
                EXPECT_EQ(panel.fileName(), String::fromUtf8(saved.filename().string()));

                txcore::FilePlacesModel& places = panel.places()->places();
                const int before = places.count();
                EXPECT_EQ(places.at(0)->pathText(), korr::testing::pathText(base));
                click(bar, "Add Favourite");
                EXPECT_EQ(bar.favourites().count(), 1);
                EXPECT_EQ(places.count(), before + 1);
                const fs::path link(bar.favourites().count() > 0
                                        ? bar.favourites().at(0).linkFile.toUtf8()
                                        : std::string());
                EXPECT_TRUE(fs::is_regular_file(link));
                EXPECT_EQ(korr::testing::pathText(link.parent_path()),
                          korr::userDataPath(String("favourites/cal"), false));

                korr::testing::settleUntil([&] { return !gw::layoutPending(browser); });
                korr::testing::settle(5, korr::testing::Round::Yield);
                // The places' own icons come from a worker; then the whole
                // browser is painted afresh.
                EXPECT_TRUE(korr::testing::pumpUntil(
                    [&] {
                        for (int row = 0; row < places.count(); ++row)
                            if (places.at(row)->awaitingIcon)
                                return false;
                        return true;
                    },
                    std::chrono::seconds(10)));
                browser->Refresh();
                browser->Update();
                korr::testing::settle(5, korr::testing::Round::Yield);
                const wxImage shot = gw::captureScreen(browser->GetScreenRect());
                EXPECT_TRUE(shot.IsOk());
                shot.SaveFile(
                    korr::testing::screenshotPath("calibration-browser-walk-" + look + ".png")
                        .string(),
                    wxBITMAP_TYPE_PNG);

                click(bar, "Remove Favourite");
                EXPECT_EQ(bar.favourites().count(), 0);
                EXPECT_EQ(places.count(), before);
                EXPECT_FALSE(fs::exists(link));
                browser->Hide();
                browser->accept();
                return browser->GetReturnCode();
            });
            choose("actions/openCalibration");
            EXPECT_EQ(browsers, 1);
            // The folders exist now: nothing is asked.
            EXPECT_EQ(boxes, std::vector<std::string>());
            EXPECT_EQ(frame->mediator()->fileName(), korr::testing::pathText(saved));
            auto* calibration = dynamic_cast<vellora::Calibration*>(frame->ecu()->calibration());
            ASSERT_NE(calibration, nullptr);
            EXPECT_EQ(calibration->notes(), "Idle trim set on the bench.");
        }
}

} // namespace mainframecalibrationbrowsertest
