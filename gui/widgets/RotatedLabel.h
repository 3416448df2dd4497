#pragma once
// korr::gui::wx::RotatedLabel: a text turned by 0, 90, 180 or 270 degrees
// counter-clockwise (axis titles of grids and charts), drawn in a colour that
// follows a smart colour (black at first; the grey-text system colour while
// disabled) over the parent's background. It takes no focus. Its best size is
// the text's extent, width and height swapped when upright, plus an
// allowance for its border: static or simple 2, raised or theme 6, sunken 4,
// none 0; another border style is reported as "unknown border style" and
// counts 0. A label without a valid font measures with the default GUI font.
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/IColourObserver.h"
#include "core/foundation/ui/SmartColour.h"

#include <wx/control.h>

class wxPaintEvent;

namespace korr::gui::wx {

class RotatedLabel : public wxControl, public GuardedObject, public IColourObserver
{
public:
    RotatedLabel(wxWindow* parent, const String& text);
    ~RotatedLabel() override;

    // Reading upwards: 90 degrees.
    void setVertical() { setAngle(90); }
    // 0, 90, 180 or 270; other angles are ignored.
    void setAngle(int degrees);
    int angle() const { return angle_; }

    // Follows the colour's source.
    void setTextColour(const SmartColour& colour);
    const SmartColour& textColour() const { return textColour_; }

    void SetLabel(const wxString& text) override;
    wxString GetLabel() const override { return text_; }
    bool SetFont(const wxFont& font) override;
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
    bool HasTransparentBackground() override { return true; }

    // The start point of the rotated text in a client area of `size`.
    static wxPoint textOrigin(int angle, wxSize size);
    // The border allowance of a wxBORDER_ style; -1 for an unknown one.
    static int borderAllowance(wxBorder border);

    // IColourObserver
    void onColourChanged(IColourSource* source) override;
    void onColourSourceReplaced(IColourSource* old, IColourSource* replacement) override;

protected:
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void takeNewSize();
    void onPaint(wxPaintEvent& event);

    String text_;
    int angle_ = 0;
    SmartColour textColour_;
};

} // namespace korr::gui::wx
