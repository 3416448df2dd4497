// Scans untrusted bytes as a tab layout file for its information: the scan
// ends with the information or a parse error, never a crash, a hang or an
// unbounded allocation; the nesting, the names and the items are bounded.
#include "app/layout_model/LayoutFileInfo.h"

#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace {

std::size_t countItems(const std::vector<txcore::LayoutContentItem>& items, std::size_t depth)
{
    if (depth > txcore::kMaxLayoutDepth)
        std::abort();
    std::size_t count = items.size();
    for (const txcore::LayoutContentItem& item : items)
        count += countItems(item.children, depth + 1);
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const txcore::LayoutScan scan = txcore::scanLayoutText(bytes);
        if (countItems(scan.contents, 0) > txcore::kMaxLayoutItems)
            std::abort();
    } catch (const txcore::LayoutScanError& error) {
        if (error.line == 0 || error.column == 0)
            std::abort();
    }
    txcore::LayoutFileInfo info(korr::String("fuzz/Fuel.ECU1.V1r05.qxt"));
    try {
        info.readText(bytes);
        (void)info.ecuDisplayName();
    } catch (const korr::Exception&) {
    }
    return 0;
}
