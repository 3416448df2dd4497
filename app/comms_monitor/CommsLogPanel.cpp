#include "app/comms_monitor/CommsLogPanel.h"

#include "app/mediator/CommsRecordText.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>

namespace txcore {

using korr::String;

namespace {

constexpr int kSystemWindowText = 8;
constexpr int kSystemButtonText = 18;

wxColour themed(const char* name)
{
    const wxColour colour(name);
    if (korr::gui::wx::isDarkTheme())
        return korr::gui::wx::mixColours(colour, *wxWHITE, 0.2);
    return colour;
}

} // namespace

// ---- columns ----

CommsMonitorColumnsModel::CommsMonitorColumnsModel()
{
    const auto add = [this](int id, const char* title, double width) {
        columns_.push_back({id, korr::translate(String(title)), width});
    };
    // Wide enough for the 15 characters of a time and a gap.
    add(0, "Time", 16);
    add(1, "I/O", 7);
    add(6, "ID", 10);
    add(3, "Data", 32);
    add(2, "Protocol", 12);
    add(4, "Command", 12);
    add(5, "Details", 32);
}

int CommsMonitorColumnsModel::rowCount(const korr::ModelIndex&) const
{
    return 0;
}

int CommsMonitorColumnsModel::columnCount(const korr::ModelIndex&) const
{
    return int(columns_.size());
}

String CommsMonitorColumnsModel::columnTitle(int column, const korr::ModelIndex&) const
{
    if (column < 0 || column >= int(columns_.size()))
        return String();
    return columns_[std::size_t(column)].title;
}

korr::Variant CommsMonitorColumnsModel::data(const korr::ModelIndex& index, int role) const
{
    const int column = index.column();
    if (role == korr::ColumnIdRole && column >= 0 && column < int(columns_.size()))
        return korr::Variant(columns_[std::size_t(column)].id);
    return korr::Model::data(index, role);
}

korr::Variant CommsMonitorColumnsModel::columnHeaderData(const korr::ModelIndex& index,
                                                         int role) const
{
    const int column = index.column();
    if (column >= 0 && column < int(columns_.size())) {
        if (role == korr::ColumnIdRole)
            return korr::Variant(columns_[std::size_t(column)].id);
        if (role == korr::DisplayRole)
            return korr::Variant(columns_[std::size_t(column)].title);
    }
    return korr::Model::columnHeaderData(index, role);
}

CommsMonitorColumn* CommsMonitorColumnsModel::find(int id)
{
    for (CommsMonitorColumn& column : columns_)
        if (column.id == id)
            return &column;
    return nullptr;
}

bool commsRecordPasses(const korr::qcap::Record& record, const CommsFilters& filters)
{
    if (filters.empty())
        return true;
    const std::uint8_t* data = record.payload();
    const std::uint32_t size = record.payloadSize();
    for (const std::vector<std::uint16_t>& filter : filters) {
        if (filter.size() > size)
            continue;
        bool match = true;
        for (std::size_t i = 0; i < filter.size() && match; ++i)
            match = filter[i] == 0xFFFF || filter[i] == data[i];
        if (match)
            return true;
    }
    return false;
}

void CommsFilterIndex::setFilters(CommsFilters filters)
{
    filters_ = std::move(filters);
    reset();
}

void CommsFilterIndex::reset()
{
    rows_.clear();
    scanned_ = 0;
    file_ = nullptr;
}

bool CommsFilterIndex::update(korr::qcap::File& file)
{
    bool changed = false;
    const std::uint32_t count = file.count();
    if (&file != file_ || count < scanned_) {
        changed = !rows_.empty() || scanned_ != 0;
        rows_.clear();
        scanned_ = 0;
        file_ = &file;
    }
    if (!active() || scanned_ >= count)
        return changed;
    const std::uint32_t end = scanned_ + std::min(count - scanned_, kScanPerUpdate);
    while (scanned_ < end) {
        file.read({scanned_, end}, span_);
        const std::uint32_t got = span_.range.end - span_.range.first;
        if (got == 0)
            break;
        for (std::size_t i = 0; i < span_.size(); ++i) {
            if (span_.offsets[i] >= span_.bytes.size())
                break;
            if (commsRecordPasses(span_.record(i), filters_)) {
                rows_.push_back(span_.range.first + std::uint32_t(i));
                changed = true;
            }
        }
        scanned_ = span_.range.first + got;
    }
    return changed;
}

std::uint32_t commsFirstRecord(int firstRow, std::uint32_t count, int visible)
{
    const auto shown = std::uint32_t(std::max(visible, 0));
    if (firstRow < 0)
        return count > shown ? count - shown : 0;
    if (count <= shown)
        return 0;
    return std::min(std::uint32_t(firstRow), count - shown + 1);
}

// ---- panel ----

CommsLogPanel::CommsLogPanel(wxWindow* parent)
    : Panel(parent, "CommsLogPanel", wxTAB_TRAVERSAL | wxWANTS_CHARS)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    txColour_ = themed("dodgerblue");
    rxColour_ = themed("seagreen");
    infoColour_ = korr::gui::wx::systemColour(kSystemWindowText);
    errorColour_ = themed("crimson");
    Bind(wxEVT_MOTION, &CommsLogPanel::onMouseMotion, this);
    canvas_.attach(this, korr::gui::wx::Canvas::painter<&CommsLogPanel::paint>(this));
}

CommsLogPanel::~CommsLogPanel() = default;

void CommsLogPanel::setFile(std::shared_ptr<korr::qcap::File> file)
{
    file_ = std::move(file);
    canvas_.invalidate();
}

void CommsLogPanel::setFirstRow(int row)
{
    firstRow_ = row;
    canvas_.invalidate();
}

void CommsLogPanel::setRowIndex(const CommsFilterIndex* index)
{
    index_ = index;
    canvas_.invalidate();
}

std::uint32_t CommsLogPanel::rowCount() const
{
    if (!file_)
        return 0;
    if (index_ && index_->active())
        return std::uint32_t(index_->rows().size());
    return file_->count();
}

void CommsLogPanel::readRows(std::uint32_t first, std::uint32_t rows)
{
    shown_.clear();
    readCount_ = 0;
    if (!index_ || !index_->active()) {
        file_->read({first, first + rows}, window_);
        windowStart_ = window_.range.first;
        readCount_ = window_.size();
        for (std::size_t i = 0; i < window_.size(); ++i) {
            if (window_.offsets[i] >= window_.bytes.size())
                break;
            shown_.push_back(window_.record(i));
        }
        return;
    }
    const std::vector<std::uint32_t>& list = index_->rows();
    windowStart_ = first;
    const std::size_t end = std::min<std::size_t>(list.size(), std::size_t(first) + rows);
    if (end <= first)
        return;
    if (rowSpans_.size() < end - first)
        rowSpans_.resize(end - first);
    for (std::size_t row = first; row < end; ++row) {
        korr::qcap::Span& span = rowSpans_[row - first];
        file_->read({list[row], list[row] + 1}, span);
        readCount_ += span.size();
        if (span.size() != 1 || span.offsets[0] >= span.bytes.size())
            break;
        shown_.push_back(span.record(0));
    }
}

void CommsLogPanel::setHorizontalOffset(int pixels)
{
    horizontalOffset_ = pixels;
    canvas_.invalidate();
}

int CommsLogPanel::lineHeight() const
{
    return std::max(1, GetCharHeight() * 7 / 6);
}

int CommsLogPanel::visibleRowCount() const
{
    return GetClientSize().GetHeight() / lineHeight();
}

wxColour CommsLogPanel::colourOf(std::uint8_t kind) const
{
    switch (kind) {
    case 1:
        return txColour_;
    case 2:
        return rxColour_;
    case 3:
        return infoColour_;
    default:
        return errorColour_;
    }
}

void CommsLogPanel::paintNow()
{
    wxBitmap bitmap(std::max(1, GetClientSize().GetWidth()),
                    std::max(1, GetClientSize().GetHeight()));
    paint(bitmap);
}

void CommsLogPanel::drawMore(wxDC& dc, int right, int y)
{
    // A small right-pointing triangle at the column's right edge.
    const int size = std::max(4, lineHeight() / 3);
    const int top = y + (lineHeight() - 2 * size) / 2 - 1;
    const wxPoint points[] = {
        {right - size - 1, top}, {right - 1, top + size}, {right - size - 1, top + 2 * size}};
    const wxColour colour = korr::gui::wx::systemColour(kSystemButtonText);
    dc.SetPen(wxPen(colour));
    dc.SetBrush(wxBrush(colour));
    dc.DrawPolygon(3, points);
}

void CommsLogPanel::paint(wxBitmap& bitmap)
{
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    drawnRows_.clear();
    const wxSize client = GetClientSize();
    const int line = lineHeight();
    const int charWidth = std::max(1, dc.GetCharWidth());
    std::vector<int> widths;
    for (const CommsMonitorColumn& column : columns_.columns())
        widths.push_back(int(charWidth * column.width));
    if (!file_)
        return;
    try {
        const int height = client.GetHeight();
        const int visible = height / line;
        const int fetch = (height + line - 1) / line;
        const std::uint32_t count = rowCount();
        const std::uint32_t first = commsFirstRecord(firstRow_, count, visible);
        readRows(first, std::uint32_t(fetch) + 1);
        int y = 0;
        for (std::size_t i = 0; i < shown_.size(); ++i, y += line) {
            const korr::qcap::Record record = shown_[i];
            dc.SetTextForeground(colourOf(record.type()));
            int x = charWidth - horizontalOffset_;
            dataText_ = commsDataText(record);
            timeText_ = record.time() != 0 ? commsTimeText(record.time()) : String();
            idText_ = commsIdText(record);
            std::vector<String> drawn;
            if (record.dataKind() == commskind::kText) {
                if (!timeText_.empty()) {
                    dc.DrawText(timeText_, x, y);
                    x += dc.GetTextExtent(timeText_).GetWidth() + charWidth;
                    drawn.push_back(timeText_);
                }
                dc.DrawText(dataText_, x, y);
                drawn.push_back(dataText_);
                drawnRows_.push_back(std::move(drawn));
                continue;
            }
            const auto& columns = columns_.columns();
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const int width = widths[c];
                String text;
                switch (columns[c].id) {
                case 0:
                    text = timeText_;
                    break;
                case 1:
                    text = commsIoLabel(record);
                    break;
                case 6:
                    text = idText_;
                    break;
                case 3:
                    text = dataText_;
                    break;
                case 2:
                    text = commsProtocolLabel(record);
                    break;
                case 4:
                    text = commsCommandText(record);
                    break;
                case 5:
                    text = commsDetailsText(record);
                    break;
                default:
                    break;
                }
                drawn.push_back(text);
                if (x + width > 0 && x < client.GetWidth() && !text.empty()) {
                    dc.SetClippingRegion(x, y, width, line);
                    dc.DrawText(text, x, y);
                    if (columns[c].id == 3 && dc.GetTextExtent(text).GetWidth() > width)
                        drawMore(dc, x + width, y);
                    dc.DestroyClippingRegion();
                }
                x += width;
            }
            drawnRows_.push_back(std::move(drawn));
        }
    } catch (const korr::Exception& error) {
        dc.DestroyClippingRegion();
        dc.SetTextForeground(errorColour_);
        dc.DrawText(error.message(), 0, 0);
    } catch (const std::exception& error) {
        dc.DestroyClippingRegion();
        dc.SetTextForeground(errorColour_);
        dc.DrawText(String(error.what()), 0, 0);
    }
}

void CommsLogPanel::updateToolTip(int y)
{
    const std::int64_t row = windowStart_ + y / lineHeight();
    if (row == hoveredRow_)
        return;
    hoveredRow_ = row;
    toolTip_.clear();
    const std::int64_t offset = row - windowStart_;
    if (windowStart_ >= 0 && offset >= 0 && offset < std::int64_t(shown_.size()))
        toolTip_ = commsToolTipText(shown_[std::size_t(offset)]);
    SetToolTip(toolTip_);
}

String CommsLogPanel::toolTipText() const
{
    return toolTip_;
}

void CommsLogPanel::onMouseMotion(wxMouseEvent& event)
{
    updateToolTip(event.GetY());
    event.Skip();
}

} // namespace txcore
