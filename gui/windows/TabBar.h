#pragma once
// korr::gui::wx::TabBar: the strip of tabs above a tab control. It owns the
// tabs (one item per page), their groups and the selection: the "Ungrouped"
// group (always group 0, its key the null UUID), the user groups, and the
// "New Group..." entry, whose key asks for a new group instead of selecting
// one. The strip shows the current group's tabs side by side, the group
// button first and the window-list, scroll and close buttons last.
//
// Every structural change renumbers the items (Ungrouped's tabs first, then
// each user group's in group order) and keeps the list of all items sorted by
// that number, so pageAt() counts over all groups while indexOfPage() and
// setSelection() count within the current group.
//
// Painting: the gradient style with edge shadows, or, once framed, the flat
// style (TabPainters.h). The mouse selects a tab, a click on the close button
// asks to close the current page, and the pointer gives the hover look.
//
// Geometry (TabBarLayout.h): the buttons frame the tab area; tabs take their
// natural widths (the row scrolls by whole tabs) or share the area equally.
// Every change of a tab's place or width and every hover change is animated
// over 200 ms of real elapsed time on the shared animation timer, which the
// bar is connected to only while something moves. A held scroll button
// scrolls one tab at once and one more every 400 ms. With reordering allowed
// the current tab can be dragged to another place. The group button opens the
// group menu, the window-list button the list of the group's tabs.
//
// A left press on the bar starts the toolkit's drag tracking
// (DragEventHandler.h): a held scroll button repeats until that tracking
// ends, and a pressed button runs when the tracking ends over it. A bar
// destroyed while its tracking runs ends the tracking first. The tracking
// holds the mouse in the application's top window; a bar in another
// top-level window tracks only presses that may drag a tab, and ends the
// others on its own release.
//
// Every bar paints through one shared off-screen bitmap, as large as the
// largest bar painted; it goes with the last bar.
//
// Most operations and signals have two names: the tab names (addTab,
// activePageChanged, ...) and the page names the tab control grew up with
// (insert, selectionChanged, ...). Both reach the same code and the same
// signal objects.
//
// Signals are emitted while the bar holds a guard on itself: a slot may
// destroy the bar, and then the operation stops. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Uuid.h"
#include "core/runtime/time/Clocks.h"
#include "gui/graphics/TabPainters.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/TabBarLayout.h"
#include "gui/windows/TabPage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class wxBitmap;
class wxImage;
class wxMenu;
class wxMouseEvent;

namespace korr::gui::wx {

class MenuPopup;

// The window list's mark of the current tab, as 32-bit pixel values
// 0xAARRGGBB: a half-transparent tint under the icon and a one-pixel frame.
inline constexpr std::uint32_t kWindowListTint = 0x7F542F19;
inline constexpr std::uint32_t kWindowListAccent = 0xFFA85E33;

// A tab's icon for the window list: on a canvas 4 pixels wider and higher,
// centred; for the current tab the canvas is first tinted and framed.
wxImage windowListIcon(const wxImage& icon, bool current);

// May rewrite a page's caption before it is drawn.
using TabBarPageTransformer = std::function<String(const TabPage& page, const String& caption)>;

// Rewrites what a tab shows of its page, in place: the caption (drawn and
// measured for the tab's width), and the tab's tooltip, which starts as the
// rewritten caption. `Key` is the page, or the page's window.
template <typename Key>
class TabCaptionDecoratorOf
{
public:
    virtual ~TabCaptionDecoratorOf() = default;
    virtual void decorateCaption(Key key, String& caption) const = 0;
    virtual void decorateToolTip(Key key, String& toolTip) const = 0;
};
using TabCaptionDecorator = TabCaptionDecoratorOf<const TabPage&>;
// Called for window pages only, after the page decorator.
using TabWindowCaptionDecorator = TabCaptionDecoratorOf<wxWindow*>;

class TabBar : public Panel, public IDragHandler
{
public:
    struct Group;

    // One tab, or one built-in button.
    struct Item
    {
        ClientTabInfo info;
        TabPage page;
        bool iconOnRight = false;
        bool enabled = true;
        // Current, start and target geometry.
        TabMotion motion;
        bool hoverTarget = false;
        double hover = 0.0;
        bool pressed = false;
        bool active = false;
        // Null for the built-in buttons.
        Group* group = nullptr;
        bool showIcon = true;
        bool darkerShade = false;
        int order = 0;
        bool visible = true;
    };

    struct Group
    {
        Uuid key;
        String name;
        // In display order.
        std::vector<Item*> tabs;
        // The group's current tab, kept while another group is shown.
        Item* current = nullptr;
        // The index of the first tab in view.
        int firstVisible = 0;
    };

    using Tab = Item;
    using TabGroup = Group;
    // What owners describe a tab with.
    using TabInfo = ClientTabInfo;

    enum Button
    {
        GroupButton,
        CloseButton,
        WindowListButton,
        ScrollLeftButton,
        ScrollRightButton,
        ButtonCount
    };

    explicit TabBar(wxWindow* parent);
    ~TabBar() override;

    // --- Pages ----------------------------------------------------------

    // Adds a tab for the page to the current group at `index` (outside 0 to
    // the group's count: at the end). Nothing for a null or known page.
    void insert(const TabPage& page, int index, const ClientTabInfo& info);
    // Takes the page's tab out; a page that was selected is replaced by the
    // tab at its place in the current group. False for an unknown page.
    bool remove(const TabPage& page);
    // Selects the page, switching to its group first. False when unknown.
    bool select(const TabPage& page);
    // Selects within the current group, the index clamped (-1 when empty).
    void setSelection(int index);
    // Removes every tab and every user group.
    void clear();

    TabPage currentPage() const;
    int currentIndex() const;
    int pageCount() const { return static_cast<int>(items_.size()); }
    // Over all groups, in order; the null page out of range.
    TabPage pageAt(int index) const;
    // Within the current group; -1 when absent.
    int indexOfPage(const TabPage& page) const;
    bool contains(const TabPage& page) const { return findItem(page) != nullptr; }
    // The page's information; a shared empty one for an unknown page.
    const ClientTabInfo& pageInfo(const TabPage& page) const;
    void setPageInfo(const ClientTabInfo& info, const TabPage& page);
    void setCaption(const String& caption, const TabPage& page);
    void setPageEnabled(bool enabled, const TabPage& page);
    bool isPageEnabled(const TabPage& page) const;
    // Moves the pages into the target's group, just before it, in the
    // order given. Unknown pages and the target itself are skipped.
    void movePagesBefore(const std::vector<TabPage>& pages, const TabPage& target);
    // Moves the pages (unknown ones skipped) into the group at `index`,
    // counted in the group as it was before they were taken out (-1 or past
    // the end: at the end). Moving [A] of [A, B, C, D] to 3 gives
    // [B, C, A, D]. The shown group follows the current tab.
    void moveTabs(const std::vector<TabPage>& pages, const Uuid& groupKey, int index);
    // Moves one tab to the group with that key (Ungrouped's key for
    // Ungrouped), at `index` or at the end.
    void moveTabToGroup(const Uuid& groupKey, int index, const TabPage& page)
    {
        moveTabs({page}, groupKey, index);
    }
    // Switches to the page's group and scrolls the page into view.
    void showTab(const TabPage& page);
    // A hidden tab shrinks to no width (the tabs after it close up), takes
    // no room in the row's scrolling and is never hit.
    void setTabHidden(bool hidden, const TabPage& page);
    bool isTabHidden(const TabPage& page) const;
    // Scrolls by one tab (-1 left, 1 right), within the row's limits.
    void scrollTabs(int direction);

    // The same operations under their tab names.
    void addTab(const TabInfo& info, int index, const TabPage& page) { insert(page, index, info); }
    void addTab(wxWindow* window, const TabInfo& info)
    {
        insert(TabPage::ofWindow(window), -1, info);
    }
    bool removeTab(const TabPage& page) { return remove(page); }
    void clearTabs() { clear(); }
    bool selectTab(const TabPage& page) { return select(page); }
    void selectIndex(int index) { setSelection(index); }
    TabPage activePage() const { return currentPage(); }
    // Null for a sizer page or without an active tab.
    wxWindow* activeWindow() const { return currentPage().window(); }
    int activeIndex() const { return currentIndex(); }
    const TabInfo& tabInfo(const TabPage& page) const { return pageInfo(page); }
    void setTabInfo(const TabInfo& info, const TabPage& page) { setPageInfo(info, page); }
    void setTabEnabled(bool enabled, const TabPage& page) { setPageEnabled(enabled, page); }
    void moveTabs(const std::vector<TabPage>& pages, const TabGroup* group, int index)
    {
        if (group)
            moveTabs(pages, group->key, index);
    }
    void moveTabsBefore(const std::vector<TabPage>& pages, const TabPage& target)
    {
        movePagesBefore(pages, target);
    }

    // --- Groups ---------------------------------------------------------

    Uuid addGroup(const String& name);
    bool addGroupWithKey(const String& name, const Uuid& key);
    void renameGroup(const Uuid& key, const String& name);
    // The group's pages go back to Ungrouped, at its end.
    void removeGroup(const Uuid& key);
    // The group goes, and its pages with it.
    void removeGroupWithPages(const Uuid& key);
    // The "New Group..." key asks for a new group instead.
    void selectGroup(const Uuid& key);
    // At or below 0 Ungrouped, past the end the last group.
    void selectGroupAt(int index);
    // The user groups and Ungrouped.
    int groupCount() const { return static_cast<int>(groups_.size()); }
    const Group* groupAt(int index) const;
    const Group* findGroup(const Uuid& key) const;
    // 0 Ungrouped, 1 and up the user groups, -1 unknown.
    int groupIndex(const Uuid& key) const;
    // Null for an unknown page.
    std::optional<Uuid> groupKeyOfPage(const TabPage& page) const;
    const Uuid& currentGroupKey() const { return currentGroup_->key; }
    // Null for an unknown page.
    const TabGroup* groupOfTab(const TabPage& page) const;
    bool addGroup(const String& name, const Uuid& id) { return addGroupWithKey(name, id); }
    void removeGroupWithTabs(const Uuid& id) { removeGroupWithPages(id); }
    const Uuid& currentGroupId() const { return currentGroupKey(); }
    static const Uuid& ungroupedKey();
    static const Uuid& newGroupKey();
    const Group& newGroupEntry() const { return newGroup_; }

    // --- Options --------------------------------------------------------

    // Which buttons stand around the tabs: all of them by default. A change
    // places the buttons and the tabs again at once.
    void setShowCloseButton(bool shown) { setButtonShown(CloseButton, shown); }
    void setShowGroupButton(bool shown) { setButtonShown(GroupButton, shown); }
    // Both scroll buttons.
    void setShowScrollButtons(bool shown) { setButtonShown(ScrollLeftButton, shown); }
    void setShowWindowListButton(bool shown) { setButtonShown(WindowListButton, shown); }
    bool showCloseButton() const { return isButtonShown(CloseButton); }
    bool showGroupButton() const { return isButtonShown(GroupButton); }
    bool showScrollButtons() const { return isButtonShown(ScrollLeftButton); }
    bool showWindowListButton() const { return isButtonShown(WindowListButton); }
    void setCloseButtonShown(bool shown) { setShowCloseButton(shown); }
    void hideGroupButton() { setShowGroupButton(false); }
    void hideScrollButtons() { setShowScrollButtons(false); }
    void hideWindowListButton() { setShowWindowListButton(false); }
    bool isButtonShown(Button button) const { return buttons_[button].visible; }
    void setGroupListInMenu(bool shown) { groupListInMenu_ = shown; }
    bool groupListInMenu() const { return groupListInMenu_; }
    // Whether the group menu offers "Manage..." and "New Group..." (both by
    // default).
    void setAllowManageGroups(bool allow) { manageInMenu_ = allow; }
    void setAllowNewGroup(bool allow) { allowNewGroup_ = allow; }
    bool allowManageGroups() const { return manageInMenu_; }
    bool allowNewGroup() const { return allowNewGroup_; }
    void setManageInMenu(bool shown) { setAllowManageGroups(shown); }
    bool manageInMenu() const { return allowManageGroups(); }
    // The flat painting style instead of the gradient one.
    void setFramed(bool framed);
    bool isFramed() const { return framed_; }
    void setFlatStyle(bool flat) { setFramed(flat); }
    bool flatStyle() const { return isFramed(); }
    // Whether the current tab can be dragged to another place (off by
    // default; owners that allow it say so).
    void setAllowReorder(bool allow) { allowReorder_ = allow; }
    bool allowReorder() const { return allowReorder_; }
    // Each tab its own width (the default), or all sharing the area.
    void setNaturalWidths(bool natural);
    bool naturalWidths() const { return naturalWidths_; }
    // The two decorators, either may be null; the bar keeps them.
    void setCaptionDecorators(std::shared_ptr<const TabCaptionDecorator> page,
                              std::shared_ptr<const TabWindowCaptionDecorator> window);
    // A page decorator that rewrites the caption alone (in place of the one
    // set before).
    void setPageTransformer(TabBarPageTransformer transformer);
    // A window decorator that rewrites the caption alone (in place of the
    // one set before).
    void setWindowCaptionHook(std::function<String(wxWindow*, const String&)> hook);
    // The caption as drawn.
    String displayCaption(const Item& item) const;

    // Emits the close request for the current page, as the close button does.
    void requestClose();

    // The off-screen bitmap every tab bar paints through; null while no bar
    // has painted since the last bar went.
    static const wxBitmap* sharedPaintBuffer();

    // The group button's menu: "New Group..." and "Manage..." as allowed, a
    // separator, then Ungrouped and every group.
    std::unique_ptr<MenuPopup> makeGroupMenu();
    // The window-list button's menu: the current group's tabs (choosing one
    // selects it), then one submenu per group when there are groups.
    std::unique_ptr<MenuPopup> makeWindowListMenu();
    // Shows the group button's menu where a click on the button shows it
    // (the owner's command for the menu, also when the button is hidden).
    void showGroupMenu() { runButton(buttons_[GroupButton]); }
    // Shows a button's menu at a point of the bar; tests replace it.
    using MenuShower = std::function<void(wxMenu& menu, const wxPoint& at)>;
    void setMenuShower(MenuShower shower) { menuShower_ = std::move(shower); }

    // --- Layout and painting --------------------------------------------

    // The items as laid out: tabs in order, then the buttons.
    const std::vector<Item*>& items() const { return items_; }
    const Item& button(Button button) const { return buttons_[button]; }
    wxRect itemRect(const Item& item) const;
    // The item under a point of the bar, or null.
    const Item* hitTest(const wxPoint& point) const;
    // Places the buttons and sets the tabs' targets; with `animate` they
    // slide there, else they stand there at once.
    void relayout(bool animate = false);
    const TabBarPlacement& placement() const { return placement_; }
    const TabMetrics& metrics() const { return metrics_; }
    int maxFirstVisibleIndex() const { return maxFirstVisible_; }
    int firstVisibleIndex() const { return currentGroup_->firstVisible; }
    // One tick of the animation `elapsedMs` after the last one; the shared
    // timer's ticks come here with the stopwatch's reading.
    void animationTick(int elapsedMs);
    // Whether the bar is connected to the animation timer (only while
    // something moves).
    bool isTicking() const { return ticking_.isConnected(); }
    // The tooltip of what the pointer is over.
    String toolTipFor(const Item* item) const;
    // Paints every visible item in the bar's style.
    void paint(wxDC& dc);

    // --- Notifications --------------------------------------------------

    Signal<TabPage> selectionChanged;
    Signal<wxWindow*> windowSelected;
    Signal<TabPage> pageAdded;
    Signal<wxWindow*> windowAdded;
    Signal<TabPage> pageRemoved;
    Signal<wxWindow*> windowRemoved;
    // A tab went to another group.
    Signal<TabPage> pageMoved;
    Signal<wxWindow*> windowMoved;
    // The close button was clicked for the current page; the window form
    // only when nobody listens to the page form.
    Signal<TabPage> closeRequested;
    Signal<wxWindow*> windowCloseRequested;
    Signal<> newGroupRequested;
    Signal<> manageGroupsRequested;
    Signal<> groupsChanged;
    // The order of the tabs changed.
    Signal<> pagesChanged;

    // The same signals under their tab names.
    Signal<TabPage>& activePageChanged = selectionChanged;
    Signal<wxWindow*>& activeWindowChanged = windowSelected;
    Signal<TabPage>& closePageRequested = closeRequested;
    Signal<wxWindow*>& closeWindowRequested = windowCloseRequested;
    Signal<TabPage>& pageGroupChanged = pageMoved;
    Signal<>& tabsReordered = pagesChanged;

    wxSize DoGetBestSize() const override;

    // IDragHandler: the current tab follows the pointer inside the tab area
    // and changes place with a tab once it covers that tab's middle; a
    // pressed button runs when the button goes up over it.
    void onDragStart(const DragInfo* info) override;
    void onDragMove(const DragInfo* info) override;
    bool onDragEnd(bool cancelled, const DragInfo* info) override;
    void onDragFinished(bool notTaken, const DragInfo* info) override;

private:
    Item* findItem(const TabPage& page) const;
    Group* findGroupMutable(const Uuid& key) const;
    void renumber();
    // Makes the item (of the current group, or null) the selection; emits
    // when it changed. False when a slot destroyed the bar.
    bool applySelection(Item* item);
    void takeOut(Item* item);
    int barHeight() const;
    int itemWidth(const Item& item) const;
    int naturalWidth(const Item& item) const;
    std::vector<int> naturalWidths(std::vector<TabMotion*>* motions) const;
    void updateMetrics();
    void setButtonShown(Button button, bool shown);
    // Ends a left press: stops the held scroll and runs the pressed button
    // when `at` (client coordinates) is still over it. False when running it
    // destroyed the bar.
    bool releasePress(const wxPoint& at);
    void scheduleTicks();
    void updateHover(const Item* hit);
    // Runs what a click on the button does.
    void runButton(const Item& button);
    void endDragState();
    void onPaint(wxPaintEvent& event) override;
    void onMouse(wxMouseEvent& event);
    void onSize(wxSizeEvent& event);

    std::vector<std::unique_ptr<Group>> groups_;
    Group* currentGroup_ = nullptr;
    Group newGroup_;
    std::vector<std::unique_ptr<Item>> owned_;
    // Every tab, sorted by order number.
    std::vector<Item*> items_;
    Item* selected_ = nullptr;
    std::array<Item, ButtonCount> buttons_;
    bool groupListInMenu_ = true;
    bool manageInMenu_ = true;
    bool framed_ = false;
    bool naturalWidths_ = true;
    bool allowReorder_ = false;
    bool allowNewGroup_ = true;
    // Whether the last press hit a tab, and the current tab's x when its drag
    // began.
    bool pressHitTab_ = false;
    int dragStartX_ = 0;
    // Set while the bar goes: the drag hooks then do nothing.
    bool destroying_ = false;
    TabMetrics metrics_;
    TabBarPlacement placement_;
    int maxFirstVisible_ = 0;
    bool sliding_ = false;
    bool hovering_ = false;
    TabAutoScroll autoScroll_;
    StopWatch stopwatch_;
    SignalConnectionTemporary ticking_;
    std::shared_ptr<const TabCaptionDecorator> pageDecorator_;
    std::shared_ptr<const TabWindowCaptionDecorator> windowDecorator_;
    TabShadowCache shadows_;
    MenuShower menuShower_;
};

// The action of a group entry of the group menu: makes the group the tab
// bar's current one; nothing once the tab bar is gone.
class SelectGroup
{
public:
    SelectGroup(TabBar* bar, const Uuid& key) : bar_(bar), key_(key) {}
    void operator()() const
    {
        if (TabBar* bar = bar_.get())
            bar->selectGroup(key_);
    }
    const Uuid& key() const { return key_; }

private:
    GuardedPtr<TabBar> bar_;
    Uuid key_;
};

} // namespace korr::gui::wx
