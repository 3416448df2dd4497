#pragma once
// The records of an engine history log image: its settings (the "EHL
// calibration" the ECU records by) and its recorded data. Plain values,
// copied field by field; txcore::EngineHistoryLogImage fills them from the
// image and writes the settings back.
//
// Slots: 0 "Engine RPM", 1 "Coolant Temperature", 2 "Oil Temperature",
// 3 "Oil Pressure", 4 "Fuel Pressure". The image stores them in the order
// 0, 1, 3, 4, 2 (kEhlFileOrder).
#include "app/installation/EHLScaledValue.h"

#include <array>
#include <cstdint>
#include <vector>

namespace txcore {

constexpr int kEhlSlotCount = 5;
constexpr std::array<int, kEhlSlotCount> kEhlFileOrder{0, 1, 3, 4, 2};

// A time of the ECU's clock; a month of 0 means not set.
struct EHLTimestamp
{
    std::uint8_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;

    bool isSet() const { return month != 0; }
};

// The settings of one histogram slot.
struct EHLHistogramSettings
{
    std::int32_t index = 0;
    EHLScaledValue rpmFilter;
    EHLScaledValue pedalFilter;
    EHLScaledValue valueFilter;
    EHLScaledValue binStart;
    EHLScaledValue binWidth{true};
    std::uint16_t binCount = 0;

    // The same six fields (raw numbers and the bin count).
    bool sameAs(const EHLHistogramSettings& other) const
    {
        return rpmFilter.sameRaw(other.rpmFilter) && pedalFilter.sameRaw(other.pedalFilter) &&
               valueFilter.sameRaw(other.valueFilter) && binStart.sameRaw(other.binStart) &&
               binWidth.sameRaw(other.binWidth) && binCount == other.binCount;
    }
};

// The settings block of an image: the control bytes (version 2), the four
// filters of version 1 (coolant, fuel pressure, oil pressure, oil
// temperature; the fifth is unused) and the five histograms.
struct EHLSettingsBlock
{
    std::array<std::uint8_t, 4> control{};
    std::array<EHLScaledValue, 5> filters;
    std::array<EHLHistogramSettings, kEhlSlotCount> histograms;

    EHLSettingsBlock()
    {
        for (int i = 0; i < kEhlSlotCount; ++i)
            histograms[std::size_t(i)].index = i;
    }
};

// The recorded histogram of one slot: the start and width the bins were
// recorded with, and the bins (cumulative milliseconds).
struct EHLHistogram
{
    std::int32_t index = 0;
    std::uint8_t valid = 0;
    EHLScaledValue start;
    EHLScaledValue width{true};
    std::vector<std::uint32_t> bins;

    EHLHistogram() { width.setRaw16(250); }
};

// An extreme value of version 1 and when it occurred.
struct EHLExtremeValue
{
    EHLScaledValue value;
    EHLTimestamp time;
};

// The recorded data: the log start, the run distance (0xFFFFFFFF unknown),
// the extreme values of version 1 (maximum coolant, maximum fuel pressure,
// minimum oil pressure, maximum oil temperature) and the histograms.
struct EHLDataBlock
{
    static constexpr std::uint32_t kUnknownDistance = 0xFFFFFFFFu;

    EHLTimestamp logStart;
    std::uint32_t runDistance = kUnknownDistance;
    std::array<EHLExtremeValue, 4> extremes;
    std::array<EHLHistogram, kEhlSlotCount> histograms;

    EHLDataBlock()
    {
        for (int i = 0; i < kEhlSlotCount; ++i)
            histograms[std::size_t(i)].index = i;
    }
};

} // namespace txcore
