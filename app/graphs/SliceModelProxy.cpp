/*
 * Translates indexes and selections between a two-dimensional source model and a single row of
 * cells cut out of it. The axis and index fields steer this: the index overrides swap or pin
 * coordinates and leave the step to the source to the base proxy, and the selection overrides
 * apply them index by index. The two SiteSelection methods wrap those for whole selections. Axis
 * queries are forwarded with the number that sourceAxis gives.
 */
#include "app/graphs/SliceModelProxy.h"

#include "app/calmodel/SiteSelection.h"

#include <algorithm>

namespace korr {

SliceModelProxy::~SliceModelProxy() = default;

int SliceModelProxy::sliceCount() const
{
    IMetaObjectModel* s = source();
    if (!s)
        return 0;
    // Slices are counted across their own direction: a map of 16 columns and 12 rows has 12 slices
    // on axis 0 and 16 on axis 1.
    return std::max(sliceAxis_ == 1 ? s->columnCount() : s->rowCount(), 0);
}

void SliceModelProxy::setSliceIndex(unsigned index)
{
    // sliceCount is never negative, so the cast keeps its value. The reset is sent even when the
    // index is refused.
    if (index < unsigned(sliceCount()))
        sliceIndex_ = index;
    emitReset();
}

void SliceModelProxy::setSliceAxis(int axis)
{
    sliceAxis_ = axis == 1 ? 1 : 0;
    emitReset();
}

int SliceModelProxy::sourceAxis(int axis) const
{
    // 2 stands for the values, one past the two site axes; getAxis tests for it.
    if (axis != 0)
        return 2;
    return sliceAxis_ == 1 ? 1 : 0;
}

String SliceModelProxy::fixedAxisValueText(unsigned n) const
{
    IMetaObjectModel* s = source();
    return s ? s->getAxisValueText(sliceAxis_ == 1 ? 0 : 1, int(n), -1) : String();
}

int SliceModelProxy::rowCount(const ModelIndex&) const
{
    return 1;
}

int SliceModelProxy::columnCount(const ModelIndex&) const
{
    IMetaObjectModel* s = source();
    if (!s)
        return 0;
    return std::max(sliceAxis_ == 1 ? s->rowCount() : s->columnCount(), 0);
}

ModelIndex SliceModelProxy::mapToSource(const ModelIndex& index) const
{
    if (!index.isValid())
        return index;
    const int slice = int(sliceIndex_);
    // With slice 3, cell 5 becomes row 3, column 5 on axis 0, and row 5, column 3 on axis 1.
    const ModelIndex mapped =
        sliceAxis_ == 1 ? ModelIndex(index.column(), slice) : ModelIndex(slice, index.column());
    return AbstractMetaObjectModelProxy::mapToSource(mapped);
}

ModelIndex SliceModelProxy::mapFromSource(const ModelIndex& sourceIndex) const
{
    const ModelIndex s = AbstractMetaObjectModelProxy::mapFromSource(sourceIndex);
    if (!s.isValid())
        return ModelIndex();
    const int slice = int(sliceIndex_);
    if (sliceAxis_ == 1)
        return s.column() == slice ? ModelIndex(0, s.row()) : ModelIndex();
    return s.row() == slice ? ModelIndex(0, s.column()) : ModelIndex();
}

ModelSelection SliceModelProxy::mapSelectionFromSource(const ModelSelection& selection) const
{
    const ModelSelection base = AbstractMetaObjectModelProxy::mapSelectionFromSource(selection);
    ModelSelection out;
    for (const ModelIndex& index : base) {
        const ModelIndex mapped = mapFromSource(index);
        if (mapped.isValid())
            out.add(mapped);
    }
    // Anchor and current pass the same filter, so either turns invalid when it lies off the slice.
    out.setAnchorAndCurrent(mapFromSource(base.anchor()), mapFromSource(base.current()));
    return out;
}

ModelSelection SliceModelProxy::mapSelectionToSource(const ModelSelection& selection) const
{
    ModelSelection out;
    for (const ModelIndex& index : selection)
        out.add(mapToSource(index));
    out.setAnchorAndCurrent(mapToSource(selection.anchor()), mapToSource(selection.current()));
    return AbstractMetaObjectModelProxy::mapSelectionToSource(out);
}

vellora::MetaObject* SliceModelProxy::getAxis(int n) const
{
    IMetaObjectModel* s = source();
    const int axis = sourceAxis(n);
    return s && axis < 2 ? s->getAxis(axis) : nullptr;
}

String SliceModelProxy::getAxisValueText(int n, int i, int decimals) const
{
    IMetaObjectModel* s = source();
    return s ? s->getAxisValueText(sourceAxis(n), i, decimals) : String();
}

String SliceModelProxy::getAxisName(int n) const
{
    IMetaObjectModel* s = source();
    return s ? s->getAxisName(sourceAxis(n)) : String();
}

const vellora::UnitsRecord& SliceModelProxy::getAxisUnit(int n) const
{
    IMetaObjectModel* s = source();
    if (s)
        return s->getAxisUnit(sourceAxis(n));
    // The return type is a reference, so the base class has to supply a record when there is no
    // source.
    return AbstractMetaObjectModelProxy::getAxisUnit(n);
}

bool SliceModelProxy::axesValid() const
{
    IMetaObjectModel* s = source();
    return !s || s->axesValid();
}

void SliceModelProxy::selectionToMap(const SiteSelection& slice, SiteSelection& map) const
{
    IMetaObjectModel* s = source();
    map.clear();
    if (!s)
        return;
    map.resize(std::uint32_t(std::max(s->columnCount(), 0)),
               std::uint32_t(std::max(s->rowCount(), 0)));
    map.assign(mapSelectionToSource(slice));
    // A negative liveX means no live position. With slice 3, a position of 2.5 becomes (2.5, 3) on
    // axis 0 and (3, 2.5) on axis 1.
    const double p = slice.liveX();
    if (p >= 0.0) {
        if (sliceAxis_ == 1)
            map.setLivePosition(double(sliceIndex_), p);
        else
            map.setLivePosition(p, double(sliceIndex_));
    }
    map.updateWeights();
}

void SliceModelProxy::selectionFromMap(const SiteSelection& map, SiteSelection& slice) const
{
    slice.clear();
    slice.resize(std::uint32_t(std::max(columnCount(), 0)), 1);
    slice.assign(mapSelectionFromSource(map));
    slice.updateWeights();
}

} // namespace korr
