/*
 * Shows a row of tabs split into named groups, one group at a time, with buttons for scrolling,
 * closing and menus. The records belong to owned_; items_ and the groups' tabs hold bare pointers
 * to them, so a removal has to clear all three. After a change of order, renumber sorts items_ and
 * relayout sets the target places; timer ticks move the tabs there, and paint reads the moving
 * places. Mouse presses select, scroll or start a tracked drag, and the release runs a pressed
 * button. Slots of the signals may destroy the bar, hence the GuardedPtr checks after them.
 */
#include "gui/windows/TabBar.h"

#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/Menu.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/module.h>
#include <wx/settings.h>
#include <wx/tooltip.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdlib>

namespace korr::gui::wx {

namespace {

// The key of the "New Group..." entry, with all bytes 0xFF. It stands for an action, not a group:
// addGroup and addGroupWithKey do not accept it, and selectGroup answers it with
// newGroupRequested.
Uuid newGroupKeyValue()
{
    std::uint8_t bytes[16];
    std::fill(std::begin(bytes), std::end(bytes), std::uint8_t(0xFF));
    return Uuid::fromBytes(bytes);
}

// The icons of tabs and buttons at 100 % DPI.
constexpr int kIconSize = 16;

// The off-screen bitmap of all tab bars: grown to the largest bar painted,
// dropped with the last bar (a bitmap must not outlive the GUI library).
struct SharedPaintBuffer
{
    std::unique_ptr<wxBitmap> bitmap;
    int bars = 0;
};

SharedPaintBuffer& sharedBuffer()
{
    static SharedPaintBuffer buffer;
    return buffer;
}

// Width and height grow separately and do not shrink: with an 800 x 30 buffer, a bar of 400 x 50
// gets one of 800 x 50. A bar without a size still asks for 1 x 1, since an empty bitmap would be
// invalid.
wxBitmap& paintBufferFor(const wxSize& size)
{
    SharedPaintBuffer& shared = sharedBuffer();
    const int width = std::max(size.x, 1);
    const int height = std::max(size.y, 1);
    if (!shared.bitmap || shared.bitmap->GetWidth() < width ||
        shared.bitmap->GetHeight() < height) {
        const int oldWidth = shared.bitmap ? shared.bitmap->GetWidth() : 0;
        const int oldHeight = shared.bitmap ? shared.bitmap->GetHeight() : 0;
        shared.bitmap =
            std::make_unique<wxBitmap>(std::max(width, oldWidth), std::max(height, oldHeight));
    }
    return *shared.bitmap;
}

// Where a tracked press went up, in screen coordinates: the release event's
// own point when the tracking hands it over, else the last point it saw.
wxPoint releasePoint(const DragInfo& info)
{
    // Only a button-up event counts. Its point is relative to the window that received it, which
    // may be another than the bar, so that window does the conversion.
    if (info.mouseEvent && info.mouseEvent->ButtonUp())
        if (auto* from = dynamic_cast<wxWindow*>(info.mouseEvent->GetEventObject()))
            return from->ClientToScreen(info.mouseEvent->GetPosition());
    return info.position;
}

// Lets go of the bitmap when the GUI library shuts down, also while a bar
// that was never destroyed still counts.
class TabBarPaintBufferModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    void OnExit() override { sharedBuffer().bitmap.reset(); }

private:
    wxDECLARE_DYNAMIC_CLASS(TabBarPaintBufferModule);
};

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(TabBarPaintBufferModule, wxModule);

const Uuid& TabBar::ungroupedKey()
{
    static const Uuid key = Uuid::fromString("00000000-0000-0000-0000-000000000001");
    return key;
}

const Uuid& TabBar::newGroupKey()
{
    static const Uuid key = newGroupKeyValue();
    return key;
}

// groups_[0] is Ungrouped from here on: removeGroup refuses index 0 and clear keeps it, so
// groups_.front() can be used without a check. Groups live on the heap, which keeps currentGroup_
// and the tabs' group pointers valid when the vector grows. The metrics come before the first
// layout, which reads them.
TabBar::TabBar(wxWindow* parent) : Panel(parent, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    ++sharedBuffer().bars;
    auto ungrouped = std::make_unique<Group>();
    ungrouped->key = ungroupedKey();
    ungrouped->name = "Ungrouped";
    currentGroup_ = ungrouped.get();
    groups_.push_back(std::move(ungrouped));
    newGroup_.key = newGroupKey();
    newGroup_.name = "New Group...";

    // The buttons draw vector glyphs; the group button also its group's name.
    const char* paths[ButtonCount] = {kDropDownPath, kClosePath, kDropDownPath, kScrollLeftPath,
                                      kScrollRightPath};
    for (int b = 0; b < ButtonCount; ++b)
        buttons_[b].info.icon = svgIcon(paths[b]);
    buttons_[GroupButton].info.caption = currentGroup_->name;
    buttons_[GroupButton].darkerShade = true;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_LEFT_DOWN, &TabBar::onMouse, this);
    Bind(wxEVT_LEFT_UP, &TabBar::onMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &TabBar::onMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &TabBar::onMouse, this);
    Bind(wxEVT_MOTION, &TabBar::onMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &TabBar::onMouse, this);
    Bind(wxEVT_SIZE, &TabBar::onSize, this);
    updateMetrics();
    relayout();
}

TabBar::~TabBar()
{
    // The tracking of a press on the bar holds the bar as its handler.
    destroying_ = true;
    // Ending the drag may call back into the bar; destroying_ makes those handlers return at once
    // instead of laying out a half-destroyed window.
    if (isDragging())
        DragEventHandler::instance().end(true);
    // The tick handler captures this, so it has to be cut before the members go.
    ticking_.disconnect();
    SharedPaintBuffer& shared = sharedBuffer();
    if (--shared.bars == 0)
        shared.bitmap.reset();
}

const wxBitmap* TabBar::sharedPaintBuffer()
{
    return sharedBuffer().bitmap.get();
}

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

// Adds the page to the shown group without selecting it; a null page or one already in the bar is
// ignored. An index outside 0 to the tab count appends, so with three tabs both -1 and 7 mean 3.
// The signals come last, when the record is in all lists and laid out, since a slot may call back
// into the bar.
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
        index = static_cast<int>(tabs.size());
    // It starts where it will stand, as narrow as a tab gets, and grows.
    TabMotion& motion = item->motion;
    motion.x = placement_.areaLeft;
    if (index > 0) {
        // The neighbour's target counts, not where it is at the moment, as it may still be
        // sliding.
        const TabMotion& before = tabs[static_cast<std::size_t>(index - 1)]->motion;
        motion.x = before.targetX + before.targetWidth;
    }
    motion.startX = motion.targetX = motion.x;
    motion.width = motion.startWidth = motion.targetWidth = metrics_.minTabWidth;
    tabs.insert(tabs.begin() + index, item);
    renumber();
    relayout(true);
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

// Returns true once the tab is gone, also when a slot destroyed the bar on the way. A change of
// selection is reported before pageRemoved. The place is read before the tab is taken out: with A
// B C and B current it is 1, and removing either A or B leaves C at 1 to be selected. Removing C
// while it is current clamps 2 to 1 and selects B.
bool TabBar::remove(const TabPage& page)
{
    Item* item = findItem(page);
    if (!item)
        return false;
    const bool wasSelected = item == selected_;
    // The selection goes by index: whatever stands at the current tab's
    // place afterwards is selected.
    const int place = currentIndex();
    if (wasSelected) {
        selected_->active = false;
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
    relayout(true);
    GuardedPtr<TabBar> self(this);
    if (place >= 0) {
        const auto& tabs = currentGroup_->tabs;
        Item* next = nullptr;
        if (!tabs.empty())
            next =
                tabs[static_cast<std::size_t>(std::min(place, static_cast<int>(tabs.size()) - 1))];
        if (next) {
            if (!applySelection(next))
                return true;
        } else if (wasSelected) {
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

// Returns false only when a slot destroyed the bar; the caller must then not touch any member. The
// group remembers the tab even if it is already the selection, while the signals go out only for a
// change to another tab.
bool TabBar::applySelection(Item* item)
{
    if (item && item->group)
        item->group->current = item;
    if (item == selected_)
        return true;
    if (selected_)
        selected_->active = false;
    selected_ = item;
    if (item) {
        item->active = true;
        item->hover = 0.0;
        showTab(item->page);
    }
    Refresh();
    if (!item)
        return true; // the caller reports an emptied selection
    GuardedPtr<TabBar> self(this);
    // A copy, because a slot of selectionChanged may remove the tab and with it the record that
    // item points to.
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

// The index counts in the shown group and is clamped: with three tabs, 7 selects the last and -1
// the first. In an empty group the call clears the selection, and reports that only if there was
// one.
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

// Drops the tabs and all groups but Ungrouped. The lists that point to the records are emptied
// along with owned_, before relayout walks them. Only the emptied selection is reported; there is
// no pageRemoved for each page.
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

// Counts within the shown group, unlike pageAt, whose index runs through the tabs of all groups in
// order. If Ungrouped has three tabs and the next group is shown, that group's first tab is 0 here
// and 3 for pageAt.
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
        relayout(true);
    }
}

void TabBar::setCaption(const String& caption, const TabPage& page)
{
    if (Item* item = findItem(page)) {
        item->info.caption = caption;
        relayout(true);
    }
}

// Disables the page's window along with the tab. A disabled tab cannot be selected with the mouse,
// though select still takes it.
void TabBar::setPageEnabled(bool enabled, const TabPage& page)
{
    Item* item = findItem(page);
    if (!item)
        return;
    item->enabled = enabled;
    if (wxWindow* window = page.window())
        window->Enable(enabled);
    relayout(true);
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
    // The target is left out of the moved pages, as it has to stay in place for the others to go
    // before it.
    std::vector<TabPage> others;
    for (const TabPage& page : pages)
        if (page != target)
            others.push_back(page);
    const auto& tabs = before->group->tabs;
    const int index = static_cast<int>(std::find(tabs.begin(), tabs.end(), before) - tabs.begin());
    moveTabs(others, before->group->key, index);
}

// Pages keep the order in which they are passed; unknown and repeated ones are dropped. A negative
// index, or one with no staying tab from there on, appends. In A B C D, moving A and C to index 1
// finds B as the anchor and gives A C B D; moving B to index 1 in A B C skips B itself, anchors on
// C and leaves the order as it was.
void TabBar::moveTabs(const std::vector<TabPage>& pages, const Uuid& groupKey, int index)
{
    Group* group = findGroupMutable(groupKey);
    if (!group)
        return;
    std::vector<Item*> moving;
    for (const TabPage& page : pages) {
        Item* item = findItem(page);
        if (item && std::find(moving.begin(), moving.end(), item) == moving.end())
            moving.push_back(item);
    }
    if (moving.empty())
        return;
    auto isMoving = [&](Item* item) {
        return std::find(moving.begin(), moving.end(), item) != moving.end();
    };
    // The place counts in the list as it was: the first tab that stays from
    // there on is the one the moved tabs go before.
    auto& tabs = group->tabs;
    Item* anchor = nullptr;
    if (index >= 0)
        for (std::size_t i = static_cast<std::size_t>(index); i < tabs.size(); ++i)
            if (!isMoving(tabs[i])) {
                anchor = tabs[i];
                break;
            }
    // Pages, not records: a slot of the notifications below may remove a tab
    // that is still to be reported.
    std::vector<TabPage> changedGroup;
    for (Item* item : moving) {
        Group* from = item->group;
        if (from != group)
            changedGroup.push_back(item->page);
        if (from) {
            auto& fromTabs = from->tabs;
            fromTabs.erase(std::remove(fromTabs.begin(), fromTabs.end(), item), fromTabs.end());
            if (from->current == item && from != group)
                from->current = nullptr;
        }
        item->group = group;
    }
    // The anchor is looked up again because taking out the moved tabs may have shifted its index.
    tabs.insert(anchor ? std::find(tabs.begin(), tabs.end(), anchor) : tabs.end(), moving.begin(),
                moving.end());
    if (selected_ && selected_->group == group)
        group->current = selected_;
    renumber();
    // The shown group follows the current tab.
    if (selected_ && selected_->group != currentGroup_) {
        currentGroup_ = selected_->group;
        buttons_[GroupButton].info.caption = currentGroup_->name;
    }
    relayout(true);
    Update();
    GuardedPtr<TabBar> self(this);
    for (const TabPage& page : changedGroup) {
        if (!contains(page))
            continue;
        pageMoved(page);
        if (!self)
            return;
        windowMoved(page.window());
        if (!self)
            return;
    }
    pagesChanged();
}

// Numbers the tabs group by group, so Ungrouped [A, B] and a second group [C] give 0, 1, 2, and
// sorts items_ to match. pageAt relies on this, so a change to a group's tabs has to be followed
// by a call.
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

// Draws keys until one is free and neither null nor the reserved New Group key, so addGroupWithKey
// cannot refuse it.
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
    if (group == currentGroup_)
        buttons_[GroupButton].info.caption = name;
    relayout();
    groupsChanged();
}

// Ungrouped (index 0) and an unknown key (-1) are both turned away by one test. The group's tabs
// move to the end of Ungrouped and keep their order. If it was the shown group, its successor
// takes over, or the last group if it had none: of Ungrouped, X, Y, removing X shows Y and
// removing Y shows X.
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
        // It pointed at the group just erased. Null tells selectGroupAt that there is no shown
        // group to compare with; renumber above does not read it.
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
    // Copied first, since removeGroup destroys the group before the pages are removed one by one.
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

// Shows the group and selects the tab it remembers, or else its first tab, or nothing if it is
// empty. currentGroup_ is set before applySelection so that showTab finds the tab in the shown
// group. Asking for the group already shown or for an unknown key does nothing.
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
        // selectGroup would return at once for the group that is now current, so the caption and
        // the layout are renewed here.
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

const TabBar::TabGroup* TabBar::groupOfTab(const TabPage& page) const
{
    const Item* item = findItem(page);
    return item ? item->group : nullptr;
}

std::optional<Uuid> TabBar::groupKeyOfPage(const TabPage& page) const
{
    const Item* item = findItem(page);
    if (!item || !item->group)
        return std::nullopt;
    return item->group->key;
}

// --- Options ------------------------------------------------------------

void TabBar::setButtonShown(Button button, bool shown)
{
    buttons_[button].visible = shown;
    // The two scroll buttons come and go together, whichever one is named; relayout reads only the
    // left one's flag.
    if (button == ScrollLeftButton || button == ScrollRightButton)
        buttons_[ScrollLeftButton].visible = buttons_[ScrollRightButton].visible = shown;
    if (!shown) {
        // Nor does a held scroll go on without its scroll buttons.
        if (!buttons_[ScrollLeftButton].visible)
            autoScroll_.stop();
        // A button that goes is neither pressed nor hovered any more.
        for (Item& item : buttons_)
            if (!item.visible) {
                item.pressed = false;
                item.hoverTarget = false;
                item.hover = 0.0;
            }
    }
    relayout();
}

void TabBar::setFramed(bool framed)
{
    framed_ = framed;
    updateMetrics();
    relayout();
    Refresh();
}

void TabBar::setNaturalWidths(bool natural)
{
    naturalWidths_ = natural;
    relayout(true);
}

namespace {

// A decorator made of a function that rewrites the caption alone.
template <typename Key>
class CaptionFunction : public TabCaptionDecoratorOf<Key>
{
public:
    explicit CaptionFunction(std::function<String(Key, const String&)> rewrite)
        : rewrite_(std::move(rewrite))
    {}
    void decorateCaption(Key key, String& caption) const override
    {
        caption = rewrite_(key, caption);
    }
    void decorateToolTip(Key, String&) const override {}

private:
    std::function<String(Key, const String&)> rewrite_;
};

// An empty function gives a null decorator, which displayCaption skips; wrapping it would throw
// when the first caption is worked out.
template <typename Key>
std::shared_ptr<const TabCaptionDecoratorOf<Key>>
captionFunction(std::function<String(Key, const String&)> rewrite)
{
    if (!rewrite)
        return nullptr;
    return std::make_shared<CaptionFunction<Key>>(std::move(rewrite));
}

} // namespace

// Replaces both decorators at once; the two setters below pass the other one back in to keep it.
// Decorated captions may have other widths, hence the new layout.
void TabBar::setCaptionDecorators(std::shared_ptr<const TabCaptionDecorator> page,
                                  std::shared_ptr<const TabWindowCaptionDecorator> window)
{
    pageDecorator_ = std::move(page);
    windowDecorator_ = std::move(window);
    relayout();
    Refresh();
}

void TabBar::setPageTransformer(TabBarPageTransformer transformer)
{
    setCaptionDecorators(captionFunction<const TabPage&>(std::move(transformer)), windowDecorator_);
}

void TabBar::setWindowCaptionHook(std::function<String(wxWindow*, const String&)> hook)
{
    setCaptionDecorators(pageDecorator_, captionFunction<wxWindow*>(std::move(hook)));
}

// Buttons, known by having no group, keep their caption. For a tab the page decorator runs first
// and the window decorator works on its result, so the order matters.
String TabBar::displayCaption(const Item& item) const
{
    String caption = item.info.caption;
    if (!item.group)
        return caption;
    if (pageDecorator_)
        pageDecorator_->decorateCaption(item.page, caption);
    if (windowDecorator_ && item.page.isWindow())
        windowDecorator_->decorateCaption(item.page.window(), caption);
    return caption;
}

// Only asks: the tab stays until someone calls remove. windowCloseRequested is the fallback and
// goes out just when nobody is connected to closeRequested.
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

namespace {

class BarMeasurer : public TabMeasurer
{
public:
    explicit BarMeasurer(const wxWindow& bar) : bar_(bar) {}
    int textWidth(const String& text) const override { return bar_.GetTextExtent(text).x; }

private:
    const wxWindow& bar_;
};

} // namespace

void TabBar::updateMetrics()
{
    metrics_ = TabMetrics::forDpi(dpiPercent(this), framed_);
    metrics_.minTabWidth = scaleByDpiValue(this, kMinTabWidth);
    metrics_.maxTabWidth = scaleByDpiValue(this, kMaxTabWidth);
    SetMinSize(wxSize(-1, barHeight()));
}

// A line of text counts at least 16 pixels. With 18-pixel text a framed bar is 2 + 18 + s4 high, a
// plain one 4 + 18 + s4.
int TabBar::barHeight() const
{
    const int text = GetTextExtent("Ag").y;
    return (framed_ ? 2 : 4) + std::max(16, text) + metrics_.s4;
}

int TabBar::naturalWidth(const Item& item) const
{
    const int icon =
        item.showIcon && !item.info.icon.isEmpty() ? scaleByDpiValue(this, kIconSize) : 0;
    return naturalTabWidth(BarMeasurer(*this), displayCaption(item), icon, metrics_);
}

// A tab is told from a button by its group. The group button is as wide as a fixed sample text, so
// switching to a group with a longer name does not shift the tabs.
int TabBar::itemWidth(const Item& item) const
{
    if (item.group)
        return naturalWidth(item);
    if (&item == &buttons_[GroupButton])
        return GetTextExtent("Ungrouped12345").x;
    return scaleByDpiValue(this, kIconSize) + metrics_.s4;
}

// One width per tab of the shown group, with 0 for a hidden one. motions, when given, is filled in
// the same order, and relayout relies on the two lists matching entry for entry.
std::vector<int> TabBar::naturalWidths(std::vector<TabMotion*>* motions) const
{
    std::vector<int> widths;
    widths.reserve(currentGroup_->tabs.size());
    for (Item* item : currentGroup_->tabs) {
        // A hidden tab takes no room in the row's scrolling.
        widths.push_back(item->motion.hidden ? 0 : naturalWidth(*item));
        if (motions)
            motions->push_back(&item->motion);
    }
    return widths;
}

// The steps build on each other: the buttons leave the tab area, the area and the natural widths
// bound how far the row can scroll, and the clamped first tab goes into the row's layout. Ticks
// are scheduled after that because they depend on sliding_. It has to follow a change to tabs,
// captions, buttons or size.
void TabBar::relayout(bool animate)
{
    TabBarButtonWidths widths;
    widths.windowList = buttons_[WindowListButton].visible;
    widths.close = buttons_[CloseButton].visible;
    widths.group = buttons_[GroupButton].visible;
    widths.scroll = buttons_[ScrollLeftButton].visible;
    widths.windowListWidth = itemWidth(buttons_[WindowListButton]);
    widths.closeWidth = itemWidth(buttons_[CloseButton]);
    widths.groupWidth = itemWidth(buttons_[GroupButton]);
    widths.scrollWidth = itemWidth(buttons_[ScrollLeftButton]);
    placement_ = placeTabBarButtons(GetClientSize().x, widths, metrics_);
    // Start and target are the same, so buttons jump to their place and do not slide.
    auto stand = [](Item& item, const TabBarPlacement::Button& at) {
        item.motion = TabMotion{.x = at.x,
                                .width = at.width,
                                .startX = at.x,
                                .targetX = at.x,
                                .startWidth = at.width,
                                .targetWidth = at.width};
    };
    stand(buttons_[WindowListButton], placement_.windowList);
    stand(buttons_[CloseButton], placement_.close);
    stand(buttons_[GroupButton], placement_.group);
    stand(buttons_[ScrollLeftButton], placement_.scrollLeft);
    stand(buttons_[ScrollRightButton], placement_.scrollRight);

    for (Item* item : items_)
        item->visible = item->group == currentGroup_;
    std::vector<TabMotion*> motions;
    const std::vector<int> natural = naturalWidths(&motions);
    maxFirstVisible_ = maxFirstVisible(natural, placement_.areaWidth());
    // A reference into the group, so the clamped value is kept there and each group remembers its
    // own scroll place.
    int& first = currentGroup_->firstVisible;
    first = std::clamp(first, 0, maxFirstVisible_);
    if (!motions.empty()) {
        TabRowLayout row;
        row.areaLeft = placement_.areaLeft;
        row.areaRight = placement_.areaRight;
        row.firstVisible = first;
        row.naturalWidths = naturalWidths_;
        row.animate = animate;
        sliding_ = layoutTabRow(motions, natural, row, metrics_);
    } else {
        sliding_ = false;
    }
    scheduleTicks();
    InvalidateBestSize();
    Refresh();
}

void TabBar::setTabHidden(bool hidden, const TabPage& page)
{
    Item* item = findItem(page);
    if (!item || item->motion.hidden == hidden)
        return;
    // Only the width goes: the tab keeps its place in the group, and the selection is not touched.
    item->motion.hidden = hidden;
    relayout(true);
}

bool TabBar::isTabHidden(const TabPage& page) const
{
    const Item* item = findItem(page);
    return item && item->motion.hidden;
}

// Moves the row by up to |direction| shown tabs, towards the start for a negative value; 0 moves
// nothing. With A, hidden B, C, D and first 0, direction 1 passes A, then B as well, and stops
// before C with first 2, if the row can scroll that far.
void TabBar::scrollTabs(int direction)
{
    const auto& tabs = currentGroup_->tabs;
    int& first = currentGroup_->firstVisible;
    first = std::clamp(first, 0, maxFirstVisible_);
    const int step = direction < 0 ? -1 : 1;
    // Each step passes one tab that shows and the hidden tabs beside it: a
    // hidden tab has no width, so a step that passed only hidden tabs would
    // leave the row where it was.
    const long long steps =
        std::min(std::abs(static_cast<long long>(direction)), static_cast<long long>(tabs.size()));
    // The cap at the tab count keeps a huge direction from looping long, and widening before abs
    // keeps the lowest int from overflowing.
    for (long long n = 0; n < steps; ++n) {
        bool passedShown = false;
        while (first + step >= 0 && first + step <= maxFirstVisible_) {
            const Item* passed = tabs[static_cast<std::size_t>(step > 0 ? first : first - 1)];
            if (passedShown && !passed->motion.hidden)
                break;
            passedShown = passedShown || !passed->motion.hidden;
            first += step;
        }
    }
    relayout(true);
}

// Shows the tab's group if needed, then changes the scroll place only when the tab's target
// reaches over an edge of the area: cut off on the left it becomes the first tab, on the right
// firstVisibleShowing picks the first one. Targets are used because the tab may still be sliding.
void TabBar::showTab(const TabPage& page)
{
    Item* item = findItem(page);
    if (!item || !item->group)
        return;
    if (item->group != currentGroup_) {
        currentGroup_ = item->group;
        buttons_[GroupButton].info.caption = currentGroup_->name;
        // Tabs of a group that was not shown may have old targets; they are laid out before being
        // compared with the area.
        relayout();
    }
    const auto& tabs = currentGroup_->tabs;
    const int index = static_cast<int>(std::find(tabs.begin(), tabs.end(), item) - tabs.begin());
    const TabMotion& motion = item->motion;
    if (motion.targetX < placement_.areaLeft)
        currentGroup_->firstVisible = index;
    else if (motion.targetX + motion.targetWidth > placement_.areaRight)
        currentGroup_->firstVisible =
            firstVisibleShowing(naturalWidths(nullptr), index, placement_.areaWidth());
    relayout(true);
}

// Connects the timer while something moves, be it a slide, a hover fade or a held scroll, and cuts
// it otherwise. The tick itself calls this too, so the last one ends the ticking; if the
// connection already fits, nothing happens.
void TabBar::scheduleTicks()
{
    const bool needed = sliding_ || hovering_ || autoScroll_.direction != 0;
    if (needed == ticking_.isConnected())
        return;
    if (!needed) {
        ticking_.disconnect();
        ticking_ = SignalConnectionTemporary();
        return;
    }
    if (AnimTimer* timer = AnimTimer::shared()) {
        // Restarted on connecting, or the first tick would count the idle time and finish the
        // animation in one jump.
        stopwatch_.restart();
        ticking_ = timer->connect([this] {
            const auto elapsed = stopwatch_.elapsedMs();
            stopwatch_.restart();
            // The cap of 1048576 ms, about 17 minutes, makes the 64-bit time fit into an int after
            // a long stall.
            animationTick(static_cast<int>(std::min<std::uint64_t>(elapsed, 1 << 20)));
        });
    }
}

// The hover and slide parts run only while their flag is set and renew it, so scheduleTicks can
// stop the timer once all is still. A step is the share of the animation's length that has passed:
// half of kTabAnimationMs gives 0.5, however often the timer fires.
void TabBar::animationTick(int elapsedMs)
{
    const double step = static_cast<double>(elapsedMs) / kTabAnimationMs;
    if (hovering_) {
        bool moving = false;
        // stepHover stands before the || so that it runs for each tab, even when moving is already
        // true.
        for (Item* item : currentGroup_->tabs)
            moving = stepHover(item->hover, item->hoverTarget && item != selected_, step) || moving;
        for (Item& item : buttons_)
            if (item.visible)
                moving = stepHover(item.hover, item.hoverTarget && !item.pressed, step) || moving;
        hovering_ = moving;
    }
    if (sliding_) {
        std::vector<TabMotion*> motions;
        // Noted before the row advances: in the step that brings a hidden tab's width to 0 the
        // relayout is still needed.
        bool shrinking = false;
        for (Item* item : currentGroup_->tabs) {
            motions.push_back(&item->motion);
            shrinking = shrinking || (item->motion.hidden && item->motion.width > 0);
        }
        sliding_ = advanceTabRow(motions, step);
        // The tabs after a shrinking hidden tab follow its width as it goes;
        // once it is gone they close the gap.
        if (shrinking)
            relayout(true);
    }
    if (autoScroll_.direction != 0 && autoScroll_.step(elapsedMs) > 0)
        scrollTabs(autoScroll_.direction);
    scheduleTicks();
    Refresh();
    Update();
}

// Uses the place the item has now, not its target, so painting and hit testing follow a slide.
// Unframed items leave one pixel free on the right: x 100 and width 80 cover 100 to 178. Before
// the window has a height, barHeight stands in.
wxRect TabBar::itemRect(const Item& item) const
{
    const int top = metrics_.top();
    const int height = (GetClientSize().y > 0 ? GetClientSize().y : barHeight()) - top;
    return wxRect(item.motion.x, top - 1, item.motion.width - (framed_ ? 0 : 1), height);
}

// Buttons come before tabs, because a scrolled tab's rectangle may reach beneath them; for the
// same reason a point outside the tab area hits no tab. The result points into the bar, and
// callers compare it by address with buttons_.
const TabBar::Item* TabBar::hitTest(const wxPoint& point) const
{
    const Item* hit = nullptr;
    for (int b : {WindowListButton, CloseButton, GroupButton, ScrollLeftButton, ScrollRightButton})
        if (buttons_[b].visible && itemRect(buttons_[b]).Contains(point))
            hit = &buttons_[b];
    if (hit)
        return hit;
    if (point.x < placement_.areaLeft || point.x > placement_.areaRight)
        return nullptr;
    for (const Item* item : currentGroup_->tabs)
        if (!item->motion.hidden && itemRect(*item).Contains(point))
            return item;
    return nullptr;
}

// A tab's tip starts from the caption as displayed, and the decorators then change it, the page's
// before the window's. The group button falls through to an empty text, which makes updateHover
// remove the tip.
String TabBar::toolTipFor(const Item* item) const
{
    if (!item)
        return {};
    if (item->group) {
        String tip = displayCaption(*item);
        if (pageDecorator_)
            pageDecorator_->decorateToolTip(item->page, tip);
        if (windowDecorator_ && item->page.isWindow())
            windowDecorator_->decorateToolTip(item->page.window(), tip);
        return tip;
    }
    if (item == &buttons_[WindowListButton])
        return translate("Tabs...");
    if (item == &buttons_[CloseButton])
        return translate("Close Selected Tab");
    if (item == &buttons_[ScrollLeftButton])
        return translate("Scroll Left");
    if (item == &buttons_[ScrollRightButton])
        return translate("Scroll Right");
    return {};
}

// The width at which the tabs that are not hidden would stand side by side at natural width,
// whatever is scrolled away. The library caches the result, so relayout invalidates it.
wxSize TabBar::DoGetBestSize() const
{
    int width = 0;
    for (const Item& item : buttons_)
        if (item.visible)
            width += itemWidth(item);
    for (const Item* item : currentGroup_->tabs)
        if (!item->motion.hidden)
            width += itemWidth(*item);
    return wxSize(width, barHeight());
}

void TabBar::paint(wxDC& dc)
{
    const wxSize client = GetClientSize();
    // The same font that GetTextExtent measures with, so captions fit the widths worked out from
    // it.
    dc.SetFont(GetFont());
    if (framed_) {
        dc.SetBackground(wxBrush(backgroundColour()));
        dc.Clear();
    } else {
        dc.GradientFillLinear(wxRect(client), wxColour(187, 187, 187), wxColour(170, 170, 170),
                              wxSOUTH);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    const ButtonColourScheme buttonScheme = buttonColourScheme();
    const TabColourScheme tabScheme = tabColourScheme(*this);
    auto paintOne = [&](const Item& item, bool enabled) {
        if (!item.visible || item.motion.width <= 0)
            return;
        TabPaintItem paintItem;
        paintItem.caption = displayCaption(item);
        paintItem.icon = item.info.icon;
        paintItem.iconOnRight = item.iconOnRight;
        paintItem.showIcon = item.showIcon;
        paintItem.state.active = item.active || item.pressed;
        paintItem.state.darkerShade = item.darkerShade;
        paintItem.state.enabled = enabled;
        paintItem.state.hover = static_cast<float>(item.hover);
        const wxRect rect = itemRect(item);
        if (framed_) {
            paintFlatTab(dc, this, paintItem, rect, tabScheme);
        } else {
            paintTabShadows(dc, shadows_, rect);
            paintGradientTab(dc, this, paintItem, rect, buttonScheme);
        }
    };
    // Inactive tabs under the active one, both clipped to the tab area; a
    // tab wholly outside it is not drawn.
    const int areaLeft = placement_.areaLeft;
    const int areaRight = placement_.areaRight;
    {
        wxDCClipper clip(dc, wxRect(areaLeft, 0, areaRight - areaLeft + 1, client.y));
        for (const Item* item : currentGroup_->tabs) {
            const TabMotion& m = item->motion;
            if (item != selected_ && m.x + m.width >= areaLeft && m.x <= areaRight)
                paintOne(*item, item->enabled);
        }
        if (selected_ && selected_->group == currentGroup_)
            paintOne(*selected_, selected_->enabled);
    }
    const int first = currentGroup_->firstVisible;
    paintOne(buttons_[WindowListButton], true);
    paintOne(buttons_[CloseButton], selected_ != nullptr);
    paintOne(buttons_[GroupButton], true);
    // A plain bar disables the arrow that has nowhere left to scroll; a framed one paints both as
    // enabled.
    paintOne(buttons_[ScrollLeftButton], framed_ || first >= 1);
    paintOne(buttons_[ScrollRightButton], framed_ || first < maxFirstVisible_);
    dc.SetPen(wxPen(framed_ ? tabScheme.t[5] : wxColour(120, 120, 120)));
    dc.DrawLine(0, client.y - 1, client.x, client.y - 1);
    if (!framed_) {
        dc.SetPen(wxPen(wxColour(170, 170, 170)));
        // The line is left open under the current tab. With a tab at 50, 100 wide, in a bar 400
        // wide, it runs from 0 to 50 and from 150 to 400. The clamps to the tab area close the gap
        // when the tab is scrolled out of view.
        if (selected_ && selected_->group == currentGroup_) {
            const TabMotion& m = selected_->motion;
            const int left = std::max(areaLeft, m.x);
            dc.DrawLine(0, client.y - 2, left, client.y - 2);
            dc.DrawLine(std::min(std::max(m.x + m.width, left), areaRight), client.y - 2, client.x,
                        client.y - 2);
        } else {
            dc.DrawLine(0, client.y - 2, client.x, client.y - 2);
        }
    }
}

void TabBar::onPaint(wxPaintEvent&)
{
    // The buffer may be larger than this bar, as another one may have made it grow. Bars can share
    // it because they paint one after the other on the main thread.
    wxBufferedPaintDC dc(this, paintBufferFor(GetClientSize()));
    paint(dc);
}

void TabBar::onSize(wxSizeEvent& event)
{
    event.Skip();
    relayout();
}

// hit is null when the pointer is over nothing, which clears the hover everywhere. Apart from the
// resets to 0 it sets targets only; the fade runs in animationTick, which hovering_ starts for the
// way in and out alike.
void TabBar::updateHover(const Item* hit)
{
    bool changed = false;
    auto hover = [&](Item& item) {
        const bool over = &item == hit;
        if (item.hoverTarget != over) {
            item.hoverTarget = over;
            changed = true;
        }
    };
    for (Item& item : buttons_)
        hover(item);
    for (Item* item : items_)
        hover(*item);
    // The current tab shows no hover, nor a pressed button under the pointer.
    if (selected_)
        selected_->hover = 0.0;
    for (Item& item : buttons_)
        if (item.pressed && item.hoverTarget)
            item.hover = 0.0;
    if (changed) {
        hovering_ = true;
        const String tip = toolTipFor(hit);
        if (tip.empty())
            UnsetToolTip();
        else
            SetToolTip(tip);
    }
    scheduleTicks();
}

// A press selects a tab or scrolls at once, while the close and menu buttons wait for the release.
// The event is skipped first, so the window's default handling still takes place. A right press
// selects, or scrolls one step, but neither presses a button nor starts a drag.
void TabBar::onMouse(wxMouseEvent& event)
{
    event.Skip();
    const Item* hit = event.Leaving() ? nullptr : hitTest(event.GetPosition());
    if (event.Leaving())
        relayout(true);
    // The second press of a quick pair arrives as a double click, so it has to count too, or fast
    // clicks on a scroll arrow would be lost.
    const bool press = event.LeftDown() || event.LeftDClick() || event.RightDown();
    if (press) {
        GuardedPtr<TabBar> self(this);
        if (hit && hit->group && hit->enabled) {
            select(hit->page);
            if (!self)
                return;
            // The selection's slots may have removed the tab that was hit.
            hit = hitTest(event.GetPosition());
        }
        autoScroll_.stop();
        int direction = 0;
        if (hit == &buttons_[ScrollLeftButton])
            direction = -1;
        else if (hit == &buttons_[ScrollRightButton])
            direction = 1;
        if (direction != 0) {
            scrollTabs(direction);
            // Only the left button repeats while held.
            if (!event.RightDown())
                autoScroll_.direction = direction;
        }
        if (!event.RightDown()) {
            for (Item& item : buttons_)
                item.pressed = &item == hit;
            pressHitTab_ = hit && hit->group;
            Refresh();
            // The press is tracked to its release wherever the pointer
            // goes; the held scroll and the pressed button end with it. The
            // tracking holds the mouse in the application's top window: in
            // another top-level window (a dialog over it) it would not see
            // the release, so there the bar ends the press on its own
            // release, unless the press may drag a tab.
            const bool inTrackedWindow =
                wxTheApp && wxGetTopLevelParent(this) == wxTheApp->GetTopWindow();
            if (!isDragging() && (inTrackedWindow || (allowReorder_ && pressHitTab_)))
                beginDrag(this, 1, ClientToScreen(event.GetPosition()));
        }
    } else if (event.LeftUp()) {
        // The tracking takes the release once it holds the mouse; this one
        // came to the bar itself, so the press ends here.
        GuardedPtr<TabBar> self(this);
        if (!releasePress(event.GetPosition()))
            return;
        // releasePress has already cleared the pressed button, so if the ending drag calls it
        // again through onDragFinished, nothing runs twice.
        if (isDragging()) {
            endDrag();
            if (!self)
                return;
        }
    }
    // This also starts the timer for a held scroll, through scheduleTicks.
    updateHover(hit);
}

// Returns false when running the button destroyed the bar. The pressed flags are cleared before
// runButton, since an open menu may hold that call up and a second release must find nothing to
// run. A button hidden in the meantime is not run.
bool TabBar::releasePress(const wxPoint& at)
{
    autoScroll_.stop();
    const Item* pressed = nullptr;
    for (Item& item : buttons_) {
        if (item.pressed && item.visible)
            pressed = &item;
        item.pressed = false;
    }
    Refresh();
    scheduleTicks();
    // A pressed button runs only when released over it.
    if (!pressed || !itemRect(*pressed).Contains(at))
        return true;
    GuardedPtr<TabBar> self(this);
    runButton(*pressed);
    // The close request or a menu choice may have taken the bar away.
    return bool(self);
}

// The scroll buttons acted on the press already and fall through without a menu. button lives
// inside the bar, which a close request or a menu choice may destroy, so it is not read
// afterwards.
void TabBar::runButton(const Item& button)
{
    if (&button == &buttons_[CloseButton]) {
        requestClose();
        return;
    }
    std::unique_ptr<MenuPopup> menu;
    if (&button == &buttons_[GroupButton])
        menu = makeGroupMenu();
    else if (&button == &buttons_[WindowListButton])
        menu = makeWindowListMenu();
    if (!menu)
        return;
    // At the button's left edge, below the bar.
    const wxPoint at(button.motion.x, GetClientSize().y);
    if (menuShower_)
        menuShower_(*menu, at);
    else
        PopupMenu(menu.get(), at);
}

namespace {

// Splits a pixel laid out as 0xAARRGGBB; each cast keeps the low eight bits. 0x80FF4000 gives red
// 255, green 64, blue 0 and alpha 128.
wxColour fromArgb(std::uint32_t pixel)
{
    return wxColour(static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                    static_cast<unsigned char>(pixel), static_cast<unsigned char>(pixel >> 24));
}

} // namespace

// Adds a margin of 2 pixels on each side, so a 16 x 16 icon gives 20 x 20. Only the current tab's
// icon gets the tint and the border; otherwise the margin stays transparent.
wxImage windowListIcon(const wxImage& icon, bool current)
{
    const int width = icon.GetWidth() + 4;
    const int height = icon.GetHeight() + 4;
    wxImage canvas(width, height);
    canvas.InitAlpha();
    unsigned char* alpha = canvas.GetAlpha();
    // InitAlpha makes an image without a mask opaque, but the canvas has to start transparent.
    std::fill(alpha, alpha + width * height, 0);
    auto put = [&](int x, int y, const wxColour& c) {
        canvas.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        alpha[y * width + x] = c.Alpha();
    };
    if (current) {
        const wxColour tint = fromArgb(kWindowListTint);
        const wxColour accent = fromArgb(kWindowListAccent);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                put(x, y, edge ? accent : tint);
            }
    }
    // The icon over the canvas, centred, blended by its own alpha.
    for (int y = 0; y < icon.GetHeight(); ++y)
        for (int x = 0; x < icon.GetWidth(); ++x) {
            const int a = icon.HasAlpha() ? icon.GetAlpha(x, y) : 255;
            if (a == 0)
                continue;
            const int cx = x + 2, cy = y + 2;
            const int below = alpha[cy * width + cx];
            // Source-over blending with colours not multiplied by alpha. An icon pixel of alpha
            // 128 on an opaque one gives out = 128 + 255 * 127 / 255 = 255, and red 200 over 100
            // becomes (25600 + 12700) / 255 = 150. On a transparent pixel out equals a, and the
            // icon's colour is kept.
            const int out = a + below * (255 - a) / 255;
            auto mix = [&](int top, int under) {
                return static_cast<unsigned char>(
                    out == 0 ? 0 : (top * a + under * below * (255 - a) / 255) / out);
            };
            canvas.SetRGB(cx, cy, mix(icon.GetRed(x, y), canvas.GetRed(cx, cy)),
                          mix(icon.GetGreen(x, y), canvas.GetGreen(cx, cy)),
                          mix(icon.GetBlue(x, y), canvas.GetBlue(cx, cy)));
            alpha[cy * width + cx] = static_cast<unsigned char>(out);
        }
    return canvas;
}

// The entries hold a guarded pointer and a copy of the key, because the bar or the group may be
// gone when one is chosen; selectGroup ignores a key it no longer knows.
std::unique_ptr<MenuPopup> TabBar::makeGroupMenu()
{
    auto menu = std::make_unique<MenuPopup>();
    GuardedPtr<TabBar> self(this);
    if (allowNewGroup_)
        menu->appendItem(translate("New Group..."), [self] {
            if (self)
                self->selectGroup(newGroupKey());
        });
    if (manageInMenu_)
        menu->appendItem(translate("Manage..."), [self] {
            if (self)
                self->manageGroupsRequested();
        });
    if (menu->GetMenuItemCount() > 0)
        menu->appendSeparator();
    for (const auto& group : groups_) {
        const Uuid key = group->key;
        menu->appendCheckItem(group->name, group.get() == currentGroup_, [self, key] {
            if (self)
                self->selectGroup(key);
        });
    }
    return menu;
}

std::unique_ptr<MenuPopup> TabBar::makeWindowListMenu()
{
    auto menu = std::make_unique<MenuPopup>();
    GuardedPtr<TabBar> self(this);
    if (buttons_[GroupButton].visible)
        menu->setTitle(currentGroup_->name);
    // The shown group's tabs are listed first at the top level; with more than one group, each of
    // them, the shown one included, follows as a submenu. An invalid bitmap leaves the entry
    // without its icon.
    auto listTabs = [&](MenuPopup& into, const Group& group) {
        for (Item* item : group.tabs) {
            Icon icon;
            if (!item->info.icon.isEmpty()) {
                const wxBitmap bitmap = item->info.icon.bitmapFor(this);
                if (bitmap.IsOk())
                    icon = Icon::fromBitmap(
                        wxBitmap(windowListIcon(bitmap.ConvertToImage(), item == selected_)));
            }
            // Copied, as the record may be removed before the entry is chosen; select then just
            // returns false.
            const TabPage page = item->page;
            into.appendItemWithIcon(displayCaption(*item), icon, [self, page] {
                if (self)
                    self->select(page);
            });
        }
    };
    listTabs(*menu, *currentGroup_);
    if (groups_.size() > 1) {
        menu->appendSeparator();
        for (const auto& group : groups_)
            listTabs(*menu->appendSubMenu(group->name, {}), *group);
    }
    return menu;
}

// The tab that moves is the selected one, and only if the press landed on a tab. dragStartX_ is
// where it stood, the base for all later moves.
void TabBar::onDragStart(const DragInfo*)
{
    if (destroying_ || !allowReorder_ || !selected_)
        return;
    dragStartX_ = selected_->motion.x;
    if (pressHitTab_)
        selected_->motion.dragging = true;
}

void TabBar::onDragMove(const DragInfo* info)
{
    if (destroying_ || !info || !selected_ || !selected_->motion.dragging ||
        selected_->group != currentGroup_)
        return;
    TabMotion& motion = selected_->motion;
    // Takes the pointer's whole way since the press, not the last step: from 500 to 530 it passes
    // 30. A missed move thus leaves no lasting offset.
    motion.x = draggedTabX(dragStartX_, info->position.x - info->startPosition.x, motion.width,
                           placement_.areaLeft, placement_.areaRight);
    auto& tabs = currentGroup_->tabs;
    std::vector<TabMotion*> motions;
    for (Item* item : tabs)
        motions.push_back(&item->motion);
    const auto dragged =
        static_cast<int>(std::find(tabs.begin(), tabs.end(), selected_) - tabs.begin());
    const int swap = dragSwapIndex(motions, dragged);
    // A negative index means that there is nothing to swap. After a swap renumber brings items_ in
    // line, and relayout slides the other tab into its new place.
    if (swap >= 0) {
        std::swap(tabs[static_cast<std::size_t>(dragged)], tabs[static_cast<std::size_t>(swap)]);
        renumber();
        relayout(true);
    }
    Refresh();
}

// Runs from both onDragEnd and onDragFinished, so it has to bear being called twice. dragging is
// cleared before the layout so that the tab can slide from where it was dropped to its place in
// the row.
void TabBar::endDragState()
{
    autoScroll_.stop();
    if (selected_)
        selected_->motion.dragging = false;
    relayout(true);
}

bool TabBar::onDragEnd(bool, const DragInfo*)
{
    if (destroying_)
        return false;
    endDragState();
    return true;
}

void TabBar::onDragFinished(bool, const DragInfo* info)
{
    if (destroying_)
        return;
    endDragState();
    // Only a release runs the pressed button: Escape or a lost capture end
    // the press without running it, wherever the pointer was.
    const bool released = info && info->mouseEvent && info->mouseEvent->ButtonUp();
    releasePress(released ? ScreenToClient(releasePoint(*info)) : wxPoint(-1, -1));
}

} // namespace korr::gui::wx
