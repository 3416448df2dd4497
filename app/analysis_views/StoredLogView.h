#pragma once
// A log view as layout files store it, read into plain records first
// (options, range, zoom, lanes, traces) so that bad input is caught before
// any window sees it; the log view then applies the records. Writing goes
// through the same records, so a view read and written again keeps its
// attributes.
//
// Bounds: at most 256 lanes and 256 traces a lane (further ones are
// skipped), "xmargin" 0 to 4096, "axis_column" -1 to 99 (-1 outside);
// numbers that are not finite take their defaults. Malformed values fail
// with the archive's korr::Exception.
//
// Threads: any (plain records).
#include "analysis/logdata/LogTraceInfoConfig.h"
#include "analysis/logs/TimeValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korr {
class Archive;
}

namespace lumo {

inline constexpr std::size_t kMaxStoredLanes = 256;
inline constexpr std::size_t kMaxStoredTraces = 256;
inline constexpr std::int32_t kMaxStoredMargin = 4096;

struct StoredLane
{
    double layoutProportion = 1.0;
    double vzoom = 1.0;
    double voffset = 0.0;
    bool showLegend = true;
    bool showLayerLegend = true;
    bool showDeltaLegend = false;
    bool multiAxis = true;
    bool autoRange = true;
    double userMinimum = 0.0;
    double userMaximum = 1.0;
    std::vector<LogTraceInfoConfig> traces;

    // The attributes "layout_proportion" to "user_maximum", then one
    // "trace" element per trace.
    void serialize(korr::Archive& archive);
};

struct StoredLogView
{
    double hzoom = 1.0;
    double hoffset = 0.0;
    bool trackGlobalViewRange = true;
    // The "range" group's times; valid when max is above min.
    TimeValue rangeMin = 0;
    TimeValue rangeMax = 0;
    bool showViewBox = false;
    bool showMarkers = true;
    bool showLegends = true;
    bool highlightNonPrimary = true;
    bool showSamplePoints = true;
    bool showLapStrip = true;
    bool showSegmentStrip = true;
    bool showOverlays = true;
    // Unset when the file has none (the view keeps its margin).
    std::optional<std::int32_t> xmargin;
    // Whether the file has a "lanes" element (else the view keeps its lanes).
    bool hasLanes = false;
    std::vector<StoredLane> lanes;

    bool hasValidRange() const { return rangeMax > rangeMin; }
    void serialize(korr::Archive& archive);
};

// The view stored in an XML text whose root element is `rootName`;
// korr::Exception for malformed XML or values.
StoredLogView readStoredLogView(const char* begin, const char* end,
                                const wchar_t* rootName = L"view");
// The XML text of the view under a root element `rootName`.
std::string writeStoredLogView(StoredLogView view, const wchar_t* rootName = L"view");

} // namespace lumo
