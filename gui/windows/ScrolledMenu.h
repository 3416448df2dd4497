#pragma once
// korr::gui::wx::ScrolledMenu: a pop-up list of commands (label, optional
// icon, optional action) that scrolls once it has more than twelve entries.
// It is a transient frame: it never takes the focus, closes on a click
// outside, Escape or Tab, and is driven from the keyboard through the
// frame's filter hooks. ScrolledMenuPanel, its only child, paints the
// entries and keeps the keyboard position (current), the entry under the
// mouse (hot), the one drawn highlighted and the one the left button went
// down on (pressed); all start at -1.
//
// Choosing an entry with an action runs the action and dismisses the menu;
// an entry without action leaves the menu open. A press on one entry and a
// release on another runs nothing. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/ScrolledWindow.h"
#include "gui/widgets/TransientFrame.h"

#include <functional>
#include <vector>

#include <wx/bitmap.h>

namespace korr::gui::wx {

class ScrolledMenuPanel;

struct ScrolledMenuEntry
{
    String label;
    wxBitmap icon;
    std::function<void()> action;
};

// The four colours of the highlight: the gradient's bottom (a), the inner
// outline's top (b), the gradient's top and the inner outline's bottom (c),
// and the outer outline.
struct ScrolledMenuHighlightColours
{
    wxColour a, b, c, outline;
};
ScrolledMenuHighlightColours scrolledMenuHighlightColours(bool darkTheme);

class ScrolledMenu : public TransientFrame
{
public:
    // The most entries shown without scrolling.
    static constexpr int kMaxVisibleEntries = 12;
    static constexpr long kStyle = wxBORDER_NONE | kToolStyle; // 0x20000E

    explicit ScrolledMenu(wxWindow* parent);

    void addEntry(const String& label, const wxBitmap& icon, std::function<void()> action);
    // Sizes the frame (the panel's preferred width, min(12, entries) rows
    // plus the 1-pixel frame above and below) and places it as a drop-down
    // of the anchor (screen coordinates). The two numbers are not used.
    void popupAt(const wxRect& anchor, int = 0, int = 0);
    // The height popupAt gives.
    int popupHeight() const;

    ScrolledMenuPanel* panel() const { return panel_; }

    int onFilteredMouse(wxMouseEvent& event) override;
    int onFilteredKeyDown(wxKeyEvent& event) override;
    int onFilteredKeyUp(wxKeyEvent& event) override;

private:
    ScrolledMenuPanel* panel_ = nullptr;
};

class ScrolledMenuPanel : public ScrolledWindow
{
public:
    explicit ScrolledMenuPanel(ScrolledMenu* menu);

    virtual void onKey(wxKeyEvent& event);
    virtual void onMouse(wxMouseEvent& event);

    void addEntry(ScrolledMenuEntry entry);
    const std::vector<ScrolledMenuEntry>& entries() const { return entries_; }
    int rowHeight() const { return rowHeight_; }
    int preferredWidth() const;
    // Runs the entry's action and dismisses the menu; nothing for a missing
    // entry or one without action.
    void activate(int index);
    // The entry at a client point, or -1.
    int hitTest(const wxPoint& point) const;

    int current() const { return current_; }
    int hot() const { return hot_; }
    int highlighted() const { return highlighted_; }
    int pressed() const { return pressed_; }

    void setHot(int index);
    void highlight(int index);
    void setCurrent(int index);
    void moveTo(int index);

    // The cached picture of the highlight (invalid until an entry is
    // highlighted while the panel has a size).
    const wxBitmap& highlightBitmap() const { return highlightBitmap_; }

private:
    void updateVirtualSize();
    void updateHighlightBitmap();
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    int iconColumn() const;

    ScrolledMenu* menu_;
    std::vector<ScrolledMenuEntry> entries_;
    int rowHeight_ = 24;
    int current_ = -1;
    int hot_ = -1;
    int highlighted_ = -1;
    int pressed_ = -1;
    wxBitmap highlightBitmap_;
};

} // namespace korr::gui::wx
