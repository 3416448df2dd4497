#include "app/tools/FunctionDialog.h"

#include "app/calmodel/SiteSelection.h"
#include "app/help/ContextHelp.h"
#include "app/help/HelpIdHandle.h"
#include "app/help/HelpIdRegistry.h"
#include "app/object_views/MetaModelView.h"
#include "app/tools/FunctionScript.h"
#include "gui/controls/CodeEditor.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

namespace korr {

namespace {

// The function editor's page of the help.
constexpr int kFunctionHelpTopic = 1500;

bool g_applyToSelection = true;
bool g_advanced = false;

const VariableInfo kVariables[] = {
    {String("completed"), String("[out] Can be set by script to end iteration")},
    {String("result"), String("[out] Can be set as the result of the function.  If not "
                              "specified, the last value is used.")},
    {String("v"), String("[in/out] Current value")},
    {String("x"), String("[in] Current X site index")},
    {String("y"), String("[in] Current Y site index")},
    {String("xcount"), String("[in] Number of X sites")},
    {String("ycount"), String("[in] Number of Y sites")},
    {String("object"), String("[in] Current object")},
    {String("range"), String("[in] Total real range of object")},
    {String("minvalue"), String("[in] Minimum real value of object")},
    {String("maxvalue"), String("[in] Maximum real value of object")},
    {String("print(\"message\")"), String("Outputs \"message\" via the application as a popup")},
    {String("trace(\"message\", show_panel)"), String("Outputs \"message\" to the status window")},
    {String("traceError(\"message\", show_panel)"),
     String("Outputs \"message\" to the status window")},
    {String("traceDetail(\"message\", show_panel)"),
     String("Outputs \"message\" to the status window")},
    {String("include(\"file.js\")"), String("Includes additional script files")},
};

// A button showing the program's picture of that name at the size of a
// small icon (a larger picture is scaled down); without one, the label.
wxButton* pictureButton(wxWindow* parent, const char* icon, const String& label)
{
    const gui::wx::Icon picture = gui::wx::loadIcon(icon);
    const int side = gui::wx::scaleByDpiValue(parent, 16);
    wxBitmap bitmap = picture.isEmpty() ? wxBitmap() : picture.bitmapFor(parent);
    if (!bitmap.IsOk())
        return new wxButton(parent, wxID_ANY, label);
    if (bitmap.GetHeight() > side) {
        wxImage image = bitmap.ConvertToImage();
        image.Rescale(side, side, wxIMAGE_QUALITY_HIGH);
        bitmap = wxBitmap(image);
    }
    auto* button =
        new wxButton(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    button->SetBitmap(bitmap);
    return button;
}

} // namespace

VariableInfoTraits::VariableInfoTraits()
{
    addField(translate("Variable / Function")).displayTextFunction = [](const VariableInfo& v) {
        return v.name;
    };
}

FunctionDialog::FunctionDialog(wxWindow* parent, const String& title)
    : gui::wx::Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    for (const VariableInfo& variable : kVariables)
        variables_.append({translate(variable.name), translate(variable.description)});

    const int border = gui::wx::defaultBorder();
    advancedCheck_ = new wxCheckBox(this, wxID_ANY, translate("Advanced View"));
    edit_ = new wxTextCtrl(this, wxID_ANY, wxS("v"), wxDefaultPosition, wxDefaultSize,
                           wxTE_PROCESS_ENTER);
    helpButton_ = pictureButton(this, "info.png", translate("&Help"));
    applySelectionCheck_ = new wxCheckBox(this, wxID_ANY, translate("Apply to Selection"));
    applyButton_ = pictureButton(this, "store-flash.png", translate("&Apply"));
    okButton_ = new wxButton(this, wxID_OK);
    cancelButton_ = new wxButton(this, wxID_CANCEL);

    // The ids first: binding one sets the control's tooltip from the help.
    static const HelpIdHandle dialogId("FunctionDialog");
    AssignHelpId(*dialogId, this);
    const auto& ids = helpIdRegistry.FunctionDialog;
    AssignHelpId(*ids.advancedCheck, advancedCheck_);
    AssignHelpId(*ids.edit, edit_);
    AssignHelpId(*ids.helpButton, helpButton_);
    AssignHelpId(*ids.applySelectionCheck, applySelectionCheck_);
    AssignHelpId(*ids.applyButton, applyButton_);
    AssignHelpId(*ids.okButton, okButton_);
    AssignHelpId(*ids.cancelButton, cancelButton_);
    helpButton_->SetToolTip(translate("Display help"));
    applyButton_->SetToolTip(translate("Apply without closing this window"));
    okButton_->SetToolTip(translate("Apply and close"));

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(advancedCheck_, 1, wxALIGN_CENTER_VERTICAL);
    head->Add(helpButton_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(head, 0, wxEXPAND | wxALL, border);
    scriptSizer_ = new wxBoxSizer(wxVERTICAL);
    scriptSizer_->Add(edit_, 0, wxEXPAND);
    top->Add(scriptSizer_, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    auto* foot = new wxBoxSizer(wxHORIZONTAL);
    foot->Add(applySelectionCheck_, 1, wxALIGN_CENTER_VERTICAL);
    foot->Add(applyButton_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    foot->Add(okButton_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    foot->Add(cancelButton_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(foot, 0, wxEXPAND | wxALL, border);
    SetSizer(top);
    const wxSize least = top->GetMinSize();
    SetClientSize(wxSize(std::max(least.x, gui::wx::scaleByDpiValue(this, 420)), least.y));
    SetMinClientSize(least);

    applySelectionCheck_->SetValue(g_applyToSelection);
    advancedCheck_->Bind(wxEVT_CHECKBOX,
                         [this](wxCommandEvent&) { setAdvanced(advancedCheck_->GetValue()); });
    helpButton_->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { showContextHelp(kFunctionHelpTopic); });
    applyButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { applyScript(); });
    edit_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { accept(); });
    okButton_->SetDefault();
    edit_->SetFocus();
    edit_->SelectAll();
    if (g_advanced)
        setAdvanced(true);
    CentreOnParent();
}

FunctionDialog::~FunctionDialog()
{
    if (grid_)
        grid_->detachModel();
}

void FunctionDialog::setScript(const String& script)
{
    if (editor_)
        editor_->SetText(script);
    edit_->ChangeValue(script);
}

void FunctionDialog::selectScript()
{
    edit_->SelectAll();
    if (editor_)
        editor_->SelectAll();
}

String FunctionDialog::script() const
{
    if (advancedCheck_->GetValue() && editor_)
        return String(editor_->GetText());
    return String(edit_->GetValue());
}

void FunctionDialog::applyScript()
{
    g_applyToSelection = applySelectionCheck_->GetValue();
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    const String text = script();
    const bool toSelection = applySelectionCheck_->GetValue();
    scriptApplied(text, toSelection);
    (void)alive;
}

void FunctionDialog::accept()
{
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    applyScript();
    if (!alive)
        return;
    g_advanced = advanced_;
    gui::wx::Dialog::accept();
}

void FunctionDialog::buildAdvancedPanel()
{
    // Made at about its final size: split while still empty, the editor's
    // side would be given a negative width.
    panel_ =
        new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, gui::wx::scaleByDpi(this, 680, 440),
                             wxSP_LIVE_UPDATE | wxSP_3DSASH);
    panel_->SetMinimumPaneSize(gui::wx::scaleByDpiValue(this, 60));
    grid_ = new gui::wx::ModelGridAuto(panel_, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    grid_->setModel(&variables_);
    gui::wx::HeaderView* header = grid_->headerView();
    header->setFitLastColumn(true);
    header->Refresh();
    editor_ = new gui::wx::CodeEditor(panel_);
    panel_->SplitVertically(grid_, editor_, gui::wx::scaleByDpiValue(this, 220));
    grid_->activated.connect([this](ModelIndex index) { insertVariable(index.row()); });
}

void FunctionDialog::insertVariable(int row)
{
    if (!editor_ || row < 0 || row >= variables_.count())
        return;
    const String& name = variables_.at(row).name;
    editor_->InsertText(editor_->GetCurrentPos(), name);
    editor_->setCaret(editor_->GetCurrentPos() + int(name.utf8_str().length()));
    editor_->SetFocus();
}

void FunctionDialog::setAdvanced(bool advanced)
{
    if (advanced == advanced_)
        return;
    advanced_ = advanced;
    advancedCheck_->SetValue(advanced);
    scriptSizer_->Clear(false);
    if (advanced) {
        if (!panel_)
            buildAdvancedPanel();
        edit_->Hide();
        panel_->Show();
        editor_->SetText(edit_->GetValue());
        scriptSizer_->Add(panel_, 1, wxEXPAND);
        Layout();
        SetSize(gui::wx::scaleByDpi(this, 700, 540));
    } else {
        panel_->Hide();
        edit_->ChangeValue(editor_->GetText());
        edit_->Show();
        scriptSizer_->Add(edit_, 0, wxEXPAND);
    }
    Layout();
}

bool FunctionDialog::rememberedApplyToSelection()
{
    return g_applyToSelection;
}

bool FunctionDialog::rememberedAdvanced()
{
    return g_advanced;
}

void FunctionDialog::resetRemembered()
{
    g_applyToSelection = true;
    g_advanced = false;
}

void showFunctionScriptError(const String& text)
{
    gui::wx::showError(text, wxOK | wxICON_ERROR);
}

bool openFunctionDialog(MetaModelView& view)
{
    if (!view.objectModel())
        return false;
    auto* dialog = new FunctionDialog(&view, view.composeTitle() + String(": Apply Function"));
    dialog->destroyOnClose = true;
    const String last = view.lastFunctionScript();
    dialog->setScript(last.empty() ? String("v") : last);
    dialog->selectScript();
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(&view));
    MetaModelView* target = &view;
    dialog->scriptApplied.connect([alive, target](const String& script, bool toSelection) {
        if (!alive)
            return;
        target->setLastFunctionScript(script);
        // The script sees the object's own columns and rows; the selection
        // is in the terms of the display, which may show them flipped or
        // transposed.
        IMetaObjectModel* model = target->objectModel();
        IMetaObjectModel* display = target->displayModel();
        FunctionScriptWeights weights;
        if (toSelection && display && !target->siteSelection().isEmpty())
            weights = [target, display](int row, int column) {
                const ModelIndex shown = display->mapFromSource(ModelIndex(row, column));
                return target->siteSelection().weight(shown.row(), shown.column());
            };
        applyFunctionScript(model, script, weights, showFunctionScriptError);
        if (alive)
            target->Refresh();
    });
    dialog->Show();
    return true;
}

} // namespace korr
