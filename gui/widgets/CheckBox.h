#pragma once
// korr::gui::wx::CheckBox: the toolkit's check box (text, value, tool tip as
// the GUI library's). A click by the user emits `toggled` with the new value;
// SetValue from code emits nothing. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <wx/checkbox.h>

namespace korr::gui::wx {

class CheckBox : public wxCheckBox, public GuardedObject
{
public:
    CheckBox(wxWindow* parent, const String& text, long style = 0, wxWindowID id = wxID_ANY);

    Signal<bool> toggled;
};

} // namespace korr::gui::wx
