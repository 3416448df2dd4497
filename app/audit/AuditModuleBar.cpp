/*
 * Draws the navigation strip and turns presses on it into calls of the view's showGraph. The bar's
 * own state follows in setGraph, which updates the visit history and, for a graph outside the
 * present path, rebuilds the crumbs. path_, crumbRects_ and arrowRects_ run in parallel by index,
 * and connections_ belongs to the graphs in path_, so disconnectAll clears them together. The
 * history is separate: it holds guarded pointers, and back and forward drop dead entries as they
 * meet them.
 */
#include "app/audit/AuditModuleBar.h"

#include "app/audit/AuditGraph.h"
#include "app/audit/AuditNode.h"
#include "app/audit/AuditView.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include <algorithm>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

// The picture in one colour, its alpha kept; an empty bitmap without the
// program's pictures.
wxBitmap tinted(const char* name, const wxColour* colour)
{
    // A picture that cannot be loaded must not break painting: the exception ends here and callers
    // test IsOk before they draw or measure.
    try {
        const wxBitmap bitmap = gw::loadBitmap(name);
        if (!bitmap.IsOk())
            return {};
        if (!colour)
            return bitmap;
        wxImage image = bitmap.ConvertToImage();
        // InitAlpha turns a mask into alpha, or makes the image opaque if it has none. It has to
        // run before the colours are overwritten, since a mask is recognised by its colour.
        if (!image.HasAlpha())
            image.InitAlpha();
        unsigned char* rgb = image.GetData();
        const int n = image.GetWidth() * image.GetHeight();
        // The colour plane has three bytes per pixel, so pixel 2 starts at byte 6. Alpha lives in
        // a plane of its own, which the loop leaves alone, so the shape survives.
        for (int i = 0; i < n; ++i) {
            rgb[3 * i] = colour->Red();
            rgb[3 * i + 1] = colour->Green();
            rgb[3 * i + 2] = colour->Blue();
        }
        return wxBitmap(image);
    } catch (const korr::Exception&) {
        return {};
    }
}

} // namespace

AuditModuleBar::AuditModuleBar(AuditView* view, wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "AuditModuleBar"),
      view_(view)
{
    // wxAutoBufferedPaintDC in onPaint requires this style; it also stops the background from
    // being erased before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(-1, gw::scaleByDpiValue(this, 30)));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { onPaint(); });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { pressAt(e.GetPosition()); });
    // The second of two quick presses arrives as a double click instead of a button press. Without
    // this binding, fast clicking on Back would lose every other step.
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { pressAt(e.GetPosition()); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { onMotion(e.GetPosition()); });
}

AuditModuleBar::~AuditModuleBar()
{
    disconnectAll();
}

bool AuditModuleBar::canGoUp() const
{
    AuditGraph* shown = view_ ? view_->currentGraph() : nullptr;
    return shown && shown->parent;
}

std::vector<AuditGraph*> AuditModuleBar::history() const
{
    std::vector<AuditGraph*> out;
    // A deleted graph keeps its slot as null, so positions in the result still match
    // historyIndex().
    for (const korr::GuardedPtr<AuditGraph>& entry : history_)
        out.push_back(entry.isValid() ? entry.get() : nullptr);
    return out;
}

// Leaves history_ and historyIndex_ alone. With path_ empty, the next setGraph with a graph finds
// no match and rebuilds the path and its connections.
void AuditModuleBar::disconnectAll()
{
    for (korr::SignalConnectionTemporary& connection : connections_)
        connection.disconnect();
    connections_.clear();
    path_.clear();
    crumbRects_.clear();
    arrowRects_.clear();
}

void AuditModuleBar::connectPath()
{
    for (AuditGraph* graph : path_) {
        // Repainting is enough after a rename: onPaint lays the crumbs out again from the current
        // names.
        connections_.push_back(graph->renamed.connect([this](AuditGraph*, korr::String) {
            Refresh(false);
        }));
        connections_.push_back(graph->destroyed.connect([this](AuditGraph* dying) {
            if (std::find(path_.begin(), path_.end(), dying) == path_.end())
                return;
            // The graph goes before its owner's list forgets it: rebuild from
            // the view's graph once the deletion is over.
            disconnectAll();
            // The bar itself may be gone when the deferred call runs; the weak reference is null
            // then and nothing happens.
            CallAfter([weak = wxWeakRef<wxPanel>(this)] {
                auto* bar = dynamic_cast<AuditModuleBar*>(weak.get());
                if (bar && bar->view_ && bar->view_->currentGraph())
                    bar->setGraph(bar->view_->currentGraph());
            });
        }));
    }
}

void AuditModuleBar::setGraph(AuditGraph* graph)
{
    if (!graph)
        return;
    // Three cases: the first graph starts the history; a graph other than the current entry cuts
    // off everything after it and is appended, so A, B, C at index 0 becomes A, D at index 1 when
    // D is shown; the current entry again changes nothing. The last case is what Back and Forward
    // rely on, as they move the index before they ask the view.
    if (historyIndex_ < 0) {
        history_.assign(1, korr::GuardedPtr<AuditGraph>(graph));
        historyIndex_ = 0;
    } else if (history_[std::size_t(historyIndex_)].get() != graph ||
               !history_[std::size_t(historyIndex_)].isValid()) {
        history_.erase(history_.begin() + historyIndex_ + 1, history_.end());
        history_.push_back(korr::GuardedPtr<AuditGraph>(graph));
        historyIndex_ = int(history_.size()) - 1;
    }
    // A graph already on the path keeps the path as it is: with A, B, C shown as crumbs, going up
    // to B leaves C there to return to.
    if (std::find(path_.begin(), path_.end(), graph) == path_.end()) {
        disconnectAll();
        for (AuditGraph* g = graph; g; g = g->parent)
            path_.push_back(g);
        std::reverse(path_.begin(), path_.end());
        connectPath();
        crumbRects_.resize(path_.size());
        arrowRects_.resize(path_.size());
    }
    Refresh(false);
}

void AuditModuleBar::back()
{
    // The index moves before showGraph so that setGraph sees the target as the current entry and
    // does not cut off the forward part. Erasing a dead entry leaves the index on the entry after
    // it: A, dead, C at index 2 becomes A, C at index 1, and the next turn reaches A.
    while (historyIndex_ > 0) {
        --historyIndex_;
        if (AuditGraph* graph = history_[std::size_t(historyIndex_)].get();
            graph && history_[std::size_t(historyIndex_)].isValid()) {
            view_->showGraph(graph);
            return;
        }
        history_.erase(history_.begin() + historyIndex_);
    }
    Refresh(false);
}

void AuditModuleBar::forward()
{
    while (historyIndex_ < int(history_.size()) - 1) {
        ++historyIndex_;
        if (AuditGraph* graph = history_[std::size_t(historyIndex_)].get();
            graph && history_[std::size_t(historyIndex_)].isValid()) {
            view_->showGraph(graph);
            return;
        }
        // The entry behind the dead one slides into its slot, so the index steps back and the next
        // turn tries that slot again. If none is left, the index ends where it began.
        history_.erase(history_.begin() + historyIndex_);
        --historyIndex_;
    }
    Refresh(false);
}

void AuditModuleBar::up()
{
    // The history index is not moved here, so the parent is recorded as a new visit and Back
    // returns to the child.
    if (canGoUp())
        view_->showGraph(view_->currentGraph()->parent);
}

void AuditModuleBar::fillCrumbMenu(gw::MenuPopup& menu, AuditGraph* graph)
{
    AuditView* view = view_;
    const auto jump = [view](AuditGraph* target) {
        // The menu item holds a guarded pointer, so choosing a graph that was deleted in the
        // meantime does nothing.
        korr::GuardedPtr<AuditGraph> weak(target);
        return [view, weak] {
            if (weak.isValid())
                view->showGraph(weak.get());
        };
    };
    // The graph itself comes first because an entry that opens a submenu cannot be chosen as a
    // target; this item makes the nested graph reachable.
    menu.appendItemWithIcon(graph->name, gw::loadIconOrNone("audit-go.png"), jump(graph));
    const std::vector<AuditGraph*> children = graph->submoduleGraphs();
    if (children.empty())
        return;
    menu.appendSeparator();
    for (AuditGraph* child : children) {
        if (child->submoduleGraphs().empty()) {
            menu.appendItemWithIcon(child->name, gw::loadIconOrNone("audit-go.png"), jump(child));
            continue;
        }
        gw::MenuPopup* sub = menu.appendSubMenu(child->name, gw::loadIconOrNone("audit.png"));
        fillCrumbMenu(*sub, child);
    }
}

void AuditModuleBar::layoutParts()
{
    // With a chevron 16 pixels wide the buttons start at 5, 26 and 47 and the crumbs at 68. A name
    // 40 pixels wide gives a crumb from 68 to 134, its arrow taking the last 16 pixels from 118,
    // and the next crumb starts at 139.
    const int h = GetClientSize().y;
    const int ch = std::max(1, h - 10);
    static const wxBitmap chevron = tinted("chevron-left.png", nullptr);
    const int o = chevron.IsOk() ? chevron.GetWidth() : 16;
    backRect_ = {5, 5, o, ch};
    forwardRect_ = {o + 10, 5, o, ch};
    upRect_ = {2 * o + 15, 5, o, ch};
    // Presses and mouse moves lay out too, outside any paint event, hence a client DC. Its font
    // must be the one onPaint draws with, or the text would not fit the crumbs.
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    int x = 3 * o + 20;
    crumbRects_.resize(path_.size());
    arrowRects_.resize(path_.size());
    for (std::size_t i = 0; i < path_.size(); ++i) {
        const int tw = dc.GetTextExtent(path_[i]->name).x;
        crumbRects_[i] = {x, 5, tw + 26, ch};
        arrowRects_[i] = {x + tw + 10, 5, 16, ch};
        x += tw + 31;
    }
}

void AuditModuleBar::onPaint()
{
    wxAutoBufferedPaintDC dc(this);
    layoutParts();
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetFont(GetFont());
    const wxColour white(255, 255, 255);
    const wxColour grey(192, 192, 192);
    struct Button
    {
        wxRect rect;
        const char* picture;
        bool usable;
    };
    const Button buttons[] = {{backRect_, "chevron-left.png", canGoBack()},
                              {forwardRect_, "chevron-right.png", canGoForward()},
                              {upRect_, "arrow-up.png", canGoUp()}};
    for (const Button& b : buttons) {
        const wxBitmap picture = tinted(b.picture, b.usable ? &white : &grey);
        if (picture.IsOk())
            dc.DrawBitmap(picture, b.rect.x, b.rect.y + (b.rect.height - picture.GetHeight()) / 2,
                          true);
    }
    AuditGraph* shown = view_ ? view_->currentGraph() : nullptr;
    for (std::size_t i = 0; i < path_.size(); ++i) {
        const bool current = path_[i] == shown;
        const wxColour fill = current ? wxColour(238, 238, 238) : wxColour(51, 51, 51);
        const wxColour ink = current ? *wxBLACK : white;
        const wxRect& crumb = crumbRects_[i];
        const wxRect& arrow = arrowRects_[i];
        dc.SetBrush(wxBrush(fill));
        dc.SetPen(wxPen(fill));
        dc.DrawRoundedRectangle(crumb, 2);
        dc.SetPen(wxPen(ink));
        dc.DrawLine(arrow.x, arrow.y, arrow.x, arrow.y + arrow.height);
        // The drop-down mark: a small triangle in the crumb's ink.
        const int cx = arrow.x + arrow.width / 2 + 1;
        const int cy = arrow.y + arrow.height / 2;
        const int r = std::max(3, arrow.width / 4);
        const wxPoint mark[3] = {{cx - r, cy - r / 2}, {cx + r, cy - r / 2}, {cx, cy + r / 2 + 1}};
        dc.SetBrush(wxBrush(ink));
        dc.DrawPolygon(3, mark);
        dc.SetTextForeground(ink);
        const int th = dc.GetTextExtent(path_[i]->name).y;
        dc.DrawText(path_[i]->name, crumb.x + 5, 5 + (crumb.height - th) / 2);
    }
}

void AuditModuleBar::pressAt(const wxPoint& point)
{
    layoutParts();
    // Whether a button is usable is not asked here: at either end of the history the loops in back
    // and forward do not run, and up checks for a parent.
    if (backRect_.Contains(point)) {
        back();
        return;
    }
    if (forwardRect_.Contains(point)) {
        forward();
        return;
    }
    if (upRect_.Contains(point)) {
        up();
        return;
    }
    for (std::size_t i = 0; i < crumbRects_.size() && i < path_.size(); ++i) {
        if (!crumbRects_[i].Contains(point))
            continue;
        AuditGraph* graph = path_[i];
        // The arrow lies inside its crumb, so the crumb is found first and the arrow then decides
        // between menu and jump.
        if (arrowRects_[i].Contains(point)) {
            gw::MenuPopup menu;
            fillCrumbMenu(menu, graph);
            PopupMenu(&menu, crumbRects_[i].x, crumbRects_[i].y + crumbRects_[i].height - 1);
        } else {
            view_->showGraph(graph);
        }
        // The search must end here: showing a graph can lead to setGraph, which may replace path_
        // and the rectangles being walked.
        return;
    }
}

void AuditModuleBar::onMotion(const wxPoint& point)
{
    layoutParts();
    static const wxString back = translate("Back");
    static const wxString forward = translate("Forward");
    static const wxString upText = translate("Up");
    wxString tip;
    if (backRect_.Contains(point))
        tip = back;
    else if (forwardRect_.Contains(point))
        tip = forward;
    else if (upRect_.Contains(point))
        tip = upText;
    if (tip != toolTip_) {
        toolTip_ = tip;
        SetToolTip(tip);
    }
    // A non-empty tip means that the pointer is over one of the three buttons; crumbs have no tip
    // and are tested one by one.
    bool overCrumb = !tip.empty();
    for (const wxRect& r : crumbRects_)
        overCrumb = overCrumb || r.Contains(point);
    SetCursor(overCrumb ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

} // namespace txcore
