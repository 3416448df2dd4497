// The channel list on a shown frame following 1,000 channels whose values
// the ECU simulator's waveforms make (each channel a triangle of its own
// period, stepped by one tick of 1/24 s as the simulator steps it): one
// iteration is one tick, every value handed to the list as a live value,
// then the list lays out what changed and repaints its visible rows at once
// (bars, min/max ticks, name, value and units texts). Beside it, in the same
// run, a plain window that keeps the same values and paints the same visible
// rows with the same texts and bars through a paint DC. The main prints the
// ratio (aim: 2 or less) and the share of the 41.7 ms tick the list takes.
#include "app/calmodel/ParamEntry.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/utils.h>

namespace {

using korr::String;

constexpr int kChannels = 1000;
constexpr double kTickMs = 1000.0 / 24.0;

std::shared_ptr<vellora::Vdf> definition()
{
    static std::shared_ptr<vellora::Vdf> vdf = [] {
        auto made = std::make_shared<vellora::Vdf>();
        made->setName(String("BENCH"));
        vellora::Region* cal = made->createRegion();
        cal->setName(String("CAL"));
        cal->setRange(0x1000, 0x1000);
        cal->setPresent(true);
        for (int i = 0; i < kChannels; ++i) {
            vellora::Parameter* p = made->createParameter();
            p->setName(String::Format("Channel %d", i));
            p->setAddress(0x1000 + 2 * i, 1);
        }
        return made;
    }();
    return vdf;
}

// One waveform per channel, the simulator's own stepping.
std::vector<korr::SimWaveform> waves()
{
    std::vector<korr::SimWaveform> out(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        out[std::size_t(i)].waveShape = korr::SimWaveformShape::Triangle;
        out[std::size_t(i)].waveMin = 0;
        out[std::size_t(i)].waveMax = 100;
        out[std::size_t(i)].waveStep = 1 + i % 7;
        out[std::size_t(i)].waveRateMs = 20 + i % 30;
    }
    return out;
}

// Runs the display's pending work (mapping, exposures) for a while.
void settle()
{
    for (int i = 0; i < 50; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
}

wxFrame* frame()
{
    static wxFrame* f = [] {
        auto* made = new wxFrame(nullptr, wxID_ANY, "channels", wxPoint(20, 20), wxSize(480, 640));
        made->Show();
        settle();
        return made;
    }();
    return f;
}

void BM_ChannelListTick(benchmark::State& state)
{
    auto* panel = new txcore::ParameterGridPanel(frame());
    panel->SetSize(frame()->GetClientSize());
    std::vector<vellora::MetaObject*> objects;
    for (int i = 0; i < kChannels; ++i)
        objects.push_back(definition()->findItem(String::Format("Channel %d", i)));
    panel->parameterModel()->setItems(objects, 0);
    std::vector<korr::SimWaveform> wave = waves();
    // Counts the paints of the grid's windows, so that a tick that painted
    // nothing shows.
    long paints = 0;
    std::vector<wxWindow*> painted{panel->grid()};
    for (wxWindow* child : panel->grid()->GetChildren())
        painted.push_back(child);
    for (wxWindow* window : painted)
        window->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
    settle();
    paints = 0;
    for (auto _ : state) {
        for (int i = 0; i < kChannels; ++i)
            panel->parameterModel()->onLiveValue(i, wave[std::size_t(i)].step(kTickMs));
        panel->refreshIfDirty();
        for (wxWindow* window : painted)
            window->Update();
    }
    state.counters["rows"] = panel->entryCount();
    state.counters["paints_per_tick"] = double(paints) / double(state.iterations());
    panel->Destroy();
}
BENCHMARK(BM_ChannelListTick)->Iterations(200);

// The same rows painted plainly: name, value and units in three columns, a
// bar behind the value with ticks at the lowest and highest value seen.
class PlainList : public wxWindow
{
public:
    explicit PlainList(wxWindow* parent) : wxWindow(parent, wxID_ANY)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paint(); });
        values.assign(kChannels, 0.0);
        low.assign(kChannels, 1e300);
        high.assign(kChannels, -1e300);
    }
    void update(int i, double v)
    {
        values[std::size_t(i)] = v;
        low[std::size_t(i)] = std::min(low[std::size_t(i)], v);
        high[std::size_t(i)] = std::max(high[std::size_t(i)], v);
    }
    void paint()
    {
        wxPaintDC dc(this);
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        const wxSize size = GetClientSize();
        const int h = dc.GetCharHeight() + 4;
        const int w = size.x / 3;
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        const wxBrush fill(wxColour(180, 200, 230));
        for (int row = 0; row * h < size.y && row < kChannels; ++row) {
            const int y = row * h;
            const auto at = [&](double v) { return w + int(std::clamp(v, 0.0, 100.0) * w / 100); };
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(fill);
            dc.DrawRectangle(w, y + 1, at(values[std::size_t(row)]) - w, h - 2);
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawLine(at(low[std::size_t(row)]), y + 1, at(low[std::size_t(row)]), y + h - 1);
            dc.DrawLine(at(high[std::size_t(row)]), y + 1, at(high[std::size_t(row)]), y + h - 1);
            dc.DrawText(wxString::Format("Channel %d", row), 2, y + 2);
            dc.DrawText(wxString::Format("%.0f", values[std::size_t(row)]), w + 2, y + 2);
            dc.SetPen(wxPen(wxColour(220, 220, 220)));
            dc.DrawLine(0, y + h - 1, size.x, y + h - 1);
        }
    }
    std::vector<double> values, low, high;
};

void BM_PlainPaintTick(benchmark::State& state)
{
    auto* plain = new PlainList(frame());
    plain->SetSize(frame()->GetClientSize());
    std::vector<korr::SimWaveform> wave = waves();
    long paints = 0;
    plain->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    settle();
    paints = 0;
    for (auto _ : state) {
        for (int i = 0; i < kChannels; ++i)
            plain->update(i, wave[std::size_t(i)].step(kTickMs));
        plain->Refresh(false);
        plain->Update();
    }
    state.counters["paints_per_tick"] = double(paints) / double(state.iterations());
    plain->Destroy();
}
BENCHMARK(BM_PlainPaintTick)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "channel_list", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double ours = reporter.seconds["BM_ChannelListTick/iterations:200"];
        const double plain = reporter.seconds["BM_PlainPaintTick/iterations:200"];
        if (ours > 0 && plain > 0)
            std::printf("tick: %.2f x the plain paint (%.2f ms, plain %.2f ms; %.0f %% of a "
                        "%.1f ms tick; aim 2 or less)\n",
                        ours / plain, ours * 1e3, plain * 1e3, 100 * ours / (kTickMs * 1e-3),
                        kTickMs);
        frame()->Destroy();
    });
}
