#include "app/calmodel/ChannelScript.h"

#include <cmath>
#include <utility>

namespace korr {

ParamEntryScriptData::ParamEntryScriptData(std::unique_ptr<IChannelScript> script)
    : script_(std::move(script))
{}

void ParamEntryScriptData::setScript(const String& text)
{
    source_ = text;
    loaded_ = false;
    failed_ = false;
}

double ParamEntryScriptData::calculateRaw(vellora::Ecu* ecu)
{
    if (failed_ || !script_ || !script_->isReady())
        return 0.0;
    // Another ECU object (none included) runs the top level again with its
    // own globals. Going over to no ECU object is remembered as well, so the
    // script does not start afresh on every call while there is none.
    if (ecu != lastEcu_) {
        lastEcu_ = ecu;
        globalsPending_ = true;
        loaded_ = false;
    }
    if (!loaded_) {
        loaded_ = script_->load(source_, globalsPending_, ecu);
        globalsPending_ = false;
    }
    if (!loaded_ || !script_->hasCalculateRaw()) {
        failed_ = true;
        script_->report(translate("function calculateRaw() is missing"));
        return 0.0;
    }
    double result = 0.0;
    if (!script_->calculateRaw(result)) {
        failed_ = true;
        script_->report(translate("Error in calculateRaw function"));
        return 0.0;
    }
    return result;
}

} // namespace korr
