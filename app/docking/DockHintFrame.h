#pragma once
// txcore::DockHintFrame: the translucent rectangle over the room a drop
// would take, shown by the drop tracker during a docking drag. A tool frame
// floating on the area's window, in the system highlight colour (system
// colour 13, following the theme); where the window system can make windows
// translucent it has alpha 159, else it shows opaque. It repaints itself
// whole at every idle event while it exists. Main thread only.
#include <wx/frame.h>

namespace txcore {

class DockHintFrame : public wxFrame
{
public:
    static constexpr int kAlpha = 159;

    explicit DockHintFrame(wxWindow* parent);

    // The alpha the frame was given: kAlpha, or 255 when the window system
    // cannot make it translucent.
    int alpha() const { return alpha_; }

private:
    int alpha_ = 255;
};

} // namespace txcore
