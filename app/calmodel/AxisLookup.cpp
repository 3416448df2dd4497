#include "app/calmodel/AxisLookup.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace korr {

namespace {

struct Position
{
    int index = 0;
    double fraction = 0.0;
};

// Locates v among n values read one by one through `at`, expected in
// ascending order. Beyond either end the missing neighbour lies one
// interval out, as wide as the interval next to it. `along` applies the
// rules of a lookup along an object's own cells: equal neighbours give
// index 0 and -0.5, and a value below the lower neighbour fraction 0.
// Nothing for fewer than two values and for NaN values.
template <class At>
std::optional<Position> locateInSequence(const vellora::Var& input, int n, At at, bool along)
{
    const double v = input.toDouble();
    if (n < 2 || std::isnan(v))
        return std::nullopt;
    int i = 0;
    vellora::Var cVar = at(0);
    double c = cVar.toDouble();
    while (c < v && i < n - 1) {
        cVar = at(++i);
        c = cVar.toDouble();
    }
    if (std::isnan(c))
        return std::nullopt;
    double p = 0.0;
    bool cIsValue = true; // c is one of the values, not the virtual one above
    if (v <= c && i == 0) {
        p = c - (at(1).toDouble() - c);
    } else if (v > c) {
        p = c;
        c = c + (c - at(n - 2).toDouble());
        i = n;
        cIsValue = false;
    } else {
        p = at(i - 1).toDouble();
    }
    if (std::isnan(p) || std::isnan(c))
        return std::nullopt;

    if (along) {
        // Equal neighbours (+0 and -0 among them) span no interval.
        if (p == c)
            return Position{0, -0.5};
    } else if (cIsValue && i <= n - 1 && input.isIdentical(cVar)) {
        return Position{i, 0.0};
    }
    if (v < p)
        return Position{std::max(i - 1, 0), along ? 0.0 : -0.5};
    const double span = c - p;
    const double offset = v - p;
    if (span == 0.0) {
        const double fraction = std::fabs(offset) < 1e-6 ? 0.0 : offset > 0 ? 0.5 : -0.5;
        return Position{std::min(i, n - 1), fraction};
    }
    const double t = offset / span;
    if (!std::isfinite(t))
        return std::nullopt;
    Position result;
    if (t < 0.5)
        result = i == 0 ? Position{0, -0.5} : Position{i - 1, t};
    else
        result = i > n - 1 ? Position{n - 1, 0.5} : Position{i, t - 1.0};
    result.fraction = std::min(result.fraction, 0.5);
    return result;
}

} // namespace

AxisLookup::AxisLookup(IMetaObjectModel* model, int axisIndex)
    : axisIndex_(axisIndex), model_(model)
{
    if (!model)
        return;
    object_ = model->getObject();
    if (object_)
        definition_ = object_->vdf();
    ecu_ = model->getEcu();
    AxisLookup::refreshAxis();

    if (axis_ && axis_->isIndirect())
        definitionInverse_ = false; // the breakpoints have an object of their own
    else if (table_ && table_->hasInvertLookup(calibration()))
        definitionInverse_ = true;
    else if (object_ && object_->asEcuObject() &&
             ((axisIndex_ == 0 && object_->hasAttribute("invert_lookup")) ||
              (axisIndex_ == 1 && object_->hasAttribute("invert_lookup_y"))))
        definitionInverse_ = true;
}

AxisLookup::~AxisLookup() = default;

vellora::ICalibration* AxisLookup::calibration() const
{
    return ecu_.get();
}

vellora::EcuObject* AxisLookup::refreshAxis()
{
    axis_ = nullptr;
    inputChannel_ = nullptr;
    table_ = nullptr;
    if (!object_ || !definition_.get())
        return nullptr;
    vellora::ICalibration* cal = calibration();
    IMetaObjectModel* model = model_.get();
    vellora::MetaObject* axisObject =
        model ? model->getAxis(axisIndex_) : object_->axis(axisIndex_, cal);
    if (axisObject) {
        axis_ = axisObject->asAxis();
        if (axis_)
            inputChannel_ = axis_->channel(cal);
    }
    table_ = object_->asTable();
    return inputChannel_;
}

bool AxisLookup::isInverse() const
{
    return mode_ == AxisLookupMode::alwaysInverse ||
           (mode_ == AxisLookupMode::followDefinition && definitionInverse_);
}

void AxisLookup::clearCache()
{
    rawCache_ = Cache();
    scaledCache_ = Cache();
}

bool AxisLookup::check(const vellora::Var& input, bool raw, Cache& cache, int* index,
                       double* fraction)
{
    vellora::Vdf* vdf = definition_.get();
    if (!vdf)
        return false;
    vellora::Ecu* ecu = ecu_.get();
    if (!ecu || ecu->changeCount() != seenChangeCount_ ||
        vdf->scalingRevision() != seenScalingRevision_) {
        clearCache();
        if (ecu) {
            seenChangeCount_ = ecu->changeCount();
            seenScalingRevision_ = vdf->scalingRevision();
        }
    }
    // Before the search, so that whatever is announced during it counts.
    if (ecu)
        watch(ecu, vdf);
    // A cleared cache still answers its initial input (zero of type 0).
    if (input.isIdentical(cache.input)) {
        if (index)
            *index = cache.index;
        if (fraction)
            *fraction = cache.fraction;
        return cache.result;
    }
    return search(input, raw, cache, index, fraction);
}

void AxisLookup::watch(vellora::Ecu* ecu, vellora::Vdf* vdf)
{
    if (!fresh_.watch) {
        // The holder and the definition stay those of the construction; the
        // connections end with the watch.
        fresh_.watch = std::make_unique<Watch>(fresh_.stale);
        Watch* w = fresh_.watch.get();
        ecu->changed.connect(w, [w] { w->stale = true; });
        ecu->calibrationReset.connect(w, [w] { w->stale = true; });
        ecu->destroyed.connect(w, [w] { w->stale = true; });
        vdf->releaseSignal()->connect(w, [w] { w->stale = true; });
    }
    fresh_.stale = false;
}

bool AxisLookup::search(const vellora::Var& input, bool raw, Cache& cache, int* index,
                        double* fraction)
{
    int i = 0;
    double f = 0.0;
    bool written = true;
    const bool result = locate(input, raw, i, f, written);
    if (!written)
        return false;
    if (index)
        *index = i;
    if (fraction)
        *fraction = f;
    cache.input = input;
    cache.index = i;
    cache.fraction = f;
    cache.result = result;
    return result;
}

bool AxisLookup::locate(const vellora::Var& input, bool raw, int& index, double& fraction,
                        bool& written)
{
    vellora::ICalibration* cal = calibration();
    const bool inverse = isInverse();
    enum class Rule
    {
        tableValues,
        alongAxis,
        onAxis,
    };
    Rule rule;
    if (inverse && table_ && axisIndex_ == 0)
        rule = Rule::tableValues;
    else if (inverse)
        rule = Rule::alongAxis;
    else if (axis_)
        rule = Rule::onAxis;
    else
        return false;

    // Along an axis the object does not have (a site index holds at most
    // three), nothing is written.
    if (rule == Rule::alongAxis &&
        (axisIndex_ < 0 || axisIndex_ >= std::min(object_->axisCount(cal), 3))) {
        written = false;
        return false;
    }

    vellora::Var v = input;
    if (raw) {
        // The scaling of the channel that feeds the axis searched, at its
        // default site and without a calibration.
        vellora::MetaObject* channel = nullptr;
        if (rule == Rule::tableValues)
            channel = object_->axisChannel(0);
        else if (rule == Rule::alongAxis)
            channel = object_->axisChannel(axisIndex_);
        else
            channel = inputChannel_;
        if (!channel) {
            index = -1;
            return false;
        }
        v = channel->realFromRaw(input);
    }

    std::optional<Position> found;
    switch (rule) {
    case Rule::tableValues: {
        const int n = object_->siteCount(cal);
        found = locateInSequence(
            v, n, [&](int i) { return object_->getReal(i, cal); }, false);
        break;
    }
    case Rule::alongAxis: {
        vellora::MetaObject* axisObject = object_->axis(axisIndex_, cal);
        const int n = axisObject ? axisObject->siteCount(cal) : object_->siteCount(cal);
        const int dimensions = std::min(object_->axisCount(cal), 3);
        found = locateInSequence(
            v, n,
            [&](int i) {
                vellora::SiteIndex sites;
                sites.count = dimensions;
                sites.index[std::size_t(axisIndex_)] = std::uint32_t(i);
                return object_->readScaled(sites, cal);
            },
            true);
        break;
    }
    case Rule::onAxis:
        if (axis_->siteCount(cal) >= 2) {
            if (const auto at = axis_->positionOf(v, cal))
                found = Position{at->index, at->fraction};
        }
        break;
    }
    if (!found)
        return false;
    index = found->index;
    fraction = found->fraction;
    return true;
}

} // namespace korr
