#pragma once
// txcore::NavigationFrame: the window navigator, a keyboard-driven pop-up
// for switching between windows. Beside the label "Tool Windows" it lists
// the workspace's docked tool windows; in a frame titled "Navigate" it shows
// one column per work-page tab, the tab's title first, then the page's
// windows. Tab steps forward, Shift-Tab back, Alt-Tab (and Left in the
// first column, Right in the tool list) switches lists; releasing Control or
// pressing Enter brings the chosen window (or tab) forward and closes the
// navigator; Escape, a click outside it or its deactivation closes it
// without switching.
//
// The frame hands in what it lists and how a choice is shown
// (NavigationTarget); the navigator reads the lists once and does not
// follow later changes. The tool windows are listed in their activation
// order (stable, least recently activated first); a column lists its tab's
// title, then the captions stored in the layout of a page not loaded yet
// (by caption, without windows), then its windows in activation order.
// Choosing an entry of a column whose page is not loaded (or that lists
// nothing) loads the page first and lists it again, keeping the order of
// the entries listed before (matched by caption), new ones after.
//
// The page lists are at least the number of tabs times 120 pixels wide, but
// no wider than the display less 30 pixels in whole columns
// (navigationPageWidth), and scroll across beyond that. Focus moving to a
// window outside the navigator closes it as its deactivation does. Closing
// destroys it. Main thread only.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/vlbox.h>
#include <wx/weakref.h>

class wxWindow;

namespace txcore {

struct NavigationEntry
{
    korr::String caption;
    // Null for a tab's title, a caption of a page not loaded, and a window
    // that is gone.
    wxWeakRef<wxWindow> window;
    // When the docked window was last activated (0: never).
    std::uint64_t activation = 0;
};

// One tab: its title and its page's windows; a page not loaded lists the
// captions stored in its layout.
struct NavigationColumn
{
    korr::String title;
    std::vector<NavigationEntry> windows;
    bool loaded = true;
};

// The order the navigator lists: entries without a window first, by
// caption, then those with one by activation; stable.
void orderNavigationEntries(std::vector<NavigationEntry>& entries);
// The entries of a column listed again: those listed before keep their
// order (matched by caption), new ones follow in their order.
std::vector<NavigationEntry> keepNavigationOrder(const std::vector<NavigationEntry>& before,
                                                 std::vector<NavigationEntry> now);
// The widest the page lists get for `tabs` tabs on a display `displayWidth`
// wide: tabs x 120, at most the display less 30 in whole 120s, never less
// than 120.
int navigationPageWidth(int tabs, int displayWidth);

struct NavigationTarget
{
    std::vector<NavigationEntry> tools;
    std::vector<NavigationColumn> pages;
    // Gives the tool window the focus and shows it in the workspace.
    std::function<void(wxWindow* tool)> showTool;
    // Makes the column's tab current and raises the window (null: the tab
    // alone).
    std::function<void(int column, wxWindow* window)> showPage;
    // Loads the column's page when it is not loaded and lists its windows
    // (none: the column stays as it is).
    std::function<std::vector<NavigationEntry>(int column)> loadPage;
};

// One list of the navigator: captions in rows, the first in bold for a
// tab's title.
class NavigationList : public wxVListBox
{
public:
    NavigationList(wxWindow* parent, bool boldFirst);
    void append(const korr::String& text);
    std::size_t count() const { return items_.size(); }
    const korr::String& text(std::size_t row) const { return items_[row]; }
    bool isBold(std::size_t row) const { return boldFirst_ && row == 0; }
    // What a row needs: its text's width with the padding, and its height.
    wxSize rowSize(std::size_t row) const;
    // The padding left and right of a row's text.
    int padding() const { return FromDIP(4); }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const override;
    wxCoord OnMeasureItem(size_t row) const override;

private:
    wxFont fontOf(std::size_t row) const;

    std::vector<korr::String> items_;
    bool boldFirst_;
};

// The row a step (+1 or -1) moves to in a column of `length` entries, the
// title being row 0: the remainder of row + step by the length (the sign of
// the dividend), a result below 1 taken from the end; then held to the last
// entry.
int navigationStep(int row, int step, int length);

class NavigationFrame : public wxFrame
{
public:
    // Centred over `mainFrame` and shown; the selection starts at the
    // focused window's entry (in the tool list or in its page's column) and
    // then moves one step forward.
    NavigationFrame(wxWindow* mainFrame, wxWindow* focused, NavigationTarget target);
    ~NavigationFrame() override;
    NavigationFrame(const NavigationFrame&) = delete;
    NavigationFrame& operator=(const NavigationFrame&) = delete;

    // +1 or -1 in the list that has the selection.
    void step(int direction);
    // To the other list; a list without a selection selects its first row.
    void switchLists();
    // Shows the chosen window or tab, then closes.
    void activate();
    // Closes without switching.
    void dismiss();

    bool inToolList() const { return inTools_; }
    // The page list's column and row (the title is row 0); -1 without one.
    int column() const { return column_; }
    int row() const { return inTools_ ? toolRow_ : row_; }
    NavigationList* toolList() const { return toolList_; }
    const std::vector<NavigationList*>& columnLists() const { return columns_; }
    // The scrolled window that holds the page lists.
    wxWindow* pageArea() const { return pageArea_; }

    // A key as the navigator takes it (down, or up for Control's release);
    // true when it was the navigator's.
    bool handleKey(int keyCode, int modifiers, bool up);

private:
    class Filter;
    int columnLength(int column) const;
    void showSelection();
    void closeOnce();

    NavigationTarget target_;
    // The column listed again after loading its page.
    void reloadColumn(int column);
    bool ownsWindow(wxWindow* window) const;

    NavigationList* toolList_ = nullptr;
    wxWindow* pageArea_ = nullptr;
    std::vector<NavigationList*> columns_;
    bool inTools_ = false;
    int toolRow_ = -1;
    int column_ = -1;
    int row_ = -1;
    int preferredRow_ = -1;
    bool closing_ = false;
    bool wasActive_ = false;
    std::unique_ptr<Filter> filter_;
};

} // namespace txcore
