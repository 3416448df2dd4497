/*
 * Keeps one dialog per view in a static map and ties each to its view, the view's model, the
 * settings and the base map's model through signals. Nearly every event ends in refresh, which
 * takes the model from the view again, rebinds the form and switches the preview to match.
 * previewShown_ records what this dialog switched on in the base model, so the preview has to come
 * off before that model is let go. The map entry goes when the view closes or the dialog is
 * destroyed, whichever is first.
 */
#include "app/tools/ApplyCorrectionsDialog.h"

#include "app/calmodel/CorrectionSettings.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/LogMapCorrector.h"
#include "app/help/HelpIdRegistry.h"
#include "app/object_views/EditGroup.h"
#include "app/object_views/MetaModelView.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/PropertyForm.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace korr {

namespace {

namespace gw = gui::wx;

// Filled by the constructor, emptied by the destructor and onViewClosed. The pointers are guarded,
// so an entry whose dialog is gone reads as null and dialogOf reports no dialog.
std::map<const MetaModelView*, GuardedPtr<ApplyCorrectionsDialog>>& dialogs()
{
    static std::map<const MetaModelView*, GuardedPtr<ApplyCorrectionsDialog>> list;
    return list;
}

// What a view without model shows and edits.
CorrectionSettings& sharedDefaults()
{
    static CorrectionSettings settings;
    return settings;
}

} // namespace

bool ApplyCorrectionsDialog::canOpen(const MetaModelView& view)
{
    IMetaObjectModel* model = view.objectModel();
    return model && model->isLogMap() && model->getLogMapCorrections().canApply(model);
}

ApplyCorrectionsDialog* ApplyCorrectionsDialog::dialogOf(const MetaModelView* view)
{
    const auto found = dialogs().find(view);
    return found == dialogs().end() ? nullptr : found->second.get();
}

ApplyCorrectionsDialog* ApplyCorrectionsDialog::open(MetaModelView& view)
{
    ApplyCorrectionsDialog* dialog = dialogOf(&view);
    // canOpen is asked only before making a dialog; one already open is raised even if the view's
    // model has changed since.
    if (!dialog) {
        if (!canOpen(view))
            return nullptr;
        dialog = new ApplyCorrectionsDialog(&view);
    }
    dialog->Show();
    dialog->Raise();
    return dialog;
}

ApplyCorrectionsDialog::ApplyCorrectionsDialog(MetaModelView* view)
    : gw::Dialog(view, translate("Apply Corrections"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX),
      view_(view)
{
    destroyOnClose = true;
    const int border = gw::defaultBorder();
    form_ = new gw::PropertyForm(this);
    defaults_ = new wxButton(this, wxID_DEFAULT, translate("Defaults"));
    apply_ = new wxButton(this, wxID_APPLY, translate("Apply"));
    AssignHelpId(*helpIdRegistry.ApplyCorrectionsDialog.defaults, defaults_);
    AssignHelpId(*helpIdRegistry.ApplyCorrectionsDialog.apply, apply_);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(defaults_, 0, wxRIGHT, border);
    buttons->Add(apply_, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(form_, 1, wxEXPAND | wxALL, border);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(top);
    const int dpi = gw::dpiPercent(this);
    // Sizes are meant for 100 percent and scaled in integers: at 150 percent, 420 by 440 becomes
    // 630 by 660.
    SetSize(wxSize(420 * dpi / 100, 440 * dpi / 100));
    SetMinSize(wxSize(300 * dpi / 100, 300 * dpi / 100));
    CentreOnParent();
    defaults_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { restoreDefaults(); });
    apply_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { applyCorrections(); });
    geometry_.push_back(gw::GeometrySetting(String("ApplyCorrectionsDialog/geometry"), this));
    // Loaded after the default size and centring, so that a stored geometry wins over them.
    if (ISettings* user = installedUserSettings())
        geometry_.load(*user);
    if (view_) {
        dialogs()[view_] = this;
        viewConnections_[0] = view_->selectionChanged.connect(this, [this] { refresh(); });
        viewConnections_[1] =
            view_->destroyed().connect(this, [this](txcore::AppView*) { onViewClosed(); });
        // Only hiding is followed here; showing the view again does not bring the dialog back.
        viewConnections_[2] = view_->shown().connect(this, [this](bool on) {
            if (!on)
                Show(false);
        });
    }
    // The dialog is not shown yet, so this fills the title, the form and the Apply state but
    // leaves the preview off; Show refreshes again.
    refresh();
}

ApplyCorrectionsDialog::~ApplyCorrectionsDialog()
{
    setPreviewShown(false);
    modelConnection_.disconnect();
    baseConnection_.disconnect();
    settingsConnection_.disconnect();
    for (auto& connection : viewConnections_)
        connection.disconnect();
    const auto found = dialogs().find(view_);
    // After onViewClosed view_ is null, which is never a key, so nothing is found. Otherwise the
    // entry goes if it is dead or still names this dialog, and stays if it names another one.
    if (found != dialogs().end() && (!found->second || found->second.get() == this))
        dialogs().erase(found);
    if (ISettings* user = installedUserSettings())
        geometry_.save(*user);
    geometry_.clear();
    form_->setModel(nullptr);
}

CorrectionSettings& ApplyCorrectionsDialog::settings() const
{
    // Goes by model_, not by the view's present model, so the answer changes only once refresh or
    // onViewClosed has updated model_.
    IMetaObjectModel* model = model_.get();
    return model ? model->getLogMapCorrections() : sharedDefaults();
}

void ApplyCorrectionsDialog::onViewClosed()
{
    for (auto& connection : viewConnections_)
        connection.disconnect();
    // The erase needs view_ as its key and so comes before view_ is cleared. With view_ null, a
    // refresh set off by closing works without a model and asks the view nothing.
    const auto found = dialogs().find(view_);
    if (found != dialogs().end())
        dialogs().erase(found);
    view_ = nullptr;
    setPreviewShown(false);
    model_ = nullptr;
    Close(true);
}

bool ApplyCorrectionsDialog::Show(bool show)
{
    // The base call comes first because refresh reads IsShown: hiding thus takes the preview off,
    // and showing puts it on if it is wanted.
    const bool changed = gw::Dialog::Show(show);
    refresh();
    return changed;
}

void ApplyCorrectionsDialog::connectSettings()
{
    CorrectionSettings* settings = &this->settings();
    // Compared by address, so the form is given a new model only when another settings object is
    // served, not at each refresh.
    if (settings == shownSettings_)
        return;
    shownSettings_ = settings;
    settingsConnection_.disconnect();
    settingsConnection_ = settings->changed.connect(this, [this](std::uint32_t) { refresh(); });
    form_->setModel(settings->properties().get());
}

void ApplyCorrectionsDialog::setPreviewShown(bool on)
{
    // Only real changes reach the base model, so repeated calls with the same value cost nothing.
    if (on == previewShown_)
        return;
    previewShown_ = on;
    if (IMetaObjectModel* base = baseModel_.get())
        base->setPreviewActive(on);
}

void ApplyCorrectionsDialog::refresh()
{
    // The steps below can raise the very signals that are connected to refresh; such nested calls
    // return here instead of recursing.
    if (busy_)
        return;
    busy_ = true;
    // 1. The view's model, and the model of its log map's base map.
    IMetaObjectModel* model = view_ ? view_->objectModel() : nullptr;
    // modelSeen_ lets the first run through even when the view has no model, where both sides
    // would compare equal as null.
    if (model != model_.get() || !modelSeen_) {
        modelSeen_ = true;
        modelConnection_.disconnect();
        model_ = model;
        if (model)
            modelConnection_ = model->changed.connect(this, [this] { refresh(); });
        String title = translate("Apply Corrections");
        if (vellora::MetaObject* object = model ? model->getObject() : nullptr)
            title += String(" - ") + object->name();
        SetTitle(title);
    }
    // Has to follow the update of model_, which settings() reads here and for the corrector below.
    connectSettings();
    LogMapCorrector corrector(settings(), model);
    IMetaObjectModel* base = corrector.baseModel();
    if (base != baseModel_.get()) {
        baseConnection_.disconnect();
        // Runs while baseModel_ still names the old model; after the assignment the old one would
        // keep its preview.
        setPreviewShown(false);
        baseModel_ = base;
        if (base)
            baseConnection_ = base->changed.connect(this, [this] { refresh(); });
    }
    // 2. The preview while shown and wanted; its values while on.
    setPreviewShown(IsShown() && settings().preview && base != nullptr && corrector.isValid());
    if (previewShown_ && view_) {
        corrector.setSelectionModel(view_->displayModel());
        corrector.preview(view_->siteSelection());
    }
    apply_->Enable(corrector.isValid());
    busy_ = false;
}

void ApplyCorrectionsDialog::restoreDefaults()
{
    IMetaObjectModel* model = model_.get();
    // Makes no refresh call of its own: the form and preview follow through the settings' changed
    // signal.
    settings().setDefaults(model ? model->getObject() : nullptr);
}

bool ApplyCorrectionsDialog::applyCorrections()
{
    IMetaObjectModel* model = model_.get();
    IMetaObjectModel* base = baseModel_.get();
    if (!model || !base || !view_)
        return false;
    bool applied = false;
    {
        // The group is opened on the base model, since that one receives the values, and its block
        // ends before the refresh below.
        EditGroup group(base, translate("Apply Corrections"));
        applied = settings().apply(model, view_->siteSelection(), view_->displayModel());
    }
    refresh();
    // Asked again because handlers run since the first test may have cleared view_.
    if (view_)
        view_->Refresh();
    return applied;
}

bool openCorrections(MetaModelView& view)
{
    return ApplyCorrectionsDialog::open(view) != nullptr;
}

} // namespace korr
