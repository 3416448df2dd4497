// A full redraw of an audit graph beside a plain AGG pass over the same
// shapes, in one run: 1,000 operator nodes (one input, one output, a short
// caption) in a grid over 1920 x 1080, joined by 2,000 edges.
//
// - BM_AuditGraphDraw: the graph's draw (layout of dirty nodes, the edges'
//   Bézier curves and arrowheads, the nodes' frames, titles and junctions)
//   into a 1920 x 1080 canvas, the node layouts dirty every time.
// - BM_AggPlainPass: the baseline, the same 1,000 rounded boxes filled and
//   stroked, 2,000 junction circles and 2,000 cubic curves stroked with AGG
//   directly, without texts or arrowheads.
// Aim: the redraw within 16 ms and within 1.5x of the baseline. The main
// prints the ratio.
#include "app/audit/AuditGraph.h"
#include "app/audit/AuditNodeKinds.h"
#include "app/audit/AuditRenderContext.h"
#include "app/audit/AuditServices.h"
#include "bench/RatioReporter.h"
#include "gui/graphics/AggCanvas.h"

#include <agg2/agg_conv_curve.h>
#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_ellipse.h>
#include <agg2/agg_path_storage.h>
#include <agg2/agg_rounded_rect.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <wx/init.h>

namespace {

using namespace txcore;
using korr::gui::wx::AggCanvas;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kColumns = 40;
constexpr int kRows = 25;

struct Scene
{
    AuditServices services;
    std::unique_ptr<AuditGraph> graph;

    Scene()
    {
        graph = std::make_unique<AuditGraph>(nullptr, &services, 100);
        std::vector<AuditNodeOperator*> nodes;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                auto* node = new AuditNodeOperator(graph.get());
                node->text = korr::String(L"op" + std::to_wstring(r * kColumns + c));
                node->addJunction(AuditJunction::in, L"a");
                node->addJunction(AuditJunction::in, L"b");
                node->addJunction(AuditJunction::out, L"out");
                node->setPixelPosition(8 + c * 48, 8 + r * 43);
                node->setPixelSize(36, 32);
                graph->addNode(node);
                nodes.push_back(node);
            }
        // Each node feeds its right neighbour's and its lower neighbour's
        // inputs: 2,000 edges with the wrap-around.
        const int n = int(nodes.size());
        for (int i = 0; i < n; ++i) {
            graph->connect(nodes[i]->junctions[2], nodes[(i + 1) % n]->junctions[0]);
            graph->connect(nodes[i]->junctions[2], nodes[(i + kColumns) % n]->junctions[1]);
        }
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void BM_AuditGraphDraw(benchmark::State& state)
{
    AuditGraph& graph = *scene().graph;
    AggCanvas canvas;
    canvas.resize(kWidth, kHeight);
    AuditRenderContext context(canvas, graph.metrics, 100);
    for (auto _ : state) {
        canvas.clear(agg::rgba8(240, 240, 240, 255));
        for (AuditNode* node : graph.nodes)
            node->layoutDirty = true;
        graph.draw(context);
        benchmark::DoNotOptimize(canvas.pixels());
    }
    state.counters["edges"] = double(graph.edges.size());
}

void BM_AggPlainPass(benchmark::State& state)
{
    AuditGraph& graph = *scene().graph;
    AggCanvas canvas;
    canvas.resize(kWidth, kHeight);
    for (auto _ : state) {
        canvas.clear(agg::rgba8(240, 240, 240, 255));
        for (const AuditEdge* edge : graph.edges) {
            const double sx = edge->from->pixelX(), sy = edge->from->pixelY();
            const double ex = edge->to->pixelX(), ey = edge->to->pixelY();
            agg::path_storage path;
            path.move_to(sx, sy);
            path.curve4(sx + 40, sy, ex - 40, ey, ex, ey);
            agg::conv_curve<agg::path_storage> curve(path);
            canvas.strokePath(curve, agg::rgba8(105, 105, 105, 255), 2.0);
        }
        for (const AuditNode* node : graph.nodes) {
            const double x = node->pixelX(), y = node->pixelY();
            agg::rounded_rect box(x + 0.5, y + 0.5, x + node->pixelWidth() + 0.5,
                                  y + node->pixelHeight() + 0.5, 2.0);
            canvas.resetPath();
            canvas.addPath(box);
            canvas.setColour(agg::rgba8(171, 171, 171, 255));
            canvas.fillSolid();
            canvas.strokePath(box, agg::rgba8(0, 0, 0, 127), 1.0);
            for (const AuditJunction* j : node->junctions) {
                agg::ellipse circle(j->pixelX(), j->pixelY(), 5, 5, 24);
                canvas.resetPath();
                canvas.addPath(circle);
                canvas.setColour(agg::rgba8(60, 179, 113, 255));
                canvas.fillSolid();
            }
        }
        benchmark::DoNotOptimize(canvas.pixels());
    }
}

} // namespace

BENCHMARK(BM_AuditGraphDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AggPlainPass)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    registerAuditNodeKinds(scene().services.kinds);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double draw = reporter.seconds["BM_AuditGraphDraw"];
    const double plain = reporter.seconds["BM_AggPlainPass"];
    if (draw > 0 && plain > 0)
        std::printf("audit redraw %.2f ms beside the plain AGG pass %.2f ms: %.2fx (aim 1.5x, 16 ms)\n",
                    draw * 1e3, plain * 1e3, draw / plain);
    benchmark::Shutdown();
    return 0;
}
