#include "gui/grids/GridColumnWidths.h"

#include "core/foundation/archive/Archive.h"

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
        widths.push_back(ok ? value : std::numeric_limits<double>::quiet_NaN());
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return widths;
}

void transferWidthRecord(Archive& archive, GridColumnWidthRecord& record)
{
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

std::vector<int> pixelWidths(const GridColumnWidthRecord& record, int scalePercent)
{
    const bool deviceIndependent = !record.widthsDp.empty();
    const std::vector<double>& source = deviceIndependent ? record.widthsDp : record.widths;
    const double factor = deviceIndependent ? scalePercent / 100.0 : 1.0;
    std::vector<int> pixels;
    pixels.reserve(source.size());
    for (double value : source) {
        const double width = value * factor;
        const bool sane = std::isfinite(width) && width >= 0 && width <= kMaxStoredColumnWidth;
        pixels.push_back(sane ? static_cast<int>(width) : -1);
    }
    return pixels;
}

} // namespace korr::gui::wx
