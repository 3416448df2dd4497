// A 4,000-pixel gradient strip drawn with drawGradient (one colourAt per
// line) against the same strip drawn from a 256-entry colour table made
// beforehand, with the same pen per line. Aim: drawGradient within 2x.
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "gui/graphics/DrawGradient.h"
#include "gui/graphics/GradientGroups.h"
#include "gui/graphics/PresetGradients.h"

#include <array>
#include <cstdio>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

namespace {

using namespace korr::gui::wx;

constexpr int kWidth = 4000;
constexpr int kHeight = 16;

Gradient hueShift()
{
    addPresetGradients();
    return GradientGroupRegistry::instance()
        .find(korr::String("Predefined"))
        ->find(korr::String("HueShift"))
        ->gradient();
}

void BM_DrawGradient(benchmark::State& state)
{
    const Gradient gradient = hueShift();
    wxBitmap bitmap(kWidth, kHeight, 24);
    wxMemoryDC dc(bitmap);
    for (auto _ : state)
        drawGradient(dc, wxRect(0, 0, kWidth, kHeight), gradient, gradientFromLeft);
}

void BM_TableStrip(benchmark::State& state)
{
    const Gradient gradient = hueShift();
    std::array<wxColour, 256> table;
    for (int i = 0; i < 256; ++i) {
        const korr::ColourRgba c = gradient.colourAt(i / 256.0);
        table[std::size_t(i)] = wxColour(c.red, c.green, c.blue, c.alpha);
    }
    wxBitmap bitmap(kWidth, kHeight, 24);
    wxMemoryDC dc(bitmap);
    if (wxGraphicsContext* context = dc.GetGraphicsContext())
        context->SetAntialiasMode(wxANTIALIAS_NONE);
    for (auto _ : state) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        wxPen pen(*wxBLACK, 1, wxPENSTYLE_SOLID);
        for (int i = 0; i < kWidth; ++i) {
            pen.SetColour(table[std::size_t(i * 256 / kWidth)]);
            dc.SetPen(pen);
            dc.DrawLine(i, 0, i, kHeight);
        }
    }
}

BENCHMARK(BM_DrawGradient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableStrip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "gradient_strip", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double ours = reporter.seconds["BM_DrawGradient"];
        const double table = reporter.seconds["BM_TableStrip"];
        if (ours > 0 && table > 0)
            std::printf("gradient_strip_ratio: %.2f (drawGradient %.3f ms, table %.3f ms; aim <= "
                        "2.0)\n",
                        ours / table, ours * 1e3, table * 1e3);
    });
}
