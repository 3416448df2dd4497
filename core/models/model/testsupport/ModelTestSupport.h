#pragma once
// Small models shared by the model tests.
#include "core/models/model/Model.h"

#include <vector>

namespace korr::testing {

// A payload naming the top-level row a child row lives under.
class ParentRow : public ModelPrivate
{
public:
    explicit ParentRow(int row, int* alive = nullptr) : row(row), alive(alive)
    {
        if (alive)
            ++*alive;
    }
    ~ParentRow() override
    {
        if (alive)
            --*alive;
    }
    bool equals(const ModelPrivate* other) const override
    {
        auto* o = dynamic_cast<const ParentRow*>(other);
        return o && o->row == row;
    }
    const int row;
    int* const alive;
};

// A two-level tree: `topRows` top-level rows, each with `childRows` children.
// Children carry a ParentRow payload (a new one per index, so equality goes
// through equals).
class TreeModel : public Model
{
public:
    TreeModel(int topRows, int childRows, int columns = 4)
        : topRows(topRows), childRows(childRows), columns(columns)
    {}
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        if (parent.isRoot())
            return topRows;
        return parent.privateData() ? 0 : childRows;
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return columns; }
    ModelIndex index(int row, int column, const ModelIndex& parent) const override
    {
        if (parent.isRoot())
            return ModelIndex(row, column);
        return ModelIndex(row, column, new ParentRow(parent.row()));
    }
    ModelIndex parent(const ModelIndex& index) const override
    {
        if (auto* p = dynamic_cast<ParentRow*>(index.privateData()))
            return ModelIndex(p->row, 0);
        return ModelIndex();
    }
    String text(const ModelIndex& index, int role) const override
    {
        if (role != DisplayRole)
            return String();
        return String("r%1c%2").arg(index.row()).arg(index.column());
    }

    int topRows;
    int childRows;
    int columns;
};

// A flat model of texts (display role) with optional sort values.
class ListModel : public Model
{
public:
    explicit ListModel(std::vector<String> texts = {}) : texts(std::move(texts)) {}
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        return parent.isRoot() ? static_cast<int>(texts.size()) : 0;
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 2; }
    String text(const ModelIndex& index, int role) const override
    {
        if (role != DisplayRole || index.row() < 0 || index.row() >= rowCount(ModelIndex()))
            return String();
        return texts[static_cast<std::size_t>(index.row())];
    }
    Variant data(const ModelIndex& index, int role) const override
    {
        if (role == SortRole && index.row() >= 0 &&
            index.row() < static_cast<int>(sortValues.size()))
            return sortValues[static_cast<std::size_t>(index.row())];
        return Variant();
    }
    bool setData(const ModelIndex& index, const Variant& value, int role) override
    {
        lastSet = index;
        lastSetValue = value;
        lastSetRole = role;
        return true;
    }
    ModelFlags flags(const ModelIndex& index) const override
    {
        return ModelFlags::fromBits(static_cast<unsigned>(100 + index.row()));
    }
    bool moveItems(int, const ModelIndex& target, const ModelSelection& items,
                   ModelSelection* result) override
    {
        lastTarget = target;
        lastItems = items;
        if (result)
            *result = ModelSelection(ModelIndex(target.row() + 1, 0));
        return true;
    }
    bool expandedState(const ModelIndex& index) const override { return index.row() % 2 == 1; }
    bool setExpandedState(const ModelIndex& index, bool expanded) override
    {
        lastTarget = index;
        return expanded;
    }

    std::vector<String> texts;
    std::vector<Variant> sortValues;
    ModelIndex lastSet;
    Variant lastSetValue;
    int lastSetRole = 0;
    ModelIndex lastTarget;
    ModelSelection lastItems;
};

// A proxy that hides the first `hidden` rows of its source: proxy row r is
// source row r + hidden. Source rows that are hidden map to nothing.
class SkipProxy : public Model
{
public:
    explicit SkipProxy(Model* source, int hidden = 1) : source(source), hidden(hidden) {}
    Model* sourceModel() const override { return source.get(); }
    ModelIndex mapToSource(const ModelIndex& index) const override
    {
        if (index.row() < 0)
            return index;
        return ModelIndex(index.row() + hidden, index.column());
    }
    ModelIndex mapFromSource(const ModelIndex& index) const override
    {
        if (index.row() < 0)
            return index;
        if (index.row() < hidden)
            return ModelIndex();
        return ModelIndex(index.row() - hidden, index.column());
    }
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        return source ? std::max(0, source->rowCount(mapToSource(parent)) - hidden) : 0;
    }

    GuardedPtr<Model> source;
    int hidden;
};

} // namespace korr::testing
