#pragma once
// korr::gui::wx::Hyperlink: the GUI library's generic hyperlink in the
// toolkit's colours (a visited link keeps the link colour) with a click
// signal. While anything listens to `clicked`, a click emits it and the URL
// is not opened; without listeners the link opens its URL in the default
// browser as the GUI library's does. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <wx/colour.h>
#include <wx/hyperlink.h>

namespace korr::gui::wx {

struct HyperlinkColours
{
    wxColour link;
    wxColour hover;
};
// Chosen against the surface the link is drawn on, not the theme setting:
// link 0,74,255 and hover 170,0,0 on a light surface; the dark theme's
// 122,192,255 and 241,241,241 on a surface the light link reads on better
// (readableColourOn of the two link colours).
HyperlinkColours hyperlinkColours(const wxColour& surface);

class Hyperlink : public wxGenericHyperlinkCtrl, public GuardedObject
{
public:
    // Window name "hyperlink"; the colours of the parent's surface
    // (surfaceColour), looked at again whenever the link paints, so that a
    // surface changed later (a theme, a task look) keeps the link readable.
    Hyperlink(wxWindow* parent, const wxString& label, const wxString& url);
    ~Hyperlink() override;

    Signal<> clicked;

private:
    void onLink(wxHyperlinkEvent& event);
    void onPaint(wxPaintEvent& event);
    void applyColours();
};

} // namespace korr::gui::wx
