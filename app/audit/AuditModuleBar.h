#pragma once
// AuditModuleBar: the strip above an audit view's graph. Back, Forward and
// Up buttons over the history of graphs visited, then one crumb per level
// from the root graph down to the graph shown (the crumbs below it stay
// while the user goes up). A crumb's arrow opens a menu of that graph and
// its submodules, sorted by name without regard to case, nested as the
// submodules nest. Every navigation asks the view to show a graph; the view
// tells the bar through setGraph. The arrow of a crumb is a small triangle
// in the crumb's text colour. Renamed graphs repaint their crumbs;
// deleted ones leave the path, and the history forgets them when Back or
// Forward passes them.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <deque>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/panel.h>

namespace korr::gui::wx {
class MenuPopup;
}

namespace txcore {

class AuditGraph;
class AuditView;

class AuditModuleBar : public wxPanel
{
public:
    AuditModuleBar(AuditView* view, wxWindow* parent);
    ~AuditModuleBar() override;

    void setGraph(AuditGraph* graph);
    void disconnectAll();
    void back();
    void forward();
    void up();
    bool canGoBack() const { return historyIndex_ >= 1; }
    bool canGoForward() const { return historyIndex_ < int(history_.size()) - 1; }
    bool canGoUp() const;

    const std::vector<AuditGraph*>& path() const { return path_; }
    std::vector<AuditGraph*> history() const;
    int historyIndex() const { return historyIndex_; }
    // The menu of the crumb of that graph, as the arrow opens it.
    void fillCrumbMenu(korr::gui::wx::MenuPopup& menu, AuditGraph* graph);
    // Lays the buttons and crumbs out at the bar's size (the paint does it too).
    void layoutParts();
    const std::vector<wxRect>& crumbRects() const { return crumbRects_; }
    const std::vector<wxRect>& arrowRects() const { return arrowRects_; }
    wxRect backRect() const { return backRect_; }
    wxRect forwardRect() const { return forwardRect_; }
    wxRect upRect() const { return upRect_; }
    // What a press at that point does (buttons, crumbs, arrows).
    void pressAt(const wxPoint& point);

private:
    void onPaint();
    void onMotion(const wxPoint& point);
    void connectPath();

    AuditView* view_;
    std::vector<AuditGraph*> path_;
    std::deque<korr::GuardedPtr<AuditGraph>> history_;
    int historyIndex_ = -1;
    std::vector<wxRect> crumbRects_;
    std::vector<wxRect> arrowRects_;
    wxRect backRect_;
    wxRect forwardRect_;
    wxRect upRect_;
    wxString toolTip_;
    std::vector<korr::SignalConnectionTemporary> connections_;
};

} // namespace txcore
