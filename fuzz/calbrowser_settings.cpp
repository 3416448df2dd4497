// Untrusted bytes as the calibration browser's "calbrowser_settings.xml",
// read as the browser reads it: parsing never crashes, hangs or allocates
// without bound; the folder switches read from it are plain answers; any
// stored geometry, fitted to a display, lies wholly inside it and is at
// least the browser's least size unless the display is smaller.
#include "app/calibration_tools/CalBrowser.h"
#include "app/settings/CalBrowserSettings.h"
#include "fuzz/WxFuzzSetup.h"
#include "gui/widgets/PaneSizing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/log.h>

namespace {

using fuzzwx::require;
using korr::String;

void checkFitted(const String& text, const wxRect& area, const wxSize& least)
{
    const auto fitted = txcore::CalBrowser::fitStoredGeometry(text, least, area, 150);
    if (!fitted)
        return;
    require(fitted->width > 0 && fitted->height > 0);
    require(fitted->width <= area.width && fitted->height <= area.height);
    require(fitted->width >= std::min(least.x, area.width));
    require(fitted->height >= std::min(least.y, area.height));
    require(area.Contains(*fitted));
}

void checkSplit(const String& text)
{
    for (const int length : {0, 47, 48, 480, 100000}) {
        const auto checked = txcore::CalBrowser::checkedSplitState(text, length, 24);
        if (!checked)
            continue;
        const auto sizes = korr::gui::wx::parseSplitterState(*checked);
        require(sizes.has_value());
        require(sizes->first >= 0 || sizes->second >= 0);
        for (const int size : {sizes->first, sizes->second})
            require(size == -1 || (size >= 24 && size <= length - 24));
        require(txcore::CalBrowser::checkedSplitState(*checked, length, 24) == checked);
    }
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
    if (size > korr::CalBrowserSettings::kMaxFileBytes)
        return 0;
    const String text = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const auto state = korr::CalBrowserSettings::parseViewState(text);
    // The geometry text itself, whether or not it came in a state.
    checkFitted(text, wxRect(0, 0, 1920, 1080), wxSize(560, 360));
    checkSplit(text);
    if (state && state->splitState)
        checkSplit(*state->splitState);
    if (!state || !state->geometry)
        return 0;
    checkFitted(*state->geometry, wxRect(0, 0, 1920, 1080), wxSize(560, 360));
    checkFitted(*state->geometry, wxRect(-1280, 200, 1280, 1024), wxSize(560, 360));
    checkFitted(*state->geometry, wxRect(0, 0, 400, 300), wxSize(560, 360));
    return 0;
}
