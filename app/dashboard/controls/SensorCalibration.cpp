/*
 * Fits a sensor's function table, raw input to real output, onto a calibration table and its axis,
 * converting units on the way and optionally turning a resistance into a pull-up divider voltage.
 * apply() runs the whole path: check the conversions, solve new scale and offset options, compute
 * one axis and value pair for each site, then write each pair and read it back against a
 * tolerance. affectedObjects() tries the new options in a scratch calibration to find other
 * objects whose raw values would have to change, and those can be handed back through
 * setObjectsToRescale(). User scalars cache conversions without knowing their calibration, so the
 * code resets them whenever it switches calibration or writes options. The input conversion is
 * rebuilt lazily, the output conversion at once.
 */
#include "app/dashboard/controls/SensorCalibration.h"

#include "core/foundation/base/Exception.h"
#include "core/units/UnitQuantity.h"
#include "ecu/calibration/CalState.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/CalibrationBatch.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace txcore {

using korr::String;
using korr::translate;
using korr::units::LinearConversion;
using korr::units::UnitID;
using vellora::MetaObject;
using vellora::Var;

namespace {

// The state of the sites an apply writes.
constexpr std::uint8_t kWriteState = std::uint8_t(vellora::CalState::Calibrated);

// A value object the calibration holds (not a live channel).
bool isCalibratable(MetaObject* object)
{
    return object && object->asComType() && !object->asParameter();
}

// Turns an index the object cannot resolve into null, so that walks over the dependencies skip it
// and carry on.
MetaObject* dependencyOf(const MetaObject& object, int index, vellora::ICalibration* calibration)
{
    try {
        return object.getDependency(index, calibration);
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

// Every user scalar of the definition converts again from the calibration
// it is next asked with (their caches do not know which calibration filled
// them, nor that an option value changed), and the objects choose their
// converters again.
void resetScalings(vellora::Vdf* vdf)
{
    if (!vdf)
        return;
    for (int i = 0; i < vdf->userScalarCount(); ++i)
        if (vellora::UserScalar* scalar = vdf->userScalarAt(i))
            scalar->resetCache();
    vdf->userScalarChanged();
}

// A real number read from the start of the text; false when nothing reads.
bool leadingReal(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    // Text after the number is ignored, so "12 mm" reads as 12.
    return end != begin;
}

// The site list of element `site`: one index along the axis of a table,
// none for a scalar.
vellora::SiteIndex siteOf(MetaObject& object, int site, vellora::ICalibration* calibration)
{
    vellora::SiteIndex sites;
    if (object.axisCount(calibration) > 0) {
        sites.count = 1;
        // A negative site is clamped to 0, since the unsigned cast would otherwise turn it into a
        // huge index.
        sites.index[0] = std::uint32_t(std::max(site, 0));
    }
    return sites;
}

// Sorts undefined and NaN axis values last.
double sortKey(const Var& value)
{
    if (value.isUndefined())
        return std::numeric_limits<double>::infinity();
    const double v = value.toDouble();
    // NaN compares false with everything, which would break the strict weak ordering that
    // std::stable_sort requires; mapped to infinity it sorts level with the undefined values.
    return std::isnan(v) ? std::numeric_limits<double>::infinity() : v;
}

} // namespace

// Requires a table, and falls back to the table's own calibration when none is given. The scale
// and offset options may each be null, and the later steps test them separately.
SensorCalibration::SensorCalibration(vellora::Table* table, const korr::units::UnitsModel& units,
                                     vellora::ICalibration* calibration)
    : table_(table), units_(units), calibration_(calibration)
{
    if (!table_)
        throw korr::Exception(String("SensorCalibration: sensor_table is null"));
    if (!calibration_)
        calibration_ = table_->calibration();
    rawType_ = table_->rawType(calibration_);
    userScalar_ = table_->userScalar();
    if (userScalar_) {
        MetaObject* scale = userScalar_->scaleOptionObject();
        MetaObject* offset = userScalar_->offsetOptionObject();
        scaleOption_ = scale ? scale->asComType() : nullptr;
        offsetOption_ = offset ? offset->asComType() : nullptr;
    }
    axisUnit_ = units_.resolveUnit(table_->xAxis().unitsRecord(calibration_));
    tableUnit_ = units_.resolveUnit(table_->unitsRecord(calibration_));
}

// Reads three kinds of margin: "5%" is a share of the raw range, "2.5" or "2,5" an amount in
// output units, and a plain integer a count of raw steps. Empty text gives the default margin;
// text that does not read throws.
SensorMargin SensorCalibration::parseMargin(const String& text)
{
    SensorMargin margin;
    if (text.empty())
        return margin;
    const std::string narrow = text.toStdString();
    const auto invalid = [&] {
        String message = translate("Invalid sensor margin: %1");
        message.Replace(L"%1", text);
        return korr::Exception(message);
    };
    // The percent sign is tested before the decimal point, so "2.5%" is a percentage and not a
    // real margin.
    if (narrow.back() == '%') {
        margin.isPercent = true;
        // At most 63 characters before the sign are read. A lone "%" leaves nothing to read and
        // throws.
        if (!leadingReal(narrow.substr(0, std::min<std::size_t>(narrow.size() - 1, 63)),
                         margin.value))
            throw invalid();
        return margin;
    }
    if (narrow.find_first_of(".,") != std::string::npos) {
        margin.isReal = true;
        std::string decimal = narrow;
        std::replace(decimal.begin(), decimal.end(), ',', '.');
        if (!leadingReal(decimal, margin.value))
            throw invalid();
        return margin;
    }
    // The base comes from a prefix or suffix that is stripped before conversion: "0x1F", "$1F" and
    // "1Fh" all give 31, "0b101" gives 5, and bare digits are decimal.
    std::string digits = narrow;
    int base = 10;
    if (digits.rfind("0x", 0) == 0) {
        base = 16;
        digits.erase(0, 2);
    } else if (digits.rfind("0b", 0) == 0) {
        base = 2;
        digits.erase(0, 2);
    } else if (digits.rfind("$", 0) == 0) {
        base = 16;
        digits.erase(0, 1);
    } else if (digits.back() == 'h' || digits.back() == 'H') {
        base = 16;
        digits.pop_back();
    }
    // An unsigned count: a sign or blank before the digits does not read.
    if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits.front())))
        throw invalid();
    const char* begin = digits.c_str();
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const unsigned long long value = std::strtoull(begin, &end, base);
    if (end == begin || errno == ERANGE)
        throw invalid();
    margin.value = double(value);
    return margin;
}

// Takes shared ownership and records the smallest and largest raw and real values, which later
// bound the axis and the scaling. They are gathered here, not when they are used; without entries
// they stay undefined.
void SensorCalibration::setFunctionTable(std::shared_ptr<vellora::FunctionTable> table)
{
    functionTable_ = std::move(table);
    xMin_ = xMax_ = yMin_ = yMax_ = Var();
    if (!functionTable_)
        return;
    for (const vellora::FunctionTable::Entry& entry : functionTable_->entries()) {
        const double x = entry.raw.toDouble(), y = entry.real.toDouble();
        // Undefined means no entry seen yet, so the first entry sets all four limits. Starting
        // from 0 instead would give entries 10 and 20 a minimum of 0.
        if (xMin_.isUndefined() || x < xMin_.toDouble())
            xMin_ = Var::ofDouble(x);
        if (xMax_.isUndefined() || x > xMax_.toDouble())
            xMax_ = Var::ofDouble(x);
        if (yMin_.isUndefined() || y < yMin_.toDouble())
            yMin_ = Var::ofDouble(y);
        if (yMax_.isUndefined() || y > yMax_.toDouble())
            yMax_ = Var::ofDouble(y);
    }
}

// Marks the input conversion stale; it is rebuilt at the next use, so the unit, the mode and the
// resistance can be set in any order.
void SensorCalibration::setInputUnit(const UnitID& unit)
{
    inputUnit_ = unit;
    inputDirty_ = true;
}

// Finds the conversion from the chosen unit to the table's unit at once. An empty or identical
// unit counts as valid and keeps the default conversion; a failed search is remembered and
// reported by checkConversions().
void SensorCalibration::setOutputUnit(const UnitID& unit)
{
    outputUnit_ = unit;
    const UnitID resolved = units_.resolveUnit(unit);
    outputConversion_ = LinearConversion();
    if (unit.isEmpty() || resolved == tableUnit_) {
        outputValid_ = true;
        return;
    }
    outputValid_ = units_.findConversion(resolved, tableUnit_, outputConversion_);
}

void SensorCalibration::setPullupMode(bool on)
{
    pullupMode_ = on;
    inputDirty_ = true;
}

void SensorCalibration::setPullupResistance(double ohms)
{
    pullupResistance_ = ohms;
    inputDirty_ = true;
}

void SensorCalibration::setOutputChannels(MetaObject* first, MetaObject* second)
{
    outputChannel_ = first;
    outputChannel2_ = second;
}

void SensorCalibration::setSnapshot(std::shared_ptr<vellora::ICalibration> snapshot)
{
    snapshot_ = std::move(snapshot);
}

void SensorCalibration::setObjectsToRescale(std::vector<MetaObject*> objects)
{
    objectsToRescale_ = std::move(objects);
}

bool SensorCalibration::inputValid()
{
    updateInputConversion();
    return inputValid_;
}

// Rebuilds the conversions from input to axis values if a setter has marked them stale. With a
// pull-up there are two stages, input unit to ohms and volts to axis unit; without one there is a
// single stage.
void SensorCalibration::updateInputConversion()
{
    if (!inputDirty_)
        return;
    // Cleared before the early returns, so a failed result is kept as well and not searched for
    // again until a setter changes something.
    inputDirty_ = false;
    inputConversion_ = LinearConversion();
    voltageConversion_ = LinearConversion();
    const UnitID input = units_.resolveUnit(inputUnit_);
    if (pullupMode_) {
        // A divider without a pull-up has no voltage to read, whatever the
        // units say.
        if (pullupResistance_ == 0.0) {
            inputValid_ = false;
            return;
        }
        // The divider formula works in ohms, so the input must convert to them; an empty input
        // unit is taken as ohms already.
        inputValid_ = inputUnit_.isEmpty() ||
                      units_.findConversion(input, UnitID(String("ohm"), String("resistance")),
                                            inputConversion_);
        // An axis without a unit takes the voltage unconverted.
        if (inputValid_ && !axisUnit_.isEmpty())
            inputValid_ = units_.findConversion(UnitID(String("V"), String("voltage")), axisUnit_,
                                                voltageConversion_);
        return;
    }
    if (inputUnit_.isEmpty() || input == axisUnit_) {
        inputValid_ = true;
        return;
    }
    inputValid_ = units_.findConversion(input, axisUnit_, inputConversion_);
}

// Converts a function table input to the axis unit, or gives undefined when the conversion is
// invalid. With a pull-up, a resistance r becomes r / (r + pull-up) * supply: 1000 ohms against a
// 1000 ohm pull-up on 5 V gives 2.5 V.
Var SensorCalibration::toAxisValue(const Var& x)
{
    updateInputConversion();
    if (!inputValid_ || x.isUndefined())
        return Var();
    double r = x.toDouble() * inputConversion_.m + inputConversion_.c;
    if (pullupMode_) {
        const double t = r + pullupResistance_;
        // A negative input can cancel the pull-up exactly, which would divide by zero.
        if (t == 0.0)
            return Var();
        r = voltageConversion_.apply(r / t * supplyVoltage_);
    }
    return Var::ofDouble(r);
}

// The inverse of toAxisValue(), with the steps undone in reverse order. With a 5 V supply and a
// 1000 ohm pull-up, 2.5 V gives u = 0.5 and so 0.5 * 1000 / 0.5 = 1000 ohms.
Var SensorCalibration::fromAxisValue(const Var& v)
{
    updateInputConversion();
    if (!inputValid_ || v.isUndefined())
        return Var();
    double r = v.toDouble();
    if (pullupMode_) {
        const double u = voltageConversion_.inverse().apply(r) / supplyVoltage_;
        // A voltage equal to the supply would mean an infinite resistance, so it has no input
        // value.
        if (1.0 - u == 0.0)
            return Var();
        r = u * pullupResistance_ / (1.0 - u);
    }
    return Var::ofDouble(inputConversion_.inverse().apply(r));
}

// Needs a function table to be set; computeTablePoints() returns before reaching this when there
// is none.
Var SensorCalibration::functionValue(double x) const
{
    return Var::ofDouble(functionTable_->realFromRaw(Var::ofDouble(x)).toDouble());
}

// Fills points with one axis and value pair per site, in axis and table units. It first writes the
// axis's count, start and step options, where they exist, to the live calibration, because the
// breakpoints read further down depend on them. Without a function table it succeeds with no
// points.
SensorCalibration::Result SensorCalibration::computeTablePoints(Points& points)
{
    Var lo = toAxisValue(xMin_), hi = toAxisValue(xMax_);
    // A conversion with a negative slope turns the smallest input into the largest axis value, so
    // the ends are swapped to keep the start below the end.
    if (lo.isDefined() && hi.isDefined() && lo.toDouble() > hi.toDouble())
        std::swap(lo, hi);
    vellora::Axis& axis = table_->xAxis();
    const int steps = axis.siteCount(calibration_);
    points.clear();
    if (!functionTable_)
        return {};
    // The entries are picked by position below, first to last, so they must be in order. This
    // sorts the shared table itself.
    functionTable_->sort();
    const int n = int(functionTable_->size());
    // Interpolation fills every site; without it no more sites are used than there are entries, so
    // 3 entries on 8 sites give a count of 3. Two is the minimum, which also keeps count - 1 from
    // being zero in the divisions below.
    const int count = interpolateOutput_ ? steps : std::min(n, steps);
    if (count < 2)
        return {false, translate("Error applying sensor calibration\n\nThe sensor table has less "
                                 "than 2 steps and cannot be calibrated.")};

    if (vellora::ComType* size = axis.countOption())
        writeRaw(*size, Var::ofUInt32(std::uint32_t(count)), 0, calibration_);
    if (vellora::ComType* start = axis.startOption(); start && lo.isDefined())
        writeReal(*start, lo, 0, calibration_);
    if (vellora::ComType* step = axis.stepOption(); step && hi.isDefined()) {
        vellora::ComType* start = axis.startOption();
        // The start is read back after the write above, so the step is measured from the value the
        // option really holds after rounding.
        const double first = start ? start->getReal(0, calibration_).toDouble()
                                   : axis.getReal(0, calibration_).toDouble();
        // The divisor is the site count, not the number of intervals.
        writeReal(*step, Var::ofDouble((hi.toDouble() - first) / count), 0, calibration_);
    }

    // An axis with its own breakpoint table can take new breakpoints, chosen from the entries. Any
    // other axis dictates its values, which are converted back to sensor input and looked up in
    // the function table.
    const bool ownBreakpoints = axis.isIndirect() && axis.indirectTable(calibration_);
    const auto& entries = functionTable_->entries();
    points.assign(std::size_t(steps), {});
    for (int i = 0; i < count; ++i) {
        Var axisValue, y;
        if (ownBreakpoints) {
            double x = 0.0;
            if (count == n) {
                x = entries[i].raw.toDouble();
                y = Var::ofDouble(entries[i].real.toDouble());
            } else if (count < n) {
                // Spreads the sites evenly over the entries and keeps both ends: 10 entries on 4
                // sites use entries 0, 3, 6 and 9.
                const int j = int((std::int64_t(n - 1) * i) / (count - 1));
                x = entries[j].raw.toDouble();
                y = functionValue(x);
            } else if (i == count - 1) {
                // The last site takes the last entry exactly, so rounding cannot lose the end of
                // the curve.
                x = entries[n - 1].raw.toDouble();
                y = Var::ofDouble(entries[n - 1].real.toDouble());
            } else if (n < 2) {
                // With a single entry every site repeats it; the branch below would divide by n -
                // 1 = 0.
                x = entries[0].raw.toDouble();
                y = Var::ofDouble(entries[0].real.toDouble());
            } else {
                // More sites than entries: entry k is anchored at site a and entry k + 1 at site
                // b, with the sites between interpolated. For 3 entries on 6 sites the anchors are
                // sites 0, 2 and 5, so site 1 lies halfway between entries 0 and 1.
                const int k = std::min(int((std::int64_t(i) * (n - 1)) / (count - 1)), n - 1);
                const int a = int((std::int64_t(k) * (count - 1)) / (n - 1));
                const int b = int((std::int64_t(k + 1) * (count - 1)) / (n - 1));
                if (i == a) {
                    x = entries[k].raw.toDouble();
                    y = Var::ofDouble(entries[k].real.toDouble());
                } else if (i == b && k + 1 < n) {
                    // Integer division can leave k one entry behind: in the 3 on 6 case site 2
                    // still gives k = 0, yet it is the anchor of entry 1 and must take that entry
                    // exactly.
                    x = entries[k + 1].raw.toDouble();
                    y = Var::ofDouble(entries[k + 1].real.toDouble());
                } else {
                    const double x0 = entries[k].raw.toDouble();
                    const double x1 = k + 1 < n ? entries[k + 1].raw.toDouble() : x0;
                    x = a == b ? 0.0 : x0 + (x1 - x0) * double(i - a) / double(b - a);
                    y = functionValue(x);
                }
            }
            axisValue = toAxisValue(Var::ofDouble(x));
        } else {
            axisValue = axis.getReal(i, calibration_);
            const Var x = fromAxisValue(axisValue);
            if (x.isDefined())
                y = functionValue(x.toDouble());
        }
        Var value;
        if (y.isDefined())
            value = Var::ofDouble(y.toDouble() * outputConversion_.m + outputConversion_.c);
        points[std::size_t(i)] = {axisValue, value};
    }
    // Sites beyond the count repeat the last computed point, so no site is left without a pair.
    for (int i = count; i < steps; ++i)
        points[std::size_t(i)] = points[std::size_t(count - 1)];
    // Converted breakpoints may run downwards, so the pairs are put in rising axis order, each
    // value moving with its axis value.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return sortKey(a.first) < sortKey(b.first);
    });
    // Fills gaps from the neighbour before, and leading gaps from the first defined value:
    // undefined, 4, undefined, 7 becomes 4, 4, 4, 7. If no value is defined, they all stay
    // undefined and apply() writes none of them.
    const auto firstValue = std::find_if(points.begin(), points.end(),
                                         [](const auto& p) { return p.second.isDefined(); });
    if (firstValue != points.end()) {
        Var previous = firstValue->second;
        for (auto& point : points) {
            if (point.second.isUndefined())
                point.second = previous;
            previous = point.second;
        }
    }
    return {};
}

// Only integer raw types have a fixed range worth filling, and at least one of the two options
// must exist for there to be anything to solve.
bool SensorCalibration::optimisationApplies() const
{
    return optimizeScaling_ && !(rawType_ & vellora::VarType::FloatingBit) && userScalar_ &&
           (scaleOption_ || offsetOption_);
}

// Solves the scale and offset that map the smallest and largest output onto the ends of the raw
// range, less the headroom. On failure the values stay undefined and the error text is carried
// along.
SensorCalibration::OptionValues SensorCalibration::computeOptionValues()
{
    OptionValues values;
    double rawLow = Var::typeMinimum(rawType_).toDouble();
    double rawHigh = Var::typeMaximum(rawType_).toDouble();
    if (rawLow > rawHigh)
        std::swap(rawLow, rawHigh);
    if (lowerHeadroom_.value != 0.0 || upperHeadroom_.value != 0.0) {
        const double rawSpan = std::fabs(rawHigh - rawLow);
        const double ySpan = std::fabs(yMax_.toDouble() - yMin_.toDouble());
        // Brings each kind of margin to raw steps. For a raw range of 0 to 255, 10% is 25.5 steps,
        // a real margin of 5 on an output span of 100 is 12.75, and a plain count is used as it
        // stands. The span is the function table's, before the output conversion.
        const auto toRaw = [&](const SensorMargin& margin) {
            if (margin.isPercent)
                return rawSpan * margin.value / 100.0;
            if (margin.isReal)
                return ySpan == 0.0 ? 0.0 : rawSpan * margin.value / ySpan;
            return margin.value;
        };
        rawLow += toRaw(lowerHeadroom_);
        rawHigh -= toRaw(upperHeadroom_);
    }
    const double newLow = outputConversion_.m * yMin_.toDouble() + outputConversion_.c;
    const double newHigh = outputConversion_.m * yMax_.toDouble() + outputConversion_.c;
    const vellora::UserScalar::OptionSolution solution =
        userScalar_->solveOptionValues(Var::ofDouble(rawLow), Var::ofDouble(newLow),
                                       Var::ofDouble(rawHigh), Var::ofDouble(newHigh));
    values.ok = solution.ok;
    values.error = solution.error;
    if (solution.ok) {
        values.scale = Var::ofDouble(solution.scaleOptionValue);
        values.offset = Var::ofDouble(solution.offsetOptionValue);
    }
    return values;
}

// Compares the options as raw values, after the same conversion to the raw type that storage
// needs, so a difference too small to store does not count as a change.
bool SensorCalibration::optionsDiffer(const OptionValues& values)
{
    const auto differs = [&](vellora::ComType* option, const Var& value) {
        if (!option)
            return false;
        const Var current = option->getRaw(0, nullptr, calibration_);
        if (value.isUndefined())
            return current.isDefined();
        Var raw = option->rawFromReal(value, calibration_);
        raw.convertTo(option->rawType(calibration_));
        return raw.toDouble() != current.toDouble();
    };
    return differs(scaleOption_, values.scale) || differs(offsetOption_, values.offset);
}

// Gives the scratch calibration, making it on first use and keeping it for later calls. The result
// is null when none was set and the table has no definition.
vellora::ICalibration* SensorCalibration::snapshot()
{
    if (!snapshot_)
        if (vellora::Vdf* vdf = table_->vdf())
            snapshot_ = std::make_shared<vellora::Calibration>(*vdf);
    return snapshot_.get();
}

// Copies the raw values of an object and of all it depends on, dependencies first, so that the
// copy converts as the source does. Objects that are not calibratable are walked through but not
// copied.
void SensorCalibration::copyWithDependencies(MetaObject& object, vellora::ICalibration& to,
                                             std::vector<MetaObject*>& done)
{
    if (std::find(done.begin(), done.end(), &object) != done.end())
        return;
    // Recorded before the recursion, so dependencies that lead back to this object end the walk.
    done.push_back(&object);
    for (int d = 0; d < object.dependencyCount(); ++d)
        if (MetaObject* dependency = dependencyOf(object, d, calibration_))
            copyWithDependencies(*dependency, to, done);
    if (!isCalibratable(&object))
        return;
    const int sites = object.siteCount(calibration_);
    for (int i = 0; i < sites; ++i)
        object.setRaw(object.getRaw(i, nullptr, calibration_), i, &to);
}

void SensorCalibration::writeReal(MetaObject& object, const Var& real, int site,
                                  vellora::ICalibration* calibration)
{
    // Writes into the live calibration go through its element writes, which
    // the undo history records; a scratch calibration is written directly.
    if (calibration == calibration_)
        object.writeScaled(real, siteOf(object, site, calibration), kWriteState, calibration);
    else
        object.setReal(real, site, calibration);
}

// Splits live and scratch writes as writeReal() does, for values that are already raw.
void SensorCalibration::writeRaw(MetaObject& object, const Var& raw, int site,
                                 vellora::ICalibration* calibration)
{
    if (calibration == calibration_)
        object.writeRaw(raw, siteOf(object, site, calibration), kWriteState, calibration);
    else
        object.setRaw(raw, site, calibration);
}

// Writes the options that exist and have a solved value, then drops the cached conversions, which
// still hold the old scaling.
void SensorCalibration::writeOptions(const OptionValues& values, vellora::ICalibration* calibration)
{
    if (scaleOption_ && values.scale.isDefined())
        writeReal(*scaleOption_, values.scale, 0, calibration);
    if (offsetOption_ && values.offset.isDefined())
        writeReal(*offsetOption_, values.offset, 0, calibration);
    resetScalings(table_->vdf());
}

// Writes the new scaling while the listed objects keep their physical values. Where real = raw *
// scale, raw 100 at scale 0.1 is 10.0; at scale 0.05 the object must be rewritten as raw 200 to
// stay 10.0.
SensorCalibration::Result SensorCalibration::optimizeScalingStep()
{
    if (!optimisationApplies())
        return {};
    const OptionValues values = computeOptionValues();
    if (!values.ok) {
        String message = translate("Error rescaling sensor table output\n\n%0");
        message.Replace(L"%0", values.error);
        return {false, message};
    }
    // The old state is needed only when there are objects to rescale.
    vellora::ICalibration* old = objectsToRescale_.empty() ? nullptr : snapshot();
    if (old) {
        // One list serves the options and the objects, so a shared dependency is copied once.
        std::vector<MetaObject*> done;
        for (vellora::ComType* option : {scaleOption_, offsetOption_})
            if (option)
                copyWithDependencies(*option, *old, done);
        for (MetaObject* object : objectsToRescale_)
            if (object)
                copyWithDependencies(*object, *old, done);
    }
    // The physical values of the objects under the old scaling.
    std::vector<std::vector<Var>> reals;
    if (old) {
        // Reset before reading through the old copy and again after it, so that neither
        // calibration is converted with scalings cached from the other.
        resetScalings(table_->vdf());
        for (MetaObject* object : objectsToRescale_) {
            std::vector<Var> values;
            if (object)
                for (int i = 0; i < object->siteCount(calibration_); ++i)
                    values.push_back(object->getReal(i, old));
            reals.push_back(std::move(values));
        }
        resetScalings(table_->vdf());
    }
    // The options go first: the real values written after them must convert with the new scaling.
    writeOptions(values, calibration_);
    if (old)
        for (std::size_t o = 0; o < objectsToRescale_.size(); ++o)
            if (MetaObject* object = objectsToRescale_[o])
                for (std::size_t i = 0; i < reals[o].size(); ++i)
                    writeReal(*object, reals[o][i], int(i), calibration_);
    return {};
}

// Lists the objects that the new options would disturb, by trying each candidate in the scratch
// calibration. The list is empty when the scaling would not change.
std::vector<MetaObject*> SensorCalibration::affectedObjects()
{
    std::vector<MetaObject*> affected;
    if (!optimisationApplies())
        return affected;
    const OptionValues values = computeOptionValues();
    if (!optionsDiffer(values))
        return affected;
    vellora::Vdf* vdf = table_->vdf();
    if (!vdf)
        return affected;
    std::vector<MetaObject*> candidates;
    for (int i = 0; i < vdf->valueObjectCount(); ++i) {
        MetaObject* object = vdf->valueObjectAt(i);
        // Objects sharing the user scalar convert with the same options. The sensor table itself
        // is left out, since apply() computes its values anew.
        if (isCalibratable(object) && object != table_ && object->userScalar() == userScalar_)
            candidates.push_back(object);
    }
    // Objects that depend on an output channel are candidates too, whichever user scalar they
    // have.
    for (MetaObject* channel : {outputChannel_, outputChannel2_}) {
        if (!channel)
            continue;
        for (int i = 0; i < vdf->valueObjectCount(); ++i) {
            MetaObject* object = vdf->valueObjectAt(i);
            if (!isCalibratable(object) || object == table_)
                continue;
            for (int d = 0; d < object->dependencyCount(); ++d)
                if (dependencyOf(*object, d, calibration_) == channel)
                    candidates.push_back(object);
        }
    }
    vellora::ICalibration* trial = snapshot();
    if (!trial)
        return affected;
    for (MetaObject* candidate : candidates) {
        // Starts empty for each candidate on purpose: the round before wrote the new options into
        // the scratch calibration, and copying the options again restores the old ones.
        std::vector<MetaObject*> done;
        for (vellora::ComType* option : {scaleOption_, offsetOption_})
            if (option)
                copyWithDependencies(*option, *trial, done);
        copyWithDependencies(*candidate, *trial, done);
        resetScalings(vdf);
        const int sites = candidate->siteCount(calibration_);
        std::vector<Var> reals;
        for (int i = 0; i < sites; ++i)
            reals.push_back(candidate->getReal(i, trial));
        writeOptions(values, trial);
        bool changes = false;
        for (int i = 0; i < sites; ++i) {
            // Stores the old physical value under the new scaling; if the raw value then differs
            // from the live one, the object would need rewriting to keep its meaning.
            candidate->setReal(reals[std::size_t(i)], i, trial);
            const Var before = candidate->getRaw(i, nullptr, calibration_);
            const Var after = candidate->getRaw(i, nullptr, trial);
            if (before.toDouble() != after.toDouble())
                changes = true;
        }
        // The scalars were last used with the scratch calibration, so their caches are dropped
        // before the next use of the live one.
        resetScalings(vdf);
        if (changes)
            affected.push_back(candidate);
    }
    return affected;
}

// Tells whether applying would change a stored value. A scaling that cannot be solved or points
// that cannot be computed count as pending.
bool SensorCalibration::hasPendingChanges()
{
    if (optimisationApplies()) {
        const OptionValues values = computeOptionValues();
        if (!values.ok || optionsDiffer(values))
            return true;
    }
    Points points;
    if (!computeTablePoints(points).ok)
        return true;
    vellora::Axis& axis = table_->xAxis();
    const bool ownBreakpoints = axis.isIndirect() && axis.indirectTable(calibration_);
    // Compares in raw form, so only differences that survive rounding to the raw type count;
    // undefined values are never written and so never differ.
    const auto differs = [&](MetaObject& object, const Var& value, int site) {
        if (value.isUndefined())
            return false;
        Var raw = object.rawFromReal(value, calibration_);
        raw.convertTo(object.rawType(calibration_));
        return raw.toDouble() != object.getRaw(site, nullptr, calibration_).toDouble();
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Breakpoints are compared only where apply() would write them.
        if (ownBreakpoints && differs(axis, points[i].first, int(i)))
            return true;
        if (differs(*table_, points[i].second, int(i)))
            return true;
    }
    return false;
}

// Reports the first conversion that failed. A zero pull-up resistance gets its own message, since
// the units are then not to blame.
SensorCalibration::Result SensorCalibration::checkConversions()
{
    updateInputConversion();
    if (!inputValid_)
        return {false, pullupMode_ && pullupResistance_ == 0.0
                           ? translate("Error applying sensor table - invalid pullup resistance "
                                       "value.")
                           : translate("Error applying sensor table - failed to convert input "
                                       "units.")};
    if (!outputValid_)
        return {false, translate("Error applying sensor table - failed to convert output units.")};
    return {};
}

// Scaling comes before the points, because the table values must be written with the options they
// will later be read with. Every write is read back, and an error beyond the tolerance is reported
// although the values stay written.
SensorCalibration::Result SensorCalibration::apply()
{
    // The conversions are checked before anything is written, so that a
    // description that cannot be applied leaves the scaling options alone.
    if (Result checked = checkConversions(); !checked.ok)
        return checked;
    if (Result optimised = optimizeScalingStep(); !optimised.ok)
        return optimised;
    if (Result computed = computeTablePoints(points_); !computed.ok)
        return computed;

    vellora::Axis& axis = table_->xAxis();
    const auto rangeOf = [&](MetaObject& object) {
        Var low, high;
        object.realRange(low, high, 0, calibration_);
        return std::fabs(high.toDouble() - low.toDouble());
    };
    // Measured after the scaling step, so the tolerances are percentages of the range the new
    // options give. A range of 200 with 1% accepted allows an error of 2.
    const double axisRange = rangeOf(axis);
    const double tableRange = rangeOf(*table_);
    const double axisTolerance = axisRange * acceptableAxisError_ / 100.0;
    const double tableTolerance = tableRange * acceptableTableError_ / 100.0;
    const bool ownBreakpoints = axis.isIndirect() && axis.indirectTable(calibration_);

    bool axisFailed = false, tableFailed = false;
    double largest = 0.0;
    {
        // The block limits the batch's lifetime to the writes and their read-backs.
        const vellora::CalibrationBatch batch(calibration_);
        for (std::size_t i = 0; i < points_.size(); ++i) {
            const int site = int(i);
            const auto& [axisValue, value] = points_[i];
            if (ownBreakpoints && axisValue.isDefined()) {
                writeReal(axis, axisValue, site, calibration_);
                const double error =
                    std::fabs(axis.getReal(site, calibration_).toDouble() - axisValue.toDouble());
                // Written as a negation so that a NaN error, which fails every comparison, counts
                // as a failure.
                if (!(error <= axisTolerance)) {
                    axisFailed = true;
                    largest = std::max(largest, axisRange > 0 ? error / axisRange * 100.0 : 100.0);
                }
            }
            if (value.isDefined()) {
                writeReal(*table_, value, site, calibration_);
                const double error =
                    std::fabs(table_->getReal(site, calibration_).toDouble() - value.toDouble());
                if (!(error <= tableTolerance)) {
                    tableFailed = true;
                    // A range of zero would divide by zero, so any error there counts as 100%.
                    largest =
                        std::max(largest, tableRange > 0 ? error / tableRange * 100.0 : 100.0);
                }
            }
        }
    }
    if (!tableFailed && !axisFailed)
        return {};
    // The table's message wins when both failed, while the percentage is the largest error of
    // either.
    String message = tableFailed ? translate("Error applying sensor table - there are significant "
                                             "errors (up to %0%%) in the values that were set.")
                                 : translate("Error applying sensor axis table - there are "
                                             "significant errors (up to %0%%) in the values that "
                                             "were set.");
    // An infinite error is shown as 100, and the cap of 1e15 keeps the cast to long long in range.
    // An error of 5 on a range of 200 is 2.5% and is shown as 3.
    const double percent = std::isfinite(largest) ? std::round(std::min(largest, 1e15)) : 100.0;
    message.Replace(L"%0", String(std::to_string(static_cast<long long>(percent))));
    // The doubled sign in the text stands for one: "%0%%" becomes "3%%" and then "3%".
    message.Replace(L"%%", L"%");
    return {false, message};
}

} // namespace txcore
