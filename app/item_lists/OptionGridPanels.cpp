#include "app/item_lists/OptionGridPanels.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/docking/DragFrame.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockGeometry.h"
#include "app/docking/model/DockedWindow.h"
#include "app/item_lists/OptionCellRenderer.h"
#include "app/item_lists/OptionFullGridModel.h"
#include "app/item_lists/OptionGridModel.h"
#include "app/object_views/EditGroup.h"
#include "app/object_views/ObjectViewMenu.h"
#include "app/views/CommandIds.h"
#include "app/views/IViewHost.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/ViewKinds.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/Menu.h"
#include <wx/utils.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

struct StateItem
{
    const char* label;
    const char* help;
};

// The help of "&Unchanged" ends without a full stop, as the users know it.
const StateItem kStateItems[6] = {
    {"&Unchanged", "Sets the state of the selected options to 'unchanged'"},
    {"&Calibrated", "Sets the state of the selected options to 'calibrated'."},
    {"Chan&ged", "Sets the state of the selected options to 'changed'."},
    {"Ca&lculated", "Sets the state of the selected options to 'calculated'."},
    {"&Pasted", "Sets the state of the selected options to 'pasted'."},
    {"&Optimised", "Sets the state of the selected options to 'optimised'."},
};

// The frame's set-state commands, whose keys the state items show.
const CommandId kSetStateCommands[6] = {
    cmd::context::setStateUnchanged, cmd::context::setStateCalibrated,
    cmd::context::setStateChanged,   cmd::context::setStateCalculated,
    cmd::context::setStatePasted,    cmd::context::setStateOptimized};

// The label followed by the key of the host's command, when it has one.
String withCommandKey(VdfItemGridPanel& panel, const String& label, CommandId command)
{
    IViewHost* host = panel.viewHost();
    gw::Action* action = host ? host->command(command) : nullptr;
    const String key = action ? action->shortcutText() : String();
    return key.empty() ? label : label + String("\t") + key;
}

vellora::Ecu* ecuOf(VdfItemGridPanel& panel)
{
    return panel.model() ? panel.model()->ecu() : nullptr;
}

bool hasDefault(vellora::Option* option)
{
    return !option->defaults().empty();
}

void stateOfSelection(VdfItemGridPanel& panel, std::uint8_t state)
{
    setOptionsState(ecuOf(panel), writableOptions(panel.selectedItems()), state);
    panel.grid()->Refresh(false);
}

void defaultOfSelection(VdfItemGridPanel& panel)
{
    setOptionsDefault(ecuOf(panel), writableOptions(panel.selectedItems()));
    panel.grid()->Refresh(false);
}

// Takes the option lists' names dragged onto an option list: the toolkit's
// drag events reach the panel from the grid's windows under the pointer. The
// panel says what a drag may do, and `drop` takes the names (false: nothing
// dropped); other drags go on to the panel's parents.
template <class Panel>
void takeDroppedOptionNames(Panel& panel, bool (*drop)(Panel&, const std::vector<String>&))
{
    const auto offered = [&panel](gw::DragDropEvent& event) {
        const wxDataFormat format(wxString::FromUTF8(kOptionListDragFormat));
        wxDataObject* data = event.dataObject();
        return data && data->IsSupported(format, wxDataObject::Get) &&
               panel.dragOverResult(format) != wxDragNone;
    };
    panel.Bind(gw::EVT_DRAG_OVER, [offered](gw::DragDropEvent& event) {
        if (!offered(event)) {
            event.Skip();
            return;
        }
        event.setResult(wxDragCopy);
    });
    panel.Bind(gw::EVT_DRAG_DROP, [&panel, offered, drop](gw::DragDropEvent& event) {
        if (!offered(event)) {
            event.Skip();
            return;
        }
        std::vector<String> names;
        auto* items = dynamic_cast<ComponentDragData*>(event.dataObject());
        const bool taken =
            items && items->namesFor(kOptionListDragFormat, names) && drop(panel, names);
        event.setResult(taken ? wxDragCopy : wxDragNone);
    });
}

IWorkPage* workPageOf(wxWindow* window)
{
    for (; window; window = window->GetParent())
        if (IWorkPage* page = IWorkPage::fromWindow(window))
            return page;
    return nullptr;
}

} // namespace

std::vector<vellora::Option*> writableOptions(const std::vector<vellora::MetaObject*>& objects)
{
    std::vector<vellora::Option*> options;
    for (vellora::MetaObject* object : objects)
        if (auto* option = dynamic_cast<vellora::Option*>(object); option && option->isWritable())
            options.push_back(option);
    return options;
}

void setOptionsState(vellora::Ecu* ecu, const std::vector<vellora::Option*>& options,
                     std::uint8_t state)
{
    if (options.empty())
        return;
    korr::EditGroup group(ecu, korr::translate("Set State"));
    for (vellora::Option* option : options) {
        const vellora::Var raw = option->readRaw(vellora::SiteIndex{});
        if (!raw.isUndefined())
            option->writeRaw(raw, vellora::SiteIndex{}, state);
    }
}

void setOptionsDefault(vellora::Ecu* ecu, const std::vector<vellora::Option*>& options)
{
    korr::EditGroup group(ecu, korr::translate("Default Value"));
    for (vellora::Option* option : options)
        if (hasDefault(option))
            option->writeRaw(option->defaults().front(), vellora::SiteIndex{},
                             static_cast<std::uint8_t>(vellora::CalState::Changed));
}

void addOptionMenuItems(VdfItemGridPanel& panel, gw::MenuPopup& menu)
{
    const std::vector<vellora::Option*> writable = writableOptions(panel.selectedItems());
    bool anyDefault = false;
    for (vellora::Option* option : writable)
        anyDefault = anyDefault || hasDefault(option);
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(&panel));
    VdfItemGridPanel* target = &panel;
    gw::MenuItem* defaults = menu.appendItemWithHelp(
        korr::translate("Default Value"),
        korr::translate("Sets the selected options to their default values."), gw::Icon(),
        [alive, target] {
            if (alive)
                defaultOfSelection(*target);
        });
    defaults->Enable(anyDefault);
    gw::MenuPopup* states = menu.appendSubMenu(korr::translate("Se&t State"), gw::Icon());
    for (int state = 0; state < 6; ++state) {
        gw::MenuItem* item = states->appendItemWithHelp(
            withCommandKey(panel, korr::translate(kStateItems[state].label),
                           kSetStateCommands[state]),
            korr::translate(kStateItems[state].help),
            gw::Icon::fromBitmap(korr::stateSwatch(static_cast<std::uint8_t>(state))),
            [alive, target, state] {
                if (alive)
                    stateOfSelection(*target, static_cast<std::uint8_t>(state));
            });
        item->Enable(!writable.empty());
    }
}

// ---- the user's list ----

korr::AbstractMetaObjectListModel*
OptionSelectGridPanel::itemCandidates(korr::ISession* session) const
{
    korr::ModelManager* manager = session ? session->modelManager() : nullptr;
    return manager ? manager->optionModel() : nullptr;
}

OptionSelectGridPanel::OptionSelectGridPanel(wxWindow* parent)
    : VdfItemGridPanel(parent, wxString("OptionSelectGridPanel"), 0x80000)
{
    setModel(new OptionGridModel());
    grid()->setDisplayMode(1);
    setCellRenderer(new OptionCellRenderer());
    // The user's list takes the names into its rows.
    takeDroppedOptionNames<OptionSelectGridPanel>(
        *this, [](OptionSelectGridPanel& panel, const std::vector<String>& names) {
            panel.dropNames(names);
            return true;
        });
    Layout();
}

OptionSelectGridPanel::~OptionSelectGridPanel()
{
    // A list closed during its own drag ends the drag, so the tracking
    // never reaches a dead source.
    auto& driver = gw::DragEventHandler::instance();
    if (driver.info().source == static_cast<gw::IDragSource*>(this))
        driver.end(true);
}

std::vector<String> OptionSelectGridPanel::optionNames() const
{
    std::vector<String> names;
    const OptionGridModel* rows = optionModel();
    for (int row = 0; rows && row < rows->itemCount(); ++row)
        if (String name = rows->itemName(row); !name.empty())
            names.push_back(name);
    return names;
}

bool OptionSelectGridPanel::startPanelDrag()
{
    if (!wxGetKeyState(WXK_CONTROL))
        return false;
    const wxMouseState mouse = wxGetMouseState();
    return beginCopyDrag(1, mouse.GetPosition());
}

bool OptionSelectGridPanel::beginCopyDrag(int button, const wxPoint& screenPosition)
{
    IWorkPage* page = txcore::workPageOf(this);
    DockArea* area = page ? page->pageArea() : nullptr;
    // A locked page takes no new windows by dragging.
    if (!area || !area->allowMove())
        return false;
    // The copy holds the selected options, or every one without a selection.
    dragNames_.clear();
    for (vellora::MetaObject* object : selectedItems())
        dragNames_.push_back(object->text(vellora::MetaObject::TextKind::Name));
    if (dragNames_.empty())
        dragNames_ = optionNames();
    copyRequested_ = false;
    copy_ = DockComponentPtr();
    gw::beginDrag(area, button, screenPosition, this);
    return true;
}

DockComponentPtr OptionSelectGridPanel::makeCopy(wxWindow* parent)
{
    korr::ISession* source = model() ? model()->source() : nullptr;
    vellora::Vdf* vdf = source ? source->vdf() : nullptr;
    if (!vdf || dragNames_.empty() || !parent)
        return DockComponentPtr();
    wxWindow* window =
        korr::ViewRegistry::instance().makeView(String("OptionSelectGridPanel"), parent);
    auto* copy = dynamic_cast<OptionSelectGridPanel*>(window);
    if (!copy) {
        if (window)
            window->Destroy();
        return DockComponentPtr();
    }
    copy->setSession(session());
    copy->setTitle(title());
    std::vector<vellora::MetaObject*> options;
    for (const String& name : dragNames_)
        if (auto* option = dynamic_cast<vellora::Option*>(vdf->findItem(name)))
            options.push_back(option);
    copy->setOptions(options);
    copy->refresh();
    return DockComponentPtr(new DockedWindow(window, title(), icon()));
}

void OptionSelectGridPanel::appendDraggedComponents(DockComponent*, bool previewOnly,
                                                    DockComponentList& list)
{
    // The copy is made when the drop asks for it, once per drag.
    if (previewOnly || !list.empty() || copyRequested_)
        return;
    copyRequested_ = true;
    IWorkPage* page = txcore::workPageOf(this);
    copy_ = makeCopy(page ? page->pageWindow() : nullptr);
    if (copy_)
        list.push_back(copy_);
}

wxWindow* OptionSelectGridPanel::beginDrag(DockComponent* area)
{
    auto* dockArea = dynamic_cast<DockArea*>(area);
    if (!dockArea)
        return nullptr;
    return createDragFrameOnArea(*dockArea, title(), icon());
}

void OptionSelectGridPanel::dragGeometry(ComponentGeometry& geometry)
{
    geometry = ComponentGeometry();
    wxWindow* shown = GetParent() ? GetParent() : this;
    const wxSize size = shown->GetSize();
    geometry.horz.best = geometry.horz.size = size.x;
    geometry.vert.best = geometry.vert.size = size.y;
}

void OptionSelectGridPanel::dragDone(bool)
{
    // A copy no area took goes with its view.
    const DockComponentPtr made = copy_;
    copy_ = DockComponentPtr();
    if (made && !made->parent())
        if (auto* docked = dynamic_cast<DockedWindow*>(made.get()))
            if (DockedWindowInfo* tab = docked->tabs().activeTab())
                if (wxWindow* view = tab->window())
                    view->Destroy();
}

wxDragResult OptionSelectGridPanel::dragOverResult(const wxDataFormat& offered) const
{
    if (isDraggingOwnRows() || offered != wxDataFormat(wxString::FromUTF8(kOptionListDragFormat)))
        return wxDragNone;
    return wxDragCopy;
}

int OptionSelectGridPanel::dropNames(const std::vector<String>& names)
{
    const int before = optionModel()->itemCount();
    const int added = insertItemsByName(names, -1);
    if (added <= 0)
        return 0;

    korr::ModelSelection rows;
    rows.selectRange(korr::ModelIndex(before, 0), korr::ModelIndex(before + added - 1, 0));
    grid()->setRootSelection(rows);
    grid()->scrollToRootSelection(rows);
    return added;
}

OptionGridModel* OptionSelectGridPanel::optionModel() const
{
    return static_cast<OptionGridModel*>(model());
}

void OptionSelectGridPanel::setOptions(const std::vector<vellora::MetaObject*>& options)
{
    grid()->endEdit();
    optionModel()->appendAll(options);
}

void OptionSelectGridPanel::addOption(vellora::MetaObject* option)
{
    grid()->endEdit();
    optionModel()->append(option);
}

gw::Icon OptionSelectGridPanel::icon()
{
    return gw::loadIcon("option.png");
}

void OptionSelectGridPanel::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                                wxContextMenuEvent* event)
{
    VdfItemGridPanel::addContextMenuItems(menu, style, event);
    addOptionMenuItems(*this, menu);
}

bool OptionSelectGridPanel::onSetState(vellora::CalState state, bool, ActionEventArgs&)
{
    stateOfSelection(*this, static_cast<std::uint8_t>(state));
    return true;
}

bool OptionSelectGridPanel::onDefaultsReset(bool, ActionEventArgs&)
{
    defaultOfSelection(*this);
    return true;
}

// ---- every option ----

OptionsFullGridPanel::OptionsFullGridPanel(wxWindow* parent)
    : VdfItemGridPanel(parent, wxString("OptionsFullGridPanel"), wxTAB_TRAVERSAL)
{
    setModel(new OptionFullGridModel(modelSession(session())));
    // The list of every option has no items of its own to lock.
    hideLockButton();
    find_.attach(grid());
    settings_.push_back(gw::GridColumnsSetting(*grid(), String(kGridSettingsKey)));
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.load(*user);
    // Bound: a width the user drags is kept at once.
    grid()->columnResized.connect(this, [this](int, int) { saveGridSettings(); });
    grid()->setDisplayMode(1);
    setCellRenderer(new OptionCellRenderer());
    // The list of every option opens a new selection list of them.
    takeDroppedOptionNames<OptionsFullGridPanel>(
        *this, [](OptionsFullGridPanel& panel, const std::vector<String>& names) {
            return panel.openSelectionList(names) != nullptr;
        });
    Layout();
}

OptionsFullGridPanel::~OptionsFullGridPanel()
{
    saveGridSettings();
    settings_.clear();
    find_.setGrid(nullptr);
}

void OptionsFullGridPanel::saveGridSettings()
{
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.save(*user);
}

wxDragResult OptionsFullGridPanel::dragOverResult(const wxDataFormat& offered) const
{
    if (isDraggingOwnRows() || !model() ||
        offered != wxDataFormat(wxString::FromUTF8(kOptionListDragFormat)))
        return wxDragNone;
    return wxDragCopy;
}

OptionSelectGridPanel* OptionsFullGridPanel::openSelectionList(const std::vector<String>& names,
                                                               String* why)
{
    korr::ISession* source = model() ? model()->source() : nullptr;
    vellora::Vdf* vdf = source ? source->vdf() : nullptr;
    if (!vdf)
        return nullptr;
    std::vector<vellora::MetaObject*> options;
    for (const String& name : names)
        if (auto* option = dynamic_cast<vellora::Option*>(vdf->findItem(name)))
            options.push_back(option);
    if (options.empty())
        return nullptr;
    static const Views::ViewKind kSelectionList{"OptionSelectGridPanel", "Option Selection List",
                                                nullptr, false};
    OptionSelectGridPanel* opened = nullptr;
    Views::createKind(kSelectionList, session(), txcore::workPageOf(this), String(), why,
                      [&](wxWindow* view) {
                          opened = dynamic_cast<OptionSelectGridPanel*>(view);
                          if (opened)
                              opened->setOptions(options);
                      });
    return opened;
}

OptionFullGridModel* OptionsFullGridPanel::optionModel() const
{
    return static_cast<OptionFullGridModel*>(model());
}

gw::Icon OptionsFullGridPanel::icon()
{
    return gw::loadIcon("options-all.png");
}

void OptionsFullGridPanel::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                               wxContextMenuEvent* event)
{
    VdfItemGridPanel::addContextMenuItems(menu, style, event);
    addOptionMenuItems(*this, menu);
}

bool OptionsFullGridPanel::onSetState(vellora::CalState state, bool, ActionEventArgs&)
{
    stateOfSelection(*this, static_cast<std::uint8_t>(state));
    return true;
}

bool OptionsFullGridPanel::onDefaultsReset(bool, ActionEventArgs&)
{
    defaultOfSelection(*this);
    return true;
}

} // namespace txcore
