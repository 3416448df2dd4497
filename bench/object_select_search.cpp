// A search typed into the object selection dialog over 20,000 maps: the
// text turned into patterns, every row filtered and the list refreshed,
// beside a plain wildcard loop over the same names (the matcher alone on
// names already in hand). The main prints the ratio (aim: 2 or less).
#include "app/calmodel/VdfObjectModel.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/object_select/WildcardPatterns.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <wx/frame.h>

namespace {

constexpr int kObjects = 20000;
const char* const kSearch = "map 1?3";

// The names are kept twice in the same order, in the map objects and in a plain vector, so that
// the baseline can walk strings without going through the definition. The stems repeat every five
// maps: i = 7 takes stem 2 and is named "Boost Map 7 trim".
struct Definition
{
    vellora::Vdf vdf;
    std::vector<korr::String> names;
    Definition()
    {
        const char* const stems[] = {"Fuel", "Ignition", "Boost", "Lambda", "Idle"};
        for (int i = 0; i < kObjects; ++i) {
            vellora::Map* map = vdf.createMap();
            const std::string name =
                std::string(stems[i % 5]) + " Map " + std::to_string(i) + " trim";
            map->setName(korr::String(name));
            names.push_back(korr::String(name));
        }
    }
};

// Built on the first call and kept until exit. Both benchmarks call it before their timed loop, so
// the cost of making the maps is in neither time.
Definition& definition()
{
    static Definition d;
    return d;
}

void BM_DialogSearch(benchmark::State& state)
{
    Definition& d = definition();
    korr::RCPtr<korr::VdfObjectModel<vellora::Map>> list(
        new korr::VdfObjectModel<vellora::Map>(&d.vdf));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* dialog = new korr::VdfObjectSelectDialog(frame, korr::String("Pick Map"), &d.vdf);
    dialog->setList(list.get());
    std::size_t shown = 0;
    for (auto _ : state) {
        dialog->setSearchText(korr::String(kSearch));
        shown = dialog->shownNames().size();
        // Clearing the search is kept out of the time, but it has to happen: the next iteration
        // must type into an unfiltered list again, not set text that is already there.
        state.PauseTiming();
        dialog->clearSearch();
        state.ResumeTiming();
    }
    state.counters["shown"] = double(shown);
    dialog->Destroy();
    delete frame;
}

void BM_PlainWildcardLoop(benchmark::State& state)
{
    Definition& d = definition();
    std::size_t shown = 0;
    for (auto _ : state) {
        // The search text is parsed anew in each iteration, as the dialog's time includes that
        // step too. Matches are gathered as pointers into the names, so no string is copied.
        const korr::WildcardPatterns patterns =
            korr::WildcardPatterns::fromSearchText(korr::String(kSearch));
        std::vector<const korr::String*> out;
        for (const korr::String& name : d.names)
            if (patterns.matches(name))
                out.push_back(&name);
        shown = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["shown"] = double(shown);
}

// The fixed iteration count becomes part of the reported name, as "/iterations:10", which main
// uses as its key; change both together.
BENCHMARK(BM_DialogSearch)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlainWildcardLoop)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "object_select_search", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double dialog = reporter.seconds["BM_DialogSearch/iterations:10"];
        const double plain = reporter.seconds["BM_PlainWildcardLoop/iterations:10"];
        if (plain > 0)
            std::printf("dialog search / plain wildcard loop: %.2fx (aim <= 2)\n", dialog / plain);
    });
}
