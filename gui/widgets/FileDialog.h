#pragma once
// korr::gui::wx::FileDialog: the program's file chooser. While it is shown,
// every other top-level window of the application but the dialog's parent is
// disabled, so that floating tool windows and other frames cannot be used
// behind it; afterwards exactly the windows it disabled are enabled again
// (one that was disabled before stays disabled). The parent is left to the
// GUI library's modal loop.
//
// One dialog per prompt: create it, ShowModal, read the choice, delete it.
// path() and paths() give the choice byte for byte: the toolkit decodes a
// file name that is no UTF-8 into private-use characters, which become the
// program's path form of those bytes again (U+DC80-U+DCFF), so the file
// chosen is the file opened. Main thread only.
#include "core/foundation/base/String.h"

#include <vector>
#include <wx/filedlg.h>

namespace korr::gui::wx {

class FileDialog : public wxFileDialog
{
public:
    // The file browse edit passes the name "filedlg".
    FileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDirectory,
               const wxString& defaultFile, const wxString& wildcard, long style,
               const wxString& name = "filedlg");

    // wxID_OK when the user chose, else wxID_CANCEL.
    int ShowModal() override;

    String path() const;
    std::vector<String> paths() const;
    // A path as the toolkit's file name conversion gave it, in the
    // program's path form.
    static String pathText(const wxString& path);
};

} // namespace korr::gui::wx
