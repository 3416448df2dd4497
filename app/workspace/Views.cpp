/*
 * Builds views of calibration objects or their models and docks them on work pages. The functions
 * stack up: the create ones return an undocked DockedWindow, the add ones dock it, the open ones
 * first look for a live view on the given page, and the show ones also work out the page from the
 * asking window. Every new window comes from createObjectWindow and is docked by attachNew. The
 * view class follows the object's type or the model's dimension count. The step that fails fills
 * `why`, and the steps after it pass the null on without changing the text.
 */
#include "app/workspace/Views.h"

#include "app/workspace/ViewKinds.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"

#include "app/docking/model/DockedWindow.h"
#include "app/views/AppView.h"
#include "app/views/IObjectView.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "app/views/ViewServices.h"
#include "core/foundation/base/Exception.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Table.h"
#include "gui/windows/AppMessageBox.h"

#include <algorithm>
#include <wx/window.h>

namespace txcore::Views {

namespace {

// A null object gives false, so the class choosers below fall back to the map classes.
bool isTable(const vellora::MetaObject* object)
{
    return dynamic_cast<const vellora::Table*>(object) != nullptr;
}

// Success leaves the caller's text as it was, so an old message stays unless the caller clears it.
void say(korr::String* why, const korr::String& text)
{
    if (why)
        *why = text;
}

// Null in gives null out, which lets callers pass the result of a failed creation straight
// through.
IObjectView* objectViewOf(wxWindow* window)
{
    return dynamic_cast<IObjectView*>(window);
}

} // namespace

korr::String gridClass(const vellora::MetaObject* object)
{
    return korr::String(isTable(object) ? "TableGridPanel" : "MapGridPanel");
}

korr::String graphClass(const vellora::MetaObject* object)
{
    return korr::String(isTable(object) ? "TableGraphView" : "Graph3D");
}

// The unused parameter gives this chooser the same signature as gridClass and graphClass, so
// createForObject can take any of them as a function pointer.
korr::String sliceClass(const vellora::MetaObject*)
{
    return korr::String("MapSliceView");
}

korr::String siteTargetClass(const vellora::MetaObject*)
{
    return korr::String("MapSiteTargetView");
}

// Objects are compared by address and class names without regard to case. The page's views cannot
// be left half way, so the first match is kept and the later calls return at once. A missing page
// or object finds nothing, which sends open and show on to making a new view.
wxWindow* findView(const korr::String& viewClass, const vellora::MetaObject* object,
                   IWorkPage* page)
{
    if (!page || !object)
        return nullptr;
    wxWindow* found = nullptr;
    const korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    page->forEachView([&](wxWindow* view) {
        if (found || !view)
            return;
        IObjectView* objectView = objectViewOf(view);
        if (objectView && objectView->viewObject() == object &&
            registry.nameOf(view).CmpNoCase(viewClass) == 0)
            found = view;
    });
    return found;
}

// Here the dimension count decides, not the object's type as in gridClass: one dimension gives
// "TableGridPanel"; two, or no model at all, gives "MapGridPanel".
korr::String gridClassForModel(const korr::IMetaObjectModel* model)
{
    const bool table = model && model->getDimensionCount() == 1;
    return korr::String(table ? "TableGridPanel" : "MapGridPanel");
}

korr::String graphClassForModel(const korr::IMetaObjectModel* model)
{
    const bool table = model && model->getDimensionCount() == 1;
    return korr::String(table ? "TableGraphView" : "Graph3D");
}

// Null is an ordinary answer, given for a session of another kind, one without a model manager, or
// a missing object. Callers then show the object itself.
korr::IMetaObjectModel* modelOf(IViewSession* session, vellora::MetaObject* object)
{
    auto* calibrationSession = dynamic_cast<korr::ISession*>(session);
    korr::ModelManager* models = calibrationSession ? calibrationSession->modelManager() : nullptr;
    return models && object ? models->modelFor(object) : nullptr;
}

// Makes the view and its window without docking it; the caller must dock the result or dispose of
// it. Either the model or the object may be null, but not both. The page is needed already, as its
// window is the view's parent.
DockedWindow* createObjectWindow(const korr::String& viewClass, IViewSession* session,
                                 korr::IMetaObjectModel* model, vellora::MetaObject* object,
                                 IWorkPage* page, korr::String* why)
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    // The object is filled in from the model for the caption and for views that take no model. It
    // may still be null afterwards, and the model alone is then enough.
    if (model && !object)
        object = model->getObject();
    if (!object && !model) {
        say(why, korr::String("No object to show."));
        return nullptr;
    }
    if (!page || !page->pageWindow()) {
        say(why, korr::String("No work page to add the view to."));
        return nullptr;
    }
    if (!registry.isRegistered(viewClass)) {
        say(why, korr::String("No view of this kind is available: ") + viewClass);
        return nullptr;
    }
    // A view that cannot be built or cannot take the object tells the user
    // why and is not left behind.
    wxWindow* window = nullptr;
    // `window` is declared outside the block so that the handler can destroy a half-prepared view.
    // If makeView itself throws, it is still null and there is nothing to destroy.
    try {
        window = registry.makeView(viewClass, page->pageWindow());
        auto* modelView = dynamic_cast<IObjectModelView*>(window);
        IObjectView* objectView = objectViewOf(window);
        // The model comes first when the view can take one. A view that cannot gets the object
        // instead, so passing both is the most tolerant call; a view that fits neither is
        // destroyed below.
        if (model && modelView) {
            modelView->setViewModel(session, model);
        } else if (object && objectView) {
            objectView->setViewObject(session, object);
        } else {
            if (window)
                window->Destroy();
            say(why, korr::String("The view takes no object: ") + viewClass);
            return nullptr;
        }
    } catch (const korr::Exception& e) {
        if (window)
            window->Destroy();
        // Exceptions are shown in a message box as well as returned in `why`; the other failures
        // here are returned in `why` alone.
        korr::gui::wx::AppWarningMessageBox(e.message(), wxOK, page->pageWindow());
        say(why, e.message());
        return nullptr;
    }
    // Measured after the view has its content, since the best size can depend on it.
    const wxSize size = window->GetBestSize();
    const korr::String caption = object ? object->displayName() : model->getTitle();
    auto* docked = new DockedWindow(window, caption, korr::gui::wx::Icon());
    // The minimum applies to each side: a best size of 120 by 400 becomes 200 by 400. As both
    // sides are positive, attachToPage later takes this rectangle and does not ask the view again.
    docked->setRect(0, 0, std::max(size.x, 200), std::max(size.y, 150), DockLayoutMode::Layout);
    return docked;
}

namespace {

// A window fresh from createObjectWindow has one tab, so its active tab holds the new view. A null
// window gives null.
wxWindow* viewOf(DockedWindow* docked)
{
    DockedWindowInfo* tab = docked ? docked->tabs().activeTab() : nullptr;
    return tab ? tab->window() : nullptr;
}

// Does nothing for a null window or a view that is no IObjectView, so callers need not check
// whether creation worked.
void sliceTo(DockedWindow* docked, int axis, int index)
{
    if (IObjectView* view = objectViewOf(viewOf(docked)))
        view->setSlice(axis, index);
}

// Docks the new window on the page as it is; its view, or null.
wxWindow* attachNew(IWorkPage* page, DockedWindow* docked, korr::String* why)
{
    // The function that made the window has already said why it failed, so `why` is left alone.
    if (!docked)
        return nullptr;
    // Read before docking, while the window surely exists: when attachToPage fails it may delete
    // the window, and neither pointer is used after that.
    wxWindow* view = viewOf(docked);
    // Attached: the window keeps its own border and title bar.
    if (!attachToPage(page, docked)) {
        say(why, korr::String("The page takes no view."));
        return nullptr;
    }
    return view;
}

} // namespace

// A null model still picks a class here and is then reported by createObjectWindow as "No object
// to show."
DockedWindow* createGrid(IViewSession* session, IWorkPage* page, korr::IMetaObjectModel* model,
                         korr::String* why)
{
    return createObjectWindow(gridClassForModel(model), session, model, nullptr, page, why);
}

DockedWindow* createGraph(IViewSession* session, IWorkPage* page, korr::IMetaObjectModel* model,
                          korr::String* why)
{
    return createObjectWindow(graphClassForModel(model), session, model, nullptr, page, why);
}

DockedWindow* createSiteTarget(IViewSession* session, IWorkPage* page,
                               korr::IMetaObjectModel* model, korr::String* why)
{
    return createObjectWindow(siteTargetClass(nullptr), session, model, nullptr, page, why);
}

DockedWindow* createSlice(IViewSession* session, IWorkPage* page, korr::IMetaObjectModel* model,
                          int axis, int index, korr::String* why)
{
    DockedWindow* docked =
        createObjectWindow(sliceClass(nullptr), session, model, nullptr, page, why);
    // An axis of -1 means that no slice was asked for, and the view keeps the one it starts with.
    // The slice is set before the window is docked.
    if (axis != -1)
        sliceTo(docked, axis, index);
    return docked;
}

namespace {

// The object's model when the session keeps one, else the object itself.
DockedWindow* createForObject(korr::String (*classOf)(const vellora::MetaObject*),
                              IViewSession* session, IWorkPage* page, vellora::MetaObject* object,
                              korr::String* why)
{
    if (!object) {
        say(why, korr::String("No object to show."));
        return nullptr;
    }
    // The object's type picks the class, while the content comes from the session's model if there
    // is one. Both are passed on, so a view that takes no models still gets the object.
    return createObjectWindow(classOf(object), session, modelOf(session, object), object, page,
                              why);
}

} // namespace

DockedWindow* createGridForObject(IViewSession* session, IWorkPage* page,
                                  vellora::MetaObject* object, korr::String* why)
{
    return createForObject(&gridClass, session, page, object, why);
}

DockedWindow* createGraphForObject(IViewSession* session, IWorkPage* page,
                                   vellora::MetaObject* object, korr::String* why)
{
    return createForObject(&graphClass, session, page, object, why);
}

DockedWindow* createSiteTargetForObject(IViewSession* session, IWorkPage* page,
                                        vellora::MetaObject* object, korr::String* why)
{
    return createForObject(&siteTargetClass, session, page, object, why);
}

DockedWindow* createSliceForObject(IViewSession* session, IWorkPage* page,
                                   vellora::MetaObject* object, int axis, int index,
                                   korr::String* why)
{
    DockedWindow* docked = createForObject(&sliceClass, session, page, object, why);
    // The same rule as in createSlice: -1 leaves the view's own slice, and a failed creation falls
    // through to a null result.
    if (axis != -1)
        sliceTo(docked, axis, index);
    return docked;
}

wxWindow* addView(const korr::String& viewClass, IViewSession* session, vellora::MetaObject* object,
                  IWorkPage* page, korr::String* why)
{
    if (!object) {
        say(why, korr::String("No object to show."));
        return nullptr;
    }
    // The model is passed as null, so the view is given the object itself even if the session has
    // a model for it. The class must therefore make an IObjectView, or createObjectWindow refuses
    // it.
    return attachNew(page, createObjectWindow(viewClass, session, nullptr, object, page, why), why);
}

// The inner call runs first; if it fails, attachNew returns null and keeps the reason already
// written to `why`.
wxWindow* addGridForModel(IViewSession* session, korr::IMetaObjectModel* model, IWorkPage* page,
                          korr::String* why)
{
    return attachNew(page, createGrid(session, page, model, why), why);
}

wxWindow* addGraphForModel(IViewSession* session, korr::IMetaObjectModel* model, IWorkPage* page,
                           korr::String* why)
{
    return attachNew(page, createGraph(session, page, model, why), why);
}

wxWindow* addSiteTargetForModel(IViewSession* session, korr::IMetaObjectModel* model,
                                IWorkPage* page, korr::String* why)
{
    return attachNew(page, createSiteTarget(session, page, model, why), why);
}

// createSlice has set the slice by the time the window is docked, so the view arrives on the page
// showing it.
wxWindow* addSliceForModel(IViewSession* session, korr::IMetaObjectModel* model, IWorkPage* page,
                           int axis, int index, korr::String* why)
{
    return attachNew(page, createSlice(session, page, model, axis, index, why), why);
}

namespace {

wxWindow* open(const korr::String& viewClass, IViewSession* session, vellora::MetaObject* object,
               IWorkPage* page, korr::String* why)
{
    // Just the given page is searched, so a view of the same object on another page does not stop
    // a new one from being made. A null object is never found and is then reported by addView.
    if (wxWindow* live = findView(viewClass, object, page)) {
        live->Show();
        live->Raise();
        live->SetFocus();
        return live;
    }
    return addView(viewClass, session, object, page, why);
}

} // namespace

wxWindow* addGrid(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                  korr::String* why)
{
    return addView(gridClass(object), session, object, page, why);
}

wxWindow* addGraph(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                   korr::String* why)
{
    return addView(graphClass(object), session, object, page, why);
}

wxWindow* addSlice(IViewSession* session, vellora::MetaObject* object, IWorkPage* page, int axis,
                   int index, korr::String* why)
{
    wxWindow* view = addView(sliceClass(object), session, object, page, why);
    // The slice is set on the docked view, with axis and index as given. When addView failed, the
    // cast gives null and the null view is returned.
    if (IObjectView* objectView = objectViewOf(view))
        objectView->setSlice(axis, index);
    return view;
}

wxWindow* addSiteTarget(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                        korr::String* why)
{
    return addView(siteTargetClass(object), session, object, page, why);
}

// The class is fixed, since this view belongs to log maps alone. A null log map stays null through
// the cast and is reported by addView.
wxWindow* addLogMapControlView(IViewSession* session, vellora::LogMap* logMap, IWorkPage* page,
                               korr::String* why)
{
    return addView(korr::String(kLogMapControlClass), session,
                   static_cast<vellora::MetaObject*>(logMap), page, why);
}

// This and the three functions below differ in the class they look for, so a grid and a graph of
// one object can be open on the same page side by side.
wxWindow* openGridView(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                       korr::String* why)
{
    return open(gridClass(object), session, object, page, why);
}

wxWindow* openGraphView(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                        korr::String* why)
{
    return open(graphClass(object), session, object, page, why);
}

wxWindow* openSliceView(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                        korr::String* why)
{
    return open(sliceClass(object), session, object, page, why);
}

wxWindow* openSiteTargetView(IViewSession* session, vellora::MetaObject* object, IWorkPage* page,
                             korr::String* why)
{
    return open(siteTargetClass(object), session, object, page, why);
}

namespace {

// The work page the asking window lies on: the window itself when it is a
// page, else the page of the view it is (or lies in).
IWorkPage* pageOf(wxWindow* asking)
{
    // Walks up from the asking window, and the nearest hit wins. Each window is first tested for
    // being a page itself, then for being a view that knows its page. A view whose page is no
    // IWorkPage does not end the walk, and a null window gives null.
    for (wxWindow* window = asking; window; window = window->GetParent()) {
        if (IWorkPage* page = IWorkPage::fromWindow(window))
            return page;
        if (AppView* view = AppView::fromWindow(window))
            if (auto* page = dynamic_cast<IWorkPage*>(view->workPage()))
                return page;
    }
    return nullptr;
}

// The page the host of the asking window shows, else the asking window's
// own page.
IWorkPage* shownPage(wxWindow* asking, IWorkPage* own)
{
    // The host's current page can differ from the asking window's own one. Without services, a
    // host or a current work page, the own page stands in.
    const ViewServices* services = asking ? viewServicesOf(asking) : nullptr;
    IViewHost* host = services ? services->host : nullptr;
    if (host)
        if (auto* current = dynamic_cast<IWorkPage*>(host->currentWorkPage()))
            return current;
    return own;
}

wxWindow* show(const korr::String& viewClass, IViewSession* session, vellora::MetaObject* object,
               wxWindow* asking, int axis, int index, bool slice, korr::String* why)
{
    // Two pages matter here: a live view is looked for on the page being shown, but a new one goes
    // to the asking window's own page. If the asker lies on page A while the host shows B, a match
    // on B is raised, and without one the view is added to A.
    IWorkPage* own = pageOf(asking);
    IWorkPage* shown = shownPage(asking, own);
    if (wxWindow* live = findView(viewClass, object, shown)) {
        // A view that is already open is moved to the slice asked for; with an axis of -1 it keeps
        // the slice the user is looking at.
        if (slice && axis != -1)
            if (IObjectView* view = objectViewOf(live))
                view->setSlice(axis, index);
        live->Show();
        live->Raise();
        live->SetFocus();
        return live;
    }
    // The shown page is the fallback for an asker that lies on no page. If that is missing too,
    // creation fails with "No work page to add the view to."
    IWorkPage* target = own ? own : shown;
    // The new view takes the session's model of the object when there is one.
    if (korr::IMetaObjectModel* model = modelOf(session, object)) {
        // The model version picks the slice class itself, so `viewClass` is not needed on this
        // branch; showSlice passed the same class for the search above.
        if (slice)
            return addSliceForModel(session, model, target, axis, index, why);
        return attachNew(target, createObjectWindow(viewClass, session, model, object, target, why),
                         why);
    }
    // Without a model the view takes the object directly, and a null object ends here with the
    // message from addView.
    return slice ? addSlice(session, object, target, axis, index, why)
                 : addView(viewClass, session, object, target, why);
}

} // namespace

// Has the same body as showMapGraph: graphClass looks at the object, so a table gives
// "TableGraphView" and any other object "Graph3D" whichever of the two is called. The values -1, 0
// and false say that no slice is wanted.
wxWindow* showTableGraph(IViewSession* session, vellora::MetaObject* object, wxWindow* asking,
                         korr::String* why)
{
    return show(graphClass(object), session, object, asking, -1, 0, false, why);
}

wxWindow* showMapGraph(IViewSession* session, vellora::MetaObject* object, wxWindow* asking,
                       korr::String* why)
{
    return show(graphClass(object), session, object, asking, -1, 0, false, why);
}

wxWindow* showMapGrid(IViewSession* session, vellora::MetaObject* object, wxWindow* asking,
                      korr::String* why)
{
    return show(gridClass(object), session, object, asking, -1, 0, false, why);
}

wxWindow* showSiteTarget(IViewSession* session, vellora::MetaObject* object, wxWindow* asking,
                         korr::String* why)
{
    return show(siteTargetClass(object), session, object, asking, -1, 0, false, why);
}

wxWindow* showSlice(IViewSession* session, vellora::MetaObject* object, wxWindow* asking, int axis,
                    int index, korr::String* why)
{
    // The true marks a slice request, so the axis and index also apply to a view that is already
    // open.
    return show(sliceClass(object), session, object, asking, axis, index, true, why);
}

} // namespace txcore::Views
