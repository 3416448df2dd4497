#pragma once
// txcore::Views: the view openers. Each makes a view of one calibration
// object by its registered view class (ViewRegistry), hands it the session
// and the object through IObjectView, and docks it on the given work page.
// The class follows from the opener and the object's kind: a table's grid is
// a "TableGridPanel" and its graph a "TableGraphView"; a map's (or log map's)
// grid a "MapGridPanel", its graph a "Graph3D", its slice a "MapSliceView"
// and its site target a "MapSiteTargetView"; a log map's controller a
// "LogMapControlView". The open forms first bring forward a view of the
// same class and object that lives on the page.
//
// The model forms take the object's model instead (a view that can take a
// model, IObjectModelView, gets it as it is, so a model whose object is
// missing from the definition still shows its notice); the table classes
// go with a model of exactly one dimension, every other model, one without
// an object too, gets the map classes. The create forms make the window
// without docking it: the caller docks it (attachToPage) or deletes it; the
// ForObject ones look the object's model up in the session's model manager.
//
// A class that is not registered, a view that takes no object, no object or
// no page make no view: the opener answers null and says why in `why` (for
// the caller's status message). A view that throws korr::Exception while it
// is made or given its object shows the text in a warning box. Main thread
// only.
#include "core/foundation/base/String.h"

class wxWindow;

namespace korr {
class IMetaObjectModel;
}

namespace vellora {
class LogMap;
class MetaObject;
} // namespace vellora

namespace txcore {

class DockedWindow;
class IViewSession;
class IWorkPage;

// A view of one calibration object that takes the object's model itself.
class IObjectModelView
{
public:
    virtual void setViewModel(IViewSession* session, korr::IMetaObjectModel* model) = 0;

protected:
    ~IObjectModelView() = default;
};

namespace Views {

// The class names by opener for the object.
korr::String gridClass(const vellora::MetaObject* object);
korr::String graphClass(const vellora::MetaObject* object);
korr::String sliceClass(const vellora::MetaObject* object);
korr::String siteTargetClass(const vellora::MetaObject* object);
inline constexpr const char* kLogMapControlClass = "LogMapControlView";
// The same for an object's model.
korr::String gridClassForModel(const korr::IMetaObjectModel* model);
korr::String graphClassForModel(const korr::IMetaObjectModel* model);

// The docked window of a new view of the class for the model (or, without
// one, the object), made on the page but not docked; null (`why` says why)
// as for addView.
DockedWindow* createObjectWindow(const korr::String& viewClass, IViewSession* session,
                                 korr::IMetaObjectModel* model, vellora::MetaObject* object,
                                 IWorkPage* page, korr::String* why = nullptr);
DockedWindow* createGrid(IViewSession* session, IWorkPage* page, korr::IMetaObjectModel* model,
                         korr::String* why = nullptr);
DockedWindow* createGraph(IViewSession* session, IWorkPage* page, korr::IMetaObjectModel* model,
                          korr::String* why = nullptr);
DockedWindow* createSiteTarget(IViewSession* session, IWorkPage* page,
                               korr::IMetaObjectModel* model, korr::String* why = nullptr);
// A slice axis of -1 leaves the view's own slice.
DockedWindow* createSlice(IViewSession* session, IWorkPage* page, korr::IMetaObjectModel* model,
                          int axis, int index, korr::String* why = nullptr);
DockedWindow* createGridForObject(IViewSession* session, IWorkPage* page,
                                  vellora::MetaObject* object, korr::String* why = nullptr);
DockedWindow* createGraphForObject(IViewSession* session, IWorkPage* page,
                                   vellora::MetaObject* object, korr::String* why = nullptr);
DockedWindow* createSiteTargetForObject(IViewSession* session, IWorkPage* page,
                                        vellora::MetaObject* object, korr::String* why = nullptr);
DockedWindow* createSliceForObject(IViewSession* session, IWorkPage* page,
                                   vellora::MetaObject* object, int axis, int index,
                                   korr::String* why = nullptr);
// The session's model of the object; null without one (or for a session
// that keeps no models).
korr::IMetaObjectModel* modelOf(IViewSession* session, vellora::MetaObject* object);

// Makes the view of the class for the object and docks it on the page.
wxWindow* addView(const korr::String& viewClass, IViewSession* session, vellora::MetaObject* object,
                  IWorkPage* page, korr::String* why = nullptr);
// The live view of the class for the object on the page, or null.
wxWindow* findView(const korr::String& viewClass, const vellora::MetaObject* object,
                   IWorkPage* page);

wxWindow* addGrid(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                  korr::String* why = nullptr);
wxWindow* addGraph(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                   korr::String* why = nullptr);
wxWindow* addSlice(IViewSession* session, vellora::MetaObject* object, IWorkPage* page, int axis,
                   int index, korr::String* why = nullptr);
wxWindow* addSiteTarget(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                        korr::String* why = nullptr);
wxWindow* addLogMapControlView(IViewSession* session, vellora::LogMap* logMap, IWorkPage* page,
                               korr::String* why = nullptr);

// The model forms of the add operations: the view of the model docked on
// the page at its first free rectangle; null (`why` says why) as above.
wxWindow* addGridForModel(IViewSession* session, korr::IMetaObjectModel* model, IWorkPage* page,
                          korr::String* why = nullptr);
wxWindow* addGraphForModel(IViewSession* session, korr::IMetaObjectModel* model, IWorkPage* page,
                           korr::String* why = nullptr);
wxWindow* addSiteTargetForModel(IViewSession* session, korr::IMetaObjectModel* model,
                                IWorkPage* page, korr::String* why = nullptr);
wxWindow* addSliceForModel(IViewSession* session, korr::IMetaObjectModel* model, IWorkPage* page,
                           int axis, int index, korr::String* why = nullptr);

// The same, bringing forward a live view first.
wxWindow* openGridView(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                       korr::String* why = nullptr);
wxWindow* openGraphView(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                        korr::String* why = nullptr);
wxWindow* openSliceView(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                        korr::String* why = nullptr);
wxWindow* openSiteTargetView(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                             korr::String* why = nullptr);

// The show forms, asked for by a view (which may be null): a live view of
// the class for the object on the page the host shows is raised and
// focused (a slice also takes the axis and index when the axis is not -1),
// one on another page does not count; only without one a new view is added
// to the asking view's page (the shown page when the view lies on none).
wxWindow* showTableGraph(IViewSession* session, vellora::MetaObject* object, wxWindow* asking,
                         korr::String* why = nullptr);
wxWindow* showMapGraph(IViewSession* session, vellora::MetaObject* object, wxWindow* asking,
                       korr::String* why = nullptr);
wxWindow* showMapGrid(IViewSession* session, vellora::MetaObject* object, wxWindow* asking,
                      korr::String* why = nullptr);
wxWindow* showSiteTarget(IViewSession* session, vellora::MetaObject* object, wxWindow* asking,
                         korr::String* why = nullptr);
wxWindow* showSlice(IViewSession* session, vellora::MetaObject* object, wxWindow* asking,
                    int axis, int index, korr::String* why = nullptr);

} // namespace Views

} // namespace txcore
