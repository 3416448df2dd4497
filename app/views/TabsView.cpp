/*
 * Shows a sidebar of tabs that hold work pages, single view windows or further tabs views, and
 * saves and loads that tree. A tabs view is a sizer and not a window, so its pages are created
 * under parent_. User edits come in through the context menu and end by emitting changed; work
 * pages and nested views feed the same signal, so the outermost view reports changes at any depth.
 * serialize goes through writeTab or readTab for the tabs, and readPage makes the page. Dialogs
 * run event loops, so the code after them checks view and tab again.
 */
#include "app/views/TabsView.h"

#include "app/docking/AppTabInfo.h"
#include "app/docking/ITabDialogHost.h"
#include "app/docking/NewTabDialog.h"
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockHooks.h"
#include "app/views/AppView.h"
#include "app/views/IViewHost.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabSidebar.h"
#include "gui/windows/TabSidebarItemModel.h"

#include <exception>
#include <utility>

#include <wx/window.h>

namespace txcore {

using korr::String;
using korr::translate;
using korr::gui::wx::ClientTabInfo;
using korr::gui::wx::MenuPopup;
using korr::gui::wx::TabPage;
using korr::gui::wx::TabSidebarItem;
using korr::gui::wx::TabSidebarItemModel;

namespace {

// The page kinds of the binary form.
enum PageKind : std::int32_t
{
    // These numbers are stored in binary archives and must keep their values. A new kind also
    // needs its place in the checks of writeTab and readPage.
    kNoPage = -1,
    kWorkPage = 0,
    kPanel = 1,
    kNestedTabs = 2,
};

bool lazyTabLoading()
{
    korr::ISettings* settings = korr::installedUserSettings();
    // Lazy loading is the default, both without installed settings and when the setting has no
    // value.
    return !settings || settings->value(String("lazy_tab_loading"), true).toBool();
}

// The binary archive keeps no attributes, and an icon is all attributes: there
// it travels as the text of its "bitmap" element.
String iconText(korr::gui::wx::Icon& icon)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The inner block closes the root element before the text is taken from the archive.
        korr::ArchiveElement root(L"bitmap", out);
        icon.serialize(out);
    }
    String text;
    out.writeToString(text, false);
    return text;
}

// An icon text that does not read gives no icon; the archive reports it.
korr::gui::wx::Icon iconFromText(korr::Archive& archive, const String& text)
{
    korr::gui::wx::Icon icon;
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"bitmap", in);
        // Text that parses but has a different root gives an empty icon without a report.
        if (root)
            icon.serialize(in);
        return icon;
    } catch (const std::exception&) {
    }
    archive.report(translate(String("A tab's icon cannot be read")));
    // A fresh icon, since the one above may be half read.
    return korr::gui::wx::Icon();
}

String productName(ITabDialogHost* host)
{
    return host ? host->productName() : korr::gui::wx::appName();
}

} // namespace

TabsView::TabsView(wxWindow* parent, ViewServices services)
    : TabSidebarWidget(parent), services_(std::move(services))
{
    if (IViewHost* host = services_.host)
        session_ = host->session();
    if (korr::gui::wx::TabSidebar* bar = sidebar()) {
        // The buttons start hidden, so the "collapsible" property reads false until it is switched
        // on.
        bar->setButtonsShown(false);
        // The menu can be asked for by the window event or by the bar's own signal; both end in
        // onContextMenu.
        bar->Bind(wxEVT_CONTEXT_MENU, &TabsView::onContextMenu, this);
        bar->contextMenuRequested.connect(
            this, [this](wxContextMenuEvent& event) { onContextMenu(event); });
        bar->setAllowDrag(!locked_);
    }
}

TabsView::~TabsView()
{
    // The properties panel may hold the model, so it is told to let go of this view before the
    // view drops its own reference.
    forgetPropertiesOf(services_.dockHooks.propertiesHost, this);
    propertyModel_.reset();
    // The bar is still there at this point, because the base class is destroyed after this body.
    // Without the unbinding, a late event would reach a dead view.
    if (korr::gui::wx::TabSidebar* bar = sidebar())
        bar->Unbind(wxEVT_CONTEXT_MENU, &TabsView::onContextMenu, this);
}

std::shared_ptr<korr::PropertyModel> TabsView::propertyModel()
{
    // Made on first use and then shared, so repeated calls give the same model.
    if (!propertyModel_) {
        propertyModel_ = std::make_shared<korr::PropertyModel>();
        defineProperties(*propertyModel_);
    }
    return propertyModel_;
}

void TabsView::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    using korr::makeProperty;
    // The model may outlive the view (the properties panel holds it).
    const korr::GuardedPtr<TabsView> self(this);

    auto collapsible = makeProperty(
        korr::BoolPropertyPolicy(),
        describeProperty(
            String("collapsible"), translate(String("Collapsible")),
            translate(
                String("Display controls that allow the sidebar to be expanded / collapsed."))),
        [self] {
            TabsView* view = self.get();
            korr::gui::wx::TabSidebar* bar = view ? view->sidebar() : nullptr;
            // There is no field behind this property: its value is whether the expand button is
            // visible.
            return bar && bar->expandButton() && bar->expandButton()->IsShown();
        },
        [self](bool on) {
            if (TabsView* view = self.get(); view && view->sidebar())
                view->sidebar()->setButtonsShown(on);
        });
    model.addProperty(collapsible.get());

    auto collapsed = makeProperty(
        korr::BoolPropertyPolicy(),
        describeProperty(String("collapsed"), translate(String("Collapsed")),
                         translate(String("Display in expanded / collapsed mode."))),
        [self] {
            TabsView* view = self.get();
            // Collapsed is the opposite of pinned: setting it to true calls setPinned(false). With
            // the view gone it reads false.
            return view && view->sidebar() && !view->sidebar()->pinned();
        },
        [self](bool on) {
            if (TabsView* view = self.get(); view && view->sidebar())
                view->sidebar()->setPinned(!on);
        });
    model.addProperty(collapsed.get());

    auto locked = makeProperty(
        korr::BoolPropertyPolicy(),
        describeProperty(String("locked"), translate(String("Locked")),
                         translate(String("Tabs cannot be added, renamed or given an icon."))),
        [self] { return self.get() && self.get()->locked(); },
        [self](bool on) {
            // Goes through setLocked and not straight to the flag, so that dragging in the sidebar
            // follows.
            if (TabsView* view = self.get())
                view->setLocked(on);
        });
    model.addProperty(locked.get());

    korr::PropertyCategory* current =
        model.findOrAddCategory(String("current_tab"), translate(String("Current Tab")));
    auto enableIf = makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty(
            String("enable_if"), translate(String("Enable If")),
            translate(String("Script to enable / disable the currently selected tab.")),
            kViewTextPropertyOptions),
        [self] {
            TabsView* view = self.get();
            // The tab is looked up at each read, so one property serves whichever tab is current.
            // That is why selectItem has to reset the model.
            return view ? view->enableIfText(view->currentPage()) : String();
        },
        [self](const String& text) {
            if (TabsView* view = self.get(); view && !view->currentPage().isNull())
                view->setEnableIfText(view->currentPage(), text);
        });
    model.addProperty(enableIf.get(), current);
}

void TabsView::resetProperties()
{
    // Without a model nobody shows the properties, and none is made just to be reset.
    if (propertyModel_)
        propertyModel_->emitReset();
}

void TabsView::selectItem(TabSidebarItem* item)
{
    // The reset is sent twice: here while the old tab is still current, and again once the new one
    // is, so that listeners read the new tab's formula.
    resetProperties();
    TabSidebarWidget::selectItem(item);
    resetProperties();
}

void TabsView::setLocked(bool locked)
{
    // The flag itself is tested in insertNewTab, renameTab and selectTabIcon; dragging is the
    // sidebar's matter and is switched here.
    locked_ = locked;
    if (sidebar())
        sidebar()->setAllowDrag(!locked);
}

// ---- context menu ----------------------------------------------------------------------

void TabsView::addContextMenuItems(MenuPopup& menu)
{
    // Menu commands hold a guarded pointer instead of this, so a command that runs after the view
    // has died does nothing.
    const korr::GuardedPtr<TabsView> self(this);
    auto run = [self](void (TabsView::*action)()) {
        return [self, action] {
            if (TabsView* view = self.get())
                (view->*action)();
        };
    };
    // The current page is taken when the command runs, not when the menu is built, and a view
    // without tabs ignores the command.
    auto onCurrent = [self](void (TabsView::*action)(const TabPage&)) {
        return [self, action] {
            TabsView* view = self.get();
            if (view && !view->currentPage().isNull())
                (view->*action)(view->currentPage());
        };
    };
    // An empty view still offers the properties and the two "New" commands; the ones that need a
    // tab are greyed out.
    const bool hasTab = !currentPage().isNull();
    using korr::gui::wx::loadIcon;
    menu.appendItemWithIcon(translate(String("Properties")), loadIcon("properties.png"), [self] {
        if (TabsView* view = self.get())
            showPropertiesFor(view->services_.dockHooks.propertiesHost, view);
    });
    menu.appendSeparator();
    menu.appendItemWithIcon(translate(String("New Tab")), loadIcon("plus.png"),
                            run(&TabsView::addTab));
    menu.appendItemWithIcon(translate(String("New Tabs View")), loadIcon("plus.png"),
                            run(&TabsView::addTabsView));
    menu.appendItemWithIcon(translate(String("Rename Tab")), loadIcon("rename.png"),
                            onCurrent(&TabsView::renameTab))
        ->Enable(hasTab);
    menu.appendItemWithIcon(translate(String("Select Tab Icon")), loadIcon("gauge-image.png"),
                            onCurrent(&TabsView::selectTabIcon))
        ->Enable(hasTab);
    menu.appendItemWithIcon(translate(String("Enable If...")), loadIcon("checkbox.png"),
                            onCurrent(&TabsView::editEnableIf))
        ->Enable(hasTab);
    menu.appendSeparator();
    menu.appendItemWithIcon(translate(String("Close Tab")), loadIcon("close.png"),
                            run(&TabsView::closeCurrentTab))
        ->Enable(hasTab);
}

void TabsView::showContextMenu()
{
    if (!sidebar())
        return;
    // PopupMenu returns when the menu has closed, so the menu can live on the stack.
    MenuPopup menu;
    addContextMenuItems(menu);
    sidebar()->PopupMenu(&menu);
}

void TabsView::onContextMenu(wxContextMenuEvent&)
{
    // The event is not skipped, so a bound event does not travel on to a parent window and open a
    // second menu.
    showContextMenu();
}

// ---- the user's edits ----------------------------------------------------------------------

void TabsView::addTab()
{
    insertNewTab(false);
}

void TabsView::addTabsView()
{
    insertNewTab(true);
}

void TabsView::insertNewTab(bool nested)
{
    if (locked_ || !sidebar())
        return;
    // The dialog's event loop may destroy this view, so no member is touched after it until the
    // guard has been checked.
    const korr::GuardedPtr<TabsView> self(this);
    String name;
    korr::gui::wx::Icon icon;
    bool before = false;
    {
        // The dialog lives in its own block: name, icon and position are copied out and the dialog
        // is gone before the page is made.
        NewTabDialog dialog(sidebar(), services_.tabDialogs);
        const int answer =
            korr::gui::wx::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
        if (answer != wxID_OK || !self.get())
            return;
        name = dialog.name().trimmed();
        icon = dialog.icon();
        before = dialog.insertBefore();
    }
    // The name is already trimmed, so one made of spaces counts as empty too.
    if (name.empty())
        name = translate(String("Untitled"));
    // With tab 2 current and "before" chosen, addPage gets 2; otherwise it gets -1, the value
    // readPage passes to add tabs in their stored order.
    const int index = before ? currentIndex() : -1;
    TabPage page;
    if (nested) {
        // No connectPage is needed here, because makeNestedView has already connected the nested
        // view's signal.
        page = TabPage::ofSizer(makeNestedView());
    } else {
        IWorkPage* made = createWorkPage(parent_, services_);
        // A factory may make no page; then no tab is added and no change is signalled.
        if (!made)
            return;
        made->setLabel(name);
        connectPage(made);
        page = TabPage::ofWindow(made->pageWindow());
    }
    addPage(page, ClientTabInfo(name, icon), index);
    selectPage(page);
    // Emitted last, so that listeners find the new tab added and selected.
    changed.emit();
}

void TabsView::renameTab(const TabPage& page)
{
    TabSidebarItemModel* items = model();
    TabSidebarItem* item = items && !page.isNull() ? items->itemOf(page) : nullptr;
    if (locked_ || !item)
        return;
    // Copied, because the item may be gone by the time the question box closes.
    const String old = item->info.caption;
    String text = old;
    const korr::GuardedPtr<TabsView> self(this);
    using korr::gui::wx::ButtonDescription;
    const int answer = korr::gui::wx::CustomDialog::askText(
        productName(services_.tabDialogs),
        String(translate(String("Rename tab \"%1\" to:"))).arg(old), text,
        korr::gui::wx::loadIcon("tab.48x48.png"),
        {{wxID_OK, translate(String("&OK")), ButtonDescription::kDefault, 0, {}, {}},
         {wxID_CANCEL, translate(String("&Cancel")), 0, 0, {}, {}}});
    // The box runs an event loop, in which the view or the tab may go.
    if (answer != wxID_OK || !self.get() || !model() || !model()->itemOf(page))
        return;
    // A blank answer keeps the old name; there are no tabs renamed to nothing.
    if (text.trimmed().empty())
        return;
    setCaption(text, page);
    // A nested tabs view has no window, so for it the caption is the whole change. A work page
    // gets its label through its own interface.
    if (wxWindow* window = page.window()) {
        if (IWorkPage* work = IWorkPage::fromWindow(window))
            work->setLabel(text);
        else
            window->SetLabel(text);
    }
    // Refresh marks the parent for repainting and Update paints it at once, without waiting for
    // the event loop.
    parent_->Refresh();
    parent_->Update();
    changed.emit();
}

void TabsView::selectTabIcon(const TabPage& page)
{
    TabSidebarItemModel* items = model();
    TabSidebarItem* item = items && !page.isNull() ? items->itemOf(page) : nullptr;
    if (locked_ || !item)
        return;
    const korr::GuardedPtr<TabsView> self(this);
    const korr::gui::wx::Icon icon = pickTabIcon(services_.tabDialogs, item->info.icon, parent_);
    // An empty icon means no change, so this command does not clear an icon the tab already has.
    if (icon.isEmpty() || !self.get() || !model())
        return;
    // The item found before the picker ran may no longer exist, so it is looked up again by page.
    item = model()->itemOf(page);
    if (!item)
        return;
    // Starts from the item's present info, so that the caption and whatever else it carries
    // survive the change of icon.
    ClientTabInfo info = item->info;
    info.icon = icon;
    setItemInfo(info, page);
    parent_->Update();
    changed.emit();
}

void TabsView::editEnableIf(const TabPage& page)
{
    TabSidebarItemModel* items = model();
    if (!items || page.isNull() || !items->itemOf(page))
        return;
    // The formula lives in the tab's AppTabInfo, so the tab needs one before its text can be
    // handed to the editor.
    std::shared_ptr<AppTabInfo> info = ensureAppTabInfo(*this, page, services_.tabDialogs);
    IViewHost* host = services_.host;
    if (!host)
        return;
    const korr::GuardedPtr<TabsView> self(this);
    host->editFormula(sidebar(), translate(String("Enable If...")), session_,
                      info->formula().formula(), [self, page](const String& text) {
                          // The editor may apply several texts while it is open, and view or tab
                          // may go in that time, so both are checked for each text.
                          TabsView* view = self.get();
                          if (view && view->model() && view->model()->itemOf(page))
                              view->setEnableIfText(page, text);
                      });
}

void TabsView::closeCurrentTab()
{
    // Taken as a copy, since closing the page changes what currentPage returns.
    const TabPage page = currentPage();
    if (page.isNull())
        return;
    closePage(page);
    changed.emit();
}

String TabsView::enableIfText(const TabPage& page)
{
    std::shared_ptr<AppTabInfo> info = appTabInfo(*this, page);
    // A tab without an AppTabInfo has no formula and reads as empty text.
    return info ? info->formula().formula() : String();
}

void TabsView::setEnableIfText(const TabPage& page, const String& text)
{
    // The property and the formula editor both end here; a page that has left the model is ignored
    // without a signal.
    if (page.isNull() || !model() || !model()->itemOf(page))
        return;
    setEnableIf(*this, page, text, services_.tabDialogs);
    // Emitted even when the text is the same as before.
    changed.emit();
}

// ---- the pages ------------------------------------------------------------------------------

void TabsView::disposeTabs()
{
    // Goes down the whole tree: work pages have their areas pruned and nested views repeat the
    // walk. Tabs with a single view have nothing to prune.
    for (int i = 0; i < count(); ++i) {
        const TabPage page = pageAt(i);
        if (IWorkPage* work = IWorkPage::fromWindow(page.window())) {
            if (DockArea* area = work->pageArea())
                area->dispose();
        } else if (auto* nested = dynamic_cast<TabsView*>(page.sizer())) {
            nested->disposeTabs();
        }
    }
}

void TabsView::lockPages()
{
    // Passes a changed lock on: work pages apply theirs again, and nested views do the same for
    // their own tabs.
    for (int i = 0; i < count(); ++i) {
        const TabPage page = pageAt(i);
        if (IWorkPage* work = IWorkPage::fromWindow(page.window()))
            work->applyLock();
        else if (auto* nested = dynamic_cast<TabsView*>(page.sizer()))
            nested->lockPages();
    }
}

IWorkPage* TabsView::currentWorkPage()
{
    // Follows the current tab down through nested views to the innermost work page. A single view
    // or an empty tabs view on that path gives null.
    const TabPage page = currentPage();
    if (IWorkPage* work = IWorkPage::fromWindow(page.window()))
        return work;
    if (auto* nested = dynamic_cast<TabsView*>(page.sizer()))
        return nested->currentWorkPage();
    return nullptr;
}

TabsView* TabsView::makeNestedView()
{
    // The nested view uses the same parent window and services as this one, so pages at any depth
    // are made the same way.
    auto* nested = new TabsView(parent_, services_);
    // Passing the signal on at each level brings a change deep in the tree up to the outermost
    // view.
    nested->changed.connect(this, [this] { changed.emit(); });
    return nested;
}

void TabsView::connectPage(IWorkPage* page)
{
    page->modified().connect(this, [this] { changed.emit(); });
}

// ---- the archive ------------------------------------------------------------------------------

void TabsView::serialize(korr::Archive& archive)
{
    const bool named = archiveKeepsNames(archive);
    if (!archive.loading()) {
        if (!named) {
            // The binary form has no element names to search for, so the count goes first: three
            // tabs are written as 3 and then three records.
            auto tabs = static_cast<std::uint32_t>(count());
            korr::transfer(archive, tabs);
        }
        for (int i = 0; i < count(); ++i)
            writeTab(archive, pageAt(i));
        return;
    }
    if (!named) {
        std::uint32_t tabs = 0;
        korr::transfer(archive, tabs);
        // A count beyond the archive's own limit is taken as a failed read before a single tab is
        // made.
        if (tabs > archive.itemLimit())
            throw korr::ArchiveReadFailException();
        // Too many tabs are an error here, not a shortened list as in the named form: the records
        // left unread would be taken for whatever follows them in the stream.
        if (tabs > static_cast<std::uint32_t>(tabLimit_))
            throw korr::Exception(
                String(translate(String("A tabs view holds at most %1 tabs"))).arg(tabLimit_));
        for (std::uint32_t i = 0; i < tabs; ++i)
            readTab(archive);
        return;
    }
    int read = 0;
    for (korr::ArchiveElementIterator it(L"tab", archive); it.next();) {
        // Tested before reading: with a limit of 2 and five tabs, two are read, and the third
        // causes one report and ends the loop.
        if (read >= tabLimit_) {
            archive.report(String(translate(String(
                                      "A tabs view holds at most %1 tabs: the rest are left out")))
                               .arg(tabLimit_));
            break;
        }
        ++read;
        readTab(archive);
    }
}

void TabsView::writeTab(korr::Archive& archive, const TabPage& page)
{
    if (archive.loading())
        throw korr::Exception(String("Inavlid archive mode (write expected)"));
    TabSidebarItemModel* items = model();
    TabSidebarItem* item = items && !page.isNull() ? items->itemOf(page) : nullptr;
    if (!item)
        throw korr::Exception(String("Cannot save invalid tab"));
    const bool named = archiveKeepsNames(archive);
    const ClientTabInfo info = item->info;
    DockArchiveElement element(L"tab", archive);
    String name = info.caption;
    transferDockAttribute(archive, L"name", name);
    // The named form marks just the current tab, and readTab looks for the attribute's presence,
    // not its text. The binary form stores the flag for every tab, because its fields are read by
    // position.
    bool current = page == currentPage();
    if (named) {
        if (current) {
            String mark("current_tab");
            korr::transferAttribute(archive, L"current_tab", mark);
        }
    } else {
        korr::transfer(archive, current);
    }
    // A copy, so that serializing works on it and leaves the tab's info alone.
    korr::gui::wx::Icon icon = info.icon;
    bool hasIcon = !icon.isEmpty();
    if (!named) {
        // The flag goes first, so the reader knows whether an icon text follows.
        korr::transfer(archive, hasIcon);
        if (hasIcon) {
            String text = iconText(icon);
            korr::transfer(archive, text);
        }
    } else if (hasIcon) {
        DockArchiveElement bitmap(L"bitmap", archive);
        icon.serialize(archive);
    }
    // Written for each tab, also for one that never had a formula, so the field is always present
    // in the binary form.
    ensureAppTabInfo(*this, page, services_.tabDialogs)->formula().serialize(archive);

    std::int32_t kind = kNoPage;
    IWorkPage* work = IWorkPage::fromWindow(page.window());
    auto* nested = dynamic_cast<TabsView*>(page.sizer());
    wxWindow* view =
        page.window() && !work && dynamic_cast<AppView*>(page.window()) ? page.window() : nullptr;
    // The work page is tested first and wins over a plain view. A page that is none of the three
    // kinds stops the save with an exception.
    if (work)
        kind = kWorkPage;
    else if (view)
        kind = kPanel;
    else if (nested)
        kind = kNestedTabs;
    else
        throw korr::Exception(String("Unserializable window type"));
    // In the named form the name of the content element tells the kind, so no number is written.
    if (!named)
        korr::transfer(archive, kind);
    if (work) {
        // Pruned before the content is written, so that what dispose removes does not reach the
        // archive.
        if (DockArea* area = work->pageArea())
            area->dispose();
        DockArchiveElement content(L"workpage", archive);
        work->serializePage(archive, false);
    } else if (view) {
        DockArchiveElement content(L"panel", archive);
        korr::ViewRegistry::instance().archiveWindow(archive, view, parent_);
    } else {
        // Prunes the pages of the whole nested tree before its element is opened.
        nested->disposeTabs();
        DockArchiveElement content(L"tabs", archive);
        nested->serialize(archive);
    }
}

void TabsView::readTab(korr::Archive& archive)
{
    if (!archive.loading())
        throw korr::Exception(String("Invalid archive mode (read expected)"));
    const bool named = archiveKeepsNames(archive);
    // The binary form keeps the order of writing: the formula before the page.
    DockArchiveElement element(L"tab", archive);
    String name;
    transferDockAttribute(archive, L"name", name);
    bool current = false;
    if (named)
        current = archive.hasAttribute(L"current_tab");
    else
        korr::transfer(archive, current);
    korr::gui::wx::Icon icon;
    // The named form has no flag for the icon; the presence of the element answers the question.
    bool hasIcon = named ? archive.hasElement(L"bitmap") : false;
    if (!named) {
        korr::transfer(archive, hasIcon);
        if (hasIcon) {
            String text;
            korr::transfer(archive, text);
            icon = iconFromText(archive, text);
        }
    } else if (hasIcon) {
        DockArchiveElement bitmap(L"bitmap", archive);
        if (bitmap)
            icon.serialize(archive);
    }
    // In the binary form the formula comes before the page, when there is no tab yet to hold it.
    // It is read into this local and copied over by setText at the end.
    vellora::EnablerFormula formula;
    if (!named)
        formula.serialize(archive);

    int kind = kNoPage;
    const TabPage page = readPage(archive, name, current, kind);
    // Happens in the named form when the tab has no known content element: the tab is left out.
    // The binary form throws in that case.
    if (page.isNull())
        return;
    ClientTabInfo info(name, icon);
    // readPage added the tab with its name alone; the icon is put in here, on top of the info the
    // item already has.
    if (TabSidebarItem* item = model() ? model()->itemOf(page) : nullptr) {
        info = item->info;
        info.caption = name;
        info.icon = icon;
        setItemInfo(info, page);
    }
    if (current) {
        selectPage(page);
        // The focus moves only when the parent is really visible, so loading a hidden view does
        // not take it from elsewhere.
        if (wxWindow* window = page.window(); window && parent_->IsShownOnScreen())
            window->SetFocus();
    } else if (page != currentPage()) {
        // An unmarked page is hidden unless the view already treats it as current.
        page.show(false);
    }
    std::shared_ptr<AppTabInfo> tabInfo = ensureAppTabInfo(*this, page, services_.tabDialogs);
    // Named elements can be found in any order, so the formula is read straight into the tab's
    // info now that it exists.
    if (named)
        tabInfo->formula().serialize(archive);
    else
        tabInfo->formula().setText(formula.formula());
}

TabPage TabsView::readPage(korr::Archive& archive, const String& name, bool current, int& kind)
{
    const bool named = archiveKeepsNames(archive);
    if (named) {
        // The tests run in this order, so if a tab had several content elements, "workpage" would
        // win over "panel", and "panel" over "tabs".
        if (archive.hasElement(L"workpage"))
            kind = kWorkPage;
        else if (archive.hasElement(L"panel"))
            kind = kPanel;
        else if (archive.hasElement(L"tabs"))
            kind = kNestedTabs;
        else
            return TabPage();
    } else {
        std::int32_t stored = kNoPage;
        korr::transfer(archive, stored);
        kind = stored;
        // An unknown number cannot be skipped, because the length of its content is unknown, so
        // the read fails. The stored value of kNoPage is refused as well.
        if (kind != kWorkPage && kind != kPanel && kind != kNestedTabs)
            throw korr::Exception(
                String(translate(String("Failed to create tab \"%1\""))).arg(name));
    }
    const String failed = String(translate(String("Failed to create tab \"%1\""))).arg(name);
    ClientTabInfo info(name);
    if (kind == kWorkPage) {
        DockArchiveElement content(L"workpage", archive);
        IWorkPage* work = createWorkPage(parent_, services_);
        if (!work)
            throw korr::Exception(failed);
        work->setLabel(name);
        connectPage(work);
        const TabPage page = TabPage::ofWindow(work->pageWindow());
        // The page joins the tabs before its content is read, so a failure below has to close it
        // again.
        addPage(page, info, -1);
        // With lazy loading on, only the current tab of a visible parent is read now; the rest,
        // and a current tab whose parent is hidden, wait until they are shown. With it off, pages
        // are read at once.
        const bool now = (current && parent_->IsShownOnScreen()) || !lazyTabLoading();
        try {
            work->serializePage(archive, !now);
        } catch (...) {
            // No half-read tab is left behind.
            closePage(page);
            throw;
        }
        return page;
    }
    if (kind == kPanel) {
        DockArchiveElement content(L"panel", archive);
        wxWindow* window = nullptr;
        korr::ViewRegistry::instance().archiveWindow(archive, window, parent_);
        // The window is made before the tab, so a failure here has no tab to take back.
        if (!window)
            throw korr::Exception(failed);
        const TabPage page = TabPage::ofWindow(window);
        addPage(page, info, -1);
        return page;
    }
    DockArchiveElement content(L"tabs", archive);
    // Lives until the function returns, so it spans the recursive read below and stays in place
    // while deeper views add their own.
    const LayoutNestingScope level;
    TabsView* nested = makeNestedView();
    const TabPage page = TabPage::ofSizer(nested);
    addPage(page, info, -1);
    try {
        nested->serialize(archive);
    } catch (const korr::Exception& e) {
        // The message names the outermost tab while the detail keeps the first cause. If B inside
        // A fails with message M and no detail, B's error carries M as its detail, and A's error
        // names A and passes M on.
        closePage(page);
        throw korr::Exception(
            String(translate(String("Failed to create TabsView \"%1\""))).arg(name),
            e.detail().empty() ? e.message() : e.detail());
    } catch (...) {
        // Other exceptions go on unchanged, but the half-read tab is closed for them too.
        closePage(page);
        throw;
    }
    return page;
}

} // namespace txcore
