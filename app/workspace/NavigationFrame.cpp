/*
 * Shows a keyboard-driven chooser of tool windows and of the windows on each page, and brings up
 * the entry picked. The constructor sorts the entries, builds one list for the tools and one per
 * page, finds where the focus was and takes the first step. From then on an application-wide event
 * filter feeds keys to handleKey, which moves the selection or ends in activate or dismiss. Both
 * close through closeOnce, so the frame goes once however many triggers arrive. The rows on screen
 * mirror the entries in target_, so the two must keep the same order.
 */
#include "app/workspace/NavigationFrame.h"

#include <algorithm>
#include <wx/app.h>
#include <wx/dc.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace txcore {

namespace {

constexpr int kColumnWidth = 120;

// The window, or a window that contains it, among the entries; -1 when none.
int entryHolding(const std::vector<NavigationEntry>& entries, wxWindow* focused, int first)
{
    // `first` is the row of entry 0: 0 for the tools, 1 for a page, whose row 0 is its title. The
    // third window of a page therefore gives row 3. A null `focused` matches nothing.
    for (int i = 0; i < int(entries.size()); ++i) {
        wxWindow* window = entries[std::size_t(i)].window.get();
        if (!window)
            continue;
        for (wxWindow* w = focused; w; w = w->GetParent())
            if (w == window)
                return i + first;
    }
    return -1;
}

} // namespace

NavigationList::NavigationList(wxWindow* parent, bool boldFirst)
    : wxVListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN),
      boldFirst_(boldFirst)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
}

void NavigationList::append(const korr::String& text)
{
    items_.push_back(text);
    // The count is raised after the text is stored, since the list box asks for the size and
    // drawing of rows below the count, and both index items_.
    SetItemCount(items_.size());
}

wxFont NavigationList::fontOf(std::size_t row) const
{
    // Measuring and drawing both take their font here, so a bold row is measured in bold and its
    // text is not cut.
    wxFont font = GetFont();
    if (isBold(row))
        font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

wxSize NavigationList::rowSize(std::size_t row) const
{
    int width = 0;
    int height = 0;
    const wxFont font = fontOf(row);
    GetTextExtent(items_[row], &width, &height, nullptr, nullptr, &font);
    // Padding counts on both sides; the extra height is shared above and below by the centring in
    // OnDrawItem.
    return wxSize(width + 2 * padding(), height + FromDIP(6));
}

void NavigationList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t row) const
{
    dc.SetFont(fontOf(row));
    dc.SetTextForeground(wxSystemSettings::GetColour(IsSelected(row) ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                     : wxSYS_COLOUR_LISTBOXTEXT));
    // The height is that of the font just set, so SetFont has to come first.
    const int height = dc.GetCharHeight();
    dc.DrawText(items_[row], rect.x + padding(), rect.y + (rect.height - height) / 2);
}

wxCoord NavigationList::OnMeasureItem(size_t row) const
{
    return rowSize(row).y;
}

void orderNavigationEntries(std::vector<NavigationEntry>& entries)
{
    // Entries without a window come first, by caption; those with one follow by rising activation.
    // For example B (no window), x (activation 7), A (no window), y (activation 3) becomes A, B,
    // y, x. Equal entries keep their given order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const NavigationEntry& a, const NavigationEntry& b) {
                         const bool aWindow = a.window.get() != nullptr;
                         const bool bWindow = b.window.get() != nullptr;
                         if (aWindow != bWindow)
                             return !aWindow;
                         if (!aWindow)
                             return a.caption < b.caption;
                         return a.activation < b.activation;
                     });
}

// Puts `now` into the order of `before`, matching by caption: entries that are gone drop out and
// new ones go to the end. Before A, B, C and now C, D, A gives A, C, D.
std::vector<NavigationEntry> keepNavigationOrder(const std::vector<NavigationEntry>& before,
                                                 std::vector<NavigationEntry> now)
{
    std::vector<NavigationEntry> ordered;
    // Marks entries already moved from, which must not be compared or moved again. It also pairs
    // duplicate captions one to one, in order.
    std::vector<bool> taken(now.size(), false);
    for (const NavigationEntry& old : before)
        for (std::size_t i = 0; i < now.size(); ++i)
            if (!taken[i] && now[i].caption == old.caption) {
                taken[i] = true;
                ordered.push_back(std::move(now[i]));
                break;
            }
    for (std::size_t i = 0; i < now.size(); ++i)
        if (!taken[i])
            ordered.push_back(std::move(now[i]));
    return ordered;
}

int navigationPageWidth(int tabs, int displayWidth)
{
    // Whole columns only: a display 1000 wide leaves 970, which holds 8 columns or 960. Three tabs
    // then give 360, and no tabs still give one column, 120.
    const int widest = (displayWidth - 30) / kColumnWidth * kColumnWidth;
    return std::max(kColumnWidth, std::min(tabs * kColumnWidth, widest));
}

int navigationStep(int row, int step, int length)
{
    if (length <= 0)
        return -1;
    // Stepping passes over row 0, the title, unless it is the only row. With length 5, going back
    // from row 1 gives 0, then 5, cut to 4, the last row; going forward from row 4 also ends at 4.
    // From row 0, back gives -1, then 6, cut to 4.
    int next = (row + step) % length;
    if (next < 1)
        next = length - next;
    return std::min(next, length - 1);
}

// Keys and clicks anywhere in the program while the navigator is open.
class NavigationFrame::Filter : public wxEventFilter
{
public:
    // The filter registers itself for the whole program, so its lifetime is exactly the time keys
    // are caught.
    explicit Filter(NavigationFrame& frame) : frame_(frame) { wxEvtHandler::AddFilter(this); }
    ~Filter() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP) {
            // Event_Processed keeps a key the navigator used from the window that has the focus;
            // other keys go on as usual.
            const auto& key = static_cast<wxKeyEvent&>(event);
            return frame_.handleKey(key.GetKeyCode(), key.GetModifiers(), type == wxEVT_KEY_UP)
                       ? Event_Processed
                       : Event_Skip;
        }
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN) {
            // A click outside closes the navigator but is not consumed, so it still reaches what
            // was clicked.
            if (!frame_.GetScreenRect().Contains(wxGetMousePosition()))
                frame_.dismiss();
        }
        // The focus going elsewhere once the navigator had it.
        if (type == wxEVT_SET_FOCUS && frame_.wasActive_) {
            // Focus events may come from objects that are not windows; the cast gives null for
            // those and they are ignored.
            auto* focused = dynamic_cast<wxWindow*>(event.GetEventObject());
            if (focused && !frame_.ownsWindow(focused))
                frame_.dismiss();
        }
        return Event_Skip;
    }

private:
    NavigationFrame& frame_;
};

NavigationFrame::NavigationFrame(wxWindow* mainFrame, wxWindow* focused, NavigationTarget target)
    : wxFrame(mainFrame, wxID_ANY, korr::translate(korr::String("Navigate")), wxDefaultPosition,
              wxDefaultSize,
              wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT),
      target_(std::move(target))
{
    // Sorted before the lists are filled, because a row number is later used as an index into
    // these vectors: tool row r is tools[r], page row r is windows[r - 1].
    orderNavigationEntries(target_.tools);
    for (NavigationColumn& column : target_.pages)
        orderNavigationEntries(column.windows);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto* tools = new wxBoxSizer(wxVERTICAL);
    auto* label = new wxStaticText(this, wxID_ANY, korr::translate(korr::String("Tool Windows")));
    wxFont bold = label->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    label->SetFont(bold);
    tools->Add(label, 0, wxALL, 5);
    toolList_ = new NavigationList(this, false);
    for (const NavigationEntry& entry : target_.tools)
        toolList_->append(entry.caption);
    tools->Add(toolList_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    sizer->Add(tools, 0, wxEXPAND);
    // The page columns, in a window that scrolls across when they are wider
    // than the display allows.
    auto* area = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxHSCROLL | wxBORDER_NONE);
    area->SetBackgroundColour(GetBackgroundColour());
    pageArea_ = area;
    auto* pages = new wxBoxSizer(wxHORIZONTAL);
    for (const NavigationColumn& page : target_.pages) {
        auto* list = new NavigationList(area, true);
        list->append(page.title);
        for (const NavigationEntry& entry : page.windows)
            list->append(entry.caption);
        pages->Add(list, 0, wxEXPAND);
        columns_.push_back(list);
    }
    area->SetSizer(pages);
    sizer->Add(area, 1, wxEXPAND | wxALL, 5);
    // Every list as tall as the longest needs, each as wide as its widest
    // row (at least a column's width), so that none cuts a row.
    std::vector<NavigationList*> lists = columns_;
    // The tool list joins the measuring, so it gets the same height and the same minimum width as
    // the page lists.
    lists.push_back(toolList_);
    int tallest = 0;
    for (NavigationList* list : lists) {
        int height = 0;
        for (std::size_t row = 0; row < list->count(); ++row)
            height += list->rowSize(row).y;
        tallest = std::max(tallest, height);
    }
    // The minimum size covers the whole window, border included, so the border is added to the row
    // sizes. All the lists have the same border style, so one measurement serves them all.
    const wxSize frame = toolList_->GetWindowBorderSize();
    for (NavigationList* list : lists) {
        int width = kColumnWidth;
        for (std::size_t row = 0; row < list->count(); ++row)
            width = std::max(width, list->rowSize(row).x);
        list->SetMinSize(wxSize(width + frame.x, tallest + frame.y));
    }
    const int display = mainFrame ? wxDisplay::GetFromWindow(mainFrame) : 0;
    // Falls back to the first display when there is no main frame or it lies on none.
    const wxRect work = wxDisplay(display == wxNOT_FOUND ? 0 : unsigned(display)).GetClientArea();
    // The page lists' width: what they need, at least the tabs' columns,
    // at most what the display allows; a scroll bar below when cut.
    const wxSize needed = pages->CalcMin();
    const int cap = navigationPageWidth(int(target_.pages.size()), work.width);
    // Three pages whose lists need 500 on a display 1000 wide are shown 360 wide, so the area
    // scrolls and its height grows by the scroll bar.
    const int shown = std::max({std::min(needed.x, cap),
                                std::min(cap, int(columns_.size()) * kColumnWidth), kColumnWidth});
    area->SetVirtualSize(needed);
    area->SetScrollRate(FromDIP(10), 0);
    area->SetMinSize(wxSize(
        shown,
        needed.y + (needed.x > shown ? wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, area) : 0)));
    SetSizerAndFit(sizer);
    if (mainFrame)
        CentreOnParent();
    wxRect rect = GetRect();
    // std::clamp needs its upper bound not below the lower one; the inner max ensures that when
    // the frame is larger than the work area, which then puts its left edge at the work area's.
    rect.x = std::clamp(rect.x, work.x, std::max(work.x, work.GetRight() - rect.width));
    rect.y = std::clamp(rect.y, work.y, std::max(work.y, work.GetBottom() - rect.height));
    SetPosition(rect.GetPosition());

    // Where the focus was.
    toolRow_ = entryHolding(target_.tools, focused, 0);
    if (toolRow_ >= 0) {
        inTools_ = true;
    } else {
        for (int c = 0; c < int(target_.pages.size()) && column_ < 0; ++c) {
            const int r = entryHolding(target_.pages[std::size_t(c)].windows, focused, 1);
            if (r >= 0) {
                column_ = c;
                row_ = r;
            }
        }
        // With the focus in no entry, the tools are used only if there are no pages; otherwise
        // column_ stays negative and the first step picks the first page's title.
        inTools_ = column_ < 0 && !target_.tools.empty() && target_.pages.empty();
    }
    preferredRow_ = row_;
    // Losing the activation it once had closes it.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive())
            wasActive_ = true;
        else if (wasActive_)
            dismiss();
    });
    // Installed after the activation handler and before Show, so that neither the first activation
    // nor an early key is missed.
    filter_ = std::make_unique<Filter>(*this);
    Show();
    Raise();
    (inTools_ ? static_cast<wxWindow*>(toolList_)
              : (columns_.empty() ? static_cast<wxWindow*>(this)
                                  : columns_[std::size_t(std::max(column_, 0))]))
        ->SetFocus();
    // Opening already moves one on from where the focus was: focus in tool row 2 of 5 selects row
    // 3.
    step(+1);
}

NavigationFrame::~NavigationFrame()
{
    // Unregisters the filter before the other members and the frame's base are torn down, as
    // events raised meanwhile would still reach this object.
    filter_.reset();
}

// Counts the title row, so a page with three windows has length 4. A column out of range has
// length 0.
int NavigationFrame::columnLength(int column) const
{
    if (column < 0 || column >= int(target_.pages.size()))
        return 0;
    return int(target_.pages[std::size_t(column)].windows.size()) + 1;
}

void NavigationFrame::step(int direction)
{
    if (inTools_) {
        const int count = int(target_.tools.size());
        // Tools stop at either end, unlike page columns, where going back from the first window
        // leads to the last.
        if (count == 0)
            return;
        if (toolRow_ < 0)
            toolRow_ = direction > 0 ? 0 : count - 1;
        else
            toolRow_ = std::clamp(toolRow_ + direction, 0, count - 1);
    } else {
        if (target_.pages.empty())
            return;
        if (column_ < 0) {
            column_ = 0;
            row_ = direction > 0 ? 0 : columnLength(0) - 1;
        } else {
            row_ = navigationStep(row_, direction, columnLength(column_));
        }
        // Remembers the row reached by stepping. Left and Right read it but leave it alone: from
        // row 5, a column of length 3 selects row 2, and a longer one after it returns to row 5.
        preferredRow_ = row_;
    }
    showSelection();
}

void NavigationFrame::switchLists()
{
    // The position on the side being left is kept, so switching back returns to it; a side not yet
    // visited starts at row 0.
    inTools_ = !inTools_;
    if (inTools_ && toolRow_ < 0 && !target_.tools.empty())
        toolRow_ = 0;
    if (!inTools_ && column_ < 0 && !target_.pages.empty()) {
        column_ = 0;
        row_ = 0;
        preferredRow_ = 0;
    }
    showSelection();
}

void NavigationFrame::showSelection()
{
    if (toolList_) {
        if (inTools_ && toolRow_ >= 0) {
            toolList_->SetSelection(toolRow_);
            // Giving a list the focus raises a focus event that the filter sees; as the list
            // belongs to this frame, ownsWindow keeps it from closing.
            toolList_->SetFocus();
        } else if (toolList_->GetSelection() != wxNOT_FOUND) {
            toolList_->SetSelection(wxNOT_FOUND);
        }
    }
    for (int c = 0; c < int(columns_.size()); ++c) {
        NavigationList* list = columns_[std::size_t(c)];
        if (!inTools_ && c == column_ && row_ >= 0) {
            list->SetSelection(row_);
            list->SetFocus();
        } else if (list->GetSelection() != wxNOT_FOUND) {
            list->SetSelection(wxNOT_FOUND);
        }
    }
}

// True means the key was used and goes no further. Once closing has begun, keys pass through,
// although the filter is still installed.
bool NavigationFrame::handleKey(int keyCode, int modifiers, bool up)
{
    if (closing_)
        return false;
    if (up) {
        // Letting go of Ctrl makes the choice, so the user holds it while stepping. On macOS the
        // two codes are different keys, Command and Control.
        if (keyCode == WXK_CONTROL || keyCode == WXK_RAW_CONTROL) {
            activate();
            return true;
        }
        return false;
    }
    switch (keyCode) {
    case WXK_ESCAPE:
        dismiss();
        return true;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        activate();
        return true;
    case WXK_TAB:
        if (modifiers & wxMOD_ALT)
            switchLists();
        else
            step((modifiers & wxMOD_SHIFT) ? -1 : +1);
        return true;
    case WXK_UP:
    case WXK_DOWN:
        step(keyCode == WXK_DOWN ? +1 : -1);
        return true;
    case WXK_LEFT:
        // Left from the first column, or from no column yet, crosses to the tools; Right from the
        // tools crosses back.
        if (!inTools_ && column_ <= 0) {
            switchLists();
        } else if (!inTools_) {
            --column_;
            // The column entered may be shorter than the preferred row, so the row is cut to its
            // last one. The title guarantees at least one row.
            row_ = std::min(std::max(preferredRow_, 0), columnLength(column_) - 1);
            showSelection();
        }
        return true;
    case WXK_RIGHT:
        if (inTools_) {
            switchLists();
        } else if (column_ + 1 < int(columns_.size())) {
            ++column_;
            // From column_ -1 this enters column 0. In the last column Right changes nothing but
            // is still consumed.
            row_ = std::min(std::max(preferredRow_, 0), columnLength(column_) - 1);
            showSelection();
        }
        return true;
    default:
        return false;
    }
}

void NavigationFrame::activate()
{
    if (closing_)
        return;
    // The choice first: showing it may move the focus and activation.
    const bool tools = inTools_;
    wxWindow* tool = nullptr;
    if (tools && toolRow_ >= 0 && toolRow_ < int(target_.tools.size()))
        tool = target_.tools[std::size_t(toolRow_)].window.get();
    const int column = column_;
    wxWindow* window = nullptr;
    if (!tools && column >= 0 && column < int(target_.pages.size())) {
        // The caption chosen, found again in the column listed after its
        // page was loaded.
        const auto& before = target_.pages[std::size_t(column)].windows;
        // Copied by value, since reloadColumn replaces the vector that `before` refers to. Row 3
        // takes the caption of before[2].
        const korr::String chosen = row_ >= 1 && row_ - 1 < int(before.size())
                                        ? before[std::size_t(row_ - 1)].caption
                                        : korr::String();
        const bool titleChosen = row_ < 1;
        reloadColumn(column);
        // With the title chosen, or the caption no longer found with a window, `window` stays null
        // and showPage gets the page alone. Among equal captions the first with a window wins.
        if (!titleChosen)
            for (const NavigationEntry& entry : target_.pages[std::size_t(column)].windows)
                if (entry.caption == chosen && entry.window) {
                    window = entry.window.get();
                    break;
                }
    }
    // A copy, so that nothing after closeOnce reads a member and the callbacks hold even if the
    // frame is deleted while they run.
    const NavigationTarget target = target_;
    closeOnce();
    if (tools && tool && target.showTool)
        target.showTool(tool);
    else if (!tools && column >= 0 && target.showPage)
        target.showPage(column, window);
}

// Fetches a page's windows on demand. A page loaded with windows is not fetched again, but one
// that came back empty is. The list on screen is not refilled, so its rows may no longer match
// afterwards; activate closes the frame right after.
void NavigationFrame::reloadColumn(int column)
{
    NavigationColumn& page = target_.pages[std::size_t(column)];
    if ((page.loaded && !page.windows.empty()) || !target_.loadPage)
        return;
    page.windows = keepNavigationOrder(page.windows, target_.loadPage(column));
    page.loaded = true;
}

bool NavigationFrame::ownsWindow(wxWindow* window) const
{
    // The frame itself counts as its own, and so does any window below it; null does not.
    for (wxWindow* w = window; w; w = w->GetParent())
        if (w == this)
            return true;
    return false;
}

// Closes without calling showTool or showPage, so nothing is chosen.
void NavigationFrame::dismiss()
{
    closeOnce();
}

void NavigationFrame::closeOnce()
{
    if (closing_)
        return;
    // Set before Hide, because hiding can take the activation away and lead back here through
    // dismiss.
    closing_ = true;
    // The filter stays until the frame goes: this may run inside it.
    Hide();
    // wxWidgets puts off deleting a frame until pending events are handled, so callers such as
    // handleKey can still return through it.
    Destroy();
}

} // namespace txcore
