#include "gui/windows/FileAddressBar.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/TextEdit.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>

namespace korr::gui::wx {

namespace {

constexpr int kCrumbsStart = FileAddressBar::iconWidth + FileAddressBar::rootArrowWidth;

wxColour arrowColour()
{
    return isDarkTheme() ? wxColour(241, 241, 241) : wxColour(0, 0, 0);
}

// A triangle pointing right (4 x 7: columns of 7, 5, 3 and 1 pixels) or
// down (7 x 4: rows of 7, 5, 3 and 1 pixels) with its top left at (x, y).
void drawArrow(wxDC& dc, int x, int y, bool down)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(arrowColour()));
    for (int i = 0; i < 4; ++i) {
        const int length = 7 - 2 * i;
        if (down)
            dc.DrawRectangle(x + i, y + i, length, 1);
        else
            dc.DrawRectangle(x + i, y + i, 1, length);
    }
}

void fillGradient(wxDC& dc, const wxRect& r, const wxColour& bottom, const wxColour& top)
{
    if (r.width > 0 && r.height > 0)
        dc.GradientFillLinear(r, bottom, top, wxNORTH);
}

// The hot or pressed look of a part: two vertical border lines and two
// layers of gradients, each colour mixed from the background by the larger
// of the two values (the active one when it is set).
void drawHighlight(wxDC& dc, const wxRect& rect, double hot, double active)
{
    if (hot == 0.0 && active == 0.0)
        return;
    const double factor = active != 0.0 ? active : hot;
    const bool dark = isDarkTheme();
    const wxColour base = dc.GetBackground().GetColour();
    auto mix = [&](int r, int g, int b) {
        return mixColours(base, dark ? wxColour(51, 51, 52) : wxColour(r, g, b), factor);
    };
    const wxColour border =
        mixColours(base, dark ? wxColour(105, 105, 114) : wxColour(60, 127, 177), factor);
    dc.SetPen(wxPen(border, 1));
    dc.DrawLine(rect.x, 0, rect.x, rect.height + 1);
    dc.DrawLine(rect.x + rect.width - 1, 0, rect.x + rect.width - 1, rect.height + 1);

    wxRect r = rect;
    r.Deflate(1, 0);
    const int h = r.height;
    wxRect lower(r.x, r.y + h / 2, r.width, h - h / 2);
    wxRect upper(r.x, r.y, r.width, h / 2);
    fillGradient(dc, lower, mix(232, 245, 252), mix(238, 249, 254));
    fillGradient(dc, upper, mix(245, 251, 254), mix(250, 253, 254));
    lower.Deflate(1, 0);
    upper.Deflate(1, 0);
    upper.y += 1;
    upper.height -= 1;
    lower.height -= 1;
    fillGradient(dc, lower, mix(166, 217, 244), mix(189, 230, 253));
    fillGradient(dc, upper, mix(215, 239, 252), mix(234, 246, 253));
}

} // namespace

FileAddressBar::FileAddressBar(wxWindow* parent)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxTAB_TRAVERSAL,
           "panel");
    edit_ = new TextEdit(this, String(), wxTE_PROCESS_ENTER | wxBORDER_NONE);
    edit_->Hide();
    edit_->returnPressed.connect(this, &FileAddressBar::onEditEntered);
}

void FileAddressBar::setPath(const ShellPath& path)
{
    applyPath(path);
    pathChanged(path_);
}

void FileAddressBar::applyPath(const ShellPath& path)
{
    path_ = path;
    std::vector<ShellPath> reversed;
    path.getBreadCrumbsReversed(reversed);
    crumbs_.clear();
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) {
        Crumb crumb;
        crumb.path = *it;
        crumb.name = it->node().displayName(shellNameInFolder);
        crumbs_.push_back(std::move(crumb));
    }
    hot_ = pressed_ = active_ = Part();
    measureCrumbs();
    Refresh();
    endEditing();
}

String FileAddressBar::addressText() const
{
    return crumbs_.empty() ? String() : path_.getDisplayPathAddressBar();
}

void FileAddressBar::layoutCrumbs(std::vector<Crumb>& crumbs, int width)
{
    const int limit = width - kCrumbsStart - dropButtonWidth;
    int edge = kCrumbsStart;
    bool fits = true;
    for (auto it = crumbs.rbegin(); it != crumbs.rend(); ++it) {
        it->width = it->textWidth + 20;
        if (fits) {
            edge += it->width;
            fits = edge <= limit;
        }
        it->visible = fits;
    }
    if (!crumbs.empty() && !crumbs.back().visible)
        crumbs.back().visible = true;
    int x = kCrumbsStart;
    for (Crumb& crumb : crumbs) {
        if (!crumb.visible) {
            crumb.x = -1;
            continue;
        }
        crumb.x = x;
        x += crumb.width;
    }
}

FileAddressBar::Part FileAddressBar::hitTest(const std::vector<Crumb>& crumbs, const wxPoint& point,
                                             const wxSize& size)
{
    const int x = point.x;
    if (x >= size.x - dropButtonWidth && x < size.x)
        return {dropButton, -1};
    if (x >= 0 && x < iconWidth - 1)
        return {folderIcon, -1};
    if (x >= iconWidth && x < kCrumbsStart)
        return {rootArrow, -1};
    for (std::size_t i = 0; i < crumbs.size(); ++i) {
        const Crumb& c = crumbs[i];
        if (!c.visible)
            continue;
        if (x >= c.x && x < c.x + c.textWidth + 8)
            return {crumbText, static_cast<int>(i)};
        if (x >= c.x + c.textWidth + 8 && x < c.x + c.textWidth + 20)
            return {crumbArrow, static_cast<int>(i)};
    }
    return {};
}

FileAddressBar::Part FileAddressBar::hitTest(const wxPoint& point) const
{
    return hitTest(crumbs_, point, GetClientSize());
}

void FileAddressBar::measureCrumbs()
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    for (Crumb& crumb : crumbs_)
        crumb.textWidth = dc.GetTextExtent(crumb.name).x;
    layoutCrumbs(crumbs_, GetClientSize().x);
}

void FileAddressBar::startEditing()
{
    placeEdit();
    edit_->Show();
    edit_->SetFocus();
    edit_->setText(path_.fileSystemPath());
    edit_->SetInsertionPointEnd();
    edit_->SelectAll();
}

void FileAddressBar::endEditing()
{
    if (!edit_->IsShown())
        return;
    edit_->Hide();
    edit_->Update();
    Refresh();
}

void FileAddressBar::onEditEntered(const String& text)
{
    navigateTo(ShellPath::fromPath(text));
}

void FileAddressBar::navigateTo(const ShellPath& path)
{
    // File-system paths compare exactly: on Linux names that differ in case
    // are folders of their own.
    if (!path.isValid() || path.fileSystemPath() == path_.fileSystemPath()) {
        endEditing();
        return;
    }
    ShellPath chosen = path.rebase(path_);
    if (!chosen.isValid()) {
        chosen = path;
        int steps = 0;
        for (ShellPath p = path_.parent();
             p.isValid() && !p.isDesktop() && steps < ShellPath::kMaxDepth;
             p = p.parent(), ++steps) {
            if (p.fileSystemPath() == path.fileSystemPath()) {
                chosen = p;
                break;
            }
        }
    }
    setPath(chosen);
    endEditing();
}

bool FileAddressBar::isEditing() const
{
    return edit_->IsShown();
}

void FileAddressBar::placeEdit()
{
    const int percent = dpiPercent(this);
    auto scaled = [percent](int n) { return n * percent / 100; };
    const wxSize client = GetClientSize();
    edit_->SetSize(scaled(iconWidth), scaled(2), client.x - scaled(15) - scaled(iconWidth),
                   client.y - scaled(2), wxSIZE_AUTO);
}

wxSize FileAddressBar::DoGetBestSize() const
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return wxSize(150 * dpiPercent(this) / 100, dc.GetCharHeight() + 8);
}

void FileAddressBar::render(wxDC& dc)
{
    dc.SetFont(GetFont());
    for (Crumb& crumb : crumbs_)
        crumb.textWidth = dc.GetTextExtent(crumb.name).x;
    const wxSize size = GetClientSize();
    layoutCrumbs(crumbs_, size.x);
    const int w = size.x;
    const int h = size.y;

    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    dc.Clear();
    const int textY = (h - dc.GetTextExtent("0").y) / 2;
    const int rightArrowY = (h - 7) / 2;

    drawHighlight(dc, wxRect(w - dropButtonWidth, 0, dropButtonWidth, h),
                  hot_.kind == dropButton ? 1.0 : 0.0, active_.kind == dropButton ? 1.0 : 0.0);
    drawArrow(dc, w - 11, (h - 4) / 2, true);
    drawHighlight(dc, wxRect(iconWidth, 0, rootArrowWidth, h), hot_.kind == rootArrow ? 1.0 : 0.0,
                  active_.kind == rootArrow ? 1.0 : 0.0);
    drawArrow(dc, iconWidth + 4, rightArrowY, false);

    for (std::size_t i = 0; i < crumbs_.size(); ++i) {
        const Crumb& c = crumbs_[i];
        if (!c.visible)
            continue;
        const int index = static_cast<int>(i);
        // A crumb lights both its halves when the pointer is over either.
        const double hot = hot_.index == index ? 1.0 : 0.0;
        const bool isActive =
            (active_.kind == crumbText || active_.kind == crumbArrow) && active_.index == index;
        const double active = isActive ? 1.0 : 0.0;
        drawHighlight(dc, wxRect(c.x, 0, c.textWidth + 8, h), hot, active);
        drawHighlight(dc, wxRect(c.x + c.textWidth + 7, 0, c.width - c.textWidth - 7, h), hot,
                      active);
        dc.DrawText(c.name, c.x + 4, textY);
        drawArrow(dc, c.x + c.textWidth + 12, rightArrowY, false);
    }
}

void FileAddressBar::onPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    render(dc);
}

void FileAddressBar::onSize(wxSizeEvent& event)
{
    Refresh();
    measureCrumbs();
    placeEdit();
    event.Skip();
}

void FileAddressBar::onMouse(wxMouseEvent& event)
{
    const Part hit = hitTest(event.GetPosition());
    const wxEventType type = event.GetEventType();
    bool click = false;
    if (type == wxEVT_LEFT_DOWN) {
        pressed_ = hit;
    } else if (type == wxEVT_LEFT_UP) {
        click = pressed_ == hit;
        pressed_ = Part();
    } else if (type == wxEVT_MOTION && !event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        hot_ = hit;
    } else if (type == wxEVT_LEAVE_WINDOW) {
        hot_ = Part();
    }

    if (click) {
        switch (hit.kind) {
        case emptyArea:
        case folderIcon:
            startEditing();
            active_ = Part();
            break;
        case crumbText:
            if (hit.index >= 0 && hit.index < static_cast<int>(crumbs_.size())) {
                // A copy: setPath rebuilds the crumbs.
                const ShellPath target = crumbs_[static_cast<std::size_t>(hit.index)].path;
                setPath(target);
            }
            break;
        default:
            break;
        }
    }
    Refresh();
}

// clang-format off
wxBEGIN_EVENT_TABLE(FileAddressBar, wxPanel)
    EVT_PAINT(FileAddressBar::onPaint)
    EVT_SIZE(FileAddressBar::onSize)
    EVT_MOUSE_EVENTS(FileAddressBar::onMouse)
wxEND_EVENT_TABLE()

} // namespace korr::gui::wx
// clang-format on
