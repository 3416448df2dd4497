// Arbitrary bytes as the text another program put on the clipboard, read as
// copied sites through the text format of the site clipboard. Reading never
// crashes, hangs or allocates beyond its bounds; what reads is consistent
// (values, selection and weights of one size, every selected site inside),
// within the bounds, writes a text of its selection's box and pays for its
// sites with input (a site reads from at least one byte).
#include "app/object_views/MetaClipboardData.h"
#include "fuzz/WxFuzzSetup.h"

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
    if (size > 1u << 20)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    korr::ClipboardSites sites;
    if (!sites.fromText(korr::String::fromUtf8(bytes))) {
        require(sites.values.empty() && sites.selection.isEmpty());
        return 0;
    }
    require(sites.isConsistent());
    require(sites.rows <= korr::ClipboardSites::kMaxRows);
    require(sites.columns <= korr::ClipboardSites::kMaxColumns);
    require(std::size_t(sites.selection.count()) <= size);
    const korr::String text = sites.toText();
    require(sites.selection.isEmpty() == text.empty());
    // The payload of what was read reads back the same.
    korr::ClipboardSites back;
    require(back.fromPayload(sites.toPayload()));
    require(back.values == sites.values && back.selection.count() == sites.selection.count());
    return 0;
}
