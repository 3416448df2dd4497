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
// Link 0,74,255 and hover 170,0,0; in the dark theme 122,192,255 and
// 241,241,241.
HyperlinkColours hyperlinkColours(bool darkTheme);

class Hyperlink : public wxGenericHyperlinkCtrl, public GuardedObject
{
public:
    // Window name "hyperlink"; colours of the current theme.
    Hyperlink(wxWindow* parent, const wxString& label, const wxString& url);
    ~Hyperlink() override;

    Signal<> clicked;

private:
    void onLink(wxHyperlinkEvent& event);
};

} // namespace korr::gui::wx
