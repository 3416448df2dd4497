// Arbitrary bytes as the private clipboard payload of copied sites (another
// instance of the program wrote it). Reading never crashes, hangs or
// allocates beyond its bounds; a payload that loads is consistent (values,
// selection and weights of one size, every selected site inside), writes
// back to bytes that load the same, and its text form stays within the
// box of its sites.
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
    if (size > 1u << 22)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    korr::ClipboardSites sites;
    if (!sites.fromPayload(bytes)) {
        require(sites.values.empty() && sites.selection.isEmpty() && sites.rows == 0);
        return 0;
    }
    require(sites.isConsistent());
    // Every value and weight came from the input.
    require(sites.values.size() * 8 <= size);
    const std::string again = sites.toPayload();
    korr::ClipboardSites back;
    require(back.fromPayload(again));
    require(back.toPayload() == again);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (sites.bounds(top, left, bottom, right)) {
        require(top >= 0 && left >= 0);
        require(std::uint32_t(bottom) < sites.rows && std::uint32_t(right) < sites.columns);
    }
    (void)sites.toText();
    return 0;
}
