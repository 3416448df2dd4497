// The calibration scanner on the real frame, connected to the simulated ECU:
// the connect sequence's scan (the automatic one) finds the file holding the
// unit's calibration in the base calibration folder, selects it and ends by
// itself, and the file opens into the unit's calibration; without a folder
// to scan it shows nothing.
#include "app/file_operations/CalScannerDialog.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/mediator/EcuMediator.h"
#include "ecu/definition/IdentityFileNames.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace mainframescannertest {

using korr::String;
namespace fs = std::filesystem;

class MainFrameScannerTest : public walkframe::SimulatedFrameTest
{
protected:
    // Runs the scanner's own modal loop (it ends itself in the automatic
    // mode) and answers every other window with OK.
    void letTheScannerRun()
    {
        runner.reset();
        runner.emplace([this](wxDialog& dialog) {
            if (dynamic_cast<txcore::CalScannerDialog*>(&dialog)) {
                scanners.push_back(dialog.GetTitle().ToStdString());
                return dialog.ShowModal();
            }
            return int(wxID_OK);
        });
    }

    std::vector<std::string> scanners;
};

TEST_F(MainFrameScannerTest, TheConnectSequencesScanOpensTheFileHoldingTheUnitsData)
{
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir / "roaming"));
    const fs::path base = dir / "cals";
    fs::create_directories(base / "older");
    ASSERT_TRUE(connectByToolBar());
    const String suffix = vellora::fileNameFor(frame->ecu()->vdf()->identity(), String("cal"));
    const fs::path saved = base / ("bench." + suffix.toUtf8());
    ASSERT_TRUE(frame->mediator()->saveCalibration(korr::testing::pathText(saved)));
    // The file moves to a sub-folder: the calibration's own file is gone.
    const fs::path moved = base / "older" / ("moved." + suffix.toUtf8());
    fs::rename(saved, moved);

    letTheScannerRun();
    // No base calibration folder: nothing to scan, nothing shown.
    user.folders().baseCal = String();
    EXPECT_FALSE(frame->mediator()->openMatchingCal(1));
    EXPECT_TRUE(scanners.empty());

    user.folders().baseCal = korr::testing::pathText(base);
    EXPECT_TRUE(frame->mediator()->openMatchingCal(1));
    EXPECT_EQ(scanners, std::vector<std::string>{"Find Matching Calibration"});
    EXPECT_EQ(frame->mediator()->fileName(), korr::testing::pathText(moved));
}

} // namespace mainframescannertest
