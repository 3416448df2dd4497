#include "app/grids/GridPanels.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/grids/MapOrTableEditor.h"
#include "app/grids/MetaGrid.h"
#include "app/grids/MetaGrid2.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/session/Session.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/Views.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <optional>
#include <wx/app.h>
#include <wx/wupdlock.h>

namespace korr {

namespace {

namespace gw = gui::wx;

std::vector<TableGridPanel*>& tables()
{
    static std::vector<TableGridPanel*> list;
    return list;
}

std::vector<MapGridPanel*>& maps()
{
    static std::vector<MapGridPanel*> list;
    return list;
}

template <class T>
void forget(std::vector<T*>& list, T* panel)
{
    list.erase(std::remove(list.begin(), list.end(), panel), list.end());
}

txcore::IWorkPage* pageOf(CommonGridPanel& panel)
{
    return dynamic_cast<txcore::IWorkPage*>(panel.workPage());
}

bool registered(const String& viewClass)
{
    return ViewRegistry::instance().isRegistered(viewClass);
}

// The view of the class for the panel's object on its page, brought
// forward, else a new one (floating when asked).
wxWindow* openPanelCompanion(CommonGridPanel& panel, const String& viewClass, bool floating,
                             int sliceAxis = -2, int sliceIndex = 0)
{
    vellora::MetaObject* object = panel.viewObject();
    txcore::IWorkPage* page = pageOf(panel);
    if (!object || !page)
        return nullptr;
    if (wxWindow* live = txcore::Views::findView(viewClass, object, page)) {
        live->Show();
        live->Raise();
        live->SetFocus();
        if (sliceAxis != -2 && sliceAxis != -1)
            if (auto* sliced = dynamic_cast<txcore::IObjectView*>(live))
                sliced->setSlice(sliceAxis, sliceIndex);
        return live;
    }
    std::optional<wxWindowUpdateLocker> freeze;
    if (floating && wxTheApp && wxTheApp->GetTopWindow())
        freeze.emplace(wxTheApp->GetTopWindow());
    wxWindow* made =
        sliceAxis != -2
            ? txcore::Views::addSlice(panel.session(), object, page, sliceAxis, sliceIndex)
            : txcore::Views::addView(viewClass, panel.session(), object, page);
    if (made && floating)
        if (txcore::AppView* view = txcore::AppView::fromWindow(made))
            view->toggleFloating();
    return made;
}

} // namespace

// ---- TableGridPanel ----

TableGridPanel::TableGridPanel(wxWindow* parent) : CommonGridPanel(parent)
{
    setInitialOrientation(0);
    updateBestSize();
    tables().push_back(this);
    setToolbarVisible(false);
}

TableGridPanel::~TableGridPanel()
{
    forget(tables(), this);
}

const std::vector<TableGridPanel*>& TableGridPanel::instances()
{
    return tables();
}

gw::Icon TableGridPanel::icon()
{
    return gw::loadIcon("table-grid.png");
}

wxWindow* TableGridPanel::showGraph()
{
    return openPanelCompanion(*this, txcore::Views::graphClass(viewObject()), false);
}

void TableGridPanel::chooseObject()
{
    showPicked(pickTable(this, dynamic_cast<txcore::Session*>(session()), viewObject()));
}

void TableGridPanel::switchGraphGrid()
{
    showGraph();
}

void TableGridPanel::addPanelMenuItems(gw::MenuPopup& menu)
{
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    gw::MenuItem* item = menu.appendItemWithHelp(translate("View Graph"),
                                                 translate("Display the graph for this table."),
                                                 gw::loadIcon("table-graph.png"), [this, alive] {
                                                     if (alive)
                                                         showGraph();
                                                 });
    item->Enable(registered(txcore::Views::graphClass(viewObject())));
}

// ---- MapGridPanel ----

MapGridPanel::MapGridPanel(wxWindow* parent) : CommonGridPanel(parent)
{
    setInitialOrientation(4);
    updateBestSize();
    cornerConnection_ = grid()->viewRequested3D.connect(this, [this] { graphPopup(); });
    maps().push_back(this);
}

MapGridPanel::~MapGridPanel()
{
    forget(maps(), this);
}

const std::vector<MapGridPanel*>& MapGridPanel::instances()
{
    return maps();
}

gw::Icon MapGridPanel::icon()
{
    return gw::loadIcon("map-grid.png");
}

wxWindow* MapGridPanel::showGraph()
{
    return openPanelCompanion(*this, txcore::Views::graphClass(viewObject()), false);
}

void MapGridPanel::chooseObject()
{
    showPicked(pickMap(this, dynamic_cast<txcore::Session*>(session()), viewObject()));
}

void MapGridPanel::switchGraphGrid()
{
    showGraph();
}

void MapGridPanel::sliceFromHeaders(int& axis, int& index) const
{
    axis = -1;
    index = 0;
    MetaGrid2* g = grid();
    const SiteSelection& x = g->selection(MetaGrid2::XAxis);
    const SiteSelection& y = g->selection(MetaGrid2::YAxis);
    if (!x.isEmpty()) {
        axis = 1;
        index = x.at(0).column();
    }
    if (!y.isEmpty()) {
        axis = 0;
        index = y.at(0).row();
    }
    // The headers are the view's: swapped or inverted axes map back to the
    // object's.
    const int flags = g->orientation();
    if (axis == -1)
        return;
    if (flags & 1)
        axis = 1 - axis;
    IMetaObjectModel* model = g->objectModel();
    if (!model)
        return;
    // The object's axis of the slice runs along the other axis; an inverted
    // header counts from the other end.
    const int headerAxis = (flags & 1) ? 1 - axis : axis;
    const bool inverted = headerAxis == 1 ? (flags & 2) != 0 : (flags & 4) != 0;
    const int count = axis == 1 ? model->columnCount() : model->rowCount();
    if (inverted && count > 0)
        index = count - 1 - index;
}

wxWindow* MapGridPanel::showSlice()
{
    int axis = -1;
    int index = 0;
    sliceFromHeaders(axis, index);
    return openPanelCompanion(*this, txcore::Views::sliceClass(viewObject()), false, axis, index);
}

wxWindow* MapGridPanel::showSiteTarget()
{
    return openPanelCompanion(*this, txcore::Views::siteTargetClass(viewObject()), false);
}

wxWindow* MapGridPanel::graphPopup()
{
    return openPanelCompanion(*this, txcore::Views::graphClass(viewObject()), true);
}

void MapGridPanel::addPanelMenuItems(gw::MenuPopup& menu)
{
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    gw::MenuPopup* views = menu.appendSubMenu(translate("View"), gw::loadIcon("map-graph.png"));
    const auto item = [&](const char* label, const char* help, const char* icon,
                          const String& viewClass, wxWindow* (MapGridPanel::*open)()) {
        gw::MenuItem* made = views->appendItemWithHelp(translate(label), translate(help),
                                                       gw::loadIcon(icon), [this, alive, open] {
                                                           if (alive)
                                                               (this->*open)();
                                                       });
        made->Enable(registered(viewClass));
    };
    vellora::MetaObject* object = viewObject();
    item("View Graph", "Display the graph for this map.", "map-graph.png",
         txcore::Views::graphClass(object), &MapGridPanel::showGraph);
    item("View Slice", "Display a slice view for this map.", "map-slice.png",
         txcore::Views::sliceClass(object), &MapGridPanel::showSlice);
    item("View Site Target", "Display the site target for this map.", "map-target.png",
         txcore::Views::siteTargetClass(object), &MapGridPanel::showSiteTarget);
}

void registerGridPanels()
{
    ViewRegistry& registry = ViewRegistry::instance();
    // The grids' window classes (each kept when registered already).
    registerMetaGrid2();
    registerMetaGrid();
    registry.registerView<TableGridPanel>(String("TableGridPanel"));
    registry.registerView<MapGridPanel>(String("MapGridPanel"));
    registerMapOrTableEditors();
}

} // namespace korr
