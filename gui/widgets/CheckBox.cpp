#include "gui/widgets/CheckBox.h"

namespace korr::gui::wx {

CheckBox::CheckBox(wxWindow* parent, const String& text, long style, wxWindowID id)
    : wxCheckBox(parent, id, text, wxDefaultPosition, wxDefaultSize, style)
{
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        GuardedPtr<CheckBox> self(this);
        toggled.emit(event.IsChecked());
        if (self)
            event.Skip();
    });
}

} // namespace korr::gui::wx
