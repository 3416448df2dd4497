// Scrolling a grid by one row and by one page, with a fixed and a variable
// row axis at 1,000, 100,000 and 1,000,000 rows of 8 columns: each step
// scrolls and paints the exposed area at once, into a client context of
// the cell window (GTK 3 paints on its frame clock, so a paint event would
// time the clock, not the drawing). The exposed area is either the whole
// window (window:1, what GTK 3 invalidates on every scroll) or only the
// uncovered strip (window:0, a platform that moves the pixels itself).
// The toolkit's grid shifts its back buffer, draws only the uncovered strip
// and copies the exposed area of the buffer to the window; the time per
// step stays flat across the row counts. Beside it, in the same run, a
// virtual wxGrid over a wxGridTableBase with the same texts (one row of
// another height for the variable case) scrolls and draws the cells of the
// exposed area as its paint handler would. The main prints the ratio of the
// two for each case (aim: 1.0 or less).
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "core/foundation/base/String.h"
#include "gui/grids/AbstractGrid.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/axes/GridAxisFixed.h"
#include "gui/grids/axes/GridAxisVariable.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/grid.h>

namespace {

constexpr int kColumns = 8;
// Steps per case: a fixed count, so that a slow peer case cannot stretch
// the run.
constexpr int kSteps = 200;
constexpr int kRowHeight = 20;
const wxSize kClient(640, 400);

wxString cellText(int row, int column)
{
    return wxString::Format("R%d C%d", row, column);
}

class BenchGrid : public korr::gui::wx::AbstractGrid
{
public:
    BenchGrid(wxWindow* parent, korr::gui::GridAxis* rows) : AbstractGrid(parent, nullptr, rows) {}
    korr::String cellText(int row, int column) override { return ::cellText(row, column); }

    // What the viewport's paint of `exposed` does, into any context of the
    // viewport.
    void paintInto(wxDC& target, const wxRect& exposed)
    {
        const wxSize size = viewport()->GetClientSize();
        growBuffer(size.x, size.y);
        draw(*bufferDC_);
        presentArea_ = exposed;
        present(*bufferDC_, target);
        presentArea_ = wxRect();
    }
};

class Table : public wxGridTableBase
{
public:
    explicit Table(int rows) : rows_(rows) {}
    int GetNumberRows() override { return rows_; }
    int GetNumberCols() override { return kColumns; }
    wxString GetValue(int row, int column) override { return cellText(row, column); }
    void SetValue(int, int, const wxString&) override {}

private:
    int rows_;
};

// Scrolls by `step` rows, down and back up in turn, from the middle.
struct Stepper
{
    int middle;
    int step;
    bool down = true;
    int next()
    {
        down = !down;
        return down ? middle : middle + step;
    }
};

// The area a step to `to` exposes, in the window's coordinates: the strip
// it uncovered, or the whole window.
wxRect exposedArea(const wxSize& client, const Stepper& stepper, int to, bool window)
{
    if (window)
        return wxRect(client);
    const int height = std::min(client.y, stepper.step * kRowHeight);
    return to == stepper.middle ? wxRect(0, 0, client.x, height)
                                : wxRect(0, client.y - height, client.x, height);
}

void BM_GridScroll(benchmark::State& state)
{
    const bool variable = state.range(0) != 0;
    const int rows = int(state.range(1));
    const bool page = state.range(2) != 0;
    const bool window = state.range(3) != 0;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "grid");
    frame->SetClientSize(kClient);
    korr::gui::GridAxis* axis =
        variable ? static_cast<korr::gui::GridAxis*>(new korr::gui::GridAxisVariable)
                 : new korr::gui::GridAxisFixed;
    auto* grid = new BenchGrid(frame, axis);
    grid->setUniformRowHeight(kRowHeight);
    grid->setDefaultColumnWidth(70);
    grid->setColumnCount(kColumns);
    grid->setRowCount(rows);
    if (variable)
        grid->setRowHeight(0, kRowHeight + 4);
    frame->Show();
    grid->SetSize(frame->GetClientSize());
    wxTheApp->Yield(true);
    const int visible = grid->viewport()->GetClientSize().y / kRowHeight;
    Stepper stepper{rows / 2, page ? visible : 1};
    const wxSize client = grid->viewport()->GetClientSize();
    grid->Scroll(0, stepper.middle);
    {
        wxClientDC dc(grid->viewport());
        grid->paintInto(dc, wxRect(client));
    }
    for (auto _ : state) {
        const int to = stepper.next();
        grid->Scroll(0, to);
        wxClientDC dc(grid->viewport());
        grid->paintInto(dc, exposedArea(client, stepper, to, window));
    }
    frame->Destroy();
    wxTheApp->Yield(true);
}

void BM_WxGridScroll(benchmark::State& state)
{
    const bool variable = state.range(0) != 0;
    const int rows = int(state.range(1));
    const bool page = state.range(2) != 0;
    const bool window = state.range(3) != 0;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "wxGrid");
    frame->SetClientSize(kClient);
    auto* grid = new wxGrid(frame, wxID_ANY, wxPoint(0, 0), kClient);
    grid->SetTable(new Table(rows), true);
    grid->SetRowLabelSize(0);
    grid->SetColLabelSize(0);
    grid->SetDefaultRowSize(kRowHeight, true);
    grid->SetDefaultColSize(70, true);
    grid->SetScrollRate(16, kRowHeight);
    if (variable)
        grid->SetRowSize(0, kRowHeight + 4);
    frame->Show();
    wxTheApp->Yield(true);
    const int visible = grid->GetGridWindow()->GetClientSize().y / kRowHeight;
    Stepper stepper{rows / 2, page ? visible : 1};
    const wxSize client = grid->GetGridWindow()->GetClientSize();
    const auto paint = [&](const wxRect& exposed) {
        wxClientDC dc(grid->GetGridWindow());
        grid->PrepareDC(dc);
        const wxGridCellCoordsArray cells = grid->CalcCellsExposed(wxRegion(exposed));
        grid->DrawGridCellArea(dc, cells);
        grid->DrawHighlight(dc, cells);
    };
    grid->Scroll(0, stepper.middle);
    paint(wxRect(client));
    for (auto _ : state) {
        const int to = stepper.next();
        grid->Scroll(0, to);
        paint(exposedArea(client, stepper, to, window));
    }
    frame->Destroy();
    wxTheApp->Yield(true);
}

void cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"variable", "rows", "page", "window"});
    for (int variable : {0, 1})
        for (int rows : {1000, 100000, 1000000})
            for (int page : {0, 1})
                for (int window : {1, 0})
                    b->Args({variable, rows, page, window});
    b->Unit(benchmark::kMicrosecond)->Iterations(kSteps);
}
BENCHMARK(BM_GridScroll)->Apply(cases);
BENCHMARK(BM_WxGridScroll)->Apply(cases);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "grid_scroll", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (int variable : {0, 1})
            for (int rows : {1000, 100000, 1000000})
                for (int page : {0, 1})
                    for (int window : {1, 0}) {
                        const std::string args = "/variable:" + std::to_string(variable) +
                                                 "/rows:" + std::to_string(rows) +
                                                 "/page:" + std::to_string(page) +
                                                 "/window:" + std::to_string(window);
                        const double ours =
                            reporter.seconds["BM_GridScroll" + args +
                                             "/iterations:" + std::to_string(kSteps)];
                        const double peer =
                            reporter.seconds["BM_WxGridScroll" + args +
                                             "/iterations:" + std::to_string(kSteps)];
                        if (ours > 0 && peer > 0)
                            std::printf("%s %7s rows, %s, exposed %s: %.3f x wxGrid (%.1f us, "
                                        "wxGrid %.1f us; aim 1.0 or less)\n",
                                        variable ? "variable" : "fixed   ",
                                        std::to_string(rows).c_str(), page ? "page" : "row ",
                                        window ? "window" : "strip ", ours / peer, ours * 1e6,
                                        peer * 1e6);
                    }
    });
}
