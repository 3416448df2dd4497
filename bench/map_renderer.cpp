// A frame of the 3D map graph drawn by its AGG renderer into an image (the
// whole frame: projection, sorting, axes, shaded cells, edges, texts
// collected) for a 32 x 32 and a 128 x 128 map at 1024 x 768, beside Cairo
// filling the same sorted triangles, each in its cell's colour, into an
// image of the same size. Aim: 1.5x Cairo or less, and 16 ms or less for
// the 32 x 32 frame.
#include "app/graphs/MapGraphState.h"
#include "app/graphs/MapMeshAgg.h"
#include "app/graphs/MapRendererAgg.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The members are built in the order declared: mesh takes state and renderer takes both, so moving
// one ahead of what it takes would hand it an unconstructed object. The constructor renders once,
// so Triangles has a frame to read even when a filter leaves BM_AggFrame out.
struct Scene
{
    korr::MapGraphState state;
    korr::MapMeshAgg mesh{state};
    korr::MapRendererAgg renderer{state, mesh};
    korr::MapImage image;

    explicit Scene(unsigned n)
    {
        korr::MapSurface s;
        s.rows = s.columns = n;
        s.values.resize(std::size_t(n) * n);
        // Row r starts at index r * n. Dividing by n gives the same surface at both sizes: row 8
        // of 32 and row 32 of 128 both use sin(1.5). Values stay within 40 of 50, matching the 10
        // to 90 set below.
        for (unsigned r = 0; r < n; ++r)
            for (unsigned c = 0; c < n; ++c)
                s.values[r * n + c] = 50 + 40 * std::sin(r * 6.0 / n) * std::cos(c * 5.0 / n);
        s.minimum = 10;
        s.maximum = 90;
        for (unsigned i = 0; i < n; ++i) {
            s.xBreakpoints.push_back(i);
            s.yBreakpoints.push_back(i);
        }
        mesh.setSurface(s);
        korr::MapRenderContext context;
        context.axisText = [](int, int i) { return korr::String(std::to_string(i)); };
        context.valueText = [](double v) { return korr::String(std::to_string(int(v))); };
        renderer.setContext(context);
        renderer.render(kWidth, kHeight, &image);
    }
};

// The frame's cells as triangles in draw order, each with a flat colour.
struct Triangles
{
    std::vector<double> xy;
    std::vector<korr::ColourRgba> colours;

    // Each quad becomes four triangles fanned around its centre, so xy holds six doubles for each
    // entry in colours. The coordinates are copied already projected and in draw order, which
    // keeps that work out of the Cairo timing.
    explicit Triangles(Scene& scene)
    {
        const auto& points = scene.renderer.screenPoints();
        const auto& prims = scene.renderer.primitives();
        const auto& vertices = scene.mesh.vertices();
        for (std::uint32_t index : scene.renderer.drawOrder()) {
            const korr::MapPrimitive& p = prims[index];
            if (p.kind != korr::MapPrimitiveKind::Quad)
                continue;
            const std::int32_t corner[4] = {p.a, p.b, p.c, p.d};
            double cx = 0, cy = 0;
            float scalar = 0;
            // Centre and colour value are both means of the corners: x values of 10, 20, 20 and 10
            // give 2.5 + 5 + 5 + 2.5 = 15.
            for (std::int32_t v : corner) {
                cx += points[std::size_t(v)].x / 4.0;
                cy += points[std::size_t(v)].y / 4.0;
                scalar += vertices[std::size_t(v)].colour / 4.0f;
            }
            for (int k = 0; k < 4; ++k) {
                const auto& a = points[std::size_t(corner[k])];
                // The modulo closes the outline: k = 3 pairs corner 3 with corner 0.
                const auto& b = points[std::size_t(corner[(k + 1) % 4])];
                xy.insert(xy.end(), {a.x, a.y, b.x, b.y, cx, cy});
                colours.push_back(scene.renderer.tableColour(scalar, false));
            }
        }
    }
};

// Builds a scene on first use and keeps it, so both benchmarks share it. Slot 1 takes every size
// other than 32, so a third size would need a slot of its own.
std::unique_ptr<Scene>& scene(unsigned n)
{
    static std::unique_ptr<Scene> scenes[2];
    auto& s = scenes[n == 32 ? 0 : 1];
    if (!s)
        s = std::make_unique<Scene>(n);
    return s;
}

void BM_AggFrame(benchmark::State& st)
{
    Scene& s = *scene(unsigned(st.range(0)));
    for (auto _ : st) {
        s.renderer.render(kWidth, kHeight, &s.image);
        benchmark::DoNotOptimize(s.image.pixels.data());
    }
}

void BM_CairoTriangles(benchmark::State& st)
{
    Scene& s = *scene(unsigned(st.range(0)));
    const Triangles triangles(s);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    // With antialiasing, neighbouring triangles would blend with the background along their shared
    // edges and leave faint seams, at a higher cost per fill.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (auto _ : st) {
        cairo_set_source_rgb(cr, 0.14, 0.15, 0.18);
        cairo_paint(cr);
        for (std::size_t t = 0; t < triangles.colours.size(); ++t) {
            const double* p = &triangles.xy[t * 6];
            const korr::ColourRgba& c = triangles.colours[t];
            cairo_move_to(cr, p[0], p[1]);
            cairo_line_to(cr, p[2], p[3]);
            cairo_line_to(cr, p[4], p[5]);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
            // Filling also clears the path, so the next triangle starts from an empty one.
            cairo_fill(cr);
        }
        // Cairo requires a flush before the pixels are read directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

BENCHMARK(BM_AggFrame)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoTriangles)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"32", "128"}) {
        // Indexing with a name that was not run inserts zero, and the test below then skips that
        // size. The names must match the registered function and argument.
        const double agg = reporter.seconds["BM_AggFrame/" + std::string(n)];
        const double cairo = reporter.seconds["BM_CairoTriangles/" + std::string(n)];
        if (agg > 0 && cairo > 0)
            std::printf("%s x %s: AGG frame %.2f ms, Cairo triangles %.2f ms, ratio %.2fx\n", n, n,
                        agg * 1e3, cairo * 1e3, agg / cairo);
    }
    return 0;
}
