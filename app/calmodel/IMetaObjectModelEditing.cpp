// The editing members every calibration object model offers on top of the
// interface: fill, interpolate, site locks, value states, unit and axis
// labels and the parameters an object depends on. They use only interface
// operations, so a proxy edits its source through them as the real model
// edits its object.
#include "app/calmodel/IMetaObjectModel.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/CalibrationBatch.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>
#include <climits>

namespace korr {

namespace {

// The bounding box of the selected cells (whole rows and columns left out);
// false when the selection holds no cell.
struct SelectionBox
{
    int firstColumn = INT_MAX;
    int lastColumn = INT_MIN;
    int firstRow = INT_MAX;
    int lastRow = INT_MIN;
};

bool selectionBounds(const ModelSelection& selection, SelectionBox& box)
{
    bool any = false;
    for (const ModelIndex& index : selection) {
        if (index.row() < 0 || index.column() < 0)
            continue;
        any = true;
        box.firstColumn = std::min(box.firstColumn, index.column());
        box.lastColumn = std::max(box.lastColumn, index.column());
        box.firstRow = std::min(box.firstRow, index.row());
        box.lastRow = std::max(box.lastRow, index.row());
    }
    return any;
}

vellora::Var lerpValues(const vellora::Var& a, const vellora::Var& b, double t)
{
    return a + (b - a) * vellora::Var::ofDouble(t);
}

void collectParametersFrom(vellora::MetaObject* object, MetaObjectList& list,
                           std::vector<vellora::MetaObject*>& path)
{
    // A dependency that leads back to an object on the current path would
    // walk for ever: it is not followed again.
    if (std::find(path.begin(), path.end(), object) != path.end())
        return;
    path.push_back(object);
    const int count = object->dependencyCount();
    for (int i = 0; i < count; ++i) {
        vellora::MetaObject* dependency = object->getDependency(i);
        if (!dependency)
            continue;
        if (dependency->asParameter())
            list.push_back(dependency);
        collectParametersFrom(dependency, list, path);
    }
    path.pop_back();
}

} // namespace

void IMetaObjectModel::fill(const ModelSelection& selection, FillDirection direction)
{
    if (selection.isEmpty() || !getEcu())
        return;
    if (direction != FillDirection::Left && direction != FillDirection::Right &&
        direction != FillDirection::Up && direction != FillDirection::Down)
        return;
    SelectionBox box;
    if (!selectionBounds(selection, box))
        return;
    const bool alongRows = direction == FillDirection::Left || direction == FillDirection::Right;
    const bool backwards = direction == FillDirection::Left || direction == FillDirection::Up;
    const int outerFirst = alongRows ? box.firstRow : box.firstColumn;
    const int outerLast = alongRows ? box.lastRow : box.lastColumn;
    const int innerFirst = alongRows ? box.firstColumn : box.firstRow;
    const int innerLast = alongRows ? box.lastColumn : box.lastRow;
    vellora::CalibrationBatch held(getEcu());
    for (int outer = outerFirst; outer <= outerLast; ++outer) {
        bool haveFirst = false;
        vellora::Var value;
        for (int step = 0; step <= innerLast - innerFirst; ++step) {
            const int inner = backwards ? innerLast - step : innerFirst + step;
            const ModelIndex cell = alongRows ? makeIndex(outer, inner) : makeIndex(inner, outer);
            if (!selection.contains(cell))
                continue;
            if (!haveFirst) {
                value = getScaled(cell, nullptr);
                haveFirst = true;
                continue;
            }
            setScaled(value, cell, ValueState::Pasted);
        }
    }
}

void IMetaObjectModel::interpolate(const ModelSelection& selection, int kind)
{
    if (selection.isEmpty() || !getEcu() || kind < 0 || kind > 2)
        return;
    SelectionBox box;
    if (!selectionBounds(selection, box))
        return;
    const int c0 = box.firstColumn;
    const int c1 = box.lastColumn;
    const int r0 = box.firstRow;
    const int r1 = box.lastRow;
    const vellora::Var topLeft = getScaled(makeIndex(r0, c0), nullptr);
    const vellora::Var topRight = getScaled(makeIndex(r0, c1), nullptr);
    const vellora::Var bottomLeft = getScaled(makeIndex(r1, c0), nullptr);
    const vellora::Var bottomRight = getScaled(makeIndex(r1, c1), nullptr);
    const double width = std::max(1.0, double(c1 - c0));
    const double height = std::max(1.0, double(r1 - r0));
    // The cells are written one by one; take them first, so that a write
    // cannot change the list being walked.
    const std::vector<ModelIndex> cells(selection.begin(), selection.end());
    vellora::CalibrationBatch held(getEcu());
    for (const ModelIndex& cell : cells) {
        const int r = cell.row();
        const int c = cell.column();
        if (r < 0 || c < 0)
            continue;
        const double fx = (c - c0) / width;
        const double fy = (r - r0) / height;
        vellora::Var value;
        switch (kind) {
        case 0:
            value = lerpValues(lerpValues(topLeft, topRight, fx),
                               lerpValues(bottomLeft, bottomRight, fx), fy);
            break;
        case 1:
            value = lerpValues(getScaled(makeIndex(r, c0), nullptr),
                               getScaled(makeIndex(r, c1), nullptr), fx);
            break;
        default:
            value = lerpValues(getScaled(makeIndex(r0, c), nullptr),
                               getScaled(makeIndex(r1, c), nullptr), fy);
            break;
        }
        setScaled(value, makeIndex(r, c), ValueState::Calculated);
    }
}

bool IMetaObjectModel::isLocked(const ModelIndex& index) const
{
    std::uint8_t state = 0;
    getRaw(index, &state);
    return (state & ValueState::Locked) != 0;
}

void IMetaObjectModel::setLocked(const ModelIndex& index, bool locked)
{
    std::uint8_t state = 0;
    const vellora::Var raw = getRaw(index, &state);
    if (((state & ValueState::Locked) != 0) == locked)
        return;
    const std::uint8_t newState = locked ? std::uint8_t(state | ValueState::Locked)
                                         : std::uint8_t(state & ~ValueState::Locked);
    // The write changes the lock bit itself, so the switch that refuses
    // writes to locked sites is off for it (and back on afterwards, also
    // when the write throws).
    vellora::Calibration::LockSwitchOff unlocked;
    setRaw(raw, index, newState);
}

void IMetaObjectModel::setValueState(const ModelIndex& index, std::uint8_t state)
{
    setRaw(getRaw(index, nullptr), index, state);
}

String IMetaObjectModel::getAxisUnitText(int n) const
{
    const vellora::UnitsRecord& unit = getAxisUnit(n);
    vellora::MetaObject* object = getObject();
    if (vellora::Vdf* vdf = object ? object->vdf() : nullptr)
        return vdf->unitsText(unit);
    return unit.unit;
}

String IMetaObjectModel::getAxisLabel(int n) const
{
    const String name = getAxisName(n);
    const String unit = getAxisUnitText(n);
    if (unit.empty())
        return name;
    return name + " [" + unit + "]";
}

void IMetaObjectModel::collectParameters(MetaObjectList& list) const
{
    vellora::MetaObject* object = getObject();
    if (!object)
        return;
    if (object->asParameter())
        list.push_back(object);
    std::vector<vellora::MetaObject*> path;
    collectParametersFrom(object, list, path);
}

} // namespace korr
