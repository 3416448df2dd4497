/*
 * Answers requests on the log that holds the global math channels with empty results, since no
 * file stands behind it. The constructor marks the source as global, and open succeeds without
 * reading anything, so callers can open and query it like a log with a file.
 */
#include "analysis/logdata/LogDataSourceGlobal.h"

namespace lumo {

LogDataSourceGlobal::LogDataSourceGlobal(LogDataSourceHost* host, AnalysisServicesPtr services)
    : LogDataSource(host, std::move(services))
{
    setGlobal();
}

bool LogDataSourceGlobal::saveAs(korr::String* error, const korr::String&)
{
    if (error)
        *error = korr::translate("Cannot save global maths data source");
    return false;
}

std::int64_t LogDataSourceGlobal::readSamples(std::int32_t, SampleBlock&, std::int64_t& nextIndex)
{
    // Set together with the zero count, so the caller gets a defined index although no sample was
    // read.
    nextIndex = 0;
    return 0;
}

bool LogDataSourceGlobal::indexAtTime(std::int32_t, TimeValue, std::int64_t& index)
{
    index = 0;
    return false;
}

// No setup: the caller's holder, empty as callers pass it, stays as it is.
void LogDataSourceGlobal::loggerSetup(korr::RCPtr<LoggerSetup>&) {}

bool LogDataSourceGlobal::open(const korr::String&, korr::String* error, ChannelsStateImpl&)
{
    if (error)
        error->clear();
    publishMarkersLocked(LogMarkerList());
    return true;
}

void LogDataSourceGlobal::logInfo(LogInfo& info)
{
    info.channelCount = 0;
    info.mathDefinitionCount = 0;
    info.duration = 0;
    info.lapSource = 0xFF;
    info.mathsAllowed = 1;
}

} // namespace lumo
