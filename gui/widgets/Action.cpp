#include "gui/widgets/Action.h"

#include "gui/graphics/BitmapEffects.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/IconSources.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/MenuText.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/log.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/windowid.h>

namespace korr::gui::wx {

namespace {

wxDEFINE_EVENT(kActionUpdateEvent, wxCommandEvent);

template <class T>
void dropDead(std::vector<wxWeakRef<T>>& list)
{
    std::erase_if(list, [](const wxWeakRef<T>& ref) { return !ref; });
}

template <class T>
bool contains(const std::vector<wxWeakRef<T>>& list, const T* object)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const wxWeakRef<T>& ref) { return ref.get() == object; });
}

template <class T>
void eraseRef(std::vector<wxWeakRef<T>>& list, const T* object)
{
    std::erase_if(list, [&](const wxWeakRef<T>& ref) { return !ref || ref.get() == object; });
}

// The position of an item in its menu, or -1.
int itemPosition(wxMenu& menu, const wxMenuItem* item)
{
    int pos = 0;
    for (auto node = menu.GetMenuItems().GetFirst(); node; node = node->GetNext(), ++pos)
        if (node->GetData() == item)
            return pos;
    return -1;
}

// A tool's bitmaps on a tool bar at a display scale. The GUI library picks a
// bundle's bitmap by the window's content scale, which GTK keeps at 1 on a
// desktop at 150 %: this bundle's own size is the icon's at the tool bar's
// display scale, and any content scale comes on top of it. Each bitmap is
// drawn by the icon at the scale asked for, its scale factor the content
// scale, so that it takes the bundle's size in logical pixels.
class ToolIconBundle : public wxBitmapBundleImpl
{
public:
    ToolIconBundle(Icon icon, wxSize base, int percent)
        : icon_(std::move(icon)), base_(base), percent_(percent)
    {}

    wxSize GetDefaultSize() const override { return at(percent_ / 100.0); }
    wxSize GetPreferredBitmapSizeAtScale(double scale) const override
    {
        return at(scale * percent_ / 100.0);
    }
    wxBitmap GetBitmap(const wxSize& size) override
    {
        const int percent = std::max(1, int(std::int64_t(size.x) * 100 / std::max(1, base_.x)));
        wxBitmap bitmap = icon_.bitmap(percent);
        if (!bitmap.IsOk())
            return bitmap;
        if (bitmap.GetSize() != size)
            bitmap =
                wxBitmap(bitmap.ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH), 32);
        // Changes the scale factor of this bitmap only (not the source's).
        bitmap.SetScaleFactor(double(size.x) / std::max(1, GetDefaultSize().x));
        return bitmap;
    }

private:
    wxSize at(double scale) const
    {
        return wxSize(std::max(1, int(base_.x * scale + 0.5)),
                      std::max(1, int(base_.y * scale + 0.5)));
    }

    Icon icon_;
    wxSize base_;
    int percent_;
};

// The icon's bundle for a tool of `toolBar`, at the tool bar's display scale.
wxBitmapBundle toolBundle(const Icon& icon, const wxWindow& toolBar)
{
    if (icon.isEmpty())
        return wxBitmapBundle();
    const wxBitmap base = icon.bitmap(100);
    if (!base.IsOk())
        return wxBitmapBundle();
    return wxBitmapBundle::FromImpl(new ToolIconBundle(icon, base.GetSize(), dpiPercent(&toolBar)));
}

} // namespace

// ---------------------------------------------------------------- Action

// The id comes from the toolkit's pool of automatic ids and goes back to it
// with the action: ids handed out by a counter that never reuses one leave
// the range menus accept once a long session (or a test program) has made
// some tens of thousands of actions.
Action::Action() : id_(wxIdManager::ReserveId())
{
    static std::uint64_t made = 0;
    sequence_ = ++made;
    ActionHandler::instance().add(this);
    markTextsDirty();
}

Action::~Action()
{
    ActionHandler::instance().remove(this);
    if (id_ != wxID_NONE)
        wxIdManager::UnreserveId(id_);
}

void Action::set(wxWindow* owner, const String& label, const String& statusText, const Icon& icon)
{
    owner_ = owner;
    setLabel(label);
    setStatusText(statusText);
    setIcon(icon);
    const int tab = label.Find(L'\t');
    if (tab != wxNOT_FOUND) {
        wxAcceleratorEntry entry;
        // A text that is no key is no shortcut, not a message.
        wxLogNull quiet;
        if (entry.FromString(label.Mid(std::size_t(tab) + 1)) && entry.GetKeyCode() != 0)
            setShortcut(entry.GetFlags(), entry.GetKeyCode());
    }
    defaultShortcut_ = shortcut_;
}

void Action::setLabel(const String& text)
{
    if (text == label_)
        return;
    label_ = text;
    plainLabel_.clear();
    tooltipText_.clear();
    markTextsDirty();
}

void Action::setTooltip(const String& text)
{
    if (text == tooltip_)
        return;
    tooltip_ = text;
    markTextsDirty();
}

void Action::setShortcut(int modifiers, int keyCode)
{
    shortcut_.Set(modifiers, keyCode, id_, nullptr);
    tooltipText_.clear();
    markTextsDirty();
}

void Action::setIcon(const Icon& icon)
{
    icon_ = icon;
    disabledIcon_ = icon.disabled();
    checkedBackground_ = Icon();
    markTextsDirty();
}

void Action::setCheckedIcon(const Icon& icon)
{
    checkedIcon_ = icon;
    markTextsDirty();
}

void Action::setCheckable()
{
    if (isCheckable())
        return;
    flags_ |= Checkable;
    markTextsDirty();
}

void Action::setDropDown()
{
    if (hasDropDown())
        return;
    flags_ |= HasDropDown;
    markTextsDirty();
}

void Action::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    flags_ = enabled ? flags_ | Enabled : flags_ & ~Enabled;
    markStateDirty();
}

void Action::setChecked(bool checked)
{
    if (checked == isChecked())
        return;
    flags_ = checked ? flags_ | Checked : flags_ & ~Checked;
    markTextsDirty();
    ActionEventArgs args;
    args.action = this;
    triggered(checked, args);
}

void Action::trigger(ActionEventArgs& args)
{
    if (isCheckable()) {
        flags_ ^= Checked;
        markTextsDirty();
    }
    triggered(isChecked(), args);
}

String Action::shortcutText() const
{
    if (shortcut_.GetKeyCode() == 0)
        return {};
    return shortcut_.ToString();
}

String Action::menuShortcutSuffix() const
{
    const String text = shortcutText();
    return text.empty() ? String() : String(L"\t") + text;
}

const String& Action::plainLabel() const
{
    if (plainLabel_.empty())
        plainLabel_ = plainMenuLabel(label_);
    return plainLabel_;
}

const String& Action::tooltipText() const
{
    if (tooltipText_.empty()) {
        tooltipText_ = plainLabel();
        if (shortcut_.GetKeyCode() != 0)
            tooltipText_ += String(L" (") + shortcutText() + L")";
    }
    return tooltipText_;
}

String Action::shortHelp() const
{
    return tooltip_.empty() ? tooltipText() : tooltip_;
}

MenuItem* Action::appendTo(MenuPopup& menu)
{
    // By id, so an item that outlives its action does nothing.
    const int id = id_;
    return appendTo(menu, [id] {
        ActionHandler& handler = ActionHandler::instance();
        if (Action* action = handler.findAction(id)) {
            ActionEventArgs args;
            args.action = action;
            handler.trigger(args);
        }
    });
}

MenuItem* Action::appendTo(MenuPopup& menu, std::function<void()> handler)
{
    // The item gets its kind and image before it joins the menu, where GTK
    // builds them once (a change after that takes it out and puts it back).
    MenuItem* item = menu.appendActionItem(id_, label_, tipText(), std::move(handler),
                                           [this](MenuItem& made) { updateMenuItem(made); });
    item->helpKey = helpKey();
    settleInMenu(*item);
    return item;
}

MenuItem* Action::addToMenu(MenuPopup& menu)
{
    if (owner())
        ActionHandler::instance().addMenu(&menu, owner());
    return appendTo(menu);
}

void Action::addToAuiToolBar(wxAuiToolBar& toolBar)
{
    if (!owner())
        return;
    ActionHandler::instance().addAuiToolBar(&toolBar, owner());
    wxAuiToolBarItem* item =
        toolBar.AddTool(id_, tooltipText(), toolBundle(icon_, toolBar), shortHelp(),
                        isCheckable() ? wxITEM_CHECK : wxITEM_NORMAL);
    if (item)
        updateAuiTool(*item, toolBar);
}

void Action::removeFromMenu(wxMenu& menu)
{
    menu.Delete(id_);
}

void Action::removeFromAuiToolBar(wxAuiToolBar& toolBar)
{
    toolBar.DeleteTool(id_);
}

void Action::updateMenuItem(MenuItem& item)
{
    wxMenu* menu = item.GetMenu();
    const int pos = menu ? itemPosition(*menu, &item) : -1;
    item.SetItemLabel(label_);
    item.SetAccel(shortcut_.GetKeyCode() != 0 ? &shortcut_ : nullptr);
    // An item that has not joined its menu yet has no GTK item to enable:
    // it is enabled once it joins (settleInMenu).
    if (pos >= 0)
        item.Enable(isEnabled());
    item.SetHelp(statusText());

    // GTK builds a menu item's kind and image when the item goes into its
    // menu: take it out, change it and put it back.
    if (pos >= 0)
        menu->Remove(&item);
    else
        menu = nullptr;

    if (isCheckable()) {
        item.SetCheckable(true);
        if (!icon_.isEmpty())
            item.setIcon(icon_);
        if (!checkedIcon_.isEmpty())
            item.setCheckedIcon(checkedIcon_);
        else if (!icon_.isEmpty()) {
            if (checkedBackground_.isEmpty())
                checkedBackground_ = backgroundIcon(icon_, 1);
            item.setCheckedIcon(checkedBackground_);
        }
    } else {
        item.SetCheckable(false);
        if (!icon_.isEmpty())
            item.setIcon(icon_);
    }

    if (menu) {
        menu->Insert(std::size_t(pos), &item);
        settleInMenu(item);
    }
}

void Action::settleInMenu(MenuItem& item)
{
    item.Enable(true);
    item.Enable(isEnabled());
    // The new GTK item starts unticked while the item still holds its old
    // check, which a plain Check of the same state leaves alone: through the
    // other state, the tick reaches the new one.
    if (item.IsCheckable()) {
        item.Check(!isChecked());
        item.Check(isChecked());
    }
}

void Action::updateAuiTool(wxAuiToolBarItem& item, wxAuiToolBar& toolBar)
{
    item.SetLabel(tooltipText());
    item.SetShortHelp(shortHelp());
    item.SetLongHelp(statusText());
    item.SetKind(isCheckable() ? wxITEM_CHECK : wxITEM_NORMAL);
    item.SetHasDropDown(hasDropDown());
    const Icon& shown =
        isCheckable() && isChecked() && !checkedIcon_.isEmpty() ? checkedIcon_ : icon_;
    item.SetBitmap(toolBundle(shown, toolBar));
    item.SetDisabledBitmap(toolBundle(disabledIcon_, toolBar));
    if (isCheckable())
        toolBar.ToggleTool(id_, isChecked());
    toolBar.EnableTool(id_, isEnabled());
}

void Action::updateToolBarTool(wxToolBarToolBase& tool)
{
    tool.SetLabel(tooltipText());
    tool.SetShortHelp(shortHelp());
    tool.SetLongHelp(statusText());
    wxToolBarBase* toolBar = tool.GetToolBar();
    if (isCheckable()) {
        tool.SetToggle(true);
        if (toolBar)
            toolBar->ToggleTool(id_, isChecked());
    }
    const Icon& shown =
        isCheckable() && isChecked() && !checkedIcon_.isEmpty() ? checkedIcon_ : icon_;
    const wxBitmap bitmap = toolBar ? shown.bitmap(toolBar) : shown.bitmap(100);
    tool.SetNormalBitmap(bitmap);
    tool.SetDisabledBitmap(disabledBitmap(bitmap));
    if (toolBar)
        toolBar->EnableTool(id_, isEnabled());
}

void Action::markTextsDirty()
{
    flags_ |= TextsDirty | StateDirty;
    ActionHandler::instance().requestTextsUpdate();
}

void Action::markStateDirty()
{
    flags_ |= StateDirty;
    ActionHandler::instance().requestStateUpdate();
}

// ---------------------------------------------------------------- ActionHandler

ActionHandler& ActionHandler::instance()
{
    static ActionHandler handler;
    return handler;
}

ActionHandler::ActionHandler()
{
    Bind(kActionUpdateEvent, &ActionHandler::onUpdateEvent, this);
}

void ActionHandler::add(Action* action)
{
    auto it = std::lower_bound(actions_.begin(), actions_.end(), action,
                               [](const Action* a, const Action* b) { return a->id() < b->id(); });
    if (it == actions_.end() || *it != action)
        actions_.insert(it, action);
    textsDirty_ = true;
}

void ActionHandler::remove(Action* action)
{
    std::erase(actions_, action);
    // Its shortcut leaves the tables in the next pass.
    requestTextsUpdate();
}

Action* ActionHandler::findAction(int id) const
{
    auto it = std::lower_bound(actions_.begin(), actions_.end(), id,
                               [](const Action* a, int value) { return a->id() < value; });
    return it != actions_.end() && (*it)->id() == id ? *it : nullptr;
}

void ActionHandler::requestTextsUpdate()
{
    textsDirty_ = true;
    queueUpdate();
}

void ActionHandler::requestStateUpdate()
{
    queueUpdate();
}

void ActionHandler::queueUpdate()
{
    if (updatePending_)
        return;
    updatePending_ = true;
    QueueEvent(new wxCommandEvent(kActionUpdateEvent));
}

void ActionHandler::watchDestruction(wxWindow* window)
{
    if (!window || std::find(watched_.begin(), watched_.end(), window) != watched_.end())
        return;
    watched_.push_back(window);
    window->Bind(wxEVT_DESTROY, &ActionHandler::onWindowDestroy, this);
}

void ActionHandler::onWindowDestroy(wxWindowDestroyEvent& event)
{
    // The event of a child passes its parents too.
    event.Skip();
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (window && std::find(watched_.begin(), watched_.end(), window) != watched_.end())
        forgetWindow(window);
}

void ActionHandler::forgetWindow(wxWindow* window)
{
    std::erase(windows_, window);
    std::erase(watched_, window);
    accelerators_.erase(window);
    dropOwnedControls(window);
}

void ActionHandler::dropOwnedControls(wxWindow* window)
{
    auto owned = ownedControls_.find(window);
    if (owned != ownedControls_.end()) {
        for (const auto& menu : owned->second.menus)
            eraseRef(menus_, menu.get());
        for (const auto& toolBar : owned->second.toolBars)
            eraseRef(toolBars_, toolBar.get());
        for (const auto& toolBar : owned->second.auiToolBars)
            eraseRef(auiToolBars_, toolBar.get());
        ownedControls_.erase(owned);
    }
}

void ActionHandler::addMenu(wxMenu* menu, wxWindow* owner)
{
    if (!menu || contains(menus_, menu))
        return;
    watchDestruction(owner);
    ownedControls_[owner].menus.emplace_back(menu);
    menus_.emplace_back(menu);
    textsDirty_ = true;
}

void ActionHandler::forgetMenu(wxMenu* menu)
{
    if (!menu)
        return;
    for (auto node = menu->GetMenuItems().GetFirst(); node; node = node->GetNext())
        if (wxMenu* sub = node->GetData()->GetSubMenu())
            forgetMenu(sub);
    eraseRef(menus_, menu);
    // Nor is it its owner's any more: a pop-up menu shown again for another
    // owner must not go with the first one.
    for (auto& [owner, owned] : ownedControls_)
        eraseRef(owned.menus, menu);
    textsDirty_ = true;
}

void ActionHandler::clear()
{
    windows_.clear();
    actions_.clear();
    menus_.clear();
    toolBars_.clear();
    auiToolBars_.clear();
}

void ActionHandler::addToolBar(wxToolBar* toolBar, wxWindow* owner)
{
    if (!toolBar || contains(toolBars_, toolBar))
        return;
    watchDestruction(owner);
    ownedControls_[owner].toolBars.emplace_back(toolBar);
    toolBars_.emplace_back(toolBar);
    textsDirty_ = true;
}

void ActionHandler::addAuiToolBar(wxAuiToolBar* toolBar, wxWindow* owner)
{
    if (!toolBar || contains(auiToolBars_, toolBar))
        return;
    addWindow(toolBar);
    watchDestruction(owner);
    ownedControls_[owner].auiToolBars.emplace_back(toolBar);
    auiToolBars_.emplace_back(toolBar);
    textsDirty_ = true;
}

void ActionHandler::unregisterAuiToolBar(wxAuiToolBar* toolBar)
{
    // A null bar would match the entries of destroyed bars.
    if (!toolBar || !contains(auiToolBars_, toolBar))
        return;
    removeWindow(toolBar);
    eraseRef(auiToolBars_, toolBar);
    textsDirty_ = true;
}

bool ActionHandler::isRegistered(const wxWindow* window) const
{
    return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

void ActionHandler::addWindow(wxWindow* window)
{
    if (!window || isRegistered(window))
        return;
    // A window registered again after clear() is still bound: once only,
    // or each command would run twice.
    window->Unbind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &ActionHandler::onDropDown, this);
    window->Unbind(wxEVT_MENU, &ActionHandler::onMenuCommand, this);
    window->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &ActionHandler::onDropDown, this);
    window->Bind(wxEVT_MENU, &ActionHandler::onMenuCommand, this);
    watchDestruction(window);
    update();
    windows_.push_back(window);
}

void ActionHandler::removeWindow(wxWindow* window)
{
    std::erase(windows_, window);
    accelerators_.erase(window);
    if (!window)
        return;
    window->Unbind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &ActionHandler::onDropDown, this);
    window->Unbind(wxEVT_MENU, &ActionHandler::onMenuCommand, this);
    dropOwnedControls(window);
}

void ActionHandler::shareAccelerators(wxWindow* window)
{
    if (!window)
        return;
    if (!contains(acceleratorSharers_, window))
        acceleratorSharers_.emplace_back(window);
    textsDirty_ = true;
    update();
}

bool ActionHandler::trigger(ActionEventArgs& args)
{
    lastDispatchedId_ = args.action->id();
    args.handled = true;
    args.action->trigger(args);
    lastDispatchHandled_ = args.handled;
    return args.handled;
}

std::vector<wxAcceleratorEntry> ActionHandler::accelerators(const wxWindow* window) const
{
    auto it = accelerators_.find(window);
    return it == accelerators_.end() ? std::vector<wxAcceleratorEntry>() : it->second;
}

namespace {

// True when a registered window on the way from the event's origin up to the
// window it propagated from already saw the command.
bool routedBelow(const wxEvent& event, const std::vector<wxWindow*>& registered)
{
    auto* from = dynamic_cast<wxWindow*>(event.GetPropagatedFrom());
    if (!from)
        return false;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window)
        window = from;
    for (; window; window = window->GetParent()) {
        if (std::find(registered.begin(), registered.end(), window) != registered.end())
            return true;
        if (window == from || window->IsTopLevel())
            break;
    }
    return false;
}

} // namespace

void ActionHandler::onDropDown(wxAuiToolBarEvent& event)
{
    // The tool bar sends this on every press over an enabled tool; a plain
    // tool runs from the menu command that follows on release.
    Action* action = findAction(event.GetId());
    if (!action || !action->hasDropDown() || routedBelow(event, windows_)) {
        event.Skip();
        return;
    }
    ActionEventArgs args;
    args.action = action;
    args.event = &event;
    args.toolEvent = &event;
    args.kind = event.IsDropDownClicked() ? 2 : 0;
    if (!trigger(args))
        event.Skip();
}

void ActionHandler::onMenuCommand(wxCommandEvent& event)
{
    Action* action = findAction(event.GetId());
    if (!action || routedBelow(event, windows_)) {
        event.Skip();
        return;
    }
    // The click of a tool with a drop-down comes as the drop-down event.
    if (action->hasDropDown())
        return;
    ActionEventArgs args;
    args.action = action;
    args.event = &event;
    if (!trigger(args))
        event.Skip();
}

void ActionHandler::onUpdateEvent(wxCommandEvent&)
{
    update();
}

void ActionHandler::pruneDeadReferences()
{
    dropDead(menus_);
    dropDead(toolBars_);
    dropDead(auiToolBars_);
    dropDead(acceleratorSharers_);
    dropDead(tabledWindows_);
    // The pop-up menus of a window that lives long (the main frame) would
    // pile up here.
    for (auto& [owner, owned] : ownedControls_) {
        dropDead(owned.menus);
        dropDead(owned.toolBars);
        dropDead(owned.auiToolBars);
    }
}

void ActionHandler::update()
{
    if (textsDirty_)
        fullUpdate();
    else if (updatePending_)
        stateUpdate();
}

void ActionHandler::refreshAll()
{
    ActionHandler& handler = instance();
    if (handler.textsDirty_)
        handler.fullUpdate();
}

void ActionHandler::updateAll()
{
    instance().update();
}

void ActionHandler::pushState(Action& action)
{
    const bool enabled = action.isEnabled();
    const int id = action.id();
    for (const auto& menu : menus_)
        if (wxMenuItem* item = menu->FindItem(id))
            item->Enable(enabled);
    for (const auto& toolBar : toolBars_)
        toolBar->EnableTool(id, enabled);
    for (const auto& toolBar : auiToolBars_) {
        if (toolBar->FindTool(id)) {
            toolBar->EnableTool(id, enabled);
            toolBar->Refresh(false);
        }
    }
}

void ActionHandler::fullUpdate()
{
    ++passCounts_.full;
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (top)
        top->Freeze();
    textsDirty_ = false;
    updatePending_ = false;
    accelerators_.clear();
    pruneDeadReferences();

    // Each window's shortcuts in the order their actions were made.
    std::map<const wxWindow*, std::vector<std::pair<std::uint64_t, wxAcceleratorEntry>>> made;
    for (Action* action : actions_) {
        if (action->flags_ & Action::TextsDirty) {
            action->flags_ &= ~(Action::TextsDirty | Action::StateDirty);
            action->setChanged(false);
            const int id = action->id();
            for (const auto& menu : menus_)
                if (auto* item = dynamic_cast<MenuItem*>(menu->FindItem(id)))
                    action->updateMenuItem(*item);
            for (const auto& toolBar : toolBars_)
                if (wxToolBarToolBase* tool = toolBar->FindById(id))
                    action->updateToolBarTool(*tool);
            for (const auto& toolBar : auiToolBars_)
                if (wxAuiToolBarItem* item = toolBar->FindTool(id))
                    action->updateAuiTool(*item, *toolBar);
        } else if (action->flags_ & Action::StateDirty) {
            action->flags_ &= ~Action::StateDirty;
            pushState(*action);
        }
        if (wxWindow* owner = action->owner(); owner && action->shortcut_.GetKeyCode() != 0)
            made[owner].emplace_back(action->sequence_, action->shortcut_);
    }
    for (auto& [owner, entries] : made) {
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<wxAcceleratorEntry>& table = accelerators_[owner];
        table.reserve(entries.size());
        for (const auto& entry : entries)
            table.push_back(entry.second);
    }

    // Floating frames share the top window's shortcuts: a copy when they
    // have none of their own, else the top window's entries whose keys they
    // do not use.
    if (top) {
        const std::vector<wxAcceleratorEntry> shared = accelerators(top);
        for (const auto& sharer : acceleratorSharers_) {
            if (sharer.get() == top)
                continue;
            std::vector<wxAcceleratorEntry>& own = accelerators_[sharer.get()];
            if (own.empty()) {
                own = shared;
                continue;
            }
            const std::size_t ownCount = own.size();
            for (const wxAcceleratorEntry& entry : shared) {
                const bool used = std::any_of(own.begin(), own.begin() + ownCount, [&](auto& e) {
                    return e.GetFlags() == entry.GetFlags() && e.GetKeyCode() == entry.GetKeyCode();
                });
                if (!used)
                    own.push_back(entry);
            }
        }
    }
    std::erase_if(accelerators_, [](const auto& entry) { return entry.second.empty(); });

    // A window whose shortcuts are all gone loses its old table too.
    for (const auto& window : tabledWindows_)
        if (!accelerators_.count(window.get()))
            window->SetAcceleratorTable(wxNullAcceleratorTable);
    tabledWindows_.clear();
    for (const auto& [window, entries] : accelerators_) {
        auto* target = const_cast<wxWindow*>(window);
        target->SetAcceleratorTable(wxAcceleratorTable(int(entries.size()), entries.data()));
        tabledWindows_.emplace_back(target);
    }

    for (const auto& toolBar : toolBars_)
        toolBar->Realize();
    for (const auto& toolBar : auiToolBars_)
        toolBar->Realize();
    if (top)
        top->Thaw();
}

void ActionHandler::stateUpdate()
{
    ++passCounts_.stateOnly;
    updatePending_ = false;
    pruneDeadReferences();
    for (Action* action : actions_) {
        if (!(action->flags_ & Action::StateDirty))
            continue;
        action->flags_ &= ~Action::StateDirty;
        pushState(*action);
    }
}

} // namespace korr::gui::wx
