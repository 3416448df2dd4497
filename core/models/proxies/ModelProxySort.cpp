#include "core/models/proxies/ModelProxySort.h"

#include "core/foundation/archivexml/ArchiveXml.h"

#include <algorithm>

namespace korr {

void ModelProxySort::setSort(int column, ModelSortMode mode)
{
    sortColumn_ = column;
    sortMode_ = mode;
    invalidate();
    emitReset();
}

void ModelProxySort::setSortMode(ModelSortMode mode)
{
    sortMode_ = mode;
    invalidate();
    emitReset();
}

void ModelProxySort::setSortMode(std::uint8_t mode)
{
    setSortMode(static_cast<ModelSortMode>(mode));
}

String ModelProxySort::stateText() const
{
    try {
        ArchiveXml archive(ArchiveWrite);
        std::int32_t column = sortColumn_;
        std::int32_t mode = static_cast<std::int32_t>(sortMode_);
        {
            ArchiveElement sorting(L"sorting", archive);
            if (sorting) {
                transferAttribute(archive, L"col", column);
                transferAttribute(archive, L"mode", mode);
            }
        }
        String text;
        archive.writeToString(text, false);
        return text;
    } catch (const std::exception&) {
        return String();
    }
}

void ModelProxySort::applyStateText(const String& text)
{
    std::int32_t column = sortColumn_;
    std::int32_t mode = static_cast<std::int32_t>(sortMode_);
    try {
        ArchiveXml archive(ArchiveRead);
        archive.readFromString(text);
        ArchiveElement sorting(L"sorting", archive);
        if (!sorting)
            return;
        transferAttribute(archive, L"col", column);
        transferAttribute(archive, L"mode", mode);
    } catch (const std::exception&) {
        // Settings that cannot be read leave the sort as it is.
        return;
    }
    if (column == sortColumn_ && mode == static_cast<std::int32_t>(sortMode_))
        return;
    sortColumn_ = column;
    sortMode_ = static_cast<ModelSortMode>(mode);
    invalidate();
    emitReset();
}

std::shared_ptr<SettingsProperty> ModelProxySort::stateSetting(const String& name)
{
    return std::make_shared<SettingsPropertyLambda>(
        name, [this] { return Variant(stateText()); },
        [this](const Variant& value) { applyStateText(value.toString()); });
}

void ModelProxySort::resize(int n) const
{
    if (n > permutation_.size())
        permutation_.growTo(n);
    else if (n < permutation_.size())
        permutation_.shrinkTo(n);
}

void ModelProxySort::sortPermutation(Model& source) const
{
    if (sortPolicy_) {
        sortPolicy_->sort(&source, permutation_.entries(), sortColumn_, sortMode_);
        return;
    }
    const int column = sortColumn_;
    const ModelIndex& root = ModelIndex::root();
    auto order = [&](int a, int b) {
        return source.compare(source.index(a, column, root), source.index(b, column, root));
    };
    // Stable: rows that compare equal keep the order of the previous sort.
    if (sortMode_ == ModelSortMode::Ascending)
        std::stable_sort(permutation_.entries().begin(), permutation_.entries().end(),
                         [&](int a, int b) { return order(a, b) < 0; });
    else if (sortMode_ == ModelSortMode::Descending)
        std::stable_sort(permutation_.entries().begin(), permutation_.entries().end(),
                         [&](int a, int b) { return order(a, b) > 0; });
}

void ModelProxySort::ensureSorted() const
{
    if (valid_)
        return;
    Model* source = sourceModel();
    if (!source) {
        permutation_.clear();
        positionsValid_ = false;
        return;
    }
    if (!sorting())
        return;
    resize(source->rowCount(ModelIndex::root()));
    sortPermutation(*source);
    positionsValid_ = false;
    valid_ = true;
}

int ModelProxySort::positionOf(int sourceRow) const
{
    const int count = permutation_.size();
    if (sourceRow < 0 || sourceRow >= count)
        return -1;
    if (!positionsValid_) {
        // A policy may hand back anything: entries out of range are skipped,
        // and a duplicated entry is found at its first position.
        positions_.assign(static_cast<std::size_t>(count), -1);
        for (int i = count - 1; i >= 0; --i) {
            const int row = permutation_[i];
            if (row >= 0 && row < count)
                positions_[static_cast<std::size_t>(row)] = i;
        }
        positionsValid_ = true;
    }
    return positions_[static_cast<std::size_t>(sourceRow)];
}

int ModelProxySort::rowCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (source && parent.isRoot())
        return source->rowCount(ModelIndex::root());
    return ModelProxy::rowCount(parent);
}

int ModelProxySort::columnCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (source && parent.isRoot())
        return source->columnCount(ModelIndex::root());
    return ModelProxy::columnCount(parent);
}

ModelIndex ModelProxySort::index(int row, int column, const ModelIndex& parent) const
{
    if (sorting())
        return parent.isRoot() ? ModelIndex(row, column) : ModelIndex();
    Model* source = sourceModel();
    return source ? source->index(row, column, parent) : ModelIndex();
}

ModelIndex ModelProxySort::mapToSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!sorting() || !index.isValid())
        return index;
    ensureSorted();
    const int r = index.row();
    const int s = r >= 0 && r < permutation_.size() ? permutation_[r] : -1;
    return source->index(s, index.column(), ModelIndex::root());
}

ModelIndex ModelProxySort::mapFromSource(const ModelIndex& index) const
{
    if (!sorting() || !index.isValid())
        return index;
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    ensureSorted();
    if (source->parent(index).isValid())
        return ModelIndex();
    const int position = positionOf(index.row());
    if (position < 0)
        return ModelIndex();
    return ModelIndex(position, index.column());
}

ModelSelection ModelProxySort::mapSelectionFromRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    ModelSelection fromRoot = source->mapSelectionFromRoot(selection);
    if (!sorting())
        return fromRoot;
    ensureSorted();
    return mapSelectionFromSource(fromRoot);
}

ModelSelection ModelProxySort::mapSelectionToRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    if (!sorting())
        return source->mapSelectionToRoot(selection);
    ensureSorted();
    const int count = permutation_.size();
    ModelSelection inSource;
    for (const ModelIndex& index : selection) {
        const int row = index.row();
        if (row >= count)
            continue;
        const int s = row < 0 ? -1 : permutation_[row];
        inSource.select(source->index(s, index.column(), ModelIndex::root()));
    }
    return source->mapSelectionToRoot(inSource);
}

void ModelProxySort::emitModelSignal(Model* source)
{
    invalidate();
    ModelProxy::emitModelSignal(source);
}

void ModelProxySort::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    if (!sorting()) {
        emitRowsInserted(parent, first, last);
        return;
    }
    invalidate();
    emitStructureReset();
}

void ModelProxySort::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (!sorting()) {
        emitRowsRemoved(parent, first, last);
        return;
    }
    invalidate();
    emitStructureReset();
}

void ModelProxySort::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    emitColumnsInserted(parent, first, last);
}

void ModelProxySort::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    emitColumnsRemoved(parent, first, last);
}

void ModelProxySort::onSourceChanged(const ModelSelection& selection, const Model* model)
{
    const bool wasValid = valid_;
    invalidate();
    if (!sorting() || selection.isEmpty() || !wasValid || !sourceModel()) {
        ModelProxy::onSourceChanged(selection, model);
        return;
    }
    // Changed cells may move their rows, and with them the rows between:
    // the views then read everything again.
    const std::vector<int> before = permutation_.entries();
    ensureSorted();
    if (permutation_.entries() != before)
        emitReset();
    else
        ModelProxy::onSourceChanged(selection, model);
}

} // namespace korr
