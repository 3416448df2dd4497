#include "gui/widgets/FileDialog.h"

#include <wx/utils.h>

namespace korr::gui::wx {

FileDialog::FileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDirectory,
                       const wxString& defaultFile, const wxString& wildcard, long style,
                       const wxString& name)
    : wxFileDialog(parent, message, defaultDirectory, defaultFile, wildcard, style,
                   wxDefaultPosition, wxDefaultSize, name)
{
    // The GTK dialog names itself "filedialog" whatever it is given.
    SetName(name);
}

int FileDialog::ShowModal()
{
    // The disabler skips one window: the parent, which the modal loop
    // handles itself (the frame of a parent that is a child window). It
    // remembers what it disabled and enables only that.
    wxWindow* parent = GetParent();
    wxWindowDisabler disabler(parent ? wxGetTopLevelParent(parent) : nullptr);
    return wxFileDialog::ShowModal();
}

} // namespace korr::gui::wx
