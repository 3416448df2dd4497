#pragma once
// A small grid for the grid tests: texts from a function, spans and
// selected cells from tables, and a renderer that counts the cells it draws.
#include "core/foundation/base/String.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/AbstractGrid.h"
#include "gui/grids/DefaultGridCellRenderer.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridViewport.h"

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

namespace korr::testing {

using Cell = std::pair<int, int>; // (row, column)

// The default look, counting every cell it draws.
class CountingRenderer : public gui::wx::DefaultGridCellRenderer
{
public:
    void draw(ui::GridCellRenderInfo& context) override
    {
        const auto& info = gui::wx::GridCellRenderInfo::of(context);
        drawn.emplace_back(info.row, info.column);
        gui::wx::DefaultGridCellRenderer::draw(context);
    }
    int count() const { return static_cast<int>(drawn.size()); }
    std::set<int> rows() const
    {
        std::set<int> out;
        for (const Cell& c : drawn)
            out.insert(c.first);
        return out;
    }
    void reset() { drawn.clear(); }

    std::vector<Cell> drawn;
};

class TestGrid : public gui::wx::AbstractGrid
{
public:
    explicit TestGrid(wxWindow* parent, gui::GridAxis* columns = nullptr,
                      gui::GridAxis* rows = nullptr)
        : AbstractGrid(parent, columns, rows)
    {}

    String cellText(int row, int column) override { return text ? text(row, column) : String(); }
    int columnSpan(int row, int column) override
    {
        auto it = columnSpans.find({row, column});
        return it != columnSpans.end() ? it->second : AbstractGrid::columnSpan(row, column);
    }
    int rowSpan(int row, int column) override
    {
        auto it = rowSpans.find({row, column});
        return it != rowSpans.end() ? it->second : AbstractGrid::rowSpan(row, column);
    }
    bool isSelected(int row, int column) override { return selected.count({row, column}) > 0; }
    int cellState(int row, int column) override
    {
        auto it = states.find({row, column});
        return AbstractGrid::cellState(row, column) |
               (isSelected(row, column) ? ui::kCellSelected : 0) |
               (it != states.end() ? it->second : 0);
    }
    void setSelection(const ModelSelection& selection) override
    {
        selected.clear();
        for (const ModelIndex& index : selection)
            selected.insert({index.row(), index.column()});
        ++selectionSets;
    }
    void ensureCurrentVisible() override { ++ensureCurrentCalls; }
    void onEditorKey(wxKeyEvent& event) override
    {
        editorKeys.push_back(event.GetKeyCode());
        if (consumeEscape && event.GetKeyCode() == WXK_ESCAPE)
            return;
        event.Skip();
    }

    void onPaint(wxPaintEvent& event) override
    {
        ++paints;
        AbstractGrid::onPaint(event);
    }

    // Runs the paint's drawing into a memory context, as the viewport's
    // paint does.
    void drawNow()
    {
        wxMemoryDC dc;
        draw(dc);
        dc.SelectObject(wxNullBitmap);
    }

    // The focus state the application's focus tracking would give.
    void setFocusWithin(bool on)
    {
        focusWithin_ = on;
        invalidateLayout();
    }

    // The cell under the pointer, as the mouse handling would set it.
    void setHover(int row, int column)
    {
        hoverRow_ = row;
        hoverColumn_ = column;
        invalidateLayout();
    }

    // A cell marked dirty.
    void markDirty(int row, int column) { updateCells(ModelSelection(ModelIndex(row, column))); }

    std::function<String(int, int)> text;
    std::map<Cell, int> columnSpans;
    std::map<Cell, int> rowSpans;
    // More state flags per cell (check boxes, grayed).
    std::map<Cell, int> states;
    std::set<Cell> selected;
    std::vector<int> editorKeys;
    bool consumeEscape = false;
    int selectionSets = 0;
    int paints = 0;
    int ensureCurrentCalls = 0;
};

// A shown frame holding one grid that fills its client area. The grid's size
// is the one the test asked for: the window system answers a top-level
// resize later (a busy machine can take many turns), and a late answer would
// otherwise lay the frame's only child out to a size the test has left.
struct GridFrame
{
    explicit GridFrame(wxSize client = wxSize(400, 300))
        : frame(new wxFrame(nullptr, wxID_ANY, "grid")), size(client)
    {
        // The frame does not lay out its child; settle and resize size it.
        frame->Bind(wxEVT_SIZE, [](wxSizeEvent&) {});
        frame->SetClientSize(client);
        grid = new TestGrid(frame);
        frame->Show();
        settle();
    }
    ~GridFrame() { frame->Destroy(); }
    GridFrame(const GridFrame&) = delete;
    GridFrame& operator=(const GridFrame&) = delete;

    // Sizes the grid to the client size asked for and lets pending events run.
    void settle()
    {
        grid->SetSize(size);
        korr::testing::settle(5, korr::testing::Round::Yield);
    }

    // Gives the frame a new client size and the grid that size.
    void resize(int width, int height)
    {
        size = wxSize(width, height);
        frame->SetClientSize(size);
        for (int i = 0; i < 200 && frame->GetClientSize() != size; ++i)
            wxTheApp->Yield(true);
        settle();
    }

    wxFrame* frame;
    TestGrid* grid;
    wxSize size;
};

} // namespace korr::testing
