// Arbitrary bytes as a window's tooltip text, turned into the tip's page
// body. A text marked "<!--html-->" is the body as it stands; any other text
// comes out as one paragraph whose only markup is "<br/>" for each line
// break: no angle bracket of the text survives unescaped, and the body grows
// by a bounded factor.
#include "core/foundation/base/String.h"
#include "fuzz/WxFuzzSetup.h"
#include "gui/widgets/ToolTip.h"

#include <cstdint>
#include <string>

namespace {

using fuzzwx::require;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const korr::String body = korr::gui::wx::toolTipBody(text);
    if (korr::gui::wx::ToolTip::isHtmlText(text)) {
        require(body == text);
        return 0;
    }
    require(body.StartsWith("<p>") && body.EndsWith("</p>"));
    // A character's reference is at most 15 characters ("&thetasym;", "&#x10FFFF;").
    require(body.length() <= 15 * text.length() + 7);
    wxString inner = body.Mid(3, body.length() - 7);
    const std::size_t breaks = inner.Replace("<br/>", "");
    require(breaks == std::size_t(text.Freq('\n')));
    require(inner.Find('<') == wxNOT_FOUND && inner.Find('>') == wxNOT_FOUND);
    return 0;
}
