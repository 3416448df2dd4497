// The editing tools on a 64 x 64 map through its calibration model, each
// beside a plain loop doing the same arithmetic on a vector of doubles. The
// sparse fills from 64 known sites (every eighth row and column):
// - BM_Nearest: the nearest known site per site;
// - BM_Idw: inverse distance weighting with power 2;
// - BM_Delaunay: the triangulation and its rasterising, beside a plain
//   Bowyer-Watson on the same points with a barycentric fill.
// - BM_Smooth81: an 81-tap smoothing of the whole map, the values read from
//   the model, beside the two plain convolution passes.
// - BM_Percent5: a 5 % additive change of every site through the model
//   (read, change, write back), beside the plain loop over the values.
//   Repeated, the change soon writes nothing (the small values round back
//   to themselves, the others stay at 255), so its time is the model's
//   reading, converting and comparing of every element. The counters beside
//   "ratio" show where that time goes, each against the same plain loop:
//   "refresh_ratio" one refill of the model's values (the run of 4096
//   elements read with one read of the bytes and converted), "read_ratio",
//   "to_real_ratio" and "to_raw_ratio" the three run operations alone (the
//   change refills the values, reads the raws again to compare, and
//   converts the changed values back), and "bytes_ratio" a plain loop that
//   does the change on the raw bytes themselves (each byte to a double, the
//   change, rounded and held to the byte, compared with the old byte): the
//   least any change through the calibration's bytes costs. "writing_ratio"
//   is a change that writes every element (fresh values each time): each
//   write goes through the holder's element write, which checks the limits,
//   encodes the element and records its bytes before and after for undo.
// Counter "ratio" is method time / loop time, "aim_ratio" its aim.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/SiteSelection.h"
#include "app/calmodel/SmoothingFilter.h"
#include "app/calmodel/SparseFill.h"
#include "app/calmodel/WeightGrid.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 64;
constexpr std::uint32_t kBase = 0x10000;

struct Bench
{
    vellora::Vdf vdf;
    std::unique_ptr<vellora::test::MemoryCalibration> cal;
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session{&ecu};
    korr::RCPtr<korr::MetaObjectModel> model;
    korr::ModelSelection known;
    std::vector<double> grid;           // the map's values, row-major
    std::vector<korr::KnownSite> sites; // as the plain loops see them

    Bench()
    {
        vellora::Map* m = vdf.createMap();
        m->setName(korr::String("M"));
        m->setDataType(11);
        m->setAddress(kBase, 1);
        m->axisObject(0).setCount(kSide);
        m->axisObject(1).setCount(kSide);
        cal = std::make_unique<vellora::test::MemoryCalibration>(kBase, kSide * kSide, &vdf);
        std::vector<std::uint8_t> bytes(kSide * kSide);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 7 + 3);
        cal->poke(kBase, bytes);
        vdf.attachCalibration(cal.get());
        ecu.setDefinition(&vdf);
        ecu.setCalibration(cal.get());
        model = new korr::MetaObjectModel(session, *m);
        model->refreshValues();
        for (int r = 0; r < kSide; r += 8)
            for (int c = 0; c < kSide; c += 8)
                known.add(model->makeIndex(r, c));
        sites = korr::knownSitesOf(*model, known);
        grid.assign(kSide * kSide, 0.0);
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

bool isKnown(const Bench& b, int r, int c)
{
    return r % 8 == 0 && c % 8 == 0 && r < kSide && c < kSide && !b.sites.empty();
}

void plainNearest(Bench& b)
{
    for (int c = 0; c < kSide; ++c)
        for (int r = 0; r < kSide; ++r) {
            if (isKnown(b, r, c))
                continue;
            double best = 1e300, v = 0;
            for (const korr::KnownSite& s : b.sites) {
                const double d = (c - s.x) * (c - s.x) + (r - s.y) * (r - s.y);
                if (d < best) {
                    best = d;
                    v = s.value;
                }
            }
            b.grid[r * kSide + c] = v;
        }
}

// The power is read at run time, as the method reads its member.
volatile double idwPower = 2.0;

void plainIdw(Bench& b)
{
    const double power = idwPower;
    for (int c = 0; c < kSide; ++c)
        for (int r = 0; r < kSide; ++r) {
            if (isKnown(b, r, c))
                continue;
            double num = 0, den = 0;
            for (const korr::KnownSite& s : b.sites) {
                const double d = std::sqrt((c - s.x) * (c - s.x) + (r - s.y) * (r - s.y));
                const double w = 1.0 / std::pow(d, power);
                num += w * s.value;
                den += w;
            }
            b.grid[r * kSide + c] = num / den;
        }
}

struct Tri
{
    int a, b, c;
    double cx, cy, r2;
};

Tri makeTri(const std::vector<korr::KnownSite>& p, int a, int b, int c)
{
    const auto& A = p[a];
    const auto& B = p[b];
    const auto& C = p[c];
    const double d = 2 * (A.x * (B.y - C.y) + B.x * (C.y - A.y) + C.x * (A.y - B.y));
    const double a2 = A.x * A.x + A.y * A.y, b2 = B.x * B.x + B.y * B.y, c2 = C.x * C.x + C.y * C.y;
    const double ux = (a2 * (B.y - C.y) + b2 * (C.y - A.y) + c2 * (A.y - B.y)) / d;
    const double uy = (a2 * (C.x - B.x) + b2 * (A.x - C.x) + c2 * (B.x - A.x)) / d;
    return {a, b, c, ux, uy, (A.x - ux) * (A.x - ux) + (A.y - uy) * (A.y - uy)};
}

// A plain Bowyer-Watson on the nudged points, then a barycentric fill of
// each triangle's bounding box.
void plainDelaunay(Bench& b)
{
    std::vector<korr::KnownSite> p;
    for (const korr::KnownSite& s : b.sites) {
        const double x = s.x + 0.0001 * s.y * s.y;
        p.push_back({x, s.y + 0.0001 * x * x, s.value});
    }
    const int n = int(p.size());
    p.push_back({-1e6, -1e6, 0});
    p.push_back({kSide / 2.0, 1e6, 0});
    p.push_back({1e6, -1e6, 0});
    std::vector<Tri> tris{makeTri(p, n, n + 1, n + 2)};
    for (int i = 0; i < n; ++i) {
        std::vector<std::pair<int, int>> edges;
        std::vector<Tri> keep;
        for (const Tri& t : tris) {
            const double dx = p[i].x - t.cx, dy = p[i].y - t.cy;
            if (dx * dx + dy * dy < t.r2) {
                edges.emplace_back(t.a, t.b);
                edges.emplace_back(t.b, t.c);
                edges.emplace_back(t.c, t.a);
            } else {
                keep.push_back(t);
            }
        }
        for (std::size_t e = 0; e < edges.size(); ++e) {
            bool shared = false;
            for (std::size_t f = 0; f < edges.size() && !shared; ++f)
                shared =
                    f != e &&
                    ((edges[e].first == edges[f].second && edges[e].second == edges[f].first) ||
                     edges[e] == edges[f]);
            if (!shared)
                keep.push_back(makeTri(p, edges[e].first, edges[e].second, i));
        }
        tris.swap(keep);
    }
    for (const Tri& t : tris) {
        if (t.a >= n || t.b >= n || t.c >= n)
            continue;
        const auto& A = b.sites[t.a];
        const auto& B = b.sites[t.b];
        const auto& C = b.sites[t.c];
        const double det = (B.y - C.y) * (A.x - C.x) + (C.x - B.x) * (A.y - C.y);
        if (det == 0)
            continue;
        const int x0 = int(std::min({A.x, B.x, C.x})), x1 = int(std::max({A.x, B.x, C.x}));
        const int y0 = int(std::min({A.y, B.y, C.y})), y1 = int(std::max({A.y, B.y, C.y}));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double l1 = ((B.y - C.y) * (x - C.x) + (C.x - B.x) * (y - C.y)) / det;
                const double l2 = ((C.y - A.y) * (x - C.x) + (A.x - C.x) * (y - C.y)) / det;
                const double l3 = 1 - l1 - l2;
                if (l1 >= 0 && l2 >= 0 && l3 >= 0 && !isKnown(b, y, x))
                    b.grid[y * kSide + x] = l1 * A.value + l2 * B.value + l3 * C.value;
            }
    }
}

void compare(benchmark::State& state, korr::IFillMethod& method, void (*plain)(Bench&), double aim)
{
    Bench& b = bench();
    std::vector<vellora::Var> values;
    for (auto _ : state) {
        method.fill(values, *b.model, b.known);
        benchmark::DoNotOptimize(values.data());
    }
    const double methodSeconds = bestSeconds([&] { method.fill(values, *b.model, b.known); });
    const double loopSeconds = bestSeconds([&] {
        plain(b);
        benchmark::DoNotOptimize(b.grid.data());
    });
    if (values.size() != std::size_t(kSide * kSide))
        state.SkipWithError("the fill did not cover the map");
    state.counters["ratio"] = loopSeconds > 0 ? methodSeconds / loopSeconds : 0;
    state.counters["aim_ratio"] = aim;
}

void BM_Nearest(benchmark::State& state)
{
    korr::NearestFill method;
    compare(state, method, plainNearest, 3.0);
}
BENCHMARK(BM_Nearest)->Unit(benchmark::kMicrosecond);

void BM_Idw(benchmark::State& state)
{
    korr::IdwFill method;
    compare(state, method, plainIdw, 3.0);
}
BENCHMARK(BM_Idw)->Unit(benchmark::kMicrosecond);

void BM_Delaunay(benchmark::State& state)
{
    korr::DelaunayFill method;
    compare(state, method, plainDelaunay, 3.0);
}
BENCHMARK(BM_Delaunay)->Unit(benchmark::kMicrosecond);

// The map's values through the model, then the filter.
std::vector<vellora::Var> smoothThroughModel(Bench& b, const korr::SmoothingSettings& settings)
{
    std::vector<double> current(kSide * kSide);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            current[r * kSide + c] =
                b.model->getScaled(b.model->makeIndex(r, c), nullptr).toDouble();
    return korr::smoothValues(current, kSide, kSide, settings, nullptr);
}

void plainSmooth(std::vector<double>& d, const std::vector<double>& k)
{
    const int n = int(k.size()), m = n / 2;
    std::vector<double> line(kSide);
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c)
            line[c] = d[r * kSide + c];
        for (int c = 0; c < kSide; ++c) {
            double s = 0;
            for (int t = 0; t < n; ++t)
                s += line[std::clamp(c + m - t, 0, kSide - 1)] * k[t];
            d[r * kSide + c] = s;
        }
    }
    for (int c = 0; c < kSide; ++c) {
        for (int r = 0; r < kSide; ++r)
            line[r] = d[r * kSide + c];
        for (int r = 0; r < kSide; ++r) {
            double s = 0;
            for (int t = 0; t < n; ++t)
                s += line[std::clamp(r + m - t, 0, kSide - 1)] * k[t];
            d[r * kSide + c] = s;
        }
    }
}

void BM_Smooth81(benchmark::State& state)
{
    Bench& b = bench();
    korr::SmoothingSettings settings;
    settings.depth = 40;
    settings.applyToSelection = false;
    settings.fixSelectionCorners = false;
    std::vector<vellora::Var> values;
    for (auto _ : state) {
        values = smoothThroughModel(b, settings);
        benchmark::DoNotOptimize(values.data());
    }
    const std::vector<double> kernel = korr::smoothingKernel(40, settings.smoothness);
    std::vector<double> data(kSide * kSide);
    const double methodSeconds = bestSeconds([&] { values = smoothThroughModel(b, settings); });
    const double loopSeconds = bestSeconds([&] {
        for (int i = 0; i < kSide * kSide; ++i)
            data[i] = b.sites.empty() ? 0 : double(i % 251);
        plainSmooth(data, kernel);
        benchmark::DoNotOptimize(data.data());
    });
    if (kernel.size() != 81 || values.size() != std::size_t(kSide * kSide))
        state.SkipWithError("not an 81-tap smoothing of the map");
    state.counters["ratio"] = loopSeconds > 0 ? methodSeconds / loopSeconds : 0;
    state.counters["aim_ratio"] = 3.0;
}
BENCHMARK(BM_Smooth81)->Unit(benchmark::kMicrosecond);

void BM_Percent5(benchmark::State& state)
{
    Bench& b = bench();
    korr::WeightGrid weights{std::uint32_t(kSide), std::uint32_t(kSide)};
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            weights.setWeight(r, c, 1.0f);
    const auto change = [&] { b.model->percentByWeights(weights, 5.0, false); };
    for (auto _ : state)
        change();
    std::vector<double> data(kSide * kSide);
    for (int i = 0; i < kSide * kSide; ++i)
        data[i] = double(i % 251);
    const double methodSeconds = bestSeconds(change);
    const double loopSeconds = bestSeconds([&] {
        for (double& x : data)
            x = x + x * 0.05;
        benchmark::DoNotOptimize(data.data());
    });
    state.counters["ratio"] = loopSeconds > 0 ? methodSeconds / loopSeconds : 0;
    state.counters["aim_ratio"] = 3.0;

    const auto share = [&](const std::function<void()>& run) {
        return loopSeconds > 0 ? bestSeconds(run) / loopSeconds : 0;
    };
    vellora::MetaObject* object = b.model->getObject();
    vellora::ICalibration* holder = b.model->holder();
    const int count = kSide * kSide;
    std::vector<vellora::Var> raws(count);
    std::vector<double> reals(count);
    state.counters["refresh_ratio"] = share([&] { b.model->refreshValues(); });
    state.counters["read_ratio"] =
        share([&] { object->getRaws(0, count, raws.data(), nullptr, holder); });
    state.counters["to_real_ratio"] =
        share([&] { object->realsFromRaws(raws.data(), reals.data(), count, holder); });
    state.counters["to_raw_ratio"] =
        share([&] { object->rawsFromReals(reals.data(), raws.data(), count, holder); });
    std::vector<std::uint8_t> fresh(count);
    for (int i = 0; i < count; ++i)
        fresh[i] = std::uint8_t(40 + i % 200);
    std::vector<std::uint8_t> bytes = fresh;
    std::vector<double> values(count);
    state.counters["bytes_ratio"] = share([&] {
        for (int i = 0; i < count; ++i) {
            const double v = bytes[i];
            values[i] = v + v * 0.05;
            const long rounded = std::min(long(values[i] + 0.5), 255L);
            if (rounded != bytes[i])
                bytes[i] = std::uint8_t(rounded);
        }
        benchmark::DoNotOptimize(bytes.data());
    });
    state.counters["writing_ratio"] = share([&] {
        b.cal->poke(kBase, fresh);
        b.model->refreshValues();
        change();
    });
}
BENCHMARK(BM_Percent5)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
