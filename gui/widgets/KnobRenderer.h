#pragma once
// korr::gui::gfx::KnobRenderer: what paints a Knob. A renderer is reference
// counted (a knob holds one, several knobs may share one); attach() makes it
// the draw routine of the knob's canvas, updateColours() takes the colours it
// derives from a window. Main thread only, like the knob.
#include "core/foundation/base/GuardedObject.h"

class wxWindow;

namespace korr::gui::wx {
class Canvas;
class Knob;
} // namespace korr::gui::wx

namespace korr::gui::gfx {

class KnobRenderer : public RCObject
{
public:
    // Remembers the knob and makes this renderer the canvas's draw routine
    // on the knob's window; then updateColours(knob).
    virtual void attach(wx::Canvas& canvas, wx::Knob* knob) = 0;
    virtual void updateColours(wxWindow* window) = 0;
};

} // namespace korr::gui::gfx
