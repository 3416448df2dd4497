/*
 * Runs the text and HTML exporters on real capture files and checks what they write. A test that
 * needs records adds them to a fixture and settles it before exporting, mostly through exportText,
 * which runs one exporter into export.out in the fixture's directory and hands back the file's
 * content. Progress notes the exporter's callbacks and can stop a run part way. The cases cover
 * names and times, both formats, empty and wrapped captures, ranges, cancelling, and the state of
 * the target file after a failure.
 */
#include "core/runtime/capture/CaptureExporter.h"

#include "CaptureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace korr;
using namespace korr::qcap;
using korr::testing::CaptureFixture;
using korr::testing::readFile;

namespace {

// Compared literally, so a change to the exporter's style sheet must be repeated here. The head
// has 15 lines and the foot 2; the cancel test relies on that sum of 17.
const char* const kExpectedHead =
    "<html>\n"
    "<title>Trace</title>\n"
    "<style>\n"
    "*{font-family:monospace,\"consolas\",\"courier new\";font-size:11px;}\n"
    "m-tx{color:dodgerblue;display:block;}\n"
    "m-rx{color:seagreen;display:block;}\n"
    "m-nfo{color:black;display:block;}\n"
    "m-err{color:crimson;display:block;}\n"
    "m-wrn{color:goldenrod;display:block;}\n"
    "m-dbg{color:purple;display:block;}\n"
    "m-etx{color:salmon;display:block;}\n"
    "m-erx{color:crimson;display:block;}\n"
    "m-unk{color:black;display:block;}\n"
    "</style>\n"
    "<body>\n";
const char* const kExpectedFoot = "</body>\n</html>\n";

std::string page(const char* body)
{
    std::string text(kExpectedHead);
    text.append(body);
    text.append(kExpectedFoot);
    return text;
}

// The callback holds a pointer to this object, so it must outlive the exporter and stay in place.
// Calls accumulate when one object serves several exports.
struct Progress
{
    std::vector<std::pair<unsigned, unsigned>> calls;
    // Negative lets the export run to its end; a positive n makes the nth call return false. With
    // 1, the first call already gives 1 < 1, which is false, and cancels.
    int cancelAfter = -1;

    Exporter::Progress callback()
    {
        return [this](unsigned done, unsigned total) {
            calls.emplace_back(done, total);
            return cancelAfter < 0 || static_cast<int>(calls.size()) < cancelAfter;
        };
    }
};

std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The default range {0, 0} stands for the whole capture. Each call writes to the same export.out,
// so a later export replaces the earlier one.
template <class E>
std::string exportText(CaptureFixture& capture, Progress* progress = nullptr,
                       std::pair<std::uint32_t, std::uint32_t> range = {0, 0},
                       bool* complete = nullptr)
{
    const auto path = capture.dir / "export.out";
    E exporter(capture.file.get(), String(path.wstring()));
    exporter.setRange(range.first, range.second);
    if (progress)
        exporter.setProgress(progress->callback());
    const bool done = exporter.exportFile();
    if (complete)
        *complete = done;
    return readFile(path);
}

// One record of each kind the exporters tell apart.
void addSampleRecords(CaptureFixture& capture)
{
    capture.add({1500000, TypeTx, 0x10, std::nullopt}, "\x01\x02\xFF");
    // Time 0 is exported without a time, and the extra value 9 appears in neither format.
    capture.add({0, TypeTx, 0x10, 9u}, "\x01\x02");
    capture.add({2000000, TypeRxError, KindText, std::nullopt}, "ERROR");
    capture.add({62345000, TypeInfo, KindText, std::nullopt}, "a<b & c>");
    capture.add({90000000000ull, TypeRx, KindText, std::nullopt}, "hi");
    // The hidden kind is left out of the text export, but the HTML export shows it as hex.
    capture.add({5000, TypeDebug, KindHidden, std::nullopt}, "\xAB");
    // The explicit length keeps the leading zero byte, which would otherwise end the string at
    // once.
    capture.add({3723004000ull, TypeWarning, 0x99, std::nullopt}, std::string("\x00\x7F", 2));
    // 9 lies just past the named types. With no time and an empty name, its line starts with the
    // separating space.
    capture.add({0, 9, KindText, std::nullopt}, "x");
    capture.add({1000, TypeError, KindText, std::nullopt}, "<script>&amp;</script>");
    capture.add({1000, TypeTxError, KindText, std::nullopt}, "ERROR");
    capture.settle();
}

} // namespace

TEST(CaptureExporter, RecordTypeNames)
{
    const char* const names[] = {"", "TX", "RX", "", "WRN", "ERR", "", "ETX", "ERX", ""};
    for (std::uint8_t type = 0; type < 10; ++type) {
        // The cast prints the type as a number; a std::uint8_t would be streamed as a character.
        SCOPED_TRACE(int(type));
        EXPECT_STREQ(Exporter::typeName(type), names[type]);
    }
    EXPECT_STREQ(Exporter::typeName(255), "");
}

// Hours wrap and microseconds are cut, not rounded: 90000000000 is 25 hours and gives
// 01:00:00.000, while 999 still gives .000. UINT64_MAX leaves 28909 seconds after whole days,
// hence 08:01:49.
TEST(CaptureExporter, TimeTextWrapsAtOneDay)
{
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "00:00:00.000"},
        {999, "00:00:00.000"},
        {1500000, "00:00:01.500"},
        {62345000, "00:01:02.345"},
        {86399999000ull, "23:59:59.999"},
        {86400000000ull, "00:00:00.000"},
        {90000000000ull, "01:00:00.000"},
        {UINT64_MAX, "08:01:49.551"},
    };
    // Reused across the cases, so formatTime has to replace the old content instead of appending
    // to it.
    std::string text;
    for (const auto& [micros, expected] : cases) {
        Exporter::formatTime(micros, text);
        EXPECT_EQ(text, expected) << micros;
    }
}

TEST(CaptureExporter, TextExportOneLinePerRecord)
{
    CaptureFixture capture;
    addSampleRecords(capture);
    // Ten records give nine lines, since the hidden one is skipped. An info record has an empty
    // name, which leaves two spaces after its time.
    EXPECT_EQ(exportText<TxtExporter>(capture), "00:00:01.500 TX 0102FF\n"
                                                "TX 0102\n"
                                                "00:00:02.000 ERX ERROR\n"
                                                "00:01:02.345  a<b & c>\n"
                                                "01:00:00.000 RX hi\n"
                                                "01:02:03.004 WRN 007F\n"
                                                " x\n"
                                                "00:00:00.001 ERR <script>&amp;</script>\n"
                                                "00:00:00.001 ETX ERROR\n");
}

TEST(CaptureExporter, HtmlExportEscapesTextAndShowsDataAsHex)
{
    CaptureFixture capture;
    addSampleRecords(capture);
    // Received data is shown as hex even when its kind is text, so "hi" becomes 6869, while the
    // text export prints it as it stands.
    EXPECT_EQ(exportText<HtmlExporter>(capture),
              page("<m-tx>00:00:01.500 TX 0102FF</m-tx>\n"
                   "<m-tx>TX 0102</m-tx>\n"
                   "<m-erx>00:00:02.000 ERX ERROR</m-erx>\n"
                   "<m-nfo>00:01:02.345  a&lt;b &amp; c&gt;</m-nfo>\n"
                   "<m-rx>01:00:00.000 RX 6869</m-rx>\n"
                   "<m-dbg>00:00:00.005  AB</m-dbg>\n"
                   "<m-wrn>01:02:03.004 WRN 007F</m-wrn>\n"
                   "<m-unk> x</m-unk>\n"
                   "<m-err>00:00:00.001 ERR &lt;script&gt;&amp;amp;&lt;/script&gt;</m-err>\n"
                   "<m-etx>00:00:00.001 ETX ERROR</m-etx>\n"));
}

TEST(CaptureExporter, EmptyCapture)
{
    CaptureFixture capture;
    Progress progress;
    EXPECT_EQ(exportText<HtmlExporter>(capture, &progress), page(""));
    EXPECT_EQ(exportText<TxtExporter>(capture, &progress), "");
    EXPECT_TRUE(progress.calls.empty());
}

TEST(CaptureExporter, ProgressPerChunkAndCancel)
{
    CaptureFixture capture;
    for (int i = 0; i < 600; ++i)
        capture.addNumbered(4, 1000);
    capture.settle();

    Progress progress;
    bool complete = false;
    EXPECT_EQ(lineCount(exportText<TxtExporter>(capture, &progress, {0, 0}, &complete)), 600u);
    EXPECT_TRUE(complete);
    // Progress is reported after each chunk of 256 records and once more for the remaining 88.
    EXPECT_EQ(progress.calls,
              (std::vector<std::pair<unsigned, unsigned>>{{256, 600}, {512, 600}, {600, 600}}));

    for (bool html : {false, true}) {
        Progress cancel;
        cancel.cancelAfter = 1;
        const std::string text = html
                                     ? exportText<HtmlExporter>(capture, &cancel, {0, 0}, &complete)
                                     : exportText<TxtExporter>(capture, &cancel, {0, 0}, &complete);
        EXPECT_FALSE(complete);
        EXPECT_EQ(cancel.calls.size(), 1u);
        if (html) {
            // Cancelling keeps the 256 records of the first chunk, and the HTML page is still
            // closed with its foot, so the result is 273 lines.
            EXPECT_EQ(lineCount(text), 256u + 17u);
            EXPECT_TRUE(text.ends_with(kExpectedFoot));
        } else {
            EXPECT_EQ(lineCount(text), 256u);
        }
    }
}

TEST(CaptureExporter, RangeOfRecords)
{
    CaptureFixture capture;
    for (int i = 0; i < 600; ++i)
        capture.addNumbered(4, 1000);
    capture.settle();
    // The expected line for record n, whose payload is n as four little-endian bytes: 597 is 0x255
    // and prints as 55020000.
    auto lineFor = [](std::uint32_t n) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", n & 0xFF, (n >> 8) & 0xFF,
                      (n >> 16) & 0xFF, n >> 24);
        return std::string("00:00:00.001 TX ") + hex + "\n";
    };

    EXPECT_EQ(exportText<TxtExporter>(capture, nullptr, {10, 12}), lineFor(10) + lineFor(11));

    // An end beyond the capture: the export stops at its last record.
    Progress progress;
    bool complete = false;
    EXPECT_EQ(exportText<TxtExporter>(capture, &progress, {597, 700}, &complete),
              lineFor(597) + lineFor(598) + lineFor(599));
    EXPECT_TRUE(complete);
    ASSERT_FALSE(progress.calls.empty());
    // The total comes from the range asked for, 700 - 597 = 103, and the last call reaches it
    // though just three records exist.
    EXPECT_EQ(progress.calls.back(), (std::pair<unsigned, unsigned>{103, 103}));
}

TEST(CaptureExporter, WrappedCaptureLeavesOutOverwrittenRecords)
{
    CaptureFixture capture(4 * kBlockSize);
    // A 976-byte payload makes a 1000-byte record. The 1148 records need 1148000 bytes, more than
    // the 1048512 that four blocks hold, so the newest data overwrites the first block.
    const std::uint32_t total = 4 * 262 + 100;
    for (std::uint32_t i = 0; i < total; ++i)
        capture.addNumbered(1000 - 24, 1000);
    capture.settle();
    const std::vector<std::uint8_t> raw = korr::testing::readBytes(capture.path);
    // The second block in the file is now the oldest, and the sequence number at byte 8 of its
    // header names the first record still whole. Record 262 began in the overwritten block, so
    // this is 263.
    std::uint64_t oldest;
    std::memcpy(&oldest, raw.data() + kBlockSize + 8, 8);

    Progress progress;
    const std::string text = exportText<TxtExporter>(capture, &progress);
    EXPECT_EQ(lineCount(text), total - oldest);
    char first[9];
    const auto n = static_cast<std::uint32_t>(oldest);
    std::snprintf(first, sizeof first, "%02X%02X%02X%02X", n & 0xFF, (n >> 8) & 0xFF,
                  (n >> 16) & 0xFF, n >> 24);
    // The time, the name and their spaces take 16 characters, and the first four payload bytes add
    // 8.
    EXPECT_EQ(text.substr(0, 24), std::string("00:00:00.001 TX ") + first);
    // Overwritten records produce no lines but still count towards progress.
    EXPECT_EQ(progress.calls.back(), (std::pair<unsigned, unsigned>{total, total}));
}

TEST(CaptureExporter, OutputReplacesTheTargetOnlyWhenWritten)
{
    CaptureFixture capture;
    addSampleRecords(capture);
    const auto target = capture.dir / "export.out";
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the export starts.
    std::ofstream(target) << "previous export";
    exportText<TxtExporter>(capture);
    EXPECT_TRUE(readFile(target).starts_with("00:00:01.500 TX 0102FF\n"));

    const auto missing = capture.dir / "missing" / "x.html";
    HtmlExporter html(capture.file.get(), String(missing.wstring()));
    EXPECT_THROW(html.exportFile(), Exception);
    // The exporter must not create a missing directory for its target.
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

    // A capture that fails to read leaves the earlier export as it was.
    capture.file->close();
    TxtExporter failing(capture.file.get(), String(target.wstring()));
    failing.setRange(0, 5);
    EXPECT_THROW(failing.exportFile(), Exception);
    EXPECT_TRUE(readFile(target).starts_with("00:00:01.500 TX 0102FF\n"));
    // The one entry is export.out: the failed export left no partial file beside it, and closing
    // deletes a write-mode capture.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(capture.dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}
