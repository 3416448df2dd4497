// Tachometers on the AGG canvas against a plain wxGraphicsContext paint of the
// same arcs, ticks, needle and texts, in one run:
//
// - BM_Tacho100Live: 100 tachometers of 200 x 200 taking a live value each,
//   as one tick of a 25 Hz refresh: each copies its background layer, paints
//   its foreground and copies the result into the wxBitmap the window shows,
//   the way the view repaints on a new value (the background is drawn once
//   before).
// - BM_Tacho100Full: the same 100 dials painted completely (background and
//   foreground), as after a style change.
// - BM_Wx100Full: the baseline, the same 100 dials drawn with
//   wxGraphicsContext into a wxBitmap: face, threshold arc, 101 minor and 11
//   major ticks, 11 labels, needle, hub and value text. Aim: the full AGG
//   paint within 2x of it.
// - BM_Tacho400Foreground against BM_Tacho400Full: one 400 x 400 dial
//   repainted for a new value (foreground only) and completely. Aim: the
//   foreground-only repaint at least 5x faster.
#include "app/gauges_model/TachoPainter.h"
#include "app/gauges_model/TachoStyle.h"
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "gui/graphics/AggCanvas.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

namespace {

using namespace txcore;
using korr::gui::wx::AggCanvas;

constexpr int kDials = 100;
constexpr int kSide = 200;
constexpr int kLargeSide = 400;

TachoData rpm(double value)
{
    TachoData data;
    data.minimum = vellora::Var::ofDouble(0);
    data.maximum = vellora::Var::ofDouble(8000);
    data.value = value;
    data.live = true;
    data.label = L"rpm";
    data.thresholds.push_back({6500, 8000, korr::ColourRgba{220, 30, 30, 255}, {}, 0});
    return data;
}

// One dial of the view: its style, its background layer and the picture.
struct Dial
{
    TachoStyle& global;
    TachoStyle style{&global};
    AggCanvas background;
    std::vector<std::uint8_t> pixels;
    AggCanvas picture;

    Dial(TachoStyle& global, int side) : global(global)
    {
        background.resize(side, side);
        pixels.resize(static_cast<std::size_t>(side) * side * 4);
        picture.attach(pixels.data(), side, side, side * 4);
    }
    void paintBackground(const TachoData& data) { paintTachoBackground(background, style, data); }
    // The picture for a new value: the background copied, the foreground
    // painted over it.
    void paintForeground(const TachoData& data)
    {
        std::memcpy(pixels.data(), background.pixels(), pixels.size());
        paintTachoForeground(picture, style, data);
    }
    // The bitmap the window shows, kept between repaints.
    wxBitmap shown;
    const wxBitmap& repaint(const TachoData& data)
    {
        paintForeground(data);
        picture.copyTo(shown);
        return shown;
    }
    const wxBitmap& paintAll(const TachoData& data)
    {
        paintBackground(data);
        return repaint(data);
    }
};

struct Dials
{
    TachoStyle factory;
    TachoStyle global{&factory};
    std::vector<std::unique_ptr<Dial>> dials;
    explicit Dials(int count, int side)
    {
        for (int i = 0; i < count; ++i) {
            dials.push_back(std::make_unique<Dial>(global, side));
            dials.back()->paintAll(rpm(0)); // both canvases make their fonts
        }
    }
};

void BM_Tacho100Live(benchmark::State& state)
{
    Dials d(kDials, kSide);
    double value = 0;
    for (auto _ : state) {
        for (auto& dial : d.dials) {
            value = std::fmod(value + 37, 8000);
            benchmark::DoNotOptimize(dial->repaint(rpm(value)));
        }
    }
}

void BM_Tacho100Full(benchmark::State& state)
{
    Dials d(kDials, kSide);
    double value = 0;
    for (auto _ : state) {
        for (auto& dial : d.dials) {
            value = std::fmod(value + 37, 8000);
            benchmark::DoNotOptimize(dial->paintAll(rpm(value)));
        }
    }
}

// The same dial with wxGraphicsContext.
void paintWithWx(wxBitmap& bitmap, double value)
{
    const double pi = std::numbers::pi;
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(54, 69, 79)));
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    const double c = kSide / 2.0, r = kSide / 2.0;
    gc->SetBrush(gc->CreateRadialGradientBrush(c, c, c, c, r, wxColour(240, 240, 240),
                                               wxColour(200, 200, 200)));
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->DrawEllipse(0, 0, kSide, kSide);
    const double start = (45 + 90) * pi / 180, sweep = 270 * pi / 180;
    // The threshold band.
    wxGraphicsPath band = gc->CreatePath();
    band.AddArc(c, c, 0.9 * r, start + sweep * 6500 / 8000, start + sweep, true);
    gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(wxColour(220, 30, 30)).Width(0.1 * r)));
    gc->StrokePath(band);
    // Ticks.
    wxGraphicsPath minor = gc->CreatePath();
    for (int i = 0; i <= 100; ++i) {
        const double a = start + sweep * i / 100;
        minor.MoveToPoint(c + 0.95 * r * std::cos(a), c + 0.95 * r * std::sin(a));
        minor.AddLineToPoint(c + 0.9 * r * std::cos(a), c + 0.9 * r * std::sin(a));
    }
    gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(wxColour(0, 0, 0, 204)).Width(1)));
    gc->StrokePath(minor);
    wxGraphicsPath major = gc->CreatePath();
    gc->SetFont(wxFont(wxFontInfo(wxSize(0, 18)).FaceName("Arial").Bold()), *wxBLACK);
    for (int i = 0; i <= 10; ++i) {
        const double a = start + sweep * i / 10;
        major.MoveToPoint(c + 0.95 * r * std::cos(a), c + 0.95 * r * std::sin(a));
        major.AddLineToPoint(c + 0.85 * r * std::cos(a), c + 0.85 * r * std::sin(a));
        const wxString text = wxString::Format("%d", i * 800);
        double w = 0, h = 0;
        gc->GetTextExtent(text, &w, &h);
        gc->DrawText(text, c + 0.7 * r * std::cos(a) - w / 2, c + 0.7 * r * std::sin(a) - h / 2);
    }
    gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(wxColour(0, 0, 0, 204)).Width(3)));
    gc->StrokePath(major);
    // Needle, hub and value text.
    const double a = start + sweep * value / 8000, l = 0.9 * r, b = 0.05 * l;
    wxGraphicsPath needle = gc->CreatePath();
    needle.MoveToPoint(c, c);
    needle.AddLineToPoint(c + b * std::cos(a + pi / 2), c + b * std::sin(a + pi / 2));
    needle.AddLineToPoint(c + l * std::cos(a), c + l * std::sin(a));
    needle.AddLineToPoint(c + b * std::cos(a - pi / 2), c + b * std::sin(a - pi / 2));
    needle.CloseSubpath();
    gc->SetBrush(wxBrush(wxColour(255, 0, 0)));
    gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(wxColour(0, 0, 0, 102)).Width(1)));
    gc->DrawPath(needle);
    const double hub = l / 9;
    gc->SetBrush(gc->CreateRadialGradientBrush(c - 2 * hub, c - 2 * hub, c - 2 * hub, c - 2 * hub,
                                               4 * hub, wxColour(40, 40, 40),
                                               wxColour(124, 156, 163)));
    gc->DrawEllipse(c - hub, c - hub, 2 * hub, 2 * hub);
    const wxString text = wxString::Format("%.0f", value);
    double w = 0, h = 0;
    gc->GetTextExtent(text, &w, &h);
    gc->DrawText(text, c - w / 2, 0.8 * kSide - h / 2);
}

void BM_Wx100Full(benchmark::State& state)
{
    std::vector<wxBitmap> bitmaps(kDials, wxBitmap(kSide, kSide, 24));
    double value = 0;
    for (auto _ : state) {
        for (wxBitmap& bitmap : bitmaps) {
            value = std::fmod(value + 37, 8000);
            paintWithWx(bitmap, value);
        }
    }
}

void BM_Tacho400Foreground(benchmark::State& state)
{
    Dials d(1, kLargeSide);
    double value = 0;
    for (auto _ : state) {
        value = std::fmod(value + 37, 8000);
        benchmark::DoNotOptimize(d.dials[0]->repaint(rpm(value)));
    }
}

void BM_Tacho400Full(benchmark::State& state)
{
    Dials d(1, kLargeSide);
    double value = 0;
    for (auto _ : state) {
        value = std::fmod(value + 37, 8000);
        benchmark::DoNotOptimize(d.dials[0]->paintAll(rpm(value)));
    }
}

// The two layers on the canvas alone, without the bitmap the window shows.
void BM_Tacho400ForegroundPixels(benchmark::State& state)
{
    Dials d(1, kLargeSide);
    double value = 0;
    for (auto _ : state) {
        value = std::fmod(value + 37, 8000);
        d.dials[0]->paintForeground(rpm(value));
        benchmark::DoNotOptimize(d.dials[0]->pixels.data());
    }
}

void BM_Tacho400FullPixels(benchmark::State& state)
{
    Dials d(1, kLargeSide);
    double value = 0;
    for (auto _ : state) {
        value = std::fmod(value + 37, 8000);
        d.dials[0]->paintBackground(rpm(value));
        d.dials[0]->paintForeground(rpm(value));
        benchmark::DoNotOptimize(d.dials[0]->pixels.data());
    }
}

BENCHMARK(BM_Tacho100Live)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tacho100Full)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wx100Full)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tacho400Foreground)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tacho400Full)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tacho400ForegroundPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tacho400FullPixels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "tacho_paint", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double live = reporter.seconds["BM_Tacho100Live"];
        const double full = reporter.seconds["BM_Tacho100Full"];
        const double wx = reporter.seconds["BM_Wx100Full"];
        const double fg = reporter.seconds["BM_Tacho400Foreground"];
        const double all = reporter.seconds["BM_Tacho400Full"];
        if (full > 0 && wx > 0)
            std::printf("tacho_paint_ratio: %.2f (100 dials: AGG %.1f ms, wxGraphicsContext "
                        "%.1f ms; aims <= 2.0; a live tick of 100 dials %.1f ms, 40 ms at 25 Hz)\n",
                        full / wx, full * 1e3, wx * 1e3, live * 1e3);
        const double fgPixels = reporter.seconds["BM_Tacho400ForegroundPixels"];
        const double allPixels = reporter.seconds["BM_Tacho400FullPixels"];
        if (fg > 0 && all > 0)
            std::printf("tacho_foreground_speedup: %.1fx (400 x 400 with the bitmap: foreground "
                        "%.2f ms, full %.2f ms; aims >= 5)\n",
                        all / fg, fg * 1e3, all * 1e3);
        if (fgPixels > 0 && allPixels > 0)
            std::printf("tacho_foreground_pixels_speedup: %.1fx (the canvas alone: foreground "
                        "%.2f ms, full %.2f ms)\n",
                        allPixels / fgPixels, fgPixels * 1e3, allPixels * 1e3);
    });
}
