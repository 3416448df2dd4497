#pragma once
// vellora::Axis: the axis of a table, map, data stream or parameter table:
// its number of sites (breakpoints) and where its values come from (an
// input parameter, a fixed start and step, an explicit list of values, or
// the values of another table of the definition). Owned by its object, not
// an item of the definition. Main thread only.
#include "ecu/objects/MetaObject.h"

#include <vector>

namespace vellora {

class Axis : public MetaObject
{
public:
    Axis() = default;
    Axis(const Axis&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<Axis, MetaObject>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override { return std::make_unique<Axis>(*this); }
    Axis* asAxis() override { return this; }

    korr::String text(int kind) const override;
    int axisCount(ICalibration* calibration = nullptr) const override { return 0; }
    int siteCount(ICalibration* calibration = nullptr) const override { return int(count_); }
    bool isWritable(ICalibration* calibration = nullptr) const override { return false; }
    MetaObject* axis(int index, ICalibration* calibration = nullptr) const override
    {
        return nullptr;
    }
    // Kinds of axis: numbered (start + site x step), the values of another
    // table (its source), or an explicit list of values.
    static constexpr int kNumbered = 0;
    static constexpr int kReference = 2;
    static constexpr int kList = 3;

    // The value of a site: start + site x step; the listed value; or the
    // real value of the source table's element.
    Var getRaw(int element, std::uint8_t* status, ICalibration* calibration = nullptr) override;
    Var peekRaw(int element, ICalibration* calibration = nullptr) override
    {
        return getRaw(element, nullptr, calibration);
    }
    bool setRaw(const Var& raw, int element, ICalibration* calibration = nullptr) override
    {
        return false;
    }
    Var adjustRaw(const Var& raw, double amount) override { return adjustReal(raw, amount); }
    Var realFromRaw(const Var& raw, ICalibration* calibration = nullptr) override { return raw; }
    Var rawFromReal(const Var& real, ICalibration* calibration = nullptr) override { return real; }
    korr::String rawToText(const Var& raw, ICalibration* calibration = nullptr) override
    {
        return raw.toString();
    }
    Var textToRaw(const korr::String& text, bool& ok, ICalibration* calibration = nullptr) override;
    void rawRange(Var& minimum, Var& maximum, ICalibration* calibration = nullptr) override {}
    void realRange(Var& minimum, Var& maximum, int flag,
                   ICalibration* calibration = nullptr) override
    {}
    int dependencyCount() const override { return 1; }
    // 0: the input parameter; any other index null.
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override;
    std::uint32_t rawType(ICalibration* calibration = nullptr) const override
    {
        return VarType::Double;
    }
    korr::String displayName(ICalibration* calibration = nullptr) override { return name_; }
    korr::String name() const override { return name_; }
    void setName(const korr::String& text) override { name_ = text; }
    Vdf* vdf() const override { return vdf_; }
    ICalibration* calibration() const override;

    void setVdf(Vdf* vdf) { vdf_ = vdf; }
    int kind() const { return kind_; }
    void setKind(int kind) { kind_ = kind; }
    std::uint32_t count() const { return count_; }
    void setStart(double start) { start_ = start; }
    void setStep(double step) { step_ = step; }
    // Makes the axis a list of these values, one site each.
    void setValues(std::vector<double> values)
    {
        values_ = std::move(values);
        count_ = std::uint32_t(values_.size());
    }
    const std::vector<double>& values() const { return values_; }
    // The table of the definition whose values a reference axis takes
    // (-1: none).
    std::int32_t sourceIndex() const { return sourceTable_; }
    void setSource(std::int32_t tableIndex) { sourceTable_ = tableIndex < 0 ? -1 : tableIndex; }
    void renumberSource(std::int32_t oldIndex, std::int32_t newIndex)
    {
        if (sourceTable_ == oldIndex && oldIndex >= 0)
            sourceTable_ = newIndex < 0 ? -1 : newIndex;
    }
    // The pattern its values are shown with; a change counts a revision so
    // that views recompute their texts.
    const korr::String& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const korr::String& format)
    {
        if (format != displayFormat_) {
            displayFormat_ = format;
            ++displayRevision_;
        }
    }
    std::uint32_t displayRevision() const { return displayRevision_; }
    void setCount(std::uint32_t count) { count_ = count; }
    // The count a static layout fixes (0: none).
    std::uint32_t fixedCount() const { return fixedCount_; }
    void setFixedCount(std::uint32_t count) { fixedCount_ = count; }
    void setStartAndStep(double start, double step)
    {
        start_ = start;
        step_ = step;
    }
    double start() const { return start_; }
    double step() const { return step_; }
    // The definition's parameter that feeds the axis (-1: none).
    std::int32_t channelIndex() const { return channel_; }
    void setChannelIndex(std::int32_t index) { channel_ = index; }
    // The input parameter, or null.
    MetaObject* source() const;
    void renumberChannel(std::int32_t oldIndex, std::int32_t newIndex)
    {
        if (channel_ == oldIndex)
            channel_ = newIndex;
    }

private:
    korr::String name_;
    Vdf* vdf_ = nullptr;
    std::uint32_t count_ = 1;
    std::uint32_t fixedCount_ = 0;
    double start_ = 0.0;
    double step_ = 1.0;
    std::int32_t channel_ = -1;
    int kind_ = kNumbered;
    std::vector<double> values_;
    std::int32_t sourceTable_ = -1;
    korr::String displayFormat_;
    std::uint32_t displayRevision_ = 0;
};

} // namespace vellora
