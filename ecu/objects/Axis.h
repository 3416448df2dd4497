#pragma once
// vellora::Axis: the axis of a table, map, data stream or parameter table:
// its number of sites (breakpoints) and where its values come from (an
// input parameter, or a fixed start and step). Owned by its object, not an
// item of the definition. Main thread only.
#include "ecu/objects/MetaObject.h"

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
    // The value of a site: start + site x step.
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
};

} // namespace vellora
