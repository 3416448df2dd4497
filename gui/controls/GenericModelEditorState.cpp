#include "gui/controls/GenericModelEditorState.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/grids/TaggedGridColumnWidths.h"

#include <exception>

namespace korr::gui::wx {

namespace {

void transferState(Archive& archive, GenericModelEditorState& state)
{
    ArchiveElement root(L"ge", archive);
    if (!root)
        throw std::runtime_error("not an editor state");
    const bool loading = archive.loading();
    if (loading || state.hasColumns) {
        ArchiveElement columns(L"gridcols", archive);
        if (columns) {
            transferWidthRecord(archive, state.columns);
            state.hasColumns = true;
        }
    }
    if (loading || !state.tagged.empty()) {
        ArchiveElement tagged(L"tagged_gridcols", archive);
        if (tagged) {
            TaggedGridColumnWidths widths;
            widths.setWidths(state.tagged);
            String pairs = widths.text();
            std::int32_t total = state.taggedTotal;
            transferAttribute(archive, L"total", total);
            transferAttribute(archive, L"w", pairs);
            if (loading) {
                state.taggedTotal = total;
                state.tagged = TaggedGridColumnWidths::parse(pairs);
            }
        }
    }
    if (loading || state.hasSort) {
        std::int32_t column = state.sortColumn;
        std::int32_t mode = state.sortMode;
        const bool hasColumn = transferElement(archive, L"sortcol", column);
        const bool hasMode = transferElement(archive, L"sortmode", mode);
        if (loading) {
            state.hasSort = hasColumn || hasMode;
            state.sortColumn = hasColumn ? column : -1;
            state.sortMode = mode;
        }
    }
}

} // namespace

String writeModelEditorState(const GenericModelEditorState& state)
{
    try {
        GenericModelEditorState copy = state;
        ArchiveXml archive(ArchiveWrite);
        transferState(archive, copy);
        String text;
        archive.writeToString(text, false);
        return text;
    } catch (const std::exception&) {
        return String();
    }
}

bool readModelEditorState(const String& text, GenericModelEditorState& state)
{
    try {
        GenericModelEditorState read;
        ArchiveXml archive(ArchiveRead);
        archive.readFromString(text);
        transferState(archive, read);
        state = std::move(read);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace korr::gui::wx
