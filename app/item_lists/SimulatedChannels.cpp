#include "app/item_lists/SimulatedChannels.h"

#include "app/calmodel/ParamEntry.h"
#include "app/item_lists/ParameterGridModel.h"
#include "core/foundation/base/GuardedObject.h"

namespace txcore {

namespace {

bool runsScript(const korr::ParamEntry& entry)
{
    // A script kept without an engine is never run.
    return entry.scriptData && entry.scriptData->state();
}

bool drivesWave(const korr::ParamEntry& entry)
{
    return entry.waveShape != korr::SimWaveformShape::None;
}

} // namespace

bool hasSimulatedChannels(const ParameterGridModel& model)
{
    for (int row = 0; row < model.itemCount(); ++row)
        if (const korr::ParamEntry* entry = model.entry(row);
            entry && entry->object && (drivesWave(*entry) || runsScript(*entry)))
            return true;
    return false;
}

int driveSimulatedChannels(ParameterGridModel& model, ISimulatedChannelTarget& target,
                           double elapsedMs)
{
    if (!target.isSimulating())
        return 0;
    int written = 0;
    // The waveforms first, the scripts after them: a row with both keeps the
    // script's value. A script may change the list (its rows): each row is
    // looked up again.
    for (int row = 0; row < model.itemCount(); ++row) {
        korr::ParamEntry* entry = model.entry(row);
        if (!entry || !entry->object || !drivesWave(*entry))
            continue;
        const double value = entry->step(elapsedMs);
        target.writeScaled(*entry->object, value);
        ++written;
    }
    korr::GuardedPtr<ParameterGridModel> alive(&model);
    for (int row = 0; row < model.itemCount(); ++row) {
        korr::ParamEntry* entry = model.entry(row);
        if (!entry || !entry->object || !runsScript(*entry))
            continue;
        const double raw = entry->calculateRaw(model.ecu());
        // The script may have closed the list or taken the row away.
        if (!alive)
            return written;
        if (model.entry(row) != entry || !entry->object)
            continue;
        target.writeRaw(*entry->object, raw);
        ++written;
    }
    return written;
}

} // namespace txcore
