// Screenshots of the number fields for a reviewer: spin boxes of integers
// and reals, the generic spin control (GTK's own arrows), the hexadecimal
// option and the slider row, in the light and the dark theme at 100 % and
// 150 %, written into the build tree (screenshots/spin-boxes[-dark][-150].png).
// The toolkit's spin fields are checked against GTK's: a frame round the
// field, arrows as wide as one of GTK's spin buttons and a field as tall as
// it, the parts inside the frame and apart, the glyphs triangles pointing
// up and down that read against their buttons.
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/IntEdit.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/SliderWithValueAndUnits.h"
#include "gui/widgets/SpinBox.h"
#include "gui/widgets/SpinBoxDouble.h"
#include "gui/widgets/SpinButton.h"
#include "gui/widgets/SpinCtrlGenericBase.h"
#include "gui/widgets/UIntEditWithHexOption.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class ShownSpin : public SpinCtrlGenericBase
{
public:
    void notifyValueChanged() override {}
};

wxColour pixel(const wxImage& image, wxPoint p)
{
    return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
}

// The arrow glyph: a triangle in the 10 by 5 box scaled to the bitmap, its
// apex at box row 1 (up) or 4 (down) and its base three box units either
// side of the centre.
void expectTriangle(const wxImage& glyph, bool up)
{
    ASSERT_TRUE(glyph.HasAlpha());
    const double scale = glyph.GetWidth() / 10.0;
    const auto at = [&](double bx, double by) {
        const int y = up ? int(by * scale) : glyph.GetHeight() - 1 - int(by * scale);
        return glyph.GetAlpha(int(bx * scale), y);
    };
    // Near the apex the triangle is narrow, near the base wide.
    EXPECT_EQ(at(5.0, 1.6), 255);
    EXPECT_EQ(at(3.0, 1.6), 0);
    EXPECT_EQ(at(2.8, 3.6), 255);
    EXPECT_EQ(at(1.0, 3.6), 0);
}

} // namespace

TEST(SpinScreenshotTest, NumberFields)
{
    wxInitAllImageHandlers();
    ProgramGraphicsScope graphics;
    for (const int scale : {100, 150})
        for (const int mode : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << scale << " % mode " << mode);
            korr::testing::ThemeScope theme(mode);
            korr::testing::FixedDpi dpi(96 * scale / 100);
            const DpiSourceHook::Scope fixedDpi(&dpi);
            auto* frame = new wxFrame(nullptr, wxID_ANY, "number fields");
            // At 150 % the GUI font grows with the DPI (at 100 % it stays the
            // platform's, as set by nobody).
            if (scale != 100)
                frame->SetFont(defaultGuiFont().Scaled(scale / 100.0f));
            auto* panel = new wxPanel(frame);
            panel->SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
            auto* column = new wxBoxSizer(wxVERTICAL);
            auto* box = new SpinBox(panel, 0, 100, 42, wxBORDER_THEME);
            auto* real = new SpinBoxDouble(panel, 0, 1000, 3.5, 0.5);
            auto* hex = new UIntEditWithHexOption(panel, 255, 0);
            hex->setHexWidth(4);
            hex->setHex(true);
            auto* spin = new ShownSpin;
            spin->Create(panel, "12.5", 0, 100, 0, 0.5);
            SliderWithValueAndUnits row;
            const int gap = 6 * scale / 100;
            column->Add(box, 0, wxALL, gap);
            column->Add(real, 0, wxALL, gap);
            column->Add(spin, 0, wxALL | wxEXPAND, gap);
            column->Add(hex, 0, wxALL | wxEXPAND, gap);
            column->Add(row.create(panel, 30, 0, 100, "px", -1), 0, wxALL | wxEXPAND, gap);
            panel->SetSizer(column);
            column->SetSizeHints(frame);
            frame->SetSize(wxSize(340 * scale / 100, frame->GetSize().y));
            frame->Move(20, 20);
            frame->Show();
            wxTheApp->Yield(true);
            // Native fields take their height once shown: fit again.
            frame->SetClientSize(340 * scale / 100, column->CalcMin().y);
            panel->Layout();
            // GTK takes the new sizes on its frame clock: until the panel and
            // the toolkit's fields have the heights they were laid out with, a
            // few turns running (GTK's own spin button keeps its larger one).
            korr::testing::settleSteady(
                [&] {
                    for (wxWindow* window :
                         {static_cast<wxWindow*>(panel), static_cast<wxWindow*>(box),
                          static_cast<wxWindow*>(real), static_cast<wxWindow*>(hex)})
                        if (!korr::testing::allocatedAsLaidOut(window))
                            return false;
                    return true;
                },
                3);

            wxBitmap shot;
            renderWindowToBitmap(panel, shot, 24);
            const wxImage image = shot.ConvertToImage();
            ASSERT_TRUE(image.IsOk());
            const std::string name = std::string("spin-boxes") + (mode ? "-dark" : "") +
                                     (scale == 100 ? "" : "-150") + ".png";
            image.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);

            const wxSize native = nativeSpinButtonSize(panel);
            for (Panel* field : {static_cast<Panel*>(box), static_cast<Panel*>(real)}) {
                SCOPED_TRACE(field == box ? "integers" : "reals");
                SpinButton* arrows = field == box ? box->spinButton() : real->spinButton();
                wxWindow* edit = field == box ? static_cast<wxWindow*>(box->edit())
                                              : static_cast<wxWindow*>(real->edit());
                // As wide as one of GTK's two buttons and as tall as GTK's
                // spin button, or the floors scaled.
                EXPECT_GE(arrows->GetSize().x, native.x / 2);
                EXPECT_GE(arrows->GetSize().x, 16 * scale / 100);
                EXPECT_GE(field->GetSize().y, native.y);
                EXPECT_GE(field->GetSize().y, 24 * scale / 100);
                // Text and arrows inside the frame and apart.
                const int inset = spinFieldInset(scale);
                const wxRect inner =
                    wxRect(wxPoint(0, 0), field->GetClientSize()).Deflate(inset, inset);
                EXPECT_TRUE(inner.Contains(edit->GetRect()));
                EXPECT_TRUE(inner.Contains(arrows->GetRect()));
                EXPECT_FALSE(edit->GetRect().Intersects(arrows->GetRect()));
                // The value's text fits its edit.
                wxClientDC dc(edit);
                dc.SetFont(edit->GetFont());
                const wxSize text = dc.GetTextExtent(edit->GetLabel().empty() ? wxString("1000")
                                                                              : edit->GetLabel());
                EXPECT_GE(edit->GetSize().x, text.x);
                EXPECT_GE(edit->GetSize().y, text.y);
                // The frame: a line of its own round the field.
                const wxPoint left = field->GetPosition() + wxPoint(0, field->GetSize().y / 2);
                const wxPoint outside = left - wxPoint(2, 0);
                if (mode == 1)
                    EXPECT_TRUE(korr::testing::nearColour(pixel(image, left), systemColour(16)));
                else
                    EXPECT_FALSE(
                        korr::testing::nearColour(pixel(image, left), pixel(image, outside), 8));

                for (const bool up : {true, false}) {
                    SCOPED_TRACE(up ? "up" : "down");
                    Button* button = up ? arrows->upButton() : arrows->downButton();
                    const wxImage glyph = button->GetBitmapLabel().ConvertToImage();
                    expectTriangle(glyph, up);
                    // The glyph grows with the DPI and fits its button.
                    EXPECT_GE(glyph.GetWidth(), 16 * scale / 100);
                    EXPECT_LE(glyph.GetWidth(), button->GetSize().x);
                    EXPECT_LE(glyph.GetHeight(), button->GetSize().y);
                    EXPECT_GE(button->GetSize().y, 10 * scale / 100);
                    // It reads against the button it is drawn on.
                    const wxRect on(button->GetScreenPosition() - panel->GetScreenPosition(),
                                    button->GetSize());
                    const wxColour face = pixel(image, on.GetTopLeft() + wxPoint(3, 3));
                    EXPECT_GE(
                        korr::testing::contrastRatio(
                            korr::testing::strongestAgainst(image, on.Deflate(2, 2), face), face),
                        3.0);
                }
            }
            delete spin;
            frame->Destroy();
            wxTheApp->ProcessIdle();
        }
}
