#pragma once
// korr::gui::wx::SplitterHint: the translucent black bar that shows where a
// dragged splitter sash will land. A borderless tool frame floating on its
// parent, never in the task bar and never taking the focus; half
// transparent where the platform can blend windows. Main thread only.
#include <wx/frame.h>

namespace korr::gui::wx {

class SplitterHint : public wxFrame
{
public:
    // The rectangle is in screen coordinates. Window name "SplitterHint"
    // unless another is given.
    SplitterHint(wxWindow* parent, int x, int y, int width, int height,
                 const wxString& name = "SplitterHint");

    // A plain top-level show: no activation.
    bool Show(bool show = true) override;
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
};

} // namespace korr::gui::wx
