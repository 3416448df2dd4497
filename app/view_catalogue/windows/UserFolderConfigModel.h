#pragma once
// txcore::UserFolderConfigModel: the tree of the user folder editor. It
// presents a view catalogue (ViewItemModel) with the catalogue's user folder
// ("User") as its single top-level row and, below it, the catalogue's own
// entries, where only folder entries (isUserFolder) show children: the
// entries that stand for objects never expand here.
//
// Indexes: the top row carries no entry (row 0, no payload); every index
// below it is the catalogue's own index (its node is the parent entry), so
// selections map into the catalogue unchanged. Row changes of the catalogue
// are passed on only when they happen inside the user folder. Without a
// source, or without a user folder, the model has no rows.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/proxies/ModelProxy.h"

namespace txcore {

class AbstractViewItem;
class ViewItemModel;

class UserFolderConfigModel : public korr::ModelProxy
{
public:
    UserFolderConfigModel() = default;

    // The catalogue shown, or null.
    ViewItemModel* catalogue() const;
    // The entry an index of this model stands for: the user folder for the
    // top row, else the catalogue's entry; null for the root and for
    // indexes the catalogue does not hold.
    AbstractViewItem* itemAt(const korr::ModelIndex& index) const;

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    bool hasChildren(const korr::ModelIndex& index) const override;
    bool canExpand(const korr::ModelIndex& index) const override;
    korr::ModelIndex
    index(int row, int column,
          const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::ModelIndex parent(const korr::ModelIndex& index) const override;
    korr::ModelIndex mapToSource(const korr::ModelIndex& index) const override;
    korr::ModelIndex mapFromSource(const korr::ModelIndex& index) const override;
    korr::Model* sourceModel() const override;
    // Takes only a ViewItemModel (anything else detaches).
    void setSourceModel(korr::Model* model) override;
    // The top row starts open, every folder below it closed; expansion is
    // this view's own and is not written into the catalogue's entries.
    bool isExpanded(const korr::ModelIndex& index) const override;
    bool expandedState(const korr::ModelIndex& index) const override;
    bool setExpandedState(const korr::ModelIndex& index, bool expanded) override;
    // A new display text is the entry's new name, through the catalogue
    // (which takes it only from entries the user may rename).
    bool setData(const korr::ModelIndex& index, const korr::Variant& value, int role) override;

protected:
    void onSourceRowsInserted(const korr::ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const korr::ModelIndex& parent, int first, int last) override;

private:
    AbstractViewItem* userFolder() const;
    // The entry is the user folder or lies below it.
    bool insideUserFolder(const AbstractViewItem* entry) const;

    korr::GuardedPtr<ViewItemModel> source_;
};

// The catalogue index of an entry: {row in its parent, column, node: the
// parent}; the invalid index for an entry without parent (the root).
korr::ModelIndex catalogueIndexOf(const AbstractViewItem* entry, int column = 0);

} // namespace txcore
