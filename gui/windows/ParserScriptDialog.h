#pragma once
// korr::gui::wx::ParserScriptDialog: a viewer of a description file that a
// parse reported on: a styled text control (window name "stcwindow") with
// C-like colouring, the keywords "/begin /include /end", line numbers and
// folding, filling a resizable dialog titled with the file name. One viewer
// exists per file (openScript brings the existing one to the front; paths
// are compared exactly, so two spellings of one file are two viewers); it
// keeps its geometry under "A2LScriptDialog/geometry" in the user settings
// and destroys itself when closed. A file that does not read shows empty,
// and so does one larger than kMaxSourceBytes, which the editor would hold
// whole in memory. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"

class wxStyledTextCtrl;

namespace korr::gui::wx {

class ParserScriptDialog : public Dialog
{
public:
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;
    static constexpr const char* kGeometryKey = "A2LScriptDialog/geometry";
    // The largest file shown: 256 MiB, well above the A2L descriptions of
    // large units.
    static constexpr unsigned long long kMaxSourceBytes = 256ull << 20;

    ParserScriptDialog(wxWindow* parent, const String& path);
    ~ParserScriptDialog() override;

    // The live viewer of the file, shown and raised; made when there is none.
    static ParserScriptDialog* openScript(wxWindow* parent, const String& path);
    // The live viewer of the file, or null.
    static ParserScriptDialog* viewerFor(const String& path);

    // Scrolls to the 1-based line and puts the caret at the 1-based column
    // of it (clamped to the line).
    void moveTo(int line, int column);

    const String& path() const { return path_; }
    wxStyledTextCtrl* editor() const { return editor_; }

    // Sets the styles, margins, fold markers and keywords of the viewer.
    static void configureEditor(wxStyledTextCtrl& editor);

private:
    String path_;
    wxStyledTextCtrl* editor_ = nullptr;
};

// The source viewer of A2L files and their messages.
using A2LScriptDialog = ParserScriptDialog;

} // namespace korr::gui::wx
