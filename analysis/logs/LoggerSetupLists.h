#pragma once
// The item-model lists of a logger setup: channel lists (shared channel
// descriptions) and sensor lists (counted sensor descriptions). Both show one
// column, the item's name for the display role and nothing for any other
// role, and sort by name without regard to case. Main thread only, like the
// setup that owns them.
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogSensorInfo.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

namespace lumo {

class LogChannelInfoModelTraits : public korr::FieldTraits<LogChannelInfoPtr>
{
public:
    LogChannelInfoModelTraits();
};

class LogSensorInfoModelTraits : public korr::FieldTraits<korr::RCPtr<LogSensorInfo>>
{
public:
    LogSensorInfoModelTraits();
};

using LogChannelList = korr::DequeModel<LogChannelInfoPtr, LogChannelInfoModelTraits>;
using LogSensorList = korr::DequeModel<korr::RCPtr<LogSensorInfo>, LogSensorInfoModelTraits>;

// Whether the list holds that very channel.
bool listHolds(const LogChannelList& list, const LogChannelInfo* channel);
// Removes every entry of that very channel; true when one went.
bool removeFromList(LogChannelList& list, const LogChannelInfo* channel);

} // namespace lumo
