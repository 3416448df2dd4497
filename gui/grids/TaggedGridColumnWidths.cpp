/*
 * Moves column widths between a grid, a map from tag to width, and an archive or settings text.
 * Saving runs collect, then text, then writes the attributes; loading runs readElement, which
 * parses the pairs, then sets the axis length and calls apply. The settings property wraps both
 * directions in an XML document and uses a fresh object for each call, so no widths linger between
 * calls.
 */
#include "gui/grids/TaggedGridColumnWidths.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/model/Model.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/grids/axes/GridAxis.h"

#include <cmath>
#include <sstream>

namespace korr::gui::wx {

int TaggedGridColumnWidths::columnTag(const AbstractModelGrid& grid, int column)
{
    Model* model = grid.model();
    if (!model)
        return -1;
    // A missing model, header data that is not an integer and a negative integer all end as -1,
    // the mark for an untagged column.
    bool ok = false;
    const int tag = model->columnHeaderData(ModelIndex(-1, column), ColumnIdRole).toInt(&ok);
    return ok && tag >= 0 ? tag : -1;
}

void TaggedGridColumnWidths::collect(const AbstractModelGrid& grid)
{
    for (int column = 0; column < grid.columnCount(); ++column) {
        const int tag = columnTag(grid, column);
        // When two columns carry the same tag, the later one's width replaces the earlier one's.
        if (tag >= 0)
            widths_[tag] = static_cast<float>(grid.columnWidth(column));
    }
}

void TaggedGridColumnWidths::apply(AbstractModelGrid& grid) const
{
    for (int column = 0; column < grid.columnCount(); ++column) {
        // collect and parse store no negative tags, so with their entries an untagged column finds
        // nothing here and keeps its width.
        const auto found = widths_.find(columnTag(grid, column));
        if (found != widths_.end())
            grid.setColWidth(column, static_cast<int>(found->second));
    }
}

void TaggedGridColumnWidths::serialize(AbstractModelGrid& grid, Archive& archive,
                                       const wchar_t* element)
{
    if (!archive.loading()) {
        collect(grid);
        // Checked before the element is opened, so a grid without tagged columns leaves no empty
        // element behind.
        if (widths_.empty())
            return;
        ArchiveElement entered(element, archive);
        if (!entered)
            return;
        std::int32_t total = grid.columnAxis().extent();
        String pairs = text();
        transferAttribute(archive, L"total", total);
        transferAttribute(archive, L"w", pairs);
        return;
    }
    ArchiveElement entered(element, archive);
    if (!entered)
        return;
    std::int32_t total = -1;
    readElement(archive, total);
    // The length comes before the widths: an axis that shares its length, such as
    // GridAxisAutoVariable, converts pixels to weights by it and refuses a cell size while it is
    // 0.
    if (total >= 0)
        grid.columnAxis().setAvailableLength(total);
    apply(grid);
}

void TaggedGridColumnWidths::readElement(Archive& archive, std::int32_t& total)
{
    total = -1;
    String pairs;
    transferAttribute(archive, L"total", total);
    transferAttribute(archive, L"w", pairs);
    // A total out of range is dropped alone; the pairs are still read and applied.
    if (total < 0 || total > kMaxStoredColumnWidth)
        total = -1;
    widths_ = parse(pairs);
}

std::shared_ptr<SettingsProperty> TaggedGridColumnWidths::settings(const String& key,
                                                                   AbstractModelGrid* grid)
{
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [grid] {
            if (!grid)
                return Variant(String());
            try {
                TaggedGridColumnWidths widths;
                ArchiveXml archive(ArchiveWrite);
                widths.serialize(*grid, archive, L"tagged_cols");
                String text;
                // With no entries serialize wrote nothing, so the text stays empty rather than
                // holding a document without the element.
                if (!widths.widths_.empty())
                    archive.writeToString(text, false);
                return Variant(text);
            } catch (const std::exception&) {
                return Variant(String());
            }
        },
        [grid](const Variant& value) {
            if (!grid)
                return;
            try {
                ArchiveXml archive(ArchiveRead);
                archive.readFromString(value.toString());
                TaggedGridColumnWidths widths;
                // A total that is not a number throws inside readElement, before serialize has
                // touched the grid.
                widths.serialize(*grid, archive, L"tagged_cols");
            } catch (const std::runtime_error&) {
                // Not a width document: the grid keeps its widths.
            }
        });
}

// Splits at commas, then at the first colon; anything from a second colon on is cut off. For
// example "3:120,x:5,7:80:1" gives 3 → 120 and 7 → 80, while "x:5" is skipped because its tag is
// not a number. A repeated tag keeps its last width.
std::map<int, float> TaggedGridColumnWidths::parse(const String& text)
{
    std::map<int, float> widths;
    const std::wstring all = text.toStdWString();
    std::size_t start = 0;
    // The limit counts the entries kept, not the items seen, so skipped items do not use it up. An
    // empty text passes once with an empty item, which has no colon, and gives an empty map.
    while (start <= all.size() && widths.size() < static_cast<std::size_t>(kMaxStoredColumns)) {
        std::size_t end = all.find(L',', start);
        if (end == std::wstring::npos)
            end = all.size();
        const std::wstring item = all.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = item.find(L':');
        if (colon == std::wstring::npos)
            continue;
        bool tagOk = false, widthOk = false;
        const int tag = String(item.substr(0, colon)).toInt(&tagOk);
        std::wstring widthText = item.substr(colon + 1);
        if (const std::size_t more = widthText.find(L':'); more != std::wstring::npos)
            widthText.resize(more);
        const double width = String(widthText).toDouble(&widthOk);
        // NaN compares false with both bounds, so only the isfinite test keeps it out.
        if (!tagOk || !widthOk || tag < 0 || !std::isfinite(width) || width < 0 ||
            width > kMaxStoredColumnWidth)
            continue;
        widths[tag] = static_cast<float>(width);
    }
    return widths;
}

// The inverse of parse: entries 3 → 120 and 7 → 80.5 give "3:120,7:80.5". The map's order makes
// equal entries give equal texts.
String TaggedGridColumnWidths::text() const
{
    std::ostringstream out;
    bool first = true;
    for (const auto& [tag, width] : widths_) {
        if (!first)
            out << ',';
        first = false;
        out << tag << ':' << width;
    }
    return String::fromUtf8(out.str());
}

} // namespace korr::gui::wx
