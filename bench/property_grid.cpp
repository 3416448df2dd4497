// A property grid of 10,000 text properties in 100 categories of 100, all
// expanded, in a 400 x 600 window: populating it and painting it the first
// time, and scrolling it by one page and painting it. Beside it, in the same
// run, a wxPropertyGrid with the same categories, names and values does the
// same. The first paint goes into a client context of the cell window
// through each side's buffered drawing. A page scroll is the scroll and the
// paint the window system asks for after it (GTK 3 invalidates the whole
// window), run at once by updating the frame; the paint events are counted
// (paints per step, 1 on both sides). The main prints the ratio for each
// case (aim: 1.0 or less). The page scroll runs a second time with the
// cells' texts shaped twice (measured, then drawn, by the device context),
// the grid's way before it shaped each once. A filter keystroke (a new name
// filter over the 10,000 rows, two texts in turn) has no peer; its aim is
// 30 ms or less.
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "gui/grids/BasicGridCellRenderPolicy.h"
#include "gui/grids/GridViewport.h"
#include "gui/windows/PropertyGrid.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/time.h>
#include <wx/utils.h>

namespace {

constexpr int kCategories = 100;
constexpr int kPerCategory = 100;
const wxSize kClient(400, 600);

korr::String nameOf(int category, int item)
{
    return korr::String(wxString::Format("Setting %d.%d", category, item));
}

korr::String valueOf(int category, int item)
{
    return korr::String(wxString::Format("%d", category * 1000 + item));
}

// The values the properties read and write.
struct Values
{
    std::vector<korr::String> texts =
        std::vector<korr::String>(std::size_t(kCategories * kPerCategory));
};

void fill(korr::PropertyModel& model, Values& values)
{
    for (int c = 0; c < kCategories; ++c) {
        korr::PropertyCategory* category =
            model.findOrAddCategory(korr::String(wxString::Format("c%d", c)),
                                    korr::String(wxString::Format("Group %d", c)));
        for (int i = 0; i < kPerCategory; ++i) {
            const std::size_t k = std::size_t(c * kPerCategory + i);
            values.texts[k] = valueOf(c, i);
            auto property = korr::makeProperty(
                korr::StringPropertyPolicy(),
                korr::describeProperty(korr::String(wxString::Format("p%zu", k)), nameOf(c, i)),
                [&values, k] { return values.texts[k]; },
                [&values, k](const korr::String& v) { values.texts[k] = v; });
            model.addProperty(property.get(), category);
        }
    }
}

class BenchGrid : public korr::gui::wx::PropertyGrid
{
public:
    using PropertyGrid::PropertyGrid;
    // What the viewport's paint of the whole window does.
    void paintAll()
    {
        wxClientDC dc(viewport());
        const wxSize size = viewport()->GetClientSize();
        growBuffer(size.x, size.y);
        draw(*bufferDC_);
        present(*bufferDC_, dc);
    }
};

class PeerGrid : public wxPropertyGrid
{
public:
    using wxPropertyGrid::wxPropertyGrid;
    // What its paint handler does for the whole window.
    void paintAll()
    {
        wxClientDC dc(this);
        const wxSize size = GetClientSize();
        int y = 0;
        GetViewStart(nullptr, &y);
        int unit = 1;
        GetScrollPixelsPerUnit(nullptr, &unit);
        const unsigned int top = unsigned(y * unit);
        const wxRect rect(0, int(top), size.x, size.y);
        DrawItems(dc, top, top + unsigned(size.y), &rect);
    }
};

struct Ours
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "ours");
    Values values;
    korr::RCPtr<korr::PropertyModel> model{new korr::PropertyModel};
    BenchGrid* grid = nullptr;
    void populate()
    {
        frame->SetClientSize(kClient);
        fill(*model, values);
        grid = new BenchGrid(frame);
        grid->SetSize(kClient);
        grid->setModel(model.get());
        grid->expandAll(true);
        frame->Show();
        grid->paintAll();
    }
    ~Ours()
    {
        frame->Destroy();
        wxTheApp->Yield(true);
    }
};

struct Peer
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "peer");
    PeerGrid* grid = nullptr;
    void populate()
    {
        frame->SetClientSize(kClient);
        grid = new PeerGrid(frame, wxID_ANY, wxPoint(0, 0), kClient);
        grid->Freeze();
        for (int c = 0; c < kCategories; ++c) {
            wxPGProperty* category = grid->Append(new wxPropertyCategory(
                wxString::Format("Group %d", c), wxString::Format("c%d", c)));
            for (int i = 0; i < kPerCategory; ++i)
                grid->AppendIn(category,
                               new wxStringProperty(nameOf(c, i),
                                                    wxString::Format("p%d", c * kPerCategory + i),
                                                    valueOf(c, i)));
        }
        grid->Thaw();
        frame->Show();
        grid->paintAll();
    }
    ~Peer()
    {
        frame->Destroy();
        wxTheApp->Yield(true);
    }
};

// Runs the event loop until the window has been painted once (it is then
// on the screen, and an update paints it at once), for at most two seconds.
void waitForFirstPaint(wxWindow* window)
{
    bool painted = false;
    auto mark = [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    };
    window->Bind(wxEVT_PAINT, mark);
    window->Refresh();
    const wxLongLong end = wxGetLocalTimeMillis() + 2000;
    while (!painted && wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    window->Unbind(wxEVT_PAINT, mark);
}

template <class Side>
void populate(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto side = std::make_unique<Side>();
        state.ResumeTiming();
        side->populate();
        state.PauseTiming();
        side.reset();
        state.ResumeTiming();
    }
}

void BM_PropertyGridPopulate(benchmark::State& state)
{
    populate<Ours>(state);
}

void BM_WxPropertyGridPopulate(benchmark::State& state)
{
    populate<Peer>(state);
}

void pageScroll(benchmark::State& state, bool shapedOnce)
{
    const korr::gui::wx::BasicGridCellRenderPolicy::OrdinaryShapingScope ordinary(!shapedOnce);
    Ours ours;
    ours.populate();
    waitForFirstPaint(ours.grid->viewport());
    int first = 0;
    int last = 0;
    ours.grid->visibleRows(first, last);
    const int page = std::max(1, last - first);
    const int rows = ours.grid->rowCount();
    int row = rows / 2;
    bool down = true;
    ours.grid->Scroll(0, row);
    ours.frame->Update();
    int paints = 0;
    ours.grid->viewport()->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    for (auto _ : state) {
        row += down ? page : -page;
        down = !down;
        ours.grid->Scroll(0, row);
        ours.frame->Update();
    }
    state.counters["paints"] = double(paints) / double(state.iterations());
}

void BM_PropertyGridPageScroll(benchmark::State& state)
{
    pageScroll(state, true);
}

// The cells' texts measured and drawn by the device context, each shaped
// once to measure and again to draw (the grid's drawing before).
void BM_PropertyGridPageScrollShapedTwice(benchmark::State& state)
{
    pageScroll(state, false);
}

void BM_WxPropertyGridPageScroll(benchmark::State& state)
{
    // Before the peer: its window still paints while it is destroyed.
    int paints = 0;
    Peer peer;
    peer.populate();
    waitForFirstPaint(peer.grid);
    int unit = 1;
    peer.grid->GetScrollPixelsPerUnit(nullptr, &unit);
    const int page = std::max(1, peer.grid->GetClientSize().y / std::max(1, unit));
    int total = 0;
    peer.grid->GetVirtualSize(nullptr, &total);
    int y = total / std::max(1, unit) / 2;
    bool down = true;
    peer.grid->Scroll(0, y);
    peer.frame->Update();
    peer.grid->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    for (auto _ : state) {
        y += down ? page : -page;
        down = !down;
        peer.grid->Scroll(0, y);
        peer.frame->Update();
    }
    state.counters["paints"] = double(paints) / double(state.iterations());
}

void BM_PropertyGridFilterKeystroke(benchmark::State& state)
{
    Ours ours;
    ours.populate();
    const korr::String texts[] = {"setting 4", "setting 42"};
    int k = 0;
    for (auto _ : state) {
        const korr::String text = texts[k++ % 2];
        korr::PropertyModel* model = ours.model.get();
        ours.grid->setFilter([model, text](const korr::ModelIndex& index) {
            const korr::Property* p = model->propertyAt(index);
            return p && (p->isCategory() || p->name().Lower().Contains(text));
        });
        ours.grid->paintAll();
    }
}

BENCHMARK(BM_PropertyGridPopulate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WxPropertyGridPopulate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PropertyGridPageScroll)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_WxPropertyGridPageScroll)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_PropertyGridPageScrollShapedTwice)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_PropertyGridFilterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "property_grid", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const auto ratio = [&](const char* what, const std::string& ours, const std::string& peer) {
            const double a = reporter.seconds[ours];
            const double b = reporter.seconds[peer];
            if (a > 0 && b > 0)
                std::printf("%s: %.3f x wxPropertyGrid (%.3f ms, wxPropertyGrid %.3f ms; aim 1.0 "
                            "or less)\n",
                            what, a / b, a * 1e3, b * 1e3);
        };
        ratio("populate and first paint", "BM_PropertyGridPopulate/iterations:5",
              "BM_WxPropertyGridPopulate/iterations:5");
        ratio("page scroll", "BM_PropertyGridPageScroll/iterations:200",
              "BM_WxPropertyGridPageScroll/iterations:200");
        ratio("page scroll, texts shaped twice",
              "BM_PropertyGridPageScrollShapedTwice/iterations:200",
              "BM_WxPropertyGridPageScroll/iterations:200");
        const double filter = reporter.seconds["BM_PropertyGridFilterKeystroke/iterations:20"];
        if (filter > 0)
            std::printf("filter keystroke over %d rows: %.3f ms (aim 30 ms or less)\n",
                        kCategories * kPerCategory, filter * 1e3);
    });
}
