#pragma once
// txcore::RubberHintFrame: the rubber band that a selection drag draws over
// a placed area. A borderless, shaped tool frame floating on the area's
// window, placed over that window's client area; its shape is the band
// alone, filled with the system highlight colour (system colour 13),
// translucent with alpha 159 where the window system can blend windows, and
// outlined by a black line one pixel wide. An empty band hides the frame (an
// empty shape would show the frame whole). Main thread only.
#include "app/docking/model/DockGeometry.h"

#include <wx/frame.h>

class wxPaintEvent;

namespace txcore {

class RubberHintFrame : public wxFrame
{
public:
    static constexpr int kAlpha = 159;

    explicit RubberHintFrame(wxWindow* parent);

    // The band in the frame's coordinates: the shape becomes exactly that
    // rectangle and the frame repaints at once.
    void setBand(const DockRect& band);
    const DockRect& band() const { return band_; }
    // kAlpha, or 255 where the window system cannot blend the frame.
    int alpha() const { return alpha_; }

private:
    void onPaint(wxPaintEvent& event);

    DockRect band_;
    int alpha_ = 255;
};

} // namespace txcore
