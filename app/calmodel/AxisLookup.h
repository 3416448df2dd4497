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
// calibration. An owner that changes the mode calls clearCache().
//
// Answers: true with a position, else false. Callers start their index at
// -1 and treat false, or a negative index, as no operating point. A dead
// definition (or none) leaves both outputs untouched. A NaN input, a NaN
// value met, fewer than two breakpoints or cells, or a computed axis of step
// 0 answer false. Copyable (both caches included). Never throws. Main thread
// only.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/values/Var.h"

#include <cstdint>

namespace vellora {
class Axis;
class Ecu;
class EcuObject;
class ICalibration;
class MetaObject;
class Table;
class Vdf;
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
    bool positionFromRaw(const vellora::Var& raw, int* index, double* fraction);
    // The input in engineering units.
    bool positionFromReal(const vellora::Var& scaled, int* index, double* fraction);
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

    bool lookup(const vellora::Var& input, bool raw, Cache& cache, int* index, double* fraction);
    // A change seen (or no calibration): both caches dropped, then the ask.
    [[gnu::noinline]] bool refill(const vellora::Var& input, bool raw, Cache& cache, int* index,
                                  double* fraction);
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
};

} // namespace korr
