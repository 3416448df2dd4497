// Untrusted text as the picture an image view keeps in a layout: the "img"
// element (Base64 of a PNG) or the "svg" element (the drawing's text).
// Reading never crashes, hangs or grows without bound: bad XML ends in an
// exception of the korr family; a raster picture that reads has at most
// the decoded-pixel bound, at most one of the two pictures is there, and a
// drawing's text is within the drawing reader's bound.
#include "app/dashboard/BitmapPanelBase.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "fuzz/WxFuzzSetup.h"
#include "gui/graphics/SvgDocument.h"

#include <cstdint>
#include <string>
#include <wx/image.h>
#include <wx/log.h>

namespace {

using fuzzwx::require;
using korr::String;

// Room for a PNG of a few hundred kilobytes in Base64.
constexpr std::size_t kMaxInput = 512 * 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    wxLog::EnableLogging(false);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput)
        return 0;
    const String xml = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    txcore::LayoutPicture picture;
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(xml);
        korr::ArchiveElement root(L"view", in);
        picture = txcore::readLayoutPicture(in);
    } catch (const korr::Exception&) {
        return 0;
    }
    if (picture.image.IsOk()) {
        require(std::uint64_t(picture.image.GetWidth()) *
                    std::uint64_t(picture.image.GetHeight()) <=
                txcore::kMaxImagePixels);
        require(!picture.svg);
    }
    if (picture.svg)
        require(picture.svgText.size() <= korr::gui::wx::SvgDocument::kMaxTextBytes);
    else
        require(picture.svgText.empty());
    return 0;
}
