#include "app/wizards/WizardViews.h"

#include "app/views/IViewPage.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "app/views/ViewScripting.h"
#include "app/wizards/IUserWizardHost.h"
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardUI.h"
#include "app/wizards/WizardSelectorDialog.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/controls/ModelGridPicker.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/StyleSheet.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Menu.h"

#include <algorithm>

#include <wx/evtloop.h>
#include <wx/sizer.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

namespace {

constexpr const char* kWizardIcon = "wizard.png";
// The wizard view's best size: at least this wide, and this much of the
// wizard's page above the strip.
constexpr int kNewViewWidthDp = 420;
constexpr int kNewViewPageHeightDp = 220;

bool isEnterKey(int key)
{
    return key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
}

// The chooser the frame gives its pages (null without a host or a chooser).
std::function<Views::WizardTree()> hostWizardTree()
{
    IUserWizardHost* host = userWizardHost();
    std::shared_ptr<const ViewPickers> pickers = host ? host->wizardViewPickers() : nullptr;
    return pickers ? pickers->wizardTree : std::function<Views::WizardTree()>();
}

} // namespace

// ---- WizardListView ----

WizardListView::WizardListView(wxWindow* parent)
    : AppViewPanel(parent, wxString("WizardListView"))
{
    sorted_ = korr::makeRC<korr::ModelProxySort>();
    sorted_->setSourceModel(&rows_);
    sorted_->setSort(0, korr::ModelSortMode::Ascending);
    setBestSize(gw::scaleByDpi(this, 120, 120));
    auto* grid = new gw::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_NONE);
    grid->setSelectionMode(4);
    grid->setModel(sorted_.get());
    grid_ = grid;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    SetSizer(sizer);
    gw::StyleSheet& style = defaultStyleSheet();
    const wxSize best = grid_->GetBestSize();
    const wxSize least = grid_->GetMinSize();
    style.setProperty("best_height", std::to_string(best.y) + "px");
    style.setProperty("best_width", std::to_string(best.x) + "px");
    style.setProperty("min_height", std::to_string(std::max(least.y, 0)) + "px");
    style.setProperty("min_width", std::to_string(std::max(least.x, 0)) + "px");

    grid_->activated.connect(this, [this](korr::ModelIndex) { runCurrent(); });
    // Bound after the grid's own handlers, so these run first.
    grid_->Bind(wxEVT_KEY_DOWN, &WizardListView::onKeyDown, this);
    grid_->Bind(wxEVT_KEY_UP, &WizardListView::onKeyUp, this);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        event.Skip();
        updateSelectionMode();
    });
}

WizardListView::~WizardListView()
{
    if (WizardSelectorDialog* dialog = selector_.get())
        dialog->idsSelected.disconnect(this);
}

void WizardListView::setItems(const std::vector<std::string>& ids)
{
    items_ = ids;
    std::vector<WizardListItem> made;
    UserWizardModel* model = UserWizardModel::instance();
    for (const std::string& id : items_) {
        const std::shared_ptr<UserWizard> wizard = model && !id.empty() ? model->findWizard(id) : nullptr;
        if (wizard && !wizard->title.empty())
            made.push_back(WizardListItem{wizard->title, id});
    }
    rows_.setRows(made);
    rebuildIdSet();
}

void WizardListView::addIds(const std::vector<std::string>& ids)
{
    UserWizardModel* model = UserWizardModel::instance();
    for (const std::string& id : ids) {
        if (idSet_.count(id))
            continue;
        const std::shared_ptr<UserWizard> wizard = model && !id.empty() ? model->findWizard(id) : nullptr;
        rows_.append(WizardListItem{wizard ? wizard->title : String(), id});
        idSet_.insert(id);
    }
    rebuildItems();
    layoutModified();
}

void WizardListView::rebuildItems()
{
    items_ = rows_.ids();
    rebuildIdSet();
}

void WizardListView::rebuildIdSet()
{
    idSet_.clear();
    idSet_.insert(items_.begin(), items_.end());
}

void WizardListView::openSelectorDialog()
{
    if (WizardSelectorDialog* open = selector_.get()) {
        open->Show();
        open->Raise();
        // The toolkit's request fails without a running event loop.
        if (wxEventLoopBase::GetActive())
            open->RequestUserAttention(wxUSER_ATTENTION_INFO);
        return;
    }
    auto* dialog = new WizardSelectorDialog(this);
    selector_ = dialog;
    dialog->Show();
    dialog->idsSelected.connect(this,
                                [this](const std::vector<std::string>& ids) { addIds(ids); });
}

void WizardListView::removeSelected()
{
    const korr::ModelSelection chosen = grid_->rootSelection();
    if (chosen.isEmpty())
        return;
    const int before = rows_.count();
    rows_.removeRows(chosen);
    if (rows_.count() == before)
        return;
    rebuildItems();
    layoutModified();
}

void WizardListView::runCurrent()
{
    const korr::ModelSelection& chosen = grid_->rootSelection();
    if (chosen.isEmpty())
        return;
    const int row = chosen.first().row();
    if (!rows_.isValidRow(row))
        return;
    // A copy: the wizard's window may change the list before it returns.
    const std::string id = rows_.at(row).id;
    (void)runWizardById(id);
}

int WizardListView::currentIndex()
{
    const korr::ModelSelection& chosen = grid_->selection();
    return chosen.isEmpty() ? -1 : chosen.first().row();
}

void WizardListView::setCurrentIndex(int n)
{
    if (n == currentIndex())
        return;
    grid_->selectRow(n);
    layoutModified();
    const ViewScriptArgument argument(std::int32_t{n});
    fireScriptEvent("change", &argument, 1);
}

void WizardListView::updateSelectionMode()
{
    const int mode = isLayoutLocked() ? 1 : 4;
    if (grid_->selectionMode() != mode)
        grid_->setSelectionMode(mode);
}

void WizardListView::onKeyDown(wxKeyEvent& event)
{
    event.Skip();
    if (isEnterKey(event.GetKeyCode()))
        enterArmed_ = true;
}

void WizardListView::onKeyUp(wxKeyEvent& event)
{
    if (!isEnterKey(event.GetKeyCode())) {
        event.Skip();
        return;
    }
    if (!enterArmed_)
        return;
    enterArmed_ = false;
    runCurrent();
}

void WizardListView::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
    std::vector<std::string> ids = items_;
    if (archive.binary())
        korr::transferContent(archive, ids);
    else
        korr::transferElement(archive, L"items", ids);
    if (archive.loading())
        setItems(ids);
}

String WizardListView::defaultTitle()
{
    return translate(String("Wizard List"));
}

gw::Icon WizardListView::icon()
{
    return gw::loadIcon(kWizardIcon);
}

void WizardListView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                         wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    if (isLayoutLocked())
        return;
    const wxWeakRef<WizardListView> self(this);
    menu.appendItemWithIcon(translate(String("Add...")), gw::loadIcon("plus.png"), [self] {
        if (self)
            self->openSelectorDialog();
    });
    menu.appendItemWithIcon(translate(String("Remove Selected")), gw::loadIcon("delete.png"),
                            [self] {
                                if (self)
                                    self->removeSelected();
                            });
    menu.appendItemWithIcon(translate(String("Run Selected")), gw::loadIcon("go.png"), [self] {
        if (self)
            self->runCurrent();
    });
}

IViewScriptTemplate* WizardListView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::WizardListView);
}

std::vector<String> WizardListView::wizardIds()
{
    std::vector<String> out;
    out.reserve(items_.size());
    for (const std::string& id : items_)
        out.push_back(String::fromUtf8(id));
    return out;
}

void WizardListView::setWizardIds(const std::vector<String>& ids)
{
    std::vector<std::string> narrow;
    narrow.reserve(ids.size());
    for (const String& id : ids)
        narrow.push_back(id.toUtf8());
    setItems(narrow);
}

// ---- the wizard id's editor ----

korr::ModelIndex UserWizardIdPropertyPolicy::rowOfId(const Views::WizardTree& tree,
                                                     const std::string& id)
{
    if (!tree.model || !tree.wizardId || id.empty())
        return korr::ModelIndex();
    // Depth first, without recursion.
    std::vector<korr::ModelIndex> pending{korr::ModelIndex::root()};
    while (!pending.empty()) {
        const korr::ModelIndex parent = pending.back();
        pending.pop_back();
        const int rows = tree.model->rowCount(parent);
        std::vector<korr::ModelIndex> children;
        for (int row = 0; row < rows; ++row) {
            const korr::ModelIndex index = tree.model->index(row, 0, parent);
            if (tree.wizardId(index) == id)
                return index;
            children.push_back(index);
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (tree.model->hasChildren(*it))
                pending.push_back(*it);
    }
    return korr::ModelIndex();
}

gw::ModelGridPicker* UserWizardIdPropertyPolicy::createPicker(wxWindow* parent,
                                                              const Views::WizardTree& tree)
{
    return new gw::ModelGridPicker(parent, tree.model);
}

void UserWizardIdPropertyPolicy::connectChosen(gw::ModelGridPicker* picker,
                                               const Views::WizardTree& tree,
                                               std::function<void(const std::string&)> chosen)
{
    const auto wizardId = tree.wizardId;
    picker->currentChanged.connect(picker, [wizardId, chosen](const korr::ModelIndex& index) {
        chosen(wizardId && index.isValid() ? wizardId(index) : std::string());
    });
}

void UserWizardIdPropertyPolicy::showId(gw::ModelGridPicker& picker,
                                        const Views::WizardTree& tree, const std::string& id)
{
    picker.setCurrentIndex(rowOfId(tree, id));
}

wxWindow* UserWizardIdPropertyPolicy::windowOf(gw::ModelGridPicker* picker)
{
    return picker;
}

// ---- WizardView ----

WizardView::WizardView(wxWindow* parent) : AppViewPanel(parent, wxString("txpanel")) {}

WizardView::~WizardView()
{
    if (runner_)
        runner_->closePanel();
}

void WizardView::setWizardId(const std::string& id)
{
    wizardId_ = id;
    rebuild();
    // An open editor of the property shows the new id.
    if (korr::Property* property = idProperty_.get())
        property->valueChanged();
}

void WizardView::teardown()
{
    if (runner_) {
        runner_->closePanel();
        runner_.reset();
    }
    notice_ = nullptr;
    SetSizer(nullptr);
    DestroyChildren();
}

void WizardView::rebuild()
{
    teardown();
    UserWizardModel* model = UserWizardModel::instance();
    const std::shared_ptr<UserWizard> wizard = model && !wizardId_.empty() ? model->findWizard(wizardId_) : nullptr;
    if (wizard) {
        shownTitle_ = wizard->title;
        runner_ = std::make_unique<UserWizardUI>(wizard, UserWizardMode::RunInView);
        IUserWizardHost* host = userWizardHost();
        runner_->create(this, host ? host->wizardViewServices() : ViewServices{},
                        host ? host->wizardPageScripts() : WorkPageScriptMaker{});
        // Room for the steps, the whole strip and some of the wizard's page:
        // a new view fits on a page, its buttons in sight.
        const wxSize least = GetSizer() ? GetSizer()->CalcMin() : wxSize();
        const wxSize page = FromDIP(wxSize(kNewViewWidthDp, kNewViewPageHeightDp));
        const wxSize best(std::max(least.x, page.x), least.y + page.y);
        setBestSize(best);
    } else {
        shownTitle_ = translate(String("Wizard"));
        const bool named = !wizardId_.empty();
        String text = named ? String(translate("\"%0\" not found in layout file"))
                            : String(translate("No wizard selected"));
        if (named)
            text.Replace(L"%0", String::fromUtf8(wizardId_));
        notice_ = new gw::IconLabel(this, gw::loadIcon(named ? "warning.png" : "info.png"), text);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(notice_, 1, wxEXPAND);
        SetSizer(sizer);
    }
    updateTitle();
    Layout();
}

void WizardView::defineProperties(korr::PropertyModel& model)
{
    korr::GuardedPtr<gw::Panel> self(this);
    UserWizardIdPropertyPolicy policy;
    policy.tree = [self] {
        auto* view = dynamic_cast<WizardView*>(self.get());
        const std::function<Views::WizardTree()> tree = view ? view->wizardChooser() : nullptr;
        return tree ? tree() : Views::WizardTree{};
    };
    auto id = korr::makeProperty(
        std::move(policy),
        korr::describeProperty(String("wizard_id"), translate(String("Wizard ID")),
                               translate(String("The ID of the wizard to display"))),
        [self] {
            auto* view = dynamic_cast<WizardView*>(self.get());
            return view ? view->wizardId() : std::string();
        },
        [self](const std::string& value) {
            if (auto* view = dynamic_cast<WizardView*>(self.get()))
                view->setWizardId(value);
        });
    idProperty_ = id.get();
    model.addProperty(
        id.get(), model.findOrAddCategory(String("wizard"), translate(String("Wizard"))));
    AppViewPanel::defineProperties(model);
}

std::function<Views::WizardTree()> WizardView::wizardChooser()
{
    // The page's chooser, else the one of the frame's wizard pages.
    IViewPage* page = workPage();
    WorkPage* work = page ? WorkPage::fromWindow(page->pageWindow()) : nullptr;
    if (work && work->viewPickers().wizardTree)
        return work->viewPickers().wizardTree;
    return hostWizardTree();
}

void WizardView::setSession(IViewSession* session)
{
    if (session == this->session())
        return;
    AppViewPanel::setSession(session);
    rebuild();
}

void WizardView::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
}

void WizardView::collectReferencedObjects(ViewObjectList& list)
{
    if (runner_ && runner_->panel())
        runner_->panel()->collectLogChannels(list);
}

void WizardView::collectObjects(ViewObjectList& list)
{
    if (runner_ && runner_->panel())
        runner_->panel()->collectViewChannels(list);
}

String WizardView::defaultTitle()
{
    return shownTitle_.empty() ? translate(String("Wizard")) : shownTitle_;
}

gw::Icon WizardView::icon()
{
    return gw::loadIcon(kWizardIcon);
}

void WizardView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                     wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    if (runner_ && runner_->panel())
        runner_->panel()->addContextItems(menu, style, event);
}

// ---- registration ----

std::shared_ptr<void> installWizardTree(const std::shared_ptr<ViewPickers>& held,
                                        UserWizardModel& model)
{
    if (!held)
        return nullptr;
    ViewPickers& pickers = *held;
    const korr::GuardedPtr<UserWizardModel> live(&model);
    auto before = pickers.wizardTree;
    pickers.wizardTree = [live]() -> Views::WizardTree {
        UserWizardModel* tree = live.get();
        if (!tree)
            return {};
        Views::WizardTree out;
        out.model = tree;
        out.wizardId = [live](const korr::ModelIndex& row) {
            UserWizardModel* m = live.get();
            UserWizardNode* node = m && !row.isRoot() ? m->node(row) : nullptr;
            return node && node->value.wizard ? node->value.wizard->script_id : std::string();
        };
        return out;
    };
    return std::shared_ptr<void>(nullptr, [held, before](void*) { held->wizardTree = before; });
}

void registerWizardViews()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    if (!registry.isRegistered(String("WizardListView")))
        registry.registerView<WizardListView>(String("WizardListView"));
    if (!registry.isRegistered(String("WizardView")))
        registry.registerView<WizardView>(String("WizardView"));
}

} // namespace txcore
