#pragma once
// txcore::UiDescriptionWriter: the pretty-printed JSON that describes the
// program's user interface to automation clients, into a text buffer or a
// file. The structure calls (objects, arrays, keys, values) lay the text out
// with `indent` spaces per level; members with an empty text are left out.
// The document calls write the main window's menus with their commands, the
// help-id table and a window with the tree of windows below it.
//
// The file form writes under a temporary name beside the target and puts it
// in place at commit(); a writer that ends without commit() (an error while
// writing) leaves the earlier file as it was.
//
// Main thread only: the document calls read windows and menus.
#include "core/foundation/base/String.h"
#include "core/runtime/help/HelpId.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class wxMenu;
class wxMenuBar;
class wxMenuItem;
class wxWindow;

namespace korr {
class ReplacingFileStream;
}

namespace txcore {

// What writeMenus describes.
struct UiMenuSources
{
    wxMenuBar* bar = nullptr;
    // Its items get no list of their submenu's items.
    const wxMenu* recentFiles = nullptr;
    // The object lists (tables, maps): an item without help id there is an
    // empty object and none lists its submenu's items.
    std::vector<const wxMenu*> objectMenus;
    // The help topic of the command behind a menu item id (empty: none).
    // Unset: the command of that id among the registered actions.
    std::function<std::string(int id)> commandHelpId;
};

class UiDescriptionWriter
{
public:
    // Appends to `buffer`.
    explicit UiDescriptionWriter(std::string& buffer, unsigned indent = 4);
    // Creates the temporary file beside `path`: WinApiException when it
    // cannot be made.
    explicit UiDescriptionWriter(const korr::String& path, unsigned indent = 4);
    ~UiDescriptionWriter();
    UiDescriptionWriter(const UiDescriptionWriter&) = delete;
    UiDescriptionWriter& operator=(const UiDescriptionWriter&) = delete;

    // Structure. std::logic_error for a key at depth 0 or an end with
    // nothing open.
    void beginObject();
    void endObject();
    void beginArray(std::string_view key);
    void endArray();
    void key(std::string_view key);
    void value(std::string_view utf8);
    void value(int number);
    // A member with a text, left out when the text is empty.
    void member(std::string_view key, std::string_view utf8);
    void member(std::string_view key, const korr::String& text);
    void member(std::string_view key, int number);

    // The file form: flushes the text and renames the file over the target
    // (WinApiException on failure). Nothing for a buffer.
    void commit();

    std::size_t depth() const { return depth_; }

    // "menu": the bar's menus, then the context-menu commands of the table.
    void writeMenus(const UiMenuSources& sources, const korr::HelpIdTable& table);
    // One object per menu item.
    void writeMenuItem(const wxMenuItem& item, const UiMenuSources& sources, bool inObjectMenu);
    // "helpIds": one object per entry, in key order.
    void writeHelpIds(const korr::HelpIdTable& table);
    // The window object, with its children below.
    void writeWindow(wxWindow& window);

    // The text between the quotes of a JSON string.
    static std::string escape(std::string_view utf8);
    // A help title as a command's label text: cut before its first tab, a
    // single "&" dropped and "&&" made one "&".
    static korr::String labelTextOf(const korr::String& title);
    // The undecorated name of the window's most derived class.
    static std::string typeName(const wxWindow& window);

private:
    void put(std::string_view text);
    void separate();
    void newLine();
    void open(char bracket);
    void close(char bracket);
    void writeRect(std::string_view key, int x, int y, int w, int h);

    std::string* buffer_ = nullptr;
    std::unique_ptr<korr::ReplacingFileStream> file_;
    std::string pending_;
    unsigned indent_;
    std::size_t depth_ = 0;
    // Whether the level at each depth holds an element yet; grows with the
    // depth, so a window tree of any depth fits.
    std::vector<bool> holds_;
    bool afterKey_ = false;
};

} // namespace txcore
