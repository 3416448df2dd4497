/*
 * Translates between two kinds of index, so that a view can show one folder of a larger tree as
 * its whole content. The top row is an index without private data; anything deeper is the
 * catalogue's own index passed through, so the two mapping methods have real work to do just for
 * the root, the user folder and the folder's parent. The user folder is not cached: rowCount,
 * itemAt and the mappings ask source_ for it again, and a missing catalogue or folder gives zero
 * rows. Row signals of the source are filtered by ancestry and emitted again with a mapped parent.
 */
#include "app/view_catalogue/windows/UserFolderConfigModel.h"

#include "app/view_catalogue/AbstractViewItem.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "ecu/objects/MetaObject.h"

namespace txcore {

using korr::ModelIndex;

namespace {

// The cast is unchecked: it holds because the nodes in the catalogue's indexes are view items, so
// pass no index of another model.
AbstractViewItem* entryOf(const korr::ModelPrivate* node)
{
    return const_cast<AbstractViewItem*>(static_cast<const AbstractViewItem*>(node));
}

} // namespace

ModelIndex catalogueIndexOf(const AbstractViewItem* entry, int column)
{
    if (!entry || !entry->parent())
        return ModelIndex();
    // The node is the parent, not the entry itself: the third child of a folder F becomes {row 2,
    // column, node F}.
    return ModelIndex(entry->row(), column, entry->parent());
}

ViewItemModel* UserFolderConfigModel::catalogue() const
{
    return source_.get();
}

korr::Model* UserFolderConfigModel::sourceModel() const
{
    return source_.get();
}

AbstractViewItem* UserFolderConfigModel::userFolder() const
{
    ViewItemModel* model = source_.get();
    return model ? model->userFolder() : nullptr;
}

bool UserFolderConfigModel::insideUserFolder(const AbstractViewItem* entry) const
{
    const AbstractViewItem* folder = userFolder();
    // The entry itself counts as inside. Without a user folder the loop never runs and the answer
    // is false.
    for (; folder && entry; entry = entry->parent())
        if (entry == folder)
            return true;
    return false;
}

AbstractViewItem* UserFolderConfigModel::itemAt(const ModelIndex& index) const
{
    ViewItemModel* model = source_.get();
    if (!model || index.isRoot())
        return nullptr;
    // No private data means a top-level index, and row 0 is the one such row that exists.
    if (!index.privateData())
        return index.row() == 0 ? userFolder() : nullptr;
    return model->itemAt(index);
}

int UserFolderConfigModel::rowCount(const ModelIndex& parent) const
{
    ViewItemModel* model = source_.get();
    AbstractViewItem* folder = userFolder();
    if (!model || !folder)
        return 0;
    if (parent.isRoot())
        return 1;
    AbstractViewItem* entry = itemAt(parent);
    if (!entry || !entry->isUserFolder())
        return 0;
    return model->rowCount(mapToSource(parent));
}

bool UserFolderConfigModel::hasChildren(const ModelIndex& index) const
{
    if (!userFolder())
        return false;
    // The top row always offers to open: the tree then keeps it open while
    // the user folder is still empty, and its first entries show at once.
    if (index.isRoot() || (index.isValid() && !index.privateData() && index.row() == 0))
        return true;
    AbstractViewItem* entry = itemAt(index);
    return entry && entry->isUserFolder() && entry->hasChildren();
}

bool UserFolderConfigModel::canExpand(const ModelIndex& index) const
{
    return hasChildren(index);
}

ModelIndex UserFolderConfigModel::index(int row, int column, const ModelIndex& parent) const
{
    ViewItemModel* model = source_.get();
    AbstractViewItem* folder = userFolder();
    if (!model || !folder || parent.isRoot())
        return ModelIndex(row, column);
    // Children of the top row are asked for under the user folder's catalogue index, so the result
    // already carries the folder as its node and needs no further mapping.
    if (!parent.privateData())
        return parent.row() == 0 ? model->index(row, column, catalogueIndexOf(folder))
                                 : ModelIndex();
    return model->index(row, column, parent);
}

ModelIndex UserFolderConfigModel::parent(const ModelIndex& index) const
{
    ViewItemModel* model = source_.get();
    if (!model || !index.privateData())
        return ModelIndex();
    // For a direct child of the user folder the catalogue answers with the folder's own index,
    // which the mapping turns into the top row.
    return mapFromSource(model->parent(index));
}

ModelIndex UserFolderConfigModel::mapToSource(const ModelIndex& index) const
{
    AbstractViewItem* folder = userFolder();
    if (!folder)
        return ModelIndex();
    // The root stands for the folder above the user folder, so that the top row is a child of it
    // on both sides.
    if (index.isRoot())
        return catalogueIndexOf(folder->parent());
    if (index.privateData())
        return index;
    return index.row() == 0 ? catalogueIndexOf(folder, index.column()) : ModelIndex();
}

ModelIndex UserFolderConfigModel::mapFromSource(const ModelIndex& index) const
{
    AbstractViewItem* folder = userFolder();
    if (!folder)
        return ModelIndex();
    // Example: with the user folder at row 4 of its parent P, {4, 0, P} becomes the top row {0,
    // 0}, {3, 0, P} becomes invalid, and the index of P itself becomes the root.
    const AbstractViewItem* above = folder->parent();
    // The user folder's parent (whatever the column) is this model's root.
    if (index.isRoot() ||
        (above && above->parent() && index.privateData() &&
         entryOf(index.privateData()) == above->parent() && index.row() == above->row()))
        return ModelIndex();
    // The user folder is the top row; its siblings are not shown.
    if (index.privateData() && entryOf(index.privateData()) == above)
        return index.row() == folder->row() ? ModelIndex(0, index.column()) : ModelIndex();
    return index;
}

void UserFolderConfigModel::setSourceModel(korr::Model* model)
{
    auto* catalogue = dynamic_cast<ViewItemModel*>(model);
    // The removal is announced while source_ still holds the old catalogue, and the insertion
    // after the new one is set, so rowCount agrees with each signal's side of the change.
    const int before = rowCount();
    if (before > 0)
        emitRowsRemoved(ModelIndex::root(), 0, before - 1);
    source_ = catalogue;
    // The base connects the change and row signals to this proxy's
    // handlers and resets the views.
    korr::ModelProxy::setSourceModel(catalogue);
    const int after = rowCount();
    if (after > 0)
        emitRowsInserted(ModelIndex::root(), 0, after - 1);
}

bool UserFolderConfigModel::isExpanded(const ModelIndex& index) const
{
    return index.isValid() && !index.privateData();
}

bool UserFolderConfigModel::expandedState(const ModelIndex& index) const
{
    return !index.privateData();
}

bool UserFolderConfigModel::setExpandedState(const ModelIndex&, bool)
{
    return true;
}

bool UserFolderConfigModel::setData(const ModelIndex& index, const korr::Variant& value, int role)
{
    ViewItemModel* model = source_.get();
    if (!model || role != korr::DisplayRole || !itemAt(index))
        return false;
    return model->setText(mapToSource(index), role, value.toString());
}

void UserFolderConfigModel::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    ViewItemModel* model = source_.get();
    if (!model)
        return;
    // A root parent gives a null entry, which is never inside the user folder, so top-level
    // changes of the catalogue are dropped.
    AbstractViewItem* entry = parent.isRoot() ? nullptr : model->itemAt(parent);
    if (!insideUserFolder(entry))
        return;
    emitRowsInserted(mapFromSource(parent), first, last);
}

void UserFolderConfigModel::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    ViewItemModel* model = source_.get();
    if (!model)
        return;
    AbstractViewItem* entry = parent.isRoot() ? nullptr : model->itemAt(parent);
    if (!insideUserFolder(entry))
        return;
    emitRowsRemoved(mapFromSource(parent), first, last);
}

} // namespace txcore
