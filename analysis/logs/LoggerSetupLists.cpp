/*
 * Gives the channel and sensor lists their single name column and finds channels by object
 * identity, so two channels with equal names count as different entries.
 */
#include "analysis/logs/LoggerSetupLists.h"

#include "core/foundation/base/String.h"

#include <algorithm>

namespace lumo {

LogChannelInfoModelTraits::LogChannelInfoModelTraits()
{
    Field& name = addField(korr::translate("Name"));
    // A null entry shows an empty name instead of being dereferenced.
    name.displayTextFunction = [](const LogChannelInfoPtr& channel) {
        return channel ? channel->name : korr::String();
    };
    name.secondTextFunction = [](const LogChannelInfoPtr&) { return korr::String(); };
}

LogSensorInfoModelTraits::LogSensorInfoModelTraits()
{
    Field& name = addField(korr::translate("Name"));
    name.displayTextFunction = [](const korr::RCPtr<LogSensorInfo>& sensor) {
        return sensor ? sensor->name() : korr::String();
    };
    name.secondTextFunction = [](const korr::RCPtr<LogSensorInfo>&) { return korr::String(); };
}

bool listHolds(const LogChannelList& list, const LogChannelInfo* channel)
{
    return std::any_of(list.items().begin(), list.items().end(),
                       [&](const LogChannelInfoPtr& entry) { return entry.get() == channel; });
}

bool removeFromList(LogChannelList& list, const LogChannelInfo* channel)
{
    bool removed = false;
    // Going down from the last row keeps the rows still to be visited at their index. With the
    // channel in rows 1 and 2, an upward walk would remove row 1 and step past the second entry.
    for (int row = list.count() - 1; row >= 0; --row)
        if (list.at(row).get() == channel) {
            list.removeRow(row);
            removed = true;
        }
    return removed;
}

} // namespace lumo
