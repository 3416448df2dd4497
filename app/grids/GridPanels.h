#pragma once
// The grid panels of tables and maps (CommonGridPanel) and their
// registration with the view registry. A table grid starts without its tool
// bar, takes only tables as overlays and titles itself "<name> Grid"; a map
// grid (maps, log maps, log-map targets) has its Y axis inverted by default,
// keeps its tool bar, titles itself "<name> Graph" (a map grid and its map
// graph end their titles alike) and offers the map's graph, slice and site
// target views, whose items stay disabled until those views are registered.
// Each kind keeps a list of its live panels (graph views look for a grid of
// the same object on their page). Main thread only.
#include "app/grids/CommonGridPanel.h"

#include <vector>

namespace korr {

class TableGridPanel : public CommonGridPanel
{
public:
    explicit TableGridPanel(wxWindow* parent);
    ~TableGridPanel() override;

    static const std::vector<TableGridPanel*>& instances();

    bool isTableView() const override { return true; }
    // "Pick Table".
    void chooseObject() override;
    String titleSuffix() const override { return String(" Grid"); }
    const char* fillGradientName() const override { return "Preferences/TableGrid"; }
    const char* axisGradientName() const override { return "Preferences/TableGridAxis"; }
    gui::wx::Icon icon() override;
    void switchGraphGrid() override;
    // The table's graph on this page: an open one brought forward, else a
    // new one (null when there is no graph view).
    wxWindow* showGraph();

protected:
    void addPanelMenuItems(gui::wx::MenuPopup& menu) override;
};

class MapGridPanel : public CommonGridPanel
{
public:
    explicit MapGridPanel(wxWindow* parent);
    ~MapGridPanel() override;

    static const std::vector<MapGridPanel*>& instances();

    bool isTableView() const override { return false; }
    // "Pick Map".
    void chooseObject() override;
    String titleSuffix() const override { return String(" Graph"); }
    const char* fillGradientName() const override { return "Preferences/MapGrid"; }
    const char* axisGradientName() const override { return "Preferences/MapGridAxis"; }
    gui::wx::Icon icon() override;
    void switchGraphGrid() override;
    wxWindow* showGraph();
    // The slice the headers name: the Y header's selection (axis 0) wins
    // over the X header's (axis 1); -1 and 0 without either.
    void sliceFromHeaders(int& axis, int& index) const;
    wxWindow* showSlice();
    wxWindow* showSiteTarget();
    // The corner of the grid: the graph brought forward, or opened floating.
    wxWindow* graphPopup();

protected:
    void addPanelMenuItems(gui::wx::MenuPopup& menu) override;

private:
    SignalConnectionTemporary cornerConnection_;
};

// Registers with the view registry the grid panels, "TableGridPanel" and
// "MapGridPanel"; the window classes "MetaGrid2" and "MetaGrid" unless
// registered already; then the map and table editors. Start-up calls it
// through registerCalibrationViews.
void registerGridPanels();

} // namespace korr
