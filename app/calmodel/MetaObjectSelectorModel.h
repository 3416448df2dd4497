#pragma once
// Several object lists strung together for the object selector control: its
// rows are the rows of the first list, then those of the second, and so on.
// Lists are held by guarded pointers; lists that died are skipped. Any change
// of a list resets the whole model. For role 6 a row's text is the object's
// kind name, ": " and the list's text. Main thread only.
#include "app/calmodel/AbstractMetaObjectListModel.h"

#include <vector>

namespace korr {

class MetaObjectSelectorModel : public Model
{
public:
    MetaObjectSelectorModel() = default;
    ~MetaObjectSelectorModel() override;

    // Announces the removal of all rows, takes the lists, announces the new
    // rows, then resets.
    void setLists(std::vector<GuardedPtr<AbstractMetaObjectListModel>> lists);
    const std::vector<GuardedPtr<AbstractMetaObjectListModel>>& lists() const { return lists_; }

    vellora::MetaObject* objectForRow(const ModelIndex& index) const;
    // The row of the object in the first list that has it, or the invalid
    // index.
    ModelIndex rowOf(const vellora::MetaObject* object) const;
    // The same among the lists whose key equals `key` exactly.
    ModelIndex rowOfKeyed(const String& key, const vellora::MetaObject* object) const;

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    String text(const ModelIndex& index, int role) const override;
    int compare(const ModelIndex& a, const ModelIndex& b) const override;

private:
    // The list holding a row and the row within it; null when none.
    AbstractMetaObjectListModel* locate(int row, int& localRow) const;
    ModelIndex find(const String* key, const vellora::MetaObject* object) const;
    void disconnectLists();

    std::vector<GuardedPtr<AbstractMetaObjectListModel>> lists_;
    std::vector<SignalConnectionTemporary> connections_;
};

} // namespace korr
