#pragma once
// The request of a log data source's export: the channels to copy, by name,
// the time range (nanoseconds relative to the log's first sample, both ends
// included) and the file to create; and the progress callback and continue
// flag that the export runs with.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace lumo {

struct LogExportRequest
{
    std::vector<korr::String> channelNames;
    std::int64_t start = 0;
    std::int64_t end = 0;
    korr::String path;
    // Two texts further exporters may take; the ITLog extract ignores them.
    korr::String text1;
    korr::String text2;
};

// Told the fraction done, 0 to 1.
using ExportProgress = std::function<void(double fraction)>;

} // namespace lumo
