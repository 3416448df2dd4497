#pragma once
// vellora::LogMapTarget: the definition item that stands for what a log map
// corrects: the calibration object (a map or a table) named by the log
// map's attribute "target_map". Owned by its log map (created on first use);
// a copy shares the log map and the target reference.
//
// While a target of the log map's shape is resolved, the item behaves as
// that object: shape, values, conversions, ranges and the rest of the value
// operations go to it with the same arguments. Otherwise it behaves as the
// log map's own value type: values are the target cells the calibration
// keeps for the log map, conversions are the log map's (its logged
// parameter's), and without a logged parameter the conversions return their
// input, texts are empty, parsing fails with 0, the ranges are 0 to 255 in
// steps of 1 and the decimals 68. Identity (name, definition, index, kind)
// is always the item's own.
//
// update() drops a target of another shape and writes one of two lines at
// error level to the trace log; the log map keeps working. The target is a
// guarded reference: a target that dies leaves the item unresolved. Main
// thread only.
#include "ecu/objects/VdfItem.h"

namespace vellora {

class LogMapTarget : public VdfItem
{
public:
    // Takes the log map's display name and definition, then update().
    explicit LogMapTarget(LogMap* logMap);
    LogMapTarget(const LogMapTarget&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<LogMapTarget, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<LogMapTarget>(*this);
    }
    LogMapTarget* asLogMapTarget() override { return this; }
    LogMap* logMap(ICalibration* calibration = nullptr) override { return logMap_; }
    VdfObjectId objectId() const override { return VdfObjectId::LogMapTarget; }
    const char* className() const override { return "vellora::LogMapTarget"; }

    // ---- Shape: the target's, else the log map's ----
    int axisCount(ICalibration* calibration = nullptr) const override;
    int siteCount(ICalibration* calibration = nullptr) const override;
    MetaObject* axis(int index, ICalibration* calibration = nullptr) const override;
    MetaObject* axisSource(int index, ICalibration* calibration = nullptr) const override;
    bool hasVariableAxis(ICalibration* calibration = nullptr) const override;
    // True without a target, else the target's.
    bool isWritable(ICalibration* calibration = nullptr) const override;
    // 2 without a target; with one, 3 more than the target's.
    int dependencyCount() const override;
    // 0 or below as VdfItem; 1 the log map; 2 the target (null without); 3
    // and above the target's dependency i - 3 (null without target).
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override;

    // ---- Values ----
    // Without a target: the calibration's target cell of the log map at the
    // element's row and column (an undefined value when it has none).
    Var getRaw(int element, std::uint8_t* status, ICalibration* calibration = nullptr) override;
    Var peekRaw(int element, ICalibration* calibration = nullptr) override;
    // Without a target: the calibration's target cell; false when it has none.
    bool setRaw(const Var& raw, int element, ICalibration* calibration = nullptr) override;
    // The target's bytes; without a target the cell is no memory: stored by
    // setRaw.
    EncodedWrite encodeElement(const Var& raw, int element,
                               ICalibration* calibration = nullptr) const override;
    Var getReal(int element, ICalibration* calibration = nullptr) override;
    korr::String getText(int element, ICalibration* calibration = nullptr) override;
    bool setReal(const Var& real, int element, ICalibration* calibration = nullptr) override;
    bool setText(const korr::String& text, int element,
                 ICalibration* calibration = nullptr) override;
    EcuDataRef address(int element = -1, ICalibration* calibration = nullptr) const override;
    std::uint32_t rawType(ICalibration* calibration = nullptr) const override;
    std::uint32_t realType() const override;

    // ---- Conversions and ranges ----
    Var adjustRaw(const Var& raw, double amount) override;
    Var realFromRaw(const Var& raw, ICalibration* calibration = nullptr) override;
    Var rawFromReal(const Var& real, ICalibration* calibration = nullptr) override;
    korr::String rawToText(const Var& raw, ICalibration* calibration = nullptr) override;
    Var textToRaw(const korr::String& text, bool& ok, ICalibration* calibration = nullptr) override;
    Var parseReal(const korr::String& text, bool& ok, ICalibration* calibration = nullptr) override;
    korr::String formatReal(const Var& real, ICalibration* calibration = nullptr) override;
    void rawRange(Var& minimum, Var& maximum, ICalibration* calibration = nullptr) override;
    void realRange(Var& minimum, Var& maximum, int flag,
                   ICalibration* calibration = nullptr) override;
    Var realStep(const Var& raw, ICalibration* calibration = nullptr) override;
    const UnitsRecord& unitsRecord(ICalibration* calibration = nullptr) const override;
    korr::String units(ICalibration* calibration = nullptr) override;
    // The target's; the logged parameter's; else 68.
    int decimals(ICalibration* calibration = nullptr) override;
    bool isReadOnly(ICalibration* calibration = nullptr) const override;
    bool isSigned(ICalibration* calibration = nullptr) const override;
    bool isFloatingPoint(ICalibration* calibration = nullptr) const override;
    bool isConvertibleToReal(ICalibration* calibration = nullptr) const override;
    Enumeration* enumeration(ICalibration* calibration = nullptr) const override;

    // Re-reads "target_map": an empty text clears the target; the current
    // target's own name changes nothing; otherwise the map (else the table)
    // of that name is looked up and dropped again, with the trace line, when
    // its axis count or the site count of one of its axes differs from the
    // log map's.
    void update();
    LogMap* logMapObject() const { return logMap_; }
    // The resolved target, or null.
    MetaObject* targetObject() const { return target_.get(); }
    // The resolved target when it is a map, else null.
    Map* targetMap() const;

private:
    // The logged parameter of the log map (its value type), or null.
    Parameter* valueType() const;

    LogMap* logMap_ = nullptr;
    korr::GuardedPtr<MetaObject> target_;
};

} // namespace vellora
