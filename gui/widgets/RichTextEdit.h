#pragma once
// korr::gui::wx::RichTextEdit: the toolkit's multi-line text control, window
// name "text". The style is the GUI library's text control style: 0x30
// (wxTE_MULTILINE | wxTE_READONLY) gives a multi-line read-only view, as the
// detail boxes use. Plain text in and out. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <wx/textctrl.h>

namespace korr::gui::wx {

class RichTextEdit : public wxTextCtrl, public GuardedObject
{
public:
    RichTextEdit(wxWindow* parent, const String& text, long style = wxTE_MULTILINE,
                 wxWindowID id = wxID_ANY);

    String text() const;
    void setText(const String& text);
};

} // namespace korr::gui::wx
