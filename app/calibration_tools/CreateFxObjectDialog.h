#pragma once
// korr::CreateFxObjectDialog: makes a new function object of the session
// ("Create Function Object"): the name and the script of a fresh object
// ("Function n", the default script), both editable; OK renames the object,
// sets its script and hands it to the session's model manager. Cancel and
// closing delete it with the dialog; binding another session replaces it by
// a fresh one. Neither the name nor the script is checked here: a rename the
// function object refuses (an empty name, one another function object has)
// is shown as an error and the dialog stays open with nothing added. Help
// opens the function objects' help page. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"

#include <memory>

class wxButton;

namespace txcore {
class CodeEditor;
}

namespace korr {

class FxObject;
class ISession;

namespace gui::wx {
class TextEdit;
}

// The help topic of function objects.
inline constexpr int kFunctionObjectsHelpTopic = 1861;

class CreateFxObjectDialog : public gui::wx::Dialog
{
public:
    explicit CreateFxObjectDialog(wxWindow* parent);
    ~CreateFxObjectDialog() override;

    void setSession(ISession* session);
    ISession* session() const { return session_; }
    // OK: see the file comment.
    void onOk();

    // The new object while the dialog owns it.
    FxObject* newObject() const { return owned_.get(); }
    gui::wx::TextEdit* nameEdit() const { return name_; }
    txcore::CodeEditor* codeEditor() const { return code_; }
    wxButton* okButton() const { return ok_; }
    wxButton* cancelButton() const { return cancel_; }
    wxButton* helpButton() const { return help_; }

private:
    ISession* session_ = nullptr;
    std::unique_ptr<FxObject> owned_;
    gui::wx::TextEdit* name_ = nullptr;
    txcore::CodeEditor* code_ = nullptr;
    wxButton* help_ = nullptr;
    wxButton* ok_ = nullptr;
    wxButton* cancel_ = nullptr;
};

} // namespace korr
