#pragma once
// txcore::WorkPage: one tab of the main document area (and the nested page
// of a group panel): the plain placed page (PlacedViewPage) with the
// settings that belong to the tab as a whole.
//
// - Windows: a new window takes the page's default border and title bar and
//   goes to the first free rectangle of the page (WindowPlacement.h); the
//   selected windows can be grouped into a group panel, closed, or given or
//   spared borders and title bars.
// - Switches: its own layout lock (isLocked adds the document area's), the
//   default border and title bar of its windows (from the user settings
//   "font/default_show_border" and "font/default_show_title", on by default),
//   scrolling in each direction. Every switch that stores a value marks the
//   workspace's layout modified; the lock and the scroll switches store only
//   a change, the border and title switches always do.
// - Archive form inside its "workpage" element: the one-byte attributes
//   "tab_layout_locked", "show_borders", "show_title_bars",
//   "enable_scroll_x", "enable_scroll_y" (a missing one keeps its value),
//   the area's own form, then "script" with the page's script text (written
//   only when not empty; a missing one empties the script). A page not read
//   yet writes its kept element back unchanged, elements it does not know
//   included.
// - Its script: the text, kept with the page, and the page's script runner
//   (IWorkPageScript), which the maker the page is made with makes (the
//   frame's page factory hands each page the program's; without a maker
//   the page keeps the text only). Every set hands
//   the text to the runner, which runs it (WorkPageScript.h); then the
//   page's `modified` and its scriptable's `changed` are emitted.
// - Lazy pages: a page whose layout is kept is read when first shown; a
//   loaded page that is hidden joins the hidden pages (newest first); while
//   both "lazy_tab_loading" and "allow_tab_unloading" are on, more than
//   kMaxHiddenLoadedPages hidden pages unload the longest hidden one, which
//   keeps its content as an archived element and is read again when shown.
//   The titles of a page's windows can be read from a kept layout without
//   reading the page (listWindowTitles).
// - Copy and paste: the selected windows travel as the text of an XML
//   archive (WindowsClipboard.h).
// - Its property model shows the properties of the selected windows: the one
//   selected window's, or none; updates asked for in one turn of the event
//   loop run once.
//
// Made by the page factory the frame hands in with its view services
// (workPageFactory). Main thread only.
#include "app/views/PlacedViewPage.h"
#include "app/workspace/ViewPickers.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/models/properties/IPropertyProvider.h"

#include <functional>

#include <memory>
#include <vector>

namespace vellora {
class MetaObject;
}

namespace txcore {

class AppView;
// The objects a view lists (as AppView.h has it).
using ViewObjectList = std::vector<vellora::MetaObject*>;
class IScriptable;
class WorkPage;

// The runner of a page's script, as the page sees it.
class IWorkPageScript
{
public:
    virtual ~IWorkPageScript() = default;
    // A new text: a new run of it under `name` (nothing for an empty one).
    virtual void setText(const korr::String& text, const korr::String& name) = 0;
    // Drops the current run's runner without a signal.
    virtual void clear() = 0;
    // Emits the scriptable's changed signal.
    virtual void announceChange() = 0;
    // The page as the script editor and the error window see it.
    virtual IScriptable* scriptable() = 0;
    // Opens (or brings up) the editor of the page's script; false when none
    // opens.
    virtual bool openEditor() { return false; }
};

// What makes a new page's runner (WorkPageScript.h: workPageScripts).
using WorkPageScriptMaker = std::function<std::unique_ptr<IWorkPageScript>(WorkPage&)>;
class DockedWindow;
class GroupPanel;

inline constexpr int kMaxHiddenLoadedPages = 12;

class WorkPage : public PlacedViewPage, public korr::IPropertyProvider
{
public:
    // The maker (empty: none) makes the page's script runner; the pickers
    // (null: none) are what its add-view operations ask the user with.
    WorkPage(wxWindow* parent, ViewServices services, const WorkPageScriptMaker& scripts = {},
             std::shared_ptr<const ViewPickers> pickers = {});
    ~WorkPage() override;

    // The pickers the page was made with (an empty record without).
    const ViewPickers& viewPickers() const;

    // The page nearest the window among it and its parents, or null.
    static WorkPage* fromWindow(wxWindow* window);
    // The page whose area holds the component, or null.
    static WorkPage* fromComponent(DockComponent* component);

    bool Show(bool show = true) override;

    // ---- switches ------------------------------------------------------------
    // The page's own lock or the document area's.
    bool isLocked();
    void setLocked(bool locked);
    bool showBorders() const { return showBorders_; }
    bool showTitles() const { return showTitles_; }
    void setShowBorders(bool on) override;
    void setShowTitles(bool on) override;
    bool scrollX() const { return scrollX_; }
    bool scrollY() const { return scrollY_; }
    void setScrollX(bool on);
    void setScrollY(bool on);
    bool isStretchable();
    // ---- script -------------------------------------------------------------------
    // The script's text; empty while the page has none.
    const korr::String& script() const { return script_; }
    // Keeps the text and hands it to the runner; then `modified` and the
    // scriptable's `changed`.
    void setScript(const korr::String& text);
    // Empties the text and drops the runner's script without a signal.
    void clearScript();
    // The tab's title (the page's label), else the top-level window's, else
    // "Script".
    korr::String scriptTitle() const;
    IWorkPageScript* scriptRunner() const { return runner_.get(); }
    // Null without a runner.
    IScriptable* scriptable() const;

    // Stretch mode on (the windows are laid out to it at once) or off (they
    // stay where they are until the next layout).
    void setStretchable(bool on) override;

    // ---- context menus ---------------------------------------------------------
    // The page's menu: stretch, lock, "Frame", "Edit Script...", "Layout",
    // "Paste", "Add All Channels to PC Logging", then (unlocked only) "Add
    // View" and the common views. The event's screen point, when given, is
    // where the area puts the next inserted window.
    void showContextMenu(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                         wxContextMenuEvent* event);
    // The same from the views' "Current Tab" and the document area.
    void addContextItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                         wxContextMenuEvent* event) override;
    // The selected windows' menu ("&Copy", "&Deselect", "Layout", "Frames",
    // "Group in sub-panel", "&Close Selected Windows"), filled or popped up
    // over the page at the mouse.
    void fillSelectionContextMenu(korr::gui::wx::MenuPopup& menu);
    void showSelectionContextMenu();
    // The groups of the menus.
    void addStretchMenuItems(korr::gui::wx::MenuPopup& menu);
    void addLockMenuItems(korr::gui::wx::MenuPopup& menu);
    void addTitleBorderMenuItems(korr::gui::wx::MenuPopup& menu);
    void addScriptMenuItems(korr::gui::wx::MenuPopup& menu);
    void addLayoutMenuItems(korr::gui::wx::MenuPopup& menu);
    void addPasteMenuItems(korr::gui::wx::MenuPopup& menu);
    void addPcLoggingMenuItems(korr::gui::wx::MenuPopup& menu);
    void addAddViewSubmenu(korr::gui::wx::MenuPopup& menu);
    // Hands the names of the page's channels to the host's PC logging;
    // nothing without channels.
    void addAllChannelsToPcLogging();
    // Tests: shows the selection menu instead of popping it up.
    void setMenuShower(std::function<void(korr::gui::wx::MenuPopup&)> show)
    {
        menuShower_ = std::move(show);
    }

    // ---- windows ---------------------------------------------------------------
    // Takes a new window: the page's border and title bar, then the first
    // free place for a window of that size.
    bool addWindow(DockComponent* component, int width, int height) override;
    // The same at the rectangle.
    bool addWindowAt(DockComponent* component, const DockRect& rect);
    // Moves a window of the area to the first free place for its size.
    void placeWindow(DockComponent* component);
    // "Group in sub-panel": the selected windows into a new group window at
    // their place; the group's docked window.
    DockedWindow* groupSelection();
    // "&Close Selected Windows".
    void closeSelection();
    void setSelectionBorders(bool on);
    void setSelectionTitles(bool on);
    void deselectAll();
    // The top-level windows of the area, in order.
    std::vector<DockComponent*> windows();

    // "Add Button": asks in the Add Button dialog (the commands: the wizard
    // and action ids) and adds a button with the label or a command button.
    // False, asking nothing, while the page is locked; false on Cancel or
    // when no button could be made (`why` then says so).
    bool addButton(const std::vector<std::string>& wizardIds,
                   const std::vector<std::string>& actionIds, korr::String* why = nullptr);

    // ---- lookups ---------------------------------------------------------------
    // A view whose title is exactly the text.
    AppView* findViewByTitle(const korr::String& title) override;
    // A view whose script id is the text, compared without regard to case.
    AppView* findViewByID(const korr::String& id);
    AppView* findViewByScriptId(const korr::String& id) override { return findViewByID(id); }
    // The channels of every view on the page, nested windows and group
    // panels included, appended in the order of the views: those worth
    // logging (AppView::collectReferencedObjects, for "Add All Channels to
    // PC Logging") and those the views show (AppView::collectObjects). A
    // page not read yet has no views and lists none.
    void collectLogChannels(ViewObjectList& list);
    void collectViewChannels(ViewObjectList& list);

    // ---- copy and paste --------------------------------------------------------
    void copySelection();
    // The clipboard's windows onto the page at their rectangles, selected
    // alone; a text that is no archive of windows: a warning.
    void paste() override;
    // The same from the text; false (nothing added, `error` set) for text
    // that is no archive of windows.
    bool pasteText(const korr::String& text, korr::String* error = nullptr);
    // The selected windows as the clipboard's text.
    korr::String selectionText();

    // ---- lazy pages -----------------------------------------------------------
    bool isLoaded() { return isLayoutLoaded(); }
    // Keeps the page's content as an archived element and destroys its
    // windows; nothing when not loaded.
    void unload();
    // The titles of the windows in the kept content (depth first), read once
    // and kept; empty when there is none.
    std::vector<korr::String> listWindowTitles();
    // The hidden loaded pages, newest first (live ones).
    static std::vector<WorkPage*> hiddenPages();

    // ---- IPropertyProvider -----------------------------------------------------
    bool hasProperties() override { return true; }
    std::shared_ptr<korr::PropertyModel> propertyModel() override;
    void updatePropertyModelLater();
    void updatePropertyModel();
    // How many times the selection was taken (for the tests of the posted
    // update).
    int propertyUpdateCount() const { return propertyUpdates_; }
    // The one selected window's view (or the window itself), whose model
    // propertyModel answers; null for none or several.
    korr::IPropertyProvider* selectionProvider();
    // With several windows selected, the properties their views share
    // (korr::combineProperties), which propertyModel answers; null
    // otherwise, or when a selected window holds no view.
    const std::shared_ptr<korr::PropertyModel>& combinedProperties() const { return combined_; }

protected:
    void transferContent(korr::Archive& archive) override;

private:
    void markModified();
    void applyScroll();
    void onSelectionChanged();
    void combineSelectedProperties(const std::vector<DockComponent*>& chosen);
    static korr::IPropertyProvider* viewOf(DockComponent* component);

    bool showBorders_ = true;
    bool showTitles_ = true;
    bool scrollX_ = true;
    bool scrollY_ = true;
    korr::String script_;
    std::unique_ptr<IWorkPageScript> runner_;
    std::shared_ptr<const ViewPickers> pickers_;
    std::function<void(korr::gui::wx::MenuPopup&)> menuShower_;
    std::vector<korr::String> windowTitles_;
    bool titlesCached_ = false;
    std::shared_ptr<korr::PropertyModel> propertyModel_;
    bool propertyUpdatePending_ = false;
    int propertyUpdates_ = 0;
    korr::GuardedPtr<DockComponent> selected_;
    std::shared_ptr<korr::PropertyModel> combined_;
    std::vector<std::shared_ptr<korr::PropertyModel>> combinedSources_;
};

// The factory of work pages that the frame puts into its view services;
// each page's script runner comes from the maker (empty: none), and each
// page shares the pickers (null: none).
WorkPageFactory workPageFactory(WorkPageScriptMaker scripts = {},
                                std::shared_ptr<const ViewPickers> pickers = {});

// The pickers of the work page that is the page's window (an empty record
// for another kind of page, or none).
const ViewPickers& viewPickersOf(IWorkPage* page);

} // namespace txcore
