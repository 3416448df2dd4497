#pragma once
// TableGraphView ("TableGraphView"): the work-page view that shows one table
// as a 2D graph (TableGraphPanelScrolled) on which sites are selected and
// values drawn with the mouse. Every view operation is the graph's; the
// view adds the object binding, the missing-object notice, the context
// menu ("View Grid" brings the table's grid on the page forward, or opens
// one), the follow toggles and the layout ("model", then the common and the
// graph's properties). Its trail mode is always "Disabled". Each live view
// is listed (instances()). Registered by registerTableGraphViews(). Main
// thread only.
#include "app/graphs/GraphObjectView.h"

#include <vector>

namespace korr {

class TableGraphView : public GraphObjectView
{
public:
    explicit TableGraphView(wxWindow* parent);
    ~TableGraphView() override;

    static const std::vector<TableGraphView*>& instances();

    // The table's grid on this page brought forward, else a new one.
    wxWindow* viewGrid();

    // ---- MetaModelView ----
    SiteSelection& siteSelection() override;
    void setSiteSelection(const ModelSelection& selection) override;
    void setModel(IMetaObjectModel* model) override;
    IMetaObjectModel* displayModel() override;
    String titleSuffix() const override { return String(" Graph"); }
    bool isTableView() const override { return true; }
    void chooseObject() override;
    void setSoftSelectionRange(double range) override;
    void setFollowMode(FollowMode mode) override;

    // ---- AppView ----
    void defineProperties(PropertyModel& model) override;
    void serialize(Archive& archive) override;
    void addContextMenuItems(gui::wx::MenuPopup& menu, txcore::MenuStyle style,
                             wxContextMenuEvent* event) override;
    gui::wx::Icon icon() override;
    void refresh() override;
    bool Show(bool show = true) override;
    bool canSwitchGraphGrid() override { return true; }
    void switchGraphGrid() override { viewGrid(); }
    bool onToggleFollowHard(bool checked, ActionEventArgs& args) override;
    bool onToggleFollowSoft(bool checked, ActionEventArgs& args) override;
    bool onSelectSiteAtCursor(bool checked, ActionEventArgs& args) override;

private:
    SignalConnectionTemporary selectionConnection_;
};

// Registers "TableGraphPanel" and "TableGraphView" (and the slice and site
// target views) with the view registry.
void registerTableGraphViews();

} // namespace korr
