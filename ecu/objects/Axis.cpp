/*
 * Gives an axis its breakpoints from another table when it is indirect, from listed values when it
 * is explicit, and otherwise from a start and a step that are fixed numbers or the values of
 * option objects. Reading goes from raw value to real value to text and writing goes back the same
 * way, with an indirect axis handing the call to its source table if one is found. Related objects
 * are kept as indexes and looked up in the definition when needed. The table and channel that
 * options select are cached by the option's raw value. The last part moves the axis record through
 * an archive in two layouts.
 */
#include "ecu/objects/Axis.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/VdfArchive.h"
#include "ecu/values/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vellora {

// ---------------------------------------------------------------------------
// FormaterMixin
// ---------------------------------------------------------------------------

FormaterMixin::FormaterMixin() = default;
// std::unique_ptr can delete only a complete type, so the destructor is defined where the header
// of NumberFormat is included.
FormaterMixin::~FormaterMixin() = default;

// Each copy gets a formatter of its own, as a std::unique_ptr cannot be shared; no formatter stays
// no formatter.
FormaterMixin::FormaterMixin(const FormaterMixin& other)
    : formatter_(other.formatter_ ? std::make_unique<NumberFormat>(*other.formatter_) : nullptr)
{}

FormaterMixin& FormaterMixin::operator=(const FormaterMixin& other)
{
    if (this != &other)
        formatter_ = other.formatter_ ? std::make_unique<NumberFormat>(*other.formatter_) : nullptr;
    return *this;
}

// ---------------------------------------------------------------------------
// Related objects
// ---------------------------------------------------------------------------

namespace {

// A missing definition and a negative index both give no object, so callers can pass an unset
// index without testing it.
ComType* valueObject(Vdf* vdf, std::int32_t index)
{
    return vdf && index >= 0 ? vdf->valueObjectAt(index) : nullptr;
}

} // namespace

ICalibration* Axis::calibration() const
{
    return vdf_ ? vdf_->calibration() : nullptr;
}

ComType* Axis::countOption() const
{
    // count_ holds either the number of sites or the index of the object that supplies it, so it
    // may be used as an index only after this test.
    return countFromOption() ? valueObject(vdf_, count_) : nullptr;
}

ComType* Axis::startOption() const
{
    return startFromOption() ? valueObject(vdf_, startIndex_) : nullptr;
}

ComType* Axis::stepOption() const
{
    return stepFromOption() ? valueObject(vdf_, stepIndex_) : nullptr;
}

Table* Axis::selectIndirectTable(ICalibration* calibration) const
{
    if (!isIndirect() || !vdf_)
        return nullptr;
    // Without a table option, channel_ is the index of the source table and not of a parameter.
    if (indirectTableOption_ < 0)
        return vdf_->tableAt(channel_);
    ComType* option = valueObject(vdf_, indirectTableOption_);
    // The table is found by name, and just an option with an enumeration can turn its value into
    // one.
    if (!option || option->enumerationIndex() < 0)
        return nullptr;
    ICalibration* cal = resolve(calibration);
    const Var value = option->getRaw(0, nullptr, cal);
    auto* self = const_cast<Axis*>(this);
    // An unchanged raw value skips the search by name. A search that found nothing leaves a null
    // selection, which does not count as a hit, so it is repeated at the next call.
    if (self->tableSelection && value.isIdentical(tableSelectionValue))
        return self->tableSelection;
    self->tableSelectionValue = value;
    self->tableSelection = vdf_->findTable(option->rawToText(value, cal));
    return self->tableSelection;
}

Table* Axis::indirectTable(ICalibration* calibration) const
{
    Table* chosen = selectIndirectTable(calibration);
    // A chain of indirect axes that comes back to this axis (or runs on and
    // on) would make every query recurse without end: no table then.
    const Table* current = chosen;
    // The walk only checks the chain; the result is still the first table. It steps with
    // selectIndirectTable() because calling indirectTable() on the next axis would start a walk of
    // its own there, the very recursion this loop prevents.
    for (int steps = 0; current; ++steps) {
        const Axis& next = current->xAxis();
        if (&next == this || steps == kMaxIndirection)
            return nullptr;
        if (!next.isIndirect())
            break;
        current = next.selectIndirectTable(calibration);
    }
    return chosen;
}

// Visits each table the axis could take its values from, not just the one selected now: with a
// table option, that is one lookup for each name in the option's enumeration. Names that match no
// table are passed over.
void Axis::forEachSourceTable(const std::function<void(Table&)>& visit) const
{
    if (!isIndirect() || !vdf_)
        return;
    if (indirectTableOption_ < 0) {
        if (Table* table = vdf_->tableAt(channel_))
            visit(*table);
        return;
    }
    ComType* option = valueObject(vdf_, indirectTableOption_);
    const Enumeration* names = option ? vdf_->enumerationAt(option->enumerationIndex()) : nullptr;
    if (!names)
        return;
    for (const korr::String& name : names->names())
        if (Table* table = vdf_->findTable(name))
            visit(*table);
}

Parameter* Axis::channel(ICalibration* calibration) const
{
    if (!vdf_)
        return nullptr;
    // A channel option wins over the other sources, even on an indirect axis.
    if (indirectChannelOption_ >= 0) {
        ComType* option = valueObject(vdf_, indirectChannelOption_);
        if (!option)
            return nullptr;
        ICalibration* cal = resolve(calibration);
        const Var value = option->getRaw(0, nullptr, cal);
        auto* self = const_cast<Axis*>(this);
        // The cache is keyed by the raw value alone, so setting another option has to clear it;
        // setIndirectChannelOption() does.
        if (self->channelSelection && value.isIdentical(channelSelectionValue))
            return self->channelSelection;
        self->channelSelectionValue = value;
        // An option with an enumeration names the parameter by its display name; one without holds
        // a code that leads to the target object.
        if (option->enumerationIndex() >= 0) {
            VdfItem* found = vdf_->find(VdfObjectId::Parameter, option->rawToText(value, cal),
                                        Vdf::kExactDisplayName);
            self->channelSelection = found ? found->asParameter() : nullptr;
        } else {
            MetaObject* target = option->commCodeTarget(0, cal);
            self->channelSelection = target ? target->asParameter() : nullptr;
        }
        return self->channelSelection;
    }
    // An indirect axis has the channel of its source table's first axis, which may be indirect in
    // turn. indirectTable() gives no table for a chain that leads back here, so that case ends at
    // the null test.
    if (isIndirect()) {
        Table* t = indirectTable(calibration);
        if (!t)
            return nullptr;
        MetaObject* a = t->axis(0, calibration);
        return a && a->asAxis() ? a->asAxis()->channel(calibration) : nullptr;
    }
    return vdf_->parameterAt(channel_);
}

MetaObject* Axis::source() const
{
    return channel(nullptr);
}

Table* Axis::delegate(ICalibration* calibration) const
{
    return isIndirect() ? indirectTable(calibration) : nullptr;
}

UserScalar* Axis::ownUserScalar() const
{
    return vdf_ && userScalar_ >= 0 ? vdf_->userScalarAt(userScalar_) : nullptr;
}

UserScalar* Axis::scalingSource(ICalibration* calibration) const
{
    return ownUserScalar();
}

bool Axis::userScalarScales() const
{
    UserScalar* us = ownUserScalar();
    return us && us->scales();
}

Var Axis::applyScalar(const Var& value, int site, ICalibration* calibration) const
{
    UserScalar* us = ownUserScalar();
    return us ? us->apply(value, site, calibration) : value;
}

Var Axis::applyScalarInverse(const Var& value, int site, ICalibration* calibration) const
{
    UserScalar* us = ownUserScalar();
    return us ? us->applyInverse(value, site, calibration) : value;
}

// No option gives an undefined value, not 0.
Var Axis::optionValue(ComType* option, ICalibration* calibration) const
{
    return option ? option->getReal(0, resolve(calibration)) : Var();
}

// ---------------------------------------------------------------------------
// Setters
// ---------------------------------------------------------------------------

void Axis::setFixedStart(const Var& value)
{
    // With a start option the record stores the option's index in place of the number, so a fixed
    // start set beside it would be lost on saving. The step follows the same rule.
    if (startFromOption())
        throw korr::Exception(korr::String(
            korr::translate("Cannot set fixed start on Axis that uses a start option")));
    start_ = value.toDouble();
}

void Axis::setFixedStep(const Var& value)
{
    if (stepFromOption())
        throw korr::Exception(korr::String(
            korr::translate("Cannot set fixed offset on Axis that uses a offset option")));
    step_ = value.toDouble();
}

// Turns the axis into an explicit one whatever kind it was, and takes both counts from the list so
// that they agree with it.
void Axis::setExplicitValues(std::vector<Var> values)
{
    values_ = std::move(values);
    count_ = std::int32_t(values_.size());
    maximumCount_ = count_;
    kind_ = kCodeExplicit;
}

void Axis::setIndirectChannelOption(std::int32_t index)
{
    indirectChannelOption_ = index;
    // The new option may hold the same raw value as the old one. Without the reset, the cache test
    // in channel() would then return the old option's parameter.
    channelSelection = nullptr;
    channelSelectionValue = Var();
}

void Axis::setIndirectTableOption(std::int32_t index)
{
    indirectTableOption_ = index;
    tableSelection = nullptr;
    tableSelectionValue = Var();
    sourcesChanged();
}

void Axis::setVdf(Vdf* vdf)
{
    // sourcesChanged() acts on the current definition, so it runs once for the definition being
    // left and once for the new one.
    if (vdf_ != vdf)
        sourcesChanged();
    vdf_ = vdf;
    sourcesChanged();
}

void Axis::setKind(std::int32_t kind)
{
    kind_ = kind;
    sourcesChanged();
}

void Axis::setChannelIndex(std::int32_t index)
{
    channel_ = index;
    sourcesChanged();
}

void Axis::sourcesChanged()
{
    // The definition's set of tables that axes take their values from.
    if (vdf_)
        vdf_->dropAxisSourceTables();
}

void Axis::setFormatString(const korr::String& text)
{
    // Setting the same text again keeps the formatter and the revision, so the revision rises only
    // on a real change.
    if (text == formatString_)
        return;
    formatString_ = text;
    ++formatRevision_;
    formatter_ = text.empty() ? nullptr : std::make_unique<NumberFormat>(text);
}

void Axis::setValues(const std::vector<double>& values)
{
    std::vector<Var> list;
    list.reserve(values.size());
    for (double v : values)
        list.push_back(Var::ofDouble(v));
    // The doubles become the breakpoints of an explicit axis, with all that setExplicitValues()
    // changes.
    setExplicitValues(std::move(list));
}

std::vector<double> Axis::values() const
{
    std::vector<double> list;
    list.reserve(values_.size());
    for (const Var& v : values_)
        list.push_back(v.toDouble());
    return list;
}

std::int32_t Axis::maximumCount() const
{
    std::int32_t bound = 0;
    // An indirect axis takes its bound from the first axis of its source table. The stored maximum
    // serves when an option supplies the count, and for an indirect axis only if no table is
    // found.
    if (isIndirect()) {
        if (Table* t = indirectTable(nullptr)) {
            MetaObject* a = t->axis(0);
            bound = a && a->asAxis() ? a->asAxis()->maximumCount() : 0;
        } else if (countFromOption()) {
            bound = maximumCount_;
        }
    } else if (countFromOption()) {
        bound = maximumCount_;
    }
    return std::max(count_, bound);
}

// Keeps the stored indexes right when an object of the definition moves. Several fields hold an
// index only in some forms of the axis, so each is tested first: a plain count of 5 must not
// become 4 because value object 5 moved to 4.
void Axis::renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex)
{
    auto follow = [&](std::int32_t& index) {
        // A negative index means unset; without the second test, renumbering from -1 would bind
        // each unset field to the new index.
        if (index == oldIndex && oldIndex >= 0)
            index = newIndex;
    };
    switch (kind) {
    case IndexKind::ValueObject:
        if (countFromOption())
            follow(count_);
        if (startFromOption())
            follow(startIndex_);
        if (stepFromOption())
            follow(stepIndex_);
        follow(indirectChannelOption_);
        follow(indirectTableOption_);
        break;
    case IndexKind::UserScalar:
        follow(userScalar_);
        break;
    case IndexKind::Parameter:
        if (!isIndirect())
            follow(channel_);
        break;
    case IndexKind::Table:
        if (isIndirect())
            follow(channel_);
        break;
    default:
        break;
    }
    // The cached pointers may lead to objects that have moved. Clearing them is enough, because a
    // null selection never counts as a hit, whatever value is stored beside it.
    channelSelection = nullptr;
    tableSelection = nullptr;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

korr::String Axis::text(TextKind kind) const
{
    switch (kind) {
    case TextKind::DisplayName:
        // displayName() also stores its result in the axis and is therefore not const.
        return const_cast<Axis*>(this)->displayName(nullptr);
    case TextKind::Name:
        return name();
    case TextKind::ChannelName: {
        if (Parameter* p = channel(nullptr))
            return p->displayName(nullptr);
        // An axis without a channel is named after its source table.
        if (Table* t = indirectTable(nullptr))
            return t->displayName(nullptr);
        return {};
    }
    default:
        return {};
    }
}

int Axis::siteCount(ICalibration* calibration) const
{
    if (ComType* option = countOption()) {
        // An option value of 7.9 gives 7 sites. Zero, negative values and NaN all fail the test
        // below and give 0, and large values are capped, because converting a double that int
        // cannot hold is undefined.
        const double v = option->getReal(0, resolve(calibration)).toDouble();
        // Truncated; what no count can be reads as none.
        if (!(v > 0))
            return 0;
        return v >= 2147483647.0 ? 2147483647 : int(v);
    }
    // The axis may use fewer sites than its table offers: a count of 8 on a table of 16 gives 8.
    // If no table is found, the axis's own count holds.
    if (isIndirect())
        if (Table* t = indirectTable(calibration))
            return std::min(t->siteCount(calibration), int(count_));
    return std::max(count_, 0);
}

bool Axis::isWritable(ICalibration* calibration) const
{
    if (Table* t = delegate(calibration))
        return t->isWritable(calibration);
    // Writes go to the start or step option, so an axis with neither is not writable.
    ComType* start = startOption();
    ComType* step = stepOption();
    return (start && start->isWritable(calibration)) || (step && step->isWritable(calibration));
}

// An option's value is returned as it is, while a fixed start first goes through the user scalar
// if that scales.
Var Axis::startValue(ICalibration* calibration) const
{
    if (ComType* option = startOption())
        return optionValue(option, calibration);
    const Var start = Var::ofDouble(start_);
    return userScalarScales() ? applyScalar(start, 0, calibration) : start;
}

Var Axis::stepValue(ICalibration* calibration) const
{
    if (ComType* option = stepOption())
        return optionValue(option, calibration);
    // A stored step of 0 counts as 1, as otherwise all the breakpoints would fall on the start.
    const Var step = Var::ofDouble(Var::ofDouble(step_).payload() == 0 ? 1.0 : step_);
    if (!userScalarScales())
        return step;
    // The step is a distance, so the scalar's offset has to cancel out. With a scaling of 2x+10
    // and a step of 5, the values are 20 and 10, and the scaled step is 10.
    const Var a = applyScalar(step, 0, calibration);
    const Var b = applyScalar(Var::ofDouble(0.0), 0, calibration);
    return Var::ofDouble(a.toDouble() - b.toDouble());
}

Var Axis::breakpoint(int site, ICalibration* calibration)
{
    const Var start = startValue(calibration);
    if (site <= 0)
        return start;
    // A start of 100 and a step of 50 put site 3 at 250.
    return Var::ofDouble(start.toDouble() + stepValue(calibration).toDouble() * double(site));
}

// Finds the site nearest to a value and the signed distance to it in parts of an interval. For
// start 0, step 10 and 5 sites, 23 gives site 2 and 0.3, while 27 gives site 3 and -0.3. There is
// no position for an undefined or NaN input or an axis without sites.
std::optional<Axis::Position> Axis::positionOf(const Var& input, ICalibration* calibration)
{
    const double v = input.toDouble();
    if (input.isUndefined() || std::isnan(v))
        return std::nullopt;
    const int n = siteCount(calibration);
    if (n <= 0)
        return std::nullopt;
    std::optional<Position> found;
    if (isIndirect() || isExplicit()) {
        // Without a table, getReal() would fall back on the axis's own start and step and give a
        // position that belongs to no source.
        if (isIndirect() && !indirectTable(calibration))
            return std::nullopt;
        found = positionAmong(v, n, [&](int i) { return getReal(i, calibration).toDouble(); });
    } else {
        // Doubles throughout: integral start and step values must not
        // divide as integers.
        const double start = startValue(calibration).toDouble();
        const double step = stepValue(calibration).toDouble();
        if (step == 0.0 || !std::isfinite(step) || !std::isfinite(start))
            return std::nullopt;
        const double x = (v - start) / step;
        if (std::isnan(x))
            return std::nullopt;
        // Values outside the axis stop a quarter of an interval beyond its end site: with 5 sites,
        // x = 7 gives site 4 and 0.25. Both limits are tested before the conversion to int, so x
        // is small enough for it.
        if (x < -0.25)
            found = Position{0, -0.25};
        else if (x > double(n) - 0.75)
            found = Position{n - 1, 0.25};
        else {
            // Rounds to the nearest site, with a tie going up: x = 2.5 gives site 3 and -0.5.
            const int i = int(x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5));
            found = Position{i, x - double(i)};
        }
    }
    if (!found || std::isnan(found->fraction))
        return std::nullopt;
    return found;
}

// Does the same for breakpoints at uneven distances, which have to ascend because the scan stops
// at the first one not below the value. For 10, 20 and 40, the value 25 lies a quarter into the
// second interval and gives site 1 and 0.25; 35 gives site 2 and -0.25.
std::optional<Axis::Position> Axis::positionAmong(double v, int n,
                                                  const std::function<double(int)>& at)
{
    // The first breakpoint not below the value, or the last: c, with p the
    // one before it. Beyond either end the missing neighbour lies one
    // interval out, as wide as the interval next to it.
    int i = 0;
    double c = at(0);
    while (c < v && i < n - 1)
        c = at(++i);
    double p = 0.0;
    // For 10, 20 and 40, a value of 8 gets a virtual neighbour at 0, so it lies 0.8 into that
    // interval and gives site 0 and -0.2. A value of 45 gets one at 60 and gives site 2 and 0.25.
    if (v <= c && i == 0) {
        p = n > 1 ? c - (at(1) - c) : c;
    } else if (v > c) {
        p = c;
        c = n > 1 ? c + (c - at(n - 2)) : c;
        i = n;
    } else {
        p = at(i - 1);
    }
    // The index test keeps a value that equals the virtual breakpoint above the end from passing
    // as an exact hit, since `i` is then n.
    if (v == c && i <= n - 1)
        return Position{i, 0.0};
    const double span = c - p;
    const double offset = v - p;
    // With the single breakpoint 10, a value of 12 gives 0.5 and a value of 8 gives -0.5, and the
    // division below is never reached.
    if (span == 0.0) {
        // Equal end breakpoints (or a single one): no interval to measure in.
        const double fraction = std::fabs(offset) < 1e-6 ? 0.0 : offset > 0 ? 0.5 : -0.5;
        return Position{std::min(i, n - 1), fraction};
    }
    // Reached only by a value below even the virtual breakpoint in front of the first one.
    if (v < p)
        return Position{std::max(i - 1, 0), -0.5};
    const double t = offset / span;
    Position result;
    if (t < 0.5) {
        // Nearer the lower breakpoint; below the first one it is the
        // virtual one, so the first breakpoint half an interval away.
        result = i == 0 ? Position{0, -0.5} : Position{i - 1, t};
    } else {
        // A tie half-way goes to the upper breakpoint.
        result = i > n - 1 ? Position{n - 1, 0.5} : Position{i, t - 1.0};
    }
    result.fraction = std::clamp(result.fraction, -0.5, 0.5);
    return result;
}

Var Axis::getRaw(int element, std::uint8_t* status, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->getRaw(element, status, calibration);
    if (status)
        *status = 0;
    // The raw values of an explicit axis are the listed ones; a site outside the list is
    // undefined.
    if (isExplicit())
        return element >= 0 && std::size_t(element) < values_.size() ? values_[std::size_t(element)]
                                                                     : Var();
    // Sites from 1 up all return the same raw value, that of the step option. The site number
    // comes in when realFromRawAt() turns it into a breakpoint, so raw and site have to travel
    // together.
    if (element >= 1)
        if (ComType* step = stepOption())
            return step->getRaw(0, status, resolve(calibration));
    if (element <= 0)
        if (ComType* start = startOption())
            return start->getRaw(0, status, resolve(calibration));
    return rawFromRealAt(breakpoint(element, calibration), element, calibration);
}

// Just a source table can answer here; an axis with its own values gives undefined.
Var Axis::peekRaw(int element, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->peekRaw(element, calibration);
    return Var();
}

bool Axis::setRaw(const Var& raw, int element, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->setRaw(raw, element, calibration);
    // Writing any site from 1 up changes the one step they all share, and so moves all the others.
    // Without the matching option nothing is written and the result is false.
    ComType* option = element >= 1 ? stepOption() : startOption();
    return option && option->setRaw(raw, 0, resolve(calibration));
}

EncodedWrite Axis::encodeElement(const Var& raw, int element, ICalibration* calibration) const
{
    if (Table* t = delegate(calibration))
        return t->encodeElement(raw, element, calibration);
    // Must choose the same option as setRaw(), so that the encoded bytes are those a write would
    // store.
    ComType* option = element >= 1 ? stepOption() : startOption();
    return option ? option->encodeElement(raw, 0, resolve(calibration)) : EncodedWrite::refused();
}

Var Axis::adjustRaw(const Var& raw, double amount)
{
    if (Table* t = delegate(nullptr))
        return t->adjustRaw(raw, amount);
    // Which option answers depends on the site, which this call does not
    // carry: the start option speaks for index 0.
    if (ComType* option = startOption() ? startOption() : stepOption())
        return option->adjustRaw(raw, amount);
    return MetaObject::adjustReal(raw, amount);
}

Var Axis::realFromRawAt(const Var& raw, int site, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->realFromRaw(raw, calibration);
    if (isExplicit())
        return applyScalar(raw, site, calibration);
    if (site >= 1) {
        if (ComType* step = stepOption()) {
            // With a step option of 50 and a start option of 100, site 3 becomes 3 * 50 + 100 =
            // 250. The user scalar is applied last, to the whole breakpoint.
            const Var stepReal = step->realFromRaw(raw, resolve(calibration));
            double v = stepReal.toDouble() * double(site);
            if (ComType* start = startOption())
                v += optionValue(start, calibration).toDouble();
            return applyScalar(Var::ofDouble(v), site, calibration);
        }
    } else if (ComType* start = startOption()) {
        return applyScalar(start->realFromRaw(raw, resolve(calibration)), site, calibration);
    }
    // No option supplies this site, so the raw value is not used and the breakpoint is computed
    // from start and step.
    return breakpoint(site, calibration);
}

// Undoes realFromRawAt() in reverse order: first the user scalar, then the start, then the site
// number. A real value of 250 at site 3 with a start option of 100 leaves a step of 50 to convert.
Var Axis::rawFromRealAt(const Var& real, int site, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->rawFromReal(real, calibration);
    Var v = ownUserScalar() ? applyScalarInverse(real, site, calibration) : real;
    if (site >= 1) {
        ComType* step = stepOption();
        // Without a step option the site number itself serves as the raw value.
        if (!step)
            return Var::ofInt64(site).convertedTo(rawType(calibration));
        double d = v.toDouble();
        if (ComType* start = startOption())
            d -= optionValue(start, calibration).toDouble();
        return step->rawFromReal(Var::ofDouble(d / double(site)), resolve(calibration));
    }
    ComType* start = startOption();
    if (!start)
        return Var::ofInt32(0).convertedTo(rawType(calibration));
    return start->rawFromReal(v, resolve(calibration));
}

Var Axis::getReal(int element, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->getReal(element, calibration);
    // The form that takes a site is needed here, because the raw value of a step does not tell
    // which site it was read for.
    return realFromRawAt(getRaw(element, nullptr, calibration), element, calibration);
}

bool Axis::setReal(const Var& real, int element, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->setReal(real, element, calibration);
    // Setting site 4 to 300 with a start option of 100 makes the step 50, which also puts site 1
    // at 150. An undefined raw value is not written.
    const Var raw = rawFromRealAt(real, element, calibration);
    return raw.isDefined() && setRaw(raw, element, calibration);
}

korr::String Axis::getText(int element, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->getText(element, calibration);
    return formatReal(realFromRawAt(getRaw(element, nullptr, calibration), element, calibration),
                      calibration);
}

bool Axis::setText(const korr::String& text, int element, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->setText(text, element, calibration);
    bool ok = false;
    // The text is read as the type the axis's real values have, and text that cannot be read
    // changes nothing.
    const Var real = Var::fromTypedRest(text, realType(), &ok);
    return ok && setReal(real, element, calibration);
}

korr::String Axis::rawToText(const Var& raw, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->rawToText(raw, calibration);
    return formatReal(realFromRaw(raw, calibration), calibration);
}

Var Axis::textToRaw(const korr::String& text, bool& ok, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->textToRaw(text, ok, calibration);
    const Var real = Var::fromTypedRest(text, realType(), &ok);
    // The conversion runs even when the text could not be read, so the caller has to test `ok`
    // before using the result.
    return rawFromReal(real, calibration);
}

Var Axis::textToRawAt(const korr::String& text, bool& ok, int site, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->textToRaw(text, ok, calibration);
    const Var real = Var::fromTypedRest(text, realType(), &ok);
    // Unlike textToRaw(), this gives an undefined value for text that cannot be read.
    return ok ? rawFromRealAt(real, site, calibration) : Var();
}

void Axis::realRangeAt(Var& minimum, Var& maximum, int site, ICalibration* calibration)
{
    if (Table* t = delegate(calibration)) {
        t->realRange(minimum, maximum, 0, calibration);
        return;
    }
    ComType* start = startOption();
    ComType* step = stepOption();
    // Site 0 has the range of the start option and other sites have that of the step option, since
    // those are the values an edit changes.
    if (start && site == 0) {
        start->realRange(minimum, maximum, 0, resolve(calibration));
        return;
    }
    if (step && site != 0) {
        step->realRange(minimum, maximum, 0, resolve(calibration));
        return;
    }
    const double first = start ? optionValue(start, calibration).toDouble() : start_;
    // Without an option for the site, a start of 0, a step of 10 and a count of 5 give the range 0
    // to 50.
    minimum = Var::ofDouble(first);
    maximum = Var::ofDouble(double(count_) * step_ + first);
}

void Axis::rawRangeAt(Var& minimum, Var& maximum, int site, ICalibration* calibration)
{
    if (Table* t = delegate(calibration)) {
        t->rawRange(minimum, maximum, calibration);
        return;
    }
    if (site >= 1) {
        if (ComType* step = stepOption()) {
            step->rawRange(minimum, maximum, resolve(calibration));
            return;
        }
        Var low, high;
        realRangeAt(low, high, site, calibration);
        minimum = rawFromRealAt(low, site, calibration);
        maximum = rawFromRealAt(high, site, calibration);
        return;
    }
    // At site 0 without a start option, the caller's two values stay as they were.
    if (ComType* start = startOption())
        start->rawRange(minimum, maximum, resolve(calibration));
}

// Decides whether values are shown with decimals. A user scalar that scales answers first, then
// the source table; otherwise one fractional part is enough, so start 0 with step 0.5 is floating
// and start 0 with step 10 is not.
bool Axis::isFloatingPoint(ICalibration* calibration) const
{
    if (UserScalar* us = ownUserScalar(); us && us->scales())
        return us->isFloatingPoint(calibration);
    if (isIndirect())
        if (Table* t = indirectTable(calibration))
            return t->isFloatingPoint(calibration);
    auto notIntegral = [](double d) { return std::trunc(d) != d; };
    bool result = false;
    if (ComType* step = stepOption())
        result = step->isFloatingPoint(calibration);
    else
        result = notIntegral(step_);
    if (ComType* start = startOption())
        result = result || start->isFloatingPoint(calibration);
    else
        result = result || notIntegral(start_);
    return result;
}

Var Axis::toRangeIntegerType(const Var& real, ICalibration* calibration)
{
    Var low, high;
    realRangeAt(low, high, 0, calibration);
    // The integer type comes from the range at site 0, whatever site the value belongs to.
    return real.convertedTo(integerTypeForRange(low.toDouble(), high.toDouble()));
}

korr::String Axis::formatReal(const Var& real, ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->formatReal(real, calibration);
    // The user scalar's formatter comes before the axis's own, and plain number text is the last
    // resort.
    if (UserScalar* us = ownUserScalar(); us && us->formatter())
        return us->formatValue(real);
    if (formatter_) {
        Var value = real;
        // A whole-numbered axis hands formatters of the other modes an integer, not a double.
        if (!isFloatingPoint(calibration) && formatter_->mode() != NumberFormat::Mode::Decimal)
            value = toRangeIntegerType(real, calibration);
        return formatter_->format(value);
    }
    if (real.isUndefined())
        return {};
    if (isFloatingPoint(calibration)) {
        // Large enough for the longest result: a sign, 309 digits before the point, the point, 30
        // digits after it and the closing zero make 342. The clamp on the decimals is part of this
        // bound.
        char text[400];
        std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals(calibration), 0, 30),
                      real.toDouble());
        return korr::String(text);
    }
    // Going through an integer leaves out the decimal part that a double's own text might show.
    if (real.isFloating())
        return real.convertedTo(VarType::Int64).toString();
    return real.toString();
}

int Axis::decimals(ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->decimals(calibration);
    if (UserScalar* us = ownUserScalar()) {
        const int d = us->decimals(calibration);
        // A negative count means that the user scalar does not settle it, and the next source is
        // asked.
        if (d >= 0)
            return d;
    }
    if (formatter_)
        return formatter_->fractionDigits();
    const double a = breakpoint(0, calibration).toDouble();
    const double b = breakpoint(1, calibration).toDouble();
    // Uses the distance between the first two breakpoints, taken as larger minus smaller so that a
    // falling axis gives a positive step as well.
    return decimalsForStep(std::max(a, b) - std::min(a, b));
}

korr::String Axis::describeRange(ICalibration* calibration)
{
    if (Table* t = delegate(calibration))
        return t->describeRange(calibration);
    const int n = siteCount(calibration);
    // The range is described by its last breakpoint, or by site 0 when the axis has no sites.
    return getText(n > 0 ? n - 1 : 0, calibration);
}

korr::String Axis::displayName(ICalibration* calibration)
{
    korr::String result;
    if (isIndirect()) {
        if (Table* t = indirectTable(calibration)) {
            result = t->name();
            if (Parameter* p = channel(calibration))
                if (p->name().lower() != result.lower())
                    result = result + korr::String(": ") + p->name();
        }
    } else if (Parameter* p = channel(calibration)) {
        result = p->name();
    }
    label = result;
    return result;
}

MetaObject* Axis::getDependency(int index, ICalibration* calibration) const
{
    // Each number is a fixed slot, so a null in one slot does not mean that the later ones are
    // empty; from 7 on there is nothing.
    switch (index) {
    case 0:
        if (isIndirect())
            return indirectTable(calibration);
        return channel(calibration);
    case 1:
        return ownUserScalar();
    case 2:
        return countOption();
    case 3:
        return startOption();
    case 4:
        return stepOption();
    case 5:
        return valueObject(vdf_, indirectChannelOption_);
    case 6:
        return valueObject(vdf_, indirectTableOption_);
    default:
        return nullptr;
    }
}

EcuDataRef Axis::address(int element, ICalibration* calibration) const
{
    if (Table* t = delegate(calibration))
        return t->address(element, calibration);
    // Breakpoints of the axis's own have no ECU address, not even when an option that has one
    // supplies them.
    return EcuDataRef{EcuDataRef::kNoAddress, 1, 0};
}

MetaObject* Axis::axisSource(int index, ICalibration* calibration) const
{
    return index == 0 ? channel(calibration) : nullptr;
}

const UnitsRecord& Axis::unitsRecord(ICalibration* calibration) const
{
    // Units come from the source table, then from the channel, and the axis's own record is used
    // only if it has neither.
    if (Table* t = delegate(calibration))
        return t->unitsRecord(calibration);
    if (Parameter* p = channel(calibration))
        return p->unitsRecord(calibration);
    return units_;
}

std::uint32_t Axis::rawType(ICalibration* calibration) const
{
    if (Table* t = delegate(calibration))
        return t->rawType(calibration);
    // rawFromRealAt() converts plain site numbers to this type, so the start option also decides
    // the type of sites that have no step option.
    if (ComType* start = startOption())
        return start->rawType(calibration);
    if (ComType* step = stepOption())
        return step->rawType(calibration);
    if (!values_.empty())
        return values_.front().type();
    return VarType::Int32;
}

std::uint32_t Axis::realType() const
{
    if (Table* t = delegate(nullptr))
        return t->realType();
    if (ComType* start = startOption())
        return start->realType();
    if (ComType* step = stepOption())
        return step->realType();
    // The typed text of an axis without options is read as a double.
    return VarType::Double;
}

bool Axis::isInRegionA() const
{
    if (Table* t = delegate(nullptr))
        return t->isInRegionA();
    ComType* step = stepOption();
    ComType* start = startOption();
    return (step && step->isInRegionA()) || (start && start->isInRegionA());
}

bool Axis::hasVariableAxis(ICalibration* calibration) const
{
    // A count that comes from an option can change with the calibration; with a fixed count, the
    // source table decides.
    if (countFromOption())
        return true;
    if (Table* t = indirectTable(calibration))
        return t->hasVariableAxis(calibration);
    return false;
}

} // namespace vellora

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

namespace vellora {

using vdfversion::v3;

void Axis::serializeCurrent(VdfArchive& ar)
{
    const std::int32_t id = ar.version();
    // The kind goes first because the form of the axis decides the layout after it: start and step
    // are each a 32-bit index or a 64-bit number.
    ar.int32(kind_);
    ar.int32(count_);
    if (startFromOption())
        ar.int32(startIndex_);
    else
        ar.float64(start_);
    if (stepFromOption())
        ar.int32(stepIndex_);
    else
        ar.float64(step_);
    ar.int32(channel_);
    ar.int32(userScalar_);
    // Fields join the record at fixed version ids. Loading an older record leaves the later fields
    // as they are.
    if (id >= v3(23))
        ar.units(units_);
    if (id >= v3(27)) {
        ar.int32(indirectChannelOption_);
        ar.int32(indirectTableOption_);
    }
    if (id >= v3(29)) {
        // The text passes through a local so that loading goes by way of setFormatString(), which
        // also rebuilds the formatter and raises the revision.
        korr::String text = formatString_;
        ar.text(text);
        if (ar.loading())
            setFormatString(text);
    }
    if (id >= v3(32))
        ar.int32(maximumCount_);
    // An explicit axis carries its breakpoints.
    if (isExplicit())
        transferExplicitValues(ar);
    if (ar.loading()) {
        // The cached pointers were found with the indexes held before loading.
        channelSelection = nullptr;
        tableSelection = nullptr;
    }
    reportVersionRules(ar);
}

void Axis::transferExplicitValues(VdfArchive& ar)
{
    std::uint32_t n = std::uint32_t(values_.size());
    ar.uint32(n);
    if (ar.loading()) {
        // The count is checked against the bytes left before memory is taken: a damaged count of
        // 0x10000000 would otherwise ask for 2 GiB of doubles alone.
        if (std::size_t(n) * sizeof(double) > ar.remaining())
            VdfArchive::corrupted();
        values_.assign(n, Var());
    }
    for (Var& v : values_) {
        // Each breakpoint is stored as a double whatever its type was, and so comes back as one.
        double value = v.toDouble();
        ar.float64(value);
        if (ar.loading())
            v = Var::ofDouble(value);
    }
}

void Axis::serializeVersioned(VdfArchive& ar, bool tableForm)
{
    const std::int32_t id = ar.version();
    // Here the count comes before the kind, the reverse of serializeCurrent(). The table form
    // holds both in 16 bits.
    if (tableForm) {
        ar.unsigned16(count_);
        ar.unsigned16(kind_);
    } else {
        ar.int32(count_);
        ar.int32(kind_);
    }
    serializeStartAndStepSingles(ar);
    ar.unsigned16(channel_);
    // The field is unsigned, so 0xFFFF is what stands for no channel and has to become -1 again.
    // The option indexes below are read as signed and need no such step.
    if (ar.loading() && channel_ == 0xFFFF)
        channel_ = -1;
    if (id >= v3(27)) {
        ar.signed16(indirectChannelOption_);
        ar.signed16(indirectTableOption_);
    }
    if (id >= v3(29)) {
        korr::String text = formatString_;
        ar.text(text);
        if (ar.loading())
            setFormatString(text);
    }
    if (id >= v3(32))
        ar.int32(maximumCount_);
    if (ar.loading()) {
        channelSelection = nullptr;
        tableSelection = nullptr;
    }
    reportVersionRules(ar);
    // Called for this layout only, as serializeCurrent() writes the listed breakpoints.
    reportExplicitValuesLost(ar);
}

// Fixed numbers are narrowed to single precision here, so a start of 0.1 comes back as about
// 0.100000001.
void Axis::serializeStartAndStepSingles(VdfArchive& ar)
{
    // An option index travels in a single-precision float.
    if (startFromOption())
        ar.int32AsFloat(startIndex_);
    else
        ar.floatAsDouble(start_);
    if (stepFromOption())
        ar.int32AsFloat(stepIndex_);
    else
        ar.floatAsDouble(step_);
}

void Axis::reportVersionRules(VdfArchive& ar) const
{
    if (ar.loading() || !ar.reportDowngrade())
        return;
    const std::int32_t id = ar.version();
    // These version limits repeat the ones in the two serialize methods and have to change
    // together with them. A warning is given only for a field that is set and would be left out.
    if (id < v3(27) && indirectChannelOption_ >= 0)
        ar.warn(korr::String(korr::translate(
            "Indirect axis channel options cannot be stored in Vdf file versions < 3.27")));
    if (id < v3(27) && indirectTableOption_ >= 0)
        ar.warn(korr::String(korr::translate(
            "Indirect axis table options cannot be stored in Vdf file versions < 3.27")));
    if (id < v3(29) && !formatString_.empty())
        ar.warn(korr::String(korr::translate(
            "Axis formatter strings cannot be stored in Vdf file versions < 3.29")));
}

void Axis::reportExplicitValuesLost(VdfArchive& ar) const
{
    // A file's axis record has no room for listed breakpoints: say so
    // whatever the report flag says, as the loss is not a downgrade.
    if (!ar.loading() && isExplicit() && !values_.empty())
        ar.warn(korr::String(korr::translate(
            "Explicit axis values cannot be stored in Vdf files; the axis is read back "
            "without them")));
}

} // namespace vellora
