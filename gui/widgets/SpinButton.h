#pragma once
// korr::gui::wx::SpinButton: two arrow buttons stacked in a panel; a click
// on the upper one emits spun(+1), on the lower one spun(-1). Focus mode 0
// lets the buttons take the keyboard focus; any other mode keeps it away
// from them (-1 counts as 0). Main thread only.
//
// The arrows are sized after the platform's own spin button, so that the
// toolkit's spin fields and GTK's read alike side by side (spinArrowMetrics):
// the arrow column is as wide as one of GTK's spin buttons, a spin field as
// tall as GTK's spin button, each with a floor for a platform that reports
// less (16 pixels wide and 24 tall at 100 %, scaled with the DPI), and the
// glyph grows with the DPI from a triangle 10 pixels wide and 5 tall at
// 100 %. GTK's spin button is measured once per process, on a hidden one.
//
// Spin fields (SpinBox, SpinBoxDouble) draw a frame round their text and
// arrows: GTK's text-field frame in the native look, a one-pixel line in
// the border colour (system colour entry 16) on the field's background in a
// custom theme (paintSpinFieldFrame); their parts sit spinFieldInset pixels
// inside it.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Panel.h"

#include <wx/gdicmn.h>

class wxDC;

namespace korr::gui::wx {

class Button;
class SpinButton;

struct SpinArrowMetrics
{
    // Width of the arrow column.
    int columnWidth = 16;
    // Height of a spin field, frame included.
    int fieldHeight = 24;
    // The least height of one arrow button.
    int arrowHeight = 10;
    // Scale of the glyph in percent: 100 draws the triangle 6 by 3 pixels in
    // a 10 by 5 box.
    int glyphPercent = 166;
};

// The metrics at `dpiPercent` for a platform spin button whose preferred
// size is `nativeSpinButton` (two buttons side by side, as GTK draws it;
// zero or negative sizes count as unknown and leave the floors). Pure.
SpinArrowMetrics spinArrowMetrics(const wxSize& nativeSpinButton, int dpiPercent);

// The preferred size of GTK's spin button, measured once on a hidden one
// made on `parent` (any shown or hidden window); later calls answer the
// first measure.
wxSize nativeSpinButtonSize(wxWindow* parent);

// The metrics of spin fields on `window`.
SpinArrowMetrics spinArrowMetricsFor(wxWindow* window);

// How far inside a spin field's frame its text and arrows sit, in pixels.
int spinFieldInset(int dpiPercent);

// Draws the frame of a spin field over its whole client area (see above);
// `focused` draws the native frame in its focused state.
void paintSpinFieldFrame(wxWindow& field, wxDC& dc, bool focused);

// The least size of a spin field whose text takes at least `textWidth`
// pixels at 100 % (scaled by `dpiPercent`): the text, the arrow column and
// (with a frame) the inset on either side and between text and arrows, by
// the field's height. Pure.
wxSize spinFieldMinSize(const SpinArrowMetrics& metrics, int textWidth, int dpiPercent,
                        bool framed);

// Gives `field` a sizer that holds `edit` (centred on the field's height,
// taking the width left) and `arrows` (the whole height), inside the frame's
// inset and that far apart when `framed`, and makes spinFieldMinSize the
// field's minimum size.
void layOutSpinField(wxWindow* field, wxWindow* edit, SpinButton* arrows, bool framed,
                     int textWidth);

class SpinButton : public Panel
{
public:
    explicit SpinButton(wxWindow* parent, long style = 0);

    void setFocusMode(int mode);
    int focusMode() const { return focusMode_; }

    Button* upButton() const { return up_; }
    Button* downButton() const { return down_; }
    const SpinArrowMetrics& metrics() const { return metrics_; }

    Signal<int> spun;

private:
    void up() { spun(+1); }
    void down() { spun(-1); }

    Button* up_ = nullptr;
    Button* down_ = nullptr;
    int focusMode_ = 0;
    SpinArrowMetrics metrics_;
};

} // namespace korr::gui::wx
