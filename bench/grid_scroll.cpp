// Scrolling a grid by one row and by one page, with a fixed and a variable
// row axis at 1,000, 100,000 and 1,000,000 rows of 8 columns: each step
// scrolls and paints the viewport at once. The toolkit's grid shifts its
// back buffer and draws only the uncovered strip, so the time per step stays
// flat across the row counts. Beside it, in the same run, a virtual wxGrid
// over a wxGridTableBase with the same texts (with one row of another height
// for the variable case) does the same steps. The main prints the ratio of
// the two for each case (aim: 1.0 or less).
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "core/foundation/base/String.h"
#include "gui/grids/AbstractGrid.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/axes/GridAxisFixed.h"
#include "gui/grids/axes/GridAxisVariable.h"

#include <cstdio>
#include <memory>
#include <string>
#include <wx/frame.h>
#include <wx/grid.h>

namespace {

constexpr int kColumns = 8;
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

void BM_GridScroll(benchmark::State& state)
{
    const bool variable = state.range(0) != 0;
    const int rows = int(state.range(1));
    const bool page = state.range(2) != 0;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "grid");
    frame->SetClientSize(kClient);
    korr::gui::GridAxis* axis = variable ? static_cast<korr::gui::GridAxis*>(
                                               new korr::gui::GridAxisVariable)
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
    grid->Scroll(0, stepper.middle);
    grid->viewport()->Update();
    for (auto _ : state) {
        grid->Scroll(0, stepper.next());
        grid->viewport()->Update();
    }
    frame->Destroy();
    wxTheApp->Yield(true);
}

void BM_WxGridScroll(benchmark::State& state)
{
    const bool variable = state.range(0) != 0;
    const int rows = int(state.range(1));
    const bool page = state.range(2) != 0;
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
    grid->Scroll(0, stepper.middle);
    grid->GetGridWindow()->Update();
    for (auto _ : state) {
        grid->Scroll(0, stepper.next());
        grid->GetGridWindow()->Update();
    }
    frame->Destroy();
    wxTheApp->Yield(true);
}

void cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"variable", "rows", "page"});
    for (int variable : {0, 1})
        for (int rows : {1000, 100000, 1000000})
            for (int page : {0, 1})
                b->Args({variable, rows, page});
    b->Unit(benchmark::kMicrosecond)->MinTime(0.2);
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
                for (int page : {0, 1}) {
                    const std::string args = "/variable:" + std::to_string(variable) +
                                             "/rows:" + std::to_string(rows) +
                                             "/page:" + std::to_string(page);
                    const double ours = reporter.seconds["BM_GridScroll" + args + "/min_time:0.200"];
                    const double peer =
                        reporter.seconds["BM_WxGridScroll" + args + "/min_time:0.200"];
                    if (ours > 0 && peer > 0)
                        std::printf("%s %7s rows, %s: %.3f x wxGrid (%.1f us, wxGrid %.1f us; "
                                    "aim 1.0 or less)\n",
                                    variable ? "variable" : "fixed   ",
                                    std::to_string(rows).c_str(), page ? "page" : "row ",
                                    ours / peer, ours * 1e6, peer * 1e6);
                }
    });
}
