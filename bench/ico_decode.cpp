// Decoding an icon file of the usual sizes (bitmap entries of 16, 24, 32
// and 48 pixels with alpha, a PNG entry of 256) into bitmaps: the toolkit's
// reader beside the GUI library's own ICO handler, which reads one image per
// call (each index in turn here) from a memory stream. Both end with one
// bitmap per entry. The ratio printed at the end is ours over the handler's; aim 1.5
// or less.
#include "bench/RatioReporter.h"
#include "core/foundation/streams/Stream.h"
#include "gui/graphics/IcoFile.h"
#include "gui/graphics/testsupport/IcoFileBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>

namespace {

std::uint32_t pixelOf(int x, int y)
{
    return std::uint32_t((x * 7 + y * 3) & 0xFF) << 24 | std::uint32_t(x * 5 & 0xFF) << 16 |
           std::uint32_t(y * 9 & 0xFF) << 8 | 0x40;
}

const korr::testing::Bytes& iconFile()
{
    static const korr::testing::Bytes file = [] {
        std::vector<korr::testing::Bytes> entries;
        for (int side : {16, 24, 32, 48})
            entries.push_back(korr::testing::icoBitmapEntry(side, side, 32, {}, pixelOf));
        wxImage large(256, 256);
        large.SetAlpha();
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const std::uint32_t p = pixelOf(x, y);
                large.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                large.SetAlpha(x, y, std::uint8_t(p >> 24));
            }
        entries.push_back(korr::testing::icoPngEntry(large));
        return korr::testing::icoFile(entries);
    }();
    return file;
}

constexpr int kImages = 5;

void BM_IcoReader(benchmark::State& state)
{
    const auto& file = iconFile();
    std::vector<wxBitmap> images;
    for (auto _ : state) {
        korr::TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
        korr::gui::wx::readIcoImages(stream, images);
        benchmark::DoNotOptimize(images.data());
    }
    if (images.size() != kImages)
        state.SkipWithError("the reader gave the wrong number of images");
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_IcoReader)->Unit(benchmark::kMicrosecond);

void BM_WxIcoHandler(benchmark::State& state)
{
    const auto& file = iconFile();
    std::vector<wxBitmap> images;
    for (auto _ : state) {
        images.clear();
        for (int index = 0; index < kImages; ++index) {
            wxMemoryInputStream in(file.data(), file.size());
            wxImage image;
            if (!image.LoadFile(in, wxBITMAP_TYPE_ICO, index)) {
                state.SkipWithError("the ICO handler refused an entry");
                return;
            }
            images.emplace_back(image);
        }
        benchmark::DoNotOptimize(images.data());
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_WxIcoHandler)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxICOHandler);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.seconds["BM_IcoReader"];
    const double theirs = reporter.seconds["BM_WxIcoHandler"];
    if (ours > 0 && theirs > 0)
        std::printf("ico_decode_ratio: %.2f (reader %.1f us, ICO handler %.1f us per file; aim "
                    "1.5 or less)\n",
                    ours / theirs, ours * 1e6, theirs * 1e6);
    benchmark::Shutdown();
    return 0;
}
