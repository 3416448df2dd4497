/*
 * Holds the shared plumbing of object views: finding a session and a model, reading and writing
 * the layout's model element, opening sibling views, and filling menus and the range properties.
 * setViewObject and setViewModel work in a fixed order: session, viewObject_, model, title. When a
 * layout is read, adoptLayoutSession has to come before transferLayoutModel, which looks the model
 * up through the session. Menu actions and property functions can outlive the view, so they hold a
 * guarded pointer and test it before touching the view. Model lookups need a txcore::Session; with
 * another kind of session they give null.
 */
#include "app/object_views/MetaObjectView.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ViewRange.h"
#include "app/object_views/DefaultedEnumPolicy.h"
#include "app/object_views/SessionModels.h"
#include "app/session/Session.h"
#include "app/settings/PreferenceTypes.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "app/views/IWorkPage.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/widgets/Menu.h"

namespace korr {

namespace gw = gui::wx;

FollowMode toggledHardFollow(FollowMode mode)
{
    return mode == FollowMode::Hard ? FollowMode::Off : FollowMode::Hard;
}

FollowMode toggledSoftFollow(FollowMode mode)
{
    return mode == FollowMode::Soft ? FollowMode::Off : FollowMode::Soft;
}

// Does nothing while saving or when the view already has a session. The outcome is checked through
// view.session(), so the host is asked only when the archive gave none.
void adoptLayoutSession(txcore::AppView& view, const Archive& archive)
{
    if (!archive.loading() || view.session())
        return;
    view.setSession(txcore::IViewSession::fromContext(archive));
    if (!view.session())
        if (txcore::IViewHost* host = view.viewHost())
            view.setSession(host->session());
}

ModelIdentity transferModelIdentity(Archive& archive, IMetaObjectModel* shown)
{
    // On reading, identity starts empty and stays so if element tests false; sessionModelOf takes
    // an empty name to mean no model.
    ModelIdentity identity;
    if (!archive.loading() && shown && shown->getObject())
        identity = shown->getModelID();
    ArchiveElement element(L"model", archive);
    if (element)
        identity.serialize(archive);
    return identity;
}

IMetaObjectModel* sessionModelOf(txcore::IViewSession* session, const ModelIdentity& identity)
{
    auto* real = dynamic_cast<txcore::Session*>(session);
    return real && !identity.name.empty() ? sessionObjectModel(*real, identity) : nullptr;
}

wxWindow* openCompanionView(txcore::AppView& view, vellora::MetaObject* object,
                            const String& viewClass)
{
    auto* page = dynamic_cast<txcore::IWorkPage*>(view.workPage());
    if (!object || !page)
        return nullptr;
    // Looks on this page only, so the object may have another view of the class elsewhere. Show
    // comes first, since a hidden window cannot take the focus.
    if (wxWindow* live = txcore::Views::findView(viewClass, object, page)) {
        live->Show();
        live->Raise();
        live->SetFocus();
        return live;
    }
    return txcore::Views::addView(viewClass, view.session(), object, page);
}

void MetaObjectView::setViewObject(txcore::IViewSession* session, vellora::MetaObject* object)
{
    setSession(session);
    // Kept even when no model is found below, so viewObject() can still name the object. Set
    // before setModel, so the fallback is already the new object while that runs.
    viewObject_ = object;
    auto* real = dynamic_cast<txcore::Session*>(session);
    setModel(real && object ? real->metaObjectModel(object) : nullptr);
    updateTitle();
}

void MetaObjectView::setViewModel(txcore::IViewSession* session, IMetaObjectModel* model)
{
    setSession(session);
    viewObject_ = model ? model->getObject() : nullptr;
    setModel(model);
    updateTitle();
}

vellora::MetaObject* MetaObjectView::viewObject() const
{
    if (vellora::MetaObject* object = metaObject())
        return object;
    return viewObject_;
}

// Keeps the current model and title when the lookup fails. viewObject_ is not written here;
// viewObject() asks the bound model first, so it still answers with the picked object.
void MetaObjectView::showPicked(vellora::MetaObject* object)
{
    auto* real = dynamic_cast<txcore::Session*>(session());
    IMetaObjectModel* model = real && object ? real->metaObjectModel(object) : nullptr;
    if (!model)
        return;
    setModel(model);
    setTitle(model->getTitle());
}

wxWindow* MetaObjectView::openCompanion(const String& viewClass)
{
    return openCompanionView(*this, viewObject(), viewClass);
}

// Returns the model without binding it; that is left to the caller. On reading, an identity the
// session does not know falls back to the bound model, which may be null.
IMetaObjectModel* MetaObjectView::transferLayoutModel(Archive& archive)
{
    const ModelIdentity identity = transferModelIdentity(archive, objectModel());
    if (archive.loading())
        if (IMetaObjectModel* found = sessionModelOf(session(), identity))
            return found;
    return objectModel();
}

void MetaObjectView::addFollowModeMenu(gw::MenuPopup& menu, bool accelerators)
{
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    gw::MenuPopup* follow = menu.appendSubMenu(
        translate(accelerators ? "F&ollow ECU Mode" : "Follow ECU Mode"), gw::Icon());
    // Read once while the menu is built, so the check marks are right only for a menu made afresh
    // each time it is shown.
    const FollowMode current = followMode();
    const auto item = [&](const char* label, const char* accelerated, FollowMode mode) {
        follow->appendCheckItem(translate(accelerators ? accelerated : label), current == mode,
                                [this, alive, mode] {
                                    if (alive)
                                        setFollowMode(mode);
                                });
    };
    item("Off", "&Off", FollowMode::Off);
    item("Hard Selection", "&Hard Selection", FollowMode::Hard);
    item("Soft Selection", "&Soft Selection", FollowMode::Soft);
}

void MetaObjectView::addFollowCommandItems(gw::MenuPopup& menu)
{
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    // Returns a closure with its own copies of alive and action, as it runs after guarded is gone.
    // A call through a member pointer is still virtual, so an override of selectSiteAtCursor is
    // the one that runs.
    const auto guarded = [this, alive](void (MetaObjectView::*action)()) {
        return [this, alive, action] {
            if (alive)
                (this->*action)();
        };
    };
    menu.appendItem(translate("Toggle Follow ECU [Hard]"),
                    guarded(&MetaObjectView::toggleFollowHard));
    menu.appendItem(translate("Toggle Follow ECU [Soft]"),
                    guarded(&MetaObjectView::toggleFollowSoft));
    menu.appendItem(translate("Select Site at Cursor"),
                    guarded(&MetaObjectView::selectSiteAtCursor));
}

void MetaObjectView::defineRangeProperties(PropertyModel& model,
                                           const std::function<void()>& changed)
{
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    const auto text = [](const char* t) { return translate(String(t)); };
    PropertyCategory* range = model.findOrAddCategory(String("range"), text("Range"));
    {
        auto policy = enumPolicy(RangeMode::defaultMode);
        policy.saveMode = SaveNever;
        auto p = makeProperty(
            policy,
            describeProperty(
                String("range_mode"), text("Range Mode"),
                text("Changes the axis scale limits:\n\nPreferred: Like 'Fixed', switches to "
                     "'Auto' if there are out of range values.\nNone: Uses the full "
                     "range.\nAuto: Scales to fit.\nFixed: The default value, fixed at the "
                     "range defined in the VDF file, or the full range if not "
                     "defined.\nUser: User defined minimum and maximum.\n")),
            [this, alive] {
                // The model is asked for at each call, not captured, so the property follows a
                // view that binds another model later. Without a view or model it shows the
                // default mode.
                IMetaObjectModel* m = alive ? objectModel() : nullptr;
                return m ? m->getRange().mode() : RangeMode::defaultMode;
            },
            [this, alive, changed](RangeMode mode) {
                if (IMetaObjectModel* m = alive ? objectModel() : nullptr) {
                    m->setRangeMode(mode);
                    // changed may be empty, as it is by default, and calling an empty
                    // std::function throws.
                    if (changed)
                        changed();
                }
            });
        model.addProperty(p.get(), range);
    }
    // Makes both limits from one body, maximum choosing which end is read and written. With no
    // model, reading gives 0.0, the same as the default, and writing does nothing.
    const auto limit = [&](const char* key, const char* title, const char* hint, bool maximum) {
        RealPropertyPolicy policy;
        policy.saveMode = SaveNever;
        policy.setDefault(0.0);
        auto p = makeProperty(
            policy, describeProperty(String(key), text(title), text(hint)),
            [this, alive, maximum] {
                IMetaObjectModel* m = alive ? objectModel() : nullptr;
                if (!m)
                    return 0.0;
                return maximum ? m->getRange().userMaximum() : m->getRange().userMinimum();
            },
            [this, alive, maximum, changed](double v) {
                IMetaObjectModel* m = alive ? objectModel() : nullptr;
                if (!m)
                    return;
                if (maximum)
                    m->setUserMaximum(v);
                else
                    m->setUserMinimum(v);
                if (changed)
                    changed();
            });
        model.addProperty(p.get(), range);
    };
    limit("range_min", "Minimum",
          "Minimum for user defined range.\nRange Mode must be set to \"User\".", false);
    limit("range_max", "Maximum",
          "Maximum for user defined range.\nRange Mode must be set to \"User\".", true);
}

} // namespace korr
