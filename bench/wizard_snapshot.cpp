// One undo snapshot of the wizard editor: a wizard whose stored layout holds
// 200 views, written as its file text and XZ-compressed at the snapshot's
// preset, beside a plain copy of the same text. The main prints the time and
// size ratios.
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardUndo.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A wizard of three steps whose layout places 200 number gauges, spread
// over the steps, each with the attributes a placed view writes.
std::shared_ptr<txcore::UserWizard> wizardOf200Views()
{
    std::string xml = "<wizard title=\"Setup\" script_id=\"setup\"><steps>";
    for (int s = 0; s < 3; ++s)
        xml += "<item uuid=\"00000000-0000-4000-8000-00000000000" + std::to_string(s) +
               "\" title=\"Step " + std::to_string(s) + "\" script_id=\"step" + std::to_string(s) +
               "\"/>";
    xml += "</steps><layout><wizard_layout width_dp=\"900\" height_dp=\"600\"><workpage "
           "tab_layout_locked=\"0\" show_borders=\"1\" show_title_bars=\"1\"><area "
           "is_stretch_mode=\"0\"><pages>";
    for (int v = 0; v < 200; ++v) {
        const std::string n = std::to_string(v);
        if (v % 70 == 0)
            xml += std::string(v ? "</components></page>" : "") +
                   "<page id=\"00000000-0000-4000-8000-00000000000" + std::to_string(v / 70) +
                   "\"><components>";
        xml += "<component kind=\"docked_window\" x=\"" + std::to_string(10 + (v % 10) * 80) +
               "\" y=\"" + std::to_string(10 + (v / 10) * 30) +
               "\" width=\"80\" height=\"30\" show_title=\"0\" show_border=\"1\"><tab "
               "class=\"NumberGaugeView\" title=\"Engine Speed " + n +
               "\" script_id=\"gauge_" + n +
               "\"><properties><property name=\"Channel\" value=\"Engine Speed\"/><property "
               "name=\"Decimals\" value=\"0\"/><property name=\"Font Size\" value=\"12\"/>"
               "</properties></tab></component>";
    }
    xml += "</components></page></pages></area></workpage></wizard_layout></layout></wizard>";
    return txcore::UserWizard::loadText(korr::String::fromUtf8(xml));
}

std::shared_ptr<txcore::UserWizard>& wizard()
{
    static std::shared_ptr<txcore::UserWizard> w = wizardOf200Views();
    return w;
}

std::size_t packedSize = 0;
std::size_t textSize = 0;

void BM_SnapshotXz3(benchmark::State& state)
{
    for (auto _ : state) {
        const std::vector<std::uint8_t> packed =
            txcore::compressSnapshot(wizard()->fileText(nullptr).toUtf8());
        packedSize = packed.size();
        benchmark::DoNotOptimize(packed.data());
    }
}

void BM_SnapshotUncompressedCopy(benchmark::State& state)
{
    for (auto _ : state) {
        const std::string text = wizard()->fileText(nullptr).toUtf8();
        const std::vector<std::uint8_t> copy(text.begin(), text.end());
        textSize = copy.size();
        benchmark::DoNotOptimize(copy.data());
    }
}

BENCHMARK(BM_SnapshotXz3)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotUncompressedCopy)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "wizard_snapshot", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double ours = reporter.seconds["BM_SnapshotXz3/iterations:20"];
        const double peer = reporter.seconds["BM_SnapshotUncompressedCopy/iterations:20"];
        if (ours > 0 && peer > 0 && textSize > 0)
            std::printf("snapshot of 200 views: %.2f ms (aim 20 ms or less), %.2f x the "
                        "uncompressed copy (%.2f ms); %zu bytes beside %zu, %.1f %%\n",
                        ours * 1e3, ours / peer, peer * 1e3, packedSize, textSize,
                        100.0 * static_cast<double>(packedSize) / static_cast<double>(textSize));
    });
}
