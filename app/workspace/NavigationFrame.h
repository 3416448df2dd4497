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
// follow later changes. Closing destroys it. Main thread only.
#include "core/foundation/base/String.h"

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
    // Null for a tab's title and for a window that is gone.
    wxWeakRef<wxWindow> window;
};

// One tab: its title and its page's windows.
struct NavigationColumn
{
    korr::String title;
    std::vector<NavigationEntry> windows;
};

struct NavigationTarget
{
    std::vector<NavigationEntry> tools;
    std::vector<NavigationColumn> pages;
    // Gives the tool window the focus and shows it in the workspace.
    std::function<void(wxWindow* tool)> showTool;
    // Makes the column's tab current and raises the window (null: the tab
    // alone).
    std::function<void(int column, wxWindow* window)> showPage;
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

    // A key as the navigator takes it (down, or up for Control's release);
    // true when it was the navigator's.
    bool handleKey(int keyCode, int modifiers, bool up);

private:
    class Filter;
    int columnLength(int column) const;
    void showSelection();
    void closeOnce();

    NavigationTarget target_;
    NavigationList* toolList_ = nullptr;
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
