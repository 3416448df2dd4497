// Untrusted bytes as stored column widths by tag (the element "tagged_cols"
// of a settings value): reading must never crash, hang or grow without
// bound; what reads holds only sane tags and widths and writes back to a
// text that reads to the same entries.
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/grids/TaggedGridColumnWidths.h"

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
    TaggedGridColumnWidths widths;
    std::int32_t total = 0;
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(korr::String::fromUtf8(bytes));
        korr::ArchiveElement element(L"tagged_cols", archive);
        if (!element)
            return 0;
        widths.readElement(archive, total);
    } catch (const std::runtime_error&) {
        return 0;
    }
    require(total >= -1 && total <= kMaxStoredColumnWidth);
    require(widths.widths().size() <= static_cast<std::size_t>(kMaxStoredColumns));
    for (const auto& [tag, width] : widths.widths())
        require(tag >= 0 && width >= 0 && width <= kMaxStoredColumnWidth);
    const auto again = TaggedGridColumnWidths::parse(widths.text());
    require(again.size() == widths.widths().size());
    for (const auto& [tag, width] : again)
        require(widths.widths().count(tag) == 1);
    // The raw text as the pairs alone.
    (void)TaggedGridColumnWidths::parse(korr::String::fromUtf8(bytes));
    return 0;
}
