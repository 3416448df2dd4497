// The weighted editing tools of MetaObjectModel (offset, percent, raw steps,
// set value) and the raw steps of a selection. They walk the cells (as one
// run of elements where the cells are the object's elements, else through
// forEachCell) and write through the holder's element write, so
// every change is recorded by the holder and reaches the views through its
// change signal; the holder is retained for the walk, so that it takes the
// whole walk as one operation.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/WeightGrid.h"

#include "ecu/objects/ICalibration.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace korr {

namespace {

// Weights below the single-precision epsilon leave their cell.
constexpr float kLeastEditWeight = 1.1920929e-7f;

// Holds the calibration holder's batch open for a walk.
class HolderBatch
{
public:
    explicit HolderBatch(vellora::ICalibration* holder) : holder_(holder)
    {
        if (holder_)
            holder_->retain();
    }
    ~HolderBatch()
    {
        if (holder_)
            holder_->release();
    }
    HolderBatch(const HolderBatch&) = delete;
    HolderBatch& operator=(const HolderBatch&) = delete;

private:
    vellora::ICalibration* holder_;
};

bool canEditCells(const MetaObjectModel& model)
{
    return model.getObject() && model.holder() && model.isWritable();
}

// raw == current, without a call for the usual pair of one integer code.
inline bool sameRaw(const vellora::Var& raw, const vellora::Var& current)
{
    if (raw.code() == current.code() && !raw.isFloating())
        return raw.payload() == current.payload();
    return raw == current;
}

// The first visit of a walk by elements: the cells are the elements; their
// current raws read at once (unless the refresh just read them), the edited
// elements' and values' buffers sized.
inline void prepareElementRun(MetaObjectModel& model, bool rawsKnown,
                              MetaObjectModel::RunBuffers& run)
{
    const std::size_t count = std::size_t(model.rowCount()) * std::size_t(model.columnCount());
    if (!rawsKnown || run.raws.size() != count) {
        run.raws.resize(count);
        model.getObject()->getRaws(0, int(count), run.raws.data(), nullptr, model.holder());
    }
    run.elements.resize(count);
    run.values.resize(count);
}

// The new values of an element run converted as one run, then each raw
// that differs from the element's current one written, in walk order; a
// raw a cell chose itself (`run.next`, when not empty) goes in place of the
// one converted from its value.
void writeElementRun(MetaObjectModel& model, MetaObjectModel::RunBuffers& run, std::size_t edits)
{
    vellora::MetaObject* object = model.getObject();
    vellora::ICalibration* calibration = model.holder();
    std::vector<vellora::Var>& converted = run.converted;
    converted.resize(edits);
    object->rawsFromReals(run.values.data(), converted.data(), int(edits), calibration);
    const std::vector<vellora::Var>& ownRaws = run.next;
    const int rows = model.rowCount();
    for (std::size_t i = 0; i < edits; ++i) {
        const int element = run.elements[i];
        const vellora::Var& raw =
            !ownRaws.empty() && ownRaws[i].isDefined() ? ownRaws[i] : converted[i];
        if (raw.isUndefined() || sameRaw(raw, run.raws[std::size_t(element)]))
            continue;
        calibration->writeElement(*object, raw, element,
                                  model.cellAxes(element % rows, element / rows),
                                  ValueState::Changed);
    }
}

// The walk by elements of a tool whose new value needs only the value and
// the weight: a column of elements at a time, without the axes. False when
// the cells are not the object's elements.
template <class NewValue>
bool walkValuesByElements(MetaObjectModel& model, const WeightGrid& weights,
                          const NewValue& newValue, bool justRefreshed)
{
    MetaObjectModel::RunBuffers run = model.takeRunBuffers();
    std::vector<int>& edited = run.elements;
    std::vector<double>& values = run.values;
    const bool rawsKnown = justRefreshed && run.rawsAreElements;
    run.rawsAreElements = false;
    // No cell chooses a raw of its own here.
    run.next.clear();
    const float* grid = weights.weights().data();
    const std::size_t stride = weights.stride();
    const int gridRows = int(weights.rows());
    std::size_t edits = 0;
    bool first = true;
    const NewValue change = newValue;
    const bool walked =
        model.walkElementColumns([&](double* cells, int column, int rows, int element) {
            if (first) {
                first = false;
                prepareElementRun(model, rawsKnown, run);
            }
            // Cells outside the grid weigh nothing.
            if (std::size_t(column) >= stride)
                return;
            const int covered = std::min(rows, gridRows);
            int* editedOut = edited.data() + edits;
            double* valuesOut = values.data() + edits;
            std::size_t n = 0;
            for (int row = 0; row < covered; ++row) {
                const float weight = grid[std::size_t(row) * stride + std::size_t(column)];
                if (std::fabs(weight) < kLeastEditWeight)
                    continue;
                const double value = change(cells[row], weight);
                cells[row] = value;
                editedOut[n] = element + row;
                valuesOut[n] = value;
                ++n;
            }
            edits += n;
        });
    if (walked && edits > 0)
        writeElementRun(model, run, edits);
    model.giveBackRunBuffers(std::move(run));
    return walked;
}

// The common walk of the weighted tools: every cell of some weight gets
// the scaled value `newValue` computes (value, weight, current raw, axes,
// and a raw value to write instead of the converted scaled one). Where the
// cells are the object's elements the walk takes them as one run: the
// current raw values read at once, the new values of the cells computed in
// element order and converted as one run, then each new raw (its own where
// the cell chose one) that differs written, in element order. The
// conversions of the run thus come before its writes, which is the same as
// converting between writes unless the object's scaling reads the object
// itself.
// `bySite` takes the walk by axes whatever the shape; `justRefreshed`
// says that the caller refreshed the model's values right before, so that
// the raws that refresh read are the current ones.
// A `newValue` of the value and the weight alone (it never chooses a raw)
// takes the run a column of elements at a time, without the axes.

template <class NewValue>
void walkWeighted(MetaObjectModel& model, const WeightGrid& weights, NewValue&& newValue,
                  bool bySite = false, bool justRefreshed = false)
{
    vellora::MetaObject* object = model.getObject();
    vellora::ICalibration* calibration = model.holder();
    HolderBatch batch(calibration);
    constexpr bool valueOnly = std::is_invocable_r_v<double, NewValue, double, float>;
    if constexpr (valueOnly) {
        if (!bySite && walkValuesByElements(model, weights, newValue, justRefreshed))
            return;
    } else {
        if (!bySite) {
            MetaObjectModel::RunBuffers run = model.takeRunBuffers();
            // The current raws by element; the edited elements in walk order,
            // their new values, and the raws of their own some of them chose
            // (undefined elsewhere, sized only once one does).
            std::vector<vellora::Var>& current = run.raws;
            std::vector<int>& edited = run.elements;
            std::vector<double>& values = run.values;
            std::vector<vellora::Var>& ownRaws = run.next;
            const bool rawsKnown = justRefreshed && run.rawsAreElements;
            run.rawsAreElements = false;
            ownRaws.clear();
            std::size_t edits = 0;
            bool first = true;
            const bool walked =
                model.walkElements([&](double& value, const vellora::SiteIndex& axes, int row,
                                       int column, int element) {
                    if (first) {
                        first = false;
                        prepareElementRun(model, rawsKnown, run);
                    }
                    const float weight = weights.weight(row, column);
                    if (std::fabs(weight) < kLeastEditWeight)
                        return;
                    vellora::Var raw;
                    value = newValue(value, weight, current[std::size_t(element)], axes, raw);
                    if (raw.isDefined()) {
                        if (ownRaws.empty())
                            ownRaws.resize(current.size());
                        ownRaws[edits] = raw;
                    }
                    edited[edits] = element;
                    values[edits] = value;
                    ++edits;
                });
            if (walked && edits > 0)
                writeElementRun(model, run, edits);
            model.giveBackRunBuffers(std::move(run));
            if (walked)
                return;
        }
    }
    model.forEachCell([&](double& value, const vellora::SiteIndex& axes, const ModelIndex& index) {
        const float weight = weights.weight(index.row(), index.column());
        if (std::fabs(weight) < kLeastEditWeight)
            return;
        const vellora::Var current = object->readRaw(axes, calibration);
        // The new scaled value goes into the cache; the new raw value
        // (none: convert the scaled one) is written when it differs.
        vellora::Var raw;
        if constexpr (valueOnly)
            value = newValue(value, weight);
        else
            value = newValue(value, weight, current, axes, raw);
        if (raw.isUndefined())
            raw = object->scaledToRaw(vellora::Var::ofDouble(value), axes, calibration);
        if (raw == current)
            return;
        object->writeRaw(raw, axes, ValueState::Changed, calibration);
    });
}

} // namespace

void MetaObjectModel::offsetByWeights(const WeightGrid& weights, float offset)
{
    if (!canEditCells(*this))
        return;
    const double minimum = getMinimum();
    const double maximum = getMaximum();
    walkWeighted(*this, weights, [&](double value, float weight) {
        double next = value + double(weight * offset);
        if (next < minimum)
            next = minimum;
        else if (next > maximum)
            next = maximum;
        return next;
    });
    emitReset();
}

namespace {

void percentWalk(MetaObjectModel& model, const WeightGrid& weights, double percent, bool relative,
                 bool bySite)
{
    if (!canEditCells(model))
        return;
    model.refreshValues();
    const double factor = percent / 100.0;
    walkWeighted(
        model, weights,
        [factor, relative](double value, float weight) {
            if (relative)
                return value + (value * factor - value) * weight;
            return value + value * factor * weight;
        },
        bySite, true);
}

} // namespace

void MetaObjectModel::percentByWeights(const WeightGrid& weights, double percent, bool relative)
{
    if (!canEditCells(*this))
        return;
    percentWalk(*this, weights, percent, relative, false);
    emitReset();
}

void MetaObjectModel::percentByWeightsBySite(const WeightGrid& weights, double percent,
                                             bool relative)
{
    if (!canEditCells(*this))
        return;
    percentWalk(*this, weights, percent, relative, true);
    emitReset();
}

void MetaObjectModel::stepByWeights(const WeightGrid& weights, int steps)
{
    if (!canEditCells(*this))
        return;
    vellora::MetaObject* object = getObject();
    vellora::ICalibration* calibration = holder();
    walkWeighted(*this, weights,
                 [&](double value, float weight, const vellora::Var& current,
                     const vellora::SiteIndex& axes, vellora::Var& raw) {
                     const vellora::Var up = object->adjustRaw(current, steps);
                     const vellora::Var down = object->adjustRaw(current, -steps);
                     const double here = object->rawToScaled(current, axes, calibration).toDouble();
                     const double a = here - object->rawToScaled(up, axes, calibration).toDouble();
                     const double b =
                         here - object->rawToScaled(down, axes, calibration).toDouble();
                     double step = a > b ? a : b;
                     if (steps < 0)
                         step = -step;
                     // A full weight writes the next raw value itself; a partial one the
                     // raw value nearest to its share of the step.
                     if (weight >= 1.0f)
                         raw = up;
                     return value + step * weight;
                 });
}

void MetaObjectModel::stepSelection(const ModelSelection& selection, int steps)
{
    if (!canEditCells(*this) || selection.isEmpty())
        return;
    vellora::MetaObject* object = getObject();
    vellora::ICalibration* calibration = holder();
    HolderBatch batch(calibration);
    forEachCell([&](double& value, const vellora::SiteIndex& axes, const ModelIndex& index) {
        if (!selection.contains(index))
            return;
        const vellora::Var raw = object->readRaw(axes, calibration);
        object->writeRaw(object->adjustRaw(raw, steps), axes, ValueState::Changed, calibration);
        value = object->readScaled(axes, calibration).toDouble();
    });
}

void MetaObjectModel::setByWeights(const WeightGrid& weights, double target)
{
    if (!canEditCells(*this))
        return;
    walkWeighted(*this, weights, [target](double value, float weight) {
        return (target - value) * weight + value;
    });
    refreshValues();
}

} // namespace korr
