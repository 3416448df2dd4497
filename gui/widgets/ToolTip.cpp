#include "gui/widgets/ToolTip.h"

#include "core/foundation/xml/XmlText.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/HtmlView.h"

#include <algorithm>
#include <wx/display.h>
#include <wx/html/htmlcell.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/tokenzr.h>

namespace korr::gui::wx {

String toolTipPage(const String& text)
{
    if (text.StartsWith("<!--html-->"))
        return text;
    String page;
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    bool first = true;
    while (lines.HasMoreTokens()) {
        if (!first)
            page += "<br/>";
        first = false;
        page += XmlWriterOptions::escape(String(lines.GetNextToken()), true, false);
    }
    return page;
}

wxSize toolTipBestSize(int dpiPercent, const std::function<wxSize(int width)>& layout)
{
    static constexpr int kWidths[] = {200, 300, 400, 500};
    const int maxHeight = 400 * dpiPercent / 100;
    wxSize best(0, 0);
    for (int width : kWidths) {
        const wxSize content = layout(width * dpiPercent / 100);
        best = wxSize(content.x + 10 * dpiPercent / 100, content.y);
        if (content.y <= maxHeight)
            break;
    }
    return best;
}

wxRect toolTipPlacement(const ToolTipPlacementInput& in)
{
    const int top = in.window.y;
    const int lastRow = in.window.GetBottom();
    const int roomAbove = top;
    const int roomBelow = in.workArea.height - lastRow;

    wxRect tip;
    tip.width = std::max(in.best.x, 64 * in.dpiPercent / 100);
    tip.height = std::min(in.best.y, std::max(roomAbove, roomBelow));

    const int workRight = in.workArea.x + in.workArea.width;
    tip.x = in.mouse.x;
    if (tip.x + tip.width > workRight)
        tip.x = workRight - tip.width;
    tip.x = std::max(tip.x, in.workArea.x);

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
    html_ = new HtmlView(this, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_NEVER);
    const wxColour page = systemColour(wxSYS_COLOUR_WINDOW);
    SetBackgroundColour(page);
    html_->SetBackgroundColour(page);
    html_->SetBorders(0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(html_, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    opacity_ = kOpacity;
    if (CanSetTransparent())
        SetTransparent(static_cast<wxByte>(kOpacity));
}

ToolTip::~ToolTip() = default;

void ToolTip::setText(const String& text)
{
    bestSize_ = wxSize(0, 0);
    text_ = text;
    html_->SetPage(toolTipPage(text));
}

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
    wxHtmlContainerCell* cell = html_->GetInternalRepresentation();
    bestSize_ = toolTipBestSize(dpiPercent(this), [cell](int width) {
        if (!cell)
            return wxSize(0, 0);
        cell->Layout(width);
        return wxSize(cell->GetMaxTotalWidth(), cell->GetHeight());
    });
    return bestSize_;
}

void ToolTip::place(wxWindow* window, int x, int y)
{
    if (!window)
        return;
    ToolTipPlacementInput in;
    in.window = window->GetScreenRect();
    in.mouse = wxPoint(x, y);
    in.best = bestSize();
    const int display = wxDisplay::GetFromPoint(in.mouse);
    in.workArea = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    in.dpiPercent = dpiPercent(this);
    in.charHeight = html_->GetCharHeight();
    SetSize(toolTipPlacement(in));
    if (IsShown()) {
        Layout();
        Refresh();
    }
}

void ToolTip::showAt(wxWindow* window, int x, int y)
{
    if (!window)
        return;
    shownFor_ = window;
    setText(String(window->GetToolTipText()));
    place(window, x, y);
    Show(true);
    Layout();
    Refresh();
}

} // namespace korr::gui::wx
