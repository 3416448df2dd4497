#pragma once
// lumo::SegmentStrip: the strip above the ruler that shows where the main
// layer's laps lie on the view's axis, each a labelled box placed by the
// ruler's mapping (a label that does not fit shows its short form, "L12",
// or nothing). The box under the pointer is highlighted; laps other than
// the main layer's are darkened a little; a double click on a box emits
// `rangeActivated` with its range, then `lapActivated` with its lap. The
// context menu of the hovered box makes its lap the main layer's ("Set as
// Main Layer", laps only), zooms the view to it ("Zoom", `zoomRequested`) or
// selects it ("Select", `selectRequested`).
// The sectors row splits each lap by the track's sectors: in time mode at
// the lap's crossing times (only for a lap with one per sector), in
// distance mode at the lap's start distance plus each sector's distance.
// Sector boxes of left and right corners take the scheme's corner colours.
//
// Main thread only.
#include "analysis/logdata/LogFileEvents.h"
#include "app/analysis_views/windows/Ruler.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/foundation/ui/SmartColour.h"

#include <memory>
#include <utility>

namespace korr::gui::wx {
class MenuPopup;
}

namespace lumo {

class LogContextImpl;

class SegmentStrip : public RulerBase,
                     public korr::EventHandler<events::TrackChanged>,
                     public korr::EventHandler<events::LayersChanged>,
                     public korr::EventHandler<events::LapDataChanged>
{
public:
    static constexpr int ShowLaps = 1;
    static constexpr int ShowSectors = 2;
    static constexpr int PassClicks = 4;

    struct Segment
    {
        int left = 0;
        int right = 0;
        korr::String label;
        korr::String shortLabel;
        RangeVariant range;
        int lapIndex = -1;
        // The fill of a sector box of a corner; null otherwise.
        const korr::gui::wx::SmartColour* colour = nullptr;
    };

    SegmentStrip(wxWindow* parent, int flags);
    ~SegmentStrip() override;

    void setLogContext(LogContextImpl* context);
    void setShowLaps(bool on);
    void setShowSectors(bool on);
    int flags() const { return flags_; }
    // The rows, rebuilt when dirty.
    const std::vector<Segment>& laps();
    const std::vector<Segment>& sectors();
    // Hover and double click at a client point, also for tests.
    void hoverAt(const wxPoint& point);
    void doubleClickAt(const wxPoint& point);
    // -1 none, 0 the laps row, 1 the sectors row.
    int hoveredRow() const { return hoveredRow_; }
    int hoveredIndex() const { return hoveredIndex_; }
    const korr::gui::wx::SmartColour& leftCornerColour() const { return leftCorner_; }
    const korr::gui::wx::SmartColour& rightCornerColour() const { return rightCorner_; }
    // The context menu of the hovered box; null when no box is hovered.
    std::unique_ptr<korr::gui::wx::MenuPopup> contextMenu();

    korr::Signal<const RangeVariant&> rangeActivated;
    korr::Signal<int> lapActivated;
    korr::Signal<const RangeVariant&> zoomRequested;
    korr::Signal<const RangeVariant&> selectRequested;

    void handleEvent(const events::TrackChanged& event) override;
    void handleEvent(const events::LayersChanged& event) override;
    // The laps changed (markers edited, crossings placed): rebuilt.
    void handleEvent(const events::LapDataChanged& event) override;

protected:
    void draw(wxBitmap& bitmap) override;
    void invalidateLayout() override;

private:
    void rebuild();
    void updateMinSize();
    // The row and box at a client point: (-1, -1) for none.
    std::pair<int, int> boxAt(const wxPoint& point);
    const std::vector<Segment>* row(int index);

    int flags_ = 0;
    LogContextImpl* context_ = nullptr;
    std::vector<Segment> laps_;
    std::vector<Segment> sectors_;
    korr::gui::wx::SmartColour leftCorner_;
    korr::gui::wx::SmartColour rightCorner_;
    bool dirty_ = true;
    int hoveredRow_ = -1;
    int hoveredIndex_ = -1;
    int mainLap_ = -1;
};

} // namespace lumo
