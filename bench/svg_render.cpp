// SVG reading and drawing, in one run against librsvg: the icon set of the
// SVG tests (gui/graphics/tests/data/svg) and one generated drawing of about
// 200 KB (paths of lines and curves, shapes, groups with transforms, strokes,
// linear and radial gradients), each read from its text and drawn at 16, 32
// and 256 px. SvgDocument reads the text and draws into a 32-bit wxBitmap
// with alpha; librsvg reads the same text into a handle and draws into a
// cairo ARGB32 surface of that size. Every iteration does both steps from
// the text, so the measures compare whole icon loads. Times are wall times;
// at the end the ratios (ours / librsvg) and the aim are printed.
#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"
#include "gui/graphics/SvgDocument.h"

#include "testing/BuildTree.h"

#include <benchmark/benchmark.h>
#include <librsvg/rsvg.h>

#include <cairo.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <wx/bitmap.h>

namespace {

// Only the summary in main reads this list. The benchmarks repeat the sizes in their Arg() calls,
// so a new size has to go in both places to get a ratio line.
const int kSizes[] = {16, 32, 256};

// Reads each .svg file directly inside the icon folder, without subfolders. The directory order is
// unspecified, which does not matter because an iteration draws the whole set. A missing folder
// throws from directory_iterator.
std::vector<std::string> iconTexts()
{
    std::vector<std::string> texts;
    for (const auto& entry :
         std::filesystem::directory_iterator(korr::testing::inBuildTree(KORR_SVG_ICON_DIR))) {
        if (entry.path().extension() != ".svg")
            continue;
        // Binary mode keeps the bytes as they are on disk, so both readers get the same text and
        // the byte count matches the file.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        texts.push_back(text.str());
    }
    return texts;
}

// A drawing of about 200 KB, the same in every run.
std::string drawingText()
{
    // The fixed seed makes the drawing repeatable. Adding, removing or moving a next() call
    // changes everything generated after it, and so the work that is measured.
    std::uint32_t state = 12345;
    // A linear congruential generator that wraps at 32 bits. The low bits of such a generator
    // repeat quickly, so the lowest 8 are dropped. The result lies in 0 to range - 1, and range
    // must be above zero. The first step from 12345 gives state 87628868, shifted 342300, so
    // next(1000) returns 300.
    const auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % unsigned(range));
    };
    const auto colour = [&] {
        // Holds exactly '#', six hex digits and the terminator. next() stays below 0x1000000, so a
        // seventh digit cannot occur; 255 becomes "#0000ff".
        char text[8];
        std::snprintf(text, sizeof text, "#%06x", unsigned(next(0x1000000)));
        return std::string(text);
    };
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                      R"(xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 1000 1000">)"
                      "\n<defs>\n";
    // The ids run from g0 to g23. The fills below pick one with next(24), so the two counts must
    // change together or some fills would refer to a missing gradient.
    for (int i = 0; i < 24; ++i) {
        // Indices 2, 5, 8 up to 23 are radial: 8 radial and 16 linear gradients.
        const bool radial = i % 3 == 2;
        svg += radial ? "<radialGradient" : "<linearGradient";
        svg += " id=\"g" + std::to_string(i) + "\" gradientUnits=\"userSpaceOnUse\"";
        if (radial)
            svg += " cx=\"" + std::to_string(next(1000)) + "\" cy=\"" + std::to_string(next(1000)) +
                   "\" r=\"" + std::to_string(50 + next(300)) + "\">";
        else
            svg += " x1=\"" + std::to_string(next(1000)) + "\" y1=\"" + std::to_string(next(1000)) +
                   "\" x2=\"" + std::to_string(next(1000)) + "\" y2=\"" +
                   std::to_string(next(1000)) + "\">";
        // The stops lie at offsets 0, 0.5 and 1, in the rising order SVG expects.
        for (int s = 0; s < 3; ++s)
            svg += "<stop offset=\"" + std::to_string(s * 0.5) + "\" stop-color=\"" + colour() +
                   "\"/>";
        svg += radial ? "</radialGradient>\n" : "</linearGradient>\n";
    }
    svg += "</defs>\n";
    // The size is tested only between groups, so every group is complete and the XML stays well
    // formed. The text therefore ends somewhat above 204800 bytes, by no more than the last group
    // and the closing tag.
    while (svg.size() < 200 * 1024) {
        // SVG applies the rightmost transform first: the shapes turn about the group's own origin
        // and are then moved by 0 to 899 units on each axis.
        svg += "<g transform=\"translate(" + std::to_string(next(900)) + " " +
               std::to_string(next(900)) + ") rotate(" + std::to_string(next(360)) + ")\">\n";
        for (int k = 0; k < 6; ++k) {
            // About one fill in four is a gradient. The fill is chosen before the kind of shape,
            // so a polyline also uses up these random numbers although it is written with fill
            // "none".
            const std::string fill =
                next(4) == 0 ? "url(#g" + std::to_string(next(24)) + ")" : colour();
            switch (next(4)) {
            case 0: {
                // One start point, then eight cubic curves of three points each. Their coordinates
                // run from -50 to 149, so the outline often crosses itself and the fill rule
                // matters.
                std::string d = "M" + std::to_string(next(100)) + " " + std::to_string(next(100));
                for (int c = 0; c < 8; ++c)
                    d += " C" + std::to_string(next(200) - 50) + " " +
                         std::to_string(next(200) - 50) + " " + std::to_string(next(200) - 50) +
                         " " + std::to_string(next(200) - 50) + " " +
                         std::to_string(next(200) - 50) + " " + std::to_string(next(200) - 50);
                svg += "<path d=\"" + d + " z\" fill=\"" + fill + "\" fill-rule=\"nonzero\"/>\n";
                break;
            }
            case 1:
                // Width and height are 10 to 99, never zero, as a zero size would switch the
                // rectangle off. A corner radius of 0 to 9 can exceed half of a narrow side; SVG
                // then limits it, for example 9 to 5 at width 10.
                svg += "<rect x=\"" + std::to_string(next(100)) + "\" y=\"" +
                       std::to_string(next(100)) + "\" width=\"" + std::to_string(10 + next(90)) +
                       "\" height=\"" + std::to_string(10 + next(90)) + "\" rx=\"" +
                       std::to_string(next(10)) + "\" fill=\"" + fill + "\" stroke=\"" + colour() +
                       "\" stroke-width=\"" + std::to_string(1 + next(4)) + "\"/>\n";
                break;
            case 2:
                // The opacity of 0.7 makes the renderers blend each circle with what lies beneath
                // it.
                svg += "<circle cx=\"" + std::to_string(next(100)) + "\" cy=\"" +
                       std::to_string(next(100)) + "\" r=\"" + std::to_string(5 + next(60)) +
                       "\" fill=\"" + fill + "\" fill-opacity=\"0.7\"/>\n";
                break;
            default: {
                std::string points;
                for (int p = 0; p < 12; ++p)
                    points += std::to_string(next(150)) + "," + std::to_string(next(150)) + " ";
                svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + colour() +
                       "\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";
                break;
            }
            }
        }
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

// Loaded on the first call and kept until the program ends, so all sizes and both renderers share
// the same strings.
const std::vector<std::string>& icons()
{
    static const std::vector<std::string> texts = iconTexts();
    return texts;
}

// A list with a single text, so that drawAll can treat the drawing like the icon set.
const std::vector<std::string>& drawing()
{
    static const std::vector<std::string> texts{drawingText()};
    return texts;
}

void drawOurs(const std::string& text, int size)
{
    korr::gui::wx::SvgDocument document;
    document.parse(std::string_view(text));
    wxBitmap bitmap(size, size, 32);
    // The bitmap needs its alpha channel before render() draws into it.
    bitmap.UseAlpha();
    document.render(bitmap, 1.0, wxRect2DDouble(0, 0, size, size));
    // Keeps the optimizer from treating the picture as unused and dropping work.
    benchmark::DoNotOptimize(bitmap);
}

void drawLibrsvg(const std::string& text, int size)
{
    // Returns null when the text cannot be read; the null error argument discards the reason. The
    // surface then stays blank, and the checks below skip the render and the unref.
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()),
                                                   text.size(), nullptr);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* context = cairo_create(surface);
    // librsvg scales the document to fit this rectangle and keeps its proportions.
    const RsvgRectangle viewport{0, 0, double(size), double(size)};
    if (handle)
        rsvg_handle_render_document(handle, context, &viewport, nullptr);
    // cairo requires a flush before the pixels are accessed directly, as pending drawing may not
    // have reached them yet.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    // The context holds its own reference to the surface, so both must be released or each
    // iteration would leak the pixels.
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    if (handle)
        g_object_unref(handle);
}

// The text source and the renderer are template arguments, so both sides run the same loop and
// differ only in Draw.
template <const std::vector<std::string>& (*Texts)(), void (*Draw)(const std::string&, int)>
void drawAll(benchmark::State& state)
{
    const int size = int(state.range(0));
    // Fetched before the timed loop, so reading the files or generating the drawing on first use
    // is not measured.
    const std::vector<std::string>& texts = Texts();
    std::size_t bytes = 0;
    // One iteration draws the whole list, so an icon time is for the full set and not for one
    // icon.
    for (auto _ : state)
        for (const std::string& text : texts) {
            Draw(text, size);
            bytes += text.size();
        }
    // The total over all iterations, as the library expects. It counts SVG text, so the rate shown
    // is independent of the pixel count.
    state.SetBytesProcessed(std::int64_t(bytes));
}

void BM_SvgDocumentIcons(benchmark::State& state)
{
    drawAll<icons, drawOurs>(state);
}
void BM_LibrsvgIcons(benchmark::State& state)
{
    drawAll<icons, drawLibrsvg>(state);
}
void BM_SvgDocumentDrawing(benchmark::State& state)
{
    drawAll<drawing, drawOurs>(state);
}
void BM_LibrsvgDrawing(benchmark::State& state)
{
    drawAll<drawing, drawLibrsvg>(state);
}

BENCHMARK(BM_SvgDocumentIcons)->Arg(16)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibrsvgIcons)->Arg(16)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SvgDocumentDrawing)->Arg(16)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibrsvgDrawing)->Arg(16)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "svg_render", [] {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Rebuilds the registered names, such as "BM_SvgDocumentIcons/16". A renamed benchmark has
        // to be renamed here too, or its ratio is no longer printed.
        for (const char* what : {"Icons", "Drawing"})
            for (int size : kSizes) {
                const std::string arg = "/" + std::to_string(size);
                const double ours = reporter.seconds[std::string("BM_SvgDocument") + what + arg];
                const double theirs = reporter.seconds[std::string("BM_Librsvg") + what + arg];
                // A command line filter can leave out either side; the pair is then skipped, which
                // also avoids dividing by zero.
                if (ours > 0 && theirs > 0)
                    std::printf(
                        "svg_%s_%d_ratio: %.2f (ours %.3f ms, librsvg %.3f ms; aim <= 1.0)\n", what,
                        size, ours / theirs, ours * 1e3, theirs * 1e3);
            }
        // If the filter skipped the drawing benchmarks, this call is the one that generates the
        // text.
        std::printf("drawing size: %zu bytes\n", drawing().front().size());
    });
}
