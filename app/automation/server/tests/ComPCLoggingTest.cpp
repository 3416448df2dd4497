// PC logging without a main frame or a page: the tab cannot open (no frame
// to hold it), Running answers 0, and an exporter's list refuses indices
// past its end and exports nowhere.
#include "app/automation/server/ComPCLogging.h"
#include "app/automation/server/ComJob.h"
#include "gui/windows/AppMessageBox.h"

#include <gtest/gtest.h>

namespace korr {
namespace {

TEST(ComPCLogging, WithoutAFrame)
{
    ComPCLogging* logging = new ComPCLogging;
    // Opening a tab needs the frame and fails without it, while closing succeeds when there is no
    // tab to close.
    EXPECT_EQ(logging->CreateTab(1), E_POINTER);
    EXPECT_EQ(logging->CloseTab(), S_OK);
    std::int32_t running = -1;
    EXPECT_EQ(logging->get_Running(&running), S_OK);
    EXPECT_EQ(running, 0) << "written without a page too";
    EXPECT_EQ(logging->get_Running(nullptr), E_INVALIDARG);
    logging->Release();
}

TEST(ComPCLoggingExport, TheListAndAnExportWithoutAFrame)
{
    txcore::PCLoggingExportSettings settings;
    settings.sourcePath = String("source.qlo");
    // One channel with rate 3 makes 0 the single valid index. The rate is later overwritten with
    // 42 and read back.
    settings.channels.push_back({String("Engine speed"), String("RPM"), 3});
    ComPCLoggingExport* exporter = new ComPCLoggingExport(settings);
    String text;
    EXPECT_EQ(exporter->get_filename(&text), S_OK);
    EXPECT_EQ(text, String("source.qlo"));
    EXPECT_EQ(exporter->GetChannel(0, &text), S_OK);
    EXPECT_EQ(text, String("Engine speed"));
    // Stored as given, not checked.
    EXPECT_EQ(exporter->SetChannelExportRate(0, 42), S_OK);
    std::int32_t rate = 0;
    EXPECT_EQ(exporter->GetChannelExportRate(0, &rate), S_OK);
    EXPECT_EQ(rate, 42);

    // With one channel in the list, 1 is the first index past the end. 0xFFFFFFFF is the largest
    // index and would turn into -1 if it were handled as a signed number.
    for (const std::uint32_t past : {1u, 0xFFFFFFFFu}) {
        // Cleared in each round, so that the text checked below comes from this round's
        // GetChannel.
        clearLastMessage();
        EXPECT_EQ(exporter->GetChannel(past, &text), E_FAIL);
        EXPECT_EQ(lastMessage(), String("Invalid index"));
        EXPECT_EQ(exporter->SetChannelExportRate(past, 1), E_FAIL);
        EXPECT_EQ(exporter->GetChannelExportRate(past, &rate), E_FAIL);
    }
    EXPECT_EQ(exporter->GetChannel(0, nullptr), E_INVALIDARG);

    const String out("out.stf");
    // A non-null marker that is never dereferenced: a failed Export must still set the out pointer
    // to null.
    ComJob* job = reinterpret_cast<ComJob*>(1);
    EXPECT_EQ(exporter->Export(&out, nullptr, &job), E_POINTER);
    EXPECT_EQ(job, nullptr);
    // A missing file name or job pointer is an argument error, told apart from the E_POINTER that
    // a missing frame gives.
    EXPECT_EQ(exporter->Export(nullptr, nullptr, &job), E_INVALIDARG);
    EXPECT_EQ(exporter->Export(&out, nullptr, nullptr), E_INVALIDARG);
    clearLastMessage();
    exporter->Release();
}

} // namespace
} // namespace korr
