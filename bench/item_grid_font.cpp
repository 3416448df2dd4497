// The text size a definition-item list picks for 2,000 rows of name, value
// and units, measured with the display's fonts on a client device context:
// from 9 points, the first name grows the size in its wide column to the
// maximum and a long units text brings it down again, so the fit takes
// several one-point steps over every cell. Beside it, in the same run, one
// plain measuring pass over the same cells at one size. The main prints the
// ratio (aim: 20 or less, and 50 ms or less per fit).
#include "app/workspace/grids/ItemGridFontSizing.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"

#include <cstdio>
#include <vector>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/settings.h>

namespace {

using korr::String;

constexpr int kRows = 2000;

const std::vector<std::vector<String>>& cells()
{
    static const std::vector<std::vector<String>> rows = [] {
        std::vector<std::vector<String>> r;
        for (int i = 0; i < kRows; ++i)
            r.push_back({String::Format("Idle target %d", i), String::Format("%d.25", i * 7),
                         String(i == kRows / 2 ? "revolutions per minute per second" : "rpm")});
        return r;
    }();
    return rows;
}

struct Measurer
{
    explicit Measurer(wxWindow* window)
        : dc(window), font(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT))
    {
        dc.SetFont(font);
    }
    int width(const String& text, double points)
    {
        if (font.GetFractionalPointSize() != points) {
            font.SetFractionalPointSize(points);
            dc.SetFont(font);
        }
        wxCoord w = 0;
        wxCoord h = 0;
        dc.GetTextExtent(wxString(text.toStdWString()), &w, &h);
        return w + 6;
    }
    wxClientDC dc;
    wxFont font;
};

wxFrame* frame()
{
    static wxFrame* f = [] {
        auto* made = new wxFrame(nullptr, wxID_ANY, "fit", wxPoint(20, 20), wxSize(700, 300));
        made->Show();
        return made;
    }();
    return f;
}

void BM_FitFont(benchmark::State& state)
{
    Measurer measurer(frame());
    txcore::ItemGridFontFitRequest request;
    request.fontSize = 9;
    request.clientWidth = 700;
    request.scrollBarWidth = 16;
    request.kinds = {0, 1, 2};
    request.weights = {2.0, 1.8, 1.0};
    request.rowCount = kRows;
    request.text = [](int row, int column) {
        return cells()[std::size_t(row)][std::size_t(column)];
    };
    request.width = [&measurer](const String& text, double points) {
        return measurer.width(text, points);
    };
    double size = 0;
    for (auto _ : state)
        size += txcore::fitItemGridFont(request)->size;
    benchmark::DoNotOptimize(size);
    state.counters["points"] = size / double(state.iterations());
}
BENCHMARK(BM_FitFont)->Iterations(20);

void BM_PlainMeasuringPass(benchmark::State& state)
{
    Measurer measurer(frame());
    long total = 0;
    for (auto _ : state)
        for (const auto& row : cells())
            for (const String& cell : row)
                total += measurer.width(cell, 9);
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_PlainMeasuringPass)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "item_grid_font", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double ours = reporter.seconds["BM_FitFont/iterations:20"];
        const double plain = reporter.seconds["BM_PlainMeasuringPass/iterations:20"];
        if (ours > 0 && plain > 0)
            std::printf("fit: %.2f x one plain measuring pass (%.1f ms, pass %.1f ms; aim 20 or "
                        "less and 50 ms or less)\n",
                        ours / plain, ours * 1e3, plain * 1e3);
        frame()->Destroy();
    });
}
