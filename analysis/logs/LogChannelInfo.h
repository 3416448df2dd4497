#pragma once
// The description of one channel of a log, or of one raw stream of a log
// file, as the analysis side sees it: its name, where its raw value comes
// from and how the raw bytes become a number, its rate and sample count,
// units and display range, display settings and adjustments (filter,
// declick, offset) and its sensor information.
//
// Descriptions form a graph. Each may have a source (the stream or channel
// it is derived from) and owns a list of outputs (the descriptions derived
// from it). A description is always held by a shared pointer (create and
// the clone operations make them); it hands out shared references to itself
// and observes its source through a weak reference, so that only the output
// lists own: destroying a description first detaches its outputs from it. A
// description whose source was freed has no source.
//
// The graph is built by code, and every walk along it is bounded: the walks
// along the source chain stop where the chain comes back to a description
// it has met (rootSource stops silently, isDerivedFrom raises
// korr::InternalException "Cyclic channel source graph detected."), and an
// output list never takes a description from which its owner is derived.
//
// A stream description reads the XML form of a PC log channel (the element
// "channel" with its "output" children); values that do not read raise the
// archive's exception.
//
// Descriptions carry no lock: they are built under the owning data source's
// write lock and only read afterwards, except for the cached decimal
// places, which any thread may fill.
#include "analysis/logs/Formatter.h"
#include "analysis/logs/LogChannelEnums.h"
#include "analysis/logs/LogRate.h"
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/RawDataType.h"
#include "analysis/logs/SampleBlock.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/TypedNumber.h"
#include "core/foundation/values/Uuid.h"
#include "core/units/UnitRef.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace korr {
class Archive;
}

namespace lumo {

class LogChannelInfo;
using LogChannelInfoPtr = std::shared_ptr<LogChannelInfo>;

// Asked for a description's source in place of its weak source pointer
// while it is set (a data source whose channels are linked after loading).
// The description does not own it.
class LogChannelSourceProvider
{
public:
    virtual LogChannelInfoPtr sourceOf(const LogChannelInfo& description) const = 0;

protected:
    ~LogChannelSourceProvider() = default;
};

// The raw field of a description, copied and inherited as one unit: the raw
// type (a value type code, or 0x8000 + n for a record field of n bytes), the
// raw width (byteCount), the byte selector (swizzle), the bit mask, bit
// shift, bit start and bit length (0: the whole raw width), the packed width
// byte (byteMask: when set the field counts as 8 bytes wide), the byte order
// and the arithmetic; and the field's byte offset in a record and its length
// (0: (bit length + 7) / 8).
struct LogChannelRawField : RawDataType
{
    LogChannelRawField()
    {
        raw_type = 2;
        byteCount = 2;
    }

    // The width a derived field reads from this one: 8 with a packed width
    // byte, else the raw width.
    std::int32_t fieldWidth() const { return byteMask != 0 ? 8 : byteCount; }
    // The raw width of a raw type code: code & 15 below 0x8000, code - 0x8000
    // from there up.
    static std::int32_t widthOfType(std::int32_t code);
    // Sets the raw type and the raw width that follows from it.
    void setRawType(std::int32_t code);

    std::uint16_t fieldOffset = 0;
    std::uint8_t fieldLength = 0;
};

// What a logger source carries for its logger's decoders: the packed rate
// code of the source, the rate code of its rate item, the rate item's two
// scale words, its 16-bit word and its size byte, and two further values.
struct LoggerSourceDetails
{
    std::uint32_t rateCode = 0;
    std::uint32_t rateItemCode = 0;
    std::uint32_t rateScale = 0;
    std::uint32_t rateScale2 = 0;
    std::uint32_t value6065 = 0;
    std::uint16_t rateItemWord = 0;
    std::uint8_t rateItemSize = 0;
    std::uint32_t value1090 = 0;
};

// The plain fields of a description, copied with it; most are set by the
// log data sources as they read their files.
struct LogChannelInfoFields
{
    // Flag bits.
    static constexpr std::uint32_t kDirectStreamView = 1u << 0;
    static constexpr std::uint32_t kMathChannel = 1u << 1;
    static constexpr std::uint32_t kAdjustment = 1u << 2;
    // The channel under which the views see another channel (a proxy).
    static constexpr std::uint32_t kProxy = 1u << 3;
    // One of the channels every log has (time, lap time, lap).
    static constexpr std::uint32_t kInternal = 1u << 4;
    static constexpr std::uint32_t kSigned = 1u << 7;
    // Samples stored most significant byte first (logger sources).
    static constexpr std::uint32_t kMostSignificantFirst = 1u << 8;
    // Where a logger source's rate comes from: its own rate values, rate
    // item 240, rate item 259. Asked through the root source.
    static constexpr std::uint32_t kLoggerRateOwn = 1u << 9;
    static constexpr std::uint32_t kLoggerRateItem = 1u << 10;
    static constexpr std::uint32_t kLoggerRateItem2 = 1u << 11;
    // Channel groups of logger sources.
    static constexpr std::uint32_t kChannelGroup = 1u << 12;
    static constexpr std::uint32_t kChannelGroup2 = 1u << 13;
    static constexpr std::uint32_t kShown = 1u << 14;
    // Statistics were asked for once.
    static constexpr std::uint32_t kStatisticsRequested = 1u << 15;
    static constexpr std::uint32_t kEnabled = 1u << 16;
    // Math channels may be built on the channel (its log's maths are
    // allowed).
    static constexpr std::uint32_t kMathsAllowed = 1u << 17;
    // The channel is the distance channel of its log.
    static constexpr std::uint32_t kDistanceSource = 1u << 18;
    static constexpr std::uint32_t kAutoRange = 1u << 20;
    static constexpr std::uint32_t kResample = 1u << 21;
    // The field layout reads the raw field and yields a double.
    static constexpr std::uint32_t kValueField = 1u << 22;
    // The value is shown as "***".
    static constexpr std::uint32_t kHiddenValue = 1u << 23;
    // Two bits kept in step with the channel list of the analysis views.
    static constexpr std::uint32_t kListFlagFirst = 1u << 24;
    static constexpr std::uint32_t kListFlagSecond = 1u << 25;
    // Bits 14, 16, 17, 20, 22, 24 and 25.
    static constexpr std::uint32_t kDefaultFlags =
        kShown | kEnabled | kMathsAllowed | kAutoRange | kValueField | (1u << 24) | (1u << 25);
    // The bits a copy takes: 0 to 25.
    static constexpr std::uint32_t kCopiedFlags = 0x03FFFFFF;

    korr::String name;
    LogChannelRawField rawField;
    std::uint64_t cacheTime = 0;  // Windows file time
    std::uint16_t outputWord = 1; // stored with logger outputs
    std::uint32_t sourceKind = 0; // kind of a logger source
    std::int32_t loggerWord = -1; // value 1029 of a logger source
    std::uint32_t flags = kDefaultFlags;
    std::uint8_t flagByte = 0; // value 1083 of a logger source
    LCInterpolation interpolation = LCInterpolation::Hold;
    LCInterpolation interpolate = LCInterpolation::Hold;
    std::uint8_t addressByte = 0; // value 1010 of a logger channel
    std::uint32_t address = 0;
    std::uint32_t size = 1;
    std::uint16_t comcode = 0;
    std::uint32_t comcode32 = 0;
    std::uint16_t comcodeWord = 0; // value 8005 of a logger source
    korr::String canSpec;
    korr::String comment;
    korr::String errorText; // why the channel's data cannot be read
    korr::String baseChannel;
    LogChannelFilterType filterType = LogChannelFilterType::None;
    LogChannelDeclickType declickType = LogChannelDeclickType::None;
    korr::TypedNumber offset;
    double filterLowHz = 10.0;
    double filterHighHz = 100.0;
    std::uint32_t filterTaps = 51;
    korr::TypedNumber declickThreshold;
    std::uint32_t declickMaxWidth = 2;
    std::int16_t proxyIndex = -1; // negative: no proxy channel
    LoggerSourceDetails loggerDetails;
    std::int32_t streamIndex = -1; // the raw stream's position in its file
    korr::String script;
    double resampleMs = 1.0;
    double storedMinimum = 0.0; // the display range as stored
    double storedMaximum = 0.0;
    // The computed statistics range (A) and the automatic range (B) of the
    // channel's values; a pair whose first value is not below the second
    // is no range.
    std::pair<double, double> autoRangeA{0.0, 0.0};
    std::pair<double, double> autoRangeB{0.0, 0.0};
    // The rest of the computed statistics: mean, population standard
    // deviation and the decimal places the values need (-1: more than 7 or
    // not known), and the stamp of data derived from them (-1: none).
    double statisticsMean = 0.0;
    double statisticsDeviation = 0.0;
    std::int32_t statisticsDecimals = -1;
    std::int64_t derivedStamp = -1;
    double spareDouble = 0.0;
    // Step of one raw count in native units; not positive: not given.
    double resolution = -1.0;
    // Caps the computed decimal places; -1: no cap.
    std::int32_t decimalPlacesField = -1;
    // Kept by the STF data source: item index, bookmark and one more.
    std::int32_t cachedItemIndex = -1;
    std::int32_t cachedBookmark = -1;
    std::int32_t cachedIndex = -1;
    std::uint32_t spareWord = 0;

    // ---- Logger setup inputs ----
    // On the inputs of a logger setup bits 9 to 13 of the flag word say what
    // the input is: its source id is a CAN identifier (the store keeps it in
    // register form, see kLoggerRateOwn), it is requested over XCP or over
    // CCP, and the two input-group marks (kChannelGroup, kChannelGroup2).
    static constexpr std::uint32_t kCanInput = kLoggerRateOwn;
    static constexpr std::uint32_t kXcpInput = kLoggerRateItem;
    static constexpr std::uint32_t kCcpInput = kLoggerRateItem2;
    // `sourceKind` is the input's kind: 0 to 9, 252 an ECU log code, 253.
    // For a CAN input the 11- or 29-bit CAN identifier (bit 29: extended),
    // otherwise the input's source code (1 analogue and temperature, 9 speed
    // and distance, 5 serial, 3 internal).
    std::uint32_t sourceId = 0;
    std::uint32_t internalIndex = 0;
    std::uint8_t groupOffset = 0;
    // The logger stores one byte per sample of the input.
    bool singleByte = false;
    // The CAN bus of a CAN, XCP or CCP input: 0 or 1.
    std::uint8_t busIndex = 0;
    // XCP and CCP inputs: the master's CAN identifier and the XCP event.
    std::uint32_t masterCanId = 0;
    std::uint16_t event = 0;
    // ECU logger setups: the log code's index (-1: none), the value type
    // (1, 2 or 3) and the value's place in the log code's word.
    std::int32_t logCodeIndex = -1;
    std::uint8_t valueType = 0;
    std::int32_t bitOffset = 0;
    std::uint32_t bitWidth = 0;
    std::uint64_t bitMask = 0;
    // How a logged channel shows its value (1 the default).
    std::uint16_t displayCode = 1;
};

class LogChannelInfo : public std::enable_shared_from_this<LogChannelInfo>,
                       public LogChannelInfoFields
{
    struct Token
    {
        explicit Token() = default;
    };

public:
    // ---- Construction and copies (every one a new shared description) ----

    // Every field at its default, with a new identity and the current time
    // as its cache time.
    static LogChannelInfoPtr create();
    // A new description that adopts `source` (adoptSource).
    static LogChannelInfoPtr createFrom(const LogChannelInfoPtr& source);

    // Copies keep every field (the identity and the source among them) but
    // start without outputs, with the cached indices and the cached decimal
    // places at -1. cloneDeep also deep-copies the outputs, each with the new
    // copy as its source, and clones the sensor information;
    // cloneWithoutSensor has none; cloneWithSensor a clone of it (none when
    // there is none).
    LogChannelInfoPtr cloneDeep() const;
    LogChannelInfoPtr cloneWithoutSensor() const;
    LogChannelInfoPtr cloneWithSensor() const;

    explicit LogChannelInfo(Token);
    LogChannelInfo(Token, const LogChannelInfo& other);
    LogChannelInfo(const LogChannelInfo&) = delete;
    LogChannelInfo& operator=(const LogChannelInfo&) = delete;
    // Takes every field of the other as a copy does (the identity and the
    // source among them, and a clone of its sensor) while staying the same
    // object, with its own outputs and cached indices.
    void assignContents(const LogChannelInfo& other);
    // Detaches every output (source and source provider cleared) first.
    ~LogChannelInfo();

    // ---- Source graph ----

    // The provider's answer while one is set, else the weak source locked.
    LogChannelInfoPtr source() const;
    void setSource(const LogChannelInfoPtr& source);
    const LogChannelSourceProvider* sourceProvider() const { return sourceProvider_; }
    void setSourceProvider(const LogChannelSourceProvider* provider) { sourceProvider_ = provider; }
    // Nothing for none, this description or one of its outputs at any
    // depth; otherwise setSource, then copyRawFromSource.
    void adoptSource(const LogChannelInfoPtr& source);
    // Whether the description is one of the outputs, at any depth.
    bool hasDescendant(const LogChannelInfo& description) const;
    // The end of the source chain: none without a source; this description
    // when the chain comes back to it; else the last description reached
    // before the chain ends or repeats.
    LogChannelInfoPtr rootSource() const;
    // Whether `other` lies on the source chain; korr::InternalException
    // "Cyclic channel source graph detected." when the chain repeats first.
    bool isDerivedFrom(const LogChannelInfo& other) const;
    // A math channel on the source chain; the first one.
    bool hasMathSource() const;
    LogChannelInfoPtr nearestMathSource() const;

    const std::vector<LogChannelInfoPtr>& outputs() const { return outputs_; }
    // Appends an output; false, leaving the list, for none, this description
    // or one that holds this one among its outputs at any depth (the list
    // would own its owner).
    bool appendOutput(const LogChannelInfoPtr& output);
    void clearOutputs() { outputs_.clear(); }

    std::uint64_t sampleCount() const { return sampleCount_; }
    // The sample count of the description and of all its outputs.
    void setSampleCount(std::uint64_t count);
    // Takes the other's sample count, raw type and raw width.
    void copyRawFrom(const LogChannelInfo& other);
    void copyRawFromSource();

    // ---- Rate and raw format ----

    // The own rate for a math channel or without a source, else the
    // source's.
    LogRate rate() const;
    void setRate(const LogRate& rate) { rate_ = rate; }
    // The rate the description holds itself, whatever its source's is.
    const LogRate& ownRate() const { return rate_; }
    // Kind 255 as stored: the times come from elsewhere.
    bool isUnknownRate() const;
    bool isFixedRate() const { return rate().kind == LogRate::Fixed; }
    // Kind 253 yes, 255 no, otherwise whether there is at most one sample.
    bool isVariableRate() const;
    korr::String rateText() const { return rate().rateText(); }

    // The sensor's raw width when it has one, else the root source's, else
    // the own one.
    std::int32_t rawWidth() const;
    // Fills the layout the sample cursor reads this description's values
    // with: the source's layout first, then this description's bit count,
    // arithmetic, value and result types, record geometry and field step.
    void buildFieldLayout(FieldLayout& layout) const;
    // Decodes the block's samples into its decoded values: the description
    // that reads its stream (a math channel, one without a source, or one
    // whose source is a direct stream view) through its sensor, or the
    // block's own bulk decoding; each description above it then converts
    // them through its sensor. A PC log output's sensor converts the
    // stream's decoded values instead of reading the bytes.
    void decodeBlock(SampleBlock& block) const;
    // A raw value of the stream as a 64-bit integer through the sensor
    // (type 136), left as it is without one; from the nearest description
    // whose source has no sensor.
    korr::TypedNumber decodeRawValue(const korr::TypedNumber& value) const;
    // A raw value of the stream to the physical value of this description.
    korr::TypedNumber toPhysicalValue(const korr::TypedNumber& value) const;
    // A physical value back to the raw value of the root stream.
    korr::TypedNumber toRawValue(const korr::TypedNumber& value) const;

    // Bits 9, 10 and 11 of the root source's flags (the own without one).
    bool loggerFlag9() const { return rootFlags() & kLoggerRateOwn; }
    bool loggerFlag10() const { return rootFlags() & kLoggerRateItem; }
    bool loggerFlag11() const { return rootFlags() & kLoggerRateItem2; }
    // Whether the logger source is a beacon of logger type `loggerType`,
    // asked of the root source when there is one.
    bool isBeaconSource(std::int32_t loggerType) const;

    // ---- Sensor information ----

    const korr::RCPtr<LogSensorInfo>& sensor() const { return sensor_; }
    // Stores it, then recomputes the direct stream view flag of this
    // description and of each output.
    void setSensor(const korr::RCPtr<LogSensorInfo>& sensor);
    void ensureSensor();
    // The display range becomes the sensor's range, ordered.
    void adoptSensorRange();

    // ---- Display ----

    const korr::units::UnitRef& nativeUnit() const { return nativeUnit_; }
    const korr::units::UnitRef& chosenUnit() const { return chosenUnit_; }
    const korr::units::UnitRef& displayUnit() const { return displayUnit_; }
    // False when unchanged.
    bool setChosenUnit(const korr::units::UnitRef& unit);
    // False when the chosen unit is empty and the unit is the native one;
    // otherwise clears the chosen unit and takes the unit ("unitless:" as
    // none).
    bool setNativeUnit(const korr::units::UnitRef& unit);
    // False when unit, gain and offset are the current ones; otherwise also
    // forgets the cached decimal places.
    bool setDisplayUnit(const korr::units::UnitRef& unit, double gain, double offset);
    // The chosen unit when set, else the native one.
    const korr::units::UnitRef& unitForValues() const;
    // The display unit when set, else unitForValues.
    const korr::units::UnitRef& unitForDisplay() const;
    double displayGain() const { return displayGain_; }
    double displayOffset() const { return displayOffset_; }

    // The sensor's range when it has two different bounds; for a math
    // channel the automatic range; otherwise the raw type's range, through
    // the sensor's conversion or the range of its lookup table.
    double lowerLimit() const;
    double upperLimit() const;
    // The automatic range with automatic range set, else the stored one.
    double displayMinimum() const;
    double displayMaximum() const;
    // The same as doubles of type 72.
    korr::TypedNumber lowerLimitValue() const
    {
        return korr::TypedNumber::fromDouble(lowerLimit());
    }
    korr::TypedNumber upperLimitValue() const
    {
        return korr::TypedNumber::fromDouble(upperLimit());
    }
    korr::TypedNumber displayMinimumValue() const
    {
        return korr::TypedNumber::fromDouble(displayMinimum());
    }
    korr::TypedNumber displayMaximumValue() const
    {
        return korr::TypedNumber::fromDouble(displayMaximum());
    }
    // Range B when its minimum is below its maximum, else range A when so,
    // else the stored display bound.
    double automaticMinimum() const;
    double automaticMaximum() const;

    // The decimal places values show with, computed once (until the display
    // unit changes): from the resolution as a step in display units, from
    // the step of one raw count, or from the display range; capped by the
    // decimal places field when that is set.
    std::int32_t decimalPlaces() const;

    // Integers as integers, floating values in fixed notation with
    // `decimals` decimals, infinities and NaN as "inf", "-inf" and "nan".
    korr::String valueText(const korr::TypedNumber& value, int decimals) const;
    // The same with "+" before a floating value not below 0 and before an
    // integer above 0.
    korr::String signedValueText(const korr::TypedNumber& value, int decimals) const;
    // The formatter's text of the value; false without a formatter (sensor
    // information has no value texts of its own yet).
    bool enumerationText(const korr::TypedNumber& value, korr::String& text) const;
    // A formatter, or a sensor whose values have texts of their own (unit
    // quantity, user scalar or lookup table).
    bool hasValueTexts() const;
    // "***" for a hidden value, else the raw type's name and description.
    korr::String maskedValueText() const;

    const korr::String& formatString() const { return formatString_; }
    // Rebuilds the formatter: a user formatter of a text that is not empty.
    void setFormatString(const korr::String& text);
    const FormatterPtr& formatter() const { return formatter_; }
    // Installs a formatter that no format text describes (the time and lap
    // formatters); the format text is emptied.
    void setFormatter(FormatterPtr formatter);

    // ---- Persistence ----

    // The stream description of a PC log channel: empties the outputs, sets
    // the direct stream view flag and the unset rate (255, 1/1), reads the
    // element "channel" ("src_name", "address", "size", "comcode",
    // "comcode32", "signed", "units" as a unit script id, "raw_type" when not
    // 0) and makes one output per "output" child, in document order, read by
    // serializeOutputWithSensor.
    void readChannelXml(const korr::String& text);
    // One "output" element (entered by the caller), both directions:
    // "name", "signed", "raw_type", "bitmask", "bitshift", "bitstart",
    // "bitlength", "endian", "arithmetic", "swizzle", "min", "max" (loading
    // orders them), "unit", "unit_quantity", "interpolate", "format_str",
    // "canspec", and the element "comment". Loading sets the unset rate,
    // derives the raw width, takes the interpolation and rebuilds the
    // formatter.
    void serializeOutput(korr::Archive& archive);
    // serializeOutput, then the sensor information from the same element: a
    // new one when loading (its range, when it has two bounds, becomes the
    // display range), the existing one when saving.
    void serializeOutputWithSensor(korr::Archive& archive);
    // The display settings and adjustments as attributes of the current
    // element, both directions: "enabled", "auto_range", "minimum",
    // "maximum" (loading orders them), "resample", "resample_ms",
    // "cache_time", "script", "canspec", "comment", "is_adjustment"; an
    // adjustment adds the element "adjustment" with "base", "filter",
    // "declick", "offset_t", "offset", "filter_hz1", "filter_hz2",
    // "filter_taps", "declick_thold_t", "declick_thold" and
    // "declick_max_width".
    void serializeSettings(korr::Archive& archive);
    // The GOST R 34.11-94 digest of the settings' XML text (as UTF-16 code
    // units), as text: equal settings give equal digests.
    korr::String settingsDigest() const;
    // Takes the other's units and display conversion, name, script, flags
    // 16, 20 and 21, display range, resample interval, cache time,
    // interpolation, format string, raw field and adjustment settings.
    void copySettingsFrom(const LogChannelInfo& other);

    const korr::Uuid& identity() const { return identity_; }
    void setIdentity(const korr::Uuid& identity) { identity_ = identity; }

private:
    // The descriptions along the source chain from the direct source, up to
    // the end of the chain or the first description met twice (this one
    // included); `loops` tells whether it stopped on one.
    struct Chain
    {
        std::vector<LogChannelInfoPtr> sources;
        bool loops = false;
        bool loopsToSelf = false;
    };
    Chain sourceChain() const;
    LogChannelInfoPtr self() const
    {
        return std::const_pointer_cast<LogChannelInfo>(weak_from_this().lock());
    }
    std::uint32_t rootFlags() const;
    // The sensor's raw width when it has one, else the own raw width.
    std::int32_t ownRawWidth() const;
    bool ownIsBeacon(std::int32_t loggerType) const;
    // The layout steps of this description over those of a source of
    // `sourceWidth` bytes (0: none).
    void applyFieldLayout(FieldLayout& layout, bool hasSource, std::int32_t sourceWidth) const;
    void updateDirectStreamView();
    std::int32_t computeDecimalPlaces() const;
    double rawLimit(bool upper) const;

    std::weak_ptr<LogChannelInfo> source_;
    const LogChannelSourceProvider* sourceProvider_ = nullptr;
    LogRate rate_{0, korr::RationalS64{1, 1}};
    korr::units::UnitRef nativeUnit_;
    korr::units::UnitRef chosenUnit_;
    korr::units::UnitRef displayUnit_;
    double displayGain_ = 1.0;
    double displayOffset_ = 0.0;
    FormatterPtr formatter_;
    korr::String formatString_;
    std::uint64_t sampleCount_ = 0;
    korr::Uuid identity_;
    std::vector<LogChannelInfoPtr> outputs_;
    mutable std::atomic<std::int32_t> cachedDecimalPlaces_{-1};
    korr::RCPtr<LogSensorInfo> sensor_;
    // A PC log output: its sensor converts the stream's decoded values the
    // way the logging side does (a masked signed field takes its sign from
    // the mask's highest bit), not the raw bytes.
    bool convertsStreamValues_ = false;
};

} // namespace lumo
