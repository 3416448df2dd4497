#pragma once
// txcore::CommsMonitorPanel ("txpanel", view class "CommsTracePane"): the
// comms monitor. It shows the live capture of the process
// (CommsCapture::instance()) or a capture file opened from disk, one row per
// record (CommsLogPanel) under a header of the columns, follows the live
// capture's tail while the vertical thumb stays at its end, saves the shown
// capture as a byte copy and exports it as HTML or text (the capture's own
// exporters, on a worker under a progress dialog with "&Abort"), and clears
// the live capture.
//
// A growing capture is redrawn on the shared animation timer's ticks, at
// most once per 50 ms and only when the record count changed
// (CommsRefreshThrottle). One panel per process (AppViewSingletonMixin); the
// view registry's factory and the frame's "Comms Monitor" command share it.
//
// Properties: "filter" (the filter text, parsed into parseCommsFilters'
// lists: while there are any, the rows and the exports hold only the records
// that pass them, commsRecordPasses, found through an index that grows on
// each tick; a plain save still copies every record) and
// "open_log_filename" (the path of the opened file; setting it opens one).
// Its archive holds the column widths ("columns"/"column" with "id" and "w")
// and the horizontal scroll position ("hscroll").
//
// Main thread only.
#include "app/comms_monitor/CommsLogPanel.h"
#include "app/views/AppViewPanel.h"
#include "app/views/AppViewSingletonMixin.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/capture/CommsCapture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxScrollEvent;
class wxSizeEvent;

namespace korr {
class UserSettings;
}
namespace korr::qcap {
class Exporter;
}
namespace korr::gui::wx {
class HeaderView;
class ScrollBar;
} // namespace korr::gui::wx

namespace txcore {

// The filters of a filter text: parts split at ";", each part's tokens at
// " " (empty ones dropped); a hexadecimal token gives its low 16 bits,
// anything else (such as "*") the wildcard 0xFFFF. The text may come from a
// layout file: only the first kMaxCommsFilters filters are kept, so that
// indexing a large capture stays quick.
inline constexpr std::size_t kMaxCommsFilters = 256;
std::vector<std::vector<std::uint16_t>> parseCommsFilters(const korr::String& text);

// When a tick redraws: the count changed and more than 50 ms passed since
// the last redraw.
class CommsRefreshThrottle
{
public:
    static constexpr std::int64_t kIntervalMs = 50;
    // True when the tick at `nowMs` should redraw; then it remembers both.
    bool tick(std::uint32_t count, std::int64_t nowMs);
    std::uint32_t lastCount() const { return lastCount_; }

private:
    std::uint32_t lastCount_ = 0;
    std::int64_t lastMs_ = 0;
};

// The vertical bar over `count` records of which `visible` fit.
struct CommsVerticalBar
{
    int position = 0;
    int thumb = 0;
    int range = 0;
    // The rows show the newest records (first row -1).
    bool followTail = false;
};
CommsVerticalBar commsVerticalBar(bool hasSource, std::uint32_t count, int visible, int oldPosition,
                                  int oldThumb, int oldRange);

// Runs the export on a worker under a progress dialog ("Exporting
// Capture...", "&Abort"); true when every record was written. The
// exporter is destroyed before it returns.
bool ExportCapture(std::unique_ptr<korr::qcap::Exporter> exporter);

class CommsMonitorPanel : public AppViewPanel, public AppViewSingletonMixin<CommsMonitorPanel>
{
public:
    explicit CommsMonitorPanel(wxWindow* parent);
    ~CommsMonitorPanel() override;

    // The shown capture: the opened file, else the live one.
    std::shared_ptr<korr::qcap::File> currentFile() const;
    void openWithDialog();
    // Opens the capture file for reading; errors of the file pass on.
    void openFile(const korr::String& path);
    void closeFile();
    // Empties the live capture (also while a file is shown).
    void clearCapture();
    void refresh() override;
    void updateScrollBars();
    // The Save (false) and Export (true) commands.
    void saveCapture(bool exportFormat);
    // Saving or exporting the shown capture to a chosen path.
    void saveCaptureTo(const korr::String& path, bool exportFormat);

    const korr::String& filter() const { return filterText_; }
    void setFilter(const korr::String& text);
    const std::vector<std::vector<std::uint16_t>>& filters() const { return filters_; }
    const CommsFilterIndex& filterIndex() const { return index_; }
    korr::String openLogFilename() const;
    void setOpenLogFilename(const korr::String& path);

    // The timer's tick at `nowMs` (the stop watch's time).
    void onTimerTick(std::int64_t nowMs);
    void onColumnResized(int index, int widthPixels);
    void applyColumnWidths();
    void setVerticalPosition(int position, bool redraw);

    // ---- AppView ----
    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;

    CommsLogPanel* rows() const { return rows_; }
    korr::gui::wx::HeaderView* header() const { return header_; }
    korr::gui::wx::ScrollBar* verticalBar() const { return verticalBar_; }
    korr::gui::wx::ScrollBar* horizontalBar() const { return horizontalBar_; }
    // The settings the dialogs' folder goes to (null: the application's).
    void setSettings(korr::UserSettings* settings) { settings_ = settings; }

private:
    korr::UserSettings& settings() const;
    void updateVerticalBar();
    void updateHorizontalBar();
    void onHorizontalScroll(wxScrollEvent& event);
    void onVerticalScroll(wxScrollEvent& event);

    korr::SignalConnectionTemporary tick_;
    korr::String filterText_;
    std::vector<std::vector<std::uint16_t>> filters_;
    CommsFilterIndex index_;
    korr::gui::wx::HeaderView* header_ = nullptr;
    CommsLogPanel* rows_ = nullptr;
    korr::gui::wx::ScrollBar* verticalBar_ = nullptr;
    korr::gui::wx::ScrollBar* horizontalBar_ = nullptr;
    CommsRefreshThrottle throttle_;
    std::int64_t startMs_ = 0;
    std::shared_ptr<korr::qcap::File> loadedFile_;
    korr::String loadedPath_;
    bool applyingWidths_ = false;
    korr::UserSettings* settings_ = nullptr;
};

// Registers the comms monitor as "CommsTracePane" with the view registry.
void registerMediatorViews();

} // namespace txcore
