#pragma once
// vellora::UserScalar: a named scaling of the definition that objects share.
// Raw to value runs three stages:
//   1. its own stage: raw x M + C, or a function table;
//   2. the parent user scalar's whole chain, when it has one (a static
//      parent, or one chosen at run time by the enumeration text of an
//      option's value);
//   3. the conversion from its native units to the user's display units.
// Value to raw runs them backwards. M and C are the stored m and c, or
// (an option user scalar) computed from two ECU options' values:
//   M = option x k1 + a1  (multiplying)  or  k1 / option + a1  (dividing,
//   a zero option value counting as k1 alone), the same for C with k2, a2;
// an effective M of 0 becomes 1. The derived values are cached until
// resetCache (the display or override units changed, or the object model
// dropped its derived scalings).
//
// A parent chain of at most 255 user scalars, counted from the new parent,
// is accepted; a longer one, or a loop back to this user scalar, is refused
// with RecursiveUserScalarException and the old parent stays.
//
// Every setter but the two option-index setters bumps the definition's
// generation number (scalingRevision), so that objects choose their
// converters again. Main thread only.
#include "core/foundation/base/Exception.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/values/FunctionTable.h"
#include "ecu/values/NumberFormat.h"
#include "ecu/values/RationalFunction.h"

#include <memory>
#include <optional>

namespace vellora {

class RecursiveUserScalarException : public korr::NonFatalException
{
public:
    explicit RecursiveUserScalarException(const korr::String& message)
        : korr::NonFatalException(message)
    {}
    RecursiveUserScalarException(const RecursiveUserScalarException&) = default;
};

// The stored units record, `units()`, hides the MetaObject's units text on
// purpose: on a user scalar it is the field, and the text is asked for
// through a MetaObject.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
class UserScalar : public VdfItem
{
public:
    // The longest parent chain accepted, counted from the new parent.
    static constexpr int kMaxParentChain = 255;

    struct OptionSolution
    {
        bool ok = false;
        double scaleOptionValue = 1.0;
        double offsetOptionValue = 0.0;
        korr::String error;
    };

    UserScalar();
    UserScalar(const korr::String& name, Vdf* vdf);
    UserScalar(const UserScalar& other);
    UserScalar& operator=(const UserScalar& other);
    ~UserScalar() override;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<UserScalar, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<UserScalar>(*this);
    }
    UserScalar* asUserScalar() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::UserScalar; }
    const char* className() const override { return "vellora::UserScalar"; }

    // ---- Fields ----
    const Var& m() const { return m_; }
    void setM(const Var& m);
    const Var& c() const { return c_; }
    void setC(const Var& c);
    const UnitsRecord& units() const { return units_; }
    void setUnits(const UnitsRecord& units);
    bool scaled() const { return scaled_; }
    void setScaled(bool on);
    bool floatingPointFlag() const { return floatingPoint_; }
    void setFloatingPoint(bool on);
    const korr::String& formatString() const { return formatString_; }
    // Builds the formatter from a non-empty string.
    void setFormatString(const korr::String& text);
    bool hasFunctionTable() const { return hasFunctionTable_; }
    void setFunctionTable(FunctionTablePtr table);
    const FunctionTablePtr& sharedFunctionTable() const { return functionTable_; }
    bool hidden() const { return hidden_; }
    void setHidden(bool on);
    void setScalingFlag(bool on);

    // Each returns the stored value only for an option user scalar, else
    // the undefined Var; the setters store unconditionally.
    Var scaleOptionFactor() const;
    Var scaleOptionAddend() const;
    Var offsetOptionFactor() const;
    Var offsetOptionAddend() const;
    void setScaleOptionFactor(const Var& v);
    void setScaleOptionAddend(const Var& v);
    void setOffsetOptionFactor(const Var& v);
    void setOffsetOptionAddend(const Var& v);
    bool scaleOptionMultiplies() const { return scaleOptionMultiplies_; }
    bool offsetOptionMultiplies() const { return offsetOptionMultiplies_; }
    void setScaleOptionMultiplies(bool on);
    void setOffsetOptionMultiplies(bool on);
    const Var& defaultScale() const { return defaultScale_; }
    const Var& defaultOffset() const { return defaultOffset_; }
    void setDefaultScale(const Var& v);
    void setDefaultOffset(const Var& v);
    // The three option indexes count all value objects of the definition
    // together (Vdf::valueObjectAt), as the axes' option indexes and the
    // dynamic name sources do, and follow them when value objects are
    // removed. The first two setters are plain stores (no generation
    // change).
    void setScaleOption(std::int32_t index) { scaleOption_ = index; }
    void setOffsetOption(std::int32_t index) { offsetOption_ = index; }
    std::int32_t scaleOption() const { return scaleOption_; }
    std::int32_t offsetOption() const { return offsetOption_; }
    std::int32_t dynamicUnitsOption() const { return dynamicUnitsOption_; }
    void setDynamicUnitsOption(std::int32_t index);
    bool isOptionUserScalar() const { return scaleOption_ >= 0 || offsetOption_ >= 0; }
    bool hasParentReference() const { return dynamicUnitsOption_ >= 0 || parent_ >= 0; }
    MetaObject* scaleOptionObject() const;
    MetaObject* offsetOptionObject() const;
    MetaObject* dynamicUnitsOptionObject() const;

    std::int32_t parent() const { return parent_; }
    // Throws RecursiveUserScalarException (see above).
    void setParent(std::int32_t index);
    // The dynamic parent when one is selected, else the static one, else null.
    UserScalar* parentUserScalar(ICalibration* calibration = nullptr) const;

    // ---- The state a calibration keeps for the user scalar ----
    // A calibration holds one record per user scalar of its definition and
    // pushes it in with applyUserScalars; the user scalar only keeps it (a
    // copy starts with the default record). The two numbers default to
    // int32 1 and 0.
    struct CalibrationState
    {
        korr::String text;
        bool valid = false;
        bool flag = false;
        Var first = Var::ofInt32(1);
        Var second = Var::ofInt32(0);
    };
    const CalibrationState& calibrationState() const { return calibrationState_; }
    void setStateText(const korr::String& text) { calibrationState_.text = text; }
    void setStateValid(bool on) { calibrationState_.valid = on; }
    void setStateFlag(bool on) { calibrationState_.flag = on; }
    void setStateNumbers(const Var& first, const Var& second)
    {
        calibrationState_.first = first;
        calibrationState_.second = second;
    }
    // True when every object the user scalar names exists: its static
    // parent and its scale, offset and dynamic-units options (an index of
    // -1 names none).
    bool isValid() const;
    // Drops the derived scaling, so that the next conversion builds it from
    // the current state.
    void refresh() override { resetCache(); }

    // ---- Enabled: the scalar converts and the definition's user scalars are on ----
    bool scales() const;
    bool isActive() const { return active_; }
    void setActive(bool on);

    // ---- Units ----
    const UnitsRecord& displayUnits() const { return displayUnits_; }
    const UnitsRecord& overrideUnits() const { return overrideUnits_; }
    void setDisplayUnits(const UnitsRecord& units);
    void setOverrideUnits(const UnitsRecord& units);
    // Both in one step (the user's unit preferences).
    void setUnitChoices(const UnitsRecord& overrideUnits, const UnitsRecord& displayUnits);
    UnitsRecord nativeUnits() const;
    UnitsRecord inheritedUnits() const;
    const UnitsRecord& unitsRecord(ICalibration* calibration = nullptr) const override;
    const UnitsRecord& ownUnitsRecord() const override { return units_; }

    // ---- Conversions (a site of -1: none in particular) ----
    virtual Var apply(const Var& raw, int site = -1, ICalibration* calibration = nullptr) const;
    virtual Var applyInverse(const Var& value, int site = -1,
                             ICalibration* calibration = nullptr) const;
    // The value through the cached double stages when they are all there is
    // to apply (no function table, parent or own apply of a subclass, the
    // cache current and in doubles); false, leaving it, otherwise. The
    // result equals apply's.
    bool applyInDoubles(double& value) const
    {
        return appliesInDoubleStages() && applyCachedDoubles(value);
    }
    // The first half of applyInDoubles: scaled, and no function table,
    // parent or own apply of a subclass. Every change to these bumps the
    // definition's generation, so a converter may decide it when it is
    // chosen.
    bool appliesInDoubleStages() const
    {
        return plainApply_ && scaled_ && !hasFunctionTable_ && !hasParentReference();
    }
    // The second half: the cached double stages, when the cache is current
    // and in doubles; false, leaving the value, otherwise.
    bool applyCachedDoubles(double& value) const
    {
        if (!cache_.doubles)
            return false;
        value = value * cache_.m + cache_.c;
        if (cache_.converts)
            value = value * cache_.m2 + cache_.c2;
        return true;
    }
    RationalFunction scalingInfo(ICalibration* calibration = nullptr) const;
    // The whole chain as M x + C, function tables left out.
    std::pair<Var, Var> linearScale(ICalibration* calibration = nullptr) const;
    bool isIncreasing(ICalibration* calibration = nullptr) const;
    int decimals(ICalibration* calibration = nullptr) override;
    Var valueFromText(const korr::String& text, int site = -1,
                      ICalibration* calibration = nullptr) const;
    // The formatter's text; "-" without one.
    korr::String formatValue(const Var& value) const;
    // A text that stands for the value in place of every number format
    // (the objects this scalar scales show it); none by default.
    virtual std::optional<korr::String> modeText(const Var& value) const { return std::nullopt; }
    const NumberFormat* formatter() const { return formatter_.get(); }
    OptionSolution solveOptionValues(const Var& raw1, const Var& value1, const Var& raw2,
                                     const Var& value2) const;
    void resetCache() override;
    void ensureCache(ICalibration* calibration = nullptr) const;
    bool unitConversionActive() const { return cache_.unitConversionActive; }

    // ---- MetaObject ----
    korr::String text(TextKind kind) const override;
    Var realFromRaw(const Var& raw, ICalibration* calibration = nullptr) override
    {
        return apply(raw, -1, calibration);
    }
    Var rawFromReal(const Var& real, ICalibration* calibration = nullptr) override
    {
        return applyInverse(real, -1, calibration);
    }
    Var textToRaw(const korr::String& text, bool& ok, ICalibration* calibration = nullptr) override;
    bool isFloatingPoint(ICalibration* calibration = nullptr) const override;
    bool isHidden(ICalibration* calibration = nullptr) const override { return hidden_; }
    korr::String formatText(ICalibration* calibration = nullptr) const override
    {
        return formatString_;
    }
    void setOption(std::int32_t value) override { setScaled(value != 0); }
    FunctionTable* functionTable(ICalibration* calibration = nullptr) const override
    {
        return hasFunctionTable_ ? functionTable_.get() : nullptr;
    }
    bool scalingFlag(ICalibration* calibration = nullptr) const override { return scalingFlag_; }
    std::uint32_t rawType(ICalibration* calibration = nullptr) const override
    {
        return VarType::Double;
    }
    int dependencyCount() const override { return 5; }
    // 0 as VdfItem; 1 the parent; 2, 3, 4 the scale, offset and dynamic
    // units options; std::out_of_range "UserScalar::getDependency" above.
    MetaObject* getDependency(int kind, ICalibration* calibration = nullptr) const override;
    void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex) override;

    // ---- Definition records ----
    // Layout A up to V3.29 (fixed-width numbers, 207 bytes up to V3.15),
    // layout B from V3.30 (typed numbers); then the version rules' reports.
    void serializeRecord(VdfArchive& ar) override;
    void serialize(VdfArchive& ar) override { serializeRecord(ar); }
    // The oldest export record: name (20 bytes), units (6 bytes), m and c
    // as singles, scaled, floating point and function table bytes, the
    // table. Reading resets every other field, scaled true.
    void serializeOldestRecord(VdfArchive& ar);

protected:
    // Bumps the definition's generation number.
    void changed();
    // The scaling flag without a generation change.
    void storeScalingFlag(bool on) { scalingFlag_ = on; }
    // Subclasses with their own apply clear it.
    bool plainApply_ = true;

private:
    struct Cache
    {
        bool unitConversionActive = false;
        Var scaleOptionValue, offsetOptionValue;
        Var M, C;
        Var M2 = Var::ofUInt32(1);
        Var C2 = Var::ofUInt32(0);
        // Both stages in doubles (M and C doubles, the conversion doubles or
        // none): apply can skip the Var dispatch, with the same results.
        bool doubles = false;
        bool converts = false;
        double m = 1.0, c = 0.0, m2 = 1.0, c2 = 0.0;
    };
    void rebuildCache(ICalibration* calibration, Cache& cache, const Var* scaleValue,
                      const Var* offsetValue) const;
    bool conversionIsIdentity(const Cache& cache) const;
    Var optionValue(std::int32_t index, ICalibration* calibration, const Var& noCalibration,
                    double missing) const;
    void transferLayoutA(VdfArchive& ar);
    void transferLayoutB(VdfArchive& ar);
    void transferTable(VdfArchive& ar);
    void reportVersionRules(VdfArchive& ar) const;

    UnitsRecord units_;
    Var m_ = Var::ofInt32(1);
    Var c_ = Var::ofInt32(0);
    bool scaled_ = false;
    bool floatingPoint_ = false;
    bool hasFunctionTable_ = false;
    FunctionTablePtr functionTable_;
    std::int32_t scaleOption_ = -1;
    std::int32_t offsetOption_ = -1;
    Var scaleOptionFactor_ = Var::ofInt32(1);
    Var scaleOptionAddend_ = Var::ofInt32(0);
    Var offsetOptionFactor_ = Var::ofInt32(1);
    Var offsetOptionAddend_ = Var::ofInt32(0);
    bool scaleOptionMultiplies_ = true;
    bool offsetOptionMultiplies_ = true;
    Var defaultScale_ = Var::ofInt32(1);
    Var defaultOffset_ = Var::ofInt32(0);
    korr::String formatString_;
    std::unique_ptr<NumberFormat> formatter_;
    std::int32_t parent_ = -1;
    bool scalingFlag_ = true;
    bool hidden_ = false;
    std::int32_t dynamicUnitsOption_ = -1;
    UnitsRecord displayUnits_;
    UnitsRecord overrideUnits_;
    bool active_ = true;
    mutable korr::GuardedPtr<UserScalar> dynamicParent_;
    mutable Var dynamicParentValue_;
    mutable bool dynamicParentCached_ = false;
    mutable Cache cache_;
    mutable UnitsRecord unitsAnswer_;
    CalibrationState calibrationState_;
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

} // namespace vellora
