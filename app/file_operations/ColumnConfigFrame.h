#pragma once
// ColumnConfigFrame: the "Configure Columns" tool window in which the user
// edits the compare panel's script columns: the list of columns (names
// edited in place) with "&Add" and "&Delete" on the left; on the right,
// enabled while a column is selected, the "Predefined:" formulas and the
// script of the column shown there; "&OK" and "&Cancel" below.
//
// The right side stands for one column (current) and its texts go back
// only into that column: when another row is selected, and on OK. Choosing
// a formula puts its script into the editor only. Delete removes the first
// selected row; the right side keeps standing for the column it was loaded
// from (a row removed before it moves it up one), and when that column
// itself is removed it stands for none, so its texts are stored nowhere.
// OK stores, emits `applied` and closes; Cancel and the close box only
// close. Edits change only the frame's own list. Main thread only.
//
// TitledPanel: a panel with a title line above one content window.
#include "app/file_operations/ColumnScripts.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Panel.h"

#include <wx/frame.h>

#include <deque>

class wxBoxSizer;

namespace korr::gui::wx {
class Button;
class Label;
class ModelComboBox;
class ModelGridAuto;
class StringEditorFactory;
} // namespace korr::gui::wx

namespace txcore {

class CodeEditor;

class TitledPanel : public korr::gui::wx::Panel
{
public:
    explicit TitledPanel(wxWindow* parent);

    // The title line (5 pixels around it) over the window (the rest).
    void setContent(wxWindow* content);
    void setTitle(const korr::String& title);
    korr::String title() const;
    wxWindow* content() const { return content_; }

private:
    wxBoxSizer* sizer_ = nullptr;
    korr::gui::wx::Label* label_ = nullptr;
    wxWindow* content_ = nullptr;
};

class ColumnConfigFrame : public wxFrame, public korr::GuardedObject
{
public:
    explicit ColumnConfigFrame(wxWindow* parent);
    ~ColumnConfigFrame() override;

    void setColumns(const std::deque<ColumnScriptEntry>& columns);
    const std::deque<ColumnScriptEntry>& columns() const;

    korr::Signal<ColumnConfigFrame*> applied;

    // The parts, for the panel and the tests.
    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    korr::gui::wx::Button* addButton() const { return addButton_; }
    korr::gui::wx::Button* deleteButton() const { return deleteButton_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }
    korr::gui::wx::Button* cancelButton() const { return cancelButton_; }
    korr::gui::wx::Panel* editPanel() const { return editPanel_; }
    korr::gui::wx::ModelComboBox* predefined() const { return predefined_; }
    CodeEditor* editor() const { return editor_; }
    ColumnScriptModel& columnModel() { return *columns_; }
    // The row the right side stands for, -1 for none.
    int current() const { return current_; }

private:
    void onSelection(const korr::ModelSelection& selection);
    void store();
    void onPredefined(const korr::ModelIndex& index);
    void onAdd();
    void onDelete();
    void onOk();
    // Selects the predefined entry of that name (none when absent).
    void showPredefined(const korr::String& name);

    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::Button* addButton_ = nullptr;
    korr::gui::wx::Button* deleteButton_ = nullptr;
    korr::gui::wx::Panel* editPanel_ = nullptr;
    korr::gui::wx::ModelComboBox* predefined_ = nullptr;
    CodeEditor* editor_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
    korr::gui::wx::Button* cancelButton_ = nullptr;
    korr::RCPtr<ColumnScriptModel> columns_;
    korr::RCPtr<PredefinedScriptModel> predefinedModel_;
    std::unique_ptr<korr::gui::wx::StringEditorFactory> nameEditors_;
    int current_ = -1;
};

} // namespace txcore
