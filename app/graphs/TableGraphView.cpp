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

std::vector<TableGraphView*>& tableGraphViews()
{
    static std::vector<TableGraphView*> list;
    return list;
}

} // namespace

TableGraphView::TableGraphView(wxWindow* parent)
    : MetaObjectView(parent, "MetaModelView", wxTAB_TRAVERSAL | wxWANTS_CHARS)
{
    graphPanel_ = new TableGraphPanelScrolled(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(graphPanel_, 1, wxEXPAND);
    SetSizer(sizer);
    const int dpi = gw::dpiPercent(this);
    setBestSize(wxSize(300 * dpi / 100, 300 * dpi / 100));
    TableGraphPanel* g = graph();
    selectionConnection_ = g->selectionChanged.connect(this, [this] { propagateSelection(); });
    layoutConnection_ = g->layoutChanged.connect(this, [this] { layoutModified(); });
    g->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { onKeyDown(event); });
    g->Bind(wxEVT_KEY_UP, [](wxKeyEvent& event) { event.Skip(); });
    tableGraphViews().push_back(this);
}

TableGraphView::~TableGraphView()
{
    auto& list = tableGraphViews();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (graph())
        graph()->setModel(nullptr);
}

const std::vector<TableGraphView*>& TableGraphView::instances()
{
    return tableGraphViews();
}

TableGraphPanel* TableGraphView::graph() const
{
    return graphPanel_ ? graphPanel_->graph : nullptr;
}

gw::Icon TableGraphView::icon()
{
    return gw::loadIcon("table-graph.png");
}

// ---- Model ----

void TableGraphView::setModel(IMetaObjectModel* model)
{
    const bool titleFollowed = !isTitleChanged();
    bindModel(model);
    graph()->setModel(model);
    if (model) {
        rememberViewObject(model->getObject());
        if (GetSizer()) {
            const bool missing = model->getObject() == nullptr;
            showUnavailableNotice(missing, graphPanel_);
            graphPanel_->Show(!missing && IsShown());
        }
    }
    if (titleFollowed)
        updateTitle();
    layoutModified();
}

IMetaObjectModel* TableGraphView::displayModel()
{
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

bool TableGraphView::moveSelectionBy(int dx, int dy)
{
    return graph()->moveSelection(dx, dy);
}

bool TableGraphView::expandSelectionBy(int dx, int dy)
{
    return graph()->extendSelection(dx, dy);
}

void TableGraphView::collapseSelection()
{
    graph()->collapseSelection();
}

bool TableGraphView::selectToEdge(int dx, int dy)
{
    return graph()->jumpSelectionToEdge(dx, dy);
}

bool TableGraphView::expandSelectionToEdge(int dx, int dy)
{
    return graph()->extendSelectionToEdge(dx, dy);
}

void TableGraphView::selectAll()
{
    graph()->selectAll();
}

void TableGraphView::selectNone()
{
    graph()->clearSelection();
}

void TableGraphView::setSoftSelectionRange(double range)
{
    graph()->setSoftSelectionRange(range);
}

double TableGraphView::softSelectionRange() const
{
    return graph()->softSelectionRange();
}

void TableGraphView::setFollowMode(FollowMode mode)
{
    if (mode == graph()->followMode())
        return;
    graph()->setFollowMode(mode);
    layoutModified();
}

FollowMode TableGraphView::followMode() const
{
    return graph()->followMode();
}

// ---- AppView ----

void TableGraphView::redraw()
{
    graph()->redraw();
}

void TableGraphView::refresh()
{
    MetaModelView::refresh();
    graph()->rebuild();
}

bool TableGraphView::Show(bool show)
{
    if (!unavailableNoticeShown()) {
        graphPanel_->Show(show);
        graph()->Show(show);
    }
    return MetaModelView::Show(show);
}

void TableGraphView::setToolTip(const String& text)
{
    MetaModelView::setToolTip(text);
    graph()->SetToolTip(text);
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

void TableGraphView::selectSiteAtCursor()
{
    graph()->jumpToEcuSite();
}

void TableGraphView::addContextMenuItems(gw::MenuPopup& menu, txcore::MenuStyle style,
                                         wxContextMenuEvent* event)
{
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    menu.appendItemWithHelp(translate("View Grid"), translate("Display the grid for this table."),
                            gw::loadIcon("table-grid.png"), [this, alive] {
                                if (alive)
                                    viewGrid();
                            });
    MetaModelView::addContextMenuItems(menu, style, event);
    addObjectViewMenuItems(*this, menu, {});
    addFollowModeMenu(menu);
    menu.appendSeparator();
    addFollowCommandItems(menu);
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
    if (loading)
        setModel(model);
    txcore::AppView::serialize(archive);
    if (loading)
        updateTitle();
}

} // namespace korr

namespace korr {

void registerTableGraphViews()
{
    registerTableGraphPanel();
    ViewRegistry::instance().registerView<TableGraphView>(String("TableGraphView"));
    ViewRegistry::instance().registerView<MapSliceView>(String("MapSliceView"));
    ViewRegistry::instance().registerView<MapSiteTargetView>(String("MapSiteTargetView"));
}

} // namespace korr
