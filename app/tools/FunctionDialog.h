#pragma once
// FunctionDialog: the editor of the function tool. The user types a small
// script that is run once per site of a table or map (FunctionScript.h): in
// the simple view a one-line edit, in the advanced view a code editor beside
// the list of the variables and functions a script sees (activating an
// entry inserts its name at the caret). The dialog computes nothing: Apply
// and OK emit scriptApplied with the script and the "Apply to Selection"
// choice, and its opener runs it.
//
// Remembered for the life of the process, never in a file: "Apply to
// Selection" (true at first), stored at every apply; the advanced view
// (false at first), stored when the dialog is accepted, so that the next
// dialog opens in the view the last accepted one had.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/widgets/Dialog.h"

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxSplitterWindow;
class wxTextCtrl;

namespace korr {

class MetaModelView;

namespace gui::wx {
class CodeEditor;
class ModelGridAuto;
} // namespace gui::wx

struct VariableInfo
{
    String name;
    String description;
};

struct VariableInfoTraits : FieldTraits<VariableInfo>
{
    VariableInfoTraits();
};

using VariableInfoModel = DequeModel<VariableInfo, VariableInfoTraits>;

class FunctionDialog : public gui::wx::Dialog
{
public:
    FunctionDialog(wxWindow* parent, const String& title);
    ~FunctionDialog() override;

    void setScript(const String& script);
    void selectScript();
    // The code editor's text in the advanced view, else the simple edit's.
    String script() const;

    // Stores "Apply to Selection" and emits scriptApplied.
    void applyScript();
    // applyScript, stores the view mode, ends with OK.
    void accept() override;

    void setAdvanced(bool advanced);
    bool isAdvanced() const { return advanced_; }

    // Inserts the name of the variable list's row at the editor's caret.
    void insertVariable(int row);

    Signal<const String&, bool> scriptApplied;

    // The remembered choices (tests reset them).
    static bool rememberedApplyToSelection();
    static bool rememberedAdvanced();
    static void resetRemembered();

    wxCheckBox* advancedCheck() const { return advancedCheck_; }
    wxTextCtrl* simpleEdit() const { return edit_; }
    wxButton* helpButton() const { return helpButton_; }
    wxCheckBox* applySelectionCheck() const { return applySelectionCheck_; }
    wxButton* applyButton() const { return applyButton_; }
    wxButton* okButton() const { return okButton_; }
    wxButton* cancelButton() const { return cancelButton_; }
    wxSplitterWindow* advancedPanel() const { return panel_; }
    gui::wx::CodeEditor* codeEditor() const { return editor_; }
    gui::wx::ModelGridAuto* variableGrid() const { return grid_; }
    const VariableInfoModel& variables() const { return variables_; }

private:
    void buildAdvancedPanel();

    wxCheckBox* advancedCheck_ = nullptr;
    wxTextCtrl* edit_ = nullptr;
    wxButton* helpButton_ = nullptr;
    wxCheckBox* applySelectionCheck_ = nullptr;
    wxButton* applyButton_ = nullptr;
    wxButton* okButton_ = nullptr;
    wxButton* cancelButton_ = nullptr;
    wxBoxSizer* scriptSizer_ = nullptr;
    wxSplitterWindow* panel_ = nullptr;
    gui::wx::ModelGridAuto* grid_ = nullptr;
    gui::wx::CodeEditor* editor_ = nullptr;
    VariableInfoModel variables_;
    bool advanced_ = false;
};

// The function tool of a calibration object view: a modeless dialog titled
// with the view's title and ": Apply Function", holding the view's last
// script ("v" at first); each apply stores the script as the view's last one
// and runs it over the view's object, over its selected sites when asked.
// False without a model.
bool openFunctionDialog(MetaModelView& view);
// Shows a failed run's text in an error box.
void showFunctionScriptError(const String& text);

} // namespace korr
