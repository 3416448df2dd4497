// The view's context menu and window commands.
#include "app/docking/ITabDialogHost.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/views/AppView.h"
#include "app/views/CommandIds.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewPage.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewContextMenu.h"
#include "app/views/ViewMenuPlan.h"
#include "app/views/ViewUtilities.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/MessageControl.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/CustomDialog.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/display.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include <functional>

namespace txcore {

using korr::String;
using korr::gui::wx::Icon;
using korr::gui::wx::MenuPopup;

namespace {

// What the menu items hold of the view: its owner, so that an item chosen
// after the view went does nothing. A view without an owner is not tracked.
using Alive = korr::GuardedPtr<korr::GuardedObject>;

Alive aliveToken(korr::GuardedObject* owner)
{
    return owner ? Alive(owner) : Alive(nullptr, Alive::Untracked{});
}

// Appends the host's command of that id, running `run` when chosen; the
// item shows the command's texts and icon (the given icon when the command
// has none). Nothing without a host or without that command.
korr::gui::wx::MenuItem* appendCommand(IViewHost* host, MenuPopup& menu, CommandId id,
                                       const char* iconName, std::function<void()> run)
{
    korr::gui::wx::Action* command = host ? host->command(id) : nullptr;
    if (!command)
        return nullptr;
    korr::gui::wx::MenuItem* item = command->appendTo(menu, std::move(run));
    if (item && iconName && command->icon().isEmpty())
        item->setIcon(korr::gui::wx::loadIcon(iconName));
    return item;
}

// Some proper parent of the window is a work page.
bool insideWorkPage(wxWindow* window)
{
    for (wxWindow* w = window ? window->GetParent() : nullptr; w; w = w->GetParent())
        if (IViewPage::fromWindow(w))
            return true;
    return false;
}

} // namespace

// ---- context menu ---------------------------------------------------------------------------

void AppView::onContextMenu(wxContextMenuEvent& event)
{
    wxWindow* own = window();
    if (!own)
        return;
    MenuPopup menu;
    addContextMenuItems(menu, MenuStyle::View, &event);
    if (menu.GetMenuItemCount() == 0)
        return;
    if (activeView() != this)
        own->SetFocus();
    if (const ViewMenuShower& shower = ViewMenuShowerHook::get())
        shower(*own, menu);
    else
        own->PopupMenu(&menu);
}

void AppView::addContextMenuItems(MenuPopup& menu, MenuStyle style, wxContextMenuEvent* event)
{
    menu.setTitle(title());
    wxWindow* own = window();
    IViewHost* host = viewHost();
    IViewPage* page = workPage();
    IViewPage* current = host ? host->currentWorkPage() : nullptr;

    ViewMenuPlace place;
    place.onWorkPage = page && korr::gui::wx::isSameOrInside(page->pageWindow(), own);
    place.insideWorkPage = insideWorkPage(own);
    place.hasCurrentPage = current != nullptr;
    place.currentPageIsOwnWindow = current && current->pageWindow() == own;
    const ViewMenuPlan plan = planViewContextMenu(place, style);
    const Alive alive = aliveToken(owner());
    // Runs an operation of this view while the view lives.
    auto onView = [this, alive](void (AppView::*operation)()) {
        return [this, alive, operation] {
            if (alive)
                (this->*operation)();
        };
    };

    if (plan.windowSubmenu) {
        MenuPopup* windowMenu =
            menu.appendSubMenu(korr::translate("Window"), korr::gui::wx::loadIcon("windows.png"));
        windowMenu->appendItemWithIcon(korr::translate("Close"),
                                       korr::gui::wx::loadIcon("close.png"),
                                       onView(&AppView::closeWindow));
        windowMenu->appendCheckItem(korr::translate("Show Title Bar"), showsTitleBar(),
                                    [this, alive] {
                                        if (alive)
                                            setShowTitleBar(!showsTitleBar());
                                    });
        windowMenu->appendCheckItem(korr::translate("Show Border"), showsBorder(), [this, alive] {
            if (alive)
                setShowBorder(!showsBorder());
        });
        windowMenu->appendItem(korr::translate("Select Window"), onView(&AppView::selectWindow));
    }
    if (plan.currentTabSubmenu) {
        MenuPopup* tabMenu =
            menu.appendSubMenu(korr::translate("Current Tab"), korr::gui::wx::loadIcon("tab.png"));
        if (plan.currentTabItems)
            current->addContextItems(*tabMenu, MenuStyle::View, event);
    }
    appendCommand(host, menu, cmd::viewProperties, "properties.png", [this, alive] {
        if (!alive)
            return;
        if (wxWindow* w = window())
            w->SetFocus();
        if (IViewHost* h = viewHost())
            h->showProperties(this, true);
    });
    if (plan.rename)
        appendCommand(host, menu, cmd::context::rename, nullptr, onView(&AppView::editTitle));
    if (plan.floatWindow)
        appendCommand(host, menu, cmd::context::floatWindow, nullptr,
                      onView(&AppView::toggleFloating));
    if (plan.screenshot)
        appendCommand(host, menu, cmd::context::screenshot, "camera.png",
                      onView(&AppView::copyWindowImage));
}

namespace {

void appendEditCommand(AppView& view, MenuPopup& menu, CommandId id,
                       const std::function<void(AppView&)>& operation, korr::GuardedObject* owner)
{
    const Alive alive = aliveToken(owner);
    appendCommand(view.viewHost(), menu, id, nullptr, [&view, alive, operation] {
        if (alive)
            operation(view);
    });
}

} // namespace

void AppView::addCutMenu(MenuPopup& menu)
{
    appendEditCommand(
        *this, menu, cmd::editCut, [](AppView& v) { v.cut(); }, owner());
}

void AppView::addCopyMenu(MenuPopup& menu)
{
    appendEditCommand(
        *this, menu, cmd::editCopy, [](AppView& v) { v.copy(); }, owner());
}

void AppView::addPasteMenu(MenuPopup& menu)
{
    appendEditCommand(
        *this, menu, cmd::editPaste, [](AppView& v) { v.paste(); }, owner());
}

void AppView::addDeleteMenu(MenuPopup& menu)
{
    appendEditCommand(
        *this, menu, cmd::editDelete, [](AppView& v) { v.deleteSelection(); }, owner());
}

void AppView::addSelectAllMenu(MenuPopup& menu)
{
    appendEditCommand(
        *this, menu, cmd::selectAll, [](AppView& v) { v.selectAll(); }, owner());
}

void AppView::addSelectNoneMenu(MenuPopup& menu)
{
    appendEditCommand(
        *this, menu, cmd::selectNone, [](AppView& v) { v.selectNone(); }, owner());
}

// ---- window commands ------------------------------------------------------------------------

void AppView::closeWindow()
{
    if (DockedWindow* docked = dockedWindow())
        docked->closeTabOfView(window());
}

void AppView::selectWindow()
{
    DockedWindow* docked = dockedWindow();
    if (!docked)
        return;
    docked->setSelected(true);
    if (auto* area = dynamic_cast<DockArea*>(docked->dockArea()))
        area->updateSelection();
}

bool AppView::showsTitleBar()
{
    DockComponent* host = findHost();
    return host ? host->showTitleBar() : false;
}

bool AppView::showsBorder()
{
    DockComponent* host = findHost();
    return host ? host->showBorder() : false;
}

void AppView::setShowTitleBar(bool on)
{
    if (DockComponent* host = findHost())
        host->setShowTitleBar(on);
}

void AppView::setShowBorder(bool on)
{
    if (DockComponent* host = findHost())
        host->setShowBorder(on);
}

void AppView::activate()
{
    if (DockComponent* host = findHost())
        host->activateView(window());
}

bool AppView::isInsideDockAreaWindow()
{
    DockArea* area = dockArea();
    wxWindow* areaWindow = area ? area->window() : nullptr;
    if (!areaWindow || !window())
        return false;
    for (wxWindow* w = window()->GetParent(); w; w = w->GetParent())
        if (w == areaWindow)
            return true;
    return false;
}

void AppView::closeHostWindow()
{
    DockComponent* host = findHost();
    DockedWindow* docked = dockedWindow();
    if (host && docked && host->window())
        docked->closeTabOfView(host->window());
}

void AppView::editTitle()
{
    ITabDialogHost* host = tabDialogHost();
    const String caption = host ? host->productName() : korr::gui::wx::appName();
    String text = title();
    // The dialog runs an event loop, in which the view may go.
    const Alive alive = aliveToken(owner());
    const int answer = korr::gui::wx::CustomDialog::askText(
        caption, korr::translate("Enter a new title for the window:"), text,
        korr::gui::wx::loadIcon("tab.48x48.png"),
        {{wxID_OK, korr::translate("&OK"), korr::gui::wx::ButtonDescription::kDefault, 0, {}, {}},
         {wxID_CANCEL, korr::translate("&Cancel"), 0, 0, {}, {}}});
    if (answer == wxID_OK && alive)
        setTitle(text.trimmed());
}

void AppView::toggleFloating()
{
    DockComponent* host = findHost();
    if (!host)
        return;
    host->setState(host->state() == DockState::Floating ? DockState::Docked : DockState::Floating);
}

void AppView::copyWindowImage()
{
    DockComponent* host = findHost();
    wxWindow* target = host && host->window() ? host->window() : window();
    if (!target)
        return;
    onPrintClient();
    wxBitmap image;
    korr::gui::wx::renderWindowToBitmap(target, image);
    if (!image.IsOk() || !wxTheClipboard->Open())
        return;
    wxTheClipboard->SetData(new wxBitmapDataObject(image));
    wxTheClipboard->Close();
}

// ---- utilities ------------------------------------------------------------------------------

std::string AppView::makeIdentifier(const String& text)
{
    return makeViewIdentifier(text);
}

AppView* AppView::fromComponent(DockComponent* component)
{
    DockComponent* docked = component ? component->asDockedWindow() : nullptr;
    auto* window = dynamic_cast<DockedWindow*>(docked);
    DockedWindowInfo* tab = window ? window->tabs().activeTab() : nullptr;
    return tab ? fromWindow(tab->window()) : nullptr;
}

void AppView::refreshBestSize(DockComponent& component, wxWindow* window)
{
    DockedWindowInfo* tab = window ? component.tabForView(window) : nullptr;
    if (!tab)
        return;
    tab->bestSize = window->GetBestSize();
    component.updateConstraints();
}

void AppView::placeNear(wxWindow* popup, const wxRect& anchor)
{
    if (!popup)
        return;
    const int found = wxDisplay::GetFromPoint(anchor.GetTopLeft());
    const wxDisplay display(found == wxNOT_FOUND ? 0u : static_cast<unsigned>(found));
    popup->Move(placeNearPosition(anchor, display.GetClientArea(), popup->GetSize()));
}

wxWindow* AppView::showUnavailableNotice(wxWindow* parent, const String& what,
                                         IViewSession* session)
{
    String name = session ? session->definitionName() : String();
    if (name.empty())
        name = korr::translate("Unknown");
    const String text = String(korr::translate("%0 is not available for %1")).arg(what).arg(name);
    auto* notice =
        new korr::gui::wx::MessageControl(parent, korr::gui::wx::loadIcon("info.png"), text);
    notice->setBackgroundSmartColour(korr::gui::wx::SmartColour(12));
    return notice;
}

} // namespace txcore
