/*
 * Maps rows of the joined list to a child list and a local row, and back. Nothing about positions
 * is cached: rowCount, locate and find each walk the lists in order and add or subtract live row
 * counts, so all three must skip the same dead lists or their rows drift apart. setLists is the
 * point where lists and their change connections are swapped together.
 */
#include "app/calmodel/MetaObjectSelectorModel.h"

#include "app/calmodel/ModelKindRegistry.h"
#include "ecu/objects/MetaObject.h"

namespace korr {

MetaObjectSelectorModel::~MetaObjectSelectorModel()
{
    disconnectLists();
}

void MetaObjectSelectorModel::disconnectLists()
{
    // The connected handlers capture this model, so they are cut before the lists are replaced and
    // before the model goes.
    for (const SignalConnectionTemporary& connection : connections_)
        connection.disconnect();
    connections_.clear();
}

void MetaObjectSelectorModel::setLists(std::vector<GuardedPtr<AbstractMetaObjectListModel>> lists)
{
    // Counted and announced while the old lists are still in place, so that a listener asking for
    // rowCount during the signal gets the old number.
    const int before = rowCount();
    if (before > 0)
        emitRowsRemoved(ModelIndex::root(), 0, before - 1);
    disconnectLists();
    lists_ = std::move(lists);
    for (const auto& list : lists_)
        if (AbstractMetaObjectListModel* model = list.get())
            connections_.push_back(model->changed.connect(this, [this] { emitReset(); }));
    const int after = rowCount();
    if (after > 0)
        emitRowsInserted(ModelIndex::root(), 0, after - 1);
    emitReset();
}

int MetaObjectSelectorModel::rowCount(const ModelIndex& parent) const
{
    // The rows are flat: a valid parent is itself a row and has no children.
    if (parent.isValid())
        return 0;
    int rows = 0;
    for (const auto& list : lists_)
        if (AbstractMetaObjectListModel* model = list.get())
            rows += model->rowCount();
    return rows;
}

AbstractMetaObjectListModel* MetaObjectSelectorModel::locate(int row, int& localRow) const
{
    if (row < 0)
        return nullptr;
    for (const auto& list : lists_) {
        AbstractMetaObjectListModel* model = list.get();
        if (!model)
            continue;
        // With lists of 3 and 5 rows, row 4 passes the first list as 4 - 3 = 1 and is row 1 of the
        // second; row 8 runs off the end and gives null. localRow is written only on success.
        const int rows = model->rowCount();
        if (row < rows) {
            localRow = row;
            return model;
        }
        row -= rows;
    }
    return nullptr;
}

vellora::MetaObject* MetaObjectSelectorModel::objectForRow(const ModelIndex& index) const
{
    int local = 0;
    AbstractMetaObjectListModel* list = index.isValid() ? locate(index.row(), local) : nullptr;
    return list ? list->objectForRow(list->index(local, 0)) : nullptr;
}

String MetaObjectSelectorModel::text(const ModelIndex& index, int role) const
{
    int local = 0;
    AbstractMetaObjectListModel* list = index.isValid() ? locate(index.row(), local) : nullptr;
    if (!list)
        return String();
    const ModelIndex localIndex = list->index(local, 0);
    String shown = list->text(localIndex, role);
    if (role != SecondTextRole)
        return shown;
    vellora::MetaObject* object = list->objectForRow(localIndex);
    // A row without object (the none row) has no kind to show.
    if (!object)
        return shown;
    // Objects outside the definition (function objects) have no type name
    // of their own: their registered kind name stands in.
    String kind = object->text(vellora::MetaObject::TextKind::TypeName);
    // Done before the prefix is built, since the separator would make the text non-empty.
    if (kind.empty())
        kind = kindNameOf(object);
    kind += ": ";
    kind += shown;
    return kind;
}

int MetaObjectSelectorModel::compare(const ModelIndex& a, const ModelIndex& b) const
{
    // Orders by the objects alone, so the kind prefix of the second text plays no part.
    return compareObjectNames(objectForRow(a), objectForRow(b));
}

ModelIndex MetaObjectSelectorModel::find(const String* key, const vellora::MetaObject* object) const
{
    int offset = 0;
    for (const auto& list : lists_) {
        AbstractMetaObjectListModel* model = list.get();
        if (!model)
            continue;
        if (!key || model->key() == *key) {
            const ModelIndex found = model->rowOf(object);
            if (found.isValid())
                return index(offset + found.row(), 0);
        }
        // Lists whose key does not match still count, so the result is a row of the whole model:
        // after a skipped list of 3 rows, local row 2 becomes row 5.
        offset += model->rowCount();
    }
    return ModelIndex::invalid();
}

ModelIndex MetaObjectSelectorModel::rowOf(const vellora::MetaObject* object) const
{
    return find(nullptr, object);
}

ModelIndex MetaObjectSelectorModel::rowOfKeyed(const String& key,
                                               const vellora::MetaObject* object) const
{
    return find(&key, object);
}

} // namespace korr
