// 100,000 time-stamped lines into a sequencer view's trace pane, as a run's
// steps trace them (SequencerView::appendTrace, one line a call), beside one
// plain append of the same lines to a multi-line text control. The lines
// come in batches of 1,000, each batch one turn of the main loop as the
// controller's handovers give it; the counter "longest_batch_ms" is the
// longest a batch kept the loop from its events (the main loop's ping; aim
// 50 ms or less). The main prints the ratio (aim 3x or less). Needs a
// display; without one it says so and runs nothing.
#include "app/sequencer/SeqItemKindRegistry.h"
#include "app/sequencer/windows/SequencerView.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "gui/widgets/RichTextEdit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

constexpr int kLines = 100000;
constexpr int kBatch = 1000;

wxFrame* makeFrame()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "trace", wxDefaultPosition, wxSize(900, 600));
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    return frame;
}

void closeFrame(wxFrame* frame)
{
    wxTheApp->SetTopWindow(nullptr);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

void BM_ViewTrace(benchmark::State& state)
{
    txcore::SeqItemKindRegistry kinds;
    txcore::registerSequencer(kinds);
    wxFrame* frame = makeFrame();
    auto* view = new txcore::SequencerView(frame, &kinds);
    frame->SendSizeEvent();
    const korr::String text = "Set x = 5";
    double longest = 0;
    for (auto _ : state) {
        view->clearTrace();
        for (int done = 0; done < kLines; done += kBatch) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kBatch; ++i)
                view->appendTrace(text, true);
            // The loop's turn: the pane takes the waiting lines.
            wxTheApp->ProcessPendingEvents();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
        }
        if (view->traceText().length() < kLines)
            state.SkipWithError("lines are missing from the pane");
    }
    state.counters["longest_batch_ms"] = longest;
    closeFrame(frame);
}
BENCHMARK(BM_ViewTrace)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlainAppend(benchmark::State& state)
{
    wxFrame* frame = makeFrame();
    auto* plain = new wxTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_RICH2 | wxTE_READONLY);
    frame->SendSizeEvent();
    wxString all;
    for (int i = 0; i < kLines; ++i)
        all += wxDateTime::Now().Format(L"%Y-%m-%dT%H:%M:%S") + L" - Set x = 5\n";
    for (auto _ : state) {
        plain->Clear();
        plain->AppendText(all);
    }
    closeFrame(frame);
}
BENCHMARK(BM_PlainAppend)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "sequencer_trace", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double view = reporter.seconds["BM_ViewTrace/iterations:1"];
        const double plain = reporter.seconds["BM_PlainAppend/iterations:1"];
        if (view > 0 && plain > 0)
            std::printf("%d stamped lines into the trace pane: %.1f ms; one plain append "
                        "%.1f ms: %.2fx (aim 3x or less; a batch within 50 ms)\n",
                        kLines, view * 1e3, plain * 1e3, view / plain);
    });
}
