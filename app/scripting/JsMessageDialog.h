#pragma once
// JsMessageDialog: the window the global function print writes to. A
// resizable dialog titled "Script" with a multi-line text and an OK button.
// At most one exists; it is made on the first print, as a child of the
// application's top window (IScriptHost), and each print appends a line
// break and its text. The text is never cleared: closing the dialog destroys
// it, and the next print builds a new, empty one. The geometry is restored
// from the user settings ("JsMessageDialog/geometry") when it is built and
// saved there when it is destroyed.
//
// Main thread only.
#include "gui/widgets/Dialog.h"

namespace korr::gui::wx {
class RichTextEdit;
}

namespace txcore {

class JsMessageDialog : public korr::gui::wx::Dialog
{
public:
    static constexpr const char* kGeometryKey = "JsMessageDialog/geometry";

    explicit JsMessageDialog(wxWindow* parent);
    ~JsMessageDialog() override;

    // No longer the instance from here on, even while its deletion waits.
    bool Destroy() override;

    void appendMessage(const korr::String& text);
    korr::String text() const;
    korr::gui::wx::RichTextEdit* edit() const { return edit_; }

    // The dialog while it exists, else null.
    static JsMessageDialog* instance();
    // Creates the dialog when there is none, appends and shows it.
    static void print(const korr::String& text);

private:
    korr::gui::wx::RichTextEdit* edit_;
};

} // namespace txcore
