#pragma once
// MetaObjectView: the base of the object views the view openers make by
// class and hand a session and an object (the table and map grids, the
// table graph, the map slice and the 3D map graph). Beside MetaModelView's
// binding it keeps the object the view was opened on, so that a view whose
// model is missing still names it (viewObject), shows the session's model
// of an object the user picked, reads and writes the layout's "model"
// element, opens or brings forward the other views of its object on its
// page, and builds the "Follow ECU Mode" items of the context menus.
//
// The free functions below are the same plumbing for an object view that
// is not a MetaModelView (the site target). Main thread only.
#include "app/calmodel/ModelIdentity.h"
#include "app/object_views/MetaModelView.h"
#include "app/views/IObjectView.h"
#include "app/workspace/Views.h"

#include <functional>

namespace korr {

class Archive;
class PropertyCategory;
class PropertyModel;

// The follow toggles: hard off when it is hard, else hard; soft likewise.
FollowMode toggledHardFollow(FollowMode mode);
FollowMode toggledSoftFollow(FollowMode mode);

// A layout is read into a view without a session: the archive's, else the
// view host's.
void adoptLayoutSession(txcore::AppView& view, const Archive& archive);
// The layout's "model" element: the shown model's identity written (none
// when its object is missing), the identity read returned.
ModelIdentity transferModelIdentity(Archive& archive, IMetaObjectModel* shown);
// The session's model of a layout's identity, or null (no session, no
// name, no such object).
IMetaObjectModel* sessionModelOf(txcore::IViewSession* session, const ModelIdentity& identity);
// The view of the class for the object on the view's work page brought
// forward, else a new one there; null without an object or a page.
wxWindow* openCompanionView(txcore::AppView& view, vellora::MetaObject* object,
                            const String& viewClass);

class MetaObjectView : public MetaModelView,
                       public txcore::IObjectView,
                       public txcore::IObjectModelView
{
public:
    using MetaModelView::MetaModelView;

    // ---- IObjectView ----
    void setViewObject(txcore::IViewSession* session, vellora::MetaObject* object) override;
    // The model as it is: one whose object is missing shows the notice.
    void setViewModel(txcore::IViewSession* session, IMetaObjectModel* model) override;
    // The bound model's object, else the object the view was opened on.
    vellora::MetaObject* viewObject() const override;

    // The session's model of the object shown, titled by it; nothing
    // without one.
    void showPicked(vellora::MetaObject* object);
    void toggleFollowHard() { setFollowMode(toggledHardFollow(followMode())); }
    void toggleFollowSoft() { setFollowMode(toggledSoftFollow(followMode())); }
    // The display's selection jumps to the ECU's live site.
    virtual void selectSiteAtCursor() {}
    // The view of the class for this view's object, brought forward or
    // opened on this page.
    wxWindow* openCompanion(const String& viewClass);

protected:
    // Kept by setModel: the object of a model bound.
    void rememberViewObject(vellora::MetaObject* object) { viewObject_ = object; }
    // The "model" element: the bound model written; read, the session's
    // model of the identity, else the bound model.
    IMetaObjectModel* transferLayoutModel(Archive& archive);
    // The "Follow ECU Mode" submenu (Off, Hard and Soft Selection); the
    // grids' labels carry accelerators.
    void addFollowModeMenu(gui::wx::MenuPopup& menu, bool accelerators = false);
    // "Toggle Follow ECU [Hard]", "[Soft]" and "Select Site at Cursor".
    void addFollowCommandItems(gui::wx::MenuPopup& menu);
    // The "Range" category: the model's range mode and the user range's
    // minimum and maximum (not saved); `changed` runs after each change.
    void defineRangeProperties(PropertyModel& model, const std::function<void()>& changed = {});

private:
    vellora::MetaObject* viewObject_ = nullptr;
};

} // namespace korr
