/*
 * Shows one provider's property model in a form and swaps it as the focus moves. A focus change
 * posts a single update; when that runs, followFocus climbs from the focused window to the nearest
 * provider and hands it to showProvider, which replaces model, guard and connections together. The
 * provider is held as a raw pointer, so other methods read it through provider(), which checks the
 * guard first.
 */
#include "app/workspace/PropertiesPanel.h"

#include "app/views/ViewRegistry.h"

#include "app/views/IViewHost.h"
#include "app/views/ViewServices.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/IPropertyProvider.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/windows/PropertyForm.h"

#include <wx/sizer.h>
#include <wx/wupdlock.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

bool within(wxWindow* window, wxWindow* ancestor)
{
    for (wxWindow* w = window; w; w = w->GetParent())
        if (w == ancestor)
            return true;
    return false;
}

} // namespace

korr::Signal<>& PropertiesPanel::propertiesShown()
{
    // Created on the first call and shared by every caller, so a listener can connect before a
    // panel exists.
    static korr::Signal<> shown;
    return shown;
}

PropertiesPanel::PropertiesPanel(wxWindow* parent) : AppViewPanel(parent, "PropertiesPanel")
{
    form_ = new gw::PropertyForm(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(form_, 1, wxEXPAND);
    SetSizer(sizer);
    // Room for a label and its editor side by side.
    SetInitialSize(FromDIP(wxSize(340, 420)));
    SetMinSize(FromDIP(wxSize(260, 120)));
    updateRequested_.connect(this, [this] { followFocus(); });
}

PropertiesPanel::~PropertiesPanel()
{
    // The form is a child window, which the wxWindow base destroys only after this class's members
    // are gone. It has to let go of the model here, while model_ still holds it.
    for (const korr::SignalConnectionTemporary& c : modelConnections_)
        c.disconnect();
    if (form_)
        form_->setModel(nullptr);
}

void PropertiesPanel::serialize(korr::Archive& archive)
{
    AppView::serialize(archive);
}

void PropertiesPanel::SetFocus()
{
    if (form_)
        form_->SetFocus();
    else
        AppViewPanel::SetFocus();
}

korr::IPropertyProvider* PropertiesPanel::provider() const
{
    if (!provider_)
        return nullptr;
    // A provider that is no GuardedObject has a null guard from the start. guarded_ tells that
    // case from a guarded provider whose guard has become null because the object died.
    if (guarded_ && !providerGuard_.get())
        return nullptr;
    return provider_;
}

void PropertiesPanel::onFocusChanged(wxWindow*, wxWindow* next)
{
    // While an update is pending, further moves post nothing: tabbing across three windows runs
    // followFocus once, on the last.
    if (!next || within(next, this) || next == shownWindow_.get() || updatePending_)
        return;
    // A floating frame that holds the panel.
    if (next->IsTopLevel() && within(this, next))
        return;
    updatePending_ = true;
    korr::postSignalToMainThread(updateRequested_);
}

void PropertiesPanel::followFocus()
{
    // Cleared before the work, so that a focus change during it can post a new update.
    updatePending_ = false;
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus || within(focus, this))
        return;
    for (wxWindow* w = focus; w; w = w->GetParent()) {
        auto* candidate = dynamic_cast<korr::IPropertyProvider*>(w);
        if (candidate && candidate->hasProperties()) {
            if (candidate != provider())
                showProvider(candidate, true);
            // The walk ends at the nearest provider even when it is already shown; an outer one
            // never takes its place.
            return;
        }
    }
}

void PropertiesPanel::showProvider(korr::IPropertyProvider* candidate, bool force)
{
    if (!force && candidate == provider())
        return;
    const wxWindowUpdateLocker frozen(form_);
    // Both values must be read before provider_ and the form's model are replaced below.
    const bool same = candidate && candidate == provider();
    const wxPoint scroll = same ? form_->GetViewStart() : wxPoint();
    std::shared_ptr<korr::PropertyModel> model;
    // A provider that throws is still recorded as the one shown, with an empty form.
    try {
        model = candidate ? candidate->propertyModel() : nullptr;
    } catch (...) {
        model = nullptr;
    }
    provider_ = candidate;
    auto* window = dynamic_cast<wxWindow*>(candidate);
    shownWindow_ = window;
    auto* guardable = dynamic_cast<korr::GuardedObject*>(candidate);
    guarded_ = guardable != nullptr;
    providerGuard_ = korr::GuardedPtr<korr::GuardedObject>(guardable);
    for (const korr::SignalConnectionTemporary& c : modelConnections_)
        c.disconnect();
    modelConnections_.clear();
    // The workspace the provider lies in marks itself modified.
    const ViewServices* services = viewServicesOf(window ? window : static_cast<wxWindow*>(this));
    IViewHost* host = services ? services->host : nullptr;
    if (model && host && (!window || services))
        modelConnections_.push_back(model->propertyChangedSignal.connect(
            [host](korr::Property*) { host->setLayoutModified(); }));
    model_ = model;
    form_->setModel(model.get());
    if (model)
        model->reset.emit();
    propertiesShown().emit();
    if (same)
        form_->Scroll(scroll);
}

void PropertiesPanel::clear()
{
    provider_ = nullptr;
    providerGuard_ = korr::GuardedPtr<korr::GuardedObject>();
    guarded_ = false;
    shownWindow_ = nullptr;
    for (const korr::SignalConnectionTemporary& c : modelConnections_)
        c.disconnect();
    modelConnections_.clear();
    propertiesShown().emit();
    if (form_)
        form_->setModel(nullptr);
    // Dropped after the form has let go, since this may be the last reference.
    model_.reset();
}

void PropertiesPanel::clearIfShowing(korr::IPropertyProvider* candidate)
{
    // Compares the raw pointer, not provider(): for an object being destroyed the guard may
    // already be null, and the panel would then not be cleared.
    if (candidate && candidate == provider_)
        clear();
}

void PropertiesPanel::refreshFor(korr::IPropertyProvider* candidate)
{
    if (candidate && candidate == provider())
        showProvider(candidate, true);
}

void registerPropertiesPanel()
{
    korr::ViewRegistry::instance().registerView(
        typeid(PropertiesPanel), korr::String("PropertiesPanel"),
        [](wxWindow* parent) -> wxWindow* { return PropertiesPanel::obtain(parent); });
}

} // namespace txcore
