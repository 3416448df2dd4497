/*
 * Makes marker records and defines the order they are sorted in, which puts a list in the time
 * order the lap computation relies on.
 */
#include "analysis/logdata/LogDataMarkerInfo.h"

#include <algorithm>
#include <tuple>

namespace lumo {

LogMarkerRecord::LogMarkerRecord(std::int32_t index, TimeValue time)
    : index(index), time(time), id(korr::Uuid::CreateNew)
{}

bool operator<(const LogMarkerRecord& a, const LogMarkerRecord& b)
{
    const auto keys = [](const LogMarkerRecord& m) {
        return std::tie(m.time, m.kind, m.enabled, m.shown, m.split, m.lapTime, m.splitTime);
    };
    if (keys(a) != keys(b))
        return keys(a) < keys(b);
    if (const int byName = korr::String::compareSign(a.name, b.name); byName != 0)
        return byName < 0;
    return korr::String::compareSign(a.text, b.text) < 0;
}

void sortMarkers(LogMarkerList& markers)
{
    // The order ignores the index, identifier and value, among others, so markers that differ only
    // there count as equal; the stable sort keeps their sequence.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const LogMarkerRecord& a, const LogMarkerRecord& b) { return a < b; });
}

} // namespace lumo
