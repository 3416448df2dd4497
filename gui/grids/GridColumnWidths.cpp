/*
 * Carries column sizes between a grid's column axis and four archive attributes, with
 * GridColumnWidthRecord as the step between. Writing fills the record from the axis and joins its
 * lists into text; reading splits the text again, scales it and sets the axis. The archive's
 * loading() flag picks the direction, so the same calls serve both. Parsing keeps doubtful entries
 * as NaN, and the range checks come later, in scaledWidths() and scaledTotal().
 * GridColumnsSetting() wraps the whole path in an XML text.
 */
#include "gui/grids/GridColumnWidths.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/AbstractGrid.h"
#include "gui/grids/axes/GridAxis.h"

#include <algorithm>

#include <cmath>
#include <limits>
#include <sstream>

namespace korr::gui::wx {

String formatWidthList(const std::vector<double>& widths)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (i)
            out << ';';
        out << widths[i];
    }
    return String::fromUtf8(out.str());
}

std::vector<double> parseWidthList(const String& text)
{
    std::vector<double> widths;
    // The loop below would turn an empty text into one entry, and a non-empty widthsDp makes
    // scaledWidths() ignore the pixel list.
    if (text.empty())
        return widths;
    const std::wstring all = text.toStdWString();
    std::size_t start = 0;
    while (widths.size() < static_cast<std::size_t>(kMaxStoredColumns)) {
        const std::size_t end = all.find(L';', start);
        const std::wstring part =
            all.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        bool ok = false;
        const double value = String(part).toDouble(&ok);
        // A bad entry still takes its place, since position is the only link to a column:
        // "80;x;120" gives 80, NaN, 120.
        widths.push_back(ok ? value : std::numeric_limits<double>::quiet_NaN());
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return widths;
}

void transferWidthRecord(Archive& archive, GridColumnWidthRecord& record)
{
    // The locals start from the record, so an attribute absent on loading hands the record's own
    // value back.
    std::int32_t total = record.total;
    double totalDp = record.totalDp;
    String widths = formatWidthList(record.widths);
    String widthsDp = formatWidthList(record.widthsDp);
    transferAttribute(archive, L"total", total);
    transferAttribute(archive, L"total_dp", totalDp);
    transferAttribute(archive, L"widths", widths);
    transferAttribute(archive, L"widths_dp", widthsDp);
    if (archive.loading()) {
        record.total = total;
        record.totalDp = totalDp;
        record.widths = parseWidthList(widths);
        record.widthsDp = parseWidthList(widthsDp);
    }
}

namespace {

bool saneWidth(double width)
{
    // The upper bound also keeps the later casts to int in range.
    return std::isfinite(width) && width >= 0 && width <= kMaxStoredColumnWidth;
}

} // namespace

std::vector<double> scaledWidths(const GridColumnWidthRecord& record, int scalePercent)
{
    // One list is used whole; the two are never mixed per entry. At 150 %, a widthsDp entry of
    // 85.5 gives 128.25, while a pixel entry of 128 stays 128 at every scale.
    const bool deviceIndependent = !record.widthsDp.empty();
    const std::vector<double>& source = deviceIndependent ? record.widthsDp : record.widths;
    const double factor = deviceIndependent ? scalePercent / 100.0 : 1.0;
    std::vector<double> widths;
    widths.reserve(source.size());
    for (double value : source) {
        const double width = value * factor;
        // The check follows the scaling: 80000 passes at 100 % but becomes 120000 at 150 % and is
        // left out as NaN.
        widths.push_back(saneWidth(width) ? width : std::numeric_limits<double>::quiet_NaN());
    }
    return widths;
}

std::vector<int> pixelWidths(const GridColumnWidthRecord& record, int scalePercent)
{
    std::vector<int> pixels;
    // NaN has no int value, so it is tested before the cast, which drops the fraction: 128.75
    // gives 128.
    for (double width : scaledWidths(record, scalePercent))
        pixels.push_back(std::isnan(width) ? -1 : static_cast<int>(width));
    return pixels;
}

int scaledTotal(const GridColumnWidthRecord& record, int scalePercent)
{
    // The choice hangs on widthsDp, not on totalDp, so that total and widths come from the same
    // unit.
    const double total =
        record.widthsDp.empty() ? record.total : record.totalDp * scalePercent / 100.0;
    return saneWidth(total) ? static_cast<int>(total) : -1;
}

void transferGridColumns(AbstractGrid& grid, Archive& archive, int scalePercent)
{
    const int scale = scalePercent > 0 ? scalePercent : std::max(1, dpiPercent(&grid));
    GridAxis& axis = grid.columnAxis();
    GridColumnWidthRecord record;
    // On loading these are the fallbacks for missing total attributes, while the lists stay empty,
    // so missing lists touch no column. An extent of 300 at 150 % is 200 device-independent
    // pixels.
    record.total = axis.extent();
    record.totalDp = record.total * 100.0 / scale;
    if (!archive.loading()) {
        for (int column = 0; column < grid.columnCount(); ++column) {
            // Pixel widths keep a float's precision, as the axis holds them.
            const float width = axis.cellSize(column);
            record.widths.push_back(width);
            record.widthsDp.push_back(width * 100.0 / scale);
        }
        transferWidthRecord(archive, record);
        return;
    }
    transferWidthRecord(archive, record);
    // The total goes in first, so the stored widths are the last sizes set.
    if (const int total = scaledTotal(record, scale); total >= 0)
        axis.setAvailableLength(total);
    const std::vector<double> widths = scaledWidths(record, scale);
    const int columns = std::min(static_cast<int>(widths.size()), axis.count());
    for (int column = 0; column < columns; ++column) {
        if (std::isnan(widths[column]))
            continue;
        // The axis takes a stored width even for a column the user cannot
        // resize, and without raising it to the minimum.
        const bool resizable = axis.isResizable(column);
        axis.setResizable(column, true);
        axis.setCellSize(column, static_cast<float>(widths[column]));
        axis.setResizable(column, resizable);
    }
    grid.relayout();
}

void serializeGridColumns(AbstractGrid& grid, Archive& archive, const wchar_t* element,
                          int scalePercent)
{
    ArchiveElement entered(element, archive);
    if (entered)
        transferGridColumns(grid, archive, scalePercent);
}

std::shared_ptr<SettingsProperty> GridColumnsSetting(AbstractGrid& grid, const String& key)
{
    AbstractGrid* target = &grid;
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [target] {
            try {
                ArchiveXml archive(ArchiveWrite);
                serializeGridColumns(*target, archive, L"cols");
                String text;
                archive.writeToString(text, false);
                return Variant(text);
            } catch (const std::exception&) {
                return Variant(String());
            }
        },
        [target](const Variant& value) {
            // The attributes are all read before the axis is first changed, so an archive error
            // thrown while reading leaves the columns alone.
            try {
                ArchiveXml archive(ArchiveRead);
                archive.readFromString(value.toString());
                serializeGridColumns(*target, archive, L"cols");
            } catch (const std::runtime_error&) {
                // Not a layout: the grid keeps its columns.
            }
        });
}

} // namespace korr::gui::wx
