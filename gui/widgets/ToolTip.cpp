/*
 * Shows a window's tip text as an HTML page in a frame sized to its content and placed near the
 * pointer. showAt sets the text, which toolTipPage turns into a page, and place then asks bestSize
 * for a size and toolTipPlacement for the rectangle. bestSize tries several widths through
 * sizeForWidth and keeps the result until setText or setHtml clears it. The free functions do the
 * text and size arithmetic without a tip window.
 */
#include "gui/widgets/ToolTip.h"

#include "core/foundation/xml/XmlText.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/HtmlPage.h"
#include "gui/widgets/HtmlView.h"
#include "platform/inputshape/InputShape.h"

#include <algorithm>
#include <wx/display.h>
#include <wx/event.h>
#include <wx/html/htmlcell.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/tokenzr.h>

namespace korr::gui::wx {

String toolTipBody(const String& text)
{
    if (ToolTip::isHtmlText(text))
        return text;
    String page;
    // RET_EMPTY_ALL keeps blank lines, which the default mode would drop for a newline delimiter:
    // "a\n\nb" becomes "<p>a<br/><br/>b</p>".
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    bool first = true;
    while (lines.HasMoreTokens()) {
        if (!first)
            page += "<br/>";
        first = false;
        // Escaping goes line by line, so the break tags added between the lines stay markup.
        page += XmlWriterOptions::escape(String(lines.GetNextToken()), true, false);
    }
    return "<p>" + page + "</p>";
}

String toolTipPage(const String& text)
{
    HtmlPage page;
    page.body = toolTipBody(text);
    return page.html();
}

int toolTipPadding(int dpiPercent)
{
    return 5 * dpiPercent / 100;
}

wxSize toolTipSizeForWidth(int dpiPercent, int width, const ToolTipContent& content, int lineHeight)
{
    // Without a laid-out page the size is an estimate: the scaled width and one line of text plus
    // 8 pixels.
    if (!content.laidOut)
        return wxSize(width * dpiPercent / 100, lineHeight + 8);
    const int padding = 2 * toolTipPadding(dpiPercent);
    // maxWidth is the content's width without wrapping, so short text gets a narrow tip: at 100
    // percent, width 200, content 80 wide and 16 high gives 90 × 26.
    return wxSize(padding + std::min(content.width, content.maxWidth), padding + content.height);
}

wxSize toolTipBestSize(int dpiPercent, const std::function<wxSize(int width)>& sizeForWidth)
{
    static constexpr int kWidths[] = {200, 300, 400, 500};
    const int maxHeight = dpiPercent * 400 / 100;
    wxSize best(0, 0);
    // Narrowest first, so the first width whose height is within the limit wins. If none is, the
    // size for 500 stands, however tall.
    for (int width : kWidths) {
        best = sizeForWidth(width);
        if (best.y <= maxHeight)
            break;
    }
    return best;
}

wxRect toolTipPlacement(const ToolTipPlacementInput& in)
{
    // The rooms are measured inside the work area, which need not start at
    // the top of the screen (a panel above it, a display below another).
    const int top = in.window.y;
    // GetBottom is the window's last row, not the one after it: y 100 and height 20 give 119. A
    // tip placed below starts on that row.
    const int lastRow = in.window.GetBottom();
    const int roomAbove = top - in.workArea.y;
    const int roomBelow = in.workArea.y + in.workArea.height - lastRow;

    wxRect tip;
    tip.width = std::max(in.best.x, 64 * in.dpiPercent / 100);
    // Limited to the larger room; the choice of side for low windows below picks that same side,
    // and equal rooms mean below.
    tip.height = std::min(in.best.y, std::max(roomAbove, roomBelow));

    // The last column stays inside the area, one pixel off its edge when
    // the tip had to move.
    const int workRight = in.workArea.x + in.workArea.width;
    tip.x = in.mouse.x;
    // With the area ending at 1000, a tip 200 wide at x 900 moves to 799, and its last column is
    // 998.
    if (tip.x + tip.width - 1 > workRight - 1)
        tip.x = workRight - tip.width - 1;
    // Comes after the shift to the left, so a tip wider than the area starts at the area's left
    // edge.
    tip.x = std::max(tip.x, in.workArea.x);

    // A window clearly taller than a line of text gets the tip below the pointer, as its own edges
    // may be far from it.
    if (in.window.height > in.charHeight + 18)
        tip.y = in.mouse.y + 24 * in.dpiPercent / 100;
    else if (roomAbove > roomBelow)
        tip.y = top - tip.height;
    else
        tip.y = lastRow;
    return tip;
}

ToolTip::ToolTip(wxWindow* parent) : TransientFrame(parent, kStyle)
{
    // The frame owns this child window, and SetSizer below hands it the sizer; neither is deleted
    // here. takePageColour uses html_, so it can only be called once the view exists.
    html_ = new HtmlView(this, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_NEVER);
    takePageColour();
    html_->SetBorders(0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(html_, 1, wxEXPAND | wxALL, toolTipPadding(dpiPercent(this)));
    SetSizer(sizer);
    opacity_ = kOpacity;
    if (CanSetTransparent())
        SetTransparent(static_cast<wxByte>(kOpacity));
    // Transparent to the mouse: the pointer stays over the window the tip is
    // shown for, and leaving that window means leaving it, never stepping
    // onto the tip.
    passesInput_ = platform::setInputPassThrough(GetHandle());
}

ToolTip::~ToolTip() = default;

bool ToolTip::isHtmlText(const String& text)
{
    // The marker must be the very first characters; a leading space makes the text plain. It may
    // stay in the page, since it is an HTML comment.
    return text.StartsWith("<!--html-->");
}

void ToolTip::setText(const String& text)
{
    if (isHtmlText(text)) {
        setHtml(text);
        return;
    }
    // A zero size marks the cached best size as unknown, so the next bestSize measures the new
    // page.
    bestSize_ = wxSize(0, 0);
    text_ = text;
    html_->SetPage(toolTipPage(text));
}

void ToolTip::setHtml(const String& text)
{
    bestSize_ = wxSize(0, 0);
    text_ = text;
    HtmlPage page;
    page.body = text;
    html_->SetPage(page.html());
}

// Compares the raw text, not the page made from it; no window counts as empty text. A change
// replaces the page but neither resizes nor moves the tip, which is left to place.
bool ToolTip::refreshText(wxWindow* window)
{
    const String text = window ? String(window->GetToolTipText()) : String();
    if (text == text_)
        return false;
    setText(text);
    return true;
}

wxSize ToolTip::bestSize()
{
    if (bestSize_.x > 0 || bestSize_.y > 0)
        return bestSize_;
    bestSize_ =
        toolTipBestSize(dpiPercent(this), [this](int width) { return sizeForWidth(width); });
    return bestSize_;
}

wxSize ToolTip::sizeForWidth(int width)
{
    // Each try resizes html_ and lays its page out anew, so the view is left at the last width
    // tried until the sizer arranges it again.
    const int p = dpiPercent(this);
    html_->SetSize(width * p / 100, 24 * p / 100);
    ToolTipContent content;
    if (wxHtmlContainerCell* cell = html_->GetInternalRepresentation()) {
        cell->Layout(width * p / 100);
        content.laidOut = true;
        content.width = cell->GetWidth();
        content.maxWidth = cell->GetMaxTotalWidth();
        content.height = cell->GetHeight();
    }
    return toolTipSizeForWidth(p, width, content, html_->GetCharHeight());
}

// x and y are screen coordinates, as they are compared with the window's screen rectangle. The
// text must be set before, because the size comes from it.
void ToolTip::place(wxWindow* window, int x, int y)
{
    if (!window)
        return;
    ToolTipPlacementInput in;
    in.window = window->GetScreenRect();
    in.mouse = wxPoint(x, y);
    in.best = bestSize();
    const int display = wxDisplay::GetFromPoint(in.mouse);
    // A point on no display falls back to the first one.
    in.workArea = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    in.dpiPercent = dpiPercent(this);
    in.charHeight = html_->GetCharHeight();
    // The padding follows the DPI the tip is shown at.
    if (wxSizerItem* item = GetSizer() ? GetSizer()->GetItem(html_) : nullptr)
        item->SetBorder(toolTipPadding(in.dpiPercent));
    SetSize(toolTipPlacement(in));
    // Measuring may have resized html_, and setting an unchanged frame size need not arrange the
    // children again.
    if (IsShown()) {
        Layout();
        Refresh();
    }
}

int ToolTip::filterEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_KEY_DOWN && IsShown()) {
        // The cast relies on the event type tested just before. While the tip is hidden, keys go
        // straight to the base class.
        const int key = static_cast<wxKeyEvent&>(event).GetKeyCode();
        if (key == WXK_ESCAPE || key == WXK_CANCEL) {
            dismiss();
            return -1;
        }
    }
    return TransientFrame::filterEvent(event);
}

void ToolTip::takePageColour()
{
    const wxColour page = systemColour(wxSYS_COLOUR_WINDOW);
    SetBackgroundColour(page);
    html_->SetBackgroundColour(page);
}

void ToolTip::showAt(wxWindow* window, int x, int y)
{
    if (!window)
        return;
    shownFor_ = window;
    // The padding around the page shows the frame: both in the window
    // colour of the theme shown in, which may have changed since the tip was
    // made.
    takePageColour();
    setText(String(window->GetToolTipText()));
    // Placed before it is shown, so the tip does not appear at its former position first.
    place(window, x, y);
    Show(true);
    Layout();
    Refresh();
}

} // namespace korr::gui::wx
