#pragma once
// korr::gui::wx::TextEdit: the toolkit's single-line text field. With the
// enter-processing style (wxTE_PROCESS_ENTER) the Enter key commits the
// typed text: `entered` and then `committed` are emitted with it. Code may
// commit on request (commit) and replace the shown text without committing
// (setText). Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <wx/textctrl.h>

namespace korr::gui::wx {

class TextEdit : public wxTextCtrl, public GuardedObject
{
public:
    TextEdit(wxWindow* parent, const String& text, long style = 0, wxWindowID id = wxID_ANY);

    // Shows the text; emits nothing.
    void setText(const String& text);
    // Emits `entered` and `committed` with the current text.
    void commit();

    Signal<const String&> entered;
    Signal<const String&> committed;
};

} // namespace korr::gui::wx
