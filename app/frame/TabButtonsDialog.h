#pragma once
// txcore::TabButtonsDialog: "Layout File Buttons", where the user adds,
// removes, reorders and decorates the tab buttons of the open definition.
// It works on its own copy of the frame's set; the frame takes the copy when
// the dialog ends with OK and writes the file (the dialog writes nothing).
// Add asks for a layout file ("Add Tab Button"); activating a button's icon
// cell opens the icon picker ("Select Tab Button Icon"). Main thread only.
#include "app/frame/TabButtonSet.h"
#include "core/foundation/base/String.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/widgets/Dialog.h"

#include <memory>

namespace korr {
class UserSettings;
}

namespace txcore {

class TabButtonsDialog : public korr::gui::wx::Dialog
{
public:
    TabButtonsDialog(wxWindow* parent, const TabButtonSet& set, korr::UserSettings& settings);
    ~TabButtonsDialog() override;

    // The edited copy.
    const TabButtonSet& set() const { return set_; }
    TabButtonSet& set() { return set_; }
    korr::gui::wx::GenericModelEditor& editor();

    // Asks for a layout file and appends a button for it.
    void addButton();
    // The icon picker for the button of `row` when `column` is its icon's;
    // true when the picker was opened.
    bool chooseIcon(int row, int column);

    // Shows it through the program's modal loop (where tests answer).
    int runModal();

private:
    class Editor;

    TabButtonSet set_;
    korr::UserSettings& settings_;
    std::unique_ptr<Editor> editor_;
};

} // namespace txcore
