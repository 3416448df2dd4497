#include "app/simulator_ui/EcuSimStringsDialog.h"

#include "app/simulator/EcuSimulation.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuString.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/TextEdit.h"

#include <wx/app.h>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// Closed dialogs wait for the next idle time to be destroyed: they count as
// gone.
bool alive(wxWindow* window)
{
    return window && !window->IsBeingDeleted() &&
           !(wxTheApp && wxTheApp->IsScheduledForDestruction(window));
}

} // namespace

EcuSimStringsTraits::EcuSimStringsTraits()
{
    Field& name = addField(korr::translate("Name"));
    name.displayTextFunction = [](const EcuStringRef& s) { return s ? s->name() : korr::String(); };
    name.flagsFunction = [](const EcuStringRef&) {
        return korr::kDefaultModelFlags & ~korr::ModelFlags(korr::ModelFlag::Editable);
    };
    Field& value = addField(korr::translate("Value"));
    value.displayTextFunction = [](const EcuStringRef& s) {
        return s ? s->value() : korr::String();
    };
    value.editorFunction = [](const EcuStringRef& s,
                              const korr::FieldTraitsEditorParams& params) -> wxWindow* {
        auto* model = dynamic_cast<EcuSimStringsModel*>(params.model);
        if (!model || !s)
            return nullptr;
        auto* edit = new gw::TextEdit(params.parent, s->value(), wxBORDER_NONE);
        const int row = params.index.row();
        const korr::GuardedPtr<korr::Model> guard(model);
        edit->textChanged.connect(edit, [guard, model, row](const korr::String& text) {
            if (guard)
                model->setValueText(row, text);
        });
        return edit;
    };
}

bool EcuSimStringsModel::setValueText(int row, const korr::String& text)
{
    if (!isValidRow(row))
        return false;
    vellora::EcuString* string = at(row).get();
    if (!string)
        return false;
    // The object's own calibration: the simulator's memory.
    const bool stored = string->setValue(text);
    emitChanged(korr::ModelSelection(index(row, 1)));
    return stored;
}

EcuSimStringsDialog::EcuSimStringsDialog(wxWindow* panel)
    : Dialog(panel, korr::translate("ECU Strings"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    grid_ = new gw::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME, &model_);
    grid_->setEditorFactory(&model_);
    gw::attachHeaderView(grid_);
    korr::AssignHelpId(korr::defineHelpId("EcuSimStringsDialog/grid"), grid_);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid_, 1, wxEXPAND | wxALL, gw::scaleByDpiValue(this, 5));
    SetSizer(column);
    SetSize(gw::scaleByDpi(this, 320, 320));
    Centre(wxBOTH);
}

EcuSimStringsDialog::~EcuSimStringsDialog()
{
    grid_->detachModel();
}

void EcuSimStringsDialog::setDefinition(vellora::Vdf* definition)
{
    // An open editor belongs to a row that is about to go.
    grid_->endEdit();
    model_.clear();
    definition_ = definition;
    if (!definition)
        return;
    const int count = definition->ecuStringCount();
    for (int i = 0; i < count; ++i)
        if (vellora::EcuString* string = definition->ecuStringAt(i))
            model_.items().push_back(EcuStringRef(string));
    model_.emitReset();
}

EcuSimStringsDialog* showEcuStringsDialog(wxWeakRef<EcuSimStringsDialog>& held, wxWindow* panel,
                                          vellora::Vdf* definition)
{
    EcuSimStringsDialog* dialog = held.get();
    if (!alive(dialog))
        dialog = nullptr;
    if (!dialog) {
        dialog = new EcuSimStringsDialog(panel);
        dialog->destroyOnClose = true;
        held = dialog;
    }
    dialog->Show();
    dialog->Raise();
    dialog->setDefinition(definition);
    return dialog;
}

EcuSimStringsDialog* showEcuStringsDialog(wxWindow* parent, EcuSimulation& simulation)
{
    wxWeakRef<EcuSimStringsDialog> held;
    if (parent)
        for (wxWindow* child : parent->GetChildren())
            if (auto* dialog = dynamic_cast<EcuSimStringsDialog*>(child); alive(dialog)) {
                held = dialog;
                break;
            }
    return showEcuStringsDialog(held, parent, simulation.definition());
}

} // namespace txcore
