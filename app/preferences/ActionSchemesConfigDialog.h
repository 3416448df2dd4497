#pragma once
// txcore::ActionSchemesConfigDialog: "Configure Action Schemes", the modal
// manager of the stored ".qas" schemes, opened from the shortcut dialog on
// its model: New writes the model as a new named scheme, Save writes it over
// the selected one (asking first), Rename and Delete change the files,
// Import... installs a scheme file into the schemes folder and Export...
// copies the selected one out. Its list is a copy of the caller's.
//
// Names become file names: a name that cannot name a file inside the
// schemes folder (empty, ".", "..", or holding "/" or a control
// character) is refused by New and Rename, and an imported scheme whose
// name is such is installed under the imported file's own name. New over
// an existing scheme asks as Rename does, and replaces that row. Every
// file written goes through a temporary file renamed over the target.
//
// Errors: writing the model raises to the event loop's handler (New, Save);
// the import reports its failures in message boxes. Main thread only.
#include "app/frame/ActionGroupModel.h"
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"

#include <memory>

namespace korr::gui::wx {
class Button;
class ModelGridAuto;
} // namespace korr::gui::wx

namespace txcore {

// Whether the name can name a scheme file inside the schemes folder.
bool isFileNameSafeSchemeName(const korr::String& name);
// The name an imported scheme is installed under: its own when that is
// safe, else the imported file's name without its extension.
korr::String importedSchemeName(const korr::String& nameInFile, const korr::String& importedPath);
// Copies the file over `to` through a temporary file beside it; raises
// korr::Exception on failure.
void copySchemeFile(const korr::String& from, const korr::String& to);

class ActionSchemesConfigDialog : public korr::gui::wx::Dialog
{
public:
    ActionSchemesConfigDialog(wxWindow* parent, const ActionSchemeModel& schemes,
                              ActionGroupModel& model);
    ~ActionSchemesConfigDialog() override;

    int runModal();

    void onNew();
    void onSave();
    void onRename();
    void onDelete();
    void onImport();
    void onExport();
    void updateButtons();

    ActionSchemeModel& schemes() { return *schemes_; }
    // The selected row, -1 for none.
    int selectedRow() const;

    korr::gui::wx::ModelGridAuto* schemeGrid() const { return schemeGrid_; }
    korr::gui::wx::Button* newButton() const { return newButton_; }
    korr::gui::wx::Button* saveButton() const { return saveButton_; }
    korr::gui::wx::Button* renameButton() const { return renameButton_; }
    korr::gui::wx::Button* deleteButton() const { return deleteButton_; }
    korr::gui::wx::Button* importButton() const { return importButton_; }
    korr::gui::wx::Button* exportButton() const { return exportButton_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }

private:
    // The folder the file dialogs start in.
    static korr::String exchangeFolder();
    static void rememberExchangeFolder(const korr::String& folder);

    ActionGroupModel& model_;
    std::unique_ptr<ActionSchemeModel> schemes_;
    korr::gui::wx::ModelGridAuto* schemeGrid_ = nullptr;
    korr::gui::wx::Button* newButton_ = nullptr;
    korr::gui::wx::Button* saveButton_ = nullptr;
    korr::gui::wx::Button* renameButton_ = nullptr;
    korr::gui::wx::Button* deleteButton_ = nullptr;
    korr::gui::wx::Button* importButton_ = nullptr;
    korr::gui::wx::Button* exportButton_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
};

} // namespace txcore
