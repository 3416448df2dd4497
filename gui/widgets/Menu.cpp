/*
 * Gives menu items their own handlers: the append functions make a MenuItem, store its handler and
 * hand it to the menu, which owns it from then on. A choice arrives as wxEVT_MENU at the popup or
 * the menu bar, which looks the item up by the event's id and calls its handler. When there is no
 * handler the event is skipped, so that other handlers can still receive it.
 */
#include "gui/widgets/Menu.h"

namespace korr::gui::wx {

MenuItem::MenuItem(wxMenu* menu, int id, const String& label, const String& help)
    : wxMenuItem(menu, id, label, help, wxITEM_NORMAL, nullptr)
{}

void MenuItem::setIcon(const Icon& icon)
{
    icon_ = icon;
    disabledIcon_ = icon.disabled();
    applyBitmap();
}

// Only stores the icons, from which shownIcon chooses; the native bitmap is not touched.
void MenuItem::setCheckedIcon(const Icon& icon)
{
    checkedIcon_ = icon;
    checkedDisabledIcon_ = icon.disabled();
}

bool MenuItem::checkedState() const
{
    // IsChecked is asked last, once the item is known to be checkable, in a menu and backed by a
    // native item. GetMenuItem is not const, hence the cast.
    return IsCheckable() && GetMenu() && const_cast<MenuItem*>(this)->GetMenuItem() && IsChecked();
}

const Icon& MenuItem::shownIcon() const
{
    const bool checked = checkedState();
    const Icon& normal = checked ? checkedIcon_ : icon_;
    // An empty icon is returned as it is, so a checked item without a checked icon does not fall
    // back to icon_. A checked, disabled item that has one gets checkedDisabledIcon_.
    if (normal.isEmpty() || IsEnabled())
        return normal;
    return checked ? checkedDisabledIcon_ : disabledIcon_;
}

void MenuItem::applyBitmap()
{
    // GTK builds an image item only for normal items, from the bitmap it
    // has when the item goes into the menu, and greys it while insensitive.
    if (GetKind() == wxITEM_NORMAL)
        SetBitmap(toBitmapBundle(icon_));
}

MenuPopup::MenuPopup(const String& title, long style) : wxMenu(title, style)
{
    Bind(wxEVT_MENU, &MenuPopup::onMenuCommand, this);
}

// Icon and handler are set before Append, so the item is complete when it joins the menu.
MenuItem* MenuPopup::appendMade(MenuItem* item, const Icon& icon, std::function<void()> handler)
{
    if (!icon.isEmpty())
        item->setIcon(icon);
    item->handler = std::move(handler);
    Append(item);
    return item;
}

MenuItem* MenuPopup::appendItem(const String& label, std::function<void()> handler)
{
    return appendMade(new MenuItem(this, wxID_ANY, label, {}), {}, std::move(handler));
}

MenuItem* MenuPopup::appendCheckItem(const String& label, bool checked,
                                     std::function<void()> handler)
{
    auto* item = new MenuItem(this, wxID_ANY, label, {});
    // The kind is fixed when the item joins the menu.
    item->SetCheckable(true);
    appendMade(item, {}, std::move(handler));
    // The check mark can be set only now, because the native item it belongs to exists once the
    // item is in the menu.
    item->Check(checked);
    return item;
}

MenuItem* MenuPopup::appendItemWithIcon(const String& label, const Icon& icon,
                                        std::function<void()> handler)
{
    return appendMade(new MenuItem(this, wxID_ANY, label, {}), icon, std::move(handler));
}

MenuItem* MenuPopup::appendItemWithHelp(const String& label, const String& help, const Icon& icon,
                                        std::function<void()> handler)
{
    return appendMade(new MenuItem(this, wxID_ANY, label, help), icon, std::move(handler));
}

MenuItem* MenuPopup::appendSeparator()
{
    auto* item = new MenuItem(this, wxID_SEPARATOR, {}, {});
    Append(item);
    return item;
}

MenuPopup* MenuPopup::appendSubMenu(const String& label, const Icon& icon, MenuItem** itemOut)
{
    auto* subMenu = new MenuPopup;
    auto* item = new MenuItem(this, wxID_ANY, label, {});
    // The submenu must be attached before the item is appended, as the native item is built then.
    // The parent item owns the submenu, so the returned pointer is not the caller's to delete.
    item->SetSubMenu(subMenu);
    appendMade(item, icon, {});
    if (itemOut)
        *itemOut = item;
    return subMenu;
}

MenuItem* MenuPopup::appendActionItem(int id, const String& label, const String& help,
                                      std::function<void()> handler,
                                      const std::function<void(MenuItem&)>& prepare)
{
    auto* item = new MenuItem(this, id, label, help);
    // Runs before the item joins the menu, while its kind can still be changed.
    if (prepare)
        prepare(*item);
    return appendMade(item, {}, std::move(handler));
}

void MenuPopup::setTitle(const String& text)
{
    if (titleItem_) {
        if (!text.empty()) {
            titleItem_->SetItemLabel(text);
            titleItem_->SetHelp(text);
            return;
        }
        // The neighbour is looked up before the title is destroyed, since the title's list node
        // goes with it. It is removed only if it is a separator, so an ordinary item that has
        // moved up there survives.
        wxMenuItem* below = nullptr;
        if (auto node = GetMenuItems().Find(titleItem_))
            if (auto next = node->GetNext())
                below = next->GetData();
        Destroy(titleItem_);
        titleItem_ = nullptr;
        if (below && below->IsSeparator())
            Destroy(below);
        return;
    }
    if (text.empty())
        return;
    // The separator goes in first and the title is then inserted above it: a menu with items A and
    // B becomes title, separator, A, B.
    auto* separator = new MenuItem(this, wxID_SEPARATOR, {}, {});
    if (GetMenuItemCount() > 0)
        Insert(0, separator);
    else
        Append(separator);
    auto* title = new MenuItem(this, wxID_ANY, text, text);
    Insert(0, title);
    titleItem_ = title;
}

bool runMenuItemHandler(wxMenu& menu, int id)
{
    // FindItem also searches submenus. The cast gives null both for an unknown id and for a plain
    // wxMenuItem, and either way the answer is false.
    auto* item = dynamic_cast<MenuItem*>(menu.FindItem(id));
    if (!item || !item->handler)
        return false;
    // The handler may change the menu: call a copy.
    const std::function<void()> handler = item->handler;
    handler();
    return true;
}

void MenuPopup::onMenuCommand(wxCommandEvent& event)
{
    // Recorded before the handler runs, and also for items without a handler.
    lastSelectedId = event.GetId();
    if (!runMenuItemHandler(*this, event.GetId()))
        event.Skip();
}

MenuBar::MenuBar() : wxMenuBar(0)
{
    Bind(wxEVT_MENU, &MenuBar::onMenuCommand, this);
}

// The theme is applied after the base class has taken the menu, so that the bar already includes
// it; Insert and Replace keep the same order.
bool MenuBar::Append(wxMenu* menu, const wxString& title)
{
    const bool done = wxMenuBar::Append(menu, title);
    applyTheme();
    return done;
}

bool MenuBar::Insert(size_t pos, wxMenu* menu, const wxString& title)
{
    const bool done = wxMenuBar::Insert(pos, menu, title);
    applyTheme();
    return done;
}

wxMenu* MenuBar::Replace(size_t pos, wxMenu* menu, const wxString& title)
{
    wxMenu* old = wxMenuBar::Replace(pos, menu, title);
    applyTheme();
    return old;
}

void MenuBar::onMenuCommand(wxCommandEvent& event)
{
    auto* item = dynamic_cast<MenuItem*>(FindItem(event.GetId()));
    if (!item || !item->handler) {
        event.Skip();
        return;
    }
    // Copied for the same reason as in runMenuItemHandler: a handler that changes the menu could
    // destroy the item, and with it the function being run.
    const std::function<void()> handler = item->handler;
    handler();
}

AuiToolBar::AuiToolBar(wxWindow* parent, long style)
{
    // The base is default-constructed, so the native window comes into being only with this call.
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
}

} // namespace korr::gui::wx
