#pragma once
// PropertiesPanel ("PropertiesPanel"): the one tool panel that shows and
// edits the properties of what the user works with, in a property form. It
// follows the keyboard focus: once the event that moved the focus has been
// handled (a posted update, so that quick tabbing shows only where the
// focus ends), the nearest window among the focused one and its parents
// that provides properties is shown. Focus inside the panel, or on a window
// without a provider, changes nothing.
//
// Showing a provider connects its model's property changes to the layout-
// modified mark of the workspace the provider lies in (the view host of the
// nearest window that keeps view services): edits of views on work pages
// mark the workspace, edits of anything outside it do not. Showing the same
// provider again with `force` rebuilds the form and keeps its scroll
// position. A provider that dies empties the panel (clearIfShowing, which
// the frame's view host calls for a view being destroyed). Each change of
// what is shown emits propertiesShown.
//
// At most one panel lives in the process (obtain / instance). Main thread
// only.
#include "app/views/AppViewPanel.h"
#include "app/views/AppViewSingletonMixin.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <memory>
#include <vector>
#include <wx/weakref.h>

namespace korr {
class IPropertyProvider;
class PropertyModel;
} // namespace korr

namespace korr::gui::wx {
class PropertyForm;
}

namespace txcore {

class PropertiesPanel : public AppViewPanel, public AppViewSingletonMixin<PropertiesPanel>
{
public:
    explicit PropertiesPanel(wxWindow* parent);
    ~PropertiesPanel() override;

    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void SetFocus() override;

    korr::IPropertyProvider* provider() const;
    korr::gui::wx::PropertyForm* form() const { return form_; }
    bool updatePending() const { return updatePending_; }

    void onFocusChanged(wxWindow* previous, wxWindow* next) override;
    // The provider of the focused window, shown when it is another.
    void followFocus();
    void showProvider(korr::IPropertyProvider* candidate, bool force);
    void clear();
    // Empties the panel when it shows the provider.
    void clearIfShowing(korr::IPropertyProvider* candidate);
    // Shows it again (force) when it is the one shown.
    void refreshFor(korr::IPropertyProvider* candidate);

    // Emitted each time the panel shows a provider or is cleared.
    static korr::Signal<>& propertiesShown();

private:
    korr::gui::wx::PropertyForm* form_ = nullptr;
    std::shared_ptr<korr::PropertyModel> model_;
    std::vector<korr::SignalConnectionTemporary> modelConnections_;
    korr::Signal<> updateRequested_;
    bool updatePending_ = false;
    wxWeakRef<wxWindow> shownWindow_;
    korr::IPropertyProvider* provider_ = nullptr;
    korr::GuardedPtr<korr::GuardedObject> providerGuard_;
    bool guarded_ = false;
};

// Registers the panel's class "PropertiesPanel" with the view registry
// (made by obtain: the one live panel, or a new one), so that a workspace
// that docked it brings it back.
void registerPropertiesPanel();

} // namespace txcore
