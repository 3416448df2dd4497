// PC logging as a client drives it, by name through Invoke, on the main
// frame over the simulator: with the tab closed only the tab members,
// Running and CreateExporter answer; on the tab a channel list with its rate
// codes, a log started, marked and stopped, and its export to STF, which the
// frame holds until it ends and which keeps an existing file the options
// protect.
#include "app/automation/server/tests/frame/FrameClient.h"

#include "app/automation/ComFileOptions.h"
#include "app/automation/server/ComPCLogging.h"
#include "app/logging/windows/PCLoggingPanel.h"

#include <filesystem>
#include <fstream>

namespace korr {
namespace {

using namespace frameclient;

// Wraps an index as an unsigned VT_UINT value, while rate codes in these tests go in as I4.
AVariant index(std::uint32_t value)
{
    AVariant v;
    v.vt = automation::VT_UINT;
    v.uintVal = value;
    return v;
}

class ComPCLoggingFrameTest : public FrameClientTest
{
protected:
    // The frame has to stand before the logging object is used. The object starts with one
    // reference that belongs to the test, and TearDown gives it back before the frame goes.
    void SetUp() override
    {
        FrameClientTest::SetUp();
        logging = new ComPCLogging;
    }
    void TearDown() override
    {
        logging->Release();
        FrameClientTest::TearDown();
    }
    // Reads the value alone, so a failed get would not show here. That is why the first test
    // checks the code and the type of Running on their own.
    std::int32_t running() { return get(logging, L"Running").result.lVal; }

    ComPCLogging* logging = nullptr;
};

TEST_F(ComPCLoggingFrameTest, WithTheTabClosedOnlyTheTabMembersAnswer)
{
    // Precondition of the table below: with a page open, these refusals would not be expected.
    ASSERT_EQ(txcore::PCLoggingPanel::instance(), nullptr);
    struct Case
    {
        const wchar_t* name;
        std::uint16_t flags;
        std::vector<AVariant> args;
    };
    // The rows give arguments of the kind the members take, so the missing page is what is
    // refused. LogFolder stands twice because its get and its put are separate paths. A name that
    // could not be resolved would end in the lookup's own code, so E_INVALIDARG also shows that
    // the member exists.
    const Case refused[] = {
        {L"Start", DISPATCH_METHOD, {text("x")}},
        {L"Stop", DISPATCH_METHOD, {}},
        {L"AddMarker", DISPATCH_METHOD, {}},
        {L"LogFolder", DISPATCH_PROPERTYGET, {}},
        {L"LogFolder", DISPATCH_PROPERTYPUT, {text("/tmp")}},
        {L"FileNameFormat", DISPATCH_PROPERTYGET, {}},
        {L"ChannelCount", DISPATCH_PROPERTYGET, {}},
        {L"ParameterCount", DISPATCH_PROPERTYGET, {}},
        {L"GetChannel", DISPATCH_METHOD, {index(0)}},
        {L"AppendParameter", DISPATCH_METHOD, {text("RPM")}},
        {L"RemoveChannel", DISPATCH_METHOD, {index(0)}},
        {L"GetChannelUpdateRateCode", DISPATCH_METHOD, {index(0)}},
        {L"SetParameterUpdateRateCode", DISPATCH_METHOD, {index(0), AVariant::ofI4(3)}},
        {L"ClearChannelList", DISPATCH_METHOD, {}},
    };
    for (const Case& c : refused)
        EXPECT_EQ(call(logging, c.name, c.args, c.flags).hr, E_INVALIDARG) << String(c.name);

    // Running answers 0 without a page; closing no tab is no failure.
    Answer state = get(logging, L"Running");
    EXPECT_EQ(state.hr, S_OK);
    EXPECT_EQ(state.result.vt, automation::VT_I4);
    EXPECT_EQ(state.result.lVal, 0);
    EXPECT_EQ(call(logging, L"CloseTab").hr, S_OK);

    // A file that is no PC log cannot be exported.
    {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before CreateExporter reads it.
        std::ofstream(dir / "not-a-log.qlo") << "plain text";
    }
    // A source that cannot be read and a path that is not given fail differently: the first is
    // E_UNEXPECTED with a text, the null string below is E_INVALIDARG.
    Answer exporter = call(logging, L"CreateExporter", {text(path("not-a-log.qlo"))});
    EXPECT_EQ(exporter.hr, E_UNEXPECTED);
    EXPECT_EQ(lastMessage(), String("Failed to read source file."));
    EXPECT_EQ(call(logging, L"CreateExporter", {AVariant::ofNullBstr()}).hr, E_INVALIDARG);

    // The tab opens (once a definition is there), and closes again.
    ASSERT_TRUE(connectByToolBar());
    EXPECT_EQ(call(logging, L"CreateTab", {AVariant::ofI4(1)}).hr, S_OK);
    ASSERT_NE(txcore::PCLoggingPanel::instance(), nullptr);
    EXPECT_EQ(get(logging, L"ChannelCount").hr, S_OK);
    EXPECT_EQ(call(logging, L"CloseTab").hr, S_OK);
    // The page is looked for only after the waiting events have run, since a successful CloseTab
    // does not by itself promise that the panel is already gone.
    korr::testing::pumpEvents();
    EXPECT_EQ(txcore::PCLoggingPanel::instance(), nullptr);
    // The same object answered this property while the tab was open, so the answer depends on the
    // page at the time of the call and not on when the object was made.
    EXPECT_EQ(get(logging, L"ChannelCount").hr, E_INVALIDARG);
}

TEST_F(ComPCLoggingFrameTest, LogsTheChannelsAndExportsTheLog)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_EQ(call(logging, L"CreateTab", {AVariant::ofI4(1)}).hr, S_OK);
    // The folder is made before it is set, so the log has an existing place to go.
    std::filesystem::create_directories(dir / "logs");
    ASSERT_EQ(call(logging, L"LogFolder", {text(path("logs"))}, DISPATCH_PROPERTYPUT).hr, S_OK);
    EXPECT_EQ(get(logging, L"LogFolder").result.bstrVal, String(path("logs")));

    // The list: the Parameter members are their Channel twins.
    ASSERT_EQ(call(logging, L"ClearChannelList").hr, S_OK);
    EXPECT_EQ(call(logging, L"AppendChannel", {text("RPM")}).result.lVal, 1);
    EXPECT_EQ(call(logging, L"AppendParameter", {text("LOAD")}).result.lVal, 1);
    // An unknown name is no failed call to look for in the code: the result is 0 instead of 1, and
    // the count stays at 2.
    EXPECT_EQ(call(logging, L"AppendChannel", {text("no such channel")}).result.lVal, 0);
    EXPECT_EQ(get(logging, L"ParameterCount").result.uintVal, 2u);
    EXPECT_EQ(get(logging, L"ChannelCount").result.uintVal, 2u);
    // Indexes start at 0, so 1 is the second channel appended, whichever of the two member names
    // added it.
    EXPECT_EQ(call(logging, L"GetChannel", {index(1)}).result.bstrVal, String("LOAD"));
    EXPECT_EQ(call(logging, L"GetParameter", {index(1)}).result.bstrVal, String("LOAD"));

    // Rate codes: 0 is refused at any index, an index past the list too.
    EXPECT_EQ(call(logging, L"SetChannelUpdateRateCode", {index(0), AVariant::ofI4(0)}).hr,
              E_INVALIDARG);
    EXPECT_EQ(call(logging, L"SetParameterUpdateRateCode", {index(9), AVariant::ofI4(0)}).hr,
              E_INVALIDARG);
    // Two channels give the indexes 0 and 1, so 2 is the first one past the end. The code 4 goes
    // with it so that the index is the reason for the refusal.
    EXPECT_EQ(call(logging, L"SetChannelUpdateRateCode", {index(2), AVariant::ofI4(4)}).hr,
              E_INVALIDARG);
    EXPECT_EQ(call(logging, L"GetChannelUpdateRateCode", {index(2)}).hr, E_INVALIDARG);
    // Set through the Channel member and read back through the Parameter member, which shows that
    // both work on one stored code.
    EXPECT_EQ(call(logging, L"SetChannelUpdateRateCode", {index(1), AVariant::ofI4(1)}).hr, S_OK);
    EXPECT_EQ(call(logging, L"GetParameterUpdateRateCode", {index(1)}).result.intVal, 1);

    // A name must be given, though it is not used.
    EXPECT_EQ(call(logging, L"Start", {AVariant::ofNullBstr()}).hr, E_INVALIDARG);
    EXPECT_EQ(running(), 0);
    Answer started = call(logging, L"Start", {text("ignored")});
    ASSERT_EQ(started.hr, S_OK) << lastMessage();
    // Kept for the rest of the test: Stop must answer the same path, and the exporter is made from
    // it.
    const String logPath = started.result.bstrVal;
    // Only the folder is compared, because the file name does not come from the text given to
    // Start.
    EXPECT_EQ(String(korr::testing::pathText(dir / "logs")),
              String(std::filesystem::path(logPath.ToStdWstring()).parent_path().wstring()))
        << logPath;
    EXPECT_EQ(running(), 1);
    EXPECT_EQ(call(logging, L"AddMarker").hr, S_OK);
    // The condition is never true, so this handles events for the full 500 ms and gives the log
    // some time to run between the marker and the stop.
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(500));
    Answer stopped = call(logging, L"Stop");
    ASSERT_EQ(stopped.hr, S_OK);
    EXPECT_EQ(stopped.result.bstrVal, logPath);
    // Stop answers the path, but the test still waits up to 30 seconds for Running to fall to 0
    // before it opens the file for export.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return running() == 0; }, std::chrono::seconds(30)));
    EXPECT_FALSE(shown("PC Logging")) << "no completion dialog";

    // The log's export.
    Answer made = call(logging, L"CreateExporter", {AVariant::ofBstr(logPath)});
    ASSERT_EQ(made.hr, S_OK) << lastMessage();
    // objectOf takes a reference for the test and clears the answer, so the exporter lives until
    // the Release at the end.
    ComDispatch* exporter = objectOf(made);
    ASSERT_TRUE(exporter);
    EXPECT_EQ(get(exporter, L"filename").result.bstrVal, logPath);
    const std::uint32_t count = get(exporter, L"ChannelCount").result.uintVal;
    ASSERT_GE(count, 1u);
    EXPECT_EQ(get(exporter, L"ParameterCount").result.uintVal, count);
    EXPECT_EQ(call(exporter, L"GetParameter", {index(0)}).result.bstrVal,
              call(exporter, L"GetChannel", {index(0)}).result.bstrVal);
    // Emptied so that the text checked next can only come from the refused index.
    clearLastMessage();
    // The count itself is the first invalid index: with 3 channels the valid ones are 0 to 2. The
    // exporter answers E_FAIL with a text here, where the live list answers E_INVALIDARG.
    EXPECT_EQ(call(exporter, L"GetChannelExportRate", {index(count)}).hr, E_FAIL);
    EXPECT_EQ(lastMessage(), String("Invalid index"));
    EXPECT_EQ(call(exporter, L"SetChannelExportRate", {index(0), AVariant::ofI4(9)}).hr, S_OK);
    EXPECT_EQ(call(exporter, L"GetParameterExportRate", {index(0)}).result.lVal, 9);

    const std::string stf = path("out.stf");
    // The empty second argument stands for no options object.
    Answer exported = call(exporter, L"Export", {text(stf), AVariant()});
    ASSERT_EQ(exported.hr, S_OK) << lastMessage();
    ComDispatch* job = objectOf(exported);
    ASSERT_TRUE(job);
    // This has to be asked before the wait, because the frame lets go of an export that has ended.
    EXPECT_FALSE(frame->pcLoggingExports().empty()) << "the frame holds the running export";
    EXPECT_EQ(waitFailed(job), 0) << get(job, L"Error").result.bstrVal;
    // Gives back only the test's reference. The frame's own hold ends while events are handled,
    // hence the pumping that follows.
    job->Release();
    korr::testing::pumpUntil([&] { return frame->pcLoggingExports().empty(); },
                             std::chrono::seconds(10));
    EXPECT_TRUE(frame->pcLoggingExports().empty()) << "an ended export is let go";
    ASSERT_TRUE(std::filesystem::exists(stf));

    // Over the file, with options that forbid it: no job.
    const auto size = std::filesystem::file_size(stf);
    ComFileOptions* options = new ComFileOptions;
    options->put_OverwriteAllow(0);
    Answer again = call(exporter, L"Export", {text(stf), AVariant::ofDispatch(options)});
    EXPECT_EQ(again.hr, E_FAIL);
    // A refused export leaves the result empty, so there is no job to wait for or release.
    EXPECT_EQ(again.result.vt, automation::VT_EMPTY);
    EXPECT_EQ(lastMessage(), String("Overwrite of file disabled in file options."));
    EXPECT_EQ(std::filesystem::file_size(stf), size);
    options->Release();
    exporter->Release();
}

} // namespace
} // namespace korr
