#pragma once
// UserScalarConfigDialog: "Configure Units / Scaling", the list of the user
// scalars of the session's definition with the display unit chosen for
// each. The "Unit" cell edits in place through a UserScalarSelector, and
// every choice is applied to the definition at once; "Load..." and
// "Save..." import and export the unit configuration (".qxu"). The dialog is
// modeless; the main frame keeps one and binds it to its current session.
//
// Left out of the list: user scalars whose multiplier or offset comes from
// an option (dynamic scaling), hidden ones and those that only forward to
// another user scalar. A choice naming a unit the units no longer know shows
// "Invalid [choice]" on a marked background, in a text colour that reads on
// it. Page Up and Page Down step
// through the rows with the editor open; Enter commits the edit. Tab in the
// grid opens the editor, Shift+Tab in the editor commits it.
//
// The folder of the last import or export is kept in the user settings
// under "LastUnitsFolder"; without one (or when it is gone) the dialogs
// start in "export" below the program's data folder, made when missing.
// Closing saves the preferences and applies them. File errors end in the
// warning boxes "Failed to export units: %1" and "Failed to import units:
// %1". The rows sort by the column whose header was clicked (by name,
// ascending, at first), ignoring case; the window geometry, the grid's
// columns and the sort are kept in the user settings. "Help" opens the
// units page of the help. A write that changes the values scalings depend
// on shows again every row and the open editor. Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelEditorFactory.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/widgets/Dialog.h"

#include <vector>

#include <wx/weakref.h>

class wxButton;

namespace korr {
class UserSettings;
namespace units {
class UnitPreferences;
}
} // namespace korr

namespace korr::gui::wx {
class ModelGridAuto;
}

namespace vellora {
class UserScalar;
}

namespace txcore {

class Session;
class UserScalarSelector;

// The folder of the last unit configuration file imported or exported, one
// for both directions. It is a keyed value of the user settings the dialog
// is handed rather than one of the remembered "folders" children, whose set
// belongs to the settings file; a text that names nothing on disk is
// ignored and the dialogs start in "export" below the program's data folder.
inline constexpr const char* kLastUnitsFolderKey = "LastUnitsFolder";
// The dialog's window geometry, grid columns and sort, kept from one dialog
// to the next.
inline constexpr const char* kGeometryKey = "UserScalarConfigDialog/geometry";
inline constexpr const char* kColumnsKey = "UserScalarConfigDialog/columns";
inline constexpr const char* kSortingKey = "UserScalarConfigDialog/sorting";

// The rows of the dialog: column 0 the user scalar's name, column 1 its unit.
class UserScalarListModel : public korr::Model
{
public:
    void setPreferences(korr::units::UnitPreferences* preferences) { preferences_ = preferences; }
    void clear();
    void append(vellora::UserScalar* scalar);
    vellora::UserScalar* scalarAt(int row) const;
    void announceReset() { emitReset(); }

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& = korr::ModelIndex::root()) const override { return 2; }
    bool isValidIndex(const korr::ModelIndex& index) const override;
    korr::String columnTitle(int column,
                             const korr::ModelIndex& = korr::ModelIndex::root()) const override;
    korr::ModelFlags flags(const korr::ModelIndex& index) const override;
    korr::String text(const korr::ModelIndex& index, int role) const override;
    bool colour(const korr::ModelIndex& index, int role, korr::RgbaColour& colour) const override;
    // By the cells' texts, ignoring case.
    int compare(const korr::ModelIndex& a, const korr::ModelIndex& b) const override;
    // The unit cell's text, and whether its stored choice names no unit.
    korr::String unitText(int row) const;
    bool isInvalid(int row) const;

private:
    korr::units::UnitPreferences* preferences_ = nullptr;
    std::vector<korr::GuardedPtr<vellora::UserScalar>> rows_;
};

// Whether the dialog lists the user scalar.
bool listsUserScalar(const vellora::UserScalar& scalar);

// The unit cell of an invalid choice: its red ground and the text that
// reads on it in either theme (black or white, whichever stands out more).
struct InvalidUnitColours
{
    korr::RgbaColour ground;
    korr::RgbaColour text;
};
InvalidUnitColours invalidUnitColours();

class UserScalarConfigDialog : public korr::gui::wx::Dialog, public korr::ui::ModelEditorFactory
{
public:
    UserScalarConfigDialog(wxWindow* parent, korr::UserSettings& settings);
    ~UserScalarConfigDialog() override;

    void setSession(Session* session);
    Session* session() const { return session_.get(); }
    void refresh();
    void exportUnits();
    void importUnits();
    void editSelected();
    // Makes the row's unit cell current and opens its editor.
    void openEditor(int row);
    // The unit cell's editor chose a unit.
    void apply();
    // The values scalings depend on changed: every row is shown again and
    // the open editor refreshed.
    void onWatchedDataChanged();
    // "Help": the units page of the help.
    void showHelp();

    UserScalarListModel& model() { return model_; }
    // The grid's model: the rows in the order of the sort.
    korr::ModelProxySort& sorted() const { return *sort_; }
    int sortColumn() const { return sortColumn_; }
    int sortDirection() const { return sortDirection_; }
    // The user scalar shown in the grid's row, or null.
    vellora::UserScalar* scalarAtRow(int row) const;
    korr::gui::wx::ModelGridAuto& grid() const { return *grid_; }
    wxButton& loadButton() const { return *load_; }
    wxButton& saveButton() const { return *save_; }
    wxButton& helpButton() const { return *help_; }
    // The editor open in the grid, or null.
    UserScalarSelector* editor() const { return editor_.get(); }
    // The folder the file dialogs start in.
    korr::String startFolder() const;

    // Page Up and Page Down move to the row above or below and open its
    // editor; Enter commits an open edit; Tab in the grid opens the editor,
    // Shift+Tab in it commits; other keys go on.
    void onCharHook(wxKeyEvent& event) override;
    // Whether the focus is in the grid or in the editor it holds.
    bool focusInGrid() const;

    // ModelEditorFactory
    bool useRootModel() override { return false; }
    wxWindow* createEditor(wxWindow* parent, korr::Model& model, const korr::ModelIndex& index,
                           const korr::ui::ModelEditorStyle& style,
                           korr::ModelEditorHost* host) override;

private:
    void onClose(wxCloseEvent& event) override;
    void saveAndApply();
    void rememberFolder(const korr::String& path);
    void setSort(int column, int direction);

    korr::UserSettings& settings_;
    UserScalarListModel model_;
    korr::RCPtr<korr::ModelProxySort> sort_;
    int sortColumn_ = 0;
    int sortDirection_ = 1;
    korr::SettingsPropertyList viewSettings_;
    bool columnsPending_ = false;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    wxButton* edit_ = nullptr;
    wxButton* load_ = nullptr;
    wxButton* save_ = nullptr;
    wxButton* help_ = nullptr;
    korr::GuardedPtr<Session> session_;
    wxWeakRef<UserScalarSelector> editor_;
    korr::SignalConnectionTemporary calibrationReplaced_;
    korr::SignalConnectionTemporary watchedDataChanged_;
};

} // namespace txcore
