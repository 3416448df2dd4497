#include "app/tools/ResizeInjectorsDialog.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/object_views/MetaModelView.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/IconLabel.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <span>

namespace korr {

namespace {

namespace gw = gui::wx;

wxChoice* unitList(wxWindow* parent, std::span<const InjectorResize::Unit> units)
{
    auto* list = new wxChoice(parent, wxID_ANY);
    for (const InjectorResize::Unit& unit : units)
        list->Append(String::fromUtf8(unit.name));
    list->SetSelection(0);
    // At least 80 pixels, never narrower than its longest unit.
    list->SetMinSize(wxSize(std::max(list->GetBestSize().x, parent->FromDIP(80)), -1));
    return list;
}

gw::DoubleEdit* ratingEdit(wxWindow* parent)
{
    auto* edit = new gw::DoubleEdit(parent, wxBORDER_THEME);
    edit->setMinimum(0.0);
    edit->setMaximum(gw::DoubleEdit::kNoMaximum);
    edit->setValue(0.0);
    return edit;
}

// One rating row in its group: flow, unit, "at", pressure, unit.
wxStaticBoxSizer* ratingRow(wxWindow* parent, const String& title, gw::DoubleEdit*& flow,
                            wxChoice*& flowUnit, gw::DoubleEdit*& pressure, wxChoice*& pressureUnit)
{
    const int border = gw::defaultBorder();
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, parent, title);
    wxWindow* box = group->GetStaticBox();
    flow = ratingEdit(box);
    flowUnit = unitList(box, InjectorResize::flowUnits());
    pressure = ratingEdit(box);
    pressureUnit = unitList(box, InjectorResize::pressureUnits());
    group->Add(flow, 1, wxALIGN_CENTER_VERTICAL | wxALL, border);
    group->Add(flowUnit, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    group->Add(new wxStaticText(box, wxID_ANY, translate("at")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
               border);
    group->Add(pressure, 1, wxALIGN_CENTER_VERTICAL | wxALL, border);
    group->Add(pressureUnit, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    return group;
}

InjectorResize::Rating ratingOf(gw::DoubleEdit* flow, wxChoice* flowUnit, gw::DoubleEdit* pressure,
                                wxChoice* pressureUnit)
{
    return {flow->value(), flowUnit->GetSelection(), pressure->value(),
            pressureUnit->GetSelection()};
}

void information(const char* text, wxWindow* parent)
{
    gw::AppMessageBox(translate(text), wxOK | wxICON_INFORMATION, parent);
}

} // namespace

ResizeInjectorsDialog::ResizeInjectorsDialog(wxWindow* parent, IMetaObjectModel* model)
    : gui::wx::Dialog(parent, translate("Resize Injectors / Change Pressure")), model_(model)
{
    const int border = gw::defaultBorder();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(ratingRow(this, translate("Old injectors rated at"), oldFlow_, oldFlowUnit_,
                       oldPressure_, oldPressureUnit_),
             0, wxEXPAND | wxALL, border);
    top->Add(ratingRow(this, translate("New injectors rated at"), newFlow_, newFlowUnit_,
                       newPressure_, newPressureUnit_),
             0, wxEXPAND | wxALL, border);
    info_ = new gw::IconLabel(
        this, gw::loadIcon("info.png"),
        translate("Injector throughput/pressure changes will cause changes to the base fuel map,") +
            String("\n") +
            translate("crank/start fuel table, crank/start pulse table and secondary options."));
    top->Add(info_, 0, wxEXPAND | wxALL, border);

    auto* buttons = new wxStdDialogButtonSizer();
    ok_ = new wxButton(this, wxID_OK);
    cancel_ = new wxButton(this, wxID_CANCEL);
    buttons->AddButton(ok_);
    buttons->AddButton(cancel_);
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, border);
    SetSizerAndFit(top);
    oldFlow_->SetFocus();
    oldFlow_->SelectAll();
    CentreOnParent();
}

InjectorResize::Rating ResizeInjectorsDialog::oldRating() const
{
    return ratingOf(oldFlow_, oldFlowUnit_, oldPressure_, oldPressureUnit_);
}

InjectorResize::Rating ResizeInjectorsDialog::newRating() const
{
    return ratingOf(newFlow_, newFlowUnit_, newPressure_, newPressureUnit_);
}

void ResizeInjectorsDialog::accept()
{
    IMetaObjectModel* model = model_.get();
    if (!model || !model->getObject() || !model->getEcu())
        return;
    for (gw::DoubleEdit* edit : {oldFlow_, oldPressure_, newFlow_, newPressure_})
        edit->commit();
    const InjectorResize::Rating before = oldRating();
    const InjectorResize::Rating after = newRating();
    // Checked before anything is held or written: the dialog stays open.
    if (!InjectorResize::isComplete(before, after)) {
        gw::AppWarningMessageBox(
            translate("Both new and old injector throughputs and pressures must be non-zero"), wxOK,
            this);
        return;
    }
    const InjectorResize::Outcome outcome = InjectorResize::apply(model, before, after);
    if (!outcome.changed)
        return;
    if (!outcome.crankFuelFound)
        information("Cannot find the crank fuel table - it will not be re-calibrated.", this);
    if (!outcome.crankPulseFound)
        information("Cannot find the crank pulse table - it will not be re-calibrated.", this);
    information("You will now need to set up the battery offset curve for your injector.", this);
    gui::wx::Dialog::accept();
}

bool openResizeInjectors(MetaModelView& view)
{
    IMetaObjectModel* model = view.objectModel();
    if (!model)
        return false;
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(&view));
    ResizeInjectorsDialog dialog(&view, model);
    gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    if (alive)
        view.Refresh();
    return true;
}

} // namespace korr
