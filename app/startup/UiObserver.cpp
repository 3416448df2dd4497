/*
 * Answers requests for a description of the running user interface. A timer looks for a file "ask"
 * in one folder; when it is there, describeUi builds a JSON account, which is written to
 * "ui.json", and "ask" is removed. The account comes from a walk over the shown top-level windows:
 * describeWindow notes what all windows share, describeContent adds what the kind of window shows,
 * and the children follow by recursion. Native windows, menus, the simulated ECU's memory and the
 * calibration image stand beside the windows. Places are given in screen coordinates as x, y,
 * width and height.
 */
#include "app/startup/UiObserver.h"

#include "app/analysis_views/LogTrace.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/Ruler.h"
#include "app/dashboard/BitmapPanelBase.h"
#include "app/dashboard/controls/AspectSelectorView.h"
#include "app/dashboard/controls/ButtonView.h"
#include "app/dashboard/controls/LabelView.h"
#include "app/dashboard/controls/MediaView.h"
#include "app/dashboard/controls/PinoutView.h"
#include "app/dashboard/controls/PotView.h"
#include "app/dashboard/controls/SensorCalibrationView.h"
#include "app/dashboard/controls/SignalGenView.h"
#include "app/dashboard/gauges/BarView.h"
#include "app/audit/AuditGraph.h"
#include "app/audit/AuditModuleBar.h"
#include "app/audit/AuditView.h"
#include "app/dashboard/gauges/NumberView.h"
#include "app/dashboard/gauges/Scope.h"
#include "app/dashboard/gauges/TachoView.h"
#include "app/docking/DockButton.h"
#include "app/docking/DockCaption.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/UiDescriptionWriter.h"
#include "app/graphs/MapGraphWin.h"
#include "app/grids/MetaGrid2.h"
#include "app/simulator/EcuSimulation.h"
#include "app/status_panes/StatePane.h"
#include "app/telemetry/model/SerialTeleChannel.h"
#include "app/value_editors/EditMode.h"
#include "app/views/AppView.h"
#include "app/workspace/NavigationFrame.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/json/JsonValue.h"
#include "core/runtime/files/ReplacingFile.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"
#include "ecu/pins/PinoutModel.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/controls/ModelGridComboPopup.h"
#include "gui/grids/AbstractGrid.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/NativeWidgets.h"
#include "gui/widgets/TaskButton.h"
#include "gui/windows/TabBar.h"
#include "gui/windows/TabControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/control.h>
#include <wx/frame.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/toplevel.h>

namespace txcore {
namespace {

namespace fs = std::filesystem;
using korr::JsonValue;

// Sizes, indices and 32-bit addresses all widen to this one parameter type. The cast names
// std::int64_t because long long can be a distinct type from it, as on 64-bit Linux.
JsonValue number(long long value)
{
    return JsonValue(static_cast<std::int64_t>(value));
}

// Yes and no are written as the numbers 1 and 0, not as JSON's true and false, so a reader of the
// account has to compare with numbers.
JsonValue flag(bool on)
{
    return number(on ? 1 : 0);
}

// utf8_str() gives a temporary buffer; the std::string copies the bytes before that buffer goes
// away at the end of the statement.
JsonValue text(const wxString& value)
{
    return JsonValue(std::string(value.utf8_str()));
}

JsonValue text(const korr::String& value)
{
    return JsonValue(value.toUtf8());
}

// The order x, y, width, height is the format of the account's places, so changing it changes the
// meaning of each "screen" entry.
JsonValue rect(const wxRect& r)
{
    JsonValue array(JsonValue::Array);
    for (const int v : {r.x, r.y, r.width, r.height})
        array.elements().push_back(number(v));
    return array;
}

// Moves a rectangle of the window's client area to the screen and keeps its size. With the client
// area starting at (100, 200) on the screen, (5, 10, 40, 20) becomes [105, 210, 40, 20]. The
// rectangle must be in the coordinates of exactly the window passed in. An empty rectangle still
// gets a position, so "not shown" is told by a width and height of 0.
JsonValue rectOnScreen(const wxWindow& window, const wxRect& client)
{
    return rect(wxRect(window.ClientToScreen(client.GetPosition()), client.GetSize()));
}

std::string colourText(korr::gui::wx::ColourWord colour)
{
    // Room for "#", six hexadecimal digits and the terminating zero. Red 22, green 29 and blue 31
    // give "#161d1f".
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", korr::gui::wx::redOf(colour),
                  korr::gui::wx::greenOf(colour), korr::gui::wx::blueOf(colour));
    return buffer;
}

// Adds the cells of a grid that can be seen at the moment, with places taken from its viewport. It
// serves both a grid that is a window of its own and the grid inside an open drop-down list.
void describeGrid(korr::gui::wx::AbstractGrid& grid, JsonValue& out)
{
    wxWindow* viewport = grid.viewport();
    // Without a viewport the key "cells" is missing altogether, which differs from the empty list
    // of a grid that shows no cell.
    if (!viewport)
        return;
    JsonValue cells(JsonValue::Array);
    int first = 0;
    // First 0 and last -1 describe an empty range, so the loop below does nothing if the call
    // leaves the values as they are.
    int last = -1;
    grid.visibleRows(first, last);
    // The range is cut to the existing rows at both ends: a first row below 0 starts at 0, and a
    // last row beyond the data ends at rowCount() - 1.
    for (int row = std::max(first, 0); row <= last && row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column) {
            const wxRect visible = grid.visibleCellRect(row, column);
            // A row in the visible range can still have columns scrolled out of view; those cells
            // are left out, so a row's cells need not start with column 0.
            if (visible.IsEmpty())
                continue;
            JsonValue cell(JsonValue::Object);
            cell.append("row", number(row));
            cell.append("column", number(column));
            cell.append("text", text(grid.cellText(row, column)));
            cell.append("selected", flag(grid.isSelected(row, column)));
            // A check box cell: its state.
            using korr::gui::wx::AbstractModelGrid;
            const int state = grid.cellState(row, column);
            // "checked" and "box" are added for check box cells alone, so their absence marks a
            // cell without a box.
            if (state & AbstractModelGrid::kStateCheckBox) {
                cell.append("checked", flag((state & AbstractModelGrid::kStateChecked) != 0));
                // The renderer places the box inside the whole cell, in the coordinates of
                // cellRect, which need not be those of the viewport. The difference between the
                // two positions of the same cell moves the box over. With the cell at (120, 400)
                // and at (20, 40) in the viewport, a box at (124, 404) is shifted by (-100, -360)
                // to (24, 44).
                const wxRect whole = grid.cellRect(row, column);
                wxRect box = korr::gui::wx::toWxRect(grid.cellRenderer().checkBoxRect(
                    korr::gui::wx::toUiRect(whole), grid.alignmentForColumn(column), &grid));
                const wxRect inView = grid.cellRectInViewport(row, column);
                box.Offset(inView.x - whole.x, inView.y - whole.y);
                // The box is cut to the visible part of its cell, so the place given is one that
                // can be pointed at; a box scrolled out of view gives an empty rectangle.
                cell.append("box", rectOnScreen(*viewport, box.Intersect(visible)));
            }
            cell.append("screen", rectOnScreen(*viewport, visible));
            cells.elements().push_back(std::move(cell));
        }
    out.append("cells", std::move(cells));
}

// The calibration grid draws its cells itself: its values and both axes.
void describeMetaGrid(korr::MetaGrid2& grid, JsonValue& out)
{
    // The cells of all three areas go into one list. Rows and columns are counted from 0 within
    // each area, so a cell is identified by "area", "row" and "column" together.
    JsonValue cells(JsonValue::Array);
    const struct
    {
        korr::MetaGrid2::Area area;
        const char* name;
    } areas[] = {{korr::MetaGrid2::Values, "values"},
                 {korr::MetaGrid2::XAxis, "x"},
                 {korr::MetaGrid2::YAxis, "y"}};
    for (const auto& [area, name] : areas) {
        // Each area has its own geometry with its own viewport. Cell rectangles and viewport share
        // the grid window's client coordinates, which is why they can be intersected here and
        // later converted with the grid itself.
        const korr::MetaModelGridGeometry& geometry = grid.geometry(area);
        const korr::GridRect& view = geometry.viewport;
        const wxRect viewport(view.x, view.y, view.width, view.height);
        // The loops visit the whole table and let the intersection below pick what shows, so the
        // work grows with the size of the table and not with the visible part.
        for (std::uint32_t row = 0; row < geometry.rows; ++row)
            for (std::uint32_t column = 0; column < geometry.columns; ++column) {
                const korr::GridRect cell = geometry.cellRect(int(row), int(column));
                const wxRect visible =
                    wxRect(cell.x, cell.y, cell.width, cell.height).Intersect(viewport);
                if (visible.IsEmpty())
                    continue;
                // Filled by cellText as a by-product and not reported; the selection is asked for
                // separately below.
                std::uint8_t state = 0;
                JsonValue described(JsonValue::Object);
                described.append("area", JsonValue(name));
                described.append("row", number(row));
                described.append("column", number(column));
                described.append("text", text(grid.cellText(area, int(row), int(column), &state)));
                described.append("selected", flag(grid.selection(area).contains(
                                                 korr::ModelIndex(int(row), int(column)))));
                described.append("screen", rectOnScreen(grid, visible));
                cells.elements().push_back(std::move(described));
            }
    }
    out.append("cells", std::move(cells));
    // How the grid colours its cells now, and how often it has painted.
    out.append("colourMode", number(grid.effectiveColourMode()));
    // Comparing this number between two accounts tells whether the grid has painted in the
    // meantime.
    out.append("paints", number(grid.paintCount()));
}

void describeLanes(lumo::LogTracePanel& panel, JsonValue& out)
{
    // Builds three levels: lanes, the traces of each lane, and per trace its channel, colour and
    // sample count. The ruler's markers come after the lanes under a key of their own, because the
    // ruler belongs to the view and not to a lane.
    JsonValue lanes(JsonValue::Array);
    lumo::LogViewImpl& view = panel.view();
    for (int i = 0; i < view.laneCount(); ++i) {
        lumo::LogLane* lane = view.logLane(i);
        // A missing lane is skipped without a placeholder, so a position in "lanes" need not equal
        // the lane's index in the view. The same holds for missing traces below.
        if (!lane)
            continue;
        JsonValue described(JsonValue::Object);
        // Lanes are not windows themselves: their rectangles are in the panel's client
        // coordinates, so the panel does the conversion.
        described.append("screen", rectOnScreen(panel, lane->rectangle()));
        described.append("plot", rectOnScreen(panel, lane->plotRectangle()));
        JsonValue traces(JsonValue::Array);
        for (std::size_t t = 0; t < lane->traces(); ++t) {
            lumo::LogTrace* trace = lane->trace(t);
            if (!trace)
                continue;
            JsonValue entry(JsonValue::Object);
            entry.append("channel", text(trace->channel()));
            entry.append("colour", JsonValue(colourText(trace->colour(0))));
            // Layer 0 is asked for its samples only when the trace has a layer; without one the
            // count is 0.
            entry.append("samples", number(trace->layerCount() ? trace->sampleCount(0) : 0));
            std::optional<std::pair<double, double>> extent;
            // The extent stays empty when the call sets none, and "plotted" is then missing.
            // Otherwise it holds the pair's first and second number, unrounded.
            trace->plottedExtent(extent);
            if (extent) {
                JsonValue range(JsonValue::Array);
                range.elements().push_back(JsonValue(extent->first));
                range.elements().push_back(JsonValue(extent->second));
                entry.append("plotted", std::move(range));
            }
            traces.elements().push_back(std::move(entry));
        }
        described.append("traces", std::move(traces));
        // The marker lines as drawn last: their screen columns.
        JsonValue markers(JsonValue::Array);
        // Marker columns count from the left edge of the lane's area, so that edge is added before
        // the conversion. With the area at 60, a marker in column 15 and the panel at screen
        // column 200, the entry is 275.
        for (const int column : lane->markerLines())
            markers.elements().push_back(
                number(panel.ClientToScreen(wxPoint(lane->area().x + column, 0)).x));
        described.append("markers", std::move(markers));
        lanes.elements().push_back(std::move(described));
    }
    out.append("lanes", std::move(lanes));
    // The ruler's markers as drawn last: screen column and colour.
    JsonValue ruler(JsonValue::Array);
    // The ruler is a window of its own, so its markers are converted by the ruler's
    // ClientToScreen; the panel's would give columns measured from another origin.
    const lumo::Ruler& shown = view.ruler();
    for (const lumo::RulerMarker& marker : shown.drawnMarkers()) {
        // A marker outside the shown range has no column on the ruler and is left out, so this
        // list can be shorter than drawnMarkers().
        if (!shown.viewRange().contains(marker.position))
            continue;
        JsonValue entry(JsonValue::Object);
        entry.append(
            "x", number(shown.ClientToScreen(wxPoint(shown.valueToPixel(marker.position), 0)).x));
        // The same "#rrggbb" form as colourText gives, written out here because a marker holds
        // separate red, green and blue values instead of a colour word.
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", marker.colour.red,
                      marker.colour.green, marker.colour.blue);
        entry.append("colour", JsonValue(std::string(colour)));
        ruler.elements().push_back(std::move(entry));
    }
    out.append("rulerMarkers", std::move(ruler));
}

void describeTools(wxAuiToolBar& bar, JsonValue& out)
{
    // The tools are drawn by the bar and are no child windows, so the walk over the children would
    // miss them; this list makes up for that.
    JsonValue tools(JsonValue::Array);
    for (std::size_t i = 0; i < bar.GetToolCount(); ++i) {
        wxAuiToolBarItem* item = bar.FindToolByIndex(int(i));
        // Separators do nothing when clicked. An item that holds a window is left out because that
        // window, being a child of the bar, is described by describeWindow together with its
        // content.
        if (!item || item->GetKind() == wxITEM_SEPARATOR || item->GetWindow())
            continue;
        // Place and enabled state are looked up by the tool's id, not by its index. A tool without
        // a place in the bar is left out, as there is nothing to click.
        const wxRect place = bar.GetToolRect(item->GetId());
        if (place.IsEmpty())
            continue;
        JsonValue tool(JsonValue::Object);
        tool.append("label", text(item->GetLabel()));
        tool.append("tip", text(item->GetShortHelp()));
        tool.append("enabled", flag(bar.GetToolEnabled(item->GetId())));
        tool.append("screen", rectOnScreen(bar, place));
        tools.elements().push_back(std::move(tool));
    }
    out.append("tools", std::move(tools));
}

// The visible rows (or icons) of a list, as cells of column 0, each
// placed where it shows (clipped to the list). A report with more than one
// column also gives each row's texts of all columns ("texts"), and the
// columns' titles and header places ("columns"), the places while it shows
// a row to measure the header by.
void describeList(wxListCtrl& list, JsonValue& out)
{
    JsonValue cells(JsonValue::Array);
    const wxRect client(wxPoint(0, 0), list.GetClientSize());
    // A report lists the rows from its top one on; icons are all looked at.
    const bool report = list.InReportView();
    // The top item is raised to 0 should the list report a negative one, so that the loop never
    // asks for a row below 0.
    const long first = report ? std::max(list.GetTopItem(), 0L) : 0L;
    const long count = list.GetItemCount();
    // GetCountPerPage counts the rows that fit entirely, and the loop includes "last", so one more
    // row is tried for the one cut off at the bottom. With top row 10 and 8 rows per page, rows 10
    // to 18 are looked at. Outside the report view the range is simply all items.
    const long last = report ? first + list.GetCountPerPage() : count - 1;
    for (long row = first; row < count && row <= last; ++row) {
        wxRect place;
        // This test decides what shows; the range above merely limits how many rows are asked. It
        // must use the unclipped rectangle, which is cut to the client area next.
        if (!list.GetItemRect(row, place) || !place.Intersects(client))
            continue;
        place.Intersect(client);
        JsonValue cell(JsonValue::Object);
        cell.append("row", number(row));
        cell.append("column", number(0));
        cell.append("text", text(list.GetItemText(row)));
        // GetItemState returns the bits asked for by the mask, so any value but 0 means selected.
        cell.append("selected", flag(list.GetItemState(row, wxLIST_STATE_SELECTED) != 0));
        cell.append("screen", rectOnScreen(list, place));
        // A list with one column would repeat "text" here, so "texts" is added from two columns
        // on.
        if (report && list.GetColumnCount() > 1) {
            JsonValue texts(JsonValue::Array);
            for (int column = 0; column < list.GetColumnCount(); ++column)
                texts.elements().push_back(text(list.GetItemText(row, column)));
            cell.append("texts", std::move(texts));
        }
        cells.elements().push_back(std::move(cell));
    }
    out.append("cells", std::move(cells));
    // Icons have no header, and a single column adds nothing to "cells", so both end here without
    // "columns".
    if (!report || list.GetColumnCount() < 2)
        return;
    // The header lies above the first row shown.
    wxRect top;
    // The top edge of the first row shown is taken as the height of the header above it. More than
    // 1 is required because the header's height is given as top.y - 1, which has to be at least 1.
    // An empty list cannot be measured; its columns then have titles but no "screen".
    const bool measured = count > first && list.GetItemRect(first, top) && top.y > 1;
    JsonValue columns(JsonValue::Array);
    // Starts at the row's left edge and not at 0, so the header places follow the rows when the
    // list is scrolled sideways. With the first row at (0, 25) and widths of 100 and 60, the
    // headers are (0, 0, 100, 24) and (100, 0, 60, 24).
    int x = top.x;
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        wxListItem item;
        // The mask tells GetColumn which fields to fill, so it has to be set before the call;
        // without it the title could stay empty.
        item.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(column, item);
        const int width = list.GetColumnWidth(column);
        JsonValue described(JsonValue::Object);
        described.append("title", text(item.GetText()));
        if (measured)
            described.append("screen", rectOnScreen(list, wxRect(x, 0, width, top.y - 1)));
        columns.elements().push_back(std::move(described));
        x += width;
    }
    out.append("columns", std::move(columns));
}

// The links of an HTML window's cells, each target once with the place of
// its first cell that lies in the visible part of the page.
void collectLinks(const wxHtmlWindow& view, const wxHtmlCell* cell, JsonValue& links,
                  std::vector<wxString>& seen)
{
    // Siblings are walked by the loop and children by recursion, so the call depth follows the
    // nesting of the page and not its length. A null cell ends the walk at once, which lets the
    // recursive call pass the first child unchecked.
    for (; cell; cell = cell->GetNext()) {
        if (const wxHtmlLinkInfo* link = cell->GetLink();
            link && std::find(seen.begin(), seen.end(), link->GetHref()) == seen.end()) {
            // GetAbsPos gives the place on the whole page; CalcScrolledPosition takes the
            // scrolling off and gives the place in the window. On a page scrolled down by 300
            // pixels, a cell at height 340 lies at 40.
            const wxPoint at = view.CalcScrolledPosition(cell->GetAbsPos());
            const wxRect place(at, wxSize(cell->GetWidth(), cell->GetHeight()));
            // The top left corner decides, so a link that is cut off at the right or bottom still
            // counts. A target enters "seen" only here, once a visible cell was found; noting it
            // earlier would hide a link whose first cell is scrolled out while a later one shows.
            if (wxRect(view.GetClientSize()).Contains(place.GetTopLeft())) {
                seen.push_back(link->GetHref());
                JsonValue described(JsonValue::Object);
                described.append("href", text(link->GetHref()));
                described.append("screen", rectOnScreen(view, place));
                links.elements().push_back(std::move(described));
            }
        }
        // The children are visited whether or not this cell has a link or lies in view, since a
        // container's own place says nothing final about the links inside it.
        collectLinks(view, cell->GetFirstChild(), links, seen);
    }
}

void describeHtml(wxHtmlWindow& view, JsonValue& out)
{
    out.append("text", text(view.ToText()));
    JsonValue links(JsonValue::Array);
    std::vector<wxString> seen;
    // The list and the memory of targets belong to this one call, so each account starts afresh.
    // Without a parsed page "links" is an empty list.
    if (const wxHtmlContainerCell* page = view.GetInternalRepresentation())
        collectLinks(view, page, links, seen);
    out.append("links", std::move(links));
}

// What the window shows beside its place, by its kind.
void describeContent(wxWindow& window, JsonValue& out)
{
    // The first kind that matches wins and the rest are not tried, so a class derived from another
    // one in this chain has to be tested before it. A window that matches none gets no extra keys
    // and is still described by describeWindow.
    if (auto* box = dynamic_cast<wxCheckBox*>(&window)) {
        out.append("checked", flag(box->GetValue()));
    } else if (auto* toggle = dynamic_cast<wxToggleButton*>(&window)) {
        out.append("checked", flag(toggle->GetValue()));
    } else if (auto* field = dynamic_cast<wxTextCtrl*>(&window)) {
        out.append("value", text(field->GetValue()));
    } else if (auto* editor = dynamic_cast<wxStyledTextCtrl*>(&window)) {
        out.append("value", text(editor->GetText()));
        // The editor counts its lines from 0, so the first line of the text is reported as 0.
        out.append("line", number(editor->GetCurrentLine()));
    } else if (auto* choice = dynamic_cast<wxChoice*>(&window)) {
        // With nothing chosen GetStringSelection is empty, while "items" still lists the whole
        // choice.
        out.append("value", text(choice->GetStringSelection()));
        JsonValue items(JsonValue::Array);
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            items.elements().push_back(text(choice->GetString(i)));
        out.append("items", std::move(items));
    } else if (auto* choice = dynamic_cast<korr::gui::wx::ModelComboBoxBase*>(&window)) {
        // A list drop-down: its text, and while its list is open the list's
        // rows as cells.
        out.append("value", text(choice->text()));
        korr::gui::wx::ModelGridComboPopupBase* list = choice->popup();
        // The popup and its grid can both be missing, so they are checked before use. The cells
        // are added to the combo box's own entry, though their places come from the list's
        // viewport.
        if (choice->IsPopupShown() && list && list->grid())
            describeGrid(*list->grid(), out);
    } else if (auto* grid = dynamic_cast<korr::gui::wx::AbstractGrid*>(&window)) {
        describeGrid(*grid, out);
    } else if (auto* html = dynamic_cast<wxHtmlWindow*>(&window)) {
        describeHtml(*html, out);
    } else if (auto* list = dynamic_cast<wxListCtrl*>(&window)) {
        describeList(*list, out);
    } else if (auto* combo = dynamic_cast<korr::gui::wx::ComboBox*>(&window)) {
        out.append("value", text(combo->text()));
        JsonValue items(JsonValue::Array);
        for (int i = 0; i < combo->count(); ++i)
            items.elements().push_back(text(combo->itemText(i)));
        out.append("items", std::move(items));
    } else if (auto* calibration = dynamic_cast<korr::MetaGrid2*>(&window)) {
        describeMetaGrid(*calibration, out);
    } else if (auto* pane = dynamic_cast<txcore::StatePane*>(&window)) {
        out.append("pane", text(pane->look().text));
    } else if (auto* checks = dynamic_cast<wxCheckListBox*>(&window)) {
        // A list of check boxes: each item's text and state.
        JsonValue items(JsonValue::Array);
        for (unsigned i = 0; i < checks->GetCount(); ++i) {
            JsonValue item(JsonValue::Object);
            item.append("text", text(checks->GetString(i)));
            item.append("checked", flag(checks->IsChecked(i)));
            items.elements().push_back(std::move(item));
        }
        out.append("items", std::move(items));
    } else if (auto* bar = dynamic_cast<korr::gui::wx::TabBar*>(&window);
               bar && !dynamic_cast<korr::gui::wx::TabControl*>(window.GetParent())) {
        // A tab bar of its own (a dialog's): the tabs' captions and places,
        // and the current one.
        JsonValue tabs(JsonValue::Array);
        // Only a bar whose parent is no TabControl comes here. The bar of a TabControl is reported
        // by that control further down, with its pages, and would otherwise appear twice in two
        // forms.
        for (const auto* item : bar->items()) {
            if (!item)
                continue;
            JsonValue tab(JsonValue::Object);
            tab.append("caption", text(item->info.caption));
            tab.append("screen", rectOnScreen(*bar, bar->itemRect(*item)));
            tabs.elements().push_back(std::move(tab));
        }
        out.append("tabs", std::move(tabs));
        out.append("current", number(bar->currentIndex()));
    } else if (auto* tabs = dynamic_cast<korr::gui::wx::TabControl*>(&window)) {
        // The tabs' captions and the current one.
        JsonValue captions(JsonValue::Array);
        for (int i = 0; i < tabs->pageCount(); ++i)
            captions.elements().push_back(text(tabs->pageInfo(tabs->pageAt(i)).caption));
        out.append("tabs", std::move(captions));
        out.append("current", number(tabs->currentIndex()));
        // Where each tab is on the screen (empty while it is not shown).
        JsonValue places(JsonValue::Array);
        // The places are gathered page by page from the bar's items, so entry i of "tabPlaces"
        // belongs to entry i of "tabs" whatever the order of the items in the bar. A page whose
        // item is hidden or absent keeps its slot with a width and height of 0; its position is
        // then merely the bar's corner.
        korr::gui::wx::TabBar* bar = tabs->tabBar();
        for (int i = 0; i < tabs->pageCount(); ++i) {
            wxRect place;
            for (const korr::gui::wx::TabBar::Item* item : bar->items())
                if (item->page == tabs->pageAt(i) && item->visible)
                    place = bar->itemRect(*item);
            places.elements().push_back(rectOnScreen(*bar, place));
        }
        out.append("tabPlaces", std::move(places));
    } else if (auto* book = dynamic_cast<wxNotebook*>(&window)) {
        // A native notebook: the pages' captions, the current one and each
        // tab's place on the screen, found by asking the notebook which tab
        // lies under the points of its tab row (it tells no places itself).
        JsonValue captions(JsonValue::Array);
        const int count = int(book->GetPageCount());
        for (int i = 0; i < count; ++i)
            captions.elements().push_back(text(book->GetPageText(std::size_t(i))));
        out.append("tabs", std::move(captions));
        out.append("current", number(book->GetSelection()));
        // One rectangle per page, all empty at first. A page whose tab is never hit stays empty
        // but keeps its slot, so the list lines up with the captions.
        std::vector<wxRect> places(static_cast<std::size_t>(count));
        const wxSize size = book->GetSize();
        // HitTest answers with the page under the point, or -1 (wxNOT_FOUND) when no tab lies
        // there; the flags it also returns are not needed.
        const auto tabAt = [book](int x, int y) {
            long where = 0;
            return book->HitTest(wxPoint(x, y), &where);
        };
        // First pass: finds one pixel row that crosses the tabs. It tries the odd rows from 1 up
        // to 79 at most and each eighth column, and both loops stop at the first hit. If the tabs
        // begin at height 4, row 3 misses and row 5 is taken. A row of -1 means none was found,
        // and the later passes are skipped.
        int row = -1;
        for (int y = 1; y < std::min(size.y, 80) && row < 0; y += 2)
            for (int x = 1; x < size.x && row < 0; x += 8)
                if (tabAt(x, y) >= 0)
                    row = y;
        if (row >= 0) {
            // Second pass: walks along the found row pixel by pixel, now without gaps, to get the
            // exact left and right edges.
            for (int x = 0; x < size.x; ++x) {
                const int tab = tabAt(x, row);
                if (tab < 0 || tab >= count)
                    continue;
                wxRect& place = places[std::size_t(tab)];
                // The first hit opens a rectangle one pixel wide, and later hits stretch it to the
                // current column. Hits from column 10 to column 69 give x 10 and a width of 60.
                if (place.IsEmpty())
                    place = wxRect(x, row, 1, 1);
                else
                    place.width = x - place.x + 1;
            }
            // Each tab's height: the rows above and below the found one
            // that still hit it.
            for (int tab = 0; tab < count; ++tab) {
                wxRect& place = places[std::size_t(tab)];
                if (place.IsEmpty())
                    continue;
                // Third pass: the height is felt out in the tab's middle column, away from the
                // edges, where a neighbouring tab could answer instead.
                const int middle = place.x + place.width / 2;
                int up = row, down = row;
                // Both walks stay inside the notebook and stop at the first row where another tab
                // or none answers. From row 5, reaching up to 2 and down to 27 gives y 2 and a
                // height of 26, both end rows included.
                while (up > 0 && tabAt(middle, up - 1) == tab)
                    --up;
                while (down + 1 < size.y && tabAt(middle, down + 1) == tab)
                    ++down;
                place.y = up;
                place.height = down - up + 1;
            }
        }
        JsonValue screen(JsonValue::Array);
        for (const wxRect& place : places)
            screen.elements().push_back(rectOnScreen(*book, place));
        out.append("tabPlaces", std::move(screen));
    } else if (auto* navigation = dynamic_cast<txcore::NavigationList*>(&window)) {
        // The navigator's list: its rows and the selected one (-1: none).
        JsonValue rows(JsonValue::Array);
        for (std::size_t i = 0; i < navigation->count(); ++i)
            rows.elements().push_back(text(navigation->text(i)));
        out.append("items", std::move(rows));
        // GetSelection gives an index into "items" just above, as both count from 0.
        out.append("selection", number(navigation->GetSelection()));
    } else if (auto* status = dynamic_cast<wxStatusBar*>(&window)) {
        JsonValue fields(JsonValue::Array);
        for (int i = 0; i < status->GetFieldsCount(); ++i)
            fields.elements().push_back(text(status->GetStatusText(i)));
        out.append("fields", std::move(fields));
    } else if (auto* caption = dynamic_cast<txcore::DockCaption*>(&window)) {
        JsonValue buttons(JsonValue::Array);
        // Dock buttons are converted through the caption because their rectangles are in its
        // client coordinates. Hidden buttons do not appear, so a position in this list says
        // nothing lasting about which button it is; the tip does.
        for (txcore::DockButton* button : caption->visibleButtons()) {
            JsonValue described(JsonValue::Object);
            described.append("tip", text(button->tooltip()));
            described.append("screen", rectOnScreen(*caption, button->rect()));
            buttons.elements().push_back(std::move(described));
        }
        out.append("buttons", std::move(buttons));
    } else if (auto* bar = dynamic_cast<wxAuiToolBar*>(&window)) {
        describeTools(*bar, out);
    } else if (auto* traces = dynamic_cast<lumo::LogTracePanel*>(&window)) {
        describeLanes(*traces, out);
    } else if (auto* gauge = dynamic_cast<txcore::BarView*>(&window)) {
        // What the bar shows: its value text, the alarm colours, its
        // direction and the live or dimmed fill.
        out.append("value", text(gauge->valueLabel()));
        out.append("alarm", flag(gauge->alarm()));
        out.append("horizontal", flag(gauge->orientation() == txcore::Orientation::Horizontal));
        out.append("live", flag(gauge->isLive()));
        // The number of ticks in the current layout, not their values.
        out.append("ticks", number(static_cast<long long>(gauge->layout().ticks.size())));
    } else if (auto* graph = dynamic_cast<korr::MapGraphWin*>(&window)) {
        // The 3D map graph's trails: shown or not, infinite or not, how many
        // sites are lit and the brightest, in thousandths.
        const korr::TrailHandler& trails = graph->trails();
        // Both results start at 0, so a graph without trail values reports nothing lit and a
        // brightness of 0.
        long long lit = 0;
        float brightest = 0.0f;
        for (float v : trails.values()) {
            lit += v > 0.0f ? 1 : 0;
            brightest = std::max(brightest, v);
        }
        out.append("trailsShown", flag(graph->trailsShown()));
        out.append("trailsInfinite", flag(trails.infinite()));
        out.append("trailsLit", number(lit));
        // Rounding to thousandths keeps the entry a whole number: 0.25 is written as 250.
        out.append("trailsBrightest", number(std::llround(double(brightest) * 1000.0)));
    } else if (auto* scope = dynamic_cast<txcore::Scope*>(&window)) {
        // What the scope draws: its mode, time base and paints, and per
        // channel the legend's text, the newest value (rounded) and how many
        // columns hold data.
        const txcore::ScopeBuffers& buffers = scope->buffers();
        out.append("mode", text(korr::EnumRegistry<txcore::ScopeType>::instance().toText(
                               scope->scopeType())));
        // Multiplied by 1000 and rounded, so that a part of a unit survives in a whole number: 0.5
        // becomes 500.
        out.append("timePerDivision", number(std::llround(scope->timePerDivision() * 1000)));
        out.append("buckets", number(buffers.bucketCount()));
        out.append("writeIndex", number(buffers.writeIndex()));
        out.append("renders", number(scope->renders()));
        out.append("axes", flag(scope->axesShown()));
        JsonValue channels(JsonValue::Array);
        for (std::size_t i = 0; i < scope->channels().size(); ++i) {
            JsonValue described(JsonValue::Object);
            const txcore::ScopeChannelInfo& channel = scope->channels()[i];
            described.append("name", text(channel.displayName()));
            described.append("colour", text(channel.colour.qualifiedName()));
            long long filled = 0;
            // Stays -1 when the channel has no buffer or the bucket at the write index holds no
            // data.
            long long newest = -1;
            // Channels and buffers are two separate lists, and the buffers may be fewer. A channel
            // beyond them is still listed by name and colour, with 0 filled columns.
            if (i < buffers.channelCount()) {
                const auto& buffer = buffers.buffers()[i];
                for (const txcore::ScopeBucket& bucket : buffer)
                    filled += bucket.valid ? 1 : 0;
                // The index is compared with the buffer's size first, because the bucket is read
                // right after; the order of the two conditions matters.
                if (buffers.writeIndex() < buffer.size() && buffer[buffers.writeIndex()].valid)
                    newest = std::llround(buffer[buffers.writeIndex()].last);
            }
            described.append("filled", number(filled));
            described.append("newest", number(newest));
            channels.elements().push_back(std::move(described));
        }
        out.append("channels", std::move(channels));
    } else if (auto* label = dynamic_cast<txcore::LabelView*>(&window)) {
        // The text the label draws itself.
        out.append("text", text(label->wrappedText()));
    } else if (auto* picture = dynamic_cast<txcore::BitmapPanelBase*>(&window)) {
        // Whether it holds a picture, and the file name it records.
        out.append("picture", flag(picture->image().IsOk() || picture->svg() != nullptr));
        // The recorded name is given whether or not a picture is held, so "picture" 0 together
        // with a name tells of a file that gave no picture.
        out.append("file", text(picture->imageFilename()));
    } else if (auto* selector = dynamic_cast<txcore::AspectSelectorView*>(&window)) {
        // The entries, the one shown (-1: none) and its text.
        JsonValue items(JsonValue::Array);
        for (const txcore::AspectSelectorItem& item : selector->items().items())
            items.elements().push_back(text(item.name));
        out.append("items", std::move(items));
        out.append("selection", number(selector->selectedRow()));
        out.append("value", text(selector->comboBox()->GetValue()));
    } else if (auto* sensor = dynamic_cast<txcore::SensorCalibrationView*>(&window)) {
        // The method, the preset shown and whether Apply would change the
        // calibration.
        out.append("sensorMethod", text(sensor->method().toString()));
        const txcore::SensorCalibrationPresetPtr preset = sensor->selectedPreset();
        // No preset selected is written as an empty text, so the key is always there for this
        // view.
        out.append("sensorPreset", text(preset ? preset->name : korr::String()));
        out.append("applyDiffers", flag(sensor->applyShownDiffering()));
    } else if (auto* pinout = dynamic_cast<txcore::PinoutView*>(&window)) {
        // Table and drawing, or the notice; the pins listed and highlighted.
        out.append("pinout", flag(pinout->showsPinout()));
        out.append("pins", number(pinout->model().rowCount()));
        out.append("highlighted", number(static_cast<long long>(pinout->highlighted().size())));
    } else if (auto* media = dynamic_cast<txcore::MediaView*>(&window)) {
        // The source it keeps and its player's state.
        out.append("source", text(media->source()));
        out.append("playback", text(wxString(media->playbackState())));
    } else if (auto* tacho = dynamic_cast<txcore::TachoView*>(&window)) {
        // The dial's colours in force and whether its own style sets them.
        const txcore::TachoStyle& style = tacho->renderer().style();
        // Formats the style's colours as "#rrggbb", as colourText does for colour words, so that
        // the colours in the account can be compared as text.
        const auto hex = [](const korr::ColourRgba& c) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.red, c.green, c.blue);
            return std::string(buffer);
        };
        out.append("tachoBackground",
                   JsonValue(hex(style.colourValue(txcore::TachoColour::Background))));
        out.append("tachoTick", JsonValue(hex(style.colourValue(txcore::TachoColour::Tick))));
        // Tells whether the gauge has a configuration dialog at the moment.
        out.append("configOpen", flag(tacho->configDialog() != nullptr));
    } else if (auto* dial = dynamic_cast<txcore::PotView*>(&window)) {
        // The dial's value and range (whole units), its object and mode.
        vellora::MetaObject* object = dial->selectedObject();
        // llround goes to the nearest whole number with halves away from zero: 12.4 gives 12, and
        // 12.5 gives 13.
        out.append("dialValue", number(std::llround(dial->knobValue())));
        out.append("dialObject", text(object ? object->name() : korr::String()));
        out.append("scriptEnabled", flag(dial->scriptEnabled()));
    } else if (auto* generator = dynamic_cast<txcore::SignalGenView*>(&window)) {
        // The output chosen, its object, rate and frequency, the waveform
        // last handed over and whether the output runs.
        vellora::MetaObject* object = generator->targetObject().get();
        out.append("device", text(generator->deviceSelect()->text()));
        out.append("object", text(object ? object->name() : korr::String()));
        out.append("sampleRate", number(generator->sampleRate()));
        // Written as a JSON text, unlike the sample rate above, which is a number; a reader has to
        // parse it.
        out.append("frequency", JsonValue(std::to_string(generator->frequency())));
        JsonValue cells(JsonValue::Array);
        // The cells are rounded to whole numbers, so differences smaller than one unit can vanish:
        // 0.4 is listed as 0.
        for (float cell : generator->lastWaveform().cells)
            cells.elements().push_back(number(std::llround(cell)));
        out.append("waveform", std::move(cells));
        out.append("outputEnabled", flag(generator->isOutputEnabled()));
        // Without a value device the output counts as not running; the device is asked only when
        // it exists.
        out.append("valueOutputRunning",
                   flag(generator->valueDevice() && generator->valueDevice()->isRunning()));
    } else if (auto* buttonView = dynamic_cast<txcore::ButtonView*>(&window)) {
        // The button's action and whether its script is compiled and ready.
        out.append("action", text(wxString::FromUTF8(buttonView->action())));
        out.append("script", text(buttonView->button()->script()));
        out.append("ready", flag(buttonView->button()->isReady()));
        out.append("icon", text(buttonView->buttonIcon().name()));
    } else if (auto* bar = dynamic_cast<txcore::AuditModuleBar*>(&window)) {
        // The crumbs of the module bar: each graph's name, the crumb and its
        // arrow on the screen.
        bar->layoutParts();
        JsonValue crumbs(JsonValue::Array);
        // The places have just been laid out by layoutParts(), so they fit the present path and
        // not that of the last painting. The loop ends with the shorter of path and places, so a
        // graph that got no place is not listed.
        for (std::size_t i = 0; i < bar->path().size() && i < bar->crumbRects().size(); ++i) {
            JsonValue crumb(JsonValue::Object);
            crumb.append("name", text(bar->path()[i]->name));
            crumb.append("screen", rectOnScreen(*bar, bar->crumbRects()[i]));
            crumb.append("arrow", rectOnScreen(*bar, bar->arrowRects()[i]));
            crumbs.elements().push_back(std::move(crumb));
        }
        out.append("crumbs", std::move(crumbs));
        out.append("canGoBack", flag(bar->canGoBack()));
    } else if (auto* audit = dynamic_cast<txcore::AuditView*>(&window)) {
        // The graph shown: its name, the lock, its nodes with their captions
        // and junctions on the screen, the number of edges.
        const txcore::AuditGraph* shown = audit->currentGraph();
        // The lock is read from the root graph, while the name, edges and nodes below belong to
        // the graph shown, which can be one nested inside it.
        out.append("auditLocked", flag(audit->rootGraph().locked));
        out.append("auditGraph", text(shown ? shown->name : korr::String()));
        out.append("auditEdges", number(shown ? (long long)shown->edges.size() : 0));
        JsonValue nodes(JsonValue::Array);
        const wxWindow& viewport = *audit->viewport();
        int ux = 0;
        int uy = 0;
        wxPoint start(0, 0);
        // The scroll position lives in the scrolled window around the viewport. If the parent is
        // of another kind, units and start stay 0 and the nodes are taken as not scrolled.
        if (auto* panel = dynamic_cast<wxScrolledWindow*>(viewport.GetParent())) {
            panel->GetScrollPixelsPerUnit(&ux, &uy);
            start = panel->GetViewStart();
        }
        // GetViewStart counts in scroll units, so it is multiplied by the pixels per unit. A start
        // of (3, 5) with 10 pixels per unit gives offsets of 30 and 50; a node at (100, 80) then
        // lies at (70, 30) in the viewport.
        const int ox = start.x * ux;
        const int oy = start.y * uy;
        // Without a current graph "auditNodes" is an empty list, matching the empty name and the
        // edge count of 0 above.
        if (shown)
            for (const txcore::AuditNode* node : shown->nodes) {
                JsonValue n(JsonValue::Object);
                n.append("caption", text(node->caption()));
                n.append("selected", flag(node->selected));
                // Nodes are not cut to the viewport: one scrolled out of view is still listed,
                // with a place outside the visible part. A reader has to compare it with the
                // window's own place before clicking.
                n.append("screen", rectOnScreen(viewport, wxRect(node->pixelX() - ox,
                                                                 node->pixelY() - oy,
                                                                 node->pixelWidth(),
                                                                 node->pixelHeight())));
                JsonValue junctions(JsonValue::Array);
                for (const txcore::AuditJunction* j : node->junctions) {
                    JsonValue item(JsonValue::Object);
                    item.append("name", text(j->name));
                    item.append("out", flag(j->direction == txcore::AuditJunction::out));
                    // Counts the edges at this one junction; 0 means it is not connected.
                    item.append("edges", number((long long)j->edges.size()));
                    // A junction is a point, so its place is a rectangle of one pixel at that
                    // point.
                    item.append("screen",
                                rectOnScreen(viewport, wxRect(j->pixelX() - ox, j->pixelY() - oy,
                                                              1, 1)));
                    junctions.elements().push_back(std::move(item));
                }
                n.append("junctions", std::move(junctions));
                nodes.elements().push_back(std::move(n));
            }
        out.append("auditNodes", std::move(nodes));
    } else if (auto* numberGauge = dynamic_cast<txcore::NumberView*>(&window)) {
        // The texts and the alarm state of its last drawing.
        const txcore::NumberGaugeTexts& shown = numberGauge->drawnTexts();
        // These texts are what was painted, so they can lag behind the gauge's value until the
        // next drawing.
        out.append("gaugeLabel", text(wxString(shown.label)));
        out.append("gaugeValue", text(wxString(shown.value)));
        out.append("gaugeAlarm", number(shown.alarm));
        // A higher number than in the account before shows that the gauge has drawn since.
        out.append("gaugeDraws", number(numberGauge->draws()));
    }
}

// Describes one window and, by recursion, what it contains. The keys common to all windows come
// first, then those of its kind, then "children". It reads the widgets directly and so belongs on
// the GUI thread, where the timer calls it.
JsonValue describeWindow(wxWindow& window)
{
    JsonValue out(JsonValue::Object);
    // The name is the one UiDescriptionWriter uses, so both descriptions speak of a window by the
    // same type.
    out.append("type", JsonValue(txcore::UiDescriptionWriter::typeName(window)));
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(&window))
        out.append("title", text(top->GetTitle()));
    // A control's label as shown, without its mnemonic marks; a task
    // button draws its title and note itself.
    auto* control = dynamic_cast<wxControl*>(&window);
    if (auto* task = dynamic_cast<korr::gui::wx::TaskButton*>(&window)) {
        // The task button is handled first because it draws these texts from its task, and the
        // generic label would not give the note.
        out.append("label", text(task->task().title));
        out.append("note", text(task->task().note));
    } else {
        // GetLabelText exists for controls and drops the "&" marks: "&Open" is reported as "Open".
        // Other windows give their label unchanged.
        out.append("label", text(control ? control->GetLabelText() : window.GetLabel()));
    }
    out.append("name", text(window.GetName()));
    // A view's own title (its tab's or title bar's text).
    if (auto* view = dynamic_cast<txcore::AppView*>(&window))
        out.append("viewTitle", text(view->title()));
    out.append("enabled", flag(window.IsEnabled()));
    // Marks the very window that has the focus; its parents report 0, so one has to look down the
    // tree to find it.
    out.append("focus", flag(wxWindow::FindFocus() == &window));
    // The whole window with its borders and, for a frame, its title bar. The places that
    // describeContent adds lie inside the client area.
    out.append("screen", rect(window.GetScreenRect()));
    describeContent(window, out);
    JsonValue children(JsonValue::Array);
    // A hidden child is dropped together with everything below it. Top-level children such as
    // dialogs are left out because describeUi meets them in the library's own list; taking them
    // here too would list them twice. A child being deleted is not touched, as its own parts may
    // be gone already.
    for (wxWindow* child : window.GetChildren())
        if (child && !child->IsBeingDeleted() && child->IsShown() && !child->IsTopLevel())
            children.elements().push_back(describeWindow(*child));
    // A window without shown children has no "children" key at all.
    if (!children.elements().empty())
        out.append("children", std::move(children));
    return out;
}

// One form for the parts of native windows and for the items of native menus alike, so the same
// keys can be read from both. The place is in screen coordinates already and is written as it is.
JsonValue nativeWidget(const korr::gui::wx::NativeWidget& widget)
{
    JsonValue out(JsonValue::Object);
    out.append("kind", JsonValue(korr::gui::wx::nativeKindName(widget.kind)));
    out.append("text", text(widget.text));
    out.append("enabled", flag(widget.enabled));
    out.append("checked", flag(widget.checked));
    out.append("submenu", flag(widget.submenu));
    out.append("screen", rect(widget.screen));
    return out;
}

JsonValue describeMenuBar()
{
    JsonValue titles(JsonValue::Array);
    // A dynamic_cast of a null pointer gives null, so a missing application, a top window of
    // another kind and a frame without a menu bar all end in a null bar. The loop tests the bar in
    // its condition, and the result is then an empty list.
    auto* frame = dynamic_cast<wxFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    for (std::size_t i = 0; bar && i < bar->GetMenuCount(); ++i) {
        JsonValue title(JsonValue::Object);
        title.append("label", text(bar->GetMenuLabelText(i)));
        title.append("enabled", flag(bar->IsEnabledTop(i)));
        // The helper returns a screen rectangle, so it goes to rect and not to rectOnScreen, which
        // would add the window's origin a second time.
        title.append("screen", rect(korr::gui::wx::menuTitleScreenRect(*bar->GetMenu(i))));
        titles.elements().push_back(std::move(title));
    }
    return titles;
}

// Writes out the simulated ECU's memory, which lets a reader see whether a change made in the user
// interface has arrived there. It can be compared with the regions of describeImage, as both use
// the same "start", "size" and "bytes".
JsonValue describeEcu()
{
    JsonValue ecu(JsonValue::Object);
    EcuSimulation* simulation = EcuSimulation::existingInstance(EcuSimulation::Mode::Serial);
    // With no simulator in serial mode, or with one that does not run, "ecu" is an empty object
    // without "regions" and "channels".
    if (!simulation || !simulation->isRunning())
        return ecu;
    JsonValue regions(JsonValue::Array);
    static const char digits[] = "0123456789abcdef";
    for (const vellora::Region& region : simulation->layout().regions) {
        // The vector starts as zeros, one byte for each byte of the region, and its size is passed
        // along as the length to read.
        std::vector<std::uint8_t> bytes(region.size());
        simulation->readMemory(region.start(), 0, bytes.data(), bytes.size());
        std::string hex;
        hex.reserve(bytes.size() * 2);
        for (const std::uint8_t byte : bytes) {
            // The high half of the byte comes first: 165 (0xa5) becomes "a5". Two characters per
            // byte make the text exactly as long as was reserved.
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
        JsonValue described(JsonValue::Object);
        described.append("start", number(region.start()));
        described.append("size", number(region.size()));
        described.append("bytes", JsonValue(std::move(hex)));
        regions.elements().push_back(std::move(described));
    }
    ecu.append("regions", std::move(regions));
    // The live channels' bytes, which lie outside the calibration regions.
    JsonValue channels(JsonValue::Array);
    if (const vellora::Vdf* definition = simulation->definition())
        for (int i = 0; i < definition->parameterCount(); ++i) {
            const vellora::Parameter* channel = definition->parameterAt(i);
            // A missing channel gets an empty reference so that "where" can be declared before the
            // test; the test looks at the channel first and skips it.
            const vellora::EcuDataRef where = channel ? channel->address() : vellora::EcuDataRef();
            // Channels without an address or without bytes are skipped. The upper limit of 8 is
            // the size of the local buffer below, so the two numbers have to change together and
            // the test must stay before the read.
            if (!channel || where.address == vellora::EcuDataRef::kNoAddress || where.size == 0 ||
                where.size > 8)
                continue;
            std::uint8_t bytes[8] = {};
            simulation->readMemory(where.address, where.page, bytes, where.size);
            std::string hex;
            // Writes as many bytes as the channel has, not the whole buffer: two bytes 0x01 and
            // 0xf4 give "01f4". They stay in memory order and are not turned into a number.
            for (std::uint32_t b = 0; b < where.size; ++b) {
                hex += digits[bytes[b] >> 4];
                hex += digits[bytes[b] & 15];
            }
            JsonValue described(JsonValue::Object);
            described.append("start", number(where.address));
            described.append("size", number(where.size));
            described.append("bytes", JsonValue(std::move(hex)));
            channels.elements().push_back(std::move(described));
        }
    ecu.append("channels", std::move(channels));
    return ecu;
}

// The bytes of the calibration regions the main frame's ECU holds.
JsonValue describeImage()
{
    // Stays empty when a link of the chain from frame to ECU to definition and calibration is
    // missing. Each step tests the one before it, so nothing is called on a null pointer.
    JsonValue image(JsonValue::Object);
    auto* frame =
        dynamic_cast<txcore::AppMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    vellora::Ecu* ecu = frame ? frame->ecu() : nullptr;
    const vellora::Vdf* definition = ecu ? ecu->vdf() : nullptr;
    vellora::ICalibration* calibration = ecu ? ecu->calibration() : nullptr;
    if (!definition || !calibration)
        return image;
    static const char digits[] = "0123456789abcdef";
    JsonValue regions(JsonValue::Array);
    for (int i = 0; i < definition->regionCount(); ++i) {
        const vellora::Region* region = definition->regionAt(i);
        // Empty regions and those above 1 MiB (1,048,576 bytes) are left out; one of exactly that
        // size is still written. The limit keeps the account small, since the text takes two
        // characters per byte.
        if (!region || region->size() == 0 || region->size() > (1u << 20))
            continue;
        std::vector<std::uint8_t> bytes(region->size());
        vellora::EcuDataRef where;
        where.address = region->start();
        where.size = std::uint32_t(bytes.size());
        // A region that cannot be read is left out entirely. Writing it anyway would show the
        // zeros the vector was filled with as if they were calibration data.
        if (!calibration->readBytes(where, bytes.data()))
            continue;
        std::string hex;
        for (const std::uint8_t byte : bytes) {
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
        JsonValue described(JsonValue::Object);
        described.append("start", number(region->start()));
        described.append("size", number(region->size()));
        described.append("bytes", JsonValue(std::move(hex)));
        regions.elements().push_back(std::move(described));
    }
    image.append("regions", std::move(regions));
    // Whether the definition declares a serial telemetry channel that the
    // telemetry model accepts.
    image.append("serialTelemetry", flag(korr::HasSerialTelemetry(calibration)));
    // The system constants the calibration holds (its definition's and its
    // extension files').
    if (const vellora::Calibration* file = vellora::asCalibration(*calibration)) {
        // An object keyed by the constant's name, with the value as text. This key and
        // "extensions" are present only when the calibration is of the kind that asCalibration
        // recognises.
        JsonValue constants(JsonValue::Object);
        for (const auto& [name, value] : file->systemConstants())
            constants.append(name.toUtf8(), text(wxString(value)));
        image.append("systemConstants", std::move(constants));
        JsonValue extensions(JsonValue::Array);
        // Sources can be null and are then skipped, so the list holds the file names of the
        // existing ones, in the calibration's order.
        for (const auto& source : file->extensionSources())
            if (source)
                extensions.elements().push_back(text(wxString(source->fileName)));
        image.append("extensions", std::move(extensions));
    }
    return image;
}

} // namespace

// Builds the whole account as one JSON text without touching a file, so an exception thrown on the
// way leaves nothing half-written. The order of the parts matters in one place: the walk over the
// windows has to come before the native ones.
std::string describeUi()
{
    JsonValue account(JsonValue::Object);
    JsonValue windows(JsonValue::Array);
    std::vector<const wxTopLevelWindow*> shown;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        // Windows that are hidden or about to be destroyed are not part of what the user sees. The
        // library deletes top-level windows with a delay, so a closed one can still be in the
        // list.
        if (!top || top->IsBeingDeleted() || !top->IsShown())
            continue;
        // Collected for shownNativeWindows below, which is given the windows described here; a
        // window left out of this list would be unknown to it.
        shown.push_back(top);
        windows.elements().push_back(describeWindow(*top));
    }
    account.append("windows", std::move(windows));
    JsonValue native(JsonValue::Array);
    // These are not the library's windows, so nothing below them is walked: each comes with a flat
    // list of widgets that is copied as it is.
    for (const korr::gui::wx::NativeWindow& window : korr::gui::wx::shownNativeWindows(shown)) {
        JsonValue described(JsonValue::Object);
        described.append("title", text(window.title));
        described.append("screen", rect(window.screen));
        JsonValue widgets(JsonValue::Array);
        for (const korr::gui::wx::NativeWidget& widget : window.widgets)
            widgets.elements().push_back(nativeWidget(widget));
        described.append("widgets", std::move(widgets));
        native.elements().push_back(std::move(described));
    }
    account.append("native", std::move(native));
    account.append("menuBar", describeMenuBar());
    JsonValue menus(JsonValue::Array);
    // The menus open at this moment, beside the titles in "menuBar", which are listed whether or
    // not a menu is open. An open submenu is a matter of this list; "submenu" on an item only
    // marks that it has one.
    for (const korr::gui::wx::NativeMenu& menu : korr::gui::wx::shownNativeMenus()) {
        JsonValue described(JsonValue::Object);
        described.append("screen", rect(menu.screen));
        JsonValue items(JsonValue::Array);
        for (const korr::gui::wx::NativeWidget& item : menu.items)
            items.elements().push_back(nativeWidget(item));
        described.append("items", std::move(items));
        menus.elements().push_back(std::move(described));
    }
    account.append("menus", std::move(menus));
    account.append("ecu", describeEcu());
    account.append("coarseEdit", flag(korr::isCoarseEditMode()));
    account.append("image", describeImage());
    // The command the last menu item, tool or shortcut ran.
    {
        const korr::gui::wx::ActionHandler& handler = korr::gui::wx::ActionHandler::instance();
        // No action may match the last id, for example before a first command was run;
        // "lastCommand" is then an empty text.
        const korr::gui::wx::Action* last = handler.findAction(handler.lastDispatchedId());
        account.append("lastCommand", text(last ? wxString(last->plainLabel()) : wxString()));
    }
    std::string out;
    korr::write(out, account, false);
    return out;
}

// The observer exists only when the environment variable names a folder. Otherwise the result is
// null and no timer is started, so the caller has to hold the pointer and accept an empty one.
std::unique_ptr<UiObserver> UiObserver::fromEnvironment()
{
    const char* folder = std::getenv(kVariable);
    // A variable that is set but empty counts as not set; it would otherwise turn into relative
    // paths in the current folder.
    if (!folder || !*folder)
        return nullptr;
    return std::make_unique<UiObserver>(folder);
}

// Initialising the timer with this object as its owner sends its events here. The handler is bound
// before the timer starts, so no tick goes unanswered.
UiObserver::UiObserver(std::string folder) : folder_(std::move(folder)), timer_(this)
{
    Bind(wxEVT_TIMER, &UiObserver::onTimer, this);
    timer_.Start(kIntervalMs);
    // Uses the member, because the parameter was moved from and no longer holds the path.
    korr::logging::logInfo("UiObserver: answering in ", folder_);
}

UiObserver::~UiObserver()
{
    // Stopped first, so that no further tick is sent to an object on its way out.
    timer_.Stop();
}

void UiObserver::onTimer(wxTimerEvent&)
{
    // The event carries nothing needed; the check for a request is a method of its own and does
    // not depend on the timer.
    answerIfAsked();
}

// One request gives one answer. The asker creates "ask", waits until it is gone and then reads
// "ui.json". Since the work is done within the timer event, the user interface stands still while
// the account is built.
void UiObserver::answerIfAsked()
{
    const fs::path folder(folder_);
    std::error_code error;
    // The overload with an error code does not throw: a folder that is missing or cannot be read
    // counts as "not asked", and the next tick looks again.
    if (!fs::exists(folder / "ask", error))
        return;
    try {
        // The account is complete before the file is opened, so a failure while describing leaves
        // the earlier "ui.json" alone.
        const std::string account = describeUi();
        korr::ReplacingFileStream file;
        file.openFor(korr::String::fromUtf8((folder / "ui.json").string()),
                     korr::TFileStream::ModeWrite);
        file.write(account.data(), static_cast<std::uint32_t>(account.size()));
        // Reached only after the write has returned; an exception before it skips the commit.
        file.commit();
    } catch (const std::exception& e) {
        // Nothing may escape from here into the event loop, where an exception could end the
        // program, so both handlers turn it into a log line.
        korr::logging::logError("UiObserver: ", e.what());
    } catch (...) {
        korr::logging::logError("UiObserver: the account could not be written");
    }
    // Removed last, because its disappearance tells the asker that the answer is there; removed
    // earlier, it would let an old "ui.json" be read. It is removed after a failure too, otherwise
    // the same error would come back with each tick. If the removal fails, the request stands and
    // is answered again.
    fs::remove(folder / "ask", error);
}

} // namespace txcore
