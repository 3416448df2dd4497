#pragma once
// txcore::CommsLogPanel ("CommsLogPanel"): the row area of the comms monitor.
// One line per record of a capture file, in the columns of
// CommsMonitorColumnsModel, coloured by record kind (TX blue, RX green,
// information in the window text colour, everything else red; lighter in
// the dark theme), with the record's description as the tool tip of the row
// under the mouse. Only the records that fit are read on a repaint (at most
// the rows that fit, rounded up, plus one), whatever the size of the
// capture; a text message runs across the columns. Painting errors are
// drawn in place and never leave the paint handler.
//
// The texts are those of CommsRecordText.h. Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/Model.h"
#include "core/runtime/capture/CommsCapture.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/Panel.h"

#include <cstdint>
#include <memory>
#include <vector>

class wxMouseEvent;

namespace txcore {

struct CommsMonitorColumn
{
    int id = 0;
    korr::String title;
    double width = 0; // characters
};

// The monitor's columns: "Time", "I/O", "ID", "Data", "Protocol",
// "Command", "Details" with the ids 0, 1, 6, 3, 2, 4, 5. The column
// header's ColumnIdRole data is the column's id.
class CommsMonitorColumnsModel : public korr::Model
{
public:
    CommsMonitorColumnsModel();

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String
    columnTitle(int column,
                const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::Variant data(const korr::ModelIndex& index, int role) const override;
    korr::Variant columnHeaderData(const korr::ModelIndex& index, int role) const override;

    std::vector<CommsMonitorColumn>& columns() { return columns_; }
    const std::vector<CommsMonitorColumn>& columns() const { return columns_; }
    // The column of that id, or null.
    CommsMonitorColumn* find(int id);

private:
    std::vector<CommsMonitorColumn> columns_;
};

// The filters of the monitor: a record passes one filter when its data
// begins with the filter's bytes (0xFFFF matches any byte; a value above
// 0xFF that is not the wildcard matches none); it is shown when it passes
// any filter. No filters: every record is shown.
using CommsFilters = std::vector<std::vector<std::uint16_t>>;
bool commsRecordPasses(const korr::qcap::Record& record, const CommsFilters& filters);

// The records of a capture that pass the filters, as a list of record
// numbers grown by update (at most kScanPerUpdate records are read per call,
// so a large file is indexed over several ticks). A capture that shrank
// (was cleared) or another capture starts the list again.
class CommsFilterIndex
{
public:
    static constexpr std::uint32_t kScanPerUpdate = 1u << 16;

    // Starts again with these filters.
    void setFilters(CommsFilters filters);
    const CommsFilters& filters() const { return filters_; }
    bool active() const { return !filters_.empty(); }
    // Forgets what was indexed.
    void reset();
    // Reads records not indexed yet; true when the list changed.
    bool update(korr::qcap::File& file);
    const std::vector<std::uint32_t>& rows() const { return rows_; }
    std::uint32_t scanned() const { return scanned_; }

private:
    CommsFilters filters_;
    std::vector<std::uint32_t> rows_;
    std::uint32_t scanned_ = 0;
    const korr::qcap::File* file_ = nullptr;
    korr::qcap::Span span_;
};

// The first record shown: the newest that fit when `firstRow` < 0, else
// `firstRow` kept within the records (0 while all fit).
std::uint32_t commsFirstRecord(int firstRow, std::uint32_t count, int visible);

class CommsLogPanel : public korr::gui::wx::Panel
{
public:
    explicit CommsLogPanel(wxWindow* parent);
    ~CommsLogPanel() override;

    void setFile(std::shared_ptr<korr::qcap::File> file);
    // Rows show only the records the index lists while it is active (null:
    // every record). Not owned.
    void setRowIndex(const CommsFilterIndex* index);
    // The rows there are to show.
    std::uint32_t rowCount() const;
    const std::shared_ptr<korr::qcap::File>& file() const { return file_; }
    void setFirstRow(int row);
    int firstRow() const { return firstRow_; }
    void setHorizontalOffset(int pixels);
    int horizontalOffset() const { return horizontalOffset_; }

    int lineHeight() const;
    int visibleRowCount() const;
    CommsMonitorColumnsModel& columns() { return columns_; }

    // Draws into the canvas's buffer now (what a repaint does).
    void paintNow();
    // The record index of the first row drawn last (-1 before any), and
    // the records read by the last repaint.
    std::int64_t windowStart() const { return windowStart_; }
    std::size_t lastReadCount() const { return readCount_; }
    // The texts of the last repaint's rows, in model column order (a text
    // message: its time and text); for the tests.
    const std::vector<std::vector<korr::String>>& drawnRows() const { return drawnRows_; }

    // The tool tip for the row at the pixel height y.
    void updateToolTip(int y);
    korr::String toolTipText() const;
    std::int64_t hoveredRow() const { return hoveredRow_; }

    wxColour colourOf(std::uint8_t kind) const;

private:
    void paint(wxBitmap& bitmap);
    void onMouseMotion(wxMouseEvent& event);
    void drawMore(wxDC& dc, int right, int y);
    // Reads the records of rows [first, first + rows) into shown_.
    void readRows(std::uint32_t first, std::uint32_t rows);

    std::shared_ptr<korr::qcap::File> file_;
    korr::qcap::Span window_;
    // Through the index: one span per row.
    std::vector<korr::qcap::Span> rowSpans_;
    // The records of the rows drawn last, in order.
    std::vector<korr::qcap::Record> shown_;
    std::size_t readCount_ = 0;
    const CommsFilterIndex* index_ = nullptr;
    korr::String timeText_;
    korr::String idText_;
    korr::String dataText_;
    wxColour rxColour_;
    wxColour txColour_;
    wxColour infoColour_;
    wxColour errorColour_;
    int firstRow_ = 0;
    int horizontalOffset_ = 0;
    std::int64_t hoveredRow_ = -1;
    std::int64_t windowStart_ = -1;
    korr::gui::wx::Canvas canvas_;
    CommsMonitorColumnsModel columns_;
    std::vector<std::vector<korr::String>> drawnRows_;
    korr::String toolTip_;
};

} // namespace txcore
