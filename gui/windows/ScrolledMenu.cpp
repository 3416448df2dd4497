#include "gui/windows/ScrolledMenu.h"

#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/DropDownPlacement.h"

#include <wx/dcbuffer.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <utility>

namespace korr::gui::wx {

namespace {

wxColour named(const char* name)
{
    ensureSystemColourSource();
    return SmartColour(name).toWxColour();
}

int vscrollWidth(const wxWindow* window)
{
    return wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, window);
}

} // namespace

ScrolledMenuHighlightColours scrolledMenuHighlightColours(bool darkTheme)
{
    if (darkTheme)
        return {wxColour(51, 51, 52, 230), wxColour(51, 51, 52, 210), wxColour(51, 51, 52, 210),
                wxColour(51, 51, 52, 230)};
    return {wxColour(199, 222, 249, 210), wxColour(234, 241, 249, 210),
            wxColour(229, 239, 249, 210), wxColour(118, 163, 219, 230)};
}

ScrolledMenu::ScrolledMenu(wxWindow* parent) : TransientFrame(parent, kStyle)
{
    panel_ = new ScrolledMenuPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel_, 1, wxEXPAND | wxALL, 1);
    SetSizer(sizer);
    SetBackgroundColour(named("ControlDark"));
    SetForegroundColour(named("ButtonText"));
}

void ScrolledMenu::addEntry(const String& label, const wxBitmap& icon,
                            std::function<void()> action)
{
    panel_->addEntry(ScrolledMenuEntry{label, icon, std::move(action)});
}

int ScrolledMenu::popupHeight() const
{
    const int rows = std::min<int>(kMaxVisibleEntries, static_cast<int>(panel_->entries().size()));
    return panel_->rowHeight() * rows + 2;
}

void ScrolledMenu::popupAt(const wxRect& anchor, int, int)
{
    const int width = panel_->preferredWidth();
    const int height = popupHeight();
    SetMinSize(wxSize(width, height));
    placeDropDown(this, height, anchor);
}

int ScrolledMenu::onFilteredMouse(wxMouseEvent& event)
{
    if (event.GetEventObject() != panel_)
        return -1;
    event.Skip(false);
    panel_->onMouse(event);
    return event.GetSkipped() ? -1 : 1;
}

int ScrolledMenu::onFilteredKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_TAB) {
        dismiss();
        return -1;
    }
    panel_->onKey(event);
    return 1;
}

int ScrolledMenu::onFilteredKeyUp(wxKeyEvent&)
{
    return 1;
}

ScrolledMenuPanel::ScrolledMenuPanel(ScrolledMenu* menu) : menu_(menu)
{
    create(menu, wxVSCROLL | wxBORDER_NONE | wxWANTS_CHARS, "panel");
    rowHeight_ = 24 * dpiPercent(this) / 100;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ScrolledMenuPanel::onPaint, this);
    Bind(wxEVT_SIZE, &ScrolledMenuPanel::onSize, this);
    SetScrollRate(1, rowHeight_);
    SetBackgroundColour(named("ButtonFace"));
    SetForegroundColour(named("ButtonText"));
}

void ScrolledMenuPanel::addEntry(ScrolledMenuEntry entry)
{
    entries_.push_back(std::move(entry));
    updateVirtualSize();
}

void ScrolledMenuPanel::updateVirtualSize()
{
    SetVirtualSize(std::max(0, GetClientSize().x - vscrollWidth(this)),
                   static_cast<int>(entries_.size()) * rowHeight_);
}

void ScrolledMenuPanel::onSize(wxSizeEvent& event)
{
    event.Skip();
    updateVirtualSize();
}

int ScrolledMenuPanel::preferredWidth() const
{
    const int dpi = dpiPercent(this);
    int width = dpi * 268 / 100;
    for (const ScrolledMenuEntry& entry : entries_)
        width = std::max(width, GetTextExtent(entry.label).x + vscrollWidth(this) + dpi * 42 / 100);
    return width;
}

int ScrolledMenuPanel::iconColumn() const
{
    return dpiPercent(this) * 30 / 100;
}

int ScrolledMenuPanel::hitTest(const wxPoint& point) const
{
    int unitX = 0, unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    const int offset = GetViewStart().y * unitY;
    const int y = point.y + offset;
    if (y < 0)
        return -1;
    const int row = y / rowHeight_;
    return row < static_cast<int>(entries_.size()) ? row : -1;
}

void ScrolledMenuPanel::activate(int index)
{
    if (index < 0 || index >= static_cast<int>(entries_.size()) || !entries_[index].action)
        return;
    // The action may reach the menu; a copy keeps it alive while it runs.
    const std::function<void()> action = entries_[index].action;
    GuardedPtr<ScrolledMenu> menu(menu_);
    action();
    if (menu)
        menu->dismiss();
}

void ScrolledMenuPanel::setHot(int index)
{
    if (index != hot_) {
        hot_ = index;
        highlight(index);
    }
    if (index >= 0)
        current_ = index;
}

void ScrolledMenuPanel::highlight(int index)
{
    if (index == highlighted_)
        return;
    highlighted_ = index;
    if (index >= 0)
        updateHighlightBitmap();
    Refresh();
}

void ScrolledMenuPanel::setCurrent(int index)
{
    current_ = index;
    highlight(index);
    if (index < 0)
        return;
    const int unit = rowHeight_;
    const int viewTop = GetViewStart().y; // in rows
    const int visibleRows = std::max(1, GetClientSize().y / unit);
    if (index < viewTop)
        Scroll(-1, index);
    else if (index >= viewTop + visibleRows)
        Scroll(-1, index - visibleRows + 1);
}

void ScrolledMenuPanel::moveTo(int index)
{
    const int last = static_cast<int>(entries_.size()) - 1;
    if (last < 0)
        return;
    setCurrent(std::clamp(index, 0, last));
}

void ScrolledMenuPanel::onKey(wxKeyEvent& event)
{
    const int page = std::max(1, GetClientSize().y / rowHeight_);
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (highlighted_ >= 0)
            activate(highlighted_);
        break;
    case WXK_HOME: moveTo(0); break;
    case WXK_END: moveTo(static_cast<int>(entries_.size()) - 1); break;
    case WXK_UP: moveTo(current_ - 1); break;
    case WXK_DOWN: moveTo(current_ + 1); break;
    case WXK_PAGEUP: moveTo(current_ - page); break;
    case WXK_PAGEDOWN: moveTo(current_ + page); break;
    default: event.Skip(); break;
    }
}

void ScrolledMenuPanel::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION) {
        const int index = hitTest(event.GetPosition());
        setHot(index);
        if (index != pressed_)
            pressed_ = -1;
    } else if (type == wxEVT_LEAVE_WINDOW) {
        setHot(-1);
    } else if (type == wxEVT_LEFT_DOWN) {
        pressed_ = hitTest(event.GetPosition());
        setHot(pressed_);
    } else if (type == wxEVT_LEFT_UP) {
        // Only a release on the entry that was pressed runs it.
        const int pressed = std::exchange(pressed_, -1);
        if (pressed >= 0 && hitTest(event.GetPosition()) == pressed)
            activate(pressed);
    } else {
        event.Skip();
    }
}

void ScrolledMenuPanel::updateHighlightBitmap()
{
    const wxSize size(GetClientSize().x - 4, rowHeight_ - 3);
    if (size.x <= 0 || size.y <= 0)
        return;
    if (highlightBitmap_.IsOk() && highlightBitmap_.GetSize() == size)
        return;
    wxBitmap bitmap(size, 32);
    {
        wxMemoryDC dc(bitmap);
        const wxColour background = named("Menu");
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        // The separator lines at the same window x as on the rows (the
        // picture sits at x = 2).
        const int g = iconColumn();
        dc.SetPen(wxPen(mixColours(named("Menu"), named("ButtonShadow"), 0.25)));
        dc.DrawLine(g - 2, 0, g - 2, size.y);
        dc.SetPen(wxPen(named("ButtonHighlight")));
        dc.DrawLine(g - 1, 0, g - 1, size.y);

        const ScrolledMenuHighlightColours colours = scrolledMenuHighlightColours(isDarkTheme());
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc) {
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            const double w = size.x, h = size.y;
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(gc->CreateLinearGradientBrush(0, 2, 0, h - 2, colours.c, colours.a));
            gc->DrawRectangle(2, 2, w - 4, h - 4);
            gc->SetBrush(*wxTRANSPARENT_BRUSH);
            wxGraphicsPenInfo inner;
            inner.Width(1).LinearGradient(0, 1.5, 0, h - 1.5, colours.b, colours.c);
            gc->SetPen(gc->CreatePen(inner));
            gc->DrawRoundedRectangle(1.5, 1.5, w - 3, h - 3, 1);
            gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(colours.outline, 1)));
            gc->DrawRoundedRectangle(0.5, 0.5, w - 1, h - 1, 2);
        }
    }
    highlightBitmap_ = bitmap;
}

void ScrolledMenuPanel::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DoPrepareDC(dc);
    const wxColour background = named("Menu");
    const wxColour dark = mixColours(background, named("ButtonShadow"), 0.25);
    const wxColour light = named("ButtonHighlight");
    const int g = iconColumn();
    const int width = GetClientSize().x;
    dc.SetBackground(wxBrush(background));
    dc.SetBrush(wxBrush(background));
    dc.SetTextForeground(named("MenuText"));
    dc.SetFont(GetFont());
    const int textHeight = dc.GetTextExtent("A").y;
    const auto separators = [&](int top, int bottom) {
        dc.SetPen(wxPen(dark));
        dc.DrawLine(g, top, g, bottom);
        dc.SetPen(wxPen(light));
        dc.DrawLine(g + 1, top, g + 1, bottom);
    };
    const int count = static_cast<int>(entries_.size());
    for (int i = 0; i < count; ++i) {
        const ScrolledMenuEntry& entry = entries_[i];
        const int top = i * rowHeight_;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, top, width + 2, rowHeight_);
        separators(top, top + rowHeight_);
        if (i == highlighted_ && highlightBitmap_.IsOk())
            dc.DrawBitmap(highlightBitmap_, 2, top + 1, true);
        if (entry.icon.IsOk())
            dc.DrawBitmap(entry.icon, (g - entry.icon.GetWidth()) / 2 + 1,
                          top + (rowHeight_ - entry.icon.GetHeight()) / 2, true);
        dc.DrawText(entry.label, g + 8, top + (rowHeight_ - textHeight) / 2);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, count * rowHeight_, width + 2, rowHeight_);
    separators(0, std::max(count + 1, GetClientSize().y / rowHeight_ + 1) * rowHeight_);
}

} // namespace korr::gui::wx
