/*
 * Empties a text field before setting its hint, which shows only while the value is empty.
 */
#include "gui/controls/MixedValues.h"

#include "core/foundation/base/String.h"

#include <wx/textentry.h>

namespace korr::gui::wx {

void showMultipleHint(wxTextEntry& field)
{
    field.ChangeValue(wxString());
    field.SetHint(wxString(multipleValuesText()));
}

} // namespace korr::gui::wx
