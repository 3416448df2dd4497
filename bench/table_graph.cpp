// The 2D table graph of a 256-site table at 1920 x 1080: a mouse move over
// the plot (the hover site changes: the overlay layer alone is drawn again,
// curves, highlight and captions) beside a full repaint of both layers
// (frame, grid, labels and band, then the overlay), both painted through
// the graph's canvas into an off-screen bitmap. The main prints the ratio
// (aim: 0.3 or less) and the background draws counted during the moves
// (aim: none).
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/graphs/TableGraphPanel.h"
#include "app/settings/UserSettings.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/frame.h>

namespace {

// Sets the number of breakpoints, the axis count and the number of data bytes, which have to
// agree.
constexpr int kSites = 256;
const wxSize kClient(1920, 1080);

using vellora::Var;

// The data behind the graph, built in memory. Member order matters: cal takes the address of vdf,
// so vdf comes first, and model is declared last so that it is destroyed before the table and
// session it was given.
struct TableHolder
{
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x10000, &vdf};
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session;
    std::unique_ptr<korr::MetaObjectModel> model;

    TableHolder()
    {
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
        // Created before the table because the table's x axis refers to it by its index.
        vellora::Parameter* rpm = vdf.createParameter();
        rpm->setName("RPM");
        rpm->setDataType(11);
        rpm->setScale(Var::ofDouble(40.0));
        rpm->setAddress(0x20, 1);
        vellora::Table* table = vdf.createTable();
        table->setName("Ignition Trim");
        table->setDataType(11);
        table->setAddress(0x1000, 1);
        // Breakpoints rise evenly from 0 to 255 * 40 = 10200.
        std::vector<Var> breakpoints;
        for (int i = 0; i < kSites; ++i)
            breakpoints.push_back(Var::ofDouble(i * 40));
        table->xAxis().setCount(kSites);
        table->xAxis().setExplicitValues(breakpoints);
        table->xAxis().setChannelIndex(rpm->vdfIndex());
        std::vector<std::uint8_t> bytes(kSites);
        // A sine of about two periods between 20 and 220, so the conversion to a byte cannot
        // overflow. Site 0 gets 120 and site 31 gets 219, the fraction being cut off.
        for (int i = 0; i < kSites; ++i)
            bytes[std::size_t(i)] = std::uint8_t(120 + 100 * std::sin(i * 0.05));
        // Must be the address given to the table above, or the graph would not show this curve.
        cal.poke(0x1000, bytes);
        model = std::make_unique<korr::MetaObjectModel>(table, &session);
        // A fixed range of 0 to 255 holds both the curve and the preview value of 200 used later.
        model->setRangeMode(korr::RangeMode::user);
        model->setUserMinimum(0);
        model->setUserMaximum(255);
    }
};

// The frame owns the graph and wxWidgets deletes both, hence the raw pointers. The graph works on
// the model inside holder, so holder has to outlive the window.
struct GraphWindow
{
    TableHolder holder;
    wxFrame* frame = nullptr;
    korr::TableGraphPanel* graph = nullptr;
    wxBitmap bitmap;
    std::unique_ptr<wxMemoryDC> dc;

    GraphWindow()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "table graph");
        frame->SetClientSize(kClient);
        graph = new korr::TableGraphPanel(frame);
        frame->Show();
        graph->SetSize(frame->GetClientSize());
        graph->setModel(holder.model.get());
        // From here the overlay gets something to draw: a soft selection around column 100,
        // preview values on columns 90 to 109 and a live value.
        graph->setSoftSelectionRange(4.0);
        graph->selection().select(korr::ModelIndex(0, 100));
        graph->selection().updateWeights();
        holder.model->setPreviewActive(true);
        for (int i = 90; i < 110; ++i)
            holder.model->setPreviewValue(Var::ofDouble(200), holder.model->makeIndex(0, i));
        graph->tableInfo().setLiveValue(100);
        // Handles the pending show and size events first, so that the bitmap below gets the
        // settled client size.
        wxTheApp->Yield(true);
        bitmap = wxBitmap(graph->GetClientSize(), 24);
        dc = std::make_unique<wxMemoryDC>(bitmap);
        // This first paint comes before any counting or timing, so the mouse moves start with a
        // background already drawn.
        graph->canvas().paint(*dc, false);
    }
    ~GraphWindow()
    {
        // The DC lets go of the bitmap first. Destroy() defers the deletion of a frame, and the
        // Yield lets pending events run while holder still exists.
        dc.reset();
        frame->Destroy();
        wxTheApp->Yield(true);
    }
    // Calls the handler directly with a made-up motion event at half the plot height, so the
    // result depends neither on the real pointer nor on the event queue.
    void move(int x)
    {
        wxMouseEvent event(wxEVT_MOTION);
        event.m_x = x;
        event.m_y = graph->plotRect().y + graph->plotRect().height / 2;
        event.SetEventObject(graph);
        graph->handleMouse(event);
    }
};

// Stays at -1 until the mouse move benchmark has run; main prints it.
int backgroundDrawsDuringMoves = -1;

void BM_TableGraphMouseMove(benchmark::State& state)
{
    GraphWindow w;
    const int before = w.graph->backgroundDraws();
    // Each step is one pixel more than the whole-pixel site spacing, so it is always wider than a
    // site. A plot 1800 pixels wide gives 1800 / 256 + 1 = 8 pixels against a spacing of about
    // 7.03.
    int x = w.graph->plotRect().x;
    for (auto _ : state) {
        // A site further each time: the hover moves, the overlay is redrawn.
        x += w.graph->plotRect().width / kSites + 1;
        // Starts again at the left edge, so the pointer never leaves the plot.
        if (x > w.graph->plotRect().GetRight())
            x = w.graph->plotRect().x;
        w.move(x);
        w.graph->canvas().paint(*w.dc, false);
    }
    // Counts from after the setup paint, so a result of 0 means the moves drew only the overlay.
    backgroundDrawsDuringMoves = w.graph->backgroundDraws() - before;
    state.counters["background_draws"] = double(backgroundDrawsDuringMoves);
}

void BM_TableGraphFullRepaint(benchmark::State& state)
{
    GraphWindow w;
    for (auto _ : state) {
        // Makes the next paint draw both layers; the mouse move loop leaves this call out on
        // purpose to keep the background.
        w.graph->canvas().invalidate(false);
        w.graph->canvas().paint(*w.dc, false);
    }
}

// A fixed iteration count becomes part of the reported name, "/iterations:50". Changing it means
// changing the two lookups in main as well.
BENCHMARK(BM_TableGraphMouseMove)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_TableGraphFullRepaint)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "table_graph", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double ours = reporter.seconds["BM_TableGraphMouseMove/iterations:50"];
        const double full = reporter.seconds["BM_TableGraphFullRepaint/iterations:50"];
        // Both times are needed for a ratio, so a filtered run that lacks one prints nothing here.
        if (ours > 0 && full > 0)
            std::printf("256-site table graph at 1920 x 1080: mouse move %.3f x full repaint "
                        "(%.2f ms, full %.2f ms; aim 0.3 or less), background draws during the "
                        "moves: %d (aim 0)\n",
                        ours / full, ours * 1e3, full * 1e3, backgroundDrawsDuringMoves);
    });
}
