/*
 * Puts two unit pickers on a dashboard page, each a view filled by a single selector control that
 * holds the current unit, so the views keep no copy of it. In the first view a change simply marks
 * the layout modified and fires the script event. The second keeps a user scalar's name as its
 * lasting state and has resolve() look it up in the session's definition, after a new name, a new
 * session or a loaded layout. Its changes run through onSelectorChanged(), which writes to the
 * definition, while refresh() carries the scalar's units back to the selector.
 */
#include "app/dashboard/UnitViews.h"

#include "app/analysis_views/windows/UnitSelector.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/dashboard/UserScalarSelector.h"
#include "app/session/Session.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/units/UnitPreferences.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/UserScalar.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/StyleSheet.h"

#include <wx/sizer.h>

namespace txcore {

using korr::String;
using korr::translate;
using korr::units::UnitRef;

namespace {

// Gives null for a null session and for an implementation of the interface that is not a Session,
// so callers test the result before using it.
Session* sessionOf(IViewSession* session)
{
    return dynamic_cast<Session*>(session);
}

// The view's best size and its inner control's sizes as layout hints.
void updateLayoutHints(AppView& view, wxWindow& inner)
{
    korr::gui::wx::StyleSheet& style = view.defaultStyleSheet();
    style.setProperty("layout_shrink_y", "0");
    style.setProperty("layout_grow_y", "0");
    // The sizes are read once, when a view's constructor calls this; a later change of the inner
    // control's size does not reach the hints by itself.
    const wxSize best = inner.GetBestSize();
    const wxSize minimum = inner.GetMinSize();
    style.setProperty("best_height", std::to_string(best.y) + "px");
    style.setProperty("best_width", std::to_string(best.x) + "px");
    // wxWidgets reports an unset minimum as -1, which the clamp turns into 0: a minimum of (-1,
    // 20) gives "20px" for the height and "0px" for the width.
    style.setProperty("min_height", std::to_string(std::max(minimum.y, 0)) + "px");
    style.setProperty("min_width", std::to_string(std::max(minimum.x, 0)) + "px");
}

// Proportion 1 with wxEXPAND stretches the inner control over the view in both directions. The
// view owns the sizer once SetSizer has taken it.
void fillWith(wxWindow& view, wxWindow& inner)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(&inner, 1, wxEXPAND);
    view.SetSizer(sizer);
}

korr::PropertyCategory* editCategory(korr::PropertyModel& model)
{
    return model.findOrAddCategory(String("edit"), translate(String("Edit")));
}

template <class View>
void addUnitsProperty(korr::PropertyModel& model, View& view)
{
    // The accessors hold a guarded pointer, not the reference, and test it on each call: once it
    // no longer yields the view, the getter returns an empty string and the setter does nothing.
    // The pointer is typed as the panel base, hence the casts back to View.
    korr::GuardedPtr<korr::gui::wx::Panel> self(&view);
    auto units = makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty(String("units"), translate(String("Units")),
                         translate(String("Sets the units script name."))),
        [self] {
            auto* v = dynamic_cast<View*>(self.get());
            return v ? v->unitScriptId() : String();
        },
        [self](const String& text) {
            if (auto* v = dynamic_cast<View*>(self.get()))
                v->setUnitScriptId(text);
        });
    model.addProperty(units.get(), editCategory(model));
}

} // namespace

// ---- UnitSelectorView ----

UnitSelectorView::UnitSelectorView(wxWindow* parent)
    : AppViewPanel(parent, wxString("UnitSelectorView"))
{
    // The view is the selector's parent window, so wxWidgets deletes the selector with it;
    // selector_ is a plain pointer that must not be deleted here.
    selector_ = new lumo::UnitSelector(this);
    fillWith(*this, *selector_);
    setBestSize(korr::gui::wx::scaleByDpi(this, 120, 30));
    updateLayoutHints(*this, *selector_);
    selector_->unitChanged.connect(this, [this](const UnitRef& unit) { onUnitChanged(unit); });
}

UnitRef UnitSelectorView::unit() const
{
    return selector_->unit();
}

void UnitSelectorView::setUnit(const UnitRef& unit)
{
    // An equal unit returns before the selector is touched, so writing back the current value
    // marks nothing as modified.
    if (unit == selector_->unit())
        return;
    selector_->setUnit(unit);
}

void UnitSelectorView::setUnitScriptId(const String& text)
{
    setUnit(UnitRef::fromScriptId(text));
}

void UnitSelectorView::onUnitChanged(const UnitRef& unit)
{
    // The layout is marked before the event goes out, so a script handler runs with the change
    // already recorded.
    layoutModified();
    const ViewScriptArgument argument(unit.scriptId());
    fireScriptEvent("change", argument);
}

void UnitSelectorView::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    addUnitsProperty(model, *this);
}

void UnitSelectorView::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    if (Session* s = sessionOf(session))
        selector_->model().setUnits(s->unitsModel());
}

void UnitSelectorView::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
}

String UnitSelectorView::defaultTitle()
{
    return translate(String("Unit Selector"));
}

void UnitSelectorView::updateTitle()
{
    // The base goes first because the tooltip is taken from title() afterwards.
    AppViewPanel::updateTitle();
    selector_->setToolTipAll(title());
}

// ---- UnitPreferenceView ----

UnitPreferenceView::UnitPreferenceView(wxWindow* parent)
    : AppViewPanel(parent, wxString("UnitPreferenceView"))
{
    // The selector starts without preferences; setSession() supplies them.
    selector_ = new UserScalarSelector(this, nullptr);
    fillWith(*this, *selector_);
    setBestSize(korr::gui::wx::scaleByDpi(this, 120, 30));
    updateLayoutHints(*this, *selector_);
    // The scalar passed by the signal is ignored: onSelectorChanged() reads everything from the
    // selector, which lets setUnit() call it too.
    selector_->changed.connect(this, [this](vellora::UserScalar*) { onSelectorChanged(); });
}

korr::units::UnitPreferences* UnitPreferenceView::preferences() const
{
    return selector_->preferences();
}

vellora::UserScalar* UnitPreferenceView::userScalar() const
{
    return selector_->scalar();
}

void UnitPreferenceView::setUserScalarName(const String& name)
{
    if (name == name_)
        return;
    name_ = name;
    // Cleared before the lookup because resolve() returns early without a definition; a flag left
    // from the former name would make the new one count as looked up.
    resolved_ = false;
    resolve();
    layoutModified();
}

korr::TMetaObjectID<vellora::UserScalar> UnitPreferenceView::userScalarRef() const
{
    // The object comes from the selector, which lets go of a scalar whose
    // definition is gone.
    if (vellora::UserScalar* scalar = userScalar(); scalar && scalar->name() == name_)
        return korr::TMetaObjectID<vellora::UserScalar>::fromObject(scalar);
    // Reached when the selector has no scalar or one of another name. For example, when the name
    // goes from "A" to "B" without a definition, the selector may still hold "A", and the
    // reference then carries "B" without that object.
    korr::TMetaObjectID<vellora::UserScalar> ref;
    ref.setName(name_);
    if (resolved_)
        ref.resolve(nullptr);
    return ref;
}

void UnitPreferenceView::setUserScalarRef(const korr::TMetaObjectID<vellora::UserScalar>& ref)
{
    // Name and object must both match to skip the work: the same name with a different object is
    // looked up again.
    if (ref.name() == name_ && ref.object() == userScalar())
        return;
    // Only the name is taken over. The object comes from the session's own definition, so a
    // reference made against another definition ends at this one's scalar of that name.
    name_ = ref.name();
    resolved_ = false;
    resolve();
    layoutModified();
}

void UnitPreferenceView::resolve()
{
    Session* session = sessionOf(this->session());
    vellora::Vdf* definition = session ? session->vdf() : nullptr;
    // The name stays in name_ and waits; setSession() tries again when a session arrives.
    if (!definition)
        return;
    korr::TMetaObjectID<vellora::UserScalar> ref;
    ref.setName(name_);
    ref.resolve(definition);
    // Means "looked up", not "found": a name the definition lacks also sets it, and the selector
    // is then given a null scalar.
    resolved_ = true;
    selector_->setScalar(ref.object());
}

UnitRef UnitPreferenceView::unit() const
{
    return selector_->selected();
}

void UnitPreferenceView::setUnit(const UnitRef& unit)
{
    if (unit == selector_->selected())
        return;
    selector_->setUnit(unit);
    // Called directly so that a unit set through the property is applied, saved and announced like
    // one picked by the user.
    onSelectorChanged();
}

void UnitPreferenceView::setUnitScriptId(const String& text)
{
    setUnit(UnitRef::fromScriptId(text));
}

void UnitPreferenceView::onSelectorChanged()
{
    layoutModified();
    korr::units::UnitPreferences* prefs = preferences();
    vellora::UserScalar* scalar = userScalar();
    // The definition is tested because it is dereferenced below. The choice is applied before the
    // save so that the file includes it; without preferences or a scalar both are skipped, yet the
    // event still fires.
    if (prefs && scalar && scalar->vdf()) {
        prefs->applySelection(*scalar->vdf(), scalar->vdfIndex());
        prefs->save();
    }
    const ViewScriptArgument argument(selector_->selected().scriptId());
    fireScriptEvent("change", argument);
}

// Runs against the direction of onSelectorChanged(): the scalar's display units are copied into
// the selector, and this method itself applies and saves nothing. It also runs whenever the
// session's calibration reports a change.
void UnitPreferenceView::refresh()
{
    AppViewPanel::refresh();
    vellora::UserScalar* scalar = userScalar();
    if (session() && scalar)
        selector_->setUnit(scalar->displayUnits());
}

void UnitPreferenceView::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    korr::GuardedPtr<UnitPreferenceView> self(this);
    auto name = makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty(
            String("unit_preference_name"), translate(String("Unit Preference Name")),
            translate(String("Selects which unit preference (User Scalar) this view controls.  "
                             "This is the name and may refer to a user scalar that does not "
                             "exist so that the layout can be used for multiple ECU types that "
                             "may differ in terms of names"))),
        [self] { return self ? self->userScalarName() : String(); },
        [self](const String& text) {
            if (self)
                self->setUserScalarName(text);
        });
    // The user scalars are offered from the session's list of them.
    Session* session = sessionOf(this->session());
    korr::ModelManager* models = session ? session->modelManager() : nullptr;
    // A non-null list implies a non-null session, which is why the session is used below without
    // another test.
    if (korr::VdfObjectModel<vellora::UserScalar>* list =
            models ? models->userScalarModel() : nullptr) {
        korr::MetaObjectIDPropertyPolicy<vellora::UserScalar> policy;
        policy.candidates = list;
        policy.definition = session->vdf();
        auto preference = korr::makeMetaObjectIDProperty(
            std::move(policy),
            describeProperty(String("unit_preference"), translate(String("Unit Preference")),
                             translate(String("Selects which unit preference (User Scalar) this "
                                              "view controls."))),
            [self] {
                return self ? self->userScalarRef() : korr::TMetaObjectID<vellora::UserScalar>();
            },
            [self](const korr::TMetaObjectID<vellora::UserScalar>& ref) {
                if (self)
                    self->setUserScalarRef(ref);
            });
        model.addProperty(preference.get(), editCategory(model));
    }
    // Added after the list property, so the order is "unit_preference" when offered, then
    // "unit_preference_name", then "units".
    model.addProperty(name.get(), editCategory(model));
    addUnitsProperty(model, *this);
}

void UnitPreferenceView::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    // Dropped before a new connection is made, so the view follows at most one calibration, and
    // none after a null session.
    calibrationChanged_.disconnect();
    Session* s = sessionOf(session);
    selector_->setPreferences(s ? s->unitPreferences() : nullptr);
    if (s) {
        if (vellora::ICalibration* holder = s->calibration()) {
            korr::GuardedPtr<UnitPreferenceView> self(this);
            calibrationChanged_ =
                holder->changed.connect([self](const std::vector<vellora::ChangeDetail>&) {
                    if (self)
                        self->refresh();
                });
        }
    }
    // Comes last so that the selector already has the new session's preferences when it receives
    // the scalar.
    resolve();
}

void UnitPreferenceView::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
    // Done after the base has read its part, so that the lookup uses the name as loaded. Saving
    // needs no lookup.
    if (archive.loading())
        resolve();
}

String UnitPreferenceView::defaultTitle()
{
    return translate(String("Unit Preference"));
}

void UnitPreferenceView::updateTitle()
{
    AppViewPanel::updateTitle();
    selector_->SetToolTip(title());
}

void registerUnitViews()
{
    // Each class is checked on its own, so a repeated call registers nothing twice.
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    if (!registry.isRegistered(String("UnitSelectorView")))
        registry.registerView<UnitSelectorView>(String("UnitSelectorView"));
    if (!registry.isRegistered(String("UnitPreferenceView")))
        registry.registerView<UnitPreferenceView>(String("UnitPreferenceView"));
}

} // namespace txcore
