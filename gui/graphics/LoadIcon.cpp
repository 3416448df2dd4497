#include "gui/graphics/LoadIcon.h"

#include "core/foundation/resources/ResourceRegistry.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace korr::gui::wx {
namespace {

// The program's embedded resources, read from its table on first use.
const ResourceRegistry& iconRegistry()
{
    static const ResourceRegistry registry = [] {
        ResourceRegistry r;
        r.fill();
        return r;
    }();
    return registry;
}

} // namespace

wxBitmapBundle loadIcon(const std::string& name)
{
    const ResourceRegistry::Entries* entries = iconRegistry().find("png", name);
    if (!entries)
        return {};
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxVector<wxBitmap> bitmaps;
    for (const ResourceEntry& entry : *entries) {
        wxMemoryInputStream stream(entry.data, entry.size);
        wxImage image;
        // A block that does not decode is left out rather than shown broken.
        wxLogNull quiet;
        if (image.LoadFile(stream, wxBITMAP_TYPE_PNG) && image.IsOk())
            bitmaps.push_back(wxBitmap(image));
    }
    if (bitmaps.empty())
        return {};
    return wxBitmapBundle::FromBitmaps(bitmaps);
}

} // namespace korr::gui::wx
