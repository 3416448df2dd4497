#pragma once
// AspectSelectorItemDialog: "Aspect Selector Items", the modeless editor of
// an aspect selector's entries. It works on the view's own list, so every
// change applies at once: Add (an entry from the current values of the
// requirements, confirmed in the preview), Add File (an aspect file chosen
// in the calibration browser), Remove, Up, Down, the name edit of the one
// selected entry (committed with Enter), "Requirements..." and "Validate".
// Errors are shown in error boxes; nothing is thrown out of the dialog.
//
// The calibration browser is the one the calibration tools install at
// start-up (EditorToolOpeners::chooseAspectFile); without it Add File is
// disabled. Geometry kept under "AspectSelectorItemDialog/geometry".
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"

#include <wx/weakref.h>

#include <memory>
#include <vector>

class wxStaticText;
class wxTextCtrl;

namespace korr::gui::wx {
class Button;
class GenericModelEditor;
} // namespace korr::gui::wx

namespace txcore {

class AspectSelectorView;

class AspectSelectorItemDialog : public korr::gui::wx::Dialog
{
public:
    AspectSelectorItemDialog(wxWindow* parent, AspectSelectorView& view);
    ~AspectSelectorItemDialog() override;

    korr::gui::wx::GenericModelEditor& editor() const;
    wxTextCtrl* nameEdit() const { return nameEdit_; }
    korr::gui::wx::Button* addFileButton() const { return addFile_; }
    korr::gui::wx::Button* requirementsButton() const { return requirements_; }
    korr::gui::wx::Button* validateButton() const { return validate_; }
    // The selected rows of the view's list, in order.
    std::vector<int> selectedRows() const;

    void onSelectionChanged();
    void renameSelected();
    void removeSelected();
    void addFromFile();
    // The entry from a file (what Add File does with the chosen path).
    void addFile(const korr::String& path);
    void addFromCalibration();
    void editRequirements();
    void validate();
    // The messages validate shows (empty: nothing shown).
    std::vector<korr::String> validationErrors() const;

private:
    class Editor;

    AspectSelectorView* view() const;

    wxWeakRef<wxWindow> view_;
    std::unique_ptr<Editor> editor_;
    wxStaticText* nameLabel_ = nullptr;
    wxTextCtrl* nameEdit_ = nullptr;
    korr::gui::wx::Button* addFile_ = nullptr;
    korr::gui::wx::Button* requirements_ = nullptr;
    korr::gui::wx::Button* validate_ = nullptr;
};

} // namespace txcore
