#include "core/models/model/Model.h"

#include "core/foundation/base/Exception.h"

namespace korr {

const std::array<const char*, 3>& modelSortModeNames()
{
    static const std::array<const char*, 3> names{"None", "Ascending", "Descending"};
    return names;
}

Model::~Model() = default;

// ---------------------------------------------------------------------------
// Cell data
// ---------------------------------------------------------------------------

String Model::text(const ModelIndex& index, int role) const
{
    if (Model* source = sourceModel())
        return source->text(mapToSource(index), role);
    return String();
}

Variant Model::data(const ModelIndex& index, int role) const
{
    if (Model* source = sourceModel())
        return source->data(mapToSource(index), role);
    return Variant();
}

bool Model::setData(const ModelIndex& index, const Variant& value, int role)
{
    if (Model* source = sourceModel())
        return source->setData(mapToSource(index), value, role);
    return false;
}

Variant Model::columnHeaderData(const ModelIndex& index, int role) const
{
    if (Model* source = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        mapped.setRow(index.row(), source);
        return source->columnHeaderData(mapped, role);
    }
    if (role == DisplayRole)
        return Variant(columnTitle(index.column(), ModelIndex::root()));
    return Variant();
}

bool Model::setColumnHeaderData(const ModelIndex& index, const Variant& value, int role)
{
    if (Model* source = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        mapped.setRow(index.row(), source);
        return source->setData(mapped, value, role);
    }
    return false;
}

Variant Model::rowHeaderData(const ModelIndex& index, int role) const
{
    if (Model* source = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        mapped.setColumn(index.column());
        return source->rowHeaderData(mapped, role);
    }
    if (role == DisplayRole)
        return Variant(rowTitle(index.row(), ModelIndex::root()));
    return Variant();
}

bool Model::setRowHeaderData(const ModelIndex& index, const Variant& value, int role)
{
    if (Model* source = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        mapped.setColumn(index.column());
        return source->setData(mapped, value, role);
    }
    return false;
}

void Model::setDataRange(const ModelIndex& index, int a, int b)
{
    if (Model* source = sourceModel())
        source->setDataRange(mapToSource(index), a, b);
}

ModelIndex Model::findText(const String& text, int role, bool caseSensitive) const
{
    if (Model* source = sourceModel())
        return source->findText(text, role, caseSensitive);
    const int n = rowCount(ModelIndex::root());
    for (int i = 0; i < n; ++i) {
        ModelIndex idx = index(i, 0, ModelIndex::root());
        const String t = this->text(idx, role);
        if (caseSensitive ? t == text : t.IsSameAs(text, false))
            return idx;
    }
    return ModelIndex();
}

// ---------------------------------------------------------------------------
// Shape
// ---------------------------------------------------------------------------

int Model::rowCount(const ModelIndex& parent) const
{
    if (Model* source = sourceModel())
        return source->rowCount(mapToSource(parent));
    return 0;
}

String Model::rowTitle(int row, const ModelIndex& parent) const
{
    if (Model* source = sourceModel())
        return source->rowTitle(row, mapToSource(parent));
    return String();
}

int Model::columnCount(const ModelIndex& parent) const
{
    if (Model* source = sourceModel())
        return source->columnCount(mapToSource(parent));
    return 1;
}

String Model::columnTitle(int column, const ModelIndex& parent) const
{
    if (Model* source = sourceModel())
        return source->columnTitle(column, mapToSource(parent));
    return String();
}

ModelFlags Model::flags(const ModelIndex& index) const
{
    if (Model* source = sourceModel()) {
        const ModelIndex mapped = mapToSource(index);
        if (!mapped.isValid())
            return ModelFlags();
        return source->flags(mapped);
    }
    return kDefaultModelFlags;
}

Variant Model::cellData(const ModelIndex& index, int role) const
{
    if (Model* source = sourceModel())
        return source->cellData(mapToSource(index), role);
    return Variant();
}

bool Model::colour(const ModelIndex& index, int role, RgbaColour& colour) const
{
    if (Model* source = sourceModel())
        return source->colour(mapToSource(index), role, colour);
    return false;
}

bool Model::hasChildren(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->hasChildren(mapToSource(index));
    return false;
}

bool Model::canExpand(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->canExpand(mapToSource(index));
    return hasChildren(index);
}

int Model::columnSpan(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->columnSpan(mapToSource(index));
    return 1;
}

int Model::rowSpan(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->rowSpan(mapToSource(index));
    return 1;
}

ModelIndex Model::index(int row, int column, const ModelIndex&) const
{
    return ModelIndex(row, column);
}

ModelIndex Model::parent(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->parent(mapToSource(index));
    return ModelIndex();
}

// ---------------------------------------------------------------------------
// Notification
// ---------------------------------------------------------------------------

void Model::emitChangedSignal(const ModelSelection& selection)
{
    if (static_cast<std::uint32_t>(emitDepth_) > kMaxEmitDepth)
        return;
    // A slot may destroy the model: the depth is restored only while it lives.
    struct DepthScope
    {
        explicit DepthScope(Model* model) : model(model) { ++model->emitDepth_; }
        ~DepthScope()
        {
            if (Model* m = model.get())
                --m->emitDepth_;
        }
        GuardedPtr<Model> model;
    } scope(this);
    changed.emit(selection, this);
}

void Model::emitReset()
{
    static const ModelSelection empty;
    emitChangedSignal(empty);
}

void Model::emitChanged(const ModelSelection& selection)
{
    emitChangedSignal(selection);
}

void Model::emitRowsInserted(const ModelIndex& parent, int first, int last)
{
    rowsInserted.emit(parent, first, last);
}

void Model::emitRowsRemoved(const ModelIndex& parent, int first, int last)
{
    rowsRemoved.emit(parent, first, last);
}

void Model::emitColumnsInserted(const ModelIndex& parent, int first, int last)
{
    columnsInserted.emit(parent, first, last);
}

void Model::emitColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    columnsRemoved.emit(parent, first, last);
}

void Model::emitAboutToReset()
{
    aboutToReset.emit();
}

void Model::emitStructureReset()
{
    GuardedPtr<Model> self(this);
    reset.emit();
    if (self)
        emitReset();
}

// ---------------------------------------------------------------------------
// Editing of rows and the tree state
// ---------------------------------------------------------------------------

bool Model::insertRow(int, const ModelIndex&)
{
    return false;
}

bool Model::removeRow(int, const ModelIndex&)
{
    return false;
}

bool Model::expandedState(const ModelIndex& index) const
{
    if (Model* source = sourceModel()) {
        const ModelIndex mapped = mapToSource(index);
        if (mapped.isValid())
            return source->expandedState(mapped);
    }
    return index.isRoot();
}

bool Model::setExpandedState(const ModelIndex& index, bool expanded)
{
    if (Model* source = sourceModel()) {
        const ModelIndex mapped = mapToSource(index);
        if (!mapped.isValid())
            return true;
        return source->setExpandedState(mapped, expanded);
    }
    return false;
}

void Model::selectionAction(const ModelSelection& selection)
{
    if (Model* source = sourceModel())
        source->selectionAction(mapSelectionToSource(selection));
}

bool Model::removeRows(const ModelSelection& selection)
{
    if (Model* source = sourceModel()) {
        const ModelSelection mapped = mapSelectionToSource(selection);
        if (!mapped.isEmpty())
            return source->removeRows(mapped);
    }
    return false;
}

bool Model::moveRows(const ModelSelection& selection, int offset)
{
    if (Model* source = sourceModel()) {
        const ModelSelection mapped = mapSelectionToSource(selection);
        if (!mapped.isEmpty())
            return source->moveRows(mapped, offset);
    }
    return false;
}

bool Model::moveItems(int position, const ModelIndex& target, const ModelSelection& items,
                      ModelSelection* result)
{
    Model* source = sourceModel();
    if (!source)
        return false;
    const ModelIndex mappedTarget = mapToSource(target);
    const ModelSelection mappedItems = mapSelectionToSource(items);
    if (mappedItems.isEmpty() || !mappedTarget.isValid())
        return false;
    if (!source->moveItems(position, mappedTarget, mappedItems, result))
        return false;
    if (result)
        *result = mapSelectionFromSource(*result);
    return true;
}

int Model::compare(const ModelIndex& a, const ModelIndex& b) const
{
    if (Model* source = sourceModel())
        return source->compare(mapToSource(a), mapToSource(b));
    const Variant va = data(a, SortRole);
    if (!va.isEmpty() && !va.isNull()) {
        try {
            return Variant::compare(va, data(b, SortRole));
        } catch (const Exception&) {
            // Sort values that cannot be ordered against each other: order
            // by text, so a comparison never fails.
        }
    }
    return text(a, DisplayRole).CmpNoCase(text(b, DisplayRole));
}

bool Model::isValidIndex(const ModelIndex& index) const
{
    const ModelIndex p = parent(index);
    return index.row() >= 0 && index.row() < rowCount(p) && index.column() >= 0 &&
           index.column() < columnCount(p);
}

bool Model::isExpanded(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->isExpanded(mapToSource(index));
    return false;
}

// ---------------------------------------------------------------------------
// The stack of models
// ---------------------------------------------------------------------------

Model* Model::rootModel() const
{
    if (Model* source = sourceModel())
        return source->rootModel();
    return const_cast<Model*>(this);
}

Model* Model::sourceModel() const
{
    return nullptr;
}

ModelIndex Model::mapToSource(const ModelIndex& index) const
{
    return index;
}

ModelIndex Model::mapFromSource(const ModelIndex& index) const
{
    return index;
}

ModelIndex Model::mapToRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return index;
    ModelIndex mapped = mapToSource(index);
    if (!mapped.isValid())
        return mapped;
    return source->mapToRoot(mapped);
}

ModelIndex Model::mapFromRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return index;
    return mapFromSource(source->mapFromRoot(index));
}

namespace {

template <class Map>
ModelSelection mapEach(const ModelSelection& selection, Map map)
{
    ModelSelection result;
    for (const ModelIndex& index : selection) {
        ModelIndex mapped = map(index);
        if (mapped.isValid())
            result.select(mapped);
    }
    return result;
}

} // namespace

ModelSelection Model::mapSelectionFromRoot(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    return mapEach(selection, [this](const ModelIndex& i) { return mapFromRoot(i); });
}

ModelSelection Model::mapSelectionToRoot(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    return mapEach(selection, [this](const ModelIndex& i) { return mapToRoot(i); });
}

ModelSelection Model::mapSelectionFromSource(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    ModelSelection result =
        mapEach(selection, [this](const ModelIndex& i) { return mapFromSource(i); });
    result.setAnchorAndCurrent(mapFromSource(selection.anchor()),
                               mapFromSource(selection.current()));
    return result;
}

ModelSelection Model::mapSelectionToSource(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    ModelSelection result =
        mapEach(selection, [this](const ModelIndex& i) { return mapToSource(i); });
    result.setAnchorAndCurrent(mapToSource(selection.anchor()), mapToSource(selection.current()));
    return result;
}

ModelIndex Model::mapIndexTo(const ModelIndex& index, const Model* target) const
{
    if (target == this)
        return index;
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    ModelIndex mapped = mapToSource(index);
    if (target == source)
        return mapped;
    return source->mapIndexTo(mapped, target);
}

ModelIndex Model::mapIndexFrom(const Model* model, const ModelIndex& index) const
{
    if (model == this)
        return index;
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (model == source)
        return mapFromSource(index);
    ModelIndex mapped = source->mapIndexFrom(model, index);
    if (!mapped.isValid())
        return mapped;
    return mapFromSource(mapped);
}

ModelSelection Model::mapSelectionTo(const ModelSelection& selection, const Model* target) const
{
    if (target == this)
        return selection;
    Model* source = sourceModel();
    if (!source)
        return ModelSelection();
    ModelSelection mapped = mapSelectionToSource(selection);
    if (target == source)
        return mapped;
    return source->mapSelectionTo(mapped, target);
}

ModelSelection Model::mapSelectionFrom(const Model* model, const ModelSelection& selection) const
{
    if (model == this)
        return selection;
    Model* source = sourceModel();
    if (!source)
        return ModelSelection();
    if (model == source)
        return mapSelectionFromSource(selection);
    return mapSelectionFromSource(source->mapSelectionFrom(model, selection));
}

void Model::emitModelSignal(Model* source)
{
    sourceModelChanged.emit(this, source);
}

ModelIndex Model::indexInRoot(int row, int column) const
{
    return mapToRoot(index(row, column, ModelIndex::root()));
}

} // namespace korr
