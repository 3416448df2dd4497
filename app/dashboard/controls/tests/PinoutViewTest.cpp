// Pin shapes and the pinout view: what a shape draws, the page the view
// shows, the fitting of the drawing and the highlighting of selected pins.
#include "app/dashboard/controls/PinoutView.h"
#include "app/dashboard/controls/PinShape.h"
#include "app/session/testsupport/SessionFixture.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"
#include "ecu/pins/PinoutModel.h"
#include "gui/graphics/AggCanvas.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace pinouttest {

using korr::String;
using txcore::PinShape;
namespace gw = korr::gui::wx;

// The two colours handed to drawPinShape, kBlue being the one for selected shapes. White also has
// blue at 255, so the red channel is what tells kBlue from the bare canvas.
constexpr korr::ColourRgba kRed{255, 0, 0};
constexpr korr::ColourRgba kBlue{0, 0, 255};
const agg::rgba8 kWhite(255, 255, 255, 255);

// The pixels a shape draws on a white 40 x 40 canvas.
std::vector<std::uint8_t> pixelsOf(const PinShape& shape, bool selected = false)
{
    // Each call starts from a fresh white canvas, so two results can be compared byte for byte.
    // The bytes are copied out because the canvas is gone on return.
    gw::AggCanvas canvas;
    canvas.resize(40, 40);
    canvas.clear(kWhite);
    txcore::drawPinShape(canvas, shape, shape.x, shape.y, {}, kRed, kBlue, selected);
    return std::vector<std::uint8_t>(canvas.pixels(), canvas.pixels() + canvas.stride() * 40);
}

bool blank(const std::vector<std::uint8_t>& pixels)
{
    // Red ink lowers green and blue, and blue ink lowers red and green, so one byte under 255 is
    // enough to show that something was drawn.
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b == 255; });
}

TEST(PinShape, DrawsOnlyWhatItIsAskedFor)
{
    // The base case has neither stroke nor fill. The two shapes below are copies of it with one
    // thing turned on, so each result has a single cause.
    PinShape invisible;
    invisible.width = invisible.height = 20;
    invisible.x = invisible.y = 5;
    invisible.strokeWidth = 0;
    invisible.filled = false;
    EXPECT_TRUE(blank(pixelsOf(invisible)));

    PinShape unknown = invisible;
    // A kind that is not drawn. The fill is on, so the blank canvas is due to the kind and not to
    // a shape with nothing to paint.
    unknown.kind = 7;
    unknown.filled = true;
    EXPECT_TRUE(blank(pixelsOf(unknown)));

    PinShape outline = invisible;
    outline.strokeWidth = 1;
    EXPECT_FALSE(blank(pixelsOf(outline)));
}

TEST(PinShape, ARoundedRectangleGivenBackwardsDrawsTheSame)
{
    PinShape forwards;
    forwards.kind = PinShape::RoundedRectangle;
    forwards.cornerRadius = 4;
    forwards.filled = true;
    forwards.x = 5;
    forwards.y = 6;
    forwards.width = 25;
    forwards.height = 20;
    PinShape backwards = forwards;
    // The same box given from its opposite corner: 30 - 25 = 5 and 26 - 20 = 6, the corner of the
    // forward shape.
    backwards.x = 30;
    backwards.y = 26;
    backwards.width = -25;
    backwards.height = -20;
    EXPECT_EQ(pixelsOf(forwards), pixelsOf(backwards));
}

TEST(PinShape, ACircleTakesTheSmallerSide)
{
    gw::AggCanvas canvas;
    canvas.resize(80, 40);
    canvas.clear(kWhite);
    PinShape circle;
    circle.kind = PinShape::Circle;
    circle.filled = true;
    circle.strokeWidth = 0;
    // The box spans 10..70 by 10..30. Its centre is 10 + 60 / 2 = 40 across and 10 + 20 / 2 = 20
    // down, and the smaller side gives the radius, 20 / 2.
    circle.width = 60;
    circle.height = 20;
    circle.x = 10;
    circle.y = 10;
    txcore::drawPinShape(canvas, circle, circle.x, circle.y, {}, kRed, kBlue, true);
    // Centre (40, 20), radius 10: selected, so in the highlight colour.
    EXPECT_EQ(255, canvas.pixel(40, 20).b);
    EXPECT_EQ(0, canvas.pixel(40, 20).r);
    EXPECT_EQ(255, canvas.pixel(40, 13).b);
    // 53 lies 13 to the right of the centre, beyond the radius of 10 but still inside the box. An
    // ellipse filling the box would colour this pixel.
    EXPECT_EQ(255, canvas.pixel(53, 20).r) << "past the radius along the long side";
    EXPECT_EQ(255, canvas.pixel(53, 20).g);
}

TEST(PinShape, BoundsUniteWithoutEmptyRectangles)
{
    // The union of a and b runs from 0 to 25 across and from -5 to 5 down. The third rectangle has
    // a height but no width, which is enough to count as empty. Taken in, it would stretch the
    // width to 100 and the height to 107. It is tried on both sides of the call.
    const txcore::PinRect a{0, 0, 10, 5}, b{20, -5, 5, 5}, empty{100, 100, 0, 7};
    const txcore::PinRect both = txcore::unitePinRects(a, b);
    EXPECT_EQ(0, both.x);
    EXPECT_EQ(-5, both.y);
    EXPECT_EQ(25, both.width);
    EXPECT_EQ(10, both.height);
    EXPECT_EQ(10, txcore::unitePinRects(empty, a).width);
    EXPECT_EQ(5, txcore::unitePinRects(a, empty).height);
}

// ---- the view ----

// One connector 100 x 50 at (0, 0) with one part at (10, 10) and two pins:
// "1" red at (0, 0), "2" with no colour or size at (60, 0).
const char* const kPinout =
    "{connectors: {id: 'J1', pos: [0, 0], size: [100, 50], sections: {id: 'A', pos: [10, 10],"
    " pin_offset: [0, 0], pins: [{id: '1', pos: [0, 0], size: [20, 20], shape: 'rect',"
    " wire: {colour: '#FF0000'}}, {id: '2', pos: [60, 0]}],"
    " diagram: {shape: 'rect', pos: [-10, -10], size: [100, 50], stroke_width: 1}}},"
    " default_pin: {size: [20, 20], shape: 'rect'}}";

// The view sits in a real frame on a session without a pinout, and loadPinout() brings one in.
// Pixel tests paint into the fixture's canvas through draw(), so they choose the size freely,
// whatever size the window has.
class PinoutViewTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "pinout", wxPoint(20, 20), wxSize(600, 400));
        view = new txcore::PinoutView(frame);
        view->setSession(session.get());
        frame->Show();
    }
    void TearDown() override
    {
        // The windows go before the session's own teardown. wxWidgets defers the deletion of a
        // top-level frame, so the events are pumped to let it happen while the base fixture is
        // still up.
        frame->DestroyChildren();
        frame->Destroy();
        korr::testing::pumpEvents();
        SessionTest::TearDown();
    }
    // A calibration whose extension holds the pinout.
    void loadPinout()
    {
        // The extension is built from the text in kPinout and checked before the calibration is
        // attached. A mistake in that text therefore fails here, not later as a missing pinout.
        // The view follows the new calibration once events are pumped.
        auto calibration = std::make_shared<vellora::Calibration>(*vdf);
        calibration->setExtensionSources({vellora::ExtensionFileSource::restore(
            vellora::ExtensionFileSource::idForPath(String("/cal/pins.korredx")), kPinout,
            String("/cal/pins.korredx"))});
        calibration->rebuildExtension();
        ASSERT_NE(calibration->ecuDefExtension(), nullptr);
        ASSERT_TRUE(calibration->ecuDefExtension()->messages().ok);
        ecu->attachCalibration(calibration);
        korr::testing::pumpEvents();
    }
    // The returned canvas is the fixture's own and the next call paints over it, so a pixel to be
    // compared across two drawings has to be copied.
    gw::AggCanvas& draw(int width, int height)
    {
        canvas.resize(width, height);
        view->paintConnectors(canvas);
        return canvas;
    }
    static bool isBackground(const agg::rgba8& pixel)
    {
        // The background is the system's window colour, not a fixed white, so the check holds
        // under a dark theme too.
        const wxColour w = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        return pixel.r == w.Red() && pixel.g == w.Green() && pixel.b == w.Blue();
    }

    wxFrame* frame = nullptr;
    txcore::PinoutView* view = nullptr;
    gw::AggCanvas canvas;
};

TEST_F(PinoutViewTest, ShowsTheNoticeUntilACalibrationBringsAPinout)
{
    EXPECT_FALSE(view->showsPinout());
    EXPECT_TRUE(view->notice()->IsShown());
    loadPinout();
    EXPECT_TRUE(view->showsPinout());
    EXPECT_FALSE(view->notice()->IsShown());
    EXPECT_EQ(2, view->model().rowCount());

    // A calibration without an extension replaces the first one, and the pinout has to go with it.
    auto plain = std::make_shared<vellora::Calibration>(*vdf);
    ecu->attachCalibration(plain);
    korr::testing::pumpEvents();
    EXPECT_FALSE(view->showsPinout());

    // An extension file imported into the calibration it shows: the pinout
    // comes with it, and goes when the file is removed.
    plain->setExtensionSources({vellora::ExtensionFileSource::restore(
        vellora::ExtensionFileSource::idForPath(String("/cal/pins.korredx")), kPinout,
        String("/cal/pins.korredx"))});
    // Unlike loadPinout(), the test does not call rebuildExtension() here. For a calibration
    // already attached, setting the sources and pumping events must be enough, both to bring the
    // pinout and to remove it.
    korr::testing::pumpEvents();
    EXPECT_TRUE(view->showsPinout());
    EXPECT_EQ(2, view->model().rowCount());
    plain->setExtensionSources({});
    korr::testing::pumpEvents();
    EXPECT_FALSE(view->showsPinout());
}

// The 100 x 50 box in 10-pixel margins: a wide panel scales by its height
// and centres across; a tall one scales by its width and centres down.
TEST_F(PinoutViewTest, FitsTheDrawingByTheShorterSideAndCentresIt)
{
    loadPinout();
    // The margin in pixels of this display: 10 at 100 %, 15 at 150 %. It is added to both sides of
    // the panel sizes below, so the room left for the drawing is a round figure at any scale.
    const int m = gw::dpiPercent(view->drawing()) * 10 / 100;
    struct Case
    {
        int width, height;
        // The red pin's centre, model (20, 20) of the box.
        double k, x0, y0;
    };
    // First case: 400 x 100 of room allows a factor of 4 across but 2 down, so 2 is taken. The box
    // becomes 200 wide and the 200 left over put 100 on each side. Second case: 200 x 400 allows 2
    // across and 8 down, so 2 again. The box is 100 high and 300 left over put 150 above it.
    const Case cases[] = {
        {400 + 2 * m, 100 + 2 * m, 2.0, m + 100.0, double(m)},
        {200 + 2 * m, 400 + 2 * m, 2.0, double(m), m + 150.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        gw::AggCanvas& drawn = draw(c.width, c.height);
        // The section starts at (10, 10) and the pin is 20 x 20, so its centre is (20, 20) in the
        // box. In the first case that is 40 pixels right of m + 100 and 40 below m.
        const int px = int(c.x0 + 20 * c.k), py = int(c.y0 + 20 * c.k);
        EXPECT_EQ(255, drawn.pixel(px, py).r);
        EXPECT_EQ(0, drawn.pixel(px, py).g);
        EXPECT_TRUE(isBackground(drawn.pixel(int(c.x0) - 3, py))) << "left of the box";
    }
}

TEST_F(PinoutViewTest, APanelSmallerThanItsMarginsDrawsOnlyTheBackground)
{
    loadPinout();
    const int m = gw::dpiPercent(view->drawing()) * 10 / 100;
    // The three sides leave exactly no room, less than none, and a panel smaller than one margin.
    // A factor worked out from these would be zero or negative, so nothing may be drawn.
    for (const int side : {2 * m, 2 * m - 1, 1}) {
        SCOPED_TRACE(side);
        gw::AggCanvas& drawn = draw(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                ASSERT_TRUE(isBackground(drawn.pixel(x, y))) << x << "," << y;
    }
}

TEST_F(PinoutViewTest, SelectedRowsHighlightTheirPins)
{
    loadPinout();
    const wxColour h = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const int m = gw::dpiPercent(view->drawing()) * 10 / 100;
    // With 200 x 100 of room the factor is exactly 2 and nothing is left over to centre, so model
    // x lands at m + 2x. The row m + 40 is model y 20, the middle of both pins. Each call paints
    // anew and so shows the current highlighting.
    const auto colourAt = [&](double modelX) {
        return draw(200 + 2 * m, 100 + 2 * m).pixel(int(m + modelX * 2), m + 40);
    };
    // Unselected: red, and the default fill for the pin without a colour.
    EXPECT_EQ(255, colourAt(20).r);
    // Pin "2" starts at 10 + 60 = 70 and takes its 20 x 20 size from default_pin, which puts its
    // centre at 80.
    const agg::rgba8 plain = colourAt(80);
    EXPECT_EQ(160, plain.r);

    korr::ModelSelection both;
    for (int row = 0; row < 2; ++row)
        both.select(view->grid()->model()->index(row, 0));
    view->grid()->setSelection(both);
    // The handler is called by hand after the selection is set, so the test does not rely on the
    // grid reporting a selection made in code.
    view->onSelectionChanged();
    EXPECT_EQ(2u, view->highlighted().size());
    for (double x : {20.0, 80.0}) {
        const agg::rgba8 pixel = colourAt(x);
        EXPECT_EQ(h.Red(), pixel.r);
        EXPECT_EQ(h.Blue(), pixel.b);
    }

    // An empty selection must give the pins their own colours back, not leave the last highlight.
    view->grid()->setSelection(korr::ModelSelection());
    view->onSelectionChanged();
    EXPECT_TRUE(view->highlighted().empty());
    EXPECT_EQ(255, colourAt(20).r);
}

TEST_F(PinoutViewTest, TheSplitterPositionIsKeptInDp)
{
    loadPinout();
    view->setSplitDp(150);
    // The splitter sits on whole pixels, so the position read back may be off by up to one. One
    // pixel is 100 / percent dp, about 0.67 at 150 %.
    EXPECT_NEAR(150, view->splitDp(), 100.0 / gw::dpiPercent(view));
}

// Pictures of the notice and of the table beside the drawing with a pin
// selected, light and dark, at 100 and 150 %.
TEST_F(PinoutViewTest, Pictures)
{
    // wxWidgets does not register the PNG handler by itself, and SaveFile needs it. wxImage owns
    // the handler once it is added.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const auto save = [](wxWindow* window, const std::string& name) {
        korr::testing::settle();
        wxBitmap shot;
        gw::renderWindowToBitmap(window, shot, 24);
        EXPECT_TRUE(shot.ConvertToImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                                   wxBITMAP_TYPE_PNG))
            << name;
    };
    // The notice is pictured first, because nothing takes the pinout away again after
    // loadPinout(). The loops give eight files, from pinout_notice_light_100.png to
    // pinout_dark_150.png.
    for (const bool loaded : {false, true}) {
        if (loaded)
            loadPinout();
        for (const int scale : {100, 150})
            for (const int mode : {0, 1}) {
                // Theme and scale last for one turn of the loop. They are set before the size is
                // worked out and the view is made, so both follow them.
                korr::testing::ThemeScope theme(mode);
                korr::testing::DisplayScale display(scale);
                frame->SetClientSize(gw::scaleByDpi(frame, 560, 260));
                // Made at the scale it is pictured at.
                auto* shown = new txcore::PinoutView(frame);
                shown->setSession(session.get());
                shown->SetSize(gw::scaleByDpi(frame, 560, 260));
                shown->setSplitDp(330);
                shown->Layout();
                if (loaded) {
                    korr::ModelSelection one;
                    one.select(shown->grid()->model()->index(0, 0));
                    shown->grid()->setSelection(one);
                    shown->onSelectionChanged();
                }
                save(shown, std::string(loaded ? "pinout_" : "pinout_notice_") +
                                (mode ? "dark_" : "light_") + std::to_string(scale) + ".png");
                // Removes this view before the next is made, so that they do not pile up in the
                // frame.
                shown->Destroy();
            }
    }
}

} // namespace pinouttest
