#pragma once
// vellora::LogMap: collects logged values of one parameter over the sites
// of a base map. It describes what is collected and how (the logged
// parameter, optional secondary and tertiary parameters whose ranges gate
// the collection, time constants, site accuracy, weighting, filtering and
// the limits of the corrections derived from it); the cell values live in
// the calibration, which the log map reads and writes through.
//
// Setters hold values to their ranges (times not below 0, percentages and
// the filter limit not above 100, filter types above 1 stored as 1).
// getDependency throws std::out_of_range "LogMap::getDependency" outside
// 0..4. Main thread only.
#include "ecu/objects/LogMapTarget.h"

namespace korr {
class Archive;
}

namespace vellora {

enum class LogMapFilterType : std::int32_t
{
    Proportional = 0,
    BellShaped = 1,
};

// "Proportional", "Bell Shaped".
korr::String logMapFilterTypeText(LogMapFilterType type);
// The type of a text; an unknown text is Proportional.
LogMapFilterType logMapFilterTypeFromText(const korr::String& text);

class LogMap : public VdfItem
{
public:
    // A fresh identifier (a new UUID) and the defaults of every setting.
    LogMap();
    LogMap(const korr::String& name, Vdf* vdf);
    // Copies the settings and the identifier; the target is made anew.
    LogMap(const LogMap& other);
    ~LogMap() override;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<LogMap, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override { return std::make_unique<LogMap>(*this); }
    LogMap* asLogMap() override { return this; }
    LogMap* logMap(ICalibration* calibration = nullptr) override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::LogMap; }
    const char* className() const override { return "vellora::LogMap"; }

    // ClassText: the identifier; other kinds as VdfItem.
    korr::String text(TextKind kind) const override;
    // 2 with a base map, else 0.
    int axisCount(ICalibration* calibration = nullptr) const override;
    int siteCount(ICalibration* calibration = nullptr) const override;
    MetaObject* axis(int index, ICalibration* calibration = nullptr) const override;
    bool isWritable(ICalibration* calibration = nullptr) const override { return true; }
    // The cell at the element as a float Var when the calibration (given,
    // else the definition's) has one with a weight above 0 and a log
    // parameter exists; otherwise undefined.
    Var getRaw(int element, std::uint8_t* status, ICalibration* calibration = nullptr) override;
    Var peekRaw(int element, ICalibration* calibration = nullptr) override
    {
        return getRaw(element, nullptr, calibration);
    }
    // Writes the cell as a 32-bit float (keeping its weight, at least 1).
    // A cell is no memory: encodeElement answers that setRaw stores it.
    bool setRaw(const Var& raw, int element, ICalibration* calibration = nullptr) override;
    Var realFromRaw(const Var& raw, ICalibration* calibration = nullptr) override;
    Var rawFromReal(const Var& real, ICalibration* calibration = nullptr) override;
    Var adjustRaw(const Var& raw, double amount) override;
    korr::String rawToText(const Var& raw, ICalibration* calibration = nullptr) override;
    Var textToRaw(const korr::String& text, bool& ok, ICalibration* calibration = nullptr) override;
    // The log parameter's, else 0 to 255 (uint8).
    void rawRange(Var& minimum, Var& maximum, ICalibration* calibration = nullptr) override;
    // The log parameter's, else 0.0 to 1.0.
    void realRange(Var& minimum, Var& maximum, int flag,
                   ICalibration* calibration = nullptr) override;
    // The log parameter's, else 68 (float).
    std::uint32_t rawType(ICalibration* calibration = nullptr) const override;
    Var getReal(int element, ICalibration* calibration = nullptr) override;
    int decimals(ICalibration* calibration = nullptr) override;
    int dependencyCount() const override { return 5; }
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override;
    // Re-checks the target when it exists.
    void refresh() override;
    void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex) override;
    void setVdf(Vdf* vdf) override;

    // ---- Definition records ----
    // Up to V3.34 the versioned record (padded before V3.16), for V4.00 the
    // current one; both after the VdfItem part.
    void serializeRecord(VdfArchive& ar) override;
    void serialize(VdfArchive& ar) override;
    // The settings as attributes of an object archive, with the base map
    // and the parameters by name (resolved to indices when reading with a
    // definition; unknown names give -1).
    void serialize(korr::Archive& archive);

    // ---- Settings ----
    Map* baseMap() const;
    Parameter* loggedParameter() const;
    // Null unless enabled.
    Parameter* secondaryParameter() const;
    Parameter* tertiaryParameter() const;
    void setBaseMap(MetaObject* object);
    void setLoggedParameter(MetaObject* object);
    // Store the index (-1 for null) and enable when it is not -1.
    void setSecondaryParameter(MetaObject* object);
    void setTertiaryParameter(MetaObject* object);
    std::int32_t baseMapIndex() const { return baseMap_; }
    std::int32_t loggedParameterIndex() const { return logParameter_; }
    std::int32_t secondaryParameterIndex() const { return secondary_; }
    std::int32_t tertiaryParameterIndex() const { return tertiary_; }
    void setBaseMapIndex(std::int32_t index) { baseMap_ = index; }
    void setLoggedParameterIndex(std::int32_t index) { logParameter_ = index; }

    bool isSecondaryEnabled() const { return secondaryEnabled_; }
    bool isTertiaryEnabled() const { return tertiaryEnabled_; }
    void setSecondaryEnabled(bool on) { secondaryEnabled_ = on; }
    void setTertiaryEnabled(bool on) { tertiaryEnabled_ = on; }
    double secondaryMinimum() const { return secondaryMin_; }
    double secondaryMaximum() const { return secondaryMax_; }
    double tertiaryMinimum() const { return tertiaryMin_; }
    double tertiaryMaximum() const { return tertiaryMax_; }
    void setSecondaryMinimum(double value) { secondaryMin_ = value; }
    void setSecondaryMaximum(double value) { secondaryMax_ = value; }
    void setTertiaryMinimum(double value) { tertiaryMin_ = value; }
    void setTertiaryMaximum(double value) { tertiaryMax_ = value; }

    std::int32_t removeTime() const { return removeTime_; }
    std::int32_t weightTime() const { return weightTime_; }
    void setRemoveTime(std::int32_t ms) { removeTime_ = ms < 0 ? 0 : ms; }
    void setWeightTime(std::int32_t ms) { weightTime_ = ms < 0 ? 0 : ms; }
    std::uint16_t siteAccuracy() const { return siteAccuracy_; }
    std::uint16_t weight100() const { return weight100_; }
    std::uint16_t filterLimit() const { return filterLimit_; }
    void setSiteAccuracy(std::uint32_t percent) { siteAccuracy_ = clampPercent(percent); }
    void setWeight100(std::uint32_t percent) { weight100_ = clampPercent(percent); }
    void setFilterLimit(std::uint32_t value) { filterLimit_ = clampPercent(value); }
    LogMapFilterType filterType() const { return filterType_; }
    void setFilterType(std::int32_t type);
    void setFilterType(LogMapFilterType type) { setFilterType(std::int32_t(type)); }
    bool usesModifierMap() const { return useModMap_; }
    void setUseModifierMap(bool on) { useModMap_ = on; }
    double maxAbsoluteChange() const { return maxAbsChange_; }
    double maxPercentChange() const { return maxPercentChange_; }
    double maxNegativeAbsoluteChange() const { return maxAbsChangeNeg_; }
    double maxNegativePercentChange() const { return maxPercentChangeNeg_; }
    void setMaxAbsoluteChange(double value) { maxAbsChange_ = value; }
    void setMaxPercentChange(double value) { maxPercentChange_ = value; }
    void setMaxNegativeAbsoluteChange(double value) { maxAbsChangeNeg_ = value; }
    void setMaxNegativePercentChange(double value) { maxPercentChangeNeg_ = value; }

    const korr::String& identifierText() const { return uuid_; }
    void setIdentifierText(const korr::String& uuid) { uuid_ = uuid; }

    // The owned target, created on first use.
    LogMapTarget& target();
    // The target when it was made, else null.
    LogMapTarget* existingTarget() const { return target_.get(); }

    // The cell position of an element: (row, column) over the base map;
    // false without a base map, for a negative element or an empty row.
    bool cellOf(int element, int& row, int& column, ICalibration* calibration) const;

    // Every setting equal (doubles as numbers, the enabled flags and both
    // indices) and equal names; the identifier and the target do not count.
    bool isEqual(const LogMap& other) const;

private:
    static std::uint16_t clampPercent(std::uint32_t value)
    {
        return std::uint16_t(value > 100 ? 100 : value);
    }
    void transferSettings(VdfArchive& ar, bool current);

    std::int32_t baseMap_ = 0;
    std::int32_t logParameter_ = -1;
    bool secondaryEnabled_ = false;
    std::int32_t secondary_ = -1;
    double secondaryMin_ = 0.0;
    double secondaryMax_ = 0.0;
    bool tertiaryEnabled_ = false;
    std::int32_t tertiary_ = -1;
    double tertiaryMin_ = 0.0;
    double tertiaryMax_ = 0.0;
    std::int32_t removeTime_ = 200;
    std::int32_t weightTime_ = 400;
    std::uint16_t siteAccuracy_ = 75;
    std::uint16_t weight100_ = 25;
    LogMapFilterType filterType_ = LogMapFilterType::Proportional;
    std::uint16_t filterLimit_ = 10;
    bool useModMap_ = false;
    double maxAbsChange_ = 10.0;
    double maxPercentChange_ = 50.0;
    double maxAbsChangeNeg_ = 10.0;
    double maxPercentChangeNeg_ = 50.0;
    korr::String uuid_;
    std::unique_ptr<LogMapTarget> target_;
};

} // namespace vellora
