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
// A class that is not registered, a view that takes no object, no object or
// no page make no view: the opener answers null and says why in `why` (for
// the caller's status message). Main thread only.
#include "core/foundation/base/String.h"

class wxWindow;

namespace vellora {
class LogMap;
class MetaObject;
} // namespace vellora

namespace txcore {

class IViewSession;
class IWorkPage;

namespace Views {

// The class names by opener for the object.
korr::String gridClass(const vellora::MetaObject* object);
korr::String graphClass(const vellora::MetaObject* object);
korr::String sliceClass(const vellora::MetaObject* object);
korr::String siteTargetClass(const vellora::MetaObject* object);
inline constexpr const char* kLogMapControlClass = "LogMapControlView";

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
