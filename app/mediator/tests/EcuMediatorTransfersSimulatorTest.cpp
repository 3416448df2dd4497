// The mediator's calibration transfers end to end against the simulated
// ECU: connect, read, write a value, verify, save, edit on the PC only,
// verify again, disconnect; an edited image and a calibration file written
// to the ECU.
#include "app/mediator/testsupport/MediatorSimulatorFixture.h"

#include "ecu/calibration/CalibrationFileIO.h"

#include <gtest/gtest.h>

using namespace mediatortest;
using korr::testing::pathText;
using vellora::SiteIndex;
using vellora::Var;

namespace {

// connectAndRead() brings the PC's image and the ECU to the same content, and edit() then moves
// the PC's image away from it. The tests combine the two to tell which side a transfer has
// changed.
class EcuMediatorTransfersSimulatorTest : public MediatorSimulatorTest
{
protected:
    // Connects and reads the ECU's calibration.
    void connectAndRead()
    {
        // Connecting and reading each begin here and are brought to their end by finishLast(),
        // which gives back the code the run ended with. The read needs the finished connect,
        // because the definition that trim() comes from is installed by it.
        mediator->doConnect();
        ASSERT_EQ(finishLast(), 0u);
        ASSERT_TRUE(mediator->readCalibration());
        EXPECT_EQ(dialogs.messages.back(), korr::String("Downloading calibration from ECU"));
        ASSERT_EQ(finishLast(), 0u);
        ASSERT_NE(mediator->ecu()->calibration(), nullptr);
        ASSERT_NE(trim(), nullptr);
        EXPECT_FALSE(mediator->isModified()) << "taking the image in is no edit";
        EXPECT_EQ(trimValue(), kTrimStart);
    }
    // A value written into the PC's image only.
    void edit(double value)
    {
        // The target is the calibration itself and not the Ecu, so nothing is sent although the
        // connection is open. Passing mediator->ecu() instead, as the tests below do, writes to
        // both sides.
        ASSERT_TRUE(
            trim()->writeRaw(Var::ofDouble(value), SiteIndex{}, 0, mediator->ecu()->calibration()));
    }
};

TEST_F(EcuMediatorTransfersSimulatorTest, ConnectReadWriteVerifySaveEditVerifyDisconnect)
{
    // A fatal failure inside a helper leaves only the helper. This macro ends the test as well, so
    // it does not go on with a calibration that was never read.
    ASSERT_NO_FATAL_FAILURE(connectAndRead());

    // One element written through the calibration holder: on line it goes
    // to the ECU as well, as one step of the application's undo list.
    ASSERT_TRUE(trim()->writeRaw(Var::ofDouble(9), SiteIndex{}, 0, mediator->ecu()));
    EXPECT_EQ(trimValue(), 9.0);
    EXPECT_TRUE(mediator->isModified());
    EXPECT_TRUE(host.history.canUndo());

    ASSERT_TRUE(mediator->verifyCalibration());
    EXPECT_EQ(dialogs.messages.back(), korr::String("Verifying calibration in ECU"));
    EXPECT_EQ(finishLast(), 0u);
    EXPECT_EQ(dialogs.information, std::vector<korr::String>{korr::String("No Differences")});
    EXPECT_TRUE(dialogs.warnings.empty());

    const korr::String path = pathText(dir / "e2e.cal");
    ASSERT_TRUE(mediator->saveCalibration(path));
    EXPECT_EQ(mediator->fileName(), path);
    EXPECT_FALSE(mediator->isModified());

    // The ECU holds 9 and the PC now holds 7, so the verification ends with 19 and opens the
    // compare panel.
    ASSERT_NO_FATAL_FAILURE(edit(7));
    EXPECT_TRUE(mediator->isModified());
    mediator->verifyCalibration();
    EXPECT_EQ(finishLast(), 19u);
    EXPECT_EQ(dialogs.warnings, std::vector<korr::String>{korr::String("Differences Detected!")});
    EXPECT_EQ(dialogs.comparePanels, std::vector<korr::String>{korr::String("Verification")});
    // Still the one message of the first verification: the second has not reported "No
    // Differences" on top of its warning.
    EXPECT_EQ(dialogs.information.size(), 1u);

    ASSERT_TRUE(disconnect());
    EXPECT_FALSE(mediator->ecu()->commsApi().isOpen());

    // The file holds what the ECU was given.
    std::vector<korr::String> warnings;
    // The definition is still installed after the disconnect, so it can be used to read the file.
    // The file was saved before the PC's value went to 7 and therefore has to give 9.
    auto saved = vellora::loadCalibrationFile(path, *mediator->ecu()->vdf(), warnings);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(trim()->readRaw(SiteIndex{}, saved.get()).toDouble(), 9.0);
}

TEST_F(EcuMediatorTransfersSimulatorTest, EditedImageWrittenToTheEcuVerifiesWithoutDifferences)
{
    ASSERT_NO_FATAL_FAILURE(connectAndRead());
    ASSERT_NO_FATAL_FAILURE(edit(9));
    // Sends the whole image, whereas the edit had left the ECU at its starting value. The
    // verification below compares what the ECU then holds.
    ASSERT_TRUE(mediator->uploadCurrentCalibration());
    EXPECT_EQ(dialogs.messages.back(), korr::String("Uploading current calibration to ECU"));
    ASSERT_EQ(finishLast(), 0u);
    EXPECT_TRUE(mediator->isModified()) << "the ECU holds the edit, no file does";

    mediator->verifyCalibration();
    EXPECT_EQ(finishLast(), 0u) << "the checksums the ECU stores are those the image carries";
    EXPECT_EQ(dialogs.information, std::vector<korr::String>{korr::String("No Differences")});
}

TEST_F(EcuMediatorTransfersSimulatorTest, WrittenFileBecomesTheCalibrationItsNameAndItsSavedState)
{
    ASSERT_NO_FATAL_FAILURE(connectAndRead());
    const korr::String written = pathText(dir / "written.cal");
    const korr::String other = pathText(dir / "other.cal");
    ASSERT_NO_FATAL_FAILURE(edit(9));
    ASSERT_TRUE(mediator->saveCalibration(written));
    // The second edit and save leave the image at 3 and the name at other.cal, both saved. The
    // value 9 and the name written.cal can then come only from the upload.
    ASSERT_NO_FATAL_FAILURE(edit(3));
    ASSERT_TRUE(mediator->saveCalibration(other));

    ASSERT_TRUE(mediator->uploadCalibrationFile(written));
    EXPECT_EQ(dialogs.messages.back(), korr::String("Writing calibration to ECU"));
    ASSERT_EQ(finishLast(), 0u);
    EXPECT_EQ(mediator->fileName(), written);
    EXPECT_FALSE(mediator->isModified());
    EXPECT_EQ(trimValue(), 9.0) << "the image holds what the ECU was given";
    EXPECT_TRUE(dialogs.errors.empty());

    mediator->verifyCalibration();
    EXPECT_EQ(finishLast(), 0u);
    EXPECT_EQ(dialogs.information, std::vector<korr::String>{korr::String("No Differences")});
}

TEST_F(EcuMediatorTransfersSimulatorTest, ResetToDefaultsLeavesTheCalibrationHoldingWhatTheEcuHolds)
{
    ASSERT_NO_FATAL_FAILURE(connectAndRead());
    // On line: the ECU and the PC both hold 9, the definition's default is 5.
    ASSERT_TRUE(trim()->writeRaw(Var::ofDouble(9), SiteIndex{}, 0, mediator->ecu()));
    // The default has to differ from the 9 that both sides hold, or a reset that did nothing would
    // pass unseen.
    trim()->setDefault(Var::ofDouble(5));
    // Leaves the calibration with a file name and no changes, so the empty name at the end is the
    // work of the reset.
    ASSERT_TRUE(mediator->saveCalibration(pathText(dir / "before-reset.cal")));
    int resets = 0;
    // The slot refers to the local counter, so the connection has to end before the counter does.
    // The destructor sees to it even when a failed ASSERT leaves the test early.
    struct Disconnect
    {
        korr::SignalConnectionTemporary connection;
        ~Disconnect() { connection.disconnect(); }
    } held{mediator->ecu()->calibrationReset.connect([&] { ++resets; })};

    // The answers are set beforehand because clearCalibration() asks its question within the call.
    // The ticked box is what selects the defaults here, as ClearMode::Command does not by itself.
    dialogs.clearTicked = true;
    dialogs.clearAnswer = korr::DialogAnswer::Yes;
    ASSERT_TRUE(mediator->clearCalibration(ClearMode::Command));
    ASSERT_EQ(finishLast(), 0u);
    EXPECT_EQ(trimValue(), 5.0) << "the PC's image shows the defaults the ECU was given";
    EXPECT_GE(resets, 1) << "the windows following the calibration are told it changed";
    EXPECT_FALSE(mediator->isModified()) << "taking the unit's image in is no edit";
    EXPECT_TRUE(mediator->fileName().empty());

    mediator->verifyCalibration();
    EXPECT_EQ(finishLast(), 0u);
    EXPECT_EQ(dialogs.information, std::vector<korr::String>{korr::String("No Differences")});
    EXPECT_TRUE(dialogs.warnings.empty());
}

} // namespace
