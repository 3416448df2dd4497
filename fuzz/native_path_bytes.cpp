// Arbitrary bytes as a file name from the system and as text typed over a
// shown name. The bytes come back unchanged from the path's text; the shown
// form holds no stand-in for a byte and has one character per character of
// the path; a path read from an edit shows as exactly what was typed, and an
// untouched edit gives the path itself.
#include "core/foundation/paths/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

korr::String checkedPath(std::string_view bytes)
{
    const korr::String path = korr::pathFromNativeBytes(bytes);
    require(korr::nativeBytesOfPath(path) == bytes);
    require(path.length() <= bytes.size());
    const korr::String shown = korr::displayPathText(path);
    require(shown.length() == path.length());
    for (const wxUniChar c : static_cast<const wxString&>(shown)) {
        const auto value = c.GetValue();
        require(value < 0xD800 || value > 0xDFFF);
    }
    require(korr::pathFromEditedText(path, shown) == path);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkedPath(bytes);
    // The first byte splits the rest into a name and the text typed over it.
    if (size == 0)
        return 0;
    const std::string_view rest = bytes.substr(1);
    const std::size_t cut = std::min<std::size_t>(data[0], rest.size());
    const korr::String original = checkedPath(rest.substr(0, cut));
    const korr::String typed = korr::displayPathText(checkedPath(rest.substr(cut)));
    const korr::String edited = korr::pathFromEditedText(original, typed);
    require(korr::displayPathText(edited) == typed);
    return 0;
}
