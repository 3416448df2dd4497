/*
 * Builds the stacked arrow pair and gives spin fields their sizes, layout and frame. The native
 * spin button is measured once, and spinArrowMetrics turns that measure and the DPI into column,
 * field and glyph sizes. A SpinButton takes these metrics at construction, and layOutSpinField
 * reads them back from it to set the field's minimum size, so the arrows must exist before the
 * field is laid out. Arrow images come from a cache shared within the process.
 */
#include "gui/widgets/SpinButton.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Button.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/renderer.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace korr::gui::wx {
namespace {

// An arrow button that takes the focus only when its spin button lets it.
class ArrowButton : public Button
{
public:
    ArrowButton(wxWindow* parent, const wxBitmapBundle& image)
        : Button(parent, image, wxID_ANY, wxBU_EXACTFIT)
    {}

    bool AcceptsFocus() const override { return focusable; }
    // The flag can only take focus away: with it set, the base button still decides about the
    // keyboard.
    bool AcceptsFocusFromKeyboard() const override
    {
        return focusable && Button::AcceptsFocusFromKeyboard();
    }

    // Written by SpinButton::setFocusMode and read by both focus queries above.
    bool focusable = true;
};

// The arrow triangles of the 10 by 5 box: up "M 8,4 H 2 L 5,1 Z", down
// "M 2,1 H 8 L 5,4 Z", filled by scan lines at the given scale (percent).
wxBitmap arrowBitmap(bool up, int percent, const wxColour& colour)
{
    // At 100 percent the up arrow fills 0, 2, 4, 6 and 0 pixels in its five rows. The lower bound
    // of 1 keeps the image valid at tiny scales.
    const int width = std::max(1, 10 * percent / 100);
    const int height = std::max(1, 5 * percent / 100);
    wxImage image(width, height);
    image.InitAlpha();
    const double scale = percent / 100.0;
    for (int y = 0; y < height; ++y) {
        // Box coordinates of the pixel row's centre.
        const double by = (y + 0.5) / scale;
        // Half width of the triangle at that height: 0 at the apex (y = 1 up,
        // 4 down), 3 at the base.
        const double depth = up ? by - 1.0 : 4.0 - by;
        // The sides slope one pixel across for one down, so the distance from the apex is also the
        // half width. -1 marks a row outside the triangle.
        const double half = (depth >= 0 && depth <= 3) ? depth : -1;
        for (int x = 0; x < width; ++x) {
            const double bx = (x + 0.5) / scale;
            const bool inside = half >= 0 && std::abs(bx - 5.0) <= half;
            // Each pixel gets the colour; the alpha alone draws the shape.
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            image.SetAlpha(x, y, inside ? 255 : 0);
        }
    }
    return wxBitmap(image);
}

// Built once per glyph scale and colour (the button text colour of the
// theme in force) and shared by every spin button.
const wxBitmapBundle& arrowIcon(bool up, int percent)
{
    // References into a std::map survive later insertions, so the returned bundle stays valid.
    // With the colour in the key, a theme change leads to new entries instead of stale arrows.
    static std::map<std::tuple<int, bool, std::uint32_t>, wxBitmapBundle> icons;
    const wxColour colour = systemColour(18);
    const auto key = std::make_tuple(percent, up, std::uint32_t(colour.GetRGB()));
    auto found = icons.find(key);
    if (found == icons.end())
        found = icons.emplace(key, wxBitmapBundle(arrowBitmap(up, percent, colour))).first;
    return found->second;
}

} // namespace

SpinArrowMetrics spinArrowMetrics(const wxSize& nativeSpinButton, int dpiPercent)
{
    const int percent = dpiPercent > 0 ? dpiPercent : 100;
    SpinArrowMetrics metrics;
    // The native width covers two buttons side by side, hence the half. A native size of 60 by 34
    // at 100 percent gives a column of 30 and a field height of 34; an unknown size at 150 percent
    // gives the floors, 24 and 36.
    metrics.columnWidth = std::max(nativeSpinButton.x / 2, 16 * percent / 100);
    metrics.fieldHeight = std::max(nativeSpinButton.y, 24 * percent / 100);
    metrics.arrowHeight = 10 * percent / 100;
    // Multiplied before dividing, since 5 / 3 alone is 1 in integers. 100 gives 166, whose image
    // is 16 pixels wide, the same as the column's floor.
    metrics.glyphPercent = percent * 5 / 3;
    return metrics;
}

wxSize nativeSpinButtonSize(wxWindow* parent)
{
    static wxSize measured;
    static bool done = false;
    // Without a parent nothing is marked done, so a later call with one can still measure. A
    // failed Create does count as done and leaves the size at zero, which selects the floors.
    if (!done && parent) {
        // GTK's own spin button, never shown: its preferred size is what
        // GTK gives its two buttons.
        auto* probe = new wxSpinButton();
        // Hidden between construction and Create, so that the window never appears on the screen.
        probe->Hide();
        if (probe->Create(parent, wxID_ANY))
            measured = probe->GetBestSize();
        delete probe;
        done = true;
    }
    return measured;
}

SpinArrowMetrics spinArrowMetricsFor(wxWindow* window)
{
    return spinArrowMetrics(nativeSpinButtonSize(window), dpiPercent(window));
}

int spinFieldInset(int dpiPercent)
{
    // At least one pixel, as 2 * 40 / 100 would round down to 0.
    return std::max(1, 2 * dpiPercent / 100);
}

void paintSpinFieldFrame(wxWindow& field, wxDC& dc, bool focused)
{
    const wxRect area(wxPoint(0, 0), field.GetClientSize());
    if (area.IsEmpty())
        return;
    if (!isCustomTheme()) {
        int flags = field.IsEnabled() ? 0 : int(wxCONTROL_DISABLED);
        if (focused)
            flags |= wxCONTROL_FOCUSED;
        wxRendererNative::Get().DrawTextCtrl(&field, dc, area, flags);
        return;
    }
    // The brush fills the whole area, so this draws the field's background as well as its line.
    dc.SetBrush(wxBrush(field.GetBackgroundColour()));
    dc.SetPen(wxPen(systemColour(16), 1));
    dc.DrawRectangle(area);
}

wxSize spinFieldMinSize(const SpinArrowMetrics& metrics, int textWidth, int dpiPercent, bool framed)
{
    const int percent = dpiPercent > 0 ? dpiPercent : 100;
    const int inset = framed ? spinFieldInset(percent) : 0;
    // The three insets lie left of the text, between text and arrows, and right of the arrows. A
    // framed text of 64 at 100 percent with the floor sizes needs 64 + 16 + 6 = 86 by 24 pixels.
    return wxSize(textWidth * percent / 100 + metrics.columnWidth + 3 * inset, metrics.fieldHeight);
}

void layOutSpinField(wxWindow* field, wxWindow* edit, SpinButton* arrows, bool framed,
                     int textWidth)
{
    const int percent = dpiPercent(field);
    const int inset = framed ? spinFieldInset(percent) : 0;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(edit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, inset);
    row->Add(arrows, 0, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(row, 1, wxEXPAND | wxALL, inset);
    // The field takes over the outer sizer, which in turn owns the row.
    field->SetSizer(outer);
    field->SetMinSize(spinFieldMinSize(arrows->metrics(), textWidth, percent, framed));
}

// The Panel base is complete when metrics_ is initialised, so this window can already serve as
// parent for the measuring.
SpinButton::SpinButton(wxWindow* parent, long style)
    : Panel(parent, style), metrics_(spinArrowMetricsFor(this))
{
    // Both buttons must be ArrowButtons: the members hold them as plain Button pointers, and
    // setFocusMode casts them back unchecked.
    auto* up = new ArrowButton(this, arrowIcon(true, metrics_.glyphPercent));
    auto* down = new ArrowButton(this, arrowIcon(false, metrics_.glyphPercent));
    up_ = up;
    down_ = down;
    const wxSize minimum(metrics_.columnWidth, metrics_.arrowHeight);
    up_->SetMinSize(minimum);
    down_->SetMinSize(minimum);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Equal proportions share the height evenly between the arrows.
    column->Add(up_, 1, wxEXPAND);
    column->Add(down_, 1, wxEXPAND);
    SetSizer(column);
    up_->clicked.connect(this, &SpinButton::up);
    down_->clicked.connect(this, &SpinButton::down);
}

void SpinButton::setFocusMode(int mode)
{
    if (mode == -1)
        mode = 0;
    focusMode_ = mode;
    static_cast<ArrowButton*>(up_)->focusable = mode == 0;
    static_cast<ArrowButton*>(down_)->focusable = mode == 0;
}

} // namespace korr::gui::wx
