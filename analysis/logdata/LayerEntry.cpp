/*
 * Fills a layer entry from a data source and defines the special members where LogDataSource is a
 * complete type, since the header only declares it.
 */
#include "analysis/logdata/LayerEntry.h"

#include "analysis/logdata/LogDataSource.h"

namespace lumo {

LayerEntry::LayerEntry() = default;

LayerEntry::LayerEntry(const korr::RCPtr<LogDataSource>& of) : source(of)
{
    if (!source)
        return;
    laps = source->lapInfo();
    const std::size_t count = laps ? laps->laps.size() : 0;
    // Both lists run parallel to the laps, so one lap index serves all three.
    lapStartDistances.assign(count, -1.0);
    lapEndDistances.assign(count, -1.0);
}

LayerEntry::LayerEntry(const LayerEntry&) = default;
LayerEntry::LayerEntry(LayerEntry&&) noexcept = default;
LayerEntry& LayerEntry::operator=(const LayerEntry&) = default;
LayerEntry& LayerEntry::operator=(LayerEntry&&) noexcept = default;
LayerEntry::~LayerEntry() = default;

} // namespace lumo
