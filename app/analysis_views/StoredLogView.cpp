/*
 * Moves log view records to and from the layout archive. One serialize per record serves both
 * directions, with archive.loading() deciding where they differ: loading replaces non-finite
 * numbers, bounds the lists and clamps the margin, while writing passes the record on as it
 * stands. readStoredLogView and writeStoredLogView wrap this in an XML document with a named root
 * element; the view's serialize descends into its lanes, and each lane's into its traces.
 */
#include "app/analysis_views/StoredLogView.h"

#include "analysis/logs/TimeValueArchive.h"
#include "app/analysis_views/LogTrace.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"

#include <algorithm>
#include <cmath>

namespace lumo {

namespace lvstored {

// The check runs after the transfer and only when loading, so NaN or infinity from a file never
// stays in the record. Writing does not alter the value.
void number(korr::Archive& archive, const wchar_t* name, double& value, double fallback)
{
    korr::transferAttribute(archive, name, value);
    if (archive.loading() && !std::isfinite(value))
        value = fallback;
}

// Reads at most `limit` children of one name into `items`; the others are
// walked over but not kept. Writes every item.
template <class T, class Transfer>
void boundedList(korr::Archive& archive, const wchar_t* name, std::vector<T>& items,
                 std::size_t limit, Transfer transferOne)
{
    if (archive.loading()) {
        items.clear();
        for (korr::ArchiveElementIterator it(name, archive); it.next();) {
            if (items.size() >= limit)
                continue;
            items.emplace_back();
            transferOne(archive, items.back());
        }
        return;
    }
    for (T& item : items) {
        korr::ArchiveElement element(name, archive);
        if (element)
            transferOne(archive, item);
    }
}

} // namespace lvstored
using namespace lvstored;

void StoredLane::serialize(korr::Archive& archive)
{
    // A fresh record supplies the fallbacks, which keeps them equal to the member initialisers in
    // the header.
    const StoredLane defaults;
    number(archive, L"layout_proportion", layoutProportion, defaults.layoutProportion);
    number(archive, L"vzoom", vzoom, defaults.vzoom);
    number(archive, L"voffset", voffset, defaults.voffset);
    korr::transferAttribute(archive, L"show_legend", showLegend);
    korr::transferAttribute(archive, L"show_layer_legend", showLayerLegend);
    korr::transferAttribute(archive, L"show_delta_legend", showDeltaLegend);
    korr::transferAttribute(archive, L"multi_axis", multiAxis);
    korr::transferAttribute(archive, L"auto_minmax", autoRange);
    number(archive, L"user_minimum", userMinimum, defaults.userMinimum);
    number(archive, L"user_maximum", userMaximum, defaults.userMaximum);
    boundedList(archive, L"trace", traces, kMaxStoredTraces,
                [](korr::Archive& ar, LogTraceInfoConfig& trace) {
                    if (ar.loading())
                        trace = LogTraceInfoConfig();
                    serializeTraceConfig(ar, trace);
                });
}

void StoredLogView::serialize(korr::Archive& archive)
{
    const StoredLogView defaults;
    number(archive, L"hzoom", hzoom, defaults.hzoom);
    number(archive, L"hoffset", hoffset, defaults.hoffset);
    korr::transferAttribute(archive, L"track_global_view_range", trackGlobalViewRange);
    {
        // Without a range element both times keep their values. In a fresh view these are 0 and 0,
        // which hasValidRange rejects because 0 is not above 0.
        korr::ArchiveElement range(L"range", archive);
        if (range) {
            serializeTimeAttribute(archive, L"min", rangeMin);
            serializeTimeAttribute(archive, L"max", rangeMax);
        }
    }
    korr::transferAttribute(archive, L"show_view_box", showViewBox);
    korr::transferAttribute(archive, L"show_markers", showMarkers);
    korr::transferAttribute(archive, L"show_legends", showLegends);
    korr::transferAttribute(archive, L"highlight_non_primary", highlightNonPrimary);
    korr::transferAttribute(archive, L"show_sample_points", showSamplePoints);
    korr::transferAttribute(archive, L"show_lap_strip", showLapStrip);
    korr::transferAttribute(archive, L"show_segment_strip", showSegmentStrip);
    korr::transferAttribute(archive, L"show_overlays", showOverlays);
    // The optional goes through a plain local. An unset margin is not written, and on loading it
    // is set only when the transfer reports a value, so "none" survives a round trip. Loaded
    // values are clamped: 5000 becomes 4096 and -3 becomes 0.
    std::int32_t margin = xmargin.value_or(0);
    if (archive.loading() || xmargin) {
        if (korr::transferAttribute(archive, L"xmargin", margin) && archive.loading())
            xmargin = std::clamp(margin, 0, kMaxStoredMargin);
    }
    if (archive.loading()) {
        // Tells a missing element from an empty one: both leave the list empty, but only the empty
        // one sets hasLanes.
        hasLanes = archive.hasElement(L"lanes");
        lanes.clear();
    }
    // hasLanes matters only while loading; writing opens the element whatever the flag holds.
    if (archive.loading() ? hasLanes : true) {
        korr::ArchiveElement element(L"lanes", archive);
        if (element)
            boundedList(archive, L"lane", lanes, kMaxStoredLanes,
                        [](korr::Archive& ar, StoredLane& lane) {
                            if (ar.loading())
                                lane = StoredLane();
                            lane.serialize(ar);
                        });
    }
}

StoredLogView readStoredLogView(const char* begin, const char* end, const wchar_t* rootName)
{
    korr::ArchiveXmlDoc archive(korr::ArchiveRead);
    archive.loadBytes(begin, end);
    StoredLogView view;
    // A wrong or missing root is an error rather than a view full of defaults, which a caller
    // could not tell from a stored one.
    if (!archive.beginElement(rootName))
        throw korr::Exception(korr::String("The stored log view has no element '") +
                              korr::String(rootName) + "'.");
    view.serialize(archive);
    archive.endElement();
    return view;
}

// Takes the view by value because serialize also loads and so cannot be const; the caller's record
// stays untouched.
std::string writeStoredLogView(StoredLogView view, const wchar_t* rootName)
{
    korr::ArchiveXmlDoc archive(korr::ArchiveWrite);
    archive.beginElement(rootName);
    view.serialize(archive);
    archive.endElement();
    std::string text;
    archive.toText(text);
    return text;
}

} // namespace lumo
