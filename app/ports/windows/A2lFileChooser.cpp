#include "app/ports/windows/A2lFileChooser.h"

#include <wx/filedlg.h>

namespace txcore {

A2lFileChooser a2lFileDialogChooser(wxWindow* parent)
{
    return [parent](const korr::String& folder) -> std::optional<korr::String> {
        wxFileDialog dialog(parent, korr::translate(L"Open A2L file"), folder, wxString(),
                            korr::translate(L"A2L Files *.a2l|*.a2l"),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK)
            return std::nullopt;
        return korr::String(dialog.GetPath());
    };
}

} // namespace txcore
