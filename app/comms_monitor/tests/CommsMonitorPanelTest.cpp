/*
 * Checks the comms monitor from its pure helpers (filter parsing and matching, redraw throttle,
 * first row, scroll bar) up to the panel in a real frame. Records go through a capture logger and
 * arrive in the file later, so tests wait for the record count before they look at rows, exports
 * or saved copies. Tests that open a file write it first with a private capture in a temporary
 * folder. The live capture is shared by the whole process, so the panel fixture empties it before
 * each test. Timer ticks are called directly with made-up times, and modal dialogs are answered by
 * a hook.
 */
#include "app/comms_monitor/CommsMonitorPanel.h"
#include "app/comms_monitor/CommsLogPanel.h"
#include "app/mediator/CommsCapture.h"
#include "app/settings/UserSettings.h"
#include "app/views/MenuStyle.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "core/runtime/capture/CaptureExporter.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/ProgressDialog.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;
using korr::String;

// The panel's frame as the screen shows it, in the screenshots folder.
void screenshot(wxWindow* window, const std::string& name)
{
    // The capture reads pixels from the screen, so the frame must be shown, laid out and painted
    // before it is taken.
    wxWindow* top = wxGetTopLevelParent(window);
    top->Show();
    top->Layout();
    top->Update();
    korr::testing::settle(10);
    // PNG support is registered at run time. The check keeps a second call from adding another
    // handler, and wxImage owns the one added.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    gw::captureScreen(top->GetScreenRect())
        .SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
}

// Gives the file's bytes unchanged, which the byte-for-byte comparison of saved copies relies on.
// A file that cannot be opened gives an empty string.
std::string readText(const std::filesystem::path& path)
{
    // Text mode would turn CR LF into LF on Windows and hide a difference between two files.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A final line end adds no empty line: "a\nb\n" gives two lines. A CR would stay at the end of its
// line, so the expected export lines also prove that lines end in LF alone.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A capture of our own, fed through its logger as the ports feed theirs.
class TestCapture
{
public:
    // The callback holds this object's address, so a TestCapture has to stay where it was built.
    TestCapture() : capture([this] { return String((dir / "live.qcap").wstring()); }) {}

    // Counts what was handed to the logger, which is the number settle() waits for. Writing
    // through write() with this capture's logger would bypass the count and settle() would time
    // out.
    void add(std::uint8_t type, std::uint16_t kind, std::vector<std::uint8_t> data,
             std::uint64_t time = 0)
    {
        write(*capture.logger(), type, kind, data, time);
        ++written;
    }
    // Static and without a count, so that tests can feed the process's live capture in the same
    // way. They then wait for its count themselves.
    static void write(korr::qcap::Logger& logger, std::uint8_t type, std::uint16_t kind,
                      const std::vector<std::uint8_t>& data, std::uint64_t time)
    {
        korr::qcap::RecordInfo info;
        info.time = time;
        info.type = type;
        info.dataKind = kind;
        // The chunk only points at the caller's bytes, which live until write() returns here. An
        // empty vector gives a chunk of size 0, a record without data.
        const korr::qcap::Chunk chunk{data.data(), std::uint32_t(data.size())};
        logger.write(info, &chunk, 1);
    }
    // Waits until the file holds exactly the records added so far. On a timeout the assertion ends
    // only this helper: the failure is recorded and the calling test goes on.
    void settle()
    {
        ASSERT_TRUE(
            korr::testing::waitUntil([this] { return capture.file()->count() == written; }));
    }
    // A copy on disk, for the panel to open.
    std::filesystem::path saved(const std::string& name)
    {
        // Without this wait the copy could lack records that are still on their way to the file.
        settle();
        const std::filesystem::path path = dir / name;
        capture.file()->saveCopy(String(path.wstring()));
        return path;
    }

    // Must stay before the capture: members are destroyed in reverse order, so the capture goes
    // first and the folder that holds its file goes after it.
    korr::testing::TempDir dir;
    CommsCapture capture;
    std::uint32_t written = 0;
};

// ---- pure parts ----

TEST(CommsMonitorFilters, ParsesTheFilterText)
{
    using Filters = std::vector<std::vector<std::uint16_t>>;
    // Two filters come out: the empty part between the semicolons is dropped, as is the empty
    // token that the double blank before "ff" makes.
    EXPECT_EQ(parseCommsFilters(String("01 * 3;;  ff")), (Filters{{0x01, 0xFFFF, 0x03}, {0xFF}}));
    EXPECT_EQ(parseCommsFilters(String("")), Filters{});
    // Parts holding only blanks leave no filter at all, rather than an empty one.
    EXPECT_EQ(parseCommsFilters(String(" ; ;")), Filters{});
    // Low 16 bits of a long number; anything else is the wildcard.
    EXPECT_EQ(parseCommsFilters(String("12345 zz 0x")), (Filters{{0x2345, 0xFFFF, 0xFFFF}}));
    // A text from a layout file keeps its first filters only.
    std::string many;
    // Makes 300 filters, 44 over the limit. The leading "; " starts with an empty part, which does
    // not count.
    for (std::size_t i = 0; i < kMaxCommsFilters + 44; ++i)
        many += "; " + std::to_string(i % 10);
    const Filters kept = parseCommsFilters(String::fromUtf8(many));
    ASSERT_EQ(kept.size(), kMaxCommsFilters);
    // The last one kept has index 255, so its value is 5. Had the end of the text been kept
    // instead, index 299 would give 9.
    EXPECT_EQ(kept.back(), std::vector<std::uint16_t>{std::uint16_t((kMaxCommsFilters - 1) % 10)});
}

TEST(CommsMonitorFilters, ARecordPassesWhenItsDataBeginsWithAFilter)
{
    TestCapture source;
    source.add(1, 10, {0x80, 0x10, 0x00});
    source.add(1, 10, {0x80});
    source.add(3, 3, {});
    source.settle();
    korr::qcap::Span span;
    source.capture.file()->read({0, 3}, span);
    ASSERT_EQ(span.size(), 3u);
    struct Case
    {
        // The expected results stand in the order of the three records added above: three bytes,
        // one byte, no data.
        const char* filter;
        bool passes[3];
    };
    // A filter longer than the data fails, so "* *" needs two bytes and rejects both the one-byte
    // and the empty record. One matching filter is enough: "81;80 10" passes by its second. "180"
    // is compared as 0x180 and not cut to 0x80, so it matches no byte.
    for (const Case& c :
         {Case{"", {true, true, true}}, Case{"80", {true, true, false}},
          Case{"80 * 00", {true, false, false}}, Case{"* *", {true, false, false}},
          Case{"81;80 10", {true, false, false}}, Case{"180", {false, false, false}}}) {
        SCOPED_TRACE(c.filter);
        const CommsFilters filters = parseCommsFilters(String(c.filter));
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(commsRecordPasses(span.record(i), filters), c.passes[i]) << i;
    }
}

TEST(CommsMonitorRefresh, RedrawsOnACountChangeAtMostEveryFiftyMilliseconds)
{
    CommsRefreshThrottle throttle;
    // This refusal must not store its time. If it did, the next tick at the same 1000 ms would be
    // too soon.
    EXPECT_FALSE(throttle.tick(0, 1000)); // nothing new
    EXPECT_TRUE(throttle.tick(5, 1000));
    EXPECT_FALSE(throttle.tick(6, 1030)); // too soon: a later tick catches up
    // Exactly 50 ms after the redraw at 1000 is still too soon; the interval has to be exceeded,
    // as 51 ms does on the next tick. The refused ticks leave the stored count at 5, so 6 still
    // counts as a change then.
    EXPECT_FALSE(throttle.tick(6, 1050));
    EXPECT_TRUE(throttle.tick(6, 1051));
    EXPECT_FALSE(throttle.tick(6, 5000)); // no change
    EXPECT_EQ(throttle.lastCount(), 6u);
}

TEST(CommsMonitorRows, FirstRecordShown)
{
    // A first row of -1 stands for the tail: 1000 records less 20 visible ones gives 980.
    EXPECT_EQ(commsFirstRecord(-1, 1000, 20), 980u);
    EXPECT_EQ(commsFirstRecord(-1, 5, 20), 0u);
    EXPECT_EQ(commsFirstRecord(3, 5, 20), 0u); // all fit: whatever the first row
    EXPECT_EQ(commsFirstRecord(100, 1000, 20), 100u);
    // A row past the end is limited to 1000 - 20 + 1 = 981, one further than the tail's 980.
    EXPECT_EQ(commsFirstRecord(5000, 1000, 20), 981u);
}

TEST(CommsMonitorRows, VerticalBarFollowsTheTailOnlyFromItsEnd)
{
    // At the end of 100 records (20 visible): 150 records keep the tail.
    const CommsVerticalBar grown = commsVerticalBar(true, 150, 20, 81, 20, 100);
    // The old thumb was at its end, since 81 + 20 reaches the old range of 100. The new end
    // position follows the same sum: 150 - 20 + 1 = 131.
    EXPECT_TRUE(grown.followTail);
    EXPECT_EQ(grown.position, 131);
    EXPECT_EQ(grown.range, 150);
    // Scrolled up to 10: it stays.
    const CommsVerticalBar kept = commsVerticalBar(true, 150, 20, 10, 20, 100);
    // 10 + 20 is well short of the old range of 100, so new records must not move the rows.
    EXPECT_FALSE(kept.followTail);
    EXPECT_EQ(kept.position, 10);
    // Fewer records than rows never scroll.
    const CommsVerticalBar few = commsVerticalBar(true, 3, 20, 0, 20, 20);
    // The range is never below the visible rows: 3 records with room for 20 give 20. Without a
    // source it is 0.
    EXPECT_EQ(few.range, 20);
    EXPECT_EQ(commsVerticalBar(false, 0, 20, 0, 0, 0).range, 0);
}

// ---- the windows ----

class CommsMonitorPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "monitor", wxPoint(0, 0), wxSize(900, 400));
        // The live capture outlives each test, so records of an earlier one would spoil the
        // counts.
        CommsCapture::instance().clear();
    }
    void TearDown() override
    {
        // Destroy() only queues a top-level window; the idle pass deletes it together with its
        // panel. This has to happen before the next test, because the process has one panel, and
        // before the fixture's settings go, because the panel keeps a plain pointer to them.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // The frame owns the panel and the sizer, so callers must not delete what they get. Call it
    // once per test.
    CommsMonitorPanel* makePanel()
    {
        auto* panel = new CommsMonitorPanel(frame);
        // Keeps the dialogs' folder in a temporary settings file and out of the application's own
        // settings.
        panel->setSettings(&settings);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        return panel;
    }

    // Declared before the settings, whose path is built from it.
    korr::testing::TempDir dir;
    korr::UserSettings settings{(dir / "user_settings.xml").wstring()};
    wxFrame* frame = nullptr;
};

TEST_F(CommsMonitorPanelTest, RowsOfAThousandRecordsReadOnlyWhatFits)
{
    TestCapture source;
    // The last byte is the row number modulo 256, which tells the rows apart: record 980 carries
    // 980 - 768 = 212, or 0xD4, the value expected below.
    for (int i = 0; i < 1000; ++i)
        source.add(1, 10, {0x80, 0x10, 0x00, std::uint8_t(i)}, 1000 + i);
    source.settle();
    auto* rows = new CommsLogPanel(frame);
    const int height = rows->lineHeight() * 20;
    rows->SetClientSize(600, height);
    rows->setFile(source.capture.file());
    rows->setFirstRow(-1);
    rows->paintNow();
    EXPECT_EQ(rows->windowStart(), 980);
    // Twenty whole rows fit, and one more may be read for a partly visible row. A larger count
    // would mean that drawing reads records nobody sees.
    EXPECT_LE(rows->lastReadCount(), std::size_t(20 + 1));
    ASSERT_FALSE(rows->drawnRows().empty());
    // Columns in model order: time, I/O, ID, data, protocol, command, details.
    const std::vector<String>& first = rows->drawnRows().front();
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(first[1], String("TX"));
    EXPECT_EQ(first[2], String(""));
    EXPECT_EQ(first[3], String("801000D4"));
    EXPECT_EQ(first[4], String("ZCP"));
    EXPECT_EQ(first[5], String("W"));
    EXPECT_EQ(first[6], String("Write @00000010: D4 "));
    // A tool tip per row, set once while the mouse stays in the row.
    rows->updateToolTip(1);
    // The hovered row is the record's row in the whole capture, not its place in the window: the
    // top line is 980.
    EXPECT_EQ(rows->hoveredRow(), 980);
    const String tip = rows->toolTipText();
    EXPECT_NE(tip.Find(wxT("Write @00000010: D4")), wxNOT_FOUND);
    rows->updateToolTip(2);
    EXPECT_EQ(rows->toolTipText(), tip);
    // Beyond the window: no tip.
    rows->updateToolTip(rows->lineHeight() * 40);
    EXPECT_EQ(rows->toolTipText(), String());

    // Five records, room for twenty: rows 0-4 whatever the first row says.
    TestCapture few;
    for (int i = 0; i < 5; ++i)
        few.add(2, 10, {0x31, 0x12, 0x34, 0xAA, 0xBB, 0xCC});
    few.add(3, 3, {'h', 'e', 'y'});
    few.settle();
    rows->setFile(few.capture.file());
    rows->setFirstRow(3);
    rows->paintNow();
    EXPECT_EQ(rows->windowStart(), 0);
    // The five data records and the text message added after them.
    ASSERT_EQ(rows->drawnRows().size(), 6u);
    // A text message without a time: its text only.
    EXPECT_EQ(rows->drawnRows().back(), std::vector<String>{String("hey")});
}

TEST_F(CommsMonitorPanelTest, RegisteredViewIsTheOneInstance)
{
    // The factory has to be registered before the registry can make the view by its name.
    registerMediatorViews();
    wxWindow* made = korr::ViewRegistry::instance().makeView(String("CommsTracePane"), frame);
    auto* panel = dynamic_cast<CommsMonitorPanel*>(made);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(CommsMonitorPanel::instance(), panel);
    // The name is found whatever its case, and a second request gives back the existing window
    // instead of a new panel.
    EXPECT_EQ(korr::ViewRegistry::instance().makeView(String("commstracepane"), frame), made);
    EXPECT_EQ(panel->GetName(), "txpanel");
    EXPECT_EQ(korr::ViewRegistry::instance().nameOf(panel), String("CommsTracePane"));
}

TEST_F(CommsMonitorPanelTest, LiveCaptureFollowsItsTailUntilScrolledUp)
{
    CommsMonitorPanel* panel = makePanel();
    korr::qcap::Logger& logger = *CommsCapture::instance().logger();
    const auto addLive = [&](int n) {
        // Taken before the first write: read afterwards, the count might already include some of
        // the new records and the target would be too high.
        const std::uint32_t target = CommsCapture::instance().file()->count() + std::uint32_t(n);
        for (int i = 0; i < n; ++i)
            TestCapture::write(logger, 2, 11, {0xFF, 0x00}, 0);
        ASSERT_TRUE(korr::testing::waitUntil(
            [&] { return CommsCapture::instance().file()->count() == target; }));
    };
    addLive(300);
    std::int64_t now = 1000;
    panel->onTimerTick(now);
    EXPECT_EQ(panel->rows()->firstRow(), -1);
    addLive(50);
    // Steps of 100 ms exceed the throttle's 50 ms, so each of these ticks may redraw.
    panel->onTimerTick(now += 100);
    EXPECT_EQ(panel->rows()->firstRow(), -1);
    EXPECT_EQ(panel->verticalBar()->GetRange(), 350);
    // Scrolled up: it stays where it is while records come in.
    panel->setVerticalPosition(10, false);
    EXPECT_EQ(panel->rows()->firstRow(), 10);
    addLive(50);
    panel->onTimerTick(now += 100);
    EXPECT_EQ(panel->rows()->firstRow(), 10);
    EXPECT_EQ(panel->verticalBar()->GetThumbPosition(), 10);
}

TEST_F(CommsMonitorPanelTest, ClearEmptiesTheLiveCaptureNotAShownFile)
{
    CommsMonitorPanel* panel = makePanel();
    TestCapture source;
    for (int i = 0; i < 7; ++i)
        source.add(1, 10, {0xC1, 0x20});
    const std::filesystem::path file = source.saved("seven.qcap");
    // Gives the live capture one record, so that the count of 0 after the clear proves something.
    TestCapture::write(*CommsCapture::instance().logger(), 1, 10, {0xC1, 0x20}, 0);
    ASSERT_TRUE(
        korr::testing::waitUntil([] { return CommsCapture::instance().file()->count() == 1; }));

    // The "open_log_filename" property opens the file.
    panel->setOpenLogFilename(String(file.wstring()));
    EXPECT_EQ(panel->openLogFilename(), String(file.wstring()));
    EXPECT_EQ(panel->currentFile()->count(), 7u);
    EXPECT_EQ(panel->rows()->firstRow(), -1);
    panel->clearCapture();
    EXPECT_EQ(CommsCapture::instance().file()->count(), 0u);
    EXPECT_EQ(panel->currentFile()->count(), 7u);
    panel->closeFile();
    EXPECT_EQ(panel->openLogFilename(), String());
    // Compares the shared pointers: with no file open, the panel shows the very object of the live
    // capture, not a copy.
    EXPECT_EQ(panel->currentFile(), CommsCapture::instance().file());
}

// The enabled state of the context menu's item with that label.
std::optional<bool> itemEnabled(gw::MenuPopup& menu, const char* label)
{
    // The labels are compared with their "&" marks, so a changed access key also makes the item
    // not found.
    for (wxMenuItem* item : menu.GetMenuItems())
        if (item->GetItemLabel() == label)
            return item->IsEnabled();
    // An item that is not there equals neither true nor false, so either expectation fails for a
    // missing label.
    return std::nullopt;
}

TEST_F(CommsMonitorPanelTest, CloseIsOfferedOnlyForAnOpenedFile)
{
    // The items' icons, as the program has them.
    gw::ProgramGraphicsScope graphics;
    CommsMonitorPanel* panel = makePanel();
    {
        gw::MenuPopup menu;
        panel->addContextMenuItems(menu, MenuStyle::View, nullptr);
        EXPECT_EQ(itemEnabled(menu, "&Close"), false);
        for (const char* label : {"&Open", "&Save", "E&xport", "&Clear"})
            EXPECT_EQ(itemEnabled(menu, label), true) << label;
    }
    TestCapture source;
    source.add(1, 10, {0xC1, 0x20});
    panel->openFile(String(source.saved("one.qcap").wstring()));
    gw::MenuPopup menu;
    panel->addContextMenuItems(menu, MenuStyle::View, nullptr);
    EXPECT_EQ(itemEnabled(menu, "&Close"), true);
}

TEST_F(CommsMonitorPanelTest, ArchiveKeepsColumnWidthsAndIgnoresUnknownIds)
{
    CommsMonitorPanel* panel = makePanel();
    CommsMonitorColumnsModel& columns = panel->rows()->columns();
    columns.find(3)->width = 40;
    // The panel reads and writes through the same serialize(), inside an element that the caller
    // opens.
    const auto save = [&] {
        korr::ArchiveXmlDoc out(korr::ArchiveWrite);
        out.beginElement(L"view");
        panel->serialize(out);
        out.endElement();
        std::string text;
        out.toText(text);
        return text;
    };
    const auto load = [&](const std::string& text) {
        korr::ArchiveXmlDoc in(korr::ArchiveRead);
        in.loadBytes(text.data(), text.data() + text.size());
        ASSERT_TRUE(in.beginElement(L"view"));
        panel->serialize(in);
    };
    const std::string xml = save();
    EXPECT_NE(xml.find("id=\"3\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("w=\"40\""), std::string::npos) << xml;

    // Moves the width away from the saved 40, so that finding 40 again can only come from the
    // archive.
    columns.find(3)->width = 32;
    load(xml);
    EXPECT_EQ(columns.find(3)->width, 40);

    std::vector<double> before;
    for (const CommsMonitorColumn& column : columns.columns())
        before.push_back(column.width);
    // No column has the id 99, so its entry must be skipped without shifting a width onto another
    // column.
    load("<view><columns><column id=\"99\" w=\"5\"/></columns><hscroll>0</hscroll></view>");
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(columns.columns()[i].width, before[i]);
}

TEST_F(CommsMonitorPanelTest, SaveIsByteEqualAndExportsAreLineByLine)
{
    CommsMonitorPanel* panel = makePanel();
    TestCapture source;
    // Times are in microseconds: 3723004005 is 3723 s, or 01:02:03, and 4005 µs, shown as .004
    // since the rest below a millisecond is cut off.
    source.add(1, 10, {0x80, 0x10, 0x00, 0x2A}, 3723004005ull);
    source.add(2, 10, {0x31, 0x12, 0x34, 0xAA, 0xBB, 0xCC}, 3723005000ull);
    source.add(3, 3, {'a', '<', 'b'}, 0);
    source.add(4, 2, {1, 2}, 0);
    const std::filesystem::path file = source.saved("trace.qcap");
    panel->openFile(String(file.wstring()));

    const std::filesystem::path copy = dir / "copy.qcap";
    panel->saveCaptureTo(String(copy.wstring()), false);
    EXPECT_EQ(readText(copy), readText(file));
    // The copy opens again.
    panel->setOpenLogFilename(String(copy.wstring()));
    EXPECT_EQ(panel->currentFile()->count(), 4u);

    // The last extension decides the format, so this name gives text despite the ".htm" within it.
    const std::filesystem::path text = dir / "trace.htm.txt";
    panel->saveCaptureTo(String(text.wstring()), true);
    // Four records give three lines: the one of type 4 is left out of the text, while the HTML
    // below has it as a WRN line. The message with time 0 has no time, only its leading blank.
    EXPECT_EQ(linesOf(readText(text)),
              (std::vector<std::string>{"01:02:03.004 TX 8010002A", "01:02:03.005 RX 311234AABBCC",
                                        " a<b"}));
    // The extension is recognised in capitals too.
    const std::filesystem::path html = dir / "trace.HTML";
    panel->saveCaptureTo(String(html.wstring()), true);
    const std::vector<std::string> page = linesOf(readText(html));
    ASSERT_GE(page.size(), 6u);
    EXPECT_EQ(page.front(), "<html>");
    EXPECT_EQ(page.back(), "</html>");
    // The four record lines stand just before the two closing lines, hence the earlier check for
    // at least six lines.
    const std::vector<std::string> body(page.end() - 6, page.end() - 2);
    EXPECT_EQ(body,
              (std::vector<std::string>{"<m-tx>01:02:03.004 TX 8010002A</m-tx>",
                                        "<m-rx>01:02:03.005 RX 311234AABBCC</m-rx>",
                                        "<m-nfo> a&lt;b</m-nfo>", "<m-wrn>WRN 0102</m-wrn>"}));
}

// With filters, the rows, their tool tips and both exports hold only the
// records whose data begins with a filter's bytes; the plain save still
// copies everything. A growing capture's new records join on the ticks.
TEST_F(CommsMonitorPanelTest, FiltersChooseTheRowsAndTheExportedRecords)
{
    CommsMonitorPanel* panel = makePanel();
    TestCapture source;
    source.add(1, 10, {0x80, 0x10, 0x00, 0x2A}, 1000);
    source.add(2, 10, {0x31, 0x12, 0x34, 0xAA, 0xBB, 0xCC}, 2000);
    source.add(1, 10, {0x80, 0x11, 0x00, 0x2B}, 3000);
    source.add(1, 11, {0xFF, 0x00}, 4000);
    source.add(3, 3, {'h', 'i'}, 0);
    const std::filesystem::path file = source.saved("filtered.qcap");
    panel->openFile(String(file.wstring()));

    panel->setFilter(String("80 * 00;31 12"));
    ASSERT_TRUE(panel->filterIndex().active());
    // Records 0 and 2 pass by "80 * 00" and record 1 by "31 12". The index holds record numbers in
    // capture order.
    EXPECT_EQ(panel->filterIndex().rows(), (std::vector<std::uint32_t>{0, 1, 2}));
    CommsLogPanel* rows = panel->rows();
    EXPECT_EQ(rows->rowCount(), 3u);
    rows->setFirstRow(0);
    rows->paintNow();
    ASSERT_EQ(rows->drawnRows().size(), 3u);
    EXPECT_EQ(rows->drawnRows()[1][3], String("311234AABBCC"));
    EXPECT_EQ(rows->drawnRows()[2][3], String("8011002B"));
    EXPECT_LE(rows->lastReadCount(), 3u);
    // One pixel into the third row, which is record 2, the one ending in 2B.
    rows->updateToolTip(rows->lineHeight() * 2 + 1);
    EXPECT_NE(rows->toolTipText().Find(wxT("Write @00000011: 2B")), wxNOT_FOUND)
        << rows->toolTipText();

    const std::filesystem::path text = dir / "filtered.txt";
    panel->saveCaptureTo(String(text.wstring()), true);
    EXPECT_EQ(linesOf(readText(text)),
              (std::vector<std::string>{"00:00:00.001 TX 8010002A", "00:00:00.002 RX 311234AABBCC",
                                        "00:00:00.003 TX 8011002B"}));
    const std::filesystem::path html = dir / "filtered.html";
    panel->saveCaptureTo(String(html.wstring()), true);
    const std::string page = readText(html);
    EXPECT_NE(page.find("<m-rx>00:00:00.002 RX 311234AABBCC</m-rx>"), std::string::npos);
    EXPECT_EQ(page.find("FF00"), std::string::npos);
    const std::filesystem::path copy = dir / "filtered-copy.qcap";
    panel->saveCaptureTo(String(copy.wstring()), false);
    EXPECT_EQ(readText(copy), readText(file)) << "a save is a byte copy";

    // The live capture: records that arrive later are indexed on the ticks.
    panel->closeFile();
    panel->setFilter(String("ff"));
    // The filter is already set here, so the index has to start again from an empty capture.
    CommsCapture::instance().clear();
    korr::qcap::Logger* logger = CommsCapture::instance().logger().get();
    ASSERT_NE(logger, nullptr);
    TestCapture::write(*logger, 2, 11, {0xFF, 0x00}, 0);
    TestCapture::write(*logger, 2, 11, {0xFE, 0x00}, 0);
    TestCapture::write(*logger, 2, 11, {0xFF, 0x01}, 0);
    ASSERT_TRUE(
        korr::testing::waitUntil([] { return CommsCapture::instance().file()->count() == 3; }));
    // A time far beyond any earlier redraw, so the throttle cannot hold this tick back.
    panel->onTimerTick(1000000);
    EXPECT_EQ(panel->filterIndex().rows(), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(rows->rowCount(), 2u);

    // No filter: every record again.
    panel->setFilter(String());
    EXPECT_FALSE(panel->filterIndex().active());
    EXPECT_EQ(rows->rowCount(), 3u);
}

TEST_F(CommsMonitorPanelTest, AbortKeepsWhatWasWritten)
{
    CommsMonitorPanel* panel = makePanel();
    TestCapture source;
    // Enough records that the export is still running when the dialog is answered.
    for (int i = 0; i < 200000; ++i)
        source.add(1, 10, {0xC1, 0x20});
    const std::filesystem::path file = source.saved("long.qcap");
    panel->openFile(String(file.wstring()));
    // The user aborts once the bar has moved.
    int answered = 0;
    // The hook answers dialogs in place of a user. Any dialog other than the progress one is
    // cancelled without being counted, so the count below shows that the progress dialog came up
    // exactly once.
    gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        auto* progress = dynamic_cast<gw::ProgressDialog*>(&dialog);
        if (!progress)
            return wxID_CANCEL;
        ++answered;
        // Waiting for the bar to move makes sure that something was exported before the abort;
        // cancelling at once could leave an empty file.
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return progress->lastValue() >= 1; }));
        return wxID_CANCEL;
    });
    const std::filesystem::path out = dir / "long.txt";
    // The exporter gets a plain pointer. The panel's open file keeps the capture alive, so it must
    // not be closed until the export has returned.
    auto exporter = std::make_unique<korr::qcap::TxtExporter>(panel->currentFile().get(),
                                                              String(out.wstring()));
    EXPECT_FALSE(ExportCapture(std::move(exporter)));
    EXPECT_EQ(answered, 1);
    // Some lines but not all of them: the abort stops the work without removing the partial file.
    const std::size_t lines = linesOf(readText(out)).size();
    EXPECT_GT(lines, 0u);
    EXPECT_LT(lines, 200000u);
}

TEST_F(CommsMonitorPanelTest, FailedSaveIsReported)
{
    CommsMonitorPanel* panel = makePanel();
    String shown;
    gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        shown = String(dialog.GetTitle());
        return wxID_OK;
    });
    // The folder "missing" is never made, so the copy cannot be created. The error must end in a
    // dialog and not leave the call as an exception.
    panel->saveCaptureTo(String((dir / "missing" / "x.qcap").wstring()), false);
    EXPECT_FALSE(shown.empty());
}

TEST_F(CommsMonitorPanelTest, Screenshots)
{
    // One capture with varied types, data and lengths serves all four pictures. Nothing is
    // compared here; the test only writes the images.
    TestCapture source;
    source.add(3, 3, {'C', 'o', 'n', 'n', 'e', 'c', 't', 'e', 'd'}, 3723000000ull);
    source.add(1, 10, {0x31, 0x12, 0x34}, 3723004005ull);
    source.add(2, 10, {0x31, 0x12, 0x34, 0xAA, 0xBB, 0xCC}, 3723006120ull);
    source.add(1, 10, {0x80, 0x10, 0x00, 0x2A}, 3723010000ull);
    source.add(2, 10, {0xFF, 0xFF, 0xFF, 0xFF}, 3723012000ull);
    source.add(1, 11, {0xF6, 0, 0, 0, 0x34, 0x12, 0, 0}, 3723020000ull);
    source.add(2, 11, {0xFF}, 3723021000ull);
    source.add(8, 5, {0, 0, 0, 1}, 3723030000ull);
    std::vector<std::uint8_t> longData(40, 0x5A);
    longData[0] = 0x25;
    source.add(1, 10, longData, 3723040000ull);
    const std::filesystem::path file = source.saved("shots.qcap");
    // Light and dark at 100 and 150 percent. The frame grows with the scale: 700 by 250, then 1050
    // by 375.
    for (const auto& [darkMode, percent] : {std::pair(false, 100), std::pair(true, 100),
                                            std::pair(false, 150), std::pair(true, 150)}) {
        // These three scopes come before the window, so that it is built with the right icons,
        // scale and theme, and they end after it is gone.
        korr::gui::wx::ProgramGraphicsScope graphics;
        korr::testing::DisplayScale scale(percent);
        korr::testing::ThemeScope theme(darkMode ? 1 : 0);
        auto* shotFrame = new wxFrame(nullptr, wxID_ANY, "Comms Monitor", wxPoint(0, 0),
                                      wxSize(percent * 7, percent * 5 / 2));
        auto* panel = new CommsMonitorPanel(shotFrame);
        panel->openFile(String(file.wstring()));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        shotFrame->SetSizer(sizer);
        shotFrame->Show();
        shotFrame->Layout();
        panel->refresh();
        // The names tell the four apart, from "comms-monitor.png" to "comms-monitor-dark-150.png".
        screenshot(panel, std::string("comms-monitor") + (darkMode ? "-dark" : "") +
                              (percent == 150 ? "-150" : "") + ".png");
        // The old panel must really be deleted before the next round makes its own, since there is
        // one per process; the idle pass does that.
        shotFrame->Destroy();
        wxTheApp->ProcessIdle();
    }
}

} // namespace
} // namespace txcore
