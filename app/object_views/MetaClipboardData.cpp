/*
 * Carries the values and selection weights of a grid over the clipboard, as a private archive and
 * as tab-separated text, and pastes them into a model. ClipboardSites holds a full grid of values
 * in row order with a selection of the same size; isConsistent states that rule, and it is checked
 * before the values are written as text or pasted. MetaClipboardData wraps it as a wx data object:
 * it builds each format on first request and caches it, while SetData parses incoming bytes back
 * into sites.
 */
#include "app/object_views/MetaClipboardData.h"

#include "app/calmodel/AbstractMetaObjectModelProxy.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/object_views/EditGroup.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/NumberText.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

namespace korr {

namespace {

bool isTextFormat(const wxDataFormat& format)
{
    return format == wxDataFormat(wxDF_TEXT) || format == wxDataFormat(wxDF_UNICODETEXT);
}

// Every selected index lies in the grid (a spanning one in its row or column).
bool indexesInside(const SiteSelection& selection, std::uint32_t columns, std::uint32_t rows)
{
    // A negative row or column marks an index that spans that direction. In a grid of 4 rows, (2,
    // -1) passes and (4, -1) fails. An invalid index passes too, which allows for an unset anchor
    // or current index.
    const auto inside = [&](const ModelIndex& index) {
        if (!index.isValid())
            return true;
        const int r = index.row();
        const int c = index.column();
        if (r < 0 && c < 0)
            return false;
        return (r < 0 || std::uint32_t(r) < rows) && (c < 0 || std::uint32_t(c) < columns);
    };
    for (const ModelIndex& index : selection)
        if (!inside(index))
            return false;
    return inside(selection.anchor()) && inside(selection.current());
}

std::string floatText(float value)
{
    return floatToText(value).toStdString();
}

// Leaves value unchanged when it returns false. Text after the number is ignored, so "12.5 ms"
// reads as 12.5.
bool readNumber(const std::string& cell, float& value)
{
    if (cell.empty())
        return false;
    std::istringstream in(cell);
    // The classic locale fixes the decimal point, whatever the user's language settings are.
    in.imbue(std::locale::classic());
    double d = 0.0;
    in >> d;
    if (in.fail() || std::isnan(d))
        return false;
    // Clamped before the conversion, because a double outside the range of float has no defined
    // result: 1e300 becomes FLT_MAX.
    value = float(std::clamp(d, double(-FLT_MAX), double(FLT_MAX)));
    return true;
}

std::string trimmed(const std::string& text)
{
    const auto space = [](char ch) {
        return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
    };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && space(text[begin]))
        ++begin;
    while (end > begin && space(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

// ---- ClipboardSites ----

bool ClipboardSites::isConsistent() const
{
    // The product is formed in 64 bits so that it cannot wrap around and slip under the limit.
    if (columns > kMaxColumns || rows > kMaxRows || std::uint64_t(columns) * rows > kMaxCells)
        return false;
    if (values.size() != std::size_t(columns) * rows)
        return false;
    if (selection.columns() != columns || selection.rows() != rows)
        return false;
    // One weight for each value, since paste reads both with the same row and column.
    if (selection.weights().size() != values.size())
        return false;
    return indexesInside(selection, columns, rows);
}

void ClipboardSites::clear()
{
    selection = SiteSelection();
    columns = rows = 0;
    values.clear();
}

ClipboardSites ClipboardSites::copyFrom(IMetaObjectModel& viewModel,
                                        const SiteSelection& viewSelection)
{
    ClipboardSites sites;
    auto* proxy = dynamic_cast<AbstractMetaObjectModelProxy*>(&viewModel);
    const int rows = std::max(viewModel.rowCount(), 0);
    const int columns = std::max(viewModel.columnCount(), 0);
    // A grid over the limit gives an empty object, with zero rows and columns.
    if (std::uint64_t(rows) * std::uint64_t(columns) > kMaxCells)
        return sites;
    // The whole grid is copied, not just the selected cells; the selection tells which of them
    // count.
    sites.columns = std::uint32_t(columns);
    sites.rows = std::uint32_t(rows);
    // A proxy converts the selection itself. For a plain model it is rebuilt at the size of the
    // grid, so that its dimensions match the values.
    if (proxy) {
        sites.selection = proxy->clipboardSelection(viewSelection);
    } else {
        sites.selection.resize(sites.columns, sites.rows);
        sites.selection.setSoftRange(viewSelection.softRange());
        sites.selection.assign(viewSelection);
    }
    sites.values.resize(std::size_t(rows) * std::size_t(columns));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const vellora::Var v = viewModel.getScaled(viewModel.makeIndex(r, c), nullptr);
            // Cell (r, c) is stored at r * columns + c: with 5 columns, (2, 3) is element 13.
            sites.values[std::size_t(r) * std::size_t(columns) + std::size_t(c)] =
                float(std::clamp(v.toDouble(), double(-FLT_MAX), double(FLT_MAX)));
        }
    return sites;
}

// Finds the smallest box around the selected indexes; cells that only have a weight do not widen
// it. A spanning index takes the full extent: in 4 rows and 6 columns, (-1, 2) alone gives rows 0
// to 3 and column 2. False means that no valid index was found, and the outputs are then not to be
// used.
bool ClipboardSites::bounds(int& top, int& left, int& bottom, int& right) const
{
    // Starts as an inverted box, with the top at rows and the bottom at 0, so that the first index
    // sets both ends.
    top = int(std::min<std::uint32_t>(rows, INT_MAX));
    left = int(std::min<std::uint32_t>(columns, INT_MAX));
    bottom = right = 0;
    bool any = false;
    for (const ModelIndex& index : selection) {
        if (!index.isValid())
            continue;
        const int r = index.row();
        const int c = index.column();
        if (r < 0) {
            top = 0;
            bottom = std::max(bottom, int(rows) - 1);
        } else {
            top = std::min(top, r);
            bottom = std::max(bottom, r);
        }
        if (c < 0) {
            left = 0;
            right = std::max(right, int(columns) - 1);
        } else {
            left = std::min(left, c);
            right = std::max(right, c);
        }
        any = true;
    }
    return any && top <= bottom && left <= right;
}

// The order of version, columns, rows, values and selection is the format itself, and fromPayload
// must read it in the same order. A version above 0 is refused there.
std::string ClipboardSites::toPayload() const
{
    std::ostringstream out;
    Archive archive(out, ArchiveWrite | ArchiveNoByteOrderMark);
    std::int32_t version = 0;
    std::int32_t c = std::int32_t(columns);
    std::int32_t r = std::int32_t(rows);
    // transfer serves reading as well as writing and so needs variables it may change; this const
    // method hands it copies.
    std::vector<float> v = values;
    transfer(archive, version);
    transfer(archive, c);
    transfer(archive, r);
    transferContent(archive, v);
    SiteSelection s = selection;
    s.serialize(archive);
    return out.str();
}

bool ClipboardSites::fromPayload(const std::string& bytes)
{
    clear();
    // Read into a separate object and moved over only after all checks, so a failure at any point
    // leaves this one empty rather than half filled.
    ClipboardSites read;
    try {
        std::istringstream in(bytes);
        Archive archive(in, ArchiveRead | ArchiveNoByteOrderMark);
        std::int32_t version = 0;
        transfer(archive, version);
        if (version > 0)
            return false;
        std::int32_t c = 0;
        std::int32_t r = 0;
        transfer(archive, c);
        transfer(archive, r);
        // The signs are tested before the casts, since -1 would turn into a huge unsigned number.
        if (c < 0 || r < 0 || std::uint32_t(c) > kMaxColumns || std::uint32_t(r) > kMaxRows ||
            std::uint64_t(c) * std::uint64_t(r) > kMaxCells)
            return false;
        read.columns = std::uint32_t(c);
        read.rows = std::uint32_t(r);
        transferContent(archive, read.values);
        if (read.values.size() != std::size_t(read.columns) * read.rows)
            return false;
        read.selection.serialize(archive);
    } catch (const Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
    if (!read.isConsistent())
        return false;
    *this = std::move(read);
    return true;
}

// Writes the whole box around the selection, including cells in it that are not selected. Without
// a valid selection the text is empty.
String ClipboardSites::toText() const
{
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!isConsistent() || !bounds(top, left, bottom, right))
        return String();
    std::string text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (r >= 0 && c >= 0 && std::uint32_t(r) < rows && std::uint32_t(c) < columns)
                text += floatText(value(std::uint32_t(r), std::uint32_t(c)));
            // Each cell is followed by a tab, the last one too. Read back by fromText, a line of
            // two numbers therefore has three columns, the third without a number.
            text += '\t';
        }
        text += "\r\n";
    }
    return String::fromUtf8(text);
}

// Only cells that hold a number enter the selection; blanks and words keep 0 in the array but are
// not selected. Lines may differ in length. The members are filled after the loop, so a text over
// the limits leaves the object empty.
bool ClipboardSites::fromText(const String& source)
{
    clear();
    const std::string text = source.toUtf8();
    struct Row
    {
        std::vector<std::pair<std::uint32_t, float>> cells;
    };
    std::vector<Row> lines;
    ModelSelection collected;
    std::uint32_t widest = 0;
    std::uint64_t cellCount = 0;
    // One past the last line that has a cell: the empty lines after it go.
    std::size_t rowCount = 0;
    std::size_t start = 0;
    // An empty text has no lines; a text ending in a line feed has a last,
    // empty one.
    while (!text.empty()) {
        std::size_t end = text.find('\n', start);
        const bool lastLine = end == std::string::npos;
        if (lastLine)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Removes the carriage return left over when lines end in CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty()) {
            const std::size_t r = lines.size();
            if (r >= kMaxRows)
                return false;
            lines.resize(r + 1);
            Row& row = lines[r];
            std::size_t cellStart = 0;
            std::uint32_t column = 0;
            while (true) {
                // cellCount runs over the whole text and counts cells without a number too, which
                // stops an oversized text while it is still being read.
                if (column >= kMaxColumns || ++cellCount > kMaxCells)
                    return false;
                std::size_t cellEnd = line.find('\t', cellStart);
                const bool lastCell = cellEnd == std::string::npos;
                if (lastCell)
                    cellEnd = line.size();
                float value = 0.0f;
                if (readNumber(trimmed(line.substr(cellStart, cellEnd - cellStart)), value)) {
                    row.cells.emplace_back(column, value);
                    collected.add(ModelIndex(int(r), int(column)));
                }
                ++column;
                if (lastCell)
                    break;
                cellStart = cellEnd + 1;
            }
            widest = std::max(widest, column);
            rowCount = r + 1;
        } else if (lines.size() < kMaxRows) {
            // An empty line inside the text still counts as a row.
            lines.emplace_back();
        }
        if (lastLine)
            break;
        start = end + 1;
    }
    // Checked again because short lines are padded to the widest: one line of 1000 cells and 999
    // lines of one cell hold 1999 cells but need 1,000,000 values.
    if (std::uint64_t(widest) * rowCount > kMaxCells)
        return false;
    columns = widest;
    rows = std::uint32_t(rowCount);
    values.assign(std::size_t(columns) * rows, 0.0f);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (const auto& [c, v] : lines[r].cells)
            values[std::size_t(r) * columns + c] = v;
    selection.resize(columns, rows);
    selection.setSoftRange(0.0);
    selection.assign(collected);
    // A text without any cells also returns true, with zero rows and columns.
    return true;
}

// Pastes in one of two ways: at a single target site the copied cells keep their layout, while
// over a larger or soft selection they are stretched to fit. Returns true when at least one value
// was written.
bool ClipboardSites::paste(IMetaObjectModel& target, const SiteSelection& targetSelection,
                           const AbstractMetaObjectModelProxy* proxy) const
{
    if (!isConsistent() || selection.isEmpty() || targetSelection.isEmpty())
        return false;
    int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
    if (!bounds(r0, c0, r1, c1))
        return false;
    const ProxyOrientation orientation{proxy ? proxy->orientation() : 0u};
    const int targetRows = target.rowCount();
    const int targetColumns = target.columnCount();
    const auto currentOf = [&](const ModelIndex& index) {
        return target.getScaled(index, nullptr).toDouble();
    };
    // Values that are not finite are refused here, so a NaN or infinity never reaches the model.
    const auto write = [&](const ModelIndex& index, double v) {
        if (!std::isfinite(v))
            return false;
        return target.setScaled(vellora::Var::ofDouble(v), index, 4);
    };
    // Lives until the function returns, so that all writes of one paste happen while the group is
    // open.
    EditGroup group(&target, translate("Paste"));
    bool written = false;

    // One index without a soft range is taken as a position, not as an area to fill.
    const bool atSite = targetSelection.count() == 1 && targetSelection.softRange() == 0.0;
    if (atSite) {
        ModelIndex site = targetSelection.at(0);
        if (site.row() < 0 || site.column() < 0)
            return false;
        // Offsets are counted in the proxy's rows and columns and each result is mapped back, so
        // the block keeps the layout of the view even when that is transposed or inverted.
        if (proxy)
            site = proxy->mapFromSource(site);
        for (std::uint32_t i = 0; i < rows; ++i) {
            for (std::uint32_t j = 0; j < columns; ++j) {
                const double w = selection.weight(int(i), int(j));
                // Written as a negated test so that a NaN weight is skipped as well.
                if (!(w > 0.0))
                    continue;
                // Puts the corner of the copied box on the site: with site row 10, r0 = 2 and i =
                // 5, the cell goes to row 13. Signed 64-bit arithmetic keeps a result before the
                // first row negative, so that the next test can drop it.
                const std::int64_t pr = std::int64_t(site.row()) - r0 + i;
                const std::int64_t pc = std::int64_t(site.column()) - c0 + j;
                if (pr < 0 || pc < 0 || pr > INT_MAX || pc > INT_MAX)
                    continue;
                ModelIndex index{static_cast<int>(pr), static_cast<int>(pc)};
                if (proxy)
                    index = proxy->mapToSource(index);
                // Cells that fall outside the target are dropped one by one, and the rest are
                // still pasted.
                if (!index.isValid() || index.row() < 0 || index.column() < 0 ||
                    index.row() >= targetRows || index.column() >= targetColumns)
                    continue;
                index = target.makeIndex(index.row(), index.column());
                double v = value(i, j);
                // A partial weight moves the present value only part of the way: from 10 towards
                // 20 with weight 0.25 gives 12.5.
                if (w < 1.0) {
                    const double cur = currentOf(index);
                    v = (v - cur) * w + cur;
                }
                // write comes first, because || would otherwise skip it once written is true.
                written = write(index, v) || written;
            }
        }
        return written;
    }

    int t0 = 0, u0 = 0, t1 = 0, u1 = 0;
    {
        // Borrows bounds for the target selection. The box needs no values, since bounds does not
        // read them.
        ClipboardSites box;
        box.rows = targetSelection.rows();
        box.columns = targetSelection.columns();
        box.selection = targetSelection;
        if (!box.bounds(t0, u0, t1, u1))
            return false;
    }
    // These are distances between the first and last row or column, not counts: rows 2 to 5 give
    // 3.
    const double R = r1 - r0;
    const double C = c1 - c0;
    const bool transposed = orientation.transposed();
    // Scales so that both ends of the target meet both ends of the copied box. Three copied
    // columns over five target columns give 2 / 4 = 0.5, so the targets read at 0, 0.5, 1, 1.5 and
    // 2. A target one column wide has scale 0, which avoids a division by zero and reads at the
    // start. When transposed, target columns run along the copied rows.
    const double sx = u1 == u0 ? 0.0 : (transposed ? R : C) / double(u1 - u0);
    const double sy = t1 == t0 ? 0.0 : (transposed ? C : R) / double(t1 - t0);
    const auto weightAt = [&](int y, int x) { return double(selection.weight(y, x)); };
    const auto valueAt = [&](int y, int x) {
        return double(value(std::uint32_t(y), std::uint32_t(x)));
    };
    for (int r = 0; r < targetRows; ++r) {
        for (int c = 0; c < targetColumns; ++c) {
            const double wt = targetSelection.weight(r, c);
            if (!(wt > 0.0))
                continue;
            double x = (c - u0) * sx;
            double y = (r - t0) * sy;
            // Swapped before the inversions, because C and R belong to the copied columns and
            // rows.
            if (transposed)
                std::swap(x, y);
            if (orientation.invertsX())
                x = C - x;
            if (orientation.invertsY())
                y = R - y;
            x += c0;
            y += r0;
            // Target cells with a soft weight can lie outside the box and map to a place before
            // the copied grid. They are dropped before the conversion to unsigned.
            if (x < 0.0 || y < 0.0)
                continue;
            const int x0 = int(std::floor(x));
            const int y0 = int(std::floor(y));
            if (std::uint32_t(x0) >= columns || std::uint32_t(y0) >= rows)
                continue;
            // In the last column or row the neighbour is the cell itself, so nothing is read past
            // the grid.
            const int x1 = std::uint32_t(x0) + 1 >= columns ? x0 : x0 + 1;
            const int y1 = std::uint32_t(y0) + 1 >= rows ? y0 : y0 + 1;
            const double fx = x - x0;
            const double fy = y - y0;
            // Mixes the four surrounding cells, with the same fractions for weights and values.
            // With 10 and 20 above, 30 and 40 below, fx = 0.5 and fy = 0.25, the two rows give 15
            // and 35 and the result is 20.
            const auto bilinear = [&](auto at) {
                const double top = at(y0, x0) + (at(y0, x1) - at(y0, x0)) * fx;
                const double bottom = at(y1, x0) + (at(y1, x1) - at(y1, x0)) * fx;
                return top + (bottom - top) * fy;
            };
            const double wi = bilinear(weightAt);
            if (!(wi > 0.0))
                continue;
            const ModelIndex index = target.makeIndex(r, c);
            const double cur = currentOf(index);
            // Two blends follow, first by the copied weight and then by the target's. With a
            // present value of 10, a copied 30 and both weights 0.5, the first gives 20 and the
            // second writes 15.
            double vi = bilinear(valueAt);
            if (wi < 1.0)
                vi = (vi - cur) * wi + cur;
            written = write(index, (vi - cur) * wt + cur) || written;
        }
    }
    return written;
}

// ---- MetaClipboardData ----

MetaClipboardData::MetaClipboardData() : format_(String(kFormatName)) {}

// The values are copied here, so later changes to the model do not alter what is pasted.
MetaClipboardData::MetaClipboardData(IMetaObjectModel& viewModel, const SiteSelection& selection)
    : format_(String(kFormatName)), sites_(ClipboardSites::copyFrom(viewModel, selection))
{}

MetaClipboardData::MetaClipboardData(ClipboardSites sites)
    : format_(String(kFormatName)), sites_(std::move(sites))
{}

const std::string& MetaClipboardData::payload() const
{
    // Built once and kept, so that the size reported by GetDataSize matches the bytes GetDataHere
    // copies afterwards. Inconsistent sites give an empty payload.
    if (!payloadBuilt_) {
        payload_ = sites_.isConsistent() ? sites_.toPayload() : std::string();
        payloadBuilt_ = true;
    }
    return payload_;
}

const std::string& MetaClipboardData::text() const
{
    if (!textBuilt_) {
        text_ = sites_.toText().toUtf8();
        textBuilt_ = true;
    }
    return text_;
}

wxDataFormat MetaClipboardData::GetPreferredFormat(Direction) const
{
    return format_;
}

size_t MetaClipboardData::GetFormatCount(Direction) const
{
    // Must equal the number of entries GetAllFormats writes, since the caller sizes its array by
    // it.
    return 3;
}

void MetaClipboardData::GetAllFormats(wxDataFormat* formats, Direction) const
{
    formats[0] = format_;
    formats[1] = wxDataFormat(wxDF_TEXT);
    formats[2] = wxDataFormat(wxDF_UNICODETEXT);
}

size_t MetaClipboardData::GetDataSize(const wxDataFormat& format) const
{
    if (format == format_)
        return payload().size();
    if (isTextFormat(format))
        return text().size();
    return 0;
}

bool MetaClipboardData::GetDataHere(const wxDataFormat& format, void* buffer) const
{
    const std::string* bytes = format == format_      ? &payload()
                               : isTextFormat(format) ? &text()
                                                      : nullptr;
    // An empty payload counts as a failure, whereas an empty text succeeds with nothing copied.
    if (!bytes || (bytes->empty() && format == format_))
        return false;
    if (!bytes->empty())
        std::memcpy(buffer, bytes->data(), bytes->size());
    return true;
}

bool MetaClipboardData::SetData(const wxDataFormat& format, size_t length, const void* buffer)
{
    // The old contents and both caches go first, so they are gone even when the new data is
    // refused.
    payloadBuilt_ = textBuilt_ = false;
    payload_.clear();
    text_.clear();
    sites_.clear();
    if (!buffer)
        length = 0;
    const char* bytes = static_cast<const char*>(buffer);
    if (format == format_) {
        // The received bytes are kept as the payload, which saves building them again. If they
        // cannot be read, both the payload and the sites end up empty.
        payload_.assign(bytes, length);
        payloadBuilt_ = true;
        if (!sites_.fromPayload(payload_)) {
            payload_.clear();
            return false;
        }
        return true;
    }
    if (isTextFormat(format)) {
        // The text may come with a terminating zero, so it ends at the first zero byte or else at
        // the given length. An empty buffer is not searched, as its pointer may be null.
        const void* zero = length ? std::memchr(bytes, 0, length) : nullptr;
        const std::size_t size =
            zero ? std::size_t(static_cast<const char*>(zero) - bytes) : length;
        return sites_.fromText(String::fromUtf8(std::string_view(bytes, size)));
    }
    return false;
}

} // namespace korr
