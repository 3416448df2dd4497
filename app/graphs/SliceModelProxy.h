#pragma once
// SliceModelProxy: one row (axis 0, "Slice X": a fixed Y index, the slice
// runs along X) or one column (axis 1, "Slice Y") of a map's object model
// shown as a one-row table model, so that the table graph draws and edits a
// slice of a map as it does a table. Cell c of the slice is the c-th site
// along it; indexes of the map off the slice map to the invalid index. The
// slice's axis 0 is the map's axis it runs along, every other axis the
// values. A slice index at or above the slice count is refused (the old one
// stays); both setters reset the model. Without a source: one row, no
// columns, no slices. Main thread only.
#include "app/calmodel/AbstractMetaObjectModelProxy.h"

namespace korr {

class SiteSelection;

class SliceModelProxy final : public AbstractMetaObjectModelProxy
{
public:
    SliceModelProxy() = default;
    ~SliceModelProxy() override;

    int sliceAxis() const { return sliceAxis_; }
    unsigned sliceIndex() const { return sliceIndex_; }
    int sliceCount() const;
    void setSliceIndex(unsigned index);
    // 0 or 1 (others read as 0).
    void setSliceAxis(int axis);
    // The source axis of a slice axis.
    int sourceAxis(int axis) const;
    // The breakpoint text of the fixed axis at n (automatic decimals).
    String fixedAxisValueText(unsigned n) const;

    // The slice's selection as map sites (live position included), and the
    // map's selection as far as it lies on the slice.
    void selectionToMap(const SiteSelection& slice, SiteSelection& map) const;
    void selectionFromMap(const SiteSelection& map, SiteSelection& slice) const;

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionFromSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToSource(const ModelSelection& selection) const override;
    int getDimensionCount() const override { return source() ? 1 : 0; }
    vellora::MetaObject* getAxis(int n) const override;
    String getAxisValueText(int n, int i, int decimals) const override;
    String getAxisName(int n) const override;
    const vellora::UnitsRecord& getAxisUnit(int n) const override;
    bool axesValid() const override;

private:
    int sliceAxis_ = 0;
    unsigned sliceIndex_ = 0;
};

} // namespace korr
