#include "ecu/objects/Table.h"

#include "core/foundation/base/StringToNumber.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/VdfArchive.h"

namespace vellora {

MetaObject* Table::getDependency(int index, ICalibration* calibration) const
{
    if (index < 3)
        return ComType::getDependency(index, calibration);
    return axis_.getDependency(index - 3, calibration);
}

bool Table::usedAsAxisTable() const
{
    if (usedAsAxis_ < 0) {
        usedAsAxis_ = 0;
        if (const std::optional<bool> known = vdf_ ? vdf_->loadingAxisUse(*this) : std::nullopt)
            usedAsAxis_ = *known ? 1 : 0;
        else if (vdf_)
            usedAsAxis_ = vdf_->isAxisSourceTable(*this) ? 1 : 0;
    }
    return usedAsAxis_ == 1;
}

bool Table::hasInvertLookup(ICalibration* calibration) const
{
    if (invertLookup_ < 0) {
        if (hasAttribute("invert_lookup")) {
            bool ok = false;
            const bool on = korr::parseBool(attribute("invert_lookup"), &ok);
            // A text that is neither a boolean word nor a number inverts.
            invertLookup_ = !ok || on ? 1 : 0;
        } else {
            invertLookup_ = usedAsAxisTable() ? 1 : 0;
        }
    }
    return invertLookup_ == 1;
}

void Table::resetCache()
{
    ComType::resetCache();
    usedAsAxis_ = -1;
    invertLookup_ = -1;
    if (vdf_)
        vdf_->dropAxisSourceTables();
}

void Table::refresh()
{
    applyAttributes();
    usedAsAxis_ = -1;
    invertLookup_ = -1;
    if (vdf_)
        vdf_->dropAxisSourceTables();
}

std::int32_t Table::axisChannel() const
{
    if (axis_.indirectChannelOption() >= 0) {
        Parameter* p = axis_.channel();
        return p ? p->vdfIndex() : -1;
    }
    return axis_.channelIndex();
}

void Table::applyAttributes()
{
    // Read on every attribute change: the key is made once.
    static const korr::String key("axis_x_param_cc");
    if (!hasAttribute(key))
        return;
    const korr::String text = attribute(key);
    if (text.empty())
        return;
    std::int32_t index = -1;
    if (vdf_)
        for (int i = 0; i < vdf_->valueObjectCount(); ++i)
            if (ComType* object = vdf_->valueObjectAt(i); object && object->name() == text) {
                index = i;
                break;
            }
    axis_.setIndirectChannelOption(index);
}

void Table::serialize(VdfArchive& ar)
{
    ComType::serialize(ar);
    axis_.serializeCurrent(ar);
}

void Table::serializeRecord(VdfArchive& ar)
{
    if (ar.version() >= vdfversion::kCurrent) {
        serialize(ar);
        return;
    }
    serializeVersioned(ar);
    axis_.serializeVersioned(ar, true);
    std::int32_t scalar = axis_.userScalarIndex();
    ar.signed16(scalar);
    if (ar.loading())
        axis_.setUserScalarIndex(scalar < 0 ? -1 : scalar);
    serializeFunctionTable(ar);
}

void Table::serializeV306Record(VdfArchive& ar)
{
    const bool loading = ar.loading();
    if (loading)
        readExportRecord(ar);
    else
        writeExportRecord(ar);
    ar.zeroFill(3);
    std::int32_t count = axis_.count(), kind = axis_.kind();
    ar.unsigned16(count);
    ar.unsigned16(kind);
    if (loading) {
        axis_.setCount(count);
        axis_.setKind(kind);
    }
    axis_.serializeStartAndStepSingles(ar);
    std::int32_t channel = axis_.channelIndex();
    ar.unsigned16(channel);
    std::int32_t low = std::int16_t(axis_.userScalarIndex() & 0xFFFF);
    std::int32_t full = axis_.userScalarIndex();
    ar.int32(low);
    ar.int32(full);
    if (loading) {
        axis_.setChannelIndex(channel == 0xFFFF ? -1 : channel);
        axis_.setUserScalarIndex(full < 0 ? -1 : full);
        afterRecordLoaded();
    }
    serializeFunctionTable(ar);
}

} // namespace vellora
