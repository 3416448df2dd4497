#pragma once
// The toolkit's menus and the AUI tool bar of views and frames.
//
// korr::gui::wx::MenuItem is a menu item that carries a handler of its own
// and its icons for the normal, checked and disabled states;
// korr::gui::wx::MenuPopup is the popup and drop-down menu of all context
// menus; korr::gui::wx::MenuBar the menu bar; korr::gui::wx::AuiToolBar the
// tool bar. Actions (Action.h) mirror themselves into these items and tools.
//
// On GTK menus are native: GTK draws every item, its check mark, its image
// (greyed by GTK while the item is insensitive) and the submenu arrow, in the
// GTK theme's colours. What owner drawing does elsewhere has no GTK form and
// is left out here: item colours, the bold title font, the menu metrics that
// place an icon in the check column, the themed menu-bar background, the
// measuring and drawing of menu-bar items and the line below the bar, and the
// system-menu commands. The colour choices and the mnemonic rule of that
// drawing stay as pure functions (MenuText.h). GTK check items show no image,
// so a checkable item keeps its icons (shownIcon tells which one its state
// shows) while GTK shows the check mark.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <functional>
#include <string>
#include <wx/aui/auibar.h>
#include <wx/menu.h>

namespace korr::gui::wx {

class MenuItem : public wxMenuItem
{
public:
    // An item of normal kind without submenu; wxID_ANY takes the GUI
    // library's automatic id, wxID_SEPARATOR makes a separator.
    MenuItem(wxMenu* menu, int id, const String& label, const String& help);

    // Called when the item is chosen; empty for items that only send their
    // command id.
    std::function<void()> handler;
    // Help key of the action that made the item (context help).
    std::string helpKey;

    // `icon` and its disabled variant.
    void setIcon(const Icon& icon);
    // `checkedIcon` and its disabled variant.
    void setCheckedIcon(const Icon& icon);

    const Icon& icon() const { return icon_; }
    const Icon& checkedIcon() const { return checkedIcon_; }
    const Icon& disabledIcon() const { return disabledIcon_; }
    const Icon& checkedDisabledIcon() const { return checkedDisabledIcon_; }

    // The icon the item's state shows: the checked icon while checked, else
    // the normal one; the disabled variant of that choice while disabled.
    // Empty when the chosen normal icon is empty.
    const Icon& shownIcon() const;

    // The checked state; false while the item stands in no menu.
    bool checkedState() const;

private:
    // Gives GTK the bitmap it builds the item with (normal items only).
    void applyBitmap();

    Icon icon_;
    Icon checkedIcon_;
    Icon disabledIcon_;
    Icon checkedDisabledIcon_;
};

class MenuPopup : public wxMenu
{
public:
    explicit MenuPopup(const String& title = {}, long style = 0);

    // Id of the item chosen last; -1 before the first choice.
    int lastSelectedId = -1;
    // While set, appending does not colour items (items are not coloured on
    // GTK, so it only keeps the callers' intent).
    bool rawAppend = false;

    // Each builds a MenuItem, appends it and returns it. Without an id the
    // GUI library's automatic id is used; an empty icon is not set.
    MenuItem* appendItem(const String& label, std::function<void()> handler);
    MenuItem* appendItemWithIcon(const String& label, const Icon& icon,
                                 std::function<void()> handler);
    MenuItem* appendItemWithHelp(const String& label, const String& help, const Icon& icon,
                                 std::function<void()> handler);
    MenuItem* appendSeparator();
    // A checkable item, checked or not.
    MenuItem* appendCheckItem(const String& label, bool checked, std::function<void()> handler);
    // A new empty MenuPopup as submenu, returned; `item` (when given) gets
    // the item that holds it.
    MenuPopup* appendSubMenu(const String& label, const Icon& icon, MenuItem** item = nullptr);
    // With the given id (actions use their own); `prepare` (when given) sets
    // the item up before it joins the menu.
    MenuItem* appendActionItem(int id, const String& label, const String& help,
                               std::function<void()> handler,
                               const std::function<void(MenuItem&)>& prepare = {});

    // With a title item: a non-empty text relabels it, an empty text removes
    // it and the separator below it. Without one, a non-empty text puts a
    // title item and a separator at the top.
    void setTitle(const String& text);
    wxMenuItem* titleItem() const { return titleItem_; }

private:
    MenuItem* appendMade(MenuItem* item, const Icon& icon, std::function<void()> handler);
    void onMenuCommand(wxCommandEvent& event);

    wxMenuItem* titleItem_ = nullptr;
};

// Calls the handler of the MenuItem with the event's id among the menu's
// items (submenus included) and returns true; false (the event goes on) when
// there is no such item or it has no handler.
bool runMenuItemHandler(wxMenu& menu, int id);

class MenuBar : public wxMenuBar
{
public:
    MenuBar();

    bool Append(wxMenu* menu, const wxString& title) override;
    bool Insert(size_t pos, wxMenu* menu, const wxString& title) override;
    wxMenu* Replace(size_t pos, wxMenu* menu, const wxString& title) override;

    // The themed background and owner-drawn top-level items have no GTK
    // form: nothing to do.
    void applyTheme() {}

    // Runs the handler of the bar's MenuItem with the event's id; otherwise
    // the event goes on to the frame. GTK sends the commands of the bar's
    // menus through the bar (a window) to the frame, so the bar binds this
    // itself and the frame need not.
    void onMenuCommand(wxCommandEvent& event);
};

// The tool bar of views and frames. It paints as the GUI library's AUI tool
// bar does: GTK double-buffers every window, so a shared buffer bitmap for
// the paint would gain nothing.
class AuiToolBar : public wxAuiToolBar
{
public:
    AuiToolBar(wxWindow* parent, long style = wxAUI_TB_DEFAULT_STYLE);
};

} // namespace korr::gui::wx
