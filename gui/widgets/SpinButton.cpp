#include "gui/widgets/SpinButton.h"

#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Button.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>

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
    bool AcceptsFocusFromKeyboard() const override
    {
        return focusable && Button::AcceptsFocusFromKeyboard();
    }

    bool focusable = true;
};

// The arrow triangles of the 10 by 5 box: up "M 8,4 H 2 L 5,1 Z", down
// "M 2,1 H 8 L 5,4 Z", filled by scan lines at the given scale (percent).
wxBitmap arrowBitmap(bool up, int percent, const wxColour& colour)
{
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
        const double half = (depth >= 0 && depth <= 3) ? depth : -1;
        for (int x = 0; x < width; ++x) {
            const double bx = (x + 0.5) / scale;
            const bool inside = half >= 0 && std::abs(bx - 5.0) <= half;
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            image.SetAlpha(x, y, inside ? 255 : 0);
        }
    }
    return wxBitmap(image);
}

// Built once per process and shared by every spin button.
const wxBitmapBundle& arrowIcon(bool up)
{
    static const wxBitmapBundle icons[2] = {
        wxBitmapBundle(arrowBitmap(false, screenDpiPercent(), systemColour(18))),
        wxBitmapBundle(arrowBitmap(true, screenDpiPercent(), systemColour(18)))};
    return icons[up ? 1 : 0];
}

} // namespace

SpinButton::SpinButton(wxWindow* parent, long style) : Panel(parent, style)
{
    auto* up = new ArrowButton(this, arrowIcon(true));
    auto* down = new ArrowButton(this, arrowIcon(false));
    up_ = up;
    down_ = down;
    const wxSize minimum = scaleByDpi(this, 16, 5);
    up_->SetMinSize(minimum);
    down_->SetMinSize(minimum);
    auto* column = new wxBoxSizer(wxVERTICAL);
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
