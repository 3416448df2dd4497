/*
 * Binds one table's model to the graph panel and to the page's commands, leaving the drawing and
 * editing to the panel. A model given directly or read from a layout goes through setModel, which
 * binds it in the base class, hands it to the panel and then decides whether graph or notice is
 * visible. Selection changes travel the other way, from the panel's signal to propagateSelection.
 * Selection and follow mode live in the panel, so the view's accessors forward there.
 */
#include "app/graphs/TableGraphView.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/graphs/MapSiteTargetView.h"
#include "app/graphs/MapSliceView.h"
#include "app/graphs/TableGraphPanel.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/object_views/ObjectViewMenu.h"
#include "app/session/Session.h"
#include "app/views/IViewSession.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/Views.h"
#include "core/foundation/archive/Archive.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <wx/sizer.h>

namespace korr {

namespace {

namespace gw = gui::wx;

// Built on first use, so no start-up order between source files matters. The pointers do not own
// their views.
std::vector<TableGraphView*>& tableGraphViews()
{
    static std::vector<TableGraphView*> list;
    return list;
}

} // namespace

TableGraphView::TableGraphView(wxWindow* parent) : GraphObjectView(parent)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(graphPanel(), 1, wxEXPAND);
    SetSizer(sizer);
    const int dpi = gw::dpiPercent(this);
    // Multiplied before dividing: at 125 percent this gives 375, while dpi / 100 alone would
    // truncate to 1.
    setBestSize(wxSize(300 * dpi / 100, 300 * dpi / 100));
    selectionConnection_ =
        graph()->selectionChanged.connect(this, [this] { propagateSelection(); });
    tableGraphViews().push_back(this);
}

TableGraphView::~TableGraphView()
{
    auto& list = tableGraphViews();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Child windows are destroyed later, by the base window's destructor, so the panel still
    // exists here and lets go of the model first.
    if (graph())
        graph()->setModel(nullptr);
}

const std::vector<TableGraphView*>& TableGraphView::instances()
{
    return tableGraphViews();
}

gw::Icon TableGraphView::icon()
{
    return gw::loadIcon("table-graph.png");
}

// ---- Model ----

void TableGraphView::setModel(IMetaObjectModel* model)
{
    // Asked before anything is rebound; a title the user changed is kept, an automatic one is
    // rebuilt below.
    const bool titleFollowed = !isTitleChanged();
    bindModel(model);
    graph()->setModel(model);
    // A null model skips this block, so the remembered object and the notice stay as they were.
    if (model) {
        rememberViewObject(model->getObject());
        if (GetSizer()) {
            const bool missing = model->getObject() == nullptr;
            showUnavailableNotice(missing, graphPanel());
            // Binding must not reveal the panel of a hidden view; Show() does that later.
            graphPanel()->Show(!missing && IsShown());
        }
    }
    if (titleFollowed)
        updateTitle();
    layoutModified();
}

IMetaObjectModel* TableGraphView::displayModel()
{
    // The proxy exists even without a model, so the panel's model is what decides between proxy
    // and null.
    return graph()->model() ? &graph()->proxy() : nullptr;
}

void TableGraphView::chooseObject()
{
    showPicked(pickTable(this, dynamic_cast<txcore::Session*>(session()), viewObject()));
}

// ---- Selection ----

SiteSelection& TableGraphView::siteSelection()
{
    return graph()->selection();
}

void TableGraphView::setSiteSelection(const ModelSelection& selection)
{
    graph()->setSelection(selection);
}

void TableGraphView::setSoftSelectionRange(double range)
{
    graph()->setSoftSelectionRange(range);
}

void TableGraphView::setFollowMode(FollowMode mode)
{
    // Setting the mode already in force must not mark the layout as modified.
    if (mode == graph()->followMode())
        return;
    graph()->setFollowMode(mode);
    layoutModified();
}

// ---- AppView ----

void TableGraphView::refresh()
{
    MetaModelView::refresh();
    graph()->rebuild();
}

bool TableGraphView::Show(bool show)
{
    // While the notice is up the graph stays hidden. The inner graph gets its own call because
    // wxWidgets does not call Show on the children of a shown or hidden parent, and the graph
    // overrides Show.
    if (!unavailableNoticeShown()) {
        graphPanel()->Show(show);
        graph()->Show(show);
    }
    return MetaModelView::Show(show);
}

wxWindow* TableGraphView::viewGrid()
{
    vellora::MetaObject* object = viewObject();
    auto* page = dynamic_cast<txcore::IWorkPage*>(workPage());
    if (!object || !page)
        return nullptr;
    return txcore::Views::openGridView(session(), object, page);
}

bool TableGraphView::onToggleFollowHard(bool, ActionEventArgs&)
{
    toggleFollowHard();
    return true;
}

bool TableGraphView::onToggleFollowSoft(bool, ActionEventArgs&)
{
    toggleFollowSoft();
    return true;
}

bool TableGraphView::onSelectSiteAtCursor(bool, ActionEventArgs&)
{
    selectSiteAtCursor();
    return true;
}

void TableGraphView::addContextMenuItems(gw::MenuPopup& menu, txcore::MenuStyle style,
                                         wxContextMenuEvent* event)
{
    // The menu item's callback can outlive the view; the guarded pointer turns null then and the
    // click does nothing.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    menu.appendItemWithHelp(translate("View Grid"), translate("Display the grid for this table."),
                            gw::loadIcon("table-grid.png"), [this, alive] {
                                if (alive)
                                    viewGrid();
                            });
    MetaModelView::addContextMenuItems(menu, style, event);
    addObjectViewMenuItems(*this, menu, {});
    addFollowMenuItems(menu);
}

void TableGraphView::defineProperties(PropertyModel& model)
{
    MetaModelView::defineProperties(model);
    graph()->addProperties(model);
}

void TableGraphView::serialize(Archive& archive)
{
    const bool loading = archive.loading();
    adoptLayoutSession(*this, archive);
    IMetaObjectModel* model = transferLayoutModel(archive);
    // The table is set before the common part is read, so the properties that follow meet a panel
    // already bound to it. The title is refreshed once that part is in.
    if (loading)
        setModel(model);
    txcore::AppView::serialize(archive);
    if (loading)
        updateTitle();
}

} // namespace korr

namespace korr {

// Has to run before any of these names is looked up in the registry.
void registerTableGraphViews()
{
    registerTableGraphPanel();
    ViewRegistry::instance().registerView<TableGraphView>(String("TableGraphView"));
    ViewRegistry::instance().registerView<MapSliceView>(String("MapSliceView"));
    ViewRegistry::instance().registerView<MapSiteTargetView>(String("MapSiteTargetView"));
}

} // namespace korr
