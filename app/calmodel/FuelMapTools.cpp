#include "app/calmodel/FuelMapTools.h"

#include "app/calmodel/CalibrationUse.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace korr {

namespace {

using vellora::Var;
namespace VarType = vellora::VarType;

constexpr std::uint8_t kSiteOptimised = ValueState::Optimised;
constexpr std::uint8_t kSiteChanged = ValueState::Changed;
// No load compression.
constexpr int kNoCompression = 255;
// The most steps a rescale raises its factor by (one percent each for a
// floating factor: from the least double to the largest takes about 140000).
constexpr int kMaxRaiseSteps = 200000;

// What every operation needs: the model's object, an ECU object, the ECU
// (the calibration holder) and its definition.
struct Target
{
    vellora::MetaObject* object = nullptr;
    vellora::Ecu* ecu = nullptr;
    vellora::Vdf* vdf = nullptr;
};

bool targetOf(IMetaObjectModel* model, Target& target)
{
    target.object = model ? model->getObject() : nullptr;
    if (!target.object || !target.object->asEcuObject())
        return false;
    target.ecu = model->getEcu();
    if (!target.ecu)
        return false;
    target.vdf = target.ecu->vdf();
    return true;
}

void tell(const FuelMapTools::Notify& notify, FuelMapTools::MessageKind kind, const String& text)
{
    if (notify)
        notify(kind, text);
}

void warn(const FuelMapTools::Notify& notify, const char* text)
{
    tell(notify, FuelMapTools::MessageKind::Warning, translate(text));
}

vellora::MetaObject* scaleFactorOf(const Target& target)
{
    return target.vdf ? target.vdf->findMspb() : nullptr;
}

vellora::MetaObject* compressionOf(const Target& target)
{
    return target.vdf ? target.vdf->findValueObject(String("LD0MPC"), vellora::Vdf::kIgnoreCase)
                      : nullptr;
}

Var readScalar(vellora::MetaObject& object, vellora::Ecu& ecu)
{
    return object.readRaw(vellora::SiteIndex(), &ecu);
}

bool writeScalar(vellora::MetaObject& object, const Var& raw, std::uint8_t state, vellora::Ecu& ecu)
{
    return object.writeRaw(raw.convertedTo(object.rawType(&ecu)), vellora::SiteIndex(), state,
                           &ecu);
}

// A raw value read as an integer: floating values truncated.
std::int64_t integerOf(const Var& raw)
{
    if (raw.isUndefined())
        return 0;
    return std::int64_t(raw.convertedTo(VarType::Int64).payload());
}

// `value` held to the range of a raw type and converted to it (truncated
// for integer types).
Var clampedTo(double value, std::uint32_t type)
{
    const double low = Var::typeMinimum(type).toDouble();
    const double high = Var::typeMaximum(type).toDouble();
    if (std::isnan(value))
        value = 0.0;
    if (low < high)
        value = std::clamp(value, low, high);
    return Var::ofDouble(value).convertedTo(type);
}

// The next value of a scale factor: one unit up for integer types (none at
// the type's limit), one percent up for floating ones.
Var raisedOneStep(const Var& value, std::uint32_t type)
{
    if (value.isFloating())
        return Var::ofDouble(value.toDouble() * 1.01).convertedTo(type);
    return clampedTo(value.toDouble() + 1.0, type);
}

// Rounds a positive quotient: a fraction above one half rounds up, one half
// and below down. Held to a range whose products with a scale factor still
// fit 128 bits.
std::int64_t roundHalfDown(double value)
{
    constexpr double kLimit = 4.0e18;
    if (std::isnan(value))
        return 0;
    value = std::clamp(value, -kLimit, kLimit);
    const double whole = std::floor(value);
    return std::int64_t(value - whole > 0.5 ? whole + 1.0 : whole);
}

// Site (column j, load line i) of the model.
ModelIndex site(const IMetaObjectModel& model, int line, int column)
{
    return model.makeIndex(line, column);
}

// The checks that optimising and un-optimising share: a writable fuel map
// of a unit whose definition has its scale factor and load compression;
// false, with the warning, otherwise.
bool optimisable(IMetaObjectModel* model, const FuelMapTools::Notify& notify, Target& target,
                 vellora::MetaObject*& scale, vellora::MetaObject*& compression)
{
    if (!targetOf(model, target))
        return false;
    if (!model->isWritable()) {
        warn(notify, "The map is read-only and cannot be modified.");
        return false;
    }
    scale = scaleFactorOf(target);
    if (!scale) {
        warn(notify, "MSPB is not available, cannot optimize.");
        return false;
    }
    compression = compressionOf(target);
    if (!compression) {
        warn(notify, "LD0MPC is not available, cannot optimize.");
        return false;
    }
    return true;
}

} // namespace

double FuelMapTools::compressionFactor(int line, int lines, int compression)
{
    const double c = compression / 256.0;
    return (double(line) / double(lines - 1)) * (1.0 - c) + c;
}

bool FuelMapTools::rescaleFuelMap(IMetaObjectModel* model, bool quiet, const Notify& notify)
{
    Target target;
    if (!targetOf(model, target))
        return false;
    if (!model->isWritable()) {
        warn(notify, "The map is read-only and cannot be modified.");
        return false;
    }
    vellora::MetaObject* scale = scaleFactorOf(target);
    if (!scale) {
        warn(notify, "MSPB is not available, cannot rescale.");
        return false;
    }
    const Var m = readScalar(*scale, *target.ecu);
    if (m.isUndefined() || m == Var::zero()) {
        tell(notify, MessageKind::Warning,
             String(translate("\"%1\" is currently set to zero, cannot rescale."))
                 .arg(scale->displayName(target.ecu)));
        return false;
    }
    Var largest;
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const Var raw = model->getRaw(site(*model, row, column), nullptr);
            if (raw.isDefined() && (largest.isUndefined() || raw > largest))
                largest = raw;
        }
    if (largest.isUndefined() || largest == Var::zero()) {
        warn(notify, "The map currently has all sites set to zero, cannot rescale.");
        return false;
    }
    const std::uint32_t type = scale->rawType(target.ecu);
    // Held to the factor's type: a value beyond it would wrap around.
    Var next = clampedTo(((m * largest) / Var::ofDouble(kRescaleTarget)).toDouble(), type);
    // An integer factor below one unit would be written as 0 and turn every
    // site into a division by zero: one unit is the least.
    if (!next.isFloating() && next == Var::zero())
        next = Var::one().convertedTo(type);
    const Var limit = Var::ofDouble(kRescaleLimit);
    const Var product = largest * m;
    // An integer factor is raised one unit at a time while the largest site
    // would exceed the limit; the first that stops it is the product's
    // quotient by 246 plus one, taken at once (a far-off factor would take
    // billions of steps). The steps then settle what rounding left.
    if (!next.isFloating() && product / next > limit) {
        const Var jump = clampedTo(std::floor(product.toDouble() / 246.0) + 1.0, type);
        if (jump > next)
            next = jump;
    }
    for (int steps = 0; steps < kMaxRaiseSteps && product / next > limit; ++steps) {
        const Var raised = raisedOneStep(next, type);
        if (raised == next)
            break; // at the type's limit
        next = raised;
    }
    if (next == m) {
        if (!quiet)
            tell(notify, MessageKind::Information, translate("The map is already optimal."));
        return false;
    }
    {
        CalibrationUse use(target.ecu, translate("Rescale Fuel Map"));
        writeScalar(*scale, next, kSiteOptimised, *target.ecu);
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const ModelIndex index = site(*model, row, column);
                const Var raw = model->getRaw(index, nullptr);
                if (raw.isDefined())
                    model->setRaw((raw * m) / next, index, kSiteOptimised);
            }
    }
    if (!quiet)
        tell(notify, MessageKind::Information, translate("The map was successfully rescaled."));
    return true;
}

bool FuelMapTools::optimiseFuelMap(IMetaObjectModel* model, const Notify& notify)
{
    Target target;
    vellora::MetaObject* scale = nullptr;
    vellora::MetaObject* compression = nullptr;
    if (!optimisable(model, notify, target, scale, compression))
        return false;
    const int lines = model->rowCount();
    const int columns = model->columnCount();
    // The compression of a load line is undefined without a minimum and a
    // maximum load line to spread it between.
    if (lines < 2 || columns < 1) {
        warn(notify, "The map needs at least two load lines, cannot optimize.");
        return false;
    }
    // Sites as integers, held where their differences and products stay
    // exact (every 32-bit value is inside).
    constexpr std::int64_t kSiteLimit = std::int64_t(1) << 40;
    const auto raw = [&](int line, int column) {
        return std::clamp(integerOf(model->getRaw(site(*model, line, column), nullptr)),
                          -kSiteLimit, kSiteLimit);
    };
    std::int64_t oldMin = 255;
    for (int i = 0; i < lines; ++i)
        for (int j = 0; j < columns; ++j)
            oldMin = std::min(oldMin, raw(i, j));

    std::int64_t largestDiff = -255;
    std::int64_t smallestDiff = 255;
    std::int64_t topOfLargest = 0;
    std::int64_t topOfSmallest = 0;
    for (int j = 0; j < columns; ++j) {
        const std::int64_t top = raw(lines - 1, j);
        const std::int64_t bottom = raw(0, j);
        if (top == 0) {
            warn(notify, "Maximum load line contains a zero fuel value, cannot optimise.");
            return false;
        }
        if (bottom == 0) {
            warn(notify, "Minimum load line contains a zero fuel value, cannot optimise.");
            return false;
        }
        const std::int64_t d = top - bottom;
        if (d > largestDiff) {
            largestDiff = d;
            topOfLargest = top;
        }
        if (d < smallestDiff) {
            smallestDiff = d;
            topOfSmallest = top;
        }
    }
    const double avgTop = double(topOfLargest + topOfSmallest) * 0.5;
    const double avgDiff = double(largestDiff + smallestDiff) * 0.5;
    // A compression of 0 would make the minimum load line's factor 0 and
    // every quotient by it infinite; above 255 is no compression: the
    // compression stays within 1 to 255.
    double computed = avgTop != 0.0 ? std::trunc((avgTop - avgDiff) * 256.0 / avgTop) : 255.0;
    const int c = int(std::clamp(computed, 1.0, double(kNoCompression)));

    std::int64_t maxC = 0;
    for (int i = 0; i < lines; ++i) {
        const double f = compressionFactor(i, lines, c);
        for (int j = 0; j < columns; ++j)
            maxC = std::max(maxC, roundHalfDown(double(raw(i, j)) / f));
    }

    const std::int64_t m = integerOf(readScalar(*scale, *target.ecu));
    if (m == 0) {
        tell(notify, MessageKind::Warning,
             String(translate("\"%1\" is currently set to zero, cannot optimize."))
                 .arg(scale->displayName(target.ecu)));
        return false;
    }
    const float product = float(m) * float(maxC);
    const double start = std::trunc(double(product) / 240.0);
    // A negative scale or site gives a negative start; the factor never drops below one.
    std::int64_t next = start >= 9.0e18 ? std::int64_t(9.0e18)
                        : start < 1.0  ? std::int64_t(1)
                                       : std::int64_t(start);
    // Raised one by one while the largest site would exceed 245: the first
    // factor that stops it is the quotient by 246 plus one.
    const __int128 whole = __int128(m) * maxC;
    if (whole / next > 245) {
        const __int128 least = whole / 246 + 1;
        next = least > std::numeric_limits<std::int64_t>::max()
                   ? std::numeric_limits<std::int64_t>::max()
                   : std::int64_t(least);
    }

    const std::uint32_t scaleType = scale->rawType(target.ecu);
    const Var written = clampedTo(double(next), scaleType);
    // The sites follow the factor as written, so that site x factor holds
    // even where the factor's type cut the computed one.
    const std::int64_t used = std::max<std::int64_t>(integerOf(written), 1);
    const std::uint32_t siteType = target.object->rawType(target.ecu);
    std::int64_t newMin = 255;
    {
        CalibrationUse use(target.ecu, translate("Optimize Fuel Map"));
        writeScalar(*scale, written, kSiteOptimised, *target.ecu);
        const double q = double(m) / double(used);
        for (int i = 0; i < lines; ++i) {
            const double f = compressionFactor(i, lines, c);
            for (int j = 0; j < columns; ++j) {
                const double value = std::trunc(double(raw(i, j)) / f * q);
                model->setRaw(clampedTo(value, siteType), site(*model, i, j), kSiteOptimised);
            }
        }
        const std::int64_t old = std::clamp<std::int64_t>(
            integerOf(readScalar(*compression, *target.ecu)),
            std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        const std::int64_t stored = (old == kNoCompression || old == 0) ? c : (old * c) / 256;
        writeScalar(*compression, Var::ofInt32(std::int32_t(stored)), kSiteChanged, *target.ecu);
        for (int i = 0; i < lines; ++i)
            for (int j = 0; j < columns; ++j)
                newMin = std::min(newMin, raw(i, j));
    }
    if (oldMin == 0) {
        tell(notify, MessageKind::Information,
             translate("No change in lowest fuelling resolution after compression."));
    } else {
        const double increase = double(newMin - oldMin) * 100.0 / double(oldMin);
        tell(notify, MessageKind::Information,
             String(translate("Increase in lowest fuelling resolution is %1"))
                     .arg(increase, 'f', 0) +
                 translate("%."));
    }
    return true;
}

bool FuelMapTools::unoptimiseFuelMap(IMetaObjectModel* model, const Notify& notify)
{
    Target target;
    vellora::MetaObject* scale = nullptr;
    vellora::MetaObject* compression = nullptr;
    if (!optimisable(model, notify, target, scale, compression))
        return false;
    std::int64_t c = integerOf(readScalar(*compression, *target.ecu));
    if (c == 0)
        c = kNoCompression;
    const int lines = model->rowCount();
    const int columns = model->columnCount();
    const bool compressed = c != kNoCompression;
    if (compressed && lines < 2) {
        warn(notify, "The map needs at least two load lines, cannot optimize.");
        return false;
    }
    // One undo step for the expansion and the rescale after it.
    CalibrationUse use(target.ecu, translate("Un-Optimize Fuel Map"));
    bool wrote = false;
    if (compressed) {
        const std::uint32_t siteType = target.object->rawType(target.ecu);
        const int factor = int(std::clamp<std::int64_t>(c, 1, kNoCompression));
        for (int i = 0; i < lines; ++i) {
            const double f = compressionFactor(i, lines, factor);
            for (int j = 0; j < columns; ++j) {
                const ModelIndex index = site(*model, i, j);
                const Var raw = model->getRaw(index, nullptr);
                if (raw.isDefined())
                    model->setRaw(clampedTo(raw.toDouble() * f, siteType), index, kSiteOptimised);
            }
        }
        writeScalar(*compression, Var::ofInt32(kNoCompression), kSiteChanged, *target.ecu);
        wrote = true;
    }
    return rescaleFuelMap(model, true, notify) || wrote;
}

} // namespace korr
