// The ECU object on the main frame over the simulator, by name through
// Invoke: a read of the calibration connects first and writes its file, an
// existing file is kept unless the options allow an overwrite, a clear asks
// nothing, a firmware file of another kind starts nothing, and without a port
// the connection check fails.
#include "app/automation/server/tests/frame/FrameClient.h"

#include "app/automation/ComFileOptions.h"
#include "app/automation/server/ComECU.h"

#include <filesystem>

namespace korr {
namespace {

using namespace frameclient;

class ComECUFrameTest : public FrameClientTest
{
protected:
    void SetUp() override
    {
        FrameClientTest::SetUp();
        ecu = new ComECU;
    }
    void TearDown() override
    {
        ecu->Release();
        FrameClientTest::TearDown();
    }

    ComECU* ecu = nullptr;
};

TEST_F(ComECUFrameTest, ReadCalibrationConnectsFirstAndKeepsAFileTheOptionsProtect)
{
    EXPECT_EQ(get(ecu, L"IsConnected").result.lVal, 0);
    Answer read = call(ecu, L"ReadCalibration", {text(path("read.cal")), AVariant()});
    ASSERT_EQ(read.hr, S_OK) << lastMessage();
    ComDispatch* job = objectOf(read);
    ASSERT_TRUE(job);
    EXPECT_EQ(waitFailed(job), 0) << get(job, L"Error").result.bstrVal;
    job->Release();
    EXPECT_TRUE(std::filesystem::exists(dir / "read.cal"));
    EXPECT_EQ(get(ecu, L"IsConnected").result.lVal, 1);

    // The file is there: options that forbid an overwrite keep it.
    const auto before = std::filesystem::last_write_time(dir / "read.cal");
    ComFileOptions* options = new ComFileOptions;
    options->put_OverwriteAllow(0);
    Answer again =
        call(ecu, L"ReadCalibration", {text(path("read.cal")), AVariant::ofDispatch(options)});
    EXPECT_EQ(again.hr, E_FAIL);
    EXPECT_EQ(again.result.vt, automation::VT_EMPTY);
    EXPECT_NE(lastMessage().utf8_string().find("overwrites are not allowed"), std::string::npos)
        << lastMessage();
    EXPECT_EQ(std::filesystem::last_write_time(dir / "read.cal"), before);
    options->Release();
}

TEST_F(ComECUFrameTest, OnLineOperationsAskNothingAndAnUnknownFirmwareStartsNothing)
{
    ASSERT_TRUE(connectByToolBar());
    dialogs.clear();

    // A clear to the defaults runs without its question.
    Answer clear = call(ecu, L"ClearCalibrationToDefaults");
    ASSERT_EQ(clear.hr, S_OK) << lastMessage();
    ComDispatch* job = objectOf(clear);
    ASSERT_TRUE(job);
    waitFailed(job);
    job->Release();
    EXPECT_FALSE(shown("This will clear the data in the ECU.")) << dialogs.front();

    // Storing the changes: whatever the unit answers, the wait ends.
    Answer store = call(ecu, L"StoreChanges");
    ASSERT_EQ(store.hr, S_OK);
    job = objectOf(store);
    ASSERT_TRUE(job);
    waitFailed(job);
    job->Release();

    // Neither "fin" nor "bin": refused without a text, nothing runs.
    const std::size_t running = frame->mediator()->activeTransactionCount();
    setLastMessage(String("from before"));
    Answer firmware = call(ecu, L"ProgramFirmware", {text("update.hex")});
    EXPECT_EQ(firmware.hr, E_FAIL);
    EXPECT_TRUE(lastMessage().IsEmpty()) << lastMessage();
    EXPECT_EQ(firmware.result.vt, automation::VT_EMPTY);
    EXPECT_EQ(frame->mediator()->activeTransactionCount(), running);
    EXPECT_TRUE(frame->mediator()->isFirmwareProgrammingIdle());

    // A firmware file that is not there: a failure, no job, and no upload
    // for the frame's Program Firmware... to wait for.
    Answer missing = call(ecu, L"ProgramFirmware", {text(path("missing.fin"))});
    EXPECT_TRUE(failed(missing.hr));
    EXPECT_EQ(missing.result.vt, automation::VT_EMPTY);
    EXPECT_TRUE(frame->mediator()->isFirmwareProgrammingIdle());
}

TEST_F(ComECUFrameTest, WithoutAPortTheConnectionCheckFails)
{
    txcore::PortSettings ports(user);
    ports.selectedType().setValue(-1);
    ports.selectedName().setValue(L"");
    Answer read = call(ecu, L"ReadCalibration", {text(path("none.cal")), AVariant()});
    EXPECT_EQ(read.hr, E_POINTER) << lastMessage();
    EXPECT_FALSE(std::filesystem::exists(dir / "none.cal"));
    EXPECT_EQ(get(ecu, L"IsConnected").result.lVal, 0);
}

TEST_F(ComECUFrameTest, TransactionsOfItsOwnRunWithoutADialogAndTellTheirEnd)
{
    // The log download connects first, then runs at once.
    Answer log = call(ecu, L"ReadLog", {text(path("unit.log"))});
    ASSERT_EQ(log.hr, S_OK) << lastMessage();
    ComDispatch* job = objectOf(log);
    ASSERT_TRUE(job);
    EXPECT_EQ(waitFailed(job), 0) << get(job, L"Error").result.bstrVal;
    job->Release();
    EXPECT_TRUE(std::filesystem::exists(dir / "unit.log"));

    // An ECU file the simulated unit does not serve: the job fails with the
    // unit's reason, which a wait leaves as the last error text; no progress
    // dialog comes up for it.
    const std::size_t dialogsBefore = frame->mediator()->progressDialogCount();
    Answer file = call(ecu, L"ReadEcuFile", {AVariant::ofI4(1), text(path("unit.bin"))});
    ASSERT_EQ(file.hr, S_OK);
    job = objectOf(file);
    ASSERT_TRUE(job);
    EXPECT_EQ(waitFailed(job), 1);
    const String reason = get(job, L"Error").result.bstrVal;
    EXPECT_FALSE(reason.empty());
    clearLastMessage();
    EXPECT_EQ(call(job, L"Wait").hr, E_FAIL);
    EXPECT_EQ(lastMessage(), reason);
    job->Release();
    EXPECT_EQ(frame->mediator()->progressDialogCount(), dialogsBefore);
}

} // namespace
} // namespace korr
