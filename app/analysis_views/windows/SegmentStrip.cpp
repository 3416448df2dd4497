/*
 * Lays out the main layer's laps, and the track's sectors inside them, as labelled boxes along the
 * axis and handles the pointer on them. Context events and flag changes mark the rows dirty; the
 * next paint or row access runs rebuild(), which turns laps into pixel boxes with the base class's
 * mapping. Painting, hit testing and the menu all read the same two lists, so a click meets the
 * boxes that were laid out. Hover is kept as a row and an index, not as a pointer, because a
 * rebuild empties the lists.
 */
#include "app/analysis_views/windows/SegmentStrip.h"

#include "analysis/logdata/Layer.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/Track.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/LogViewMath.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/ScreenMetrics.h"

#include <wx/dcmemory.h>

#include <algorithm>

namespace lumo {

SegmentStrip::SegmentStrip(wxWindow* parent, int flags) : RulerBase(parent), flags_(flags)
{
    Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        hoverAt(event.GetPosition());
        event.Skip();
    });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        // Row -1 alone ends the hover: draw() and contextMenu() both depend on the row, so the
        // index may keep its old value.
        hoveredRow_ = -1;
        canvas_.invalidate();
        event.Skip();
    });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) { doubleClickAt(event.GetPosition()); });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
        if (const auto menu = contextMenu())
            PopupMenu(menu.get());
    });
    // A scheme without the corner colours leaves them unset: the boxes then
    // take a tint of the background (see draw).
    leftCorner_.parse(korr::String("Preferences/TrackLeftCorner"));
    rightCorner_.parse(korr::String("Preferences/TrackRightCorner"));
    updateMinSize();
}

SegmentStrip::~SegmentStrip()
{
    // The context knows this strip by its address and must still exist here. An owner that
    // destroys the context earlier has to call setLogContext(nullptr) first.
    if (context_)
        context_->removeListener(this);
}

void SegmentStrip::setLogContext(LogContextImpl* context)
{
    // The old context is left before the pointer is overwritten. Null is allowed: rebuild() then
    // returns early with empty rows.
    if (context_)
        context_->removeListener(this);
    context_ = context;
    invalidateLayout();
    if (context_)
        context_->addListener(this);
}

void SegmentStrip::handleEvent(const events::TrackChanged&)
{
    invalidateLayout();
}

void SegmentStrip::handleEvent(const events::LapDataChanged&)
{
    invalidateLayout();
}

void SegmentStrip::handleEvent(const events::LayersChanged& event)
{
    // Only the main layer feeds the boxes, so an event without firstChanged keeps the rows as they
    // are.
    if (event.firstChanged)
        invalidateLayout();
}

void SegmentStrip::setShowLaps(bool on)
{
    flags_ = on ? (flags_ | ShowLaps) : (flags_ & ~ShowLaps);
    updateMinSize();
}

void SegmentStrip::setShowSectors(bool on)
{
    flags_ = on ? (flags_ | ShowSectors) : (flags_ & ~ShowSectors);
    updateMinSize();
}

void SegmentStrip::updateMinSize()
{
    // A row is one text line plus a sixth of it in whole pixels: a line height of 18 gives 18 + 3
    // = 21, so two rows need 42. With neither flag set the height is 0.
    const int h = korr::gui::wx::guiFontLineHeight();
    const int rows = ((flags_ & ShowLaps) ? 1 : 0) + ((flags_ & ShowSectors) ? 1 : 0);
    SetMinSize(wxSize(1, (h + h / 6) * rows));
    invalidateLayout();
}

void SegmentStrip::invalidateLayout()
{
    // Nothing is computed here, so several events in a row cost one rebuild, at the next paint or
    // row access.
    dirty_ = true;
    canvas_.invalidate();
}

const std::vector<SegmentStrip::Segment>& SegmentStrip::laps()
{
    if (dirty_)
        rebuild();
    return laps_;
}

const std::vector<SegmentStrip::Segment>& SegmentStrip::sectors()
{
    if (dirty_)
        rebuild();
    return sectors_;
}

const std::vector<SegmentStrip::Segment>* SegmentStrip::row(int index)
{
    if (dirty_)
        rebuild();
    return index == 0 ? &laps_ : index == 1 ? &sectors_ : nullptr;
}

void SegmentStrip::rebuild()
{
    // Cleared before the early returns, so that without a context, width or laps the rows stay
    // empty and are not tried again until something marks them dirty.
    dirty_ = false;
    laps_.clear();
    sectors_.clear();
    if (usableWidth() < 1 || !context_)
        return;
    Layer* main = context_->layers().mainLayer();
    LogFile* file = main ? main->logFile() : nullptr;
    if (!file || file->lapCount() <= 0)
        return;
    mainLap_ = main->lapIndex();
    const Track* track = context_->track();
    const std::vector<TrackSector> noSectors;
    const std::vector<TrackSector>& trackSectors = track ? track->sectors : noSectors;
    const bool withSectors = (flags_ & ShowSectors) && !trackSectors.empty();
    auto sectorBox = [&](const RangeVariant& range, int sector) {
        const TrackSector& s = trackSectors[static_cast<std::size_t>(sector)];
        Segment box;
        box.left = valueToPixel(range.start());
        box.right = valueToPixel(range.end());
        box.label = s.name;
        box.shortLabel = shortLabel(box.label);
        box.range = range;
        // The colour points to one of the strip's own members, and draw() tells left from right by
        // that address. Other kinds keep null and get the plain background.
        if (s.kind == TrackSector::LeftCorner)
            box.colour = &leftCorner_;
        else if (s.kind == TrackSector::RightCorner)
            box.colour = &rightCorner_;
        sectors_.push_back(box);
    };
    const std::int64_t count = file->lapCount();
    for (std::int64_t i = 0; i < count; ++i) {
        LogDataLapInfoPtr holder;
        const LogDataLap* entry = file->lapEntry(i, holder);
        if (!entry)
            continue;
        const TRange<TimeValue> lap{entry->start, entry->end};
        RangeVariant range(lap);
        const bool time = view_.isTime();
        double d0 = 0;
        double d1 = 0;
        // Outside time mode the lap's times become distances, so that the range is of the same
        // kind as view_ for intersects() and valueToPixel().
        if (!time) {
            d0 = context_->distanceAtTime(lap.start);
            d1 = context_->distanceAtTime(lap.end);
            range = RangeVariant(TRange<double>{d0, d1});
        }
        // Laps outside the view get no box, and neither do their sectors. A list position is
        // therefore not a lap number: with laps 3 to 5 in view, box 0 has lapIndex 3.
        if (!range.intersects(view_))
            continue;
        Segment box;
        box.left = valueToPixel(range.start());
        box.right = valueToPixel(range.end());
        // Of 5 laps, 0 is "Out", 1 to 3 are "Lap 1" to "Lap 3" and 4 is "In". A single lap meets
        // the first test and is "Out".
        if (i == 0)
            box.label = korr::translate("Out");
        else if (i == count - 1)
            box.label = korr::translate("In");
        else
            box.label = korr::String(korr::translate("Lap %0")).arg(int(i));
        box.shortLabel = shortLabel(box.label);
        box.range = range;
        box.lapIndex = static_cast<int>(i);
        laps_.push_back(box);
        if (!withSectors)
            continue;
        if (time) {
            for (const SectorBox& s : sectorBoxes(lap.start, lap.end, entry->splits,
                                                  static_cast<int>(trackSectors.size())))
                sectorBox(RangeVariant(TRange<TimeValue>{s.start, s.end}), s.sector);
        } else {
            std::vector<double> distances;
            distances.reserve(trackSectors.size());
            for (const TrackSector& s : trackSectors)
                distances.push_back(s.distance);
            for (const DistanceSectorBox& s : distanceSectorBoxes(d0, d1, distances))
                sectorBox(RangeVariant(TRange<double>{s.start, s.end}), s.sector);
        }
    }
}

std::pair<int, int> SegmentStrip::boxAt(const wxPoint& point)
{
    // Only points between the margins count. In a row but on no box, the result is the row with
    // index -1, so callers must test the index too.
    const int rowIndex =
        stripRowAt(flags_ & ShowLaps, flags_ & ShowSectors, GetClientSize().y, point.y);
    const std::vector<Segment>* boxes = row(rowIndex);
    const int x = point.x;
    if (!boxes || x < leftMargin_ || x > GetClientSize().x - rightMargin_)
        return {-1, -1};
    // The left edge belongs to the box, the right edge does not: with boxes 100 to 180 and 180 to
    // 260, column 180 is in the second one alone.
    for (std::size_t i = 0; i < boxes->size(); ++i)
        if ((*boxes)[i].left <= x && x < (*boxes)[i].right)
            return {rowIndex, static_cast<int>(i)};
    return {rowIndex, -1};
}

void SegmentStrip::hoverAt(const wxPoint& point)
{
    const auto [row, index] = boxAt(point);
    if (row != hoveredRow_ || index != hoveredIndex_) {
        hoveredRow_ = row;
        hoveredIndex_ = index;
        canvas_.invalidate();
    }
}

void SegmentStrip::doubleClickAt(const wxPoint& point)
{
    const auto [rowIndex, index] = boxAt(point);
    if (index < 0)
        return;
    // A copy, because a listener of rangeActivated may change the view and cause a rebuild, which
    // empties the list before the lap is emitted. Sector boxes keep lapIndex -1 and emit only the
    // range.
    const Segment box = (*row(rowIndex))[static_cast<std::size_t>(index)];
    rangeActivated.emit(box.range);
    if (box.lapIndex >= 0)
        lapActivated.emit(box.lapIndex);
}

std::unique_ptr<korr::gui::wx::MenuPopup> SegmentStrip::contextMenu()
{
    const std::vector<Segment>* boxes = row(hoveredRow_);
    // The hovered index may date from before a rebuild that left fewer boxes, so it is checked
    // against the present list.
    if (!boxes || hoveredIndex_ < 0 || hoveredIndex_ >= static_cast<int>(boxes->size()))
        return nullptr;
    // The menu actions capture lap and range by value, since the rows can be rebuilt while the
    // menu is open. They test the context when chosen, as it may be gone by then.
    const Segment box = (*boxes)[static_cast<std::size_t>(hoveredIndex_)];
    auto menu = std::make_unique<korr::gui::wx::MenuPopup>();
    if (box.lapIndex >= 0) {
        menu->appendItemWithIcon(korr::translate("Set as Main Layer"),
                                 korr::gui::wx::loadIcon("timer.png"), [this, lap = box.lapIndex] {
                                     if (context_)
                                         context_->layers().setMainLap(lap);
                                 });
    }
    menu->appendItemWithIcon(korr::translate("Zoom"), korr::gui::wx::loadIcon("zoom-in.png"),
                             [this, range = box.range] {
                                 if (context_)
                                     zoomRequested.emit(range);
                             });
    menu->appendItemWithIcon(korr::translate("Select"), korr::gui::wx::loadIcon("select-all.png"),
                             [this, range = box.range] {
                                 if (context_)
                                     selectRequested.emit(range);
                             });
    return menu;
}

void SegmentStrip::draw(wxBitmap& bitmap)
{
    if (dirty_)
        rebuild();
    wxMemoryDC dc(bitmap);
    const wxColour background = GetBackgroundColour();
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    drawMargins(dc, wxColour(221, 221, 221), *wxWHITE);
    // Weighted brightness of the background, 0 to 255: pure red gives 0.299 * 255 = 76, not above
    // 127, so the separator is mixed with white; a grey of 240 takes black.
    const double luminance =
        0.299 * background.Red() + 0.587 * background.Green() + 0.114 * background.Blue();
    const wxColour contrast = luminance > 127 ? *wxBLACK : *wxWHITE;
    const wxColour separator = korr::gui::wx::mixColours(background, contrast, 0.1);
    dc.SetPen(wxPen(separator));
    dc.DrawLine(0, 0, size.x, 0);
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
    const bool both = (flags_ & ShowLaps) && (flags_ & ShowSectors);
    if (both)
        dc.DrawLine(0, size.y / 2, size.x, size.y / 2);
    // The rows shown, each with its top and height.
    struct RowPlace
    {
        int index;
        int top;
        int height;
    };
    std::vector<RowPlace> rows;
    // The second row takes the odd pixel: a height of 43 is split into 21 and 22.
    if (both) {
        rows.push_back({0, 0, size.y / 2});
        rows.push_back({1, size.y / 2, size.y - size.y / 2});
    } else if (flags_ & ShowLaps) {
        rows.push_back({0, 0, size.y});
    } else if (flags_ & ShowSectors) {
        rows.push_back({1, 0, size.y});
    }
    // Without the scheme's corner colours, a tint of the background that
    // keeps the text readable in either theme.
    auto cornerFill = [&](const korr::gui::wx::SmartColour* colour) {
        if (colour->qualifiedName().empty()) {
            const wxColour tint =
                colour == &leftCorner_ ? wxColour(0, 120, 255) : wxColour(255, 60, 0);
            return korr::gui::wx::mixColours(background, tint, 0.25);
        }
        return colour->toWxColour();
    };
    const int right = size.x - rightMargin_;
    // Pass 0 paints the fills and dividers of all boxes, pass 1 the labels, so that no later fill
    // or divider covers a label.
    for (int pass = 0; pass < 2; ++pass) {
        for (const RowPlace& place : rows) {
            const std::vector<Segment>& boxes = place.index == 0 ? laps_ : sectors_;
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                const Segment& box = boxes[i];
                // The box is cut to the area between the margins: with a left margin of 50, a box
                // from 20 to 180 is filled from 50 with width 130. One that lies wholly under a
                // margin has no width left and is skipped.
                const int left = std::max(box.left, leftMargin_);
                const int width = std::min(box.right, right) - left;
                if (width <= 0)
                    continue;
                const wxRect fill(left, place.top + 1, width, place.height - 2);
                if (pass == 0) {
                    wxColour colour = background;
                    if (box.colour)
                        colour = cornerFill(box.colour);
                    if (hoveredRow_ == place.index && hoveredIndex_ == static_cast<int>(i))
                        colour = korr::gui::wx::mixColours(colour, *wxBLACK, 0.1);
                    else if (place.index == 0 && mainLap_ >= 0 && mainLap_ != box.lapIndex)
                        colour = korr::gui::wx::mixColours(colour, *wxBLACK, 0.05);
                    // wxDC intersects a new clipping region with the one in force, so each box
                    // destroys its own before the next sets one.
                    dc.SetClippingRegion(fill);
                    dc.SetPen(*wxTRANSPARENT_PEN);
                    dc.SetBrush(wxBrush(colour));
                    dc.DrawRectangle(fill);
                    dc.DestroyClippingRegion();
                    dc.SetPen(wxPen(separator));
                    // Dividers stand at the true edges, not the cut ones, so a lap that runs on
                    // past a margin shows no border there.
                    for (int x : {box.left, box.right})
                        if (x >= leftMargin_ && x <= right)
                            dc.DrawLine(x, place.top + 1, x, size.y);
                    continue;
                }
                const int full = dc.GetTextExtent(box.label).x;
                const int brief = dc.GetTextExtent(box.shortLabel).x;
                const StripLabel choice = chooseStripLabel(full, brief, width);
                if (choice == StripLabel::None)
                    continue;
                const korr::String& text = choice == StripLabel::Full ? box.label : box.shortLabel;
                const int extent = choice == StripLabel::Full ? full : brief;
                // Centred on the whole box, not on its visible part; the clipping cuts what
                // reaches past the fill. In a box from 100 to 180, a text 41 wide starts at 140 +
                // 1 - 20 = 121.
                const int centre = box.left + (box.right - box.left) / 2;
                dc.SetClippingRegion(fill);
                dc.DrawText(text, centre + 1 - extent / 2, place.top);
                dc.DestroyClippingRegion();
            }
        }
    }
    drawDragIcon(dc);
}

} // namespace lumo
