// Untrusted bytes as a stored grid column layout by position (the element
// "cols" of a settings value): reading must never crash, hang or grow without
// bound, and what reads must give only sane widths and totals at any scale.
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/grids/GridColumnWidths.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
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
    using namespace korr::gui::wx;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    GridColumnWidthRecord record;
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(korr::String::fromUtf8(bytes));
        korr::ArchiveElement cols(L"cols", archive);
        if (!cols)
            return 0;
        transferWidthRecord(archive, record);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const auto bound = static_cast<std::size_t>(kMaxStoredColumns);
    require(record.widths.size() <= bound && record.widthsDp.size() <= bound);
    for (int scale : {25, 100, 150, 400}) {
        for (double width : scaledWidths(record, scale))
            require(std::isnan(width) || (width >= 0 && width <= kMaxStoredColumnWidth));
        const int total = scaledTotal(record, scale);
        require(total >= -1 && total <= kMaxStoredColumnWidth);
    }
    // The lists write back to texts that read as the same lists.
    for (const auto* list : {&record.widths, &record.widthsDp}) {
        const std::vector<double> again = parseWidthList(formatWidthList(*list));
        require(again.size() == list->size());
    }
    return 0;
}
