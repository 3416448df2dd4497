// The DPI functions through an installed resolution source (the virtual
// display has one resolution).
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

using namespace korr::gui::wx;

namespace {

class Dpi : public ::testing::Test
{
protected:
    void use(int dpi)
    {
        source.dpi = dpi;
        if (!installed)
            installed.emplace(&source);
    }
    void TearDown() override { installed.reset(); }

    korr::testing::FixedDpi source{96};
    std::optional<DpiSourceHook::Scope> installed;
};

TEST_F(Dpi, PercentagesDivideAsIntegers)
{
    struct Case
    {
        int ppi;
        int percent;
    };
    // 95 and 191 show the division: no rounding up.
    const Case cases[] = {{96, 100}, {120, 125}, {144, 150}, {192, 200},
                          {95, 98},  {191, 198}, {0, 100},   {-1, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ppi);
        EXPECT_EQ(dpiPercent(c.ppi), c.percent);
        use(c.ppi);
        EXPECT_EQ(screenDpiPercent(), c.percent);
        EXPECT_EQ(dpiPercent(static_cast<const wxWindow*>(nullptr)), c.percent);
    }
}

TEST_F(Dpi, ScalingOfSizesValuesAndReals)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "dpi");
    wxBitmap bitmap(4, 4, 24);
    wxMemoryDC dc(bitmap);
    struct Case
    {
        int dpi;
        wxSize size; // of (100, -1)
        int value;   // of 7
        double real; // of 2.5
    };
    const Case cases[] = {
        {96, wxSize(100, -1), 7, 2.5},
        {144, wxSize(150, -1), 10, 3.75}, // 7 × 150 / 100 = 10.5, truncated
        {120, wxSize(125, -1), 8, 3.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        use(c.dpi);
        EXPECT_EQ(windowDpi(frame), c.dpi);
        EXPECT_EQ(scaleByDpi(frame, 100, -1), c.size);
        EXPECT_EQ(scaleByDcDpi(dc, 100, -1), c.size);
        EXPECT_EQ(scaleByDpi(frame, -1, -1), wxSize(-1, -1));
        EXPECT_EQ(scaleByDpiValue(frame, 7), c.value);
        EXPECT_EQ(scaleByDcDpiValue(dc, 7), c.value);
        EXPECT_DOUBLE_EQ(scaleByDpiReal(frame, 2.5), c.real);
        EXPECT_DOUBLE_EQ(scaleByDcDpiReal(dc, 2.5), c.real);
    }
    dc.SelectObject(wxNullBitmap);
    frame->Destroy();
}

TEST(DpiUnscale, ZeroPercentCountsAsHundred)
{
    EXPECT_DOUBLE_EQ(unscaleByPercent(0, 50.0), 50.0);
    EXPECT_DOUBLE_EQ(unscaleByPercent(150, 75.0), 50.0);
    EXPECT_DOUBLE_EQ(unscaleByPercent(200, -3.0), -1.5);
}

// The only test of this program that asks for the default border, so its
// first use happens here.
TEST_F(Dpi, DefaultBorderIsWorkedOutOnceAndKept)
{
    use(144);
    EXPECT_EQ(defaultBorder(), 7); // 7.5 truncated
    use(96);
    EXPECT_EQ(defaultBorder(), 7);
    // What it would have been at 96 DPI.
    EXPECT_EQ(scaleByDpiValue(nullptr, 5), 5);
}

} // namespace
