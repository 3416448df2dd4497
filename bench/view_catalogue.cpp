// The view catalogue of a 20,000-object definition (5,000 each of channels,
// options, tables and maps) from attaching the session to its first display
// (the top rows, the definition folder and "All" with its groups counted and
// their names read), beside a plain StandardItemModel filled with the same
// names and folders as rows. The catalogue makes one entry per object in
// "All", one in "All (Grouped)" and the name folders; the generated views of
// an object are made only when its row is expanded. Aim: 2.0 x the plain
// model or less. The memory the catalogue's tree takes is reported beside
// the plain model's (resident size after the build, less before).
#include "app/view_catalogue/ViewItemKinds.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/views/IViewSession.h"
#include "bench/RatioReporter.h"
#include "core/models/model/StandardItemModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using korr::String;

constexpr int kPerKind = 5000;

struct Definition
{
    Definition()
    {
        vdf.setName(String("Bench"));
        for (int i = 0; i < kPerKind; ++i) {
            // Names share prefixes in groups of ten, as definitions do.
            const std::string stem = "Group" + std::to_string(i / 10) + " item" + std::to_string(i);
            vdf.createParameter()->setName(String("P" + stem));
            vdf.createOption()->setName(String("O" + stem));
            vdf.createTable()->setName(String("T" + stem));
            vdf.createMap()->setName(String("M" + stem));
        }
        for (int i = 0; i < vdf.parameterCount(); ++i)
            names.push_back(vdf.parameterAt(i)->displayName());
        for (int i = 0; i < vdf.optionCount(); ++i)
            names.push_back(vdf.optionAt(i)->displayName());
        for (int i = 0; i < vdf.tableCount(); ++i)
            names.push_back(vdf.tableAt(i)->displayName());
        for (int i = 0; i < vdf.mapCount(); ++i)
            names.push_back(vdf.mapAt(i)->displayName());
    }
    vellora::Vdf vdf;
    std::vector<String> names;
};

Definition& definition()
{
    static Definition made;
    return made;
}

class BenchSession : public txcore::IViewSession
{
public:
    vellora::ICalibration* calibration() override { return &memory; }
    String definitionName() override { return definition().vdf.name(); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }
    vellora::test::MemoryCalibration memory{0, 16, &definition().vdf};
};

// What a tree view reads for its first display: the top rows, then the
// rows under the first row and under each of its children.
std::size_t firstDisplay(korr::Model& model)
{
    std::size_t read = 0;
    const int top = model.rowCount();
    for (int row = 0; row < top; ++row)
        read += model.text(model.index(row, 0), korr::DisplayRole).length();
    if (top == 0)
        return read;
    const korr::ModelIndex first = model.index(0, 0);
    const int rows = model.rowCount(first);
    for (int row = 0; row < rows; ++row) {
        const korr::ModelIndex at = model.index(row, 0, first);
        read += model.text(at, korr::DisplayRole).length();
        const int under = model.rowCount(at);
        for (int k = 0; k < under && k < 40; ++k)
            read += model.text(model.index(k, 0, at), korr::DisplayRole).length();
    }
    return read;
}

void BM_ViewCatalogue(benchmark::State& state)
{
    txcore::registerViewCatalogueClasses();
    BenchSession session;
    for (auto _ : state) {
        txcore::ViewItemModel model;
        model.setSession(&session);
        benchmark::DoNotOptimize(firstDisplay(model));
    }
}
BENCHMARK(BM_ViewCatalogue)->Unit(benchmark::kMillisecond);

void fillPlain(korr::StandardItemModel& model)
{
    const Definition& made = definition();
    // The fixed folders, then every name twice (All and All (Grouped)) and
    // one folder row per ten names (the name groups).
    for (const char* folder : {"Bench", "All", "All (Grouped)", "Categorised", "User", "Views"})
        model.append(korr::makeRC<korr::StandardModelItem>(String(folder), 7));
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < made.names.size(); ++i) {
            if (pass == 1 && i % 10 == 0)
                model.append(korr::makeRC<korr::StandardModelItem>(made.names[i].mid(0, 6), 7));
            model.append(korr::makeRC<korr::StandardModelItem>(made.names[i], 7));
        }
    }
}

void BM_PlainStandardItemModel(benchmark::State& state)
{
    definition();
    for (auto _ : state) {
        korr::StandardItemModel model;
        fillPlain(model);
        benchmark::DoNotOptimize(firstDisplay(model));
    }
}
BENCHMARK(BM_PlainStandardItemModel)->Unit(benchmark::kMillisecond);

// The resident size of the process in kilobytes.
long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.seconds["BM_ViewCatalogue"];
    const double plain = reporter.seconds["BM_PlainStandardItemModel"];
    if (ours > 0 && plain > 0)
        std::printf("view_catalogue: %.2f x the plain model (%.1f ms, plain %.1f ms; aim 2.0 or "
                    "less)\n",
                    ours / plain, ours * 1e3, plain * 1e3);
    {
        BenchSession session;
        const long before = residentKb();
        txcore::ViewItemModel model;
        model.setSession(&session);
        const long catalogue = residentKb() - before;
        const long between = residentKb();
        korr::StandardItemModel flat;
        fillPlain(flat);
        const long standard = residentKb() - between;
        std::printf("view_catalogue memory: %ld KB for the catalogue, %ld KB for the plain model\n",
                    catalogue, standard);
    }
    benchmark::Shutdown();
    return 0;
}
