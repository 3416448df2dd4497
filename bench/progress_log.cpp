// The progress dialog's log: BM_ProgressLogStyled appends lines in the error
// style (append, then style the new range, with the follow-the-end check),
// BM_PlainAppendText, the baseline, appends the same lines to a plain
// multi-line wxTextCtrl with AppendText. Each runs with 5,000 and 20,000
// lines; the main prints the styled log's cost per line against the
// baseline's at 20,000 lines ("styled_vs_plain"; aim at most 3) and its cost
// per line at 20,000 against 5,000 ("per_line_growth"; flat is about 1, a
// quadratic append would be about 4). Needs a display; without one it says
// so and runs nothing.
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "gui/windows/ProgressDialog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace {

using namespace korr::gui::wx;

korr::String line(int i)
{
    return korr::String::Format("Block %d of the calibration was written and verified", i);
}

void BM_ProgressLogStyled(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto* dialog = new ProgressDialog(nullptr, "Log", ProgressDialog::ShowLog);
        for (int i = 0; i < lines; ++i)
            dialog->addMessage(line(i), i % 2 ? ProgressDialog::ErrorLevel
                                              : ProgressDialog::WarningLevel);
        state.PauseTiming();
        dialog->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_ProgressLogStyled)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlainAppendText(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto* dialog = new wxDialog(nullptr, wxID_ANY, "Log");
        auto* text = new wxTextCtrl(dialog, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE | wxTE_READONLY);
        for (int i = 0; i < lines; ++i)
            text->AppendText(line(i) + "\n");
        state.PauseTiming();
        dialog->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_PlainAppendText)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "progress_log", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double styled5 = reporter.seconds["BM_ProgressLogStyled/5000/iterations:1"] / 5000;
        const double styled20 = reporter.seconds["BM_ProgressLogStyled/20000/iterations:1"] / 20000;
        const double plain20 = reporter.seconds["BM_PlainAppendText/20000/iterations:1"] / 20000;
        if (styled5 > 0 && styled20 > 0 && plain20 > 0)
            std::printf("styled_vs_plain: %.2f (styled %.1f us/line, plain %.1f us/line; aim 3)\n"
                        "per_line_growth: %.2f (20,000 against 5,000 lines; flat is 1)\n",
                        styled20 / plain20, styled20 * 1e6, plain20 * 1e6, styled20 / styled5);
    });
}
