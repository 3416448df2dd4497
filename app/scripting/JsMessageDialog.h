#pragma once
// JsMessageDialog: the window the global function print writes to. A
// resizable dialog titled "Script" with a multi-line text and an OK button.
// At most one exists; it is made on the first print, as a child of the top
// window of the printing context's host (IScriptHost), and each print
// appends a line break and its text. The text is never cleared: closing the
// dialog destroys it, and the next print builds a new, empty one. The
// geometry is restored from the host's user settings
// ("JsMessageDialog/geometry") when it is built and saved there when it is
// destroyed (Destroy, or its deletion without one); the host it was built
// with lives until then.
//
// Main thread only.
#include "gui/widgets/Dialog.h"

namespace korr::gui::wx {
class RichTextEdit;
}

namespace txcore {

class IScriptHost;

class JsMessageDialog : public korr::gui::wx::Dialog
{
public:
    static constexpr const char* kGeometryKey = "JsMessageDialog/geometry";

    // `host` null: no geometry is restored or saved.
    JsMessageDialog(wxWindow* parent, IScriptHost* host);
    ~JsMessageDialog() override;

    // No longer the instance from here on, even while its deletion waits.
    bool Destroy() override;

    void appendMessage(const korr::String& text);
    korr::String text() const;
    korr::gui::wx::RichTextEdit* edit() const { return edit_; }

    // The dialog while it exists, else null.
    static JsMessageDialog* instance();
    // Creates the dialog with the host when there is none, appends and
    // shows it.
    static void print(const korr::String& text, IScriptHost* host);

private:
    // Into the host's settings, once: the host is forgotten afterwards.
    void saveGeometryOnce();

    korr::gui::wx::RichTextEdit* edit_;
    IScriptHost* host_;
};

} // namespace txcore
