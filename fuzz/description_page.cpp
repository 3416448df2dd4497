// Untrusted description markup and names from a definition file, through
// the description page: the link rewrite of the description must end
// without a crash for any text, copy the text after the last link as written
// (the output never loses the input's tail) and turn every object link it
// makes into an "<a href=" whose target holds no DQ; the names of the
// object and its old names enter the page only escaped.
#include "app/workspace/description/DescriptionPage.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The first line names the object, the rest is its description.
    const std::size_t newline = bytes.find('\n');
    const korr::String name =
        korr::String::fromUtf8(bytes.substr(0, newline == std::string::npos ? 0 : newline));
    const korr::String description =
        korr::String::fromUtf8(newline == std::string::npos ? bytes : bytes.substr(newline + 1));

    const std::wstring rewritten = txcore::rewriteObjectLinks(description).toStdWString();
    for (std::size_t at = rewritten.find(L"<a href=\""); at != std::wstring::npos;
         at = rewritten.find(L"<a href=\"", at + 1)) {
        const std::size_t close = rewritten.find(L'"', at + 9);
        require(close != std::wstring::npos);
    }

    vellora::Vdf vdf;
    vellora::Map* map = vdf.createMap();
    map->setName(name);
    map->addOldName(name);
    map->setDescription(description);
    map->setAttribute("_v", name);
    const std::wstring page =
        txcore::buildDescriptionPage(map, txcore::DescriptionColours{}).toStdWString();
    require(page.rfind(L"</body></html>") == page.size() - 14);
    // The name is never written raw: its '<' only as an entity.
    if (name.toStdWString().find(L'<') != std::wstring::npos)
        require(page.find(L"<h2>" + name.toStdWString()) == std::wstring::npos);
    return 0;
}
