#include "ecu/objects/Map.h"

#include "ecu/objects/VdfArchive.h"

namespace vellora {

MetaObject* Map::getDependency(int index, ICalibration* calibration) const
{
    if (index < 3)
        return ComType::getDependency(index, calibration);
    const int kind = index - 3;
    const int xCount = axes_[0].dependencyCount();
    if (kind < xCount)
        return axes_[0].getDependency(kind, calibration);
    return axes_[1].getDependency(kind - xCount, calibration);
}

void Map::serialize(VdfArchive& ar)
{
    ComType::serialize(ar);
    std::uint16_t code = mapCode_;
    ar.uint16(code);
    // A code of 128 or more is refused and the map keeps code 0.
    if (ar.loading())
        setMapCode(code);
    axes_[0].serializeCurrent(ar);
    axes_[1].serializeCurrent(ar);
    for (std::int32_t& word : carried_)
        ar.int32(word);
}

void Map::serializeRecord(VdfArchive& ar)
{
    if (ar.version() >= vdfversion::kCurrent) {
        serialize(ar);
        return;
    }
    serializeVersioned(ar);
    axes_[0].serializeVersioned(ar, false);
    axes_[1].serializeVersioned(ar, false);
    for (std::int32_t& word : carried_)
        ar.int32(word);
    std::uint8_t code = mapCode_;
    ar.byte(code);
    // A code of 128 or more is refused and the map keeps code 0.
    if (ar.loading())
        setMapCode(code);
    for (Axis& a : axes_) {
        std::int32_t scalar = a.userScalarIndex();
        ar.signed16(scalar);
        if (ar.loading())
            a.setUserScalarIndex(scalar < 0 ? -1 : scalar);
    }
    serializeFunctionTable(ar);
}

void Map::serializeV306Record(VdfArchive& ar)
{
    const bool loading = ar.loading();
    if (loading)
        readExportRecord(ar);
    else
        writeExportRecord(ar);
    ar.zeroFill(3);
    for (Axis& a : axes_) {
        std::int32_t count = a.count(), kind = a.kind();
        ar.int32(count);
        ar.int32(kind);
        if (loading) {
            a.setCount(count);
            a.setKind(kind);
        }
        a.serializeStartAndStepSingles(ar);
        std::int32_t channel = a.channelIndex();
        ar.unsigned16(channel);
        if (loading)
            a.setChannelIndex(channel == 0xFFFF ? -1 : channel);
    }
    for (std::int32_t& word : carried_)
        ar.int32(word);
    std::uint8_t code = mapCode_;
    ar.byte(code);
    std::int32_t scaling = std::int16_t(scalingSourceIndex() & 0xFFFF);
    ar.int32(scaling);
    if (loading) {
        // A code of 128 or more is refused and the map keeps code 0.
        setMapCode(code);
        // The writer keeps 16 bits of each index; so does the reader.
        scaling = std::int16_t(scaling & 0xFFFF);
        scalingSourceIndex_ = scaling < 0 ? -1 : scaling;
    }
    for (Axis& a : axes_) {
        std::int32_t scalar = std::int16_t(a.userScalarIndex() & 0xFFFF);
        ar.int32(scalar);
        scalar = std::int16_t(scalar & 0xFFFF);
        if (loading)
            a.setUserScalarIndex(scalar < 0 ? -1 : scalar);
    }
    if (loading)
        afterRecordLoaded();
    serializeFunctionTable(ar);
}

} // namespace vellora
