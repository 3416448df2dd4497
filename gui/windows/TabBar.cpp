#include "gui/windows/TabBar.h"

#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>

namespace korr::gui::wx {

namespace {

Uuid newGroupKeyValue()
{
    std::uint8_t bytes[16];
    std::fill(std::begin(bytes), std::end(bytes), std::uint8_t(0xFF));
    return Uuid::fromBytes(bytes);
}

// Pixels around a caption, at 96 DPI.
constexpr int kTabPadding = 8;
constexpr int kIconRoom = 16 + 4;

} // namespace

const Uuid& TabBar::ungroupedKey()
{
    static const Uuid key;
    return key;
}

const Uuid& TabBar::newGroupKey()
{
    static const Uuid key = newGroupKeyValue();
    return key;
}

TabBar::TabBar(wxWindow* parent) : Panel(parent, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    auto ungrouped = std::make_unique<Group>();
    ungrouped->key = ungroupedKey();
    ungrouped->name = "Ungrouped";
    currentGroup_ = ungrouped.get();
    groups_.push_back(std::move(ungrouped));
    newGroup_.key = newGroupKey();
    newGroup_.name = "New Group...";

    const wchar_t* captions[ButtonCount] = {L"Ungrouped", L"\u00d7", L"\u25be", L"<", L">"};
    for (int b = 0; b < ButtonCount; ++b) {
        buttons_[b].info.caption = captions[b];
        buttons_[b].showIcon = false;
    }
    buttons_[GroupButton].darkerShade = true;
    // Without pages to scroll through or pick from, those buttons start hidden.
    buttons_[ScrollLeftButton].visible = false;
    buttons_[ScrollRightButton].visible = false;

    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_LEFT_DOWN, &TabBar::onMouse, this);
    Bind(wxEVT_LEFT_UP, &TabBar::onMouse, this);
    Bind(wxEVT_MOTION, &TabBar::onMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &TabBar::onMouse, this);
    Bind(wxEVT_SIZE, &TabBar::onSize, this);
    relayout();
}

TabBar::~TabBar() = default;

// --- Pages --------------------------------------------------------------

TabBar::Item* TabBar::findItem(const TabPage& page) const
{
    if (page.isNull())
        return nullptr;
    for (Item* item : items_)
        if (item->page == page)
            return item;
    return nullptr;
}

void TabBar::insert(const TabPage& page, int index, const ClientTabInfo& info)
{
    if (page.isNull() || findItem(page))
        return;
    auto owned = std::make_unique<Item>();
    Item* item = owned.get();
    item->info = info;
    item->page = page;
    item->group = currentGroup_;
    owned_.push_back(std::move(owned));
    items_.push_back(item);
    auto& tabs = currentGroup_->tabs;
    if (index < 0 || index > static_cast<int>(tabs.size()))
        tabs.push_back(item);
    else
        tabs.insert(tabs.begin() + index, item);
    renumber();
    relayout();
    GuardedPtr<TabBar> self(this);
    pageAdded(page);
    if (self)
        windowAdded(page.window());
}

void TabBar::takeOut(Item* item)
{
    for (auto& group : groups_) {
        auto& tabs = group->tabs;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), item), tabs.end());
        if (group->current == item)
            group->current = nullptr;
    }
    item->group = nullptr;
}

bool TabBar::remove(const TabPage& page)
{
    Item* item = findItem(page);
    if (!item)
        return false;
    const bool wasSelected = item == selected_;
    int place = -1;
    if (wasSelected) {
        const auto& tabs = currentGroup_->tabs;
        place = static_cast<int>(std::find(tabs.begin(), tabs.end(), item) - tabs.begin());
        selected_ = nullptr;
    }
    takeOut(item);
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    // The record lives until the notifications are out: slots may read it.
    std::unique_ptr<Item> record;
    for (auto it = owned_.begin(); it != owned_.end(); ++it)
        if (it->get() == item) {
            record = std::move(*it);
            owned_.erase(it);
            break;
        }
    renumber();
    relayout();
    GuardedPtr<TabBar> self(this);
    if (wasSelected) {
        const auto& tabs = currentGroup_->tabs;
        Item* next = nullptr;
        if (!tabs.empty())
            next =
                tabs[static_cast<std::size_t>(std::min(place, static_cast<int>(tabs.size()) - 1))];
        if (next) {
            if (!applySelection(next))
                return true;
        } else {
            // No tab left to select: the selection still changed.
            selectionChanged(TabPage());
            if (!self)
                return true;
            windowSelected(nullptr);
            if (!self)
                return true;
        }
    }
    pageRemoved(page);
    if (self)
        windowRemoved(page.window());
    return true;
}

bool TabBar::applySelection(Item* item)
{
    if (item == selected_)
        return true;
    if (selected_)
        selected_->active = false;
    selected_ = item;
    if (item) {
        item->active = true;
        if (item->group)
            item->group->current = item;
    }
    Refresh();
    if (!item)
        return true; // the caller reports an emptied selection
    GuardedPtr<TabBar> self(this);
    const TabPage page = item->page;
    selectionChanged(page);
    if (!self)
        return false;
    windowSelected(page.window());
    return bool(self);
}

bool TabBar::select(const TabPage& page)
{
    Item* item = findItem(page);
    if (!item)
        return false;
    if (item->group && item->group != currentGroup_) {
        currentGroup_ = item->group;
        relayout();
    }
    applySelection(item);
    return true;
}

void TabBar::setSelection(int index)
{
    const auto& tabs = currentGroup_->tabs;
    if (tabs.empty()) {
        if (!selected_)
            return;
        selected_->active = false;
        selected_ = nullptr;
        GuardedPtr<TabBar> self(this);
        selectionChanged(TabPage());
        if (self)
            windowSelected(nullptr);
        return;
    }
    index = std::clamp(index, 0, static_cast<int>(tabs.size()) - 1);
    applySelection(tabs[static_cast<std::size_t>(index)]);
}

void TabBar::clear()
{
    const bool hadSelection = selected_ != nullptr;
    selected_ = nullptr;
    items_.clear();
    owned_.clear();
    groups_.erase(groups_.begin() + 1, groups_.end());
    currentGroup_ = groups_.front().get();
    currentGroup_->tabs.clear();
    currentGroup_->current = nullptr;
    buttons_[GroupButton].info.caption = currentGroup_->name;
    relayout();
    if (hadSelection) {
        GuardedPtr<TabBar> self(this);
        selectionChanged(TabPage());
        if (self)
            windowSelected(nullptr);
    }
}

TabPage TabBar::currentPage() const
{
    return selected_ ? selected_->page : TabPage();
}

int TabBar::currentIndex() const
{
    return selected_ ? indexOfPage(selected_->page) : -1;
}

TabPage TabBar::pageAt(int index) const
{
    if (index < 0 || index >= pageCount())
        return TabPage();
    return items_[static_cast<std::size_t>(index)]->page;
}

int TabBar::indexOfPage(const TabPage& page) const
{
    const auto& tabs = currentGroup_->tabs;
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]->page == page)
            return static_cast<int>(i);
    return -1;
}

const ClientTabInfo& TabBar::pageInfo(const TabPage& page) const
{
    static const ClientTabInfo empty;
    const Item* item = findItem(page);
    return item ? item->info : empty;
}

void TabBar::setPageInfo(const ClientTabInfo& info, const TabPage& page)
{
    if (Item* item = findItem(page)) {
        item->info = info;
        relayout();
    }
}

void TabBar::setCaption(const String& caption, const TabPage& page)
{
    if (Item* item = findItem(page)) {
        item->info.caption = caption;
        relayout();
    }
}

void TabBar::setPageEnabled(bool enabled, const TabPage& page)
{
    Item* item = findItem(page);
    if (!item)
        return;
    item->enabled = enabled;
    if (wxWindow* window = page.window())
        window->Enable(enabled);
    relayout();
}

bool TabBar::isPageEnabled(const TabPage& page) const
{
    const Item* item = findItem(page);
    return item && item->enabled;
}

void TabBar::movePagesBefore(const std::vector<TabPage>& pages, const TabPage& target)
{
    Item* before = findItem(target);
    if (!before || !before->group)
        return;
    Group* group = before->group;
    std::vector<Item*> moving;
    for (const TabPage& page : pages) {
        Item* item = findItem(page);
        if (item && item != before && std::find(moving.begin(), moving.end(), item) == moving.end())
            moving.push_back(item);
    }
    if (moving.empty())
        return;
    std::vector<Item*> changedGroup;
    for (Item* item : moving) {
        Group* from = item->group;
        if (from != group)
            changedGroup.push_back(item);
        if (from) {
            auto& tabs = from->tabs;
            tabs.erase(std::remove(tabs.begin(), tabs.end(), item), tabs.end());
            if (from->current == item && from != group)
                from->current = nullptr;
        }
        item->group = group;
    }
    auto& tabs = group->tabs;
    tabs.insert(std::find(tabs.begin(), tabs.end(), before), moving.begin(), moving.end());
    renumber();
    relayout();
    GuardedPtr<TabBar> self(this);
    // A selected tab that left the shown group: the group's tab at the start
    // takes its place.
    if (selected_ && selected_->group != currentGroup_) {
        selected_->active = false;
        selected_ = nullptr;
        if (!currentGroup_->tabs.empty())
            applySelection(currentGroup_->tabs.front());
        else {
            selectionChanged(TabPage());
            if (self)
                windowSelected(nullptr);
        }
        if (!self)
            return;
    }
    for (Item* item : changedGroup) {
        if (!contains(item->page))
            continue;
        const TabPage page = item->page;
        pageMoved(page);
        if (!self)
            return;
        windowMoved(page.window());
        if (!self)
            return;
    }
    pagesChanged();
}

void TabBar::renumber()
{
    for (Item* item : items_)
        item->order = 0;
    int n = 0;
    for (const auto& group : groups_)
        for (Item* item : group->tabs)
            item->order = n++;
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item* a, const Item* b) { return a->order < b->order; });
}

// --- Groups -------------------------------------------------------------

TabBar::Group* TabBar::findGroupMutable(const Uuid& key) const
{
    for (const auto& group : groups_)
        if (group->key == key)
            return group.get();
    return nullptr;
}

Uuid TabBar::addGroup(const String& name)
{
    Uuid key(Uuid::CreateNew);
    while (findGroupMutable(key) || key == newGroupKey() || key.isNull())
        key = Uuid(Uuid::CreateNew);
    addGroupWithKey(name, key);
    return key;
}

bool TabBar::addGroupWithKey(const String& name, const Uuid& key)
{
    if (findGroupMutable(key) || key == newGroupKey())
        return false;
    auto group = std::make_unique<Group>();
    group->key = key;
    group->name = name;
    groups_.push_back(std::move(group));
    relayout();
    groupsChanged();
    return true;
}

void TabBar::renameGroup(const Uuid& key, const String& name)
{
    Group* group = findGroupMutable(key);
    if (!group)
        return;
    group->name = name;
    relayout();
    groupsChanged();
}

void TabBar::removeGroup(const Uuid& key)
{
    const int index = groupIndex(key);
    if (index <= 0)
        return;
    Group* group = groups_[static_cast<std::size_t>(index)].get();
    Group* ungrouped = groups_.front().get();
    const bool wasCurrent = group == currentGroup_;
    for (Item* item : group->tabs) {
        item->group = ungrouped;
        ungrouped->tabs.push_back(item);
    }
    groups_.erase(groups_.begin() + index);
    renumber();
    GuardedPtr<TabBar> self(this);
    if (wasCurrent) {
        currentGroup_ = nullptr;
        selectGroupAt(index);
        if (!self)
            return;
    }
    relayout();
    groupsChanged();
}

void TabBar::removeGroupWithPages(const Uuid& key)
{
    const int index = groupIndex(key);
    if (index <= 0)
        return;
    Group* group = groups_[static_cast<std::size_t>(index)].get();
    std::vector<TabPage> pages;
    for (Item* item : group->tabs)
        pages.push_back(item->page);
    // Ungrouped takes the pages for a moment, so that removing them reads
    // a live group.
    removeGroup(key);
    GuardedPtr<TabBar> self(this);
    for (const TabPage& page : pages) {
        remove(page);
        if (!self)
            return;
    }
}

void TabBar::selectGroup(const Uuid& key)
{
    if (key == newGroupKey()) {
        newGroupRequested();
        return;
    }
    Group* group = findGroupMutable(key);
    if (!group || group == currentGroup_)
        return;
    currentGroup_ = group;
    buttons_[GroupButton].info.caption = group->name;
    relayout();
    Item* item = group->current;
    if (!item && !group->tabs.empty())
        item = group->tabs.front();
    if (item) {
        applySelection(item);
    } else if (selected_) {
        selected_->active = false;
        selected_ = nullptr;
        GuardedPtr<TabBar> self(this);
        selectionChanged(TabPage());
        if (self)
            windowSelected(nullptr);
    }
}

void TabBar::selectGroupAt(int index)
{
    index = std::clamp(index, 0, groupCount() - 1);
    Group* group = groups_[static_cast<std::size_t>(index)].get();
    if (!currentGroup_) {
        // The current group was removed: whatever was selected went with it
        // to Ungrouped, so the group's own choice counts again.
        currentGroup_ = groups_.front().get();
        if (group == currentGroup_) {
            buttons_[GroupButton].info.caption = group->name;
            relayout();
            return;
        }
    }
    selectGroup(group->key);
}

const TabBar::Group* TabBar::groupAt(int index) const
{
    if (index < 0 || index >= groupCount())
        return nullptr;
    return groups_[static_cast<std::size_t>(index)].get();
}

const TabBar::Group* TabBar::findGroup(const Uuid& key) const
{
    return findGroupMutable(key);
}

int TabBar::groupIndex(const Uuid& key) const
{
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i]->key == key)
            return static_cast<int>(i);
    return -1;
}

std::optional<Uuid> TabBar::groupKeyOfPage(const TabPage& page) const
{
    const Item* item = findItem(page);
    if (!item || !item->group)
        return std::nullopt;
    return item->group->key;
}

// --- Options ------------------------------------------------------------

void TabBar::setCloseButtonShown(bool shown)
{
    buttons_[CloseButton].visible = shown;
    relayout();
}

void TabBar::hideGroupButton()
{
    buttons_[GroupButton].visible = false;
    relayout();
}

void TabBar::hideScrollButtons()
{
    buttons_[ScrollLeftButton].visible = false;
    buttons_[ScrollRightButton].visible = false;
    relayout();
}

void TabBar::hideWindowListButton()
{
    buttons_[WindowListButton].visible = false;
    relayout();
}

void TabBar::setFramed(bool framed)
{
    framed_ = framed;
    relayout();
    Refresh();
}

void TabBar::setPageTransformer(TabBarPageTransformer transformer)
{
    transformer_ = std::move(transformer);
    relayout();
    Refresh();
}

void TabBar::setWindowCaptionHook(std::function<String(wxWindow*, const String&)> hook)
{
    windowCaptionHook_ = std::move(hook);
    relayout();
    Refresh();
}

String TabBar::displayCaption(const Item& item) const
{
    String caption = item.info.caption;
    if (!item.group)
        return caption;
    if (transformer_)
        caption = transformer_(item.page, caption);
    if (windowCaptionHook_ && item.page.isWindow())
        caption = windowCaptionHook_(item.page.window(), caption);
    return caption;
}

void TabBar::requestClose()
{
    const TabPage page = currentPage();
    if (page.isNull())
        return;
    if (closeRequested.hasConnections())
        closeRequested(page);
    else
        windowCloseRequested(page.window());
}

// --- Layout and painting ------------------------------------------------

int TabBar::barHeight() const
{
    const int dpi = dpiPercent(this);
    const int text = GetCharHeight();
    return std::max(text, 16 * dpi / 100) + 2 * (2 * dpi / 100) + 4 * dpi / 100;
}

int TabBar::itemWidth(const Item& item) const
{
    const int dpi = dpiPercent(this);
    int width = GetTextExtent(displayCaption(item)).x + 2 * (kTabPadding * dpi / 100);
    if (item.showIcon && !item.info.icon.isEmpty())
        width += kIconRoom * dpi / 100;
    return width;
}

void TabBar::relayout()
{
    int x = 0;
    auto place = [&](Item& item) {
        item.width = item.targetWidth = item.startWidth = itemWidth(item);
        item.x = item.targetX = item.startX = x;
        x += item.width;
    };
    if (buttons_[GroupButton].visible)
        place(buttons_[GroupButton]);
    for (Item* item : items_) {
        item->visible = item->group == currentGroup_;
        if (item->visible)
            place(*item);
    }
    // The other buttons sit at the right edge, in this order.
    int right = GetClientSize().x;
    for (int b : {CloseButton, ScrollRightButton, ScrollLeftButton, WindowListButton}) {
        Item& item = buttons_[b];
        if (!item.visible)
            continue;
        item.width = item.targetWidth = item.startWidth = itemWidth(item);
        right = std::max(x, right - item.width);
        item.x = item.targetX = item.startX = right;
    }
    InvalidateBestSize();
    Refresh();
}

wxRect TabBar::itemRect(const Item& item) const
{
    return wxRect(item.x, 0, item.width, GetClientSize().y > 0 ? GetClientSize().y : barHeight());
}

const TabBar::Item* TabBar::hitTest(const wxPoint& point) const
{
    for (const Item& item : buttons_)
        if (item.visible && itemRect(item).Contains(point))
            return &item;
    for (const Item* item : items_)
        if (item->visible && itemRect(*item).Contains(point))
            return item;
    return nullptr;
}

wxSize TabBar::DoGetBestSize() const
{
    int width = 0;
    for (const Item& item : buttons_)
        if (item.visible)
            width += itemWidth(item);
    for (const Item* item : items_)
        if (item->group == currentGroup_)
            width += itemWidth(*item);
    return wxSize(width, barHeight());
}

void TabBar::paint(wxDC& dc)
{
    dc.SetBackground(wxBrush(backgroundColour()));
    dc.Clear();
    const ButtonColourScheme buttonScheme = buttonColourScheme();
    const TabColourScheme tabScheme = tabColourScheme(*this);
    auto paintOne = [&](const Item& item) {
        if (!item.visible || item.width <= 0)
            return;
        TabPaintItem paintItem;
        paintItem.caption = displayCaption(item);
        paintItem.icon = item.info.icon;
        paintItem.iconOnRight = item.iconOnRight;
        paintItem.showIcon = item.showIcon;
        paintItem.state.active = item.active || item.pressed;
        paintItem.state.darkerShade = item.darkerShade;
        paintItem.state.enabled = item.enabled;
        paintItem.state.hover = item.hover;
        const wxRect rect = itemRect(item);
        if (framed_) {
            paintFlatTab(dc, this, paintItem, rect, tabScheme);
        } else {
            paintTabShadows(dc, shadows_, rect);
            paintGradientTab(dc, this, paintItem, rect, buttonScheme);
        }
    };
    for (const Item* item : items_)
        paintOne(*item);
    for (const Item& item : buttons_)
        paintOne(item);
}

void TabBar::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    paint(dc);
}

void TabBar::onSize(wxSizeEvent& event)
{
    event.Skip();
    relayout();
}

void TabBar::onMouse(wxMouseEvent& event)
{
    event.Skip();
    const Item* hit = event.Leaving() ? nullptr : hitTest(event.GetPosition());
    bool changed = false;
    auto hover = [&](Item& item) {
        const bool over = &item == hit;
        if (item.hoverTarget != over) {
            item.hoverTarget = over;
            item.hover = over ? 1.0f : 0.0f;
            changed = true;
        }
    };
    for (Item& item : buttons_)
        hover(item);
    for (Item* item : items_)
        hover(*item);
    if (changed)
        Refresh();
    if (!hit)
        return;
    if (event.LeftDown()) {
        if (!hit->group) {
            const_cast<Item*>(hit)->pressed = true;
            Refresh();
        } else if (hit->enabled) {
            select(hit->page);
        }
    } else if (event.LeftUp() && !hit->group) {
        const bool wasPressed = hit->pressed;
        for (Item& item : buttons_)
            item.pressed = false;
        Refresh();
        if (wasPressed && hit == &buttons_[CloseButton])
            requestClose();
    }
}

} // namespace korr::gui::wx
