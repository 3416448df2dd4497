// A screenshot of the number fields for a reviewer: spin boxes of integers
// and reals, the generic spin control, the hexadecimal option and the slider
// row, written into the build tree (screenshots/spin-boxes.png). The arrow
// glyphs are checked: triangles pointing up and down.
#include "gui/widgets/Button.h"
#include "gui/widgets/SliderWithValueAndUnits.h"
#include "gui/widgets/SpinBox.h"
#include "gui/widgets/SpinBoxDouble.h"
#include "gui/widgets/SpinButton.h"
#include "gui/widgets/SpinCtrlGenericBase.h"
#include "gui/widgets/UIntEditWithHexOption.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class ShownSpin : public SpinCtrlGenericBase
{
public:
    void notifyValueChanged() override {}
};

} // namespace

TEST(SpinScreenshotTest, NumberFields)
{
    wxInitAllImageHandlers();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "number fields");
    auto* panel = new wxPanel(frame);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* box = new SpinBox(panel, 0, 100, 42, wxBORDER_THEME);
    auto* real = new SpinBoxDouble(panel, 0, 1000, 3.5, 0.5);
    auto* hex = new UIntEditWithHexOption(panel, 255, 0);
    hex->setHexWidth(4);
    hex->setHex(true);
    auto* spin = new ShownSpin;
    spin->Create(panel, "12.5", 0, 100, 0, 0.5);
    SliderWithValueAndUnits row;
    column->Add(box, 0, wxALL, 6);
    column->Add(real, 0, wxALL, 6);
    column->Add(spin, 0, wxALL | wxEXPAND, 6);
    column->Add(hex, 0, wxALL | wxEXPAND, 6);
    column->Add(row.create(panel, 30, 0, 100, "px", -1), 0, wxALL | wxEXPAND, 6);
    panel->SetSizer(column);
    column->SetSizeHints(frame);
    frame->SetSize(wxSize(320, frame->GetSize().y));
    frame->Move(20, 20);
    frame->Show();
    wxTheApp->Yield(true);

    for (bool up : {true, false}) {
        SCOPED_TRACE(up);
        Button* button = up ? box->spinButton()->upButton() : box->spinButton()->downButton();
        const wxImage glyph = button->GetBitmapLabel().ConvertToImage();
        ASSERT_TRUE(glyph.HasAlpha());
        const int apex = glyph.GetHeight() / 5;
        const int base = glyph.GetHeight() * 3 / 5;
        const int centre = glyph.GetWidth() / 2;
        // The apex row is narrow, the row near the base wide.
        EXPECT_EQ(glyph.GetAlpha(centre, up ? apex : glyph.GetHeight() - 1 - apex), 255);
        EXPECT_EQ(glyph.GetAlpha(glyph.GetWidth() / 4, up ? apex : glyph.GetHeight() - 1 - apex),
                  0);
        EXPECT_EQ(glyph.GetAlpha(glyph.GetWidth() / 4, up ? base : glyph.GetHeight() - 1 - base),
                  255);
    }

    wxBitmap shot;
    renderWindowToBitmap(panel, shot, 24);
    const wxImage image = shot.ConvertToImage();
    ASSERT_TRUE(image.IsOk());
    image.SaveFile(korr::testing::screenshotPath("spin-boxes.png").string(), wxBITMAP_TYPE_PNG);
    delete spin;
    frame->Destroy();
}
