/*
 * Checks the knob in two layers: the renderer that draws track, value arc and pointer, and the
 * control that turns mouse, buddy and code changes into a position and signals. The renderer tests
 * draw into plain images, sample pixels by angle and radius, and name the ink found there. The
 * control tests send synthetic mouse events to a knob in a frame and compare the reported values
 * with a recorded list. The last ones join both layers: the control's colours and theme must reach
 * the renderer's picture.
 */
#include "gui/widgets/Knob.h"

#include "core/foundation/ui/ColourContrast.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/SimpleKnobRenderer.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::gui::gfx::SimpleKnobRenderer;

namespace {

const wxColour kBackground(250, 250, 250);

// Channels are expected in 0 to 1 and are rounded to the nearest byte, so 0.2 becomes 51. Alpha is
// dropped, so comparisons made through this ignore it.
wxColour wxOf(const korr::gui::gfx::KnobRgba& c)
{
    return wxColour(std::uint8_t(std::lround(c.red * 255)),
                    std::uint8_t(std::lround(c.green * 255)),
                    std::uint8_t(std::lround(c.blue * 255)));
}

// The track's grey of a new renderer.
const wxColour kTrack = wxOf(SimpleKnobRenderer().palette()[SimpleKnobRenderer::kTrack]);

// A 64 × 64 picture of the knob at v over a plain background.
wxImage knobPicture(double v, int side = 64, const wxColour& background = kBackground)
{
    // The last argument leaves the pixels unset, so the fill below has to cover the whole image
    // before the knob is drawn over it.
    wxImage image(side, side, false);
    image.SetRGB(wxRect(0, 0, side, side), background.Red(), background.Green(), background.Blue());
    SimpleKnobRenderer renderer;
    renderer.render(image, v);
    return image;
}

enum class Ink
{
    Background,
    Track,
    Value,
    Pointer
};

// What a pixel mostly shows (anti-aliased edges are avoided by the samples).
Ink inkAt(const wxImage& image, wxPoint p)
{
    const int r = image.GetRed(p.x, p.y);
    const int g = image.GetGreen(p.x, p.y);
    const int b = image.GetBlue(p.x, p.y);
    // The arc's red, (1.0, 0.2, 0.2), is (255, 51, 51) in bytes and falls well inside these
    // limits.
    if (r > 200 && g < 90 && b < 90)
        return Ink::Value;
    if (r < 30 && g < 30 && b < 30)
        return Ink::Pointer;
    if (std::abs(r - kTrack.Red()) < 12 && std::abs(g - kTrack.Green()) < 12 &&
        std::abs(b - kTrack.Blue()) < 12)
        return Ink::Track;
    if (std::abs(r - kBackground.Red()) < 4 && std::abs(b - kBackground.Blue()) < 4)
        return Ink::Background;
    // A blend of two inks matches none of the tests above. The value lies outside the named ones,
    // and inkName turns it into "mixed", so such a sample fails with a readable text.
    return static_cast<Ink>(-1);
}

// The pixel on the track's centre line (radius 0.75 R) at a degrees from
// straight down, clockwise on the screen, in a 64 × 64 picture.
wxPoint onTrack(double degrees, double radius = 23.25)
{
    // Straight down is 0°, 90° is left, 180° is up and 270° is right. With radius 23.25, 90° gives
    // x = 32 - 23.25 = 8.75, so pixel (8, 32), and 180° gives pixel (32, 8). The centre 32 is
    // fixed, so this fits 64-pixel pictures only.
    const double a = degrees * std::numbers::pi / 180;
    return {int(std::floor(32 - radius * std::sin(a))), int(std::floor(32 + radius * std::cos(a)))};
}

const char* inkName(Ink ink)
{
    switch (ink) {
    case Ink::Background:
        return "background";
    case Ink::Track:
        return "track";
    case Ink::Value:
        return "value";
    case Ink::Pointer:
        return "pointer";
    }
    return "mixed";
}

} // namespace

// The pointer and the track read on the background, light, dark or in
// between (the themes' knobs among them); the arc stays red.
TEST(SimpleKnobRendererTest, ThePointerAndTheTrackStandOutFromAnyBackground)
{
    using korr::gui::gfx::KnobRgba;
    struct Case
    {
        const char* what;
        wxColour background;
        wxColour pointer;
    };
    // The two middle greys lie on either side of the switch from a black to a white pointer. By
    // the WCAG formula black on grey 128 has a contrast of about 5.3 and white about 3.9, while on
    // grey 100 white has about 5.9 and black about 3.5; so in both rows just one of them reaches
    // the 4.5 asked for below.
    const Case cases[] = {
        {"white", wxColour(255, 255, 255), wxColour(0, 0, 0)},
        {"light grey", wxColour(246, 245, 244), wxColour(0, 0, 0)},
        {"middle grey", wxColour(128, 128, 128), wxColour(0, 0, 0)},
        {"darker grey", wxColour(100, 100, 100), wxColour(255, 255, 255)},
        {"dark grey", wxColour(45, 45, 45), wxColour(255, 255, 255)},
        {"black", wxColour(0, 0, 0), wxColour(255, 255, 255)},
        {"dark blue", wxColour(20, 30, 80), wxColour(255, 255, 255)},
        {"pale yellow", wxColour(255, 250, 200), wxColour(0, 0, 0)},
    };
    const auto ratio = [](const wxColour& a, const wxColour& b) {
        return ui::contrastRatio(RgbaColour::fromWxColour(a), RgbaColour::fromWxColour(b));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto palette = korr::gui::gfx::knobPalette(KnobRgba{c.background.Red() / 255.0,
                                                                  c.background.Green() / 255.0,
                                                                  c.background.Blue() / 255.0, 1});
        const wxColour pointer = wxOf(palette[SimpleKnobRenderer::kPointer]);
        const wxColour track = wxOf(palette[SimpleKnobRenderer::kTrack]);
        // Colours are compared after rounding to bytes, since the background went in divided by
        // 255. The arc's red is compared unrounded because it must not depend on the background at
        // all.
        EXPECT_EQ(wxOf(palette[SimpleKnobRenderer::kBackground]), c.background);
        EXPECT_EQ(pointer, c.pointer);
        EXPECT_GE(ratio(pointer, c.background), 4.5);
        EXPECT_GE(ratio(track, c.background), 3.0);
        // The pointer must also stand out from the track, so a track grey close to the pointer's
        // colour fails even if it reads well on the background.
        EXPECT_GE(ratio(pointer, track), 3.0);
        EXPECT_EQ(palette[SimpleKnobRenderer::kValue], (KnobRgba{1.0, 0.2, 0.2, 1}));
    }
}

TEST(SimpleKnobRendererTest, TrackArcAndPointerAtThreePositions)
{
    struct Sample
    {
        double degrees;
        double radius;
        Ink ink;
    };
    struct Case
    {
        double v;
        std::vector<Sample> samples;
    };
    // Position v points to 30 + 300 v degrees: 0 gives 30°, 0.5 gives 180°, 0.75 gives 255° and 1
    // gives 330°. The 60° around straight down stay empty. Samples at radius 23.25 lie in the
    // middle of the track and those at radius 10 inside it, where only the pointer is drawn.
    const Case cases[] = {
        // At 0: grey track only, the pointer to the lower left (30°).
        {0,
         {{90, 23.25, Ink::Track},
          {180, 23.25, Ink::Track},
          {270, 23.25, Ink::Track},
          {0, 23.25, Ink::Background}, // the gap at the bottom
          {30, 10, Ink::Pointer},
          {180, 10, Ink::Background}}},
        // At 0.5: red up to the top, grey beyond; the pointer straight up.
        {0.5,
         {{90, 23.25, Ink::Value},
          {160, 23.25, Ink::Value},
          {200, 23.25, Ink::Track},
          {270, 23.25, Ink::Track},
          {180, 10, Ink::Pointer},
          {30, 10, Ink::Background}}},
        // At 0.75 (255°): past the top the arc goes on clockwise, not back
        // through the gap.
        {0.75,
         {{120, 23.25, Ink::Value},
          {230, 23.25, Ink::Value},
          {290, 23.25, Ink::Track},
          {0, 23.25, Ink::Background}}},
        // At 1: red over the whole track; the pointer to the lower right.
        {1,
         {{60, 23.25, Ink::Value},
          {180, 23.25, Ink::Value},
          {300, 23.25, Ink::Value},
          {0, 23.25, Ink::Background},
          {330, 10, Ink::Pointer},
          {30, 10, Ink::Background}}},
    };
    for (const Case& c : cases) {
        const wxImage image = knobPicture(c.v);
        for (const Sample& s : c.samples) {
            SCOPED_TRACE(std::to_string(c.v) + " at " + std::to_string(s.degrees) + "° r " +
                         std::to_string(s.radius));
            // Comparing names rather than enum values makes a failure say which ink was found.
            EXPECT_STREQ(inkName(inkAt(image, onTrack(s.degrees, s.radius))), inkName(s.ink));
        }
    }
}

TEST(SimpleKnobRendererTest, TrackIsHalfTheRadiusWideAndTouchesIt)
{
    // R = 31: the track covers radii 15.5 to 31 on the left (90°).
    const wxImage image = knobPicture(0);
    EXPECT_STREQ(inkName(inkAt(image, onTrack(90, 16.5))), "track");
    EXPECT_STREQ(inkName(inkAt(image, onTrack(90, 30))), "track");
    EXPECT_STREQ(inkName(inkAt(image, onTrack(90, 14))), "background");
    EXPECT_STREQ(inkName(inkAt(image, onTrack(90, 32))), "background");
    // The value arc is one pixel wider: it covers the track's edge pixels.
    const wxImage full = knobPicture(1);
    // Radius 30.6 falls in pixel column 1, which spans radii 30 to 31, while the track sample at
    // radius 30 above falls in column 2. So this checks the outermost column, which the wider arc
    // fills.
    EXPECT_STREQ(inkName(inkAt(full, onTrack(90, 30.6))), "value");
}

TEST(SimpleKnobRendererTest, TinyPicturesShowOnlyTheBackground)
{
    // At 64 pixels the radius is 31, one less than half the side. The same sum gives -0.5 and 0
    // for sides of 1 and 2, which leaves no circle to draw, and 0.5 for a side of 3.
    for (int side : {1, 2}) {
        const wxImage image = knobPicture(0.5, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                EXPECT_EQ(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)),
                          kBackground);
    }
    // Three pixels already draw.
    const wxImage three = knobPicture(0.5, 3);
    bool drawn = false;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            drawn = drawn || wxColour(three.GetRed(x, y), three.GetGreen(x, y),
                                      three.GetBlue(x, y)) != kBackground;
    // At this size the inks blend, so the test asks only whether some pixel differs from the
    // background.
    EXPECT_TRUE(drawn);
}

namespace {

class KnobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "knob", wxDefaultPosition, wxSize(200, 200));
        knob = new Knob(frame);
        knob->SetSize(64, 64);
        frame->Show();
        // The connection is kept so that TearDown can cut it.
        changes = knob->valueChanged.connect([this](double v) { values.push_back(v); });
    }
    void TearDown() override
    {
        // The receiver writes to this fixture's vector, and wx may delete a frame later than its
        // Destroy call, so the connection is cut first.
        changes.disconnect();
        frame->Destroy();
    }

    // The event goes straight through the knob's handler and is finished when the call returns. x
    // stays at 20, so only vertical movement is tried, and a smaller y means up.
    void send(wxEventType type, int y, bool control = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(20, y));
        event.SetControlDown(control);
        event.SetEventObject(knob);
        knob->GetEventHandler()->ProcessEvent(event);
    }

    // The knob's picture as its canvas draws it.
    wxImage render()
    {
        wxBitmap bitmap(64, 64, 24);
        // The cast is unchecked and relies on the knob still having the renderer it was built
        // with; a test that installs another kind must not call this.
        auto* renderer = static_cast<SimpleKnobRenderer*>(knob->renderer().get());
        renderer->draw(bitmap);
        return bitmap.ConvertToImage();
    }

    wxFrame* frame = nullptr;
    Knob* knob = nullptr;
    SignalConnectionTemporary changes;
    std::vector<double> values;
};

} // namespace

TEST_F(KnobTest, PositionIsClampedAndValueFollowsOffsetAndScale)
{
    EXPECT_EQ(knob->GetName(), "control");
    EXPECT_EQ(knob->GetMinSize(), wxSize(16, 16));
    // This sets the offset to 10 and the scale to 10, so value 15 is position 0.5. Position 3 is
    // then clamped to 1, reported as 20, and -1 to 0, reported as 10.
    knob->setRange(10, 20);
    knob->setValue(15);
    EXPECT_DOUBLE_EQ(knob->position(), 0.5);
    knob->setPosition(3);
    EXPECT_DOUBLE_EQ(knob->position(), 1);
    knob->setPosition(-1);
    EXPECT_DOUBLE_EQ(knob->position(), 0);
    knob->setPosition(0); // unchanged: no signal
    // NaN cannot be clamped to a meaningful position, so it is ignored: the position stays and
    // nothing is reported.
    knob->setPosition(std::nan(""));
    EXPECT_DOUBLE_EQ(knob->position(), 0);
    EXPECT_EQ(values, (std::vector<double>{15, 20, 10}));

    // A scale of 0 is refused because values could not be turned back into positions. An empty
    // range such as 5 to 5 still moves the offset but keeps the old scale of 10.
    knob->setScale(0);
    EXPECT_DOUBLE_EQ(knob->scale(), 10);
    knob->setRange(5, 5);
    EXPECT_DOUBLE_EQ(knob->offset(), 5);
    EXPECT_DOUBLE_EQ(knob->scale(), 10);

    // One step is 1/256 of the full turn whatever the scale, so 64 steps make 0.25.
    knob->stepBy(64);
    EXPECT_DOUBLE_EQ(knob->position(), 0.25);
}

TEST_F(KnobTest, SuppressedChangesEmitNothing)
{
    // Suppression is counted, and the call returns the new count. Signals resume once each true
    // has been matched by a false, and a surplus false stays at 0 instead of going negative.
    EXPECT_EQ(knob->suppressSignals(true), 1);
    EXPECT_EQ(knob->suppressSignals(true), 2);
    knob->setPosition(0.5);
    EXPECT_EQ(knob->suppressSignals(false), 1);
    knob->setPosition(0.6);
    EXPECT_EQ(knob->suppressSignals(false), 0);
    EXPECT_EQ(knob->suppressSignals(false), 0);
    // Changes made while suppressed are dropped, not sent later: releasing the last level reports
    // nothing.
    EXPECT_TRUE(values.empty());
    knob->setPosition(0.7);
    EXPECT_EQ(values.size(), 1u);
}

TEST_F(KnobTest, DragUpRaisesTheValueAndStopsAtTheEnd)
{
    struct Case
    {
        bool control;
        std::vector<double> expected;
    };
    // A full turn takes 256 pixels, so 128 pixels are half the range: 50 + 50 = 100. With Ctrl the
    // same way counts a tenth of that, 5.
    const Case cases[] = {
        // 128 pixels up from 50 reach 100; a further drag up changes nothing.
        {false, {100}},
        // Ctrl: ten times finer, 5 per 128 pixels.
        {true, {55, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        knob->setRange(0, 100);
        knob->setValue(50);
        // Setting the range and the start value may report changes, so the list is emptied before
        // the drag.
        values.clear();
        int starts = 0;
        int ends = 0;
        auto s = knob->dragStarted.connect([&] { ++starts; });
        auto e = knob->dragEnded.connect([&] { ++ends; });
        send(wxEVT_LEFT_DOWN, 150, c.control);
        EXPECT_TRUE(knob->isDragging());
        send(wxEVT_MOTION, 150 - 128, c.control);
        // Movement is measured from the y of the press, 150, not from the previous event. The same
        // position sent again therefore counts as another 128 pixels: with Ctrl 55 becomes 60,
        // while without it the value is already at its end and nothing is reported.
        send(wxEVT_MOTION, 150 - 128, c.control);
        send(wxEVT_MOTION, 150, c.control); // no movement
        send(wxEVT_LEFT_UP, 150, c.control);
        EXPECT_FALSE(knob->isDragging());
        EXPECT_FALSE(knob->HasCapture());
        EXPECT_EQ(values.size(), c.expected.size());
        // A wrong count does not stop the test, so the loop is bounded by both lists.
        for (std::size_t i = 0; i < values.size() && i < c.expected.size(); ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-9);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(ends, 1);
        // Both receivers refer to counters that live for one pass only, while the knob lives on,
        // so they are disconnected before the pass ends.
        s.disconnect();
        e.disconnect();
    }
}

TEST_F(KnobTest, AReceiverMayDestroyTheKnobDuringADrag)
{
    // The knob edit passes the knob's change on at once: its listener may
    // close the view the knob sits in.
    for (const bool onEnd : {false, true}) {
        SCOPED_TRACE(onEnd);
        auto* doomed = new Knob(frame);
        doomed->SetSize(64, 64);
        GuardedPtr<Knob> alive(doomed);
        if (onEnd)
            doomed->dragEnded.connect([doomed] { doomed->Destroy(); });
        else
            doomed->valueChanged.connect([doomed](double) { doomed->Destroy(); });
        // The fixture's own send targets its knob; this one replaces it here for the knob that is
        // about to go.
        const auto send = [doomed](wxEventType type, int y) {
            wxMouseEvent event(type);
            event.SetPosition(wxPoint(20, y));
            event.SetEventObject(doomed);
            doomed->GetEventHandler()->ProcessEvent(event);
        };
        send(wxEVT_LEFT_DOWN, 40);
        // Moving up 10 pixels changes the value, so in the first pass the knob is deleted inside
        // its own motion handler. After the signal the handler must not touch a member without
        // checking that the knob still exists.
        send(wxEVT_MOTION, 30);
        // In the first pass the knob is already gone, and sending through the old pointer would
        // use freed memory. In the second pass the release ends the drag, and that signal deletes
        // it.
        if (alive)
            send(wxEVT_LEFT_UP, 30);
        EXPECT_FALSE(alive);
    }
}

TEST_F(KnobTest, RightButtonIsLeftToTheContextMenuAndDoubleClicksAreSignalled)
{
    std::vector<int> buttons;
    auto c = knob->doubleClicked.connect([&](int b) { buttons.push_back(b); });
    send(wxEVT_RIGHT_DOWN, 10);
    EXPECT_FALSE(knob->isDragging());
    send(wxEVT_LEFT_DCLICK, 10);
    send(wxEVT_MIDDLE_DCLICK, 10);
    EXPECT_EQ(buttons, (std::vector<int>{wxMOUSE_BTN_LEFT, wxMOUSE_BTN_MIDDLE}));
}

TEST_F(KnobTest, EveryMouseEventTypeReachesTheOneHandler)
{
    // The right button is left to the context menu (skipped); every other
    // type, the auxiliary buttons and magnify gestures included, ends at the
    // knob. A type that marks nothing else marks the knob hovered.
    struct Case
    {
        wxEventType type;
        bool handled;
        bool hovers;
    };
    // ProcessEvent returns false when the handler skipped the event. Of the right button only down
    // and up are skipped; its double click is handled like the others.
    const Case cases[] = {
        {wxEVT_LEFT_DOWN, true, false},    {wxEVT_LEFT_UP, true, false},
        {wxEVT_LEFT_DCLICK, true, false},  {wxEVT_MIDDLE_DOWN, true, false},
        {wxEVT_MIDDLE_UP, true, false},    {wxEVT_MIDDLE_DCLICK, true, false},
        {wxEVT_RIGHT_DOWN, false, false},  {wxEVT_RIGHT_UP, false, false},
        {wxEVT_RIGHT_DCLICK, true, false}, {wxEVT_AUX1_DOWN, true, false},
        {wxEVT_AUX1_UP, true, false},      {wxEVT_AUX1_DCLICK, true, false},
        {wxEVT_AUX2_DOWN, true, false},    {wxEVT_AUX2_UP, true, false},
        {wxEVT_AUX2_DCLICK, true, false},  {wxEVT_MOTION, true, true},
        {wxEVT_LEAVE_WINDOW, true, false}, {wxEVT_ENTER_WINDOW, true, true},
        {wxEVT_MOUSEWHEEL, true, true},    {wxEVT_MAGNIFY, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Every type gets a new knob, so that a drag or hover state left by one event cannot
        // influence the next.
        auto* fresh = new Knob(frame);
        fresh->SetSize(64, 64);
        wxMouseEvent event(c.type);
        event.SetPosition(wxPoint(20, 20));
        event.SetEventObject(fresh);
        EXPECT_EQ(fresh->GetEventHandler()->ProcessEvent(event), c.handled);
        // Only the rows marked true are checked; a false here claims nothing about the hover
        // state.
        if (c.hovers) {
            EXPECT_TRUE(fresh->isHovered());
        }
        fresh->Destroy();
    }
}

TEST_F(KnobTest, CaptureLossEndsTheDrag)
{
    int ends = 0;
    auto e = knob->dragEnded.connect([&] { ++ends; });
    send(wxEVT_LEFT_DOWN, 10);
    // The event is made by hand, as if the system had taken the mouse away in mid-drag. No button
    // release follows in that case, so this has to end the drag and send dragEnded itself, once.
    wxMouseCaptureLostEvent lost(knob->GetId());
    lost.SetEventObject(knob);
    knob->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(knob->isDragging());
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(knob->isHovered());
}

TEST_F(KnobTest, BuddySideEmitsOnceAndOffersTheRange)
{
    knob->setRange(-10, 10);
    const BuddyRange range = knob->buddyRange();
    EXPECT_DOUBLE_EQ(range.minimum, -10);
    EXPECT_DOUBLE_EQ(range.maximum, 10);
    // The step offered is 1/256 although the range spans 20: it is not multiplied by the scale.
    EXPECT_DOUBLE_EQ(range.step, 1.0 / 256);
    // Value 5 in -10 to 10 is position 0.75. The list at the end holds just this one report, so
    // setting the range sent none.
    knob->setBuddyValue(5);
    EXPECT_DOUBLE_EQ(knob->buddyValue(), 5);
    EXPECT_EQ(values, (std::vector<double>{5}));
}

TEST_F(KnobTest, HighlightPositionsAreOrderedAndEmptyWithoutABand)
{
    knob->setRange(0, 10);
    EXPECT_EQ(knob->highlightPositions(), (std::pair<double, double>{0, 0}));
    knob->setHighlightRange(2, 5);
    EXPECT_EQ(knob->highlightPositions(), (std::pair<double, double>{0.2, 0.5}));
    // With a negative scale 2 and 5 map to -0.2 and -0.5. The pair is put in rising order, and it
    // is not clamped to the knob's 0 to 1.
    knob->setScale(-10);
    EXPECT_EQ(knob->highlightPositions(), (std::pair<double, double>{-0.5, -0.2}));
    // A band whose ends are equal counts as no band and gives the same pair of zeros as one never
    // set.
    knob->setHighlightRange(5, 5);
    EXPECT_EQ(knob->highlightPositions(), (std::pair<double, double>{0, 0}));
}

TEST_F(KnobTest, ANewBackgroundColourShowsAtTheNextPaint)
{
    const wxImage before = render();
    const wxColour parent = frame->GetBackgroundColour();
    // Pixel (1, 1) is in the corner, well outside the circle of radius 31 around the centre, so it
    // shows the bare background.
    EXPECT_EQ(wxColour(before.GetRed(1, 1), before.GetGreen(1, 1), before.GetBlue(1, 1)), parent);

    knob->SetBackgroundColour(wxColour(10, 120, 30));
    // Setting the colour only marks the background as out of date; the renderer takes it over when
    // it next draws, which is why the palette is read after render().
    EXPECT_TRUE(knob->canvas().isBackgroundDirty());
    const wxImage after = render();
    EXPECT_EQ(wxColour(after.GetRed(1, 1), after.GetGreen(1, 1), after.GetBlue(1, 1)),
              wxColour(10, 120, 30));
    auto* renderer = static_cast<SimpleKnobRenderer*>(knob->renderer().get());
    EXPECT_NEAR(renderer->palette()[SimpleKnobRenderer::kBackground].green, 120 / 255.0, 1e-12);
}

TEST_F(KnobTest, ScreenshotsAtThreePositionsLightAndDark)
{
    // Each picture in its theme as the program applies it (the application's
    // mode, the toolkit's variant, the theme's colours), the knob on a window
    // made afterwards and taking its parent's (themed) colour, none set by
    // hand.
    wxInitAllImageHandlers();
    for (const bool dark : {false, true}) {
        ProgramGraphicsScope graphics;
        // The theme is built after the graphics scope and so ends before it in each pass. The
        // frame below is created under it, because the fixture's own frame already existed before
        // the theme changed.
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        const bool switched = theme.toolkitReached();
        auto* themed =
            new wxFrame(nullptr, wxID_ANY, "themed knob", wxDefaultPosition, wxSize(200, 200));
        auto* shown = new Knob(themed);
        shown->SetSize(64, 64);
        themed->Show();
        const wxColour parent = themed->GetBackgroundColour();
        // Some setups cannot switch the toolkit, and the window then keeps its light colour, so
        // darkness is asked for only where the switch took effect. The limit, 384, is a mean of
        // 128 per channel.
        if (dark && switched) {
            // The toolkit's dark variant gives a dark window colour.
            EXPECT_LT(parent.Red() + parent.Green() + parent.Blue(), 3 * 128);
        }
        // One picture for each position goes side by side, at x = 0, 64 and 128.
        wxBitmap strip(3 * 64, 64, 24);
        {
            // The inner block ends the drawing context and so releases the bitmap, which wx
            // requires before the strip can be used elsewhere, as SaveFile does below.
            wxMemoryDC dc(strip);
            int x = 0;
            for (const double v : {0.0, 0.5, 1.0}) {
                shown->setPosition(v);
                wxBitmap picture(64, 64, 24);
                static_cast<SimpleKnobRenderer*>(shown->renderer().get())->draw(picture);
                const wxImage image = picture.ConvertToImage();
                EXPECT_EQ(wxColour(image.GetRed(1, 1), image.GetGreen(1, 1), image.GetBlue(1, 1)),
                          parent);
                dc.DrawBitmap(wxBitmap(image), x, 0);
                x += 64;
            }
        }
        // The pointer reads on the theme's ground.
        const auto& palette = static_cast<SimpleKnobRenderer*>(shown->renderer().get())->palette();
        EXPECT_GE(
            ui::contrastRatio(RgbaColour::fromWxColour(wxOf(palette[SimpleKnobRenderer::kPointer])),
                              RgbaColour::fromWxColour(parent)),
            4.5);
        themed->Destroy();
        const std::string name = dark ? "knob-dark.png" : "knob-light.png";
        EXPECT_TRUE(
            strip.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG));
    }
}

TEST_F(KnobTest, TheCanvasPaintsThroughTheRenderer)
{
    // A second child: the frame no longer stretches its only one.
    auto* small = new Knob(frame);
    small->SetSize(64, 64);
    // The track's grey is derived from the background. Using the same 250 grey as the sample
    // pictures keeps it within the tolerance inkAt allows around kTrack.
    small->SetBackgroundColour(wxColour(250, 250, 250));
    small->setPosition(0.5);
    wxBitmap bitmap(64, 64, 24);
    {
        wxMemoryDC dc(bitmap);
        // Painting into a memory bitmap goes through the canvas, not the renderer directly, and
        // needs no paint event from the system.
        small->canvas().paint(dc, false);
    }
    const wxImage shot = bitmap.ConvertToImage();
    // The sample points are worked out for 64 pixels, so any other size ends the test before they
    // are read.
    ASSERT_EQ(shot.GetSize(), wxSize(64, 64));
    EXPECT_STREQ(inkName(inkAt(shot, onTrack(90))), "value");
    EXPECT_STREQ(inkName(inkAt(shot, onTrack(270))), "track");
    EXPECT_STREQ(inkName(inkAt(shot, onTrack(180, 10))), "pointer");
}
