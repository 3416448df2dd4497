#include "gui/widgets/EncoderKnobRenderer.h"

#include "gui/widgets/Knob.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;
using korr::gui::gfx::EncoderArc;
using korr::gui::gfx::EncoderKnobRenderer;
using korr::gui::gfx::EncoderKnobState;
namespace gfx = korr::gui::gfx;

namespace {

const RgbaColour kWhite{255, 255, 255, 255};
const RgbaColour kBlack{0, 0, 0, 255};
const RgbaColour kLine{253, 184, 19, 255};
const RgbaColour kLimit{255, 0, 0, 255};

gfx::EncoderKnobColours coloursOn(const RgbaColour& ground)
{
    return gfx::encoderKnobColours(ground, kLine, kLimit);
}

// The knob of range [minimum, maximum] at the position.
EncoderKnobState knobAt(double minimum, double maximum, double position)
{
    EncoderKnobState s;
    s.offset = minimum;
    s.scale = maximum - minimum;
    s.position = position;
    return s;
}

void expectArcs(const std::vector<EncoderArc>& got, const std::vector<EncoderArc>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].from, want[i].from, 1e-9) << "piece " << i;
        EXPECT_NEAR(got[i].to, want[i].to, 1e-9) << "piece " << i;
    }
}

} // namespace

TEST(EncoderKnobColoursTest, ContrastAndTrackFollowTheBackground)
{
    struct Case
    {
        RgbaColour ground;
        RgbaColour contrast;
        RgbaColour track;
    };
    const Case cases[] = {
        {kWhite, kBlack, {178, 178, 178, 255}},
        {kBlack, kWhite, {76, 76, 76, 255}},
        // Luma 127 counts as dark: 255 − 127 is not below 128.
        {{127, 127, 127, 255}, kWhite, {165, 165, 165, 255}},
        {{130, 130, 130, 255}, kBlack, {91, 91, 91, 255}},
    };
    for (const Case& c : cases) {
        const gfx::EncoderKnobColours colours = coloursOn(c.ground);
        EXPECT_EQ(colours.contrast, c.contrast) << int(c.ground.red);
        EXPECT_EQ(colours.track, c.track) << int(c.ground.red);
        EXPECT_EQ(colours.captionHighlight, gfx::encoderMix(c.contrast, kLine, 179));
    }
}

TEST(EncoderKnobColoursTest, MixRoundsAsAggDoes)
{
    // Both ends are exact, the middle rounds, downward blends too.
    EXPECT_EQ(gfx::encoderMix(kBlack, kWhite, 0), kBlack);
    EXPECT_EQ(gfx::encoderMix(kBlack, kWhite, 255), kWhite);
    EXPECT_EQ(gfx::encoderMix(kBlack, kWhite, 128).red, 128);
    EXPECT_EQ(gfx::encoderMix(kWhite, kBlack, 128).red, 127);
    EXPECT_EQ(gfx::encoderMix({178, 178, 178, 255}, kWhite, 13).red, 182);
    EXPECT_EQ(gfx::encoderAmount(0.7), 179);
    EXPECT_EQ(gfx::encoderAmount(1.0), 255);
}

TEST(EncoderKnobLayoutTest, SizesFollowTheSideAndTheDpi)
{
    struct Case
    {
        int side;
        int dpi;
        int margin;
        double width;
        double track;
        double radius;
        bool drawn;
    };
    const Case cases[] = {
        {100, 100, 2, 8, 4, 44, true},
        {100, 150, 3, 8, 4, 43, true},
        {100, 200, 4, 8, 4, 42, true},
        {20, 100, 2, 2, 2, 7, true},
        {9, 100, 2, 2, 2, 1.5, true},
        {8, 100, 2, 2, 2, 1, false},
        {0, 100, 2, 2, 2, -3, false},
    };
    for (const Case& c : cases) {
        const gfx::EncoderKnobLayout l = gfx::encoderKnobLayout(c.side, c.dpi);
        SCOPED_TRACE(::testing::Message() << c.side << " px at " << c.dpi << " %");
        EXPECT_EQ(l.margin, c.margin);
        EXPECT_DOUBLE_EQ(l.width, c.width);
        EXPECT_DOUBLE_EQ(l.trackWidth, c.track);
        EXPECT_DOUBLE_EQ(l.radius, c.radius);
        EXPECT_EQ(l.drawn, c.drawn);
    }
}

TEST(EncoderKnobFigureTest, ValueArcRunsFromTheZeroOrTheStartAndSplitsAtTheTop)
{
    struct Case
    {
        const char* what;
        EncoderKnobState state;
        std::vector<EncoderArc> arcs;
    };
    const double at300 = (300.0 - 40) / 280;
    const double at200 = (200.0 - 40) / 280;
    const Case cases[] = {
        {"unipolar at 0", knobAt(0, 1, 0), {}},
        {"unipolar at 1", knobAt(0, 1, 1), {{40, 180}, {180, 320}}},
        {"40 to 300 splits", knobAt(0, 1, at300), {{40, 180}, {180, 300}}},
        {"-10..10 at 0.25", knobAt(-10, 10, 0.25), {{110, 180}}},
        {"-10..10 at 0.75", knobAt(-10, 10, 0.75), {{180, 250}}},
        {"-10..10 at the zero", knobAt(-10, 10, 0.5), {}},
        {"zero 0.6, position 0.55", knobAt(-0.6, 0.4, 0.55), {{194, 208}}},
        {"200 to 300 in one", knobAt(-at200, 1 - at200, at300), {{200, 300}}},
        // Every value negative: the zero past the end stands at the end.
        {"all negative", knobAt(-3, -1, 0.5), {{180, 320}}},
    };
    const gfx::EncoderKnobLayout layout = gfx::encoderKnobLayout(100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectArcs(gfx::encoderKnobFigure(layout, coloursOn(kWhite), c.state).value, c.arcs);
    }
}

TEST(EncoderKnobFigureTest, LimitZonesAndTheValueColour)
{
    struct Case
    {
        const char* what;
        std::optional<std::pair<double, double>> limits;
        double position;
        std::vector<EncoderArc> zones;
        bool outside;
    };
    const Case cases[] = {
        {"no limits", std::nullopt, 0.9, {}, false},
        {"inside", std::pair{0.25, 0.75}, 0.5, {{40, 110}, {250, 320}}, false},
        {"above the high limit", std::pair{0.25, 0.75}, 0.8, {{40, 110}, {250, 320}}, true},
        {"below the low limit", std::pair{0.25, 0.75}, 0.1, {{40, 110}, {250, 320}}, true},
        {"the whole range", std::pair{0.0, 1.0}, 1.0, {}, false},
        // Limits off the track are clamped to its ends.
        {"limits wider than the range", std::pair{-0.5, 1.5}, 0.3, {}, false},
        {"limits above the range", std::pair{1.2, 1.5}, 1.0, {{40, 320}}, true},
        {"limits below the range", std::pair{-1.0, -0.5}, 0.0, {{40, 320}}, true},
    };
    const gfx::EncoderKnobLayout layout = gfx::encoderKnobLayout(100, 100);
    const gfx::EncoderKnobColours colours = coloursOn(kWhite);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EncoderKnobState state = knobAt(0, 1, c.position);
        state.limits = c.limits;
        const gfx::EncoderKnobFigure f = gfx::encoderKnobFigure(layout, colours, state);
        expectArcs(f.zones, c.zones);
        EXPECT_EQ(f.valueColour, c.outside ? kLimit : kLine);
        EXPECT_EQ(f.zoneColour, gfx::encoderMix(kWhite, kLimit, 128));
    }
}

TEST(EncoderKnobFigureTest, PointerAndTrackFollowTheMouse)
{
    const gfx::EncoderKnobLayout layout = gfx::encoderKnobLayout(100, 100);
    const gfx::EncoderKnobColours colours = coloursOn(kWhite);
    EncoderKnobState state = knobAt(0, 1, 0.5);
    gfx::EncoderKnobFigure f = gfx::encoderKnobFigure(layout, colours, state);
    EXPECT_EQ(f.trackColour, colours.track);
    EXPECT_EQ(f.pointerColour, colours.track);
    EXPECT_DOUBLE_EQ(f.pointerAngle, 180);
    EXPECT_DOUBLE_EQ(f.pointerOuter, 0.9 * 40);
    EXPECT_DOUBLE_EQ(f.pointerInner, 0.4 * 0.9 * 40);

    state.pointerHighlight = 0.5;
    EXPECT_EQ(gfx::encoderKnobFigure(layout, colours, state).pointerColour,
              gfx::encoderMix(colours.track, kLine, 128));
    state.dragging = true;
    EXPECT_EQ(gfx::encoderKnobFigure(layout, colours, state).pointerColour, kLine)
        << "a dragged knob's pointer is the line colour whatever the highlight";
    state.dragging = false;
    state.pointerHighlight = 0;
    state.hovered = true;
    f = gfx::encoderKnobFigure(layout, colours, state);
    EXPECT_EQ(f.trackColour, gfx::encoderMix(colours.track, kWhite, 13));
    EXPECT_EQ(f.pointerColour, f.trackColour);
}

namespace {

class EncoderKnobPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "knob", wxDefaultPosition, wxSize(300, 200));
        renderer = makeRC<EncoderKnobRenderer>();
        knob = new gui::wx::Knob(frame, renderer);
        knob->SetBackgroundColour(*wxWHITE);
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    static bool isWhite(const wxImage& image, int x, int y)
    {
        return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 &&
               image.GetBlue(x, y) == 255;
    }

    wxFrame* frame = nullptr;
    RCPtr<EncoderKnobRenderer> renderer;
    gui::wx::Knob* knob = nullptr;
};

} // namespace

TEST_F(EncoderKnobPictureTest, TinyKnobsShowOnlyTheBackground)
{
    for (int side : {1, 4, 8}) {
        const wxImage image = renderer->picture(wxSize(side, side));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                ASSERT_TRUE(isWhite(image, x, y)) << side << ": " << x << ", " << y;
    }
    const wxImage nine = renderer->picture(wxSize(9, 9));
    bool inked = false;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            inked = inked || !isWhite(nine, x, y);
    EXPECT_TRUE(inked) << "a side of 9 shows the track";
}

TEST_F(EncoderKnobPictureTest, AWideWindowDrawsInItsLeftSquare)
{
    knob->setRange(-10, 10);
    knob->setPosition(0.75);
    const wxImage image = renderer->picture(wxSize(200, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            ASSERT_TRUE(isWhite(image, x, y)) << x << ", " << y;
    // The track's centre line at the bottom left end (40°) and the value
    // arc just right of the top (190°): r = 44 around (50, 50).
    const auto at = [](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        return wxPoint(int(std::lround(50 - 44 * std::sin(a))),
                       int(std::lround(50 + 44 * std::cos(a))));
    };
    const wxPoint track = at(60);
    EXPECT_NEAR(image.GetRed(track.x, track.y), 178, 8);
    const wxPoint value = at(200);
    const RgbaColour& line = renderer->colours().line;
    EXPECT_NEAR(image.GetRed(value.x, value.y), line.red, 8);
    EXPECT_NEAR(image.GetGreen(value.x, value.y), line.green, 8);
    EXPECT_NEAR(image.GetBlue(value.x, value.y), line.blue, 8);
}

TEST_F(EncoderKnobPictureTest, TheCaptionFontIsMadeForTheSideAndOnlyWithACaption)
{
    (void)renderer->picture(wxSize(100, 100));
    EXPECT_EQ(renderer->fontSize(), 0) << "no caption, no font";
    const wxImage plain = renderer->picture(wxSize(100, 100));
    renderer->caption = String("7");
    const wxImage captioned = renderer->picture(wxSize(100, 100));
    EXPECT_EQ(renderer->fontSize(), 50);
    int changed = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 30; x < 70; ++x)
            changed += plain.GetRed(x, y) != captioned.GetRed(x, y);
    EXPECT_GT(changed, 20) << "the caption is drawn in the middle";
    (void)renderer->picture(wxSize(120, 60));
    EXPECT_EQ(renderer->fontSize(), 30);
}

TEST_F(EncoderKnobPictureTest, TheKnobsStateReachesTheRenderer)
{
    knob->setRange(0, 100);
    knob->setHighlightRange(20, 80);
    knob->setPosition(0.9);
    const EncoderKnobState s = renderer->knobState();
    ASSERT_TRUE(s.limits.has_value());
    EXPECT_DOUBLE_EQ(s.limits->first, 0.2);
    EXPECT_DOUBLE_EQ(s.limits->second, 0.8);
    EXPECT_DOUBLE_EQ(s.position, 0.9);
    knob->setHighlightRange(50, 50);
    EXPECT_FALSE(renderer->knobState().limits.has_value()) << "equal limits are none";
    knob->SetBackgroundColour(*wxBLACK);
    (void)renderer->picture(wxSize(50, 50));
    EXPECT_EQ(renderer->colours().contrast, kWhite) << "the colours follow at the next paint";
}
