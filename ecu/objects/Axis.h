#pragma once
// vellora::Axis: the axis of a table, map, data stream or parameter table:
// its breakpoints and the input channel whose live value selects the
// current cell. The breakpoints are computed (start + i x step, the start
// and step fixed or taken from options), listed explicitly, or the values
// of another table (an indirect axis). The indirect table and the input
// channel can be chosen at run time by an option whose enumeration names
// them. An axis is owned by its object, not an item of the definition; it
// answers the object-model queries like a one-dimensional object whose
// element i is breakpoint i.
//
// The kind word: with bit 12 (0x1000) set, flags: 0x100 count from an
// option, 0x200 start from an option, 0x400 step from an option, 0x800
// indirect. Otherwise a code: 0 fixed start and step, 1 start and step from
// options, 2 indirect, 3 explicit values. Options, the indirect-table and
// the indirect-channel options are value objects of the definition by
// their index (IndexKind::ValueObject); the channel is a parameter, the
// indirect table a table.
//
// On an indirect axis whose table exists, the value queries are answered
// by that table. Absent options, tables and channels make the queries fall
// back; none of them throws. Setting a fixed start or step on an axis whose
// start or step comes from an option throws korr::Exception. Main thread
// only.
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/VdfItem.h"

#include <functional>
#include <optional>
#include <vector>

namespace vellora {

class NumberFormat;
class VdfArchive;

// The display format of an axis, deep-copied with it.
class FormaterMixin
{
public:
    FormaterMixin();
    FormaterMixin(const FormaterMixin& other);
    FormaterMixin& operator=(const FormaterMixin& other);
    virtual ~FormaterMixin();

    NumberFormat* formatter() const { return formatter_.get(); }

protected:
    std::unique_ptr<NumberFormat> formatter_;
};

// What an axis rebuilds on demand.
struct AxisLazyData
{
    korr::String label;
    // The last value of the indirect-channel option and the channel it chose.
    Var channelSelectionValue;
    Parameter* channelSelection = nullptr;
    // The last value of the indirect-table option and the table it chose.
    Var tableSelectionValue;
    Table* tableSelection = nullptr;
};

class Axis : public MetaObject, public FormaterMixin, protected AxisLazyData
{
public:
    static constexpr std::int32_t kFlagForm = 0x1000;
    static constexpr std::int32_t kCountFromOption = 0x100;
    static constexpr std::int32_t kStartFromOption = 0x200;
    static constexpr std::int32_t kStepFromOption = 0x400;
    static constexpr std::int32_t kIndirect = 0x800;
    static constexpr std::int32_t kCodeFixed = 0;
    static constexpr std::int32_t kCodeOptions = 1;
    static constexpr std::int32_t kCodeIndirect = 2;
    static constexpr std::int32_t kCodeExplicit = 3;

    Axis() = default;
    explicit Axis(Vdf* vdf) : vdf_(vdf) {}
    Axis(const Axis&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<Axis, MetaObject>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override { return std::make_unique<Axis>(*this); }
    Axis* asAxis() override { return this; }

    // DisplayName the label, Name name(), ChannelName the channel's display
    // name; others empty.
    korr::String text(TextKind kind) const override;
    int axisCount(ICalibration* calibration = nullptr) const override { return 1; }
    int siteCount(ICalibration* calibration = nullptr) const override;
    bool isWritable(ICalibration* calibration = nullptr) const override;
    MetaObject* axis(int index, ICalibration* calibration = nullptr) const override
    {
        return const_cast<Axis*>(this);
    }
    Var getRaw(int element, std::uint8_t* status, ICalibration* calibration = nullptr) override;
    Var peekRaw(int element, ICalibration* calibration = nullptr) override;
    bool setRaw(const Var& raw, int element, ICalibration* calibration = nullptr) override;
    // The bytes setRaw stores: an indirect axis's in its table (the
    // element's), a computed one's in its start option (breakpoint 0) or
    // step option (any other); refused without that table or option.
    EncodedWrite encodeElement(const Var& raw, int element,
                               ICalibration* calibration = nullptr) const override;
    Var adjustRaw(const Var& raw, double amount) override;
    // Without a site: as at site 0.
    Var realFromRaw(const Var& raw, ICalibration* calibration = nullptr) override
    {
        return realFromRawAt(raw, 0, calibration);
    }
    Var rawFromReal(const Var& real, ICalibration* calibration = nullptr) override
    {
        return rawFromRealAt(real, 0, calibration);
    }
    korr::String rawToText(const Var& raw, ICalibration* calibration = nullptr) override;
    Var textToRaw(const korr::String& text, bool& ok, ICalibration* calibration = nullptr) override;
    // The raw value of breakpoint `site` for a text, as setText reads it: a
    // real value for the site's own scaling, or the indirect table's text.
    Var textToRawAt(const korr::String& text, bool& ok, int site,
                    ICalibration* calibration = nullptr);
    void rawRange(Var& minimum, Var& maximum, ICalibration* calibration = nullptr) override
    {
        rawRangeAt(minimum, maximum, 0, calibration);
    }
    void realRange(Var& minimum, Var& maximum, int flag,
                   ICalibration* calibration = nullptr) override
    {
        realRangeAt(minimum, maximum, 0, calibration);
    }
    Var getReal(int element, ICalibration* calibration = nullptr) override;
    bool setReal(const Var& real, int element, ICalibration* calibration = nullptr) override;
    korr::String getText(int element, ICalibration* calibration = nullptr) override;
    bool setText(const korr::String& text, int element,
                 ICalibration* calibration = nullptr) override;
    korr::String formatReal(const Var& real, ICalibration* calibration = nullptr) override;
    int decimals(ICalibration* calibration = nullptr) override;
    korr::String describeRange(ICalibration* calibration = nullptr) override;
    bool isFloatingPoint(ICalibration* calibration = nullptr) const override;
    korr::String displayName(ICalibration* calibration = nullptr) override;
    int dependencyCount() const override { return 7; }
    // 0 the indirect table (indirect axis) or the channel, 1 the user
    // scalar, 2 the count option, 3 the start option, 4 the step option,
    // 5 the indirect-channel option, 6 the indirect-table option.
    MetaObject* getDependency(int index, ICalibration* calibration = nullptr) const override;
    EcuDataRef address(int element = -1, ICalibration* calibration = nullptr) const override;
    // Flag 0: the channel.
    MetaObject* axisSource(int index, ICalibration* calibration = nullptr) const override;
    const UnitsRecord& unitsRecord(ICalibration* calibration = nullptr) const override;
    const UnitsRecord& ownUnitsRecord() const override { return units_; }
    std::uint32_t rawType(ICalibration* calibration = nullptr) const override;
    std::uint32_t realType() const override;
    Vdf* vdf() const override { return vdf_; }
    ICalibration* calibration() const override;
    UserScalar* scalingSource(ICalibration* calibration = nullptr) const override;
    bool isInRegionA() const override;
    bool hasVariableAxis(ICalibration* calibration = nullptr) const override;
    korr::String name() const override { return name_; }
    void setName(const korr::String& text) override { name_ = text; }

    // ---- Conversions at a site ----
    Var realFromRawAt(const Var& raw, int site, ICalibration* calibration = nullptr);
    Var rawFromRealAt(const Var& real, int site, ICalibration* calibration = nullptr);
    void rawRangeAt(Var& minimum, Var& maximum, int site, ICalibration* calibration = nullptr);
    void realRangeAt(Var& minimum, Var& maximum, int site, ICalibration* calibration = nullptr);
    // Breakpoint i of a computed axis in engineering units.
    Var breakpoint(int site, ICalibration* calibration = nullptr);

    // ---- Position of a value among the breakpoints ----
    // The breakpoint nearest to a value (engineering units) and the signed
    // distance from it, in units of the interval towards the neighbour on
    // that side: 0 on the breakpoint, +0.5 half-way to the next one.
    struct Position
    {
        int index = 0;
        double fraction = 0.0;
    };
    // A computed axis: x = (value - start) / step; below -0.25 index 0 and
    // -0.25, above count - 0.75 the last index and +0.25, else the nearest
    // whole number (halves away from zero) and the rest. Breakpoints of an
    // object (an indirect axis's table) or listed explicitly, expected in
    // ascending order: the nearest one and a fraction within -0.5..+0.5,
    // the intervals beyond either end taken as wide as the one inside it
    // (so a value half an interval or more beyond the end gives -0.5 at
    // index 0 or +0.5 at the last); a zero-width interval gives 0 within
    // 1e-6 and -0.5 or +0.5 beyond. Nothing for an axis without
    // breakpoints, an indirect axis without its table, a computed step of
    // 0 (a step option's value) and a NaN value or breakpoint.
    std::optional<Position> positionOf(const Var& value, ICalibration* calibration = nullptr);

    // ---- Fields ----
    void setVdf(Vdf* vdf);
    std::int32_t count() const { return count_; }
    void setCount(std::int32_t count) { count_ = count; }
    // The largest count the axis can take: the larger of the count and the
    // bound (an indirect axis: its table's axis maximum; a count option: the
    // stored maximum).
    std::int32_t maximumCount() const;
    std::int32_t storedMaximumCount() const { return maximumCount_; }
    void setMaximumCount(std::int32_t count) { maximumCount_ = count; }
    // The count a static layout fixes (0: none): the stored maximum.
    std::uint32_t fixedCount() const { return std::uint32_t(std::max(maximumCount_, 0)); }
    void setFixedCount(std::uint32_t count) { maximumCount_ = std::int32_t(count); }
    std::int32_t kind() const { return kind_; }
    void setKind(std::int32_t kind);
    // The fixed start and step (as stored).
    double start() const { return start_; }
    double step() const { return step_; }
    void setStartAndStep(double start, double step)
    {
        start_ = start;
        step_ = step;
    }
    // Throw korr::Exception when the start (step) comes from an option.
    void setFixedStart(const Var& value);
    void setFixedStep(const Var& value);
    // The option indexes of a start, step or count taken from options.
    std::int32_t startOptionIndex() const { return startIndex_; }
    std::int32_t stepOptionIndex() const { return stepIndex_; }
    void setStartOptionIndex(std::int32_t index) { startIndex_ = index; }
    void setStepOptionIndex(std::int32_t index) { stepIndex_ = index; }
    // Plain axis: the input parameter; indirect axis: the indirect table.
    std::int32_t channelIndex() const { return channel_; }
    void setChannelIndex(std::int32_t index);
    std::int32_t userScalarIndex() const { return userScalar_; }
    void setUserScalarIndex(std::int32_t index) { userScalar_ = index; }
    void setUnits(const UnitsRecord& units) { units_ = units; }
    std::int32_t indirectChannelOption() const { return indirectChannelOption_; }
    // Forgets the cached channel.
    void setIndirectChannelOption(std::int32_t index);
    std::int32_t indirectTableOption() const { return indirectTableOption_; }
    void setIndirectTableOption(std::int32_t index);
    const korr::String& formatString() const { return formatString_; }
    // Rebuilds the formatter when the text differs (none for an empty one).
    void setFormatString(const korr::String& text);
    const std::vector<Var>& explicitValues() const { return values_; }
    // Count and maximum become the list's length, the kind 3.
    void setExplicitValues(std::vector<Var> values);

    bool countFromOption() const { return (kind_ & kFlagForm) && (kind_ & kCountFromOption); }
    bool startFromOption() const
    {
        return (kind_ & kFlagForm) ? (kind_ & kStartFromOption) != 0 : kind_ == kCodeOptions;
    }
    bool stepFromOption() const
    {
        return (kind_ & kFlagForm) ? (kind_ & kStepFromOption) != 0 : kind_ == kCodeOptions;
    }
    bool isIndirect() const
    {
        return (kind_ & kFlagForm) ? (kind_ & kIndirect) != 0 : kind_ == kCodeIndirect;
    }
    bool isExplicit() const { return !(kind_ & kFlagForm) && kind_ == kCodeExplicit; }

    // ---- Related objects (each may be null) ----
    ComType* countOption() const;
    ComType* startOption() const;
    ComType* stepOption() const;
    // The table chosen by the indirect-table option, else the table at the
    // channel index; null for a plain axis, and for a table whose indirect
    // axes lead back to this axis or on for more than 64 tables.
    Table* indirectTable(ICalibration* calibration = nullptr) const;
    static constexpr int kMaxIndirection = 64;
    // Every table an indirect axis can take its values from, whatever the
    // option values: the table at the channel index, or with an
    // indirect-table option each table its enumeration names. Nothing for a
    // plain axis.
    void forEachSourceTable(const std::function<void(Table&)>& visit) const;
    // The channel chosen by the indirect-channel option, else the indirect
    // table's own axis channel, else the parameter at the channel index.
    Parameter* channel(ICalibration* calibration = nullptr) const;
    // The input parameter, or null (the channel).
    MetaObject* source() const;

    // ---- The names description imports use ----
    static constexpr std::int32_t kNumbered = kCodeFixed;
    static constexpr std::int32_t kReference = kCodeIndirect;
    static constexpr std::int32_t kList = kCodeExplicit;
    void setStart(double start) { start_ = start; }
    void setStep(double step) { step_ = step; }
    // An explicit axis of these values, and its values as doubles.
    void setValues(const std::vector<double>& values);
    std::vector<double> values() const;
    // The table an indirect axis takes its values from (-1: none).
    std::int32_t sourceIndex() const { return isIndirect() ? channel_ : -1; }
    void setSource(std::int32_t tableIndex) { setChannelIndex(tableIndex < 0 ? -1 : tableIndex); }
    const korr::String& displayFormat() const { return formatString_; }
    void setDisplayFormat(const korr::String& format) { setFormatString(format); }
    // Counts changes of the format, so that views recompute their texts.
    std::uint32_t displayRevision() const { return formatRevision_; }

    // ---- Renumbering ----
    void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex);
    void renumberChannel(std::int32_t oldIndex, std::int32_t newIndex)
    {
        renumber(IndexKind::Parameter, oldIndex, newIndex);
    }

    // ---- Records (FORMAT.md) ----
    // The current-form record.
    void serializeCurrent(VdfArchive& ar);
    // The versioned record: count and kind as u16 (`tableForm`) or i32.
    void serializeVersioned(VdfArchive& ar, bool tableForm);
    // The current record's breakpoints of an explicit axis: u32 count, then
    // each as a double.
    void transferExplicitValues(VdfArchive& ar);
    void reportExplicitValuesLost(VdfArchive& ar) const;
    // Start and step as singles, an option index held in a single (the
    // kind, read before, decides which); both record forms before V4.00.
    void serializeStartAndStepSingles(VdfArchive& ar);
    // The saving reports of what an older file loses.
    void reportVersionRules(VdfArchive& ar) const;

private:
    // The source tables may differ: the definition forgets which tables
    // axes read from.
    void sourcesChanged();
    // The indirect table when the axis is indirect and it exists.
    Table* delegate(ICalibration* calibration) const;
    // The table the option or the channel index names, unchecked.
    Table* selectIndirectTable(ICalibration* calibration) const;
    UserScalar* ownUserScalar() const;
    bool userScalarScales() const;
    Var applyScalar(const Var& value, int site, ICalibration* calibration) const;
    Var applyScalarInverse(const Var& value, int site, ICalibration* calibration) const;
    Var optionValue(ComType* option, ICalibration* calibration) const;
    Var startValue(ICalibration* calibration) const;
    Var stepValue(ICalibration* calibration) const;
    // The value converted to the smallest integer type holding the range.
    Var toRangeIntegerType(const Var& real, ICalibration* calibration);
    // The position of v among n breakpoints, breakpoint i read by `at` as
    // the search needs it.
    static std::optional<Position> positionAmong(double v, int n,
                                                 const std::function<double(int)>& at);

    korr::String name_;
    Vdf* vdf_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t maximumCount_ = 0;
    std::int32_t kind_ = 0;
    double start_ = 0.0;
    double step_ = 1.0;
    std::int32_t startIndex_ = -1;
    std::int32_t stepIndex_ = -1;
    std::int32_t channel_ = -1;
    std::int32_t userScalar_ = -1;
    UnitsRecord units_;
    std::int32_t indirectChannelOption_ = -1;
    std::int32_t indirectTableOption_ = -1;
    korr::String formatString_;
    std::uint32_t formatRevision_ = 0;
    std::vector<Var> values_;
};

} // namespace vellora
