#pragma once
// AxisLookup: the live operating point of a table or map on one of its axes.
// Given the current value of the axis's input channel it answers which
// breakpoint is nearest, and how far the value lies from it, signed, in
// units of the interval towards the neighbour on that side (0 on the
// breakpoint, +0.5 half-way to the next one). Grids, graphs, slices, the
// editing tools and live-site programming each keep one per axis (0 the X
// axis, 1 the Y axis) and ask it on every live-data refresh.
//
// An inverse lookup (the definition's "invert_lookup", or the owner's mode)
// locates the value among the object's own cells instead: a table's values
// on axis 0, else the cells along the axis (the first row or column).
//
// The last input of each of the two lookups is cached with its answer, so an
// unchanged input costs one comparison; both caches are dropped when the
// calibration's change count or the definition's scaling revision moves,
// when the owner calls clearCache(), and on every call while there is no
// calibration. An owner that changes the mode calls clearCache(). The change
// count is asked again only after the calibration holder announced changed
// values or another image, or the holder or the definition went: until then
// a repeated input costs a flag, the scaling revision and the input compared.
//
// Answers: true with a position, else false. Callers start their index at
// -1 and treat false, or a negative index, as no operating point. A dead
// definition (or none) leaves both outputs untouched. A NaN input, a NaN
// value met, fewer than two breakpoints or cells, or a computed axis of step
// 0 answer false. Copyable (both caches included). Never throws. Main thread
// only.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/definition/Vdf.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <memory>

namespace vellora {
class Axis;
class Ecu;
class EcuObject;
class ICalibration;
class MetaObject;
class Table;
} // namespace vellora

namespace korr {

class IMetaObjectModel;

enum class AxisLookupMode : int
{
    followDefinition = 0,
    neverInverse = 1,
    alwaysInverse = 2,
};

class AxisLookup
{
public:
    // A null model gives a lookup that never finds a position.
    AxisLookup(IMetaObjectModel* model, int axisIndex);
    AxisLookup(const AxisLookup&) = default;
    AxisLookup& operator=(const AxisLookup&) = default;
    virtual ~AxisLookup();

    // Resolves the axis and its input channel again; the channel, or null.
    virtual vellora::EcuObject* refreshAxis();

    // The input as the ECU reports it, converted with the scaling of the
    // channel that feeds the chosen axis.
    bool positionFromRaw(const vellora::Var& raw, int* index, double* fraction)
    {
        return lookup(raw, true, rawCache_, index, fraction);
    }
    // The input in engineering units.
    bool positionFromReal(const vellora::Var& scaled, int* index, double* fraction)
    {
        return lookup(scaled, false, scaledCache_, index, fraction);
    }
    void clearCache();
    // The name the views use for clearCache().
    void reset() { clearCache(); }

    int axisIndex() const { return axisIndex_; }
    AxisLookupMode mode() const { return mode_; }
    void setMode(AxisLookupMode mode) { mode_ = mode; }
    bool definitionInverse() const { return definitionInverse_; }
    bool isInverse() const;
    vellora::Axis* axis() const { return axis_; }
    vellora::EcuObject* inputChannel() const { return inputChannel_; }
    vellora::MetaObject* object() const { return object_; }

protected:
    struct Cache
    {
        vellora::Var input;
        int index = 0;
        double fraction = 0.0;
        bool result = false;
    };

    // Learns of the holder's announcements for the lookup that owns it, so
    // that an unchanged input need not ask the holder's change count.
    struct Watch : GuardedObject
    {
        explicit Watch(bool& stale) : stale(stale) {}
        bool& stale;
    };
    // True while nothing was announced since the last full check. Each
    // lookup has its own watch: a copy starts stale, without one, and makes
    // its own on its first full check.
    struct Freshness
    {
        Freshness() = default;
        Freshness(const Freshness&) {}
        Freshness& operator=(const Freshness&)
        {
            watch.reset();
            stale = true;
            return *this;
        }
        bool stale = true;
        std::unique_ptr<Watch> watch;
    };

    // The path of every live-data refresh with an unchanged input, inline;
    // everything else out of line. While nothing was announced the holder
    // and the definition are alive (their ends are announced too).
    bool lookup(const vellora::Var& input, bool raw, Cache& cache, int* index, double* fraction)
    {
        if (!fresh_.stale && definition_.rawPointer()->scalingRevision() == seenScalingRevision_ &&
            input.isIdentical(cache.input)) {
            if (index)
                *index = cache.index;
            if (fraction)
                *fraction = cache.fraction;
            return cache.result;
        }
        return check(input, raw, cache, index, fraction);
    }
    // Every ask the cache cannot answer at once: the definition, the holder
    // and both counts checked (the caches dropped on a change), then the ask.
    [[gnu::noinline]] bool check(const vellora::Var& input, bool raw, Cache& cache, int* index,
                                 double* fraction);
    // Listens to the holder and the definition from now on.
    void watch(vellora::Ecu* ecu, vellora::Vdf* vdf);
    // A new input: searched and kept.
    [[gnu::noinline]] bool search(const vellora::Var& input, bool raw, Cache& cache, int* index,
                                  double* fraction);
    // The position of the scaled (or raw) input by the rule in force;
    // `written` false when the outputs are to be left alone.
    bool locate(const vellora::Var& input, bool raw, int& index, double& fraction, bool& written);
    // The model's ECU as the calibration holder, or null.
    vellora::ICalibration* calibration() const;

    int axisIndex_;
    bool definitionInverse_ = false;
    AxisLookupMode mode_ = AxisLookupMode::followDefinition;
    GuardedPtr<IMetaObjectModel> model_;
    vellora::Table* table_ = nullptr;
    vellora::Axis* axis_ = nullptr;
    vellora::MetaObject* object_ = nullptr;
    vellora::EcuObject* inputChannel_ = nullptr;
    GuardedPtr<vellora::Ecu> ecu_;
    GuardedPtr<vellora::Vdf> definition_;
    std::uint32_t seenChangeCount_ = 0;
    std::int32_t seenScalingRevision_ = 0;
    Cache rawCache_;
    Cache scaledCache_;
    Freshness fresh_;
};

} // namespace korr
