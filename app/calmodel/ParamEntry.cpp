/*
 * Binds an entry to its channel, keeps its script and limits, and carries the limits through an
 * archive. bind clears the live values and lets initRanges refill the disabled bounds; alarmState
 * reads only the enabled ones. serializeLimits uses the same path for loading and saving, down to
 * transferBound for each bound.
 */
#include "app/calmodel/ParamEntry.h"

#include "core/foundation/archive/Archive.h"
#include "ecu/objects/MetaObject.h"

namespace korr {

namespace {

// A bound as "enabled", the value's type "value_t" and its payload "value".
void transferBound(Archive& archive, const wchar_t* name, bool& enabled, vellora::Var& value)
{
    ArchiveElement element(name, archive);
    if (!element)
        return;
    // The value goes through the archive as local copies of its type and payload; only loading
    // builds a new value from them.
    std::uint32_t type = value.type();
    std::uint64_t payload = value.payload();
    transferElement(archive, L"enabled", enabled);
    transferElement(archive, L"value_t", type);
    transferElement(archive, L"value", payload);
    if (archive.loading())
        value = vellora::Var(payload, type);
}

void transferRange(Archive& archive, LimitRange& range)
{
    transferBound(archive, L"min", range.lowerEnabled, range.lower);
    transferBound(archive, L"max", range.upperEnabled, range.upper);
}

} // namespace

void ParamEntry::setScript(const String& text)
{
    if (text.empty()) {
        scriptData.reset();
        return;
    }
    // The engine is asked only when the first non-empty text arrives, so scriptEngine must be set
    // before that; later texts reuse the same state.
    if (!scriptData)
        scriptData = std::make_unique<ParamEntryScriptData>(
            scriptEngine ? scriptEngine->create(*this) : nullptr);
    scriptData->setScript(text);
}

String ParamEntry::script() const
{
    return scriptData ? scriptData->script() : String();
}

double ParamEntry::calculateRaw(vellora::Ecu* ecu)
{
    return scriptData ? scriptData->calculateRaw(ecu) : 0.0;
}

void ParamEntry::bind(vellora::MetaObject* target)
{
    if (target == object)
        return;
    object = target;
    decimalPlaces = -1;
    value.reset();
    minimum.reset();
    maximum.reset();
    // Must follow the change of object, whose range it reads. Enabled bounds carry over from the
    // previous channel; with a null target both ranges stay as they were.
    initRanges();
}

void ParamEntry::initRanges()
{
    if (!object)
        return;
    const vellora::Var lowest = object->minimum();
    const vellora::Var highest = object->maximum();
    for (LimitRange* range : {&alarmRange, &viewRange}) {
        if (!range->lowerEnabled)
            range->lower = lowest;
        if (!range->upperEnabled)
            range->upper = highest;
    }
}

int ParamEntry::alarmState(double v) const
{
    // The limits themselves raise no alarm: with 10 and 90 enabled, 10 gives 0, 9.5 gives 1 and 95
    // gives 2. NaN fails both comparisons and gives 0.
    if (alarmRange.lowerEnabled && v < alarmRange.lower.toDouble())
        return 1;
    if (alarmRange.upperEnabled && v > alarmRange.upper.toDouble())
        return 2;
    return 0;
}

void ParamEntry::serializeLimits(Archive& archive)
{
    ArchiveElement limits(L"limits", archive);
    if (!limits)
        return;
    // The flags are not stored here, so they must be set before loading. Flags of 5 (zero at
    // center and alarm range) transfer the alarm range alone, since center_zero sits inside
    // view_range.
    if (flags & OffersAlarmRange) {
        ArchiveElement alarm(L"alarm_range", archive);
        if (alarm)
            transferRange(archive, alarmRange);
    }
    if (flags & OffersViewRange) {
        ArchiveElement view(L"view_range", archive);
        if (view) {
            transferRange(archive, viewRange);
            if (flags & OffersZeroAtCenter)
                transferElement(archive, L"center_zero", centerZero);
        }
    }
}

} // namespace korr
