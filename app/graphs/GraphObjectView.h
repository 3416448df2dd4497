#pragma once
// GraphObjectView: the base of the object views that draw their object on a
// table graph (TableGraphPanelScrolled): the table graph view and the map
// slice. It makes the graph, passes its layout changes and keys to the view
// and answers the selection moves, the read-backs of the soft range and the
// follow mode, the redraw, the tool tip and the jump to the ECU's site from
// the graph. What the graph shows and how its selection maps to the
// object's are the subclass's. Main thread only.
#include "app/object_views/MetaObjectView.h"

namespace korr {

class TableGraphPanel;
class TableGraphPanelScrolled;

class GraphObjectView : public MetaObjectView
{
public:
    TableGraphPanel* graph() const;
    TableGraphPanelScrolled* graphPanel() const { return graphPanel_; }

    // ---- MetaModelView ----
    bool moveSelectionBy(int dx, int dy) override;
    bool expandSelectionBy(int dx, int dy) override;
    void collapseSelection() override;
    bool selectToEdge(int dx, int dy) override;
    bool expandSelectionToEdge(int dx, int dy) override;
    void redraw() override;
    double softSelectionRange() const override;
    FollowMode followMode() const override;
    void setTrailMode(TrailMode) override {}
    TrailMode trailMode() const override { return TrailMode::Disabled; }

    // ---- AppView ----
    void setPageBackground(const wxColour& colour) override { SetBackgroundColour(colour); }
    void selectAll() override;
    void selectNone() override;
    bool selectRow() override { return false; }
    bool selectColumn() override { return false; }
    void setToolTip(const String& text) override;

    // ---- MetaObjectView ----
    void selectSiteAtCursor() override;

protected:
    explicit GraphObjectView(wxWindow* parent);
    // The follow submenu, a separator and the follow commands: the end of
    // the graph views' context menus.
    void addFollowMenuItems(gui::wx::MenuPopup& menu);

private:
    TableGraphPanelScrolled* graphPanel_ = nullptr;
    SignalConnectionTemporary layoutConnection_;
};

} // namespace korr
