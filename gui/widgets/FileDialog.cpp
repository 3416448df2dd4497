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

String FileDialog::pathText(const wxString& path)
{
    // The toolkit's file name conversion maps a byte b that is no UTF-8 to
    // U+100000 + b; the program's paths carry it as U+DC00 + b.
    constexpr wxUint32 kPrivateBytes = 0x100000;
    std::wstring text;
    text.reserve(path.length());
    for (const wxUniChar c : path) {
        const wxUint32 code = c.GetValue();
        if (code >= kPrivateBytes + 0x80 && code <= kPrivateBytes + 0xFF)
            text.push_back(wchar_t(0xDC00 + (code - kPrivateBytes)));
        else
            text.push_back(wchar_t(code));
    }
    return String(text);
}

String FileDialog::path() const
{
    return pathText(GetPath());
}

std::vector<String> FileDialog::paths() const
{
    wxArrayString chosen;
    GetPaths(chosen);
    std::vector<String> out;
    for (const wxString& one : chosen)
        out.push_back(pathText(one));
    return out;
}

} // namespace korr::gui::wx
