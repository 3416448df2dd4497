/*
 * Describes log channels as a graph and answers from it how stored samples become values, units,
 * limits and texts. A description refers weakly to its source and holds its outputs strongly;
 * rate, raw width, field layout and conversions are found by walking the source chain from a
 * description to its root. Sensors on that chain turn raw numbers into physical ones, and a flag
 * kept up to date by setSensor tells decodeBlock which level reads the stream itself. Loading a
 * channel from XML creates its outputs, each starting from the channel's raw format. Cached
 * decimal places have to be reset whenever a value they depend on changes.
 */
#include "analysis/logs/LogChannelInfo.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/crypto/Gost3411.h"
#include "core/runtime/time/DateTime.h"
#include "ecu/values/RawTypeLimits.h"
#include "ecu/values/TypedNumberArchive.h"
#include "ecu/values/Var.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace lumo {
namespace {

using vellora::Var;

// Rate kinds as stored: 255 the times come from elsewhere (an unset rate of
// a stream), 253 variable.
constexpr std::uint8_t kUnsetRateKind = 255;
constexpr std::uint8_t kVariableRateKind = 253;

LogRate unsetRate()
{
    return LogRate(kUnsetRateKind, korr::RationalS64{1, 1});
}

// Record fields are at most 65535 bytes: a raw type beyond that comes from
// a damaged file.
constexpr std::uint32_t kLargestRawType = 0x8000 + 0xFFFF;

// The largest code accepted is 0x17FFF, a width of 65535 bytes; the check also keeps the cast to a
// signed number from changing the value.
std::int32_t checkedRawType(std::uint32_t code)
{
    if (code > kLargestRawType)
        throw korr::ArchiveCorruptedException(
            korr::String(korr::translate("The number \"%1\" of \"%2\" cannot be read"))
                .arg(static_cast<unsigned long long>(code))
                .arg(korr::String("raw_type")));
    return std::int32_t(code);
}

void setBit(std::uint32_t& flags, std::uint32_t bit, bool on)
{
    if (on)
        flags |= bit;
    else
        flags &= ~bit;
}

// A flag bit as a boolean attribute.
void transferFlag(korr::Archive& archive, const wchar_t* name, std::uint32_t& flags,
                  std::uint32_t bit)
{
    // When loading, the bit changes only if the attribute was read; a missing attribute keeps the
    // flag as it stood.
    bool on = (flags & bit) != 0;
    if (korr::transferAttribute(archive, name, on) && archive.loading())
        setBit(flags, bit, on);
}

// Two bounds as attributes; loading stores them ordered.
void transferRange(korr::Archive& archive, const wchar_t* minName, const wchar_t* maxName,
                   double& minimum, double& maximum)
{
    // A bound that is missing keeps its old value and still takes part in the ordering: with 0 to
    // 100 stored and only a minimum of 200 read, the range becomes 100 to 200.
    double lo = minimum;
    double hi = maximum;
    const bool hasLo = korr::transferAttribute(archive, minName, lo);
    const bool hasHi = korr::transferAttribute(archive, maxName, hi);
    if (archive.loading() && (hasLo || hasHi)) {
        minimum = std::min(lo, hi);
        maximum = std::max(lo, hi);
    }
}

// A typed number as a type attribute and a value attribute.
void transferTypedNumber(korr::Archive& archive, const wchar_t* typeName, const wchar_t* valueName,
                         korr::TypedNumber& number)
{
    Var value = Var::fromTypedNumber(number);
    vellora::archiveTypedNumber(archive, typeName, valueName, value);
    if (archive.loading()) {
        // The number is replaced as a whole by the one from the Var, so its extra part is set
        // aside and put back.
        const std::uint32_t extra = number.extra;
        number = value.toTypedNumber();
        number.extra = extra;
    }
}

// A raw value as the signed 64-bit integer the sensors decode: floating
// values truncated toward zero.
korr::TypedNumber asRawInteger(const korr::TypedNumber& value)
{
    const std::int64_t v = value.isFloating() ? value.toInt64() : std::int64_t(value.value);
    return korr::TypedNumber(std::uint64_t(v), 0x88, value.extra);
}

} // namespace

// ---- Raw field ----

std::int32_t LogChannelRawField::widthOfType(std::int32_t code)
{
    // Codes from 0x8000 on carry the width as the rest, so 0x8004 is 4 bytes; smaller codes carry
    // it in the low four bits, so 0x48 is 8 bytes.
    return code >= 0x8000 ? code - 0x8000 : code & 15;
}

// Keeps byteCount in step with the type. Writing raw_type alone would leave rawWidth and the field
// layout with the old width.
void LogChannelRawField::setRawType(std::int32_t code)
{
    raw_type = code;
    byteCount = widthOfType(code);
}

// ---- Construction and copies ----

LogChannelInfo::LogChannelInfo(Token) : identity_(korr::Uuid::CreateNew)
{
    cacheTime = korr::fileTimeNow();
}

// Copies the fields, units, source links and identity but neither the sensor nor the outputs;
// cloneWithSensor and cloneDeep add those. The shared-from-this base is built afresh, because the
// copy belongs to its own shared pointer.
LogChannelInfo::LogChannelInfo(Token, const LogChannelInfo& other)
    : std::enable_shared_from_this<LogChannelInfo>(), LogChannelInfoFields(other),
      source_(other.source_), sourceProvider_(other.sourceProvider_), rate_(other.rate_),
      nativeUnit_(other.nativeUnit_), chosenUnit_(other.chosenUnit_),
      displayUnit_(other.displayUnit_), displayGain_(other.displayGain_),
      displayOffset_(other.displayOffset_), formatter_(other.formatter_),
      formatString_(other.formatString_), sampleCount_(other.sampleCount_),
      identity_(other.identity_)
{
    flags = other.flags & kCopiedFlags;
    // The cached positions are not taken over: a new copy starts at -1, whereas assignContents
    // keeps those of its target.
    cachedItemIndex = -1;
    cachedBookmark = -1;
    cachedIndex = -1;
}

// Overwrites this description in place, so pointers to it stay valid. Its outputs stay as they
// are, and the sensor is cloned so that the two descriptions do not share one.
void LogChannelInfo::assignContents(const LogChannelInfo& other)
{
    if (&other == this)
        return;
    // The assignment of the base fields below overwrites these three, so they are saved first and
    // put back afterwards.
    const std::int32_t itemIndex = cachedItemIndex;
    const std::int32_t bookmark = cachedBookmark;
    const std::int32_t index = cachedIndex;
    static_cast<LogChannelInfoFields&>(*this) = other;
    flags = other.flags & kCopiedFlags;
    cachedItemIndex = itemIndex;
    cachedBookmark = bookmark;
    cachedIndex = index;
    source_ = other.source_;
    sourceProvider_ = other.sourceProvider_;
    rate_ = other.rate_;
    nativeUnit_ = other.nativeUnit_;
    chosenUnit_ = other.chosenUnit_;
    displayUnit_ = other.displayUnit_;
    displayGain_ = other.displayGain_;
    displayOffset_ = other.displayOffset_;
    formatter_ = other.formatter_;
    formatString_ = other.formatString_;
    sampleCount_ = other.sampleCount_;
    identity_ = other.identity_;
    // The number of places was worked out from the former contents; -1 makes decimalPlaces compute
    // it again.
    cachedDecimalPlaces_ = -1;
    sensor_ = other.sensor_ ? korr::RCPtr<LogSensorInfo>(other.sensor_->clone()) : nullptr;
    convertsStreamValues_ = other.convertsStreamValues_;
}

LogChannelInfo::~LogChannelInfo()
{
    // An output held elsewhere outlives this description. With both links cleared its source()
    // returns null, and it counts as a channel without a source.
    for (const LogChannelInfoPtr& output : outputs_) {
        output->source_.reset();
        output->sourceProvider_ = nullptr;
    }
    outputs_.clear();
    sensor_.reset();
}

LogChannelInfoPtr LogChannelInfo::create()
{
    return std::make_shared<LogChannelInfo>(Token{});
}

LogChannelInfoPtr LogChannelInfo::createFrom(const LogChannelInfoPtr& source)
{
    // adoptSource ignores a null source, so the result is then a plain new description. The source
    // does not learn of its new output here; the caller adds it to the outputs.
    LogChannelInfoPtr description = create();
    description->adoptSource(source);
    return description;
}

LogChannelInfoPtr LogChannelInfo::cloneWithoutSensor() const
{
    return std::make_shared<LogChannelInfo>(Token{}, *this);
}

LogChannelInfoPtr LogChannelInfo::cloneWithSensor() const
{
    LogChannelInfoPtr copy = cloneWithoutSensor();
    if (sensor_)
        copy->sensor_ = korr::RCPtr<LogSensorInfo>(sensor_->clone());
    return copy;
}

// Copies the whole tree of outputs below this description. Each child is cloned with its own
// subtree first and then linked to the new parent, so its weak link does not point at the
// original.
LogChannelInfoPtr LogChannelInfo::cloneDeep() const
{
    LogChannelInfoPtr copy = cloneWithSensor();
    for (const LogChannelInfoPtr& output : outputs_) {
        LogChannelInfoPtr child = output->cloneDeep();
        child->setSource(copy);
        copy->outputs_.push_back(std::move(child));
    }
    return copy;
}

// ---- Source graph ----

LogChannelInfoPtr LogChannelInfo::source() const
{
    // The provider takes precedence: while one is set, a link stored by setSource does not show
    // here.
    if (sourceProvider_)
        return sourceProvider_->sourceOf(*this);
    return source_.lock();
}

void LogChannelInfo::setSource(const LogChannelInfoPtr& source)
{
    source_ = source;
}

// Lists the sources from the nearest to the root and stops at the first repeat, so a cyclic graph
// cannot hang the callers. From A, the links A to B to A give {B} with both loop marks; A to B to
// C to B gives {B, C} with loops alone.
LogChannelInfo::Chain LogChannelInfo::sourceChain() const
{
    Chain chain;
    for (LogChannelInfoPtr s = source(); s; s = s->source()) {
        if (s.get() == this) {
            chain.loops = chain.loopsToSelf = true;
            break;
        }
        if (std::find(chain.sources.begin(), chain.sources.end(), s) != chain.sources.end()) {
            chain.loops = true;
            break;
        }
        chain.sources.push_back(s);
    }
    return chain;
}

// Silently refuses null, the description itself and anything below it in the outputs, as these
// would close a cycle. On success the raw format and sample count follow the source.
void LogChannelInfo::adoptSource(const LogChannelInfoPtr& source)
{
    if (!source || source.get() == this || hasDescendant(*source))
        return;
    setSource(source);
    copyRawFromSource();
}

// Searches the output tree depth first. The recursion ends only while the outputs form no cycle,
// which is why appendOutput runs this test before it adds one.
bool LogChannelInfo::hasDescendant(const LogChannelInfo& description) const
{
    for (const LogChannelInfoPtr& output : outputs_)
        if (output.get() == &description || output->hasDescendant(description))
            return true;
    return false;
}

// Gives null for a description without a source and the description itself when the chain leads
// back to it. Callers have to handle both, and so compare the result with this.
LogChannelInfoPtr LogChannelInfo::rootSource() const
{
    const Chain chain = sourceChain();
    if (chain.loopsToSelf)
        return self();
    if (chain.sources.empty())
        return nullptr;
    return chain.sources.back();
}

bool LogChannelInfo::isDerivedFrom(const LogChannelInfo& other) const
{
    const Chain chain = sourceChain();
    for (const LogChannelInfoPtr& s : chain.sources)
        if (s.get() == &other)
            return true;
    // Thrown only when the search has failed: if the other description was met before the chain
    // repeated, the answer is already true.
    if (chain.loops)
        throw korr::InternalException(korr::translate("Cyclic channel source graph detected."));
    return false;
}

bool LogChannelInfo::hasMathSource() const
{
    return nearestMathSource() != nullptr;
}

LogChannelInfoPtr LogChannelInfo::nearestMathSource() const
{
    // The chain starts at the source, so a math channel does not count as its own math source.
    for (const LogChannelInfoPtr& s : sourceChain().sources)
        if (s->flags & kMathChannel)
            return s;
    return nullptr;
}

// Adds the output without touching its source link; the caller sets that with setSource or
// adoptSource.
bool LogChannelInfo::appendOutput(const LogChannelInfoPtr& output)
{
    if (!output || output.get() == this || output->hasDescendant(*this))
        return false;
    outputs_.push_back(output);
    return true;
}

// Passes the count down the whole output tree, so that outputs report the same number of samples
// as the channel they read.
void LogChannelInfo::setSampleCount(std::uint64_t count)
{
    sampleCount_ = count;
    for (const LogChannelInfoPtr& output : outputs_)
        output->setSampleCount(count);
}

// Takes over the type and width of the raw value with the sample count. Mask, shift and the other
// bit settings stay this description's own.
void LogChannelInfo::copyRawFrom(const LogChannelInfo& other)
{
    sampleCount_ = other.sampleCount_;
    rawField.raw_type = other.rawField.raw_type;
    rawField.byteCount = other.rawField.byteCount;
}

void LogChannelInfo::copyRawFromSource()
{
    if (LogChannelInfoPtr s = source())
        copyRawFrom(*s);
}

// ---- Rate and raw format ----

LogRate LogChannelInfo::rate() const
{
    // A math channel has its own rate. Any other takes that of the nearest math channel among its
    // sources or, without one, that of the root; the stored rate of an output above them is not
    // used.
    if (flags & kMathChannel)
        return rate_;
    const Chain chain = sourceChain();
    const std::size_t n = chain.sources.size();
    for (std::size_t i = 0; i < n; ++i) {
        const LogChannelInfo& s = *chain.sources[i];
        if ((s.flags & kMathChannel) || i + 1 == n)
            return s.rate_;
    }
    return rate_;
}

bool LogChannelInfo::isUnknownRate() const
{
    return rate().kind == kUnsetRateKind;
}

bool LogChannelInfo::isVariableRate() const
{
    const std::uint8_t kind = rate().kind;
    if (kind == kVariableRateKind)
        return true;
    if (kind == kUnsetRateKind)
        return false;
    // Any other kind still counts as variable with no sample or just one, where there is no
    // interval between samples.
    return sampleCount_ <= 1;
}

// A sensor size of 0 means that it sets none, and the width of the field applies.
std::int32_t LogChannelInfo::ownRawWidth() const
{
    if (sensor_ && sensor_->rawSize() != 0)
        return std::int32_t(sensor_->rawSize());
    return rawField.byteCount;
}

std::int32_t LogChannelInfo::rawWidth() const
{
    if (sensor_ && sensor_->rawSize() != 0)
        return std::int32_t(sensor_->rawSize());
    // The root is asked through ownRawWidth, which does not walk the chain again. The comparison
    // with this covers a cycle, where rootSource returns this description.
    const LogChannelInfoPtr root = rootSource();
    if (root && root.get() != this)
        return root->ownRawWidth();
    return rawField.byteCount;
}

std::uint32_t LogChannelInfo::rootFlags() const
{
    const LogChannelInfoPtr root = rootSource();
    return root ? root->flags : flags;
}

bool LogChannelInfo::ownIsBeacon(std::int32_t loggerType) const
{
    // The meaning of sourceKind depends on the logger type: kind 4 is a beacon for a type not
    // listed here but not for type 25, where only kind 1 is.
    switch (loggerType) {
    case 25:
    case 28:
    case 30:
    case 31:
        return sourceKind == 1;
    case 21:
        return false;
    default:
        return sourceKind == 4 || sourceKind == 5;
    }
}

bool LogChannelInfo::isBeaconSource(std::int32_t loggerType) const
{
    const LogChannelInfoPtr root = rootSource();
    if (root && root.get() != this)
        return root->ownIsBeacon(loggerType);
    return ownIsBeacon(loggerType);
}

// Adds one level to a layout shared by the whole chain and relies on the levels below having been
// applied. A zero bit length or an arithmetic of NotSet leaves what those levels have set.
void LogChannelInfo::applyFieldLayout(FieldLayout& layout, bool hasSource,
                                      std::int32_t sourceWidth) const
{
    const LogChannelRawField& f = rawField;
    const std::uint32_t width = std::uint32_t(std::max(f.byteCount, 0));
    // The root starts the bit count: its own bit length or, if that is 0, the full width, so 2
    // bytes give 16 bits. There is no width below it to pass on.
    if (!hasSource) {
        layout.bitCount = f.bitlength != 0 ? f.bitlength : width * 8;
        sourceWidth = 0;
    }
    if (f.bitlength != 0)
        layout.bitCount = f.bitlength;
    if (f.arithmetic != LogChannelArithmetic::NotSet)
        layout.arithmetic = f.arithmetic;
    // Both branches set the value and result types, so the level applied last decides them. Record
    // size and offset remain from the last level that was a value field.
    if (flags & kValueField) {
        layout.valueType = std::uint32_t(f.raw_type);
        layout.resultType = korr::TypedNumber::kDouble;
        layout.recordSize = width;
        layout.fieldOffset = f.fieldOffset;
        // Without a stored length the bits are rounded up to bytes: 12 bits give (12 + 7) / 8 = 2.
        // The result is capped at 8 bytes.
        const unsigned length = f.fieldLength != 0 ? f.fieldLength : (f.bitlength + 7u) / 8u;
        layout.fieldLength = std::uint8_t(std::min(length, 8u));
    } else {
        layout.valueType = 0;
        layout.resultType = std::uint32_t(f.raw_type);
    }
    bool empty = false;
    const FieldStep step = f.fieldStep(sourceWidth, &empty);
    if (empty)
        layout.flags = 1;
    // A step that changes nothing is left out, so a plain field adds no step to the layout.
    if (!step.isIdentity())
        layout.addStep(step);
}

void LogChannelInfo::buildFieldLayout(FieldLayout& layout) const
{
    // The layout is not cleared here and steps are appended, so pass a fresh one.
    const Chain chain = sourceChain();
    const std::vector<LogChannelInfoPtr>& s = chain.sources;
    // The root first: each description reads from the one below it.
    for (std::size_t k = s.size(); k-- > 0;) {
        // With two sources, s[1] goes first with width 0, then s[0] with the field width of s[1],
        // and last this description with that of s[0].
        const bool hasSource = k + 1 < s.size();
        s[k]->applyFieldLayout(layout, hasSource, hasSource ? s[k + 1]->rawField.fieldWidth() : 0);
    }
    applyFieldLayout(layout, !s.empty(), s.empty() ? 0 : s.front()->rawField.fieldWidth());
}

// Finds the one level that turns stored samples into numbers, lets it fill the block, and then
// applies the sensors above it one after another up to this description.
void LogChannelInfo::decodeBlock(SampleBlock& block) const
{
    const Chain chain = sourceChain();
    std::vector<const LogChannelInfo*> levels{this};
    for (const LogChannelInfoPtr& s : chain.sources)
        levels.push_back(s.get());
    // The description that reads the stored samples.
    std::size_t reader = 0;
    // The search goes down the chain and stops at a math channel, or just above a source marked as
    // a direct stream view. For an output of a channel loaded from XML, whose flag is set, the
    // output itself is the reader.
    while (reader + 1 < levels.size() && !(levels[reader]->flags & kMathChannel) &&
           !(levels[reader + 1]->flags & kDirectStreamView))
        ++reader;
    const auto& readerSensor = levels[reader]->sensor_;
    // This sensor converts the stored samples itself. A sensor marked as converting stream values
    // instead needs the fields decoded first and then works on the decoded numbers.
    if (readerSensor && !levels[reader]->convertsStreamValues_) {
        readerSensor->convertBlock(block);
    } else {
        // A block without a reader is taken to hold its values already.
        if (block.reader())
            block.decodeAll();
        if (readerSensor)
            readerSensor->convertInPlace(block);
    }
    // Counts down from just below the reader's index to 0, so each sensor receives the result of
    // its source. Levels without a sensor pass the values through.
    for (std::size_t j = reader; j-- > 0;)
        if (const auto& sensor = levels[j]->sensor_)
            sensor->convertInPlace(block);
}

korr::TypedNumber LogChannelInfo::decodeRawValue(const korr::TypedNumber& value) const
{
    // Follows the sources as long as each has a sensor and lets the last of them decode; one
    // without a sensor ends the search even if others lie beyond it. When neither this description
    // nor its direct source has a sensor, the value comes back unchanged.
    const Chain chain = sourceChain();
    const LogChannelInfo* d = this;
    for (const LogChannelInfoPtr& s : chain.sources) {
        if (!s->sensor_)
            break;
        d = s.get();
    }
    if (!d->sensor_)
        return value;
    const korr::TypedNumber raw = asRawInteger(value);
    // The width has to be that of the decoding level, which may differ from the width of this
    // description.
    const std::int64_t decoded = d->sensor_->decodeRaw(raw.value, unsigned(d->rawWidth()));
    return korr::TypedNumber(std::uint64_t(decoded), 0x88, value.extra);
}

// Converts in the order of the data, from the lowest sensor up. With sensors here and on the
// source but none on the root, the source's sensor gets the raw integer and this one gets its
// result.
korr::TypedNumber LogChannelInfo::toPhysicalValue(const korr::TypedNumber& value) const
{
    const Chain chain = sourceChain();
    std::vector<const LogChannelInfo*> levels{this};
    for (const LogChannelInfoPtr& s : chain.sources)
        levels.push_back(s.get());
    // The lowest description whose source has no sensor converts the raw
    // integer as a double; each one above it converts its source's value.
    std::size_t i = 0;
    while (i + 1 < levels.size() && levels[i + 1]->sensor_)
        ++i;
    korr::TypedNumber r = asRawInteger(value);
    // The search above moves only onto levels that have a sensor, so one can be missing here just
    // when it did not move at all; the raw integer then passes on as it is.
    if (const auto& sensor = levels[i]->sensor_) {
        r = korr::TypedNumber::fromDouble(sensor->toPhysicalDouble(double(std::int64_t(r.value))));
        // The number built from the double does not carry the extra part of the input, so it is
        // set again.
        r.extra = value.extra;
    }
    for (std::size_t j = i; j-- > 0;)
        if (const auto& sensor = levels[j]->sensor_)
            r = sensor->toPhysical(r);
    return r;
}

// Undoes the conversions in the opposite order to toPhysicalValue: this description's sensor
// first, then those of the sources towards the root, each with the raw width of its own level.
korr::TypedNumber LogChannelInfo::toRawValue(const korr::TypedNumber& value) const
{
    korr::TypedNumber v = value;
    if (sensor_)
        v = sensor_->toRaw(v, unsigned(rawWidth()));
    for (const LogChannelInfoPtr& s : sourceChain().sources)
        if (s->sensor_)
            v = s->sensor_->toRaw(v, unsigned(s->rawWidth()));
    return v;
}

// ---- Sensor information ----

void LogChannelInfo::updateDirectStreamView()
{
    // Without a source the flag stays as it is, which keeps the one set on a channel by
    // readChannelXml. Otherwise it is inherited, but only by a level that has no sensor and is no
    // math channel, since such a level changes no values.
    const LogChannelInfoPtr s = source();
    if (!s)
        return;
    if (s->flags & kDirectStreamView)
        setBit(flags, kDirectStreamView, !sensor_ && !(flags & kMathChannel));
    else
        flags &= ~kDirectStreamView;
}

void LogChannelInfo::setSensor(const korr::RCPtr<LogSensorInfo>& sensor)
{
    sensor_ = sensor;
    // This level goes first, because the outputs derive their flag from the one just updated here.
    // Setting sensor_ directly would leave decodeBlock choosing its reader by old flags.
    updateDirectStreamView();
    for (const LogChannelInfoPtr& output : outputs_)
        output->updateDirectStreamView();
}

void LogChannelInfo::ensureSensor()
{
    // Goes through setSensor so that the stream view flags follow the new sensor.
    if (!sensor_)
        setSensor(korr::RCPtr<LogSensorInfo>(new LogSensorInfo));
}

void LogChannelInfo::adoptSensorRange()
{
    if (!sensor_)
        return;
    // The sensor may hold its bounds in either order; the stored range is kept ascending.
    storedMinimum = std::min(sensor_->minimum(), sensor_->maximum());
    storedMaximum = std::max(sensor_->minimum(), sensor_->maximum());
}

// ---- Display ----

bool LogChannelInfo::setChosenUnit(const korr::units::UnitRef& unit)
{
    if (unit == chosenUnit_)
        return false;
    chosenUnit_ = unit;
    return true;
}

bool LogChannelInfo::setNativeUnit(const korr::units::UnitRef& unit)
{
    // With a chosen unit set, even the same native unit is a change, because the choice is dropped
    // below.
    if (chosenUnit_.isEmpty() && unit == nativeUnit_)
        return false;
    chosenUnit_ = korr::units::UnitRef();
    // The explicit unitless unit is stored as the empty one, so that isEmpty covers both.
    if (unit.scriptId() == korr::String("unitless:"))
        nativeUnit_ = korr::units::UnitRef();
    else
        nativeUnit_ = unit;
    return true;
}

bool LogChannelInfo::setDisplayUnit(const korr::units::UnitRef& unit, double gain, double offset)
{
    if (unit == displayUnit_ && gain == displayGain_ && offset == displayOffset_)
        return false;
    // The places depend on the display gain, so the cached number no longer holds.
    cachedDecimalPlaces_.exchange(-1);
    displayUnit_ = unit;
    displayGain_ = gain;
    displayOffset_ = offset;
    return true;
}

const korr::units::UnitRef& LogChannelInfo::unitForValues() const
{
    // The chosen unit hides the native one, and in unitForDisplay a display unit hides both.
    return chosenUnit_.isEmpty() ? nativeUnit_ : chosenUnit_;
}

const korr::units::UnitRef& LogChannelInfo::unitForDisplay() const
{
    return displayUnit_.isEmpty() ? unitForValues() : displayUnit_;
}

// Gives one end of what the raw type can express, in physical terms when there is a sensor. A type
// without limits, or a lookup table without a defined value, gives 0.
double LogChannelInfo::rawLimit(bool upper) const
{
    const vellora::RawTypeLimits limits = vellora::rawTypeLimits(std::uint32_t(rawField.raw_type));
    const Var& own = upper ? limits.maximum : limits.minimum;
    if (!sensor_)
        return own.isDefined() ? own.toDouble() : 0.0;
    if (sensor_->hasLookupTable()) {
        bool any = false;
        double best = 0.0;
        for (const auto& entry : sensor_->lookupTable().entries()) {
            if (entry.real.isUndefined())
                continue;
            const double v = entry.real.toDouble();
            // The first defined entry is taken as it is; otherwise the starting 0 would win as the
            // lower limit of a table holding 5 and 9.
            if (!any || (upper ? v > best : v < best))
                best = v;
            any = true;
        }
        return best;
    }
    if (limits.minimum.isUndefined() || limits.maximum.isUndefined())
        return 0.0;
    // Both ends are converted even though one is asked for, since a falling conversion swaps them:
    // a factor of -1 turns 0 to 255 into 0 and -255, and the lower limit is -255.
    const double a = sensor_->toPhysical(limits.minimum.toTypedNumber()).toDouble();
    const double b = sensor_->toPhysical(limits.maximum.toTypedNumber()).toDouble();
    return upper ? std::max(a, b) : std::min(a, b);
}

double LogChannelInfo::lowerLimit() const
{
    // Equal bounds mean that the sensor sets no range. The next choice is the automatic range for
    // a math channel and the raw type's range for any other.
    if (sensor_ && sensor_->minimum() != sensor_->maximum())
        return sensor_->minimum();
    if (flags & kMathChannel)
        return automaticMinimum();
    return rawLimit(false);
}

double LogChannelInfo::upperLimit() const
{
    if (sensor_ && sensor_->minimum() != sensor_->maximum())
        return sensor_->maximum();
    if (flags & kMathChannel)
        return automaticMaximum();
    return rawLimit(true);
}

double LogChannelInfo::automaticMinimum() const
{
    // Range B goes before range A, and either counts only when its first value is below its
    // second. automaticMaximum makes the same tests in the same order, so both ends come from one
    // range; change the two together.
    if (autoRangeB.first < autoRangeB.second)
        return autoRangeB.first;
    if (autoRangeA.first < autoRangeA.second)
        return autoRangeA.first;
    return storedMinimum;
}

double LogChannelInfo::automaticMaximum() const
{
    if (autoRangeB.first < autoRangeB.second)
        return autoRangeB.second;
    if (autoRangeA.first < autoRangeA.second)
        return autoRangeA.second;
    return storedMaximum;
}

double LogChannelInfo::displayMinimum() const
{
    return (flags & kAutoRange) ? automaticMinimum() : storedMinimum;
}

double LogChannelInfo::displayMaximum() const
{
    return (flags & kAutoRange) ? automaticMaximum() : storedMaximum;
}

std::int32_t LogChannelInfo::decimalPlaces() const
{
    // A value of -1 means not yet computed. Threads that find it at once each compute the number
    // and store it, which needs no lock.
    const std::int32_t cached = cachedDecimalPlaces_.load(std::memory_order_acquire);
    if (cached != -1)
        return cached;
    const std::int32_t places = computeDecimalPlaces();
    cachedDecimalPlaces_.exchange(places, std::memory_order_acq_rel);
    return places;
}

// Tries the sources of a step in turn: the resolution, the setting of a math channel, the distance
// between raw 0 and raw 1, and last the width of the display range. For a measured step the
// decimal places field can lower the result but not raise it.
std::int32_t LogChannelInfo::computeDecimalPlaces() const
{
    const std::int32_t field = decimalPlacesField;
    const auto capped = [field](double p) {
        // p is finite and at most a few hundred here.
        const auto places = std::int32_t(p);
        return field >= 0 && field < places ? field : places;
    };

    // A resolution is the step of one raw count: shown in display units it
    // is scaled by the display gain, and the unit offset moves every value
    // alike without changing the step.
    if (resolution > 0) {
        // A step of 0.25 has the logarithm -0.6, rounded down to -1, and gives 1 + 1 = 2 places; a
        // step of 50 gives 0. A display gain of 0 makes the step 0, and the search goes on below.
        const double step = std::fabs(resolution * displayGain_);
        if (std::isfinite(step) && step > 0)
            return capped(std::max(0.0, 1.0 - std::floor(std::log10(step))));
    }
    if (flags & kMathChannel)
        return field >= 0 ? field : 2;

    // Taking the difference of two converted values removes any constant offset of the sensors.
    const double c = toPhysicalValue(korr::TypedNumber::fromInt64(0)).toDouble();
    const double e = toPhysicalValue(korr::TypedNumber::fromInt64(1)).toDouble();
    const double f = std::fabs(e - c);
    // Raw 0 and 1 convert to the same or to unusable values, so there is no step to measure.
    if (c == e || !std::isfinite(f)) {
        if (field >= 0)
            return field;
        const double d = std::fabs(displayMaximum() - displayMinimum());
        // Written as a negation so that a range that is not a number also ends here with 2 places.
        if (!(d >= 1e-6))
            return 2;
        // Aims at a ten-thousandth of the range: 0 to 50 gives 0.005, whose negated logarithm 2.3
        // is cut to 2 places.
        const double p = std::trunc(-std::log10(d / 10000.0));
        return p > 0 ? std::int32_t(std::min(p, 300.0)) : 0;
    }
    double p = -std::floor(std::log10(f));
    if (p < 0) {
        p = 0;
    } else {
        // The first guess reaches the leading digit of the step, and up to two more places are
        // added while a remainder is left. For 0.125 it starts at 1; 1.25 leaves 0.25, so 2; 2.5
        // leaves 0.5, so 3. Remainders up to 0.01 are ignored, which also absorbs rounding errors.
        const double g = std::pow(10.0, p);
        const double h = g * f - std::floor(g * f);
        if (h > 0.01) {
            p += 1;
            if (10 * h - std::floor(10 * h) > 0.01)
                p += 1;
        }
    }
    return capped(p);
}

korr::String LogChannelInfo::valueText(const korr::TypedNumber& value, int decimals) const
{
    if (!value.isFloating())
        return vellora::integerValueText(Var::fromTypedNumber(value));
    const double x = value.toDouble();
    if (std::isnan(x))
        return korr::String("nan");
    if (std::isinf(x))
        return korr::String(x < 0 ? "-inf" : "inf");
    char buffer[512];
    // The limit keeps the text within the buffer: the largest double has 309 digits before the
    // point, and with sign, point and 100 decimals that makes 411 characters.
    const int precision = std::clamp(decimals, 0, 100);
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return korr::String(std::to_string(x));
    return korr::String(std::string_view(buffer, std::size_t(result.ptr - buffer)));
}

korr::String LogChannelInfo::signedValueText(const korr::TypedNumber& value, int decimals) const
{
    korr::String text = valueText(value, decimals);
    bool plus;
    // The sign is judged by the kind of number, because a negative integer read as unsigned would
    // look positive. A floating 0.0 gets a plus and an integer 0 does not; a value that is not a
    // number gets none, as its comparison is false.
    if (value.isFloating())
        plus = value.toDouble() >= 0;
    else if (value.isSigned())
        plus = std::int64_t(value.value) > 0;
    else
        plus = value.isSet() && value.value > 0;
    if (plus)
        text = korr::String("+") + text;
    return text;
}

bool LogChannelInfo::enumerationText(const korr::TypedNumber& value, korr::String& text) const
{
    // Without a formatter the text is left untouched, so the caller has to check the result.
    if (!formatter_)
        return false;
    formatter_->format(text, value);
    return true;
}

bool LogChannelInfo::hasValueTexts() const
{
    if (formatter_)
        return true;
    if (!sensor_)
        return false;
    return (sensor_->flags() &
            (LogSensorInfoMixin::kKindUnitQuantity | LogSensorInfoMixin::kKindUserScalar)) ||
           sensor_->hasLookupTable();
}

korr::String LogChannelInfo::maskedValueText() const
{
    if (flags & kHiddenValue)
        return korr::String("***");
    return rawTypeName(std::uint32_t(rawField.raw_type)) + rawField.describe();
}

void LogChannelInfo::setFormatString(const korr::String& text)
{
    // The text is kept beside the formatter built from it, because it is the text that
    // serializeOutput saves. An empty text removes the formatter.
    formatString_ = text;
    formatter_ = text.empty() ? FormatterPtr() : FormatterPtr(new UserFormatter(text));
}

void LogChannelInfo::setFormatter(FormatterPtr formatter)
{
    // The old text no longer describes the formatter, so it is cleared; format_str then has
    // nothing to save for a formatter set this way.
    formatString_.clear();
    formatter_ = std::move(formatter);
}

// ---- Persistence ----

void LogChannelInfo::readChannelXml(const korr::String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);

    // Reset before the element is looked for, so a text without a channel element still leaves the
    // description with no outputs and an unset rate.
    outputs_.clear();
    flags |= kDirectStreamView;
    rate_ = unsetRate();

    korr::ArchiveElement channel(L"channel", archive);
    if (!channel)
        return;
    korr::transferAttribute(archive, L"src_name", name);
    korr::transferAttribute(archive, L"address", address);
    korr::transferAttribute(archive, L"size", size);
    korr::transferAttribute(archive, L"comcode", comcode);
    korr::transferAttribute(archive, L"comcode32", comcode32);
    transferFlag(archive, L"signed", flags, kSigned);
    if (korr::String units; korr::transferAttribute(archive, L"units", units))
        setNativeUnit(korr::units::UnitRef::fromScriptId(units));
    // A missing or zero type leaves the raw field as it was. This has to come before the outputs,
    // which copy the type and width when they are created.
    if (std::uint32_t rawType = 0;
        korr::transferAttribute(archive, L"raw_type", rawType) && rawType != 0)
        rawField.setRawType(checkedRawType(rawType));

    for (korr::ArchiveElementIterator it(L"output", archive); it.next();) {
        LogChannelInfoPtr output = createFrom(self());
        outputs_.push_back(output);
        output->serializeOutputWithSensor(archive);
        // A PC log names each output's unit in its "units" (the stream's
        // own attribute), not in "unit" and "unit_quantity".
        if (korr::String units;
            output->nativeUnit().isEmpty() && korr::transferAttribute(archive, L"units", units))
            output->setNativeUnit(korr::units::UnitRef::fromScriptId(units));
    }
}

void LogChannelInfo::serializeOutput(korr::Archive& archive)
{
    const bool loading = archive.loading();
    korr::transferAttribute(archive, L"name", name);
    if (loading)
        rate_ = unsetRate();
    transferFlag(archive, L"signed", flags, kSigned);
    std::uint32_t rawType = std::uint32_t(rawField.raw_type);
    if (korr::transferAttribute(archive, L"raw_type", rawType) && loading)
        rawField.setRawType(checkedRawType(rawType));
    if (korr::ArchiveAttribute attribute(L"bitmask", archive); attribute)
        vellora::archiveUInt64(archive, rawField.bitmask);
    if (korr::ArchiveAttribute attribute(L"bitshift", archive); attribute) {
        // The signed shift travels in the unsigned 16-bit form: -3 is saved as 65533 and becomes
        // -3 again on loading.
        std::uint16_t shift = std::uint16_t(rawField.bitshift);
        serializeUInt16(archive, shift);
        rawField.bitshift = std::int16_t(shift);
    }
    korr::transferAttribute(archive, L"bitstart", rawField.bitstart);
    korr::transferAttribute(archive, L"bitlength", rawField.bitlength);
    if (korr::ArchiveAttribute attribute(L"endian", archive); attribute)
        serializeEnum(archive, rawField.endian);
    if (korr::ArchiveAttribute attribute(L"arithmetic", archive); attribute)
        serializeEnum(archive, rawField.arithmetic);
    korr::String swizzle = rawField.swizzleText();
    if (korr::transferAttribute(archive, L"swizzle", swizzle) && loading)
        rawField.setSwizzleText(swizzle);
    transferRange(archive, L"min", L"max", storedMinimum, storedMaximum);
    korr::transferAttribute(archive, L"unit", nativeUnit_.unit);
    korr::transferAttribute(archive, L"unit_quantity", nativeUnit_.quantity);
    if (korr::ArchiveAttribute attribute(L"interpolate", archive); attribute) {
        // Carried as a number, not as a name, so the negative choices such as -2 for the default
        // pass through too.
        std::int32_t value = std::int32_t(interpolate);
        korr::transfer(archive, value);
        interpolate = LCInterpolation(value);
    }
    korr::String format = formatString_;
    korr::transferAttribute(archive, L"format_str", format);
    if (loading) {
        // The mode in use starts out as the one just loaded, and the formatter is rebuilt from the
        // loaded text.
        interpolation = interpolate;
        setFormatString(format);
    }
    korr::transferAttribute(archive, L"canspec", canSpec);
    // An empty comment is not written, but loading looks for the element in any case.
    if (loading || !comment.empty())
        korr::transferElement(archive, L"comment", comment);
}

void LogChannelInfo::serializeOutputWithSensor(korr::Archive& archive)
{
    serializeOutput(archive);
    // Saving writes the sensor into the same element as the output, and nothing more when there is
    // none.
    if (!archive.loading()) {
        if (sensor_)
            sensor_->serialize(archive);
        return;
    }
    korr::RCPtr<LogSensorInfo> sensor(new LogSensorInfo);
    sensor->serialize(archive);
    // Makes decodeBlock decode the fields first and hand the sensor the decoded values.
    convertsStreamValues_ = true;
    // The element's mask is the sensor's, applied where the bits lie: the
    // field must not move them first.
    if (sensor->mask() != 0)
        rawField.bitmask = 0;
    setSensor(sensor);
    // The sensor must be set by now, since adoptSensorRange reads it. A real range of the sensor
    // replaces the min and max loaded by serializeOutput.
    if (sensor->minimum() != sensor->maximum())
        adoptSensorRange();
}

// Serves loading, saving and settingsDigest alike, so a change to the names, their order or the
// set of attributes also changes the digests of unchanged settings.
void LogChannelInfo::serializeSettings(korr::Archive& archive)
{
    transferFlag(archive, L"enabled", flags, kEnabled);
    transferFlag(archive, L"auto_range", flags, kAutoRange);
    transferRange(archive, L"minimum", L"maximum", storedMinimum, storedMaximum);
    transferFlag(archive, L"resample", flags, kResample);
    korr::transferAttribute(archive, L"resample_ms", resampleMs);
    korr::transferAttribute(archive, L"cache_time", cacheTime);
    korr::transferAttribute(archive, L"script", script);
    korr::transferAttribute(archive, L"canspec", canSpec);
    korr::transferAttribute(archive, L"comment", comment);
    transferFlag(archive, L"is_adjustment", flags, kAdjustment);
    // The flag has just been transferred, so when loading it is the archive's own value that
    // decides whether the adjustment part is read.
    if (!(flags & kAdjustment))
        return;
    korr::ArchiveElement adjustment(L"adjustment", archive);
    if (!adjustment)
        return;
    korr::transferAttribute(archive, L"base", baseChannel);
    if (korr::ArchiveAttribute attribute(L"filter", archive); attribute)
        serializeEnum(archive, filterType);
    if (korr::ArchiveAttribute attribute(L"declick", archive); attribute)
        serializeEnum(archive, declickType);
    transferTypedNumber(archive, L"offset_t", L"offset", offset);
    korr::transferAttribute(archive, L"filter_hz1", filterLowHz);
    korr::transferAttribute(archive, L"filter_hz2", filterHighHz);
    korr::transferAttribute(archive, L"filter_taps", filterTaps);
    transferTypedNumber(archive, L"declick_thold_t", L"declick_thold", declickThreshold);
    korr::transferAttribute(archive, L"declick_max_width", declickMaxWidth);
}

korr::String LogChannelInfo::settingsDigest() const
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        // The inner scope closes the element before the text is taken from the archive.
        korr::ArchiveElement element(L"settings", archive);
        // Saving only reads the fields.
        const_cast<LogChannelInfo*>(this)->serializeSettings(archive);
    }
    korr::String text;
    archive.writeToString(text, false);
    const std::u16string units = text.toUtf16();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    // Hashes the UTF-16 text with the low byte of each unit first, whatever the byte order of the
    // machine.
    for (char16_t u : units) {
        bytes.push_back(std::uint8_t(u & 0xFF));
        bytes.push_back(std::uint8_t(u >> 8));
    }
    korr::Gost3411 hash;
    hash.update(bytes.data(), bytes.size());
    std::uint8_t digest[korr::Gost3411::kDigestSize];
    hash.final(digest);
    std::uint32_t words[8];
    // Gathers the 32 digest bytes into eight words, lowest byte first: 01 02 03 04 becomes
    // 0x04030201.
    for (int i = 0; i < 8; ++i)
        words[i] = std::uint32_t(digest[4 * i]) | std::uint32_t(digest[4 * i + 1]) << 8 |
                   std::uint32_t(digest[4 * i + 2]) << 16 | std::uint32_t(digest[4 * i + 3]) << 24;
    return korr::Gost3411::digestText(words);
}

// Takes over what a user sets on a channel; source, outputs, sensor, sample count and identity
// stay this description's own.
void LogChannelInfo::copySettingsFrom(const LogChannelInfo& other)
{
    nativeUnit_ = other.nativeUnit_;
    chosenUnit_ = other.chosenUnit_;
    displayUnit_ = other.displayUnit_;
    displayGain_ = other.displayGain_;
    displayOffset_ = other.displayOffset_;
    cachedDecimalPlaces_.exchange(-1);
    name = other.name;
    script = other.script;
    constexpr std::uint32_t kSettingFlags = kEnabled | kAutoRange | kResample;
    // Replaces just these three bits, so marks such as the math channel flag remain those of the
    // target.
    flags = (flags & ~kSettingFlags) | (other.flags & kSettingFlags);
    storedMinimum = other.storedMinimum;
    storedMaximum = other.storedMaximum;
    resampleMs = other.resampleMs;
    cacheTime = other.cacheTime;
    interpolation = other.interpolation;
    // Builds a formatter of its own from the text, which keeps the text and the formatter in step.
    setFormatString(other.formatString_);
    rawField = other.rawField;
    baseChannel = other.baseChannel;
    filterType = other.filterType;
    declickType = other.declickType;
    offset = other.offset;
    filterLowHz = other.filterLowHz;
    filterHighHz = other.filterHighHz;
    filterTaps = other.filterTaps;
    declickThreshold = other.declickThreshold;
    declickMaxWidth = other.declickMaxWidth;
}

} // namespace lumo
