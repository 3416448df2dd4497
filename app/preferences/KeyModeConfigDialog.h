#pragma once
// KeyModeConfigDialog ("Key Mode Configuration"): the editor of the key mode
// actions, one row each (KeyModeConfigRowPanel: the shortcut button, the
// object chosen among the session's maps, tables, options and user objects,
// the amount and whether it counts raw steps). Add appends a row, Delete
// removes the selected rows, OK replaces the actions with the rows and saves
// the setup file, Cancel drops the edits. A save that fails is reported to
// the user; the new actions stay in effect for the session. A click on a
// row selects it alone, with Ctrl it toggles it among the others.
//
// The shortcut button asks for one key press ("Waiting For Key Sequence"):
// the keypad digits, F1 to F12, the toolkit's special keys, the named keys
// and letters and digits are taken (with the modifiers held), any other key
// is refused with "Cannot use the selected key as a shortcut", Escape
// changes nothing. Shortcuts are not checked against each other or the main
// window's. Modeless, destroyed when it ends. Main thread only.
#include "app/preferences/KeyModeSetup.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"

#include <vector>

class wxCheckBox;
class wxStaticLine;
class wxStaticText;

namespace korr {
class MetaObjectSelector;
namespace gui::wx {
class Button;
class DoubleEdit;
class ScrolledWindow;
} // namespace gui::wx
} // namespace korr

namespace txcore {

class KeyModeConfigRowPanel : public korr::gui::wx::Panel
{
public:
    // At least this wide at 100 %: the shortcut button; the object selector
    // and the amount are these wide.
    static constexpr int kShortcutWidth = 120;
    static constexpr int kSelectorWidth = 120;
    static constexpr int kChangeWidth = 38;

    KeyModeConfigRowPanel(wxWindow* parent, const std::vector<korr::AbstractMetaObjectListModel*>& lists);

    KeyModeShortcut shortcut() const { return shortcut_; }
    // The button shows the shortcut's text in capitals, "{shortcut}" for none.
    void setShortcut(const KeyModeShortcut& shortcut);
    bool selected() const { return selected_; }
    void setSelected(bool on);

    korr::gui::wx::Button* shortcutButton() const { return shortcutButton_; }
    korr::MetaObjectSelector* objectSelector() const { return selector_; }
    korr::gui::wx::DoubleEdit* changeEdit() const { return change_; }
    wxCheckBox* rawCheck() const { return raw_; }

    // A left press on the row: the row, and whether it was on one of its
    // controls (else on the row or a label).
    korr::Signal<KeyModeConfigRowPanel*, bool> clicked;

private:
    void paintSelection();

    KeyModeShortcut shortcut_;
    bool selected_ = false;
    korr::gui::wx::Button* shortcutButton_ = nullptr;
    wxStaticText* modifies_ = nullptr;
    korr::MetaObjectSelector* selector_ = nullptr;
    wxStaticText* by_ = nullptr;
    korr::gui::wx::DoubleEdit* change_ = nullptr;
    wxCheckBox* raw_ = nullptr;
};

class KeyModeConfigDialog : public korr::gui::wx::Dialog
{
public:
    // The rows of the actions' list (none without one).
    KeyModeConfigDialog(wxWindow* parent, KeyModeActions* actions);
    ~KeyModeConfigDialog() override;

    const std::vector<KeyModeConfigRowPanel*>& rows() const { return rows_; }
    KeyModeConfigRowPanel* addRow();
    void deleteSelected();
    // The click rule of the file comment.
    void onRowClicked(KeyModeConfigRowPanel* row, bool onControl, bool ctrl);
    // Asks for a key and gives it to the row when it is taken.
    void askShortcut(KeyModeConfigRowPanel* row);

    wxStaticText* emptyLabel() const { return emptyLabel_; }
    korr::gui::wx::ScrolledWindow* scrollArea() const { return scroll_; }
    korr::gui::wx::Button* addButton() const { return add_; }
    korr::gui::wx::Button* deleteButton() const { return delete_; }
    korr::gui::wx::Button* okButton() const { return ok_; }
    korr::gui::wx::Button* cancelButton() const { return cancel_; }

    // The rows become the actions; the dialog ends with OK.
    void accept() override;

private:
    void layoutList();

    korr::GuardedPtr<KeyModeActions> actions_;
    std::vector<KeyModeConfigRowPanel*> rows_;
    std::vector<wxStaticLine*> lines_;
    korr::gui::wx::ScrolledWindow* scroll_ = nullptr;
    wxStaticText* emptyLabel_ = nullptr;
    korr::gui::wx::Button* add_ = nullptr;
    korr::gui::wx::Button* delete_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::gui::wx::Button* cancel_ = nullptr;
};

} // namespace txcore
