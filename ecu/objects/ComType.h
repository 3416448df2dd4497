#pragma once
// vellora::ComType: the common base of the calibratable value objects
// (parameters, tables, maps, options, data streams, the legacy string). It
// converts between raw and real values (linear scale, reciprocal scale,
// function table, user scalar, inverted table lookup), gives their texts
// (enumerations, bit flags, comms codes, numbers) and their ranges.
//
// This is the general conversion path. Conversions never throw: a zero
// reciprocal denominator gives an undefined real, a NaN real an undefined
// raw, and a real beyond the raw type is clamped to the type's range (an
// infinity to its end). Unless the object is floating point, reals are
// rounded half away from zero.
//
// Texts: an object with a format text shows its values through the number
// format built from it (NumberFormat); the four input kinds (switch input,
// PWM selector, analogue input, output pin) show the calibration's pin
// names of their kind (PinNames) and read them back. An enumeration
// index that names no enumeration of the definition leaves the object's
// values numeric. Main thread only.
#include "ecu/objects/BitString.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/values/FunctionTable.h"
#include "ecu/values/NumberFormat.h"
#include "ecu/values/RationalFunction.h"

#include <array>
#include <optional>

namespace vellora {

// One value of a definition range record, with whether it was set.
struct RangeValue
{
    Var value;
    bool isSet = false;
};

struct ComTypeConversion;
class PinNames;

class ComType : public EcuObject
{
public:
    // ---- Fast scaling converters ----
    // On its first conversion in its own calibration an object picks, per
    // direction, one converter of a fixed family (every test of the general
    // path decided in advance) and keeps it until the definition's
    // generation moves on, resetCache runs or a scaling setter is called.
    // A conversion in another calibration, or without one, takes the
    // general path, which computes the same composition deciding each step
    // as it goes.
    using Converter = Var (*)(ComType& object, const Var& value, int site, ICalibration* context);
    enum class ConversionKind : std::uint8_t
    {
        Delegated,
        Tabulated,
        ReciprocalDouble,
        ReciprocalVar,
        Identity,
        IdentityDivided,
        LinearDouble,
        LinearVar,
        LinearDivided,
    };
    enum class RawTail : std::uint8_t
    {
        UnsignedRaw,
        SignedRaw,
        FloatingRaw,
    };
    static constexpr int kKindCount = 9;
    static constexpr int kReadMemberCount = 72;
    static constexpr int kWriteMemberCount = 46;
    // Every member of each family, for tests.
    static std::array<Converter, kReadMemberCount> readMembers();
    static std::array<Converter, kWriteMemberCount> writeMembers();

    ComType();
    ComType(const korr::String& name, Vdf* vdf);
    ComType(const ComType&) = default;

    bool accept(korr::Visitor& visitor) override;
    ComType* asComType() override { return this; }
    using MetaObject::asComType;
    const char* className() const override { return "vellora::ComType"; }

    int dependencyCount() const override { return 3; }
    // 0 the dynamic name source, 1 the scaling source, 2 the enumeration;
    // std::out_of_range "ComType::getDependency" above.
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override;
    Var realFromRaw(const Var& raw, ICalibration* calibration = nullptr) override;
    Var rawFromReal(const Var& real, ICalibration* calibration = nullptr) override;
    // The conversions of a run: the path (converter or general) taken once
    // for the run, each value through it as realFromRaw and rawFromReal
    // take it.
    void realsFromRaws(const Var* raws, double* reals, int count,
                       ICalibration* calibration = nullptr) override;
    void rawsFromReals(const double* reals, Var* raws, int count,
                       ICalibration* calibration = nullptr) override;
    korr::String rawToText(const Var& raw, ICalibration* calibration = nullptr) override;
    Var textToRaw(const korr::String& text, bool& ok, ICalibration* calibration = nullptr) override;
    void realRange(Var& minimum, Var& maximum, int flag,
                   ICalibration* calibration = nullptr) override;
    korr::String formatReal(const Var& real, ICalibration* calibration = nullptr) override;
    int decimals(ICalibration* calibration = nullptr) override;
    korr::String describeRange(ICalibration* calibration = nullptr) override;
    korr::String formatText(ICalibration* calibration = nullptr) const override
    {
        return formatText_;
    }
    Var realStep(const Var& raw, ICalibration* calibration = nullptr) override;
    Var maximum(ICalibration* calibration = nullptr) override;
    Var minimum(ICalibration* calibration = nullptr) override;
    void viewRange(Var& minimum, Var& maximum, ICalibration* calibration = nullptr) override;
    const UnitsRecord& unitsRecord(ICalibration* calibration = nullptr) const override;
    const UnitsRecord& ownUnitsRecord() const override { return units_; }
    void setUserScalar(UserScalar* scalar) override;
    UserScalar* userScalar() const override { return userScalar_; }
    bool isCommCode(ICalibration* calibration = nullptr) const override { return commCode_; }
    bool isReciprocal(ICalibration* calibration = nullptr) const override { return reciprocal_; }
    bool isConvertibleToReal(ICalibration* calibration = nullptr) const override
    {
        return enumerationIndex_ < 0;
    }
    FunctionTable* functionTable(ICalibration* calibration = nullptr) const override
    {
        return functionTable_.get();
    }
    UserScalar* scalingSource(ICalibration* calibration = nullptr) const override;
    bool isFloatingPoint(ICalibration* calibration = nullptr) const override;
    bool scalingFlag(ICalibration* calibration = nullptr) const override;
    MetaObject* commCodeTarget(int element, ICalibration* calibration = nullptr) override;
    Var adjustReal(const Var& real, double amount) override;
    Var adjustRaw(const Var& raw, double amount) override;
    std::uint16_t auxWord() const override { return displayMode_; }
    const Var& scale() const override { return m_; }
    const Var& offset() const override { return c_; }
    void resetCache() override;
    std::int32_t enumerationIndex() const override { return enumerationIndex_; }
    void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex) override;
    void setMask(std::uint64_t mask) override;

    // ---- Definition records ----
    // Up to V3.34 serializeVersioned then serializeFunctionTable; for V4.00
    // serialize().
    void serializeRecord(VdfArchive& ar) override;
    // The EcuObject part, then serializeCurrent.
    void serialize(VdfArchive& ar) override;
    // The EcuObject part with the default value list and the four range
    // records (typed Vars) after it.
    void serializeEcuObjectPart(VdfArchive& ar) override;
    // The versioned ComType record of files V2.00 to V3.34, field by field
    // on the archive's version, with the reports of what an older version
    // loses (see FORMAT.md).
    void serializeVersioned(VdfArchive& ar);
    // The current ComType record (after the EcuObject part), the function
    // table's record following its presence byte.
    void serializeCurrent(VdfArchive& ar);
    // Saving: the function table's record when the object has one. Loading:
    // reads one when the record said it is present and attaches it.
    void serializeFunctionTable(VdfArchive& ar);
    // The export record of the oldest fixed layout, and its reader (which
    // fills the object as fillFromOldestLayout does, the extremes taken as
    // doubles).
    void writeExportRecord(VdfArchive& ar);
    void readExportRecord(VdfArchive& ar);
    // The whole record of the fixed V3.06 layout, both directions: the
    // export record, the fields of the class, then the function table part
    // when the export record says one follows. A parameter has no fields of
    // its own; an option adds 3 zero bytes and its scaling source (i32).
    // Once the fields are read, the object derives what a loaded record
    // derives (the stored extremes computed anew).
    virtual void serializeV306Record(VdfArchive& ar);

    // The fields of the oldest fixed layout of a value object.
    struct OldestLayoutFields
    {
        korr::String name;
        korr::String units;
        float m = 1.0f;
        float c = 0.0f;
        bool floatingPoint = false;
        std::uint16_t displayMode = 0;
        std::uint64_t mask = 0;
        double minimum = 0.0;
        double maximum = 0.0;
        bool reciprocal = false;
        bool commCode = false;
        bool readOnly = false;
        bool isSigned = false;
        std::uint32_t base = EcuDataRef::kNoAddress;
        std::uint32_t elementSize = 1;
        std::uint32_t thirdWord = 0;
    };
    // Name (up to 20 characters), units (up to 5), m and c as double Vars
    // (an m of 0 becomes 1.0) and the rest; the scaling source and
    // enumeration become -1 and the caches are cleared.
    void fillFromOldestLayout(const OldestLayoutFields& fields);

    // The kind both directions use (first match: delegation, function
    // table, reciprocal, identity with or without divisor, divisor, both
    // coefficients floating, else Var arithmetic).
    ConversionKind conversionKind(ICalibration* context = nullptr) const;
    // A table converting through the parameter of its first axis.
    bool delegatesConversion() const { return usesInvertedLookup(0); }
    MetaObject* conversionDelegate(ICalibration* context = nullptr) const
    {
        return axisSource(0, context);
    }
    // The two entries of each choice (masked or plain reads; writes through
    // the user scalar or not); null when no converter applies.
    Converter chooseRealFromRaw(ICalibration* context, bool masked);
    Converter chooseRawFromReal(ICalibration* context, bool throughUserScalar);
    // Both choices, stored (read first); the masked read entry for an
    // unsigned object with an enumeration.
    void buildConverters(ICalibration* context);
    void dropConverters();
    // Grows with every dropConverters (each scaling setter, resetCache and
    // a new scaling revision seen): callers that remember conversions of
    // the object compare it.
    std::uint32_t converterDrops() const { return converterDrops_; }
    // Drops the converters when the definition's generation moved on.
    void checkGeneration(ICalibration* context = nullptr);
    Converter readConverter() const { return readConverter_; }
    Converter writeConverter() const { return writeConverter_; }
    std::uint64_t maskedReadMask() const { return maskedReadMask_; }
    // The general path (the raw already in the raw type for reads).
    Var generalRealFromRaw(const Var& raw, int site, ICalibration* context);
    Var generalRawFromReal(const Var& real, int site, ICalibration* context);
    // realFromRaw and rawFromReal with the element's site index, which only
    // the user scalar sees.
    Var realFromRawAt(const Var& raw, int site, ICalibration* calibration = nullptr);
    Var rawFromRealAt(const Var& real, int site, ICalibration* calibration = nullptr);

    virtual void resetConverters() { dropConverters(); }
    // realFromRaw, then formatRealWithDecimals.
    virtual korr::String formatRaw(const Var& raw, int decimals,
                                   ICalibration* calibration = nullptr);
    virtual korr::String formatRealWithDecimals(const Var& real, int decimals,
                                                ICalibration* calibration = nullptr);
    virtual void remapScalingSource(std::int32_t oldIndex, std::int32_t newIndex);
    virtual void remapEnumeration(std::int32_t oldIndex, std::int32_t newIndex);

    void setScale(const Var& m);
    void setOffset(const Var& c);
    // An undefined Var: no denominator.
    void setDenominator(const Var& d);
    const Var& denominator() const { return d_; }
    void setReciprocal(bool on)
    {
        reciprocal_ = on;
        dropConverters();
    }
    void setCommCode(bool on) { commCode_ = on; }
    void setUnits(const UnitsRecord& units) { units_ = units; }
    // Rebuilds the formatter (none for an empty text).
    void setFormatText(const korr::String& text);
    // The number format built from the format text; null without one.
    const NumberFormat* formatter() const { return formatter_ ? &*formatter_ : nullptr; }
    void setFloatingPoint(bool on)
    {
        floatingPoint_ = on;
        dropConverters();
    }
    bool floatingPointFlag() const { return floatingPoint_; }
    // A negative index clears it.
    void setScalingSourceIndex(std::int32_t index);
    std::int32_t scalingSourceIndex() const { return scalingSourceIndex_; }
    void setEnumerationIndex(std::int32_t index)
    {
        enumerationIndex_ = index < 0 ? -1 : index;
        dropConverters();
    }
    void setFunctionTable(FunctionTablePtr table)
    {
        functionTable_ = std::move(table);
        dropConverters();
    }
    const FunctionTablePtr& sharedFunctionTable() const { return functionTable_; }
    // The names of the value's bits; null without them.
    const BitString* bitString() const { return bitString_ ? &*bitString_ : nullptr; }
    void setBitString(std::optional<BitString> bits) { bitString_ = std::move(bits); }
    // The linear scaling as a rational function: m x + c, a divided one
    // (m x + c d) / d, a reciprocal one m / (x + c); the identity when a
    // function table or the axis parameter converts.
    RationalFunction scalingFunction(ICalibration* context = nullptr) const;
    // 0 integer text, 1 and 2 the rounded value in the raw type.
    void setAuxWord(std::uint16_t mode) { displayMode_ = mode; }
    void setDefault(const Var& value);
    const std::vector<Var>& defaults() const { return defaults_; }
    void setValidRange(const RangeValue& minimum, const RangeValue& maximum);
    void setViewRange(const RangeValue& minimum, const RangeValue& maximum);
    void setCommCodeTarget(MetaObject* object) { commCodeTarget_ = object; }
    bool isMasked() const { return masked_; }

    // ---- Conversion settings made by description imports ----
    // physical = factor x raw + offset.
    void setFactor(double factor) { setScale(Var::ofDouble(factor)); }
    void setOffsetValue(double offset) { setOffset(Var::ofDouble(offset)); }
    void setDisplayFormat(const korr::String& text) { setFormatText(text); }
    // The same with the format `parsed` from that text already (a format
    // shared by many objects is read once).
    void setDisplayFormat(const korr::String& text, const NumberFormat& parsed)
    {
        formatText_ = text;
        if (formatText_.empty())
            formatter_.reset();
        else
            formatter_ = parsed;
    }
    const korr::String& displayFormat() const { return formatText_; }
    void setUnitRef(const korr::units::UnitRef& unit) { units_ = unit; }
    const korr::units::UnitRef& unitRef() const { return units_; }
    // The enumeration of the definition at the index; also drops the link
    // to a user scalar, whose scaling would not apply to texts.
    void setEnumeration(std::int32_t index)
    {
        setEnumerationIndex(index);
        setScalingSourceIndex(-1);
        userScalar_ = nullptr;
    }
    // The user scalar of the definition at the index (-1: none).
    void setUserScalarIndex(std::int32_t index) { setScalingSourceIndex(index); }
    // The raw value of a physical value through the linear scaling or the
    // function table, without rounding or clamping to the raw type (limits
    // of a description may lie beyond it). A zero factor gives NaN.
    double scaledToRaw(double physical) const;
    // The raw limits of the value.
    void setRawRange(double minimum, double maximum);
    const RangeValue& rawMinimum() const { return validMin_; }
    const RangeValue& rawMaximum() const { return validMax_; }
    // The widest raw values the value may take beyond its normal limits.
    void setExtendedRawRange(double minimum, double maximum);
    const RangeValue& extendedRawMinimum() const { return extendedMin_; }
    const RangeValue& extendedRawMaximum() const { return extendedMax_; }
    // The physical limits shown to the user (the view range).
    void setPhysicalMin(double value);
    void setPhysicalMax(double value);
    // Values are shown as physical values (on) or as raw digits in the
    // display base (off).
    bool physicalDisplay() const { return physicalDisplay_; }
    void setPhysicalDisplay(bool on) { physicalDisplay_ = on; }
    // Digits of the raw display.
    enum class DisplayBase : std::uint8_t
    {
        Decimal = 0,
        Hexadecimal = 1,
        Binary = 2,
    };
    DisplayBase displayBase() const { return displayBase_; }
    void setDisplayBase(DisplayBase base) { displayBase_ = base; }
    // Forgets every value derived from the conversion settings.
    void resetConversionCache() { resetCache(); }

    // The answers of the input kinds: the attributes "swt_in", "pwm_sel",
    // "a2d_in", "out_pin" read as booleans (empty: false); without the
    // attribute, whether the option filter of that kind of the calibration's
    // definition extension accepts the object (false, and asked again, while
    // there is no extension).
    bool isSwitchInput() const { return inputKind(0, "swt_in"); }
    bool isPwmSelector() const { return inputKind(1, "pwm_sel"); }
    bool isAnalogInput() const { return inputKind(2, "a2d_in"); }
    bool isOutputPin() const { return inputKind(3, "out_pin"); }

protected:
    // What a loaded record derives: a display mode outside 0-3 becomes 0,
    // the scaling source and enumeration are set again, the formatter, the
    // raw field and the caches rebuilt, the stored minimum and maximum
    // computed anew.
    void afterRecordLoaded();

    // The real of a raw before any rounding.
    Var convertToReal(const Var& raw, ICalibration* calibration);
    // The general read before rounding (the raw already in the raw type).
    Var unroundedReal(const Var& raw, int site, ICalibration* calibration);
    Var roundUnlessFloating(const Var& real, ICalibration* calibration) const;
    void limitedRawRange(Var& low, Var& high, ICalibration* calibration);
    bool inputKind(int which, const char* attributeName) const;
    // The calibration's pin names of the object's input kind (the first of
    // switch input, PWM selector, analogue input, output pin that it is);
    // null for other objects, without a calibration and for a calibration
    // whose pins nothing names.
    PinNames* pinNames(ICalibration* calibration) const;
    // The formatter's text of a real; a floating real of an object that is
    // not floating point is first made the smallest integer type that holds
    // the object's range for a hexadecimal or base-2 format, whose digits
    // would otherwise be those of the floating-point bits.
    korr::String formatWithFormatter(const Var& real, ICalibration* calibration);
    void rebuildFormatter();
    // The calibration's change count for the caches (-1 without one).
    static std::int64_t changeCountOf(ICalibration* calibration);

    Var m_;
    Var c_;
    Var d_;
    double mDouble_ = 1.0;
    double cDouble_ = 0.0;
    bool reciprocal_ = false;
    bool commCode_ = false;
    bool masked_ = false;
    bool floatingPoint_ = false;
    std::uint16_t displayMode_ = 0;
    std::int32_t scalingSourceIndex_ = -1;
    std::int32_t enumerationIndex_ = -1;
    FunctionTablePtr functionTable_;
    std::optional<BitString> bitString_;
    korr::String formatText_;
    std::optional<NumberFormat> formatter_;
    UnitsRecord units_;
    std::vector<Var> defaults_;
    RangeValue validMin_, validMax_, viewMin_, viewMax_;
    RangeValue extendedMin_, extendedMax_;
    bool physicalDisplay_ = true;
    DisplayBase displayBase_ = DisplayBase::Decimal;
    Var storedMinimum_, storedMaximum_;
    UserScalar* userScalar_ = nullptr;

private:
    friend struct ComTypeConversion;
    Converter readConverter_ = nullptr;
    Converter writeConverter_ = nullptr;
    std::uint32_t converterDrops_ = 0;
    bool writeThroughUserScalar_ = false;
    std::uint64_t maskedReadMask_ = 0;
    std::int64_t generationSeen_ = -1;
    // The user scalar the converters use (a weak reference).
    korr::GuardedPtr<MetaObject> scalarRef_;
    // That user scalar's appliesInDoubleStages, taken when it was bound.
    bool scalarInDoubleStages_ = false;
    // Binds scalarRef_ to a user scalar (or none); what it holds now.
    MetaObject* bindScalar(UserScalar* scalar);
    Var cachedMinimum_, cachedMaximum_;
    std::int64_t minimumChangeCount_ = -2;
    std::int64_t maximumChangeCount_ = -2;
    MetaObject* commCodeTarget_ = nullptr;
    // The loaded record said a function table follows.
    bool functionTableFollows_ = false;
    mutable std::int8_t inputKinds_[4] = {-1, -1, -1, -1};
};

} // namespace vellora
