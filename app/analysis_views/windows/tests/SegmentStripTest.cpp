// The segment strip over a log with three laps and a track of three
// sectors: the sectors row from the laps' crossing times, its corner
// colours, hover and double click by row, the sectors row alone, a new
// track rebuilding the rows, and pictures of the strip in both themes at
// 100 % and 150 %.
#include "app/analysis_views/windows/SegmentStrip.h"

#include "analysis/logdata/Track.h"
#include "app/analysis_views/LogViewMath.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <string>
#include <vector>

namespace segmentstriptest {

using lumo::RangeVariant;
using lumo::SegmentStrip;
using lumo::TimeValue;
using lumo::TrackSector;
using lumo::TRange;
using lumo::test::kMs;

// The strip's painting, reachable for the pictures.
class PaintedStrip : public SegmentStrip
{
public:
    using SegmentStrip::SegmentStrip;
    void paintInto(wxBitmap& bitmap) { draw(bitmap); }
};

// 10 m every 100 ms for 3 s; lap markers at 1 s and 2 s: the out lap, lap
// 1 and the in lap, each 100 m long.
lumo::test::MemoryLog threeLaps()
{
    lumo::test::MemoryLog log;
    std::vector<double> metres;
    for (int i = 0; i <= 30; ++i)
        metres.push_back(10.0 * i);
    log.addEvenly("Distance", "distance:m", 100 * kMs, metres);
    log.laps = {1000 * kMs, 2000 * kMs};
    log.updateDuration();
    return log;
}

// From the start line, a left corner at 30 m and a right one at 70 m.
std::vector<TrackSector> threeSectors()
{
    return {{"Start", 0, TrackSector::Neither},
            {"Turn 1", 30, TrackSector::LeftCorner},
            {"Turn 2", 70, TrackSector::RightCorner}};
}

class SegmentStripTest : public ::testing::Test
{
protected:
    SegmentStripTest()
    {
        context.addListener(&recorder);
        lumo::test::openLog(context, recorder, threeLaps(), "laps.qlo");
        frame = new wxFrame(nullptr, wxID_ANY, "strip", wxDefaultPosition, wxSize(660, 120));
        strip = new PaintedStrip(frame, SegmentStrip::ShowLaps | SegmentStrip::ShowSectors |
                                            SegmentStrip::PassClicks);
        strip->SetSize(0, 0, 640, 40);
        frame->Show();
        strip->setMargins(20, 20);
        strip->setRanges(RangeVariant(TRange<TimeValue>{0, 3000 * kMs}),
                         RangeVariant(TRange<TimeValue>{0, 3000 * kMs}));
        strip->setLogContext(&context);
        context.setTrackSectors(threeSectors());
        // The crossings come with the laps the loader places again.
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return strip->sectors().size() == 9u; }));
    }
    ~SegmentStripTest() override
    {
        strip->setLogContext(nullptr);
        frame->Destroy();
        context.removeListener(&recorder);
    }

    // The column of a time.
    int x(TimeValue ms) { return strip->valueToPixel(lumo::AxisValue(ms * kMs)); }

    lumo::LogContextImpl context{nullptr};
    lumo::test::ViewEventRecorder recorder;
    wxFrame* frame = nullptr;
    PaintedStrip* strip = nullptr;
};

TEST_F(SegmentStripTest, EachLapIsSplitAtItsCrossings)
{
    ASSERT_EQ(strip->laps().size(), 3u);
    const auto& sectors = strip->sectors();
    ASSERT_EQ(sectors.size(), 9u);
    // Lap 1 [1000, 2000] ms: crossings at 100, 130 and 170 m.
    struct Expected
    {
        TimeValue start;
        TimeValue end;
        const char* label;
        const char* shortLabel;
        const korr::gui::wx::SmartColour* colour;
    };
    const Expected lap1[] = {
        {1000, 1300, "Start", "S", nullptr},
        {1300, 1700, "Turn 1", "T1", &strip->leftCornerColour()},
        {1700, 2000, "Turn 2", "T2", &strip->rightCornerColour()},
    };
    for (int i = 0; i < 3; ++i) {
        const SegmentStrip::Segment& box = sectors[static_cast<std::size_t>(3 + i)];
        const Expected& e = lap1[i];
        SCOPED_TRACE(e.label);
        EXPECT_EQ(box.range.timeRange().start / kMs, e.start);
        EXPECT_EQ(box.range.timeRange().end / kMs, e.end);
        EXPECT_EQ(box.left, x(e.start));
        EXPECT_EQ(box.right, x(e.end));
        EXPECT_EQ(box.label, korr::String(e.label));
        EXPECT_EQ(box.shortLabel, korr::String(e.shortLabel));
        EXPECT_EQ(box.colour, e.colour);
        EXPECT_EQ(box.lapIndex, -1);
    }
}

TEST_F(SegmentStripTest, HoverAndDoubleClickGoByRow)
{
    std::vector<RangeVariant> ranges;
    std::vector<int> laps;
    strip->rangeActivated.connect(strip, [&](const RangeVariant& r) { ranges.push_back(r); });
    strip->lapActivated.connect(strip, [&](int lap) { laps.push_back(lap); });

    // The upper half is the laps row, the lower the sectors row.
    const int low = strip->GetClientSize().y - 3;
    strip->hoverAt(wxPoint(x(1500), 5));
    EXPECT_EQ(strip->hoveredRow(), 0);
    EXPECT_EQ(strip->hoveredIndex(), 1);
    strip->hoverAt(wxPoint(x(1500), low));
    EXPECT_EQ(strip->hoveredRow(), 1);
    EXPECT_EQ(strip->hoveredIndex(), 4) << "lap 1's second sector";
    // Before the out lap's first crossing (at 0 m, its start) and left of
    // the margin: no box.
    strip->hoverAt(wxPoint(5, low));
    EXPECT_EQ(strip->hoveredIndex(), -1);

    // A sector box gives its range and no lap; a lap box both, in order.
    strip->doubleClickAt(wxPoint(x(1500), low));
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].timeRange().start / kMs, 1300);
    EXPECT_TRUE(laps.empty());
    strip->doubleClickAt(wxPoint(x(1500), 5));
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[1].timeRange().start / kMs, 1000);
    EXPECT_EQ(laps, std::vector<int>{1});

    // The context menu of a sector box has no "Set as Main Layer".
    korr::gui::wx::ProgramGraphicsScope graphics;
    strip->hoverAt(wxPoint(x(1500), low));
    const auto menu = strip->contextMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->GetMenuItemCount(), 2u);
}

TEST_F(SegmentStripTest, TheSectorsRowAloneFillsTheHeight)
{
    strip->setShowLaps(false);
    // Laps are still walked to find the sectors.
    EXPECT_EQ(strip->sectors().size(), 9u);
    strip->hoverAt(wxPoint(x(1500), 5));
    EXPECT_EQ(strip->hoveredRow(), 1);
    EXPECT_EQ(strip->hoveredIndex(), 4);
    // Without the sectors row no sector boxes are made.
    strip->setShowLaps(true);
    strip->setShowSectors(false);
    EXPECT_TRUE(strip->sectors().empty());
    EXPECT_EQ(strip->laps().size(), 3u);
}

TEST_F(SegmentStripTest, ANewTrackRebuildsTheRows)
{
    // Two sectors: the laps' crossing lists follow; until they do, a lap
    // whose list has the old count gets no sector boxes.
    context.setTrackSectors(
        {{"Pit Straight", 0, TrackSector::Neither}, {"Turn 12", 50, TrackSector::LeftCorner}});
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return strip->sectors().size() == 6u; }));
    const SegmentStrip::Segment& box = strip->sectors()[3];
    EXPECT_EQ(box.label, korr::String("Turn 12"));
    EXPECT_EQ(box.shortLabel, korr::String("T12"));
    EXPECT_EQ(box.range.timeRange().start / kMs, 1500);
    EXPECT_EQ(box.range.timeRange().end / kMs, 2000);
    // No sectors at all: an empty row.
    context.setTrackSectors({});
    EXPECT_TRUE(strip->sectors().empty());
    EXPECT_EQ(strip->laps().size(), 3u);
}

// On the distance axis the boundaries are the lap's start distance plus
// each sector's distance; the boxes carry distance ranges.
TEST_F(SegmentStripTest, DistanceModeSplitsLapsBySectorDistances)
{
    strip->setRanges(RangeVariant(TRange<double>{0, 300}), RangeVariant(TRange<double>{0, 300}));
    ASSERT_EQ(strip->laps().size(), 3u);
    EXPECT_EQ(strip->laps()[1].range.distanceRange().start, 100);
    EXPECT_EQ(strip->laps()[1].range.distanceRange().end, 200);
    const auto& sectors = strip->sectors();
    ASSERT_EQ(sectors.size(), 9u);
    const double bounds[][2] = {{100, 130}, {130, 170}, {170, 200}};
    for (int i = 0; i < 3; ++i) {
        const RangeVariant& r = sectors[static_cast<std::size_t>(3 + i)].range;
        ASSERT_FALSE(r.isTime());
        EXPECT_EQ(r.distanceRange().start, bounds[i][0]);
        EXPECT_EQ(r.distanceRange().end, bounds[i][1]);
    }
    EXPECT_EQ(sectors[4].colour, &strip->leftCornerColour());
}

// The strip zoomed on lap 1 and a little of its neighbours: the boxes
// partly outside are clipped at the margins, the labels that do not fit
// fall back to their short form or go. Pictures in both themes at 100 %
// and 150 %; the pixel checks: a left-corner fill differs from the
// background and from a right-corner fill.
TEST_F(SegmentStripTest, PicturesInBothThemesAndScales)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const bool dark : {false, true}) {
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        for (const int scale : {100, 150}) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + std::to_string(scale));
            korr::testing::DisplayScale display(scale);
            auto* shown =
                new PaintedStrip(frame, SegmentStrip::ShowLaps | SegmentStrip::ShowSectors);
            shown->SetBackgroundColour(korr::gui::wx::systemColour(wxSYS_COLOUR_WINDOW));
            shown->SetForegroundColour(korr::gui::wx::systemColour(wxSYS_COLOUR_WINDOWTEXT));
            const int height = shown->GetMinSize().y;
            const int width = 500 * scale / 100;
            shown->SetSize(0, 0, width, height);
            shown->setMargins(10, 10);
            shown->setRanges(RangeVariant(TRange<TimeValue>{0, 3000 * kMs}),
                             RangeVariant(TRange<TimeValue>{900 * kMs, 2150 * kMs}));
            shown->setLogContext(&context);
            ASSERT_EQ(shown->sectors().size(), 9u);
            shown->hoverAt(wxPoint(shown->sectors()[4].left + 3, height - 3));
            wxBitmap bitmap(width, height, 24);
            shown->paintInto(bitmap);
            const wxImage image = bitmap.ConvertToImage();
            const auto path = korr::testing::screenshotPath(std::string("segment_strip_") +
                                                            (dark ? "dark_" : "light_") +
                                                            std::to_string(scale) + ".png");
            EXPECT_TRUE(image.SaveFile(wxString(path.string()), wxBITMAP_TYPE_PNG));
            const wxColour back = shown->GetBackgroundColour();
            const int row = height - height / 4;
            const int leftCorner = shown->sectors()[4].left + 2;
            const int rightCorner = shown->sectors()[5].left + 2;
            auto pixel = [&](int px) {
                return wxColour(image.GetRed(px, row), image.GetGreen(px, row),
                                image.GetBlue(px, row));
            };
            EXPECT_NE(pixel(leftCorner), back);
            EXPECT_NE(pixel(leftCorner), pixel(rightCorner));
            shown->setLogContext(nullptr);
            shown->Destroy();
        }
    }
}

} // namespace segmentstriptest
