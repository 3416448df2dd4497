// Untrusted bytes as the stored state of a list editor (its settings text):
// reading must never crash, hang or grow without bound; what reads must be
// bounded and must write back to a text that reads again to the same state.
#include "gui/controls/GenericModelEditorState.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/grids/TaggedGridColumnWidths.h"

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
    using namespace korr::gui::wx;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const korr::String text = korr::String::fromUtf8(bytes);

    GenericModelEditorState state;
    if (!readModelEditorState(text, state))
        return 0;
    const auto bound = static_cast<std::size_t>(kMaxStoredColumns);
    require(state.columns.widths.size() <= bound && state.columns.widthsDp.size() <= bound);
    require(state.tagged.size() <= bound);
    for (const auto& [tag, width] : state.tagged)
        require(tag >= 0 && width >= 0 && width <= kMaxStoredColumnWidth);
    for (int scale : {100, 150})
        for (int width : pixelWidths(state.columns, scale))
            require(width >= -1 && width <= kMaxStoredColumnWidth);

    // Written once, the state is in its own format: it reads back and
    // writes the same text again.
    const korr::String written = writeModelEditorState(state);
    GenericModelEditorState again;
    require(readModelEditorState(written, again));
    require(writeModelEditorState(again) == written);
    require(again.hasSort == state.hasSort && again.sortColumn == state.sortColumn &&
            again.sortMode == state.sortMode);
    (void)TaggedGridColumnWidths::parse(text);
    (void)parseWidthList(text);
    return 0;
}
