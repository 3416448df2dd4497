/*
 * Reads open menus and native windows out of GTK's widget tree, and can close a menu, through
 * function pointers bound by toolkitCalls. The public functions that reach GTK test the table's ok
 * flag first and answer empty or false when it is not set. Then mappedToplevels takes a snapshot
 * of the windows, the recursive helpers descend into it, and screenRect turns a widget's place
 * into screen pixels. Widget pointers are borrowed without a reference, so they are used within
 * one call and the results hold copies.
 */
#include "gui/widgets/NativeWidgets.h"

#include "platform/dynlib/DynamicLibrary.h"

#include <algorithm>
#include <wx/menu.h>
#include <wx/toplevel.h>

namespace korr::gui::wx {
namespace {

// The toolkit's calls, asked of the libraries the GUI library has already
// loaded, on first use. The types are the libraries' own, laid out as they
// have been for as long as these calls exist.
using Bool = int;
using Type = unsigned long;
struct Widget;
struct GdkWindow;

// Must match GdkRectangle, four ints in this order, because gtk_widget_get_allocation writes
// straight through a pointer to it.
struct ToolkitRect
{
    int x;
    int y;
    int width;
    int height;
};

// Must match GLib's GList node (data, next, prev), since mappedToplevels follows the links
// directly.
struct ToolkitList
{
    void* data;
    ToolkitList* next;
    ToolkitList* prev;
};

using ChildCallback = void (*)(Widget*, void*);

// A lookup by name cannot check a signature, so each one here must agree with the C function bound
// to it below. Pointers after the first failed lookup stay null.
struct ToolkitCalls
{
    ToolkitList* (*listToplevels)() = nullptr;
    void (*listFree)(ToolkitList*) = nullptr;
    Bool (*isA)(void*, Type) = nullptr;
    Type (*windowType)() = nullptr;
    Type (*containerType)() = nullptr;
    Type (*menuType)() = nullptr;
    Type (*menuItemType)() = nullptr;
    Type (*separatorItemType)() = nullptr;
    Type (*checkItemType)() = nullptr;
    Type (*buttonType)() = nullptr;
    Type (*toggleButtonType)() = nullptr;
    Type (*labelType)() = nullptr;
    Type (*entryType)() = nullptr;
    Bool (*mapped)(Widget*) = nullptr;
    Bool (*sensitive)(Widget*) = nullptr;
    Widget* (*binChild)(Widget*) = nullptr;
    void (*forall)(Widget*, ChildCallback, void*) = nullptr;
    int (*windowKind)(Widget*) = nullptr;
    const char* (*windowTitle)(Widget*) = nullptr;
    const char* (*menuItemLabel)(Widget*) = nullptr;
    Widget* (*menuItemSubmenu)(Widget*) = nullptr;
    Bool (*checkItemActive)(Widget*) = nullptr;
    Bool (*toggleActive)(Widget*) = nullptr;
    const char* (*labelText)(Widget*) = nullptr;
    const char* (*entryText)(Widget*) = nullptr;
    void (*allocation)(Widget*, ToolkitRect*) = nullptr;
    Widget* (*toplevel)(Widget*) = nullptr;
    Bool (*translate)(Widget*, Widget*, int, int, int*, int*) = nullptr;
    GdkWindow* (*widgetWindow)(Widget*) = nullptr;
    int (*origin)(GdkWindow*, int*, int*) = nullptr;
    // True only when the four libraries loaded and each symbol was found; a partly filled table
    // counts as unusable.
    bool ok = false;
};

const ToolkitCalls& toolkitCalls()
{
    // Runs once, at the first call, and the outcome is kept: if a library or symbol is missing
    // then, ok stays false for the rest of the run and no later call tries again.
    static const ToolkitCalls calls = [] {
        ToolkitCalls c;
        using platform::bindSymbol;
        void* gtk = platform::loadLibrary("libgtk-3.so.0");
        void* gdk = platform::loadLibrary("libgdk-3.so.0");
        void* gobject = platform::loadLibrary("libgobject-2.0.so.0");
        void* glib = platform::loadLibrary("libglib-2.0.so.0");
        c.ok = gtk && gdk && gobject && glib &&
               bindSymbol(gtk, "gtk_window_list_toplevels", c.listToplevels) &&
               bindSymbol(glib, "g_list_free", c.listFree) &&
               bindSymbol(gobject, "g_type_check_instance_is_a", c.isA) &&
               bindSymbol(gtk, "gtk_window_get_type", c.windowType) &&
               bindSymbol(gtk, "gtk_container_get_type", c.containerType) &&
               bindSymbol(gtk, "gtk_menu_get_type", c.menuType) &&
               bindSymbol(gtk, "gtk_menu_item_get_type", c.menuItemType) &&
               bindSymbol(gtk, "gtk_separator_menu_item_get_type", c.separatorItemType) &&
               bindSymbol(gtk, "gtk_check_menu_item_get_type", c.checkItemType) &&
               bindSymbol(gtk, "gtk_button_get_type", c.buttonType) &&
               bindSymbol(gtk, "gtk_toggle_button_get_type", c.toggleButtonType) &&
               bindSymbol(gtk, "gtk_label_get_type", c.labelType) &&
               bindSymbol(gtk, "gtk_entry_get_type", c.entryType) &&
               bindSymbol(gtk, "gtk_widget_get_mapped", c.mapped) &&
               bindSymbol(gtk, "gtk_widget_is_sensitive", c.sensitive) &&
               bindSymbol(gtk, "gtk_bin_get_child", c.binChild) &&
               bindSymbol(gtk, "gtk_container_forall", c.forall) &&
               bindSymbol(gtk, "gtk_window_get_window_type", c.windowKind) &&
               bindSymbol(gtk, "gtk_window_get_title", c.windowTitle) &&
               bindSymbol(gtk, "gtk_menu_item_get_label", c.menuItemLabel) &&
               bindSymbol(gtk, "gtk_menu_item_get_submenu", c.menuItemSubmenu) &&
               bindSymbol(gtk, "gtk_check_menu_item_get_active", c.checkItemActive) &&
               bindSymbol(gtk, "gtk_toggle_button_get_active", c.toggleActive) &&
               bindSymbol(gtk, "gtk_label_get_text", c.labelText) &&
               bindSymbol(gtk, "gtk_entry_get_text", c.entryText) &&
               bindSymbol(gtk, "gtk_widget_get_allocation", c.allocation) &&
               bindSymbol(gtk, "gtk_widget_get_toplevel", c.toplevel) &&
               bindSymbol(gtk, "gtk_widget_translate_coordinates", c.translate) &&
               bindSymbol(gtk, "gtk_widget_get_window", c.widgetWindow) &&
               bindSymbol(gdk, "gdk_window_get_origin", c.origin);
        return c;
    }();
    return calls;
}

// Subclasses match as well: a toggle button also passes as a button, so the order of tests matters
// to callers. A null instance, such as binChild gives for an empty window, is simply false.
bool isA(const ToolkitCalls& c, void* instance, Type (*type)())
{
    return instance && c.isA(instance, type()) != 0;
}

String text(const char* utf8)
{
    return utf8 ? String::fromUtf8(std::string_view(utf8)) : String();
}

// Only the size is taken from the allocation. The position is the widget's offset in its top-level
// window plus that window's screen origin: offset (20, 30) in a window at (100, 50) with size 80 x
// 24 gives (120, 80, 80, 24). Empty when the coordinates cannot be translated or the top level has
// no GDK window.
wxRect screenRect(const ToolkitCalls& c, Widget* widget)
{
    ToolkitRect size{};
    c.allocation(widget, &size);
    Widget* top = c.toplevel(widget);
    int x = 0;
    int y = 0;
    if (!top || !c.translate(widget, top, 0, 0, &x, &y))
        return {};
    GdkWindow* window = c.widgetWindow(top);
    int left = 0;
    int upper = 0;
    if (!window)
        return {};
    c.origin(window, &left, &upper);
    return wxRect(left + x, upper + y, size.width, size.height);
}

// The widget's children, internal ones included.
std::vector<Widget*> children(const ToolkitCalls& c, Widget* widget)
{
    std::vector<Widget*> found;
    // A widget that is no container yields an empty list, which is what ends the recursions built
    // on this function.
    if (isA(c, widget, c.containerType))
        c.forall(
            widget,
            [](Widget* child, void* list) {
                static_cast<std::vector<Widget*>*>(list)->push_back(child);
            },
            &found);
    return found;
}

// The text of every mapped label below `widget`, joined by spaces.
String labelsBelow(const ToolkitCalls& c, Widget* widget)
{
    String joined;
    for (Widget* child : children(c, widget)) {
        if (!c.mapped(child))
            continue;
        // A label gives its own text; another widget is searched in turn, so a button holding a
        // box with a picture and a label gives the label's text.
        String part = isA(c, child, c.labelType)
                          ? withoutUnderlineMarks(c.labelText(child) ? c.labelText(child) : "")
                          : labelsBelow(c, child);
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += String(" ");
        joined += part;
    }
    return joined;
}

// Walks the tree depth first and appends only buttons, labels and entries. A widget of another
// type is not listed itself but searched further, so the nesting of boxes does not show in the
// result.
void collectWidgets(const ToolkitCalls& c, Widget* widget, std::vector<NativeWidget>& out)
{
    for (Widget* child : children(c, widget)) {
        if (!c.mapped(child))
            continue;
        NativeWidget found;
        found.enabled = c.sensitive(child) != 0;
        found.screen = screenRect(c, child);
        // The button test comes before the descent: the labels inside go into the button's own
        // text, and the continue keeps them from being listed a second time.
        if (isA(c, child, c.buttonType)) {
            const bool toggle = isA(c, child, c.toggleButtonType);
            found.kind = toggle ? NativeWidget::Kind::CheckButton : NativeWidget::Kind::Button;
            found.checked = toggle && c.toggleActive(child) != 0;
            found.text = labelsBelow(c, child);
            out.push_back(found);
            continue;
        }
        if (isA(c, child, c.labelType)) {
            found.kind = NativeWidget::Kind::Label;
            found.text = withoutUnderlineMarks(c.labelText(child) ? c.labelText(child) : "");
            out.push_back(found);
            continue;
        }
        if (isA(c, child, c.entryType)) {
            found.kind = NativeWidget::Kind::Entry;
            found.text = text(c.entryText(child));
            out.push_back(found);
            continue;
        }
        collectWidgets(c, child, out);
    }
}

// The mapped top-level windows of the toolkit, in its order; the list the
// toolkit hands out holds no references.
std::vector<Widget*> mappedToplevels(const ToolkitCalls& c)
{
    std::vector<Widget*> windows;
    ToolkitList* list = c.listToplevels();
    for (ToolkitList* node = list; node; node = node->next) {
        auto* window = static_cast<Widget*>(node->data);
        if (window && c.mapped(window))
            windows.push_back(window);
    }
    // Frees the list nodes only; the window pointers copied out stay valid just as long as the
    // toolkit keeps the windows.
    c.listFree(list);
    return windows;
}

} // namespace

const char* nativeKindName(NativeWidget::Kind kind)
{
    switch (kind) {
    case NativeWidget::Kind::MenuItem:
        return "item";
    case NativeWidget::Kind::Separator:
        return "separator";
    case NativeWidget::Kind::Button:
        return "button";
    case NativeWidget::Kind::CheckButton:
        return "check";
    case NativeWidget::Kind::Label:
        return "label";
    case NativeWidget::Kind::Entry:
        return "entry";
    }
    return "label";
}

// Works on bytes, which suits UTF-8 because "_" never occurs inside a multi-byte character.
// "_Open" gives "Open", "a__b" gives "a_b", and a single "_" at the end vanishes.
String withoutUnderlineMarks(std::string_view label)
{
    std::string shown;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] != '_') {
            shown += label[i];
            continue;
        }
        if (i + 1 < label.size() && label[i + 1] == '_') {
            shown += '_';
            ++i;
        }
    }
    return String::fromUtf8(shown);
}

std::vector<NativeMenu> shownNativeMenus()
{
    std::vector<NativeMenu> menus;
    const ToolkitCalls& c = toolkitCalls();
    if (!c.ok)
        return menus;
    for (Widget* window : mappedToplevels(c)) {
        // GTK puts an open menu, a submenu too, in a pop-up window of its own with the menu as its
        // child, so one pass over the top levels finds them. An ordinary window fails the type
        // test.
        Widget* menu = c.binChild(window);
        if (!isA(c, menu, c.menuType) || !c.mapped(menu))
            continue;
        NativeMenu shown;
        shown.screen = screenRect(c, window);
        for (Widget* child : children(c, menu)) {
            if (!c.mapped(child) || !isA(c, child, c.menuItemType))
                continue;
            NativeWidget item;
            item.screen = screenRect(c, child);
            item.enabled = c.sensitive(child) != 0;
            // A separator is a menu item to GTK and passes the filter above, so it is told apart
            // here; its text, submenu and checked fields keep their defaults.
            if (isA(c, child, c.separatorItemType)) {
                item.kind = NativeWidget::Kind::Separator;
            } else {
                item.kind = NativeWidget::Kind::MenuItem;
                // Items with a picture hold their label in a box of their
                // own; items that show a cell of a list (a drop-down
                // choice's) have none.
                const char* label = c.menuItemLabel(child);
                item.text = label && *label ? withoutUnderlineMarks(label) : labelsBelow(c, child);
                item.submenu = c.menuItemSubmenu(child) != nullptr;
                // The type test must come first, as checkItemActive accepts only check items.
                item.checked = isA(c, child, c.checkItemType) && c.checkItemActive(child) != 0;
            }
            shown.items.push_back(item);
        }
        menus.push_back(std::move(shown));
    }
    return menus;
}

bool popDownNativeMenu()
{
    const ToolkitCalls& c = toolkitCalls();
    if (!c.ok)
        return false;
    // Bound apart from the table, so a toolkit lacking this one symbol still allows the reading
    // functions; a null pointer then makes this function answer false.
    static void (*const deactivate)(Widget*) = [] {
        void (*call)(Widget*) = nullptr;
        if (void* gtk = platform::loadLibrary("libgtk-3.so.0"))
            platform::bindSymbol(gtk, "gtk_menu_shell_deactivate", call);
        return call;
    }();
    if (!deactivate)
        return false;
    for (Widget* window : mappedToplevels(c)) {
        Widget* menu = c.binChild(window);
        if (isA(c, menu, c.menuType) && c.mapped(menu)) {
            deactivate(menu);
            // Stops after the first menu: deactivating runs toolkit handlers, and the other
            // pointers of the snapshot are not used after that.
            return true;
        }
    }
    return false;
}

wxRect menuTitleScreenRect(const wxMenu& menu)
{
    const ToolkitCalls& c = toolkitCalls();
    // On GTK m_owner is the widget in the menu bar that opens this menu; when it is null the
    // answer is an empty rectangle.
    auto* title = reinterpret_cast<Widget*>(menu.m_owner);
    if (!c.ok || !title || !c.mapped(title))
        return {};
    return screenRect(c, title);
}

std::vector<NativeWindow> shownNativeWindows(const std::vector<const wxTopLevelWindow*>& known)
{
    std::vector<NativeWindow> windows;
    const ToolkitCalls& c = toolkitCalls();
    if (!c.ok)
        return windows;
    std::vector<const void*> handles;
    // On GTK a window's handle is its GtkWidget pointer, so the addresses can be compared with the
    // toolkit's own. Entries of `known` must not be null.
    for (const wxTopLevelWindow* window : known)
        handles.push_back(window->GetHandle());
    // GTK_WINDOW_TOPLEVEL; pop-ups (menus, tool tips, drop-downs) are not
    // windows of their own to a user.
    constexpr int kToplevel = 0;
    for (Widget* window : mappedToplevels(c)) {
        if (c.windowKind(window) != kToplevel ||
            std::find(handles.begin(), handles.end(), window) != handles.end())
            continue;
        NativeWindow shown;
        shown.title = text(c.windowTitle(window));
        shown.screen = screenRect(c, window);
        collectWidgets(c, window, shown.widgets);
        windows.push_back(std::move(shown));
    }
    return windows;
}

} // namespace korr::gui::wx
