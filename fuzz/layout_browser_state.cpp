// Untrusted bytes as the layout browser's state file, read as the browser
// reads it: parsing never crashes, hangs or allocates without bound; a state
// that does not read leaves what it was given unchanged; any stored geometry,
// fitted to a display, lies wholly inside that display and is at least the
// browser's least size unless the display is smaller; a stored sash lies
// inside its splitter.
#include "app/frame/LayoutFileBrowser.h"
#include "fuzz/WxFuzzSetup.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/log.h>

namespace {

using fuzzwx::require;
using korr::String;

void checkFitted(const wxRect& stored, const wxRect& area, const wxSize& least)
{
    const wxRect fitted = txcore::clampWindowGeometry(stored, area, least);
    require(fitted.width > 0 && fitted.height > 0);
    require(fitted.width <= area.width && fitted.height <= area.height);
    require(fitted.width >= std::min(least.x, area.width));
    require(fitted.height >= std::min(least.y, area.height));
    require(area.Contains(fitted));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The browser does not read a larger file.
    if (size > txcore::kMaxLayoutBrowserStateBytes)
        return 0;
    const String text = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    txcore::LayoutBrowserState state;
    state.geometry = String("kept");
    if (!txcore::parseLayoutBrowserState(text, state)) {
        require(state.geometry == String("kept"));
        require(state.showFolderTree && state.showPlaces);
        require(!state.useEcuFolders && !state.useVersionFolders);
        return 0;
    }
    if (const auto stored = txcore::parseWindowGeometry(state.geometry)) {
        require(stored->width > 0 && stored->height > 0);
        checkFitted(*stored, wxRect(0, 0, 1920, 1080), wxSize(560, 360));
        checkFitted(*stored, wxRect(-1280, 200, 1280, 1024), wxSize(560, 360));
        checkFitted(*stored, wxRect(0, 0, 400, 300), wxSize(560, 360));
    }
    // A sash read from either splitter's text lies inside the splitter with
    // room for both panes.
    for (const String* text : {&state.splitState, &state.infoSplitter})
        for (const int length : {0, 100, 159, 160, 900})
            if (const auto sash = txcore::parseSashPosition(*text, length, 80))
                require(*sash >= 80 && *sash <= length - 80);
    return 0;
}
