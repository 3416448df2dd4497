// Arbitrary bytes as an icon file: reading never crashes, hangs or allocates
// without bound; it either gives images no larger than the cap, at most one
// per directory entry, or throws one of the errors the reader names. The
// images then make an icon source's scale list.
#include "fuzz/WxFuzzSetup.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "gui/graphics/IcoFile.h"
#include "gui/graphics/IconSourceIco.h"

#include <cstdint>
#include <cstdlib>
#include <vector>
#include <wx/bitmap.h>
#include <wx/debug.h>
#include <wx/init.h>

namespace {

using fuzzwx::require;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Decoding and bitmaps need the GUI library initialised, not a display;
    // the decoders are those the reader installs itself (bitmap and PNG).
    fuzzwx::initialiseGuiLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;
    korr::TConstMemRefStream stream(data, std::uint32_t(size));
    std::vector<wxBitmap> images;
    try {
        korr::gui::wx::readIcoImages(stream, images);
    } catch (const korr::Exception&) {
    } catch (const korr::narrow_cast_error&) {
    }
    const std::size_t entries = size >= 6 ? std::size_t(data[4] | data[5] << 8) : 0;
    require(images.size() <= entries);
    long long pixels = 0;
    for (const wxBitmap& image : images) {
        require(image.IsOk());
        require(image.GetWidth() <= korr::gui::wx::kMaxIcoImageSide);
        require(image.GetHeight() <= korr::gui::wx::kMaxIcoImageSide);
        pixels += static_cast<long long>(image.GetWidth()) * image.GetHeight();
    }
    require(pixels <= korr::gui::wx::kMaxIcoTotalPixels);

    // The scale list over what was read: ascending, and the base scale
    // draws one of the images unchanged.
    korr::gui::wx::IconSourceIco source(std::move(images), -1);
    int previous = 0;
    for (const auto& [scale, bitmap] : source.entries()) {
        require(scale > previous);
        previous = scale;
    }
    if (!source.entries().empty())
        require(source.bitmap(100).IsOk());
    return 0;
}
