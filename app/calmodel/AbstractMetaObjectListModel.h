#pragma once
// The one-column list of calibration objects that every picker of objects by
// name shows: object number i of some source becomes a row. The list starts
// with an empty "none" row that stands for "no object" (on after
// construction); hidden objects are left out; rows are in source order
// (sorting belongs to proxies and views).
//
// The row tables (source index to row, row to source index) are built on
// first use, and again whenever they are empty: a subclass whose source
// changes empties them with invalidateRows(). Rows show the object's display
// name; compare orders by display name ignoring case, rows without an object
// by address (first). Lists are reference counted and guarded; main thread
// only.
#include "core/models/model/Model.h"

#include <vector>

namespace vellora {
class MetaObject;
}

namespace korr {

class AbstractMetaObjectListModel : public Model
{
public:
    AbstractMetaObjectListModel() = default;

    // The object at a source index, null when there is none.
    virtual vellora::MetaObject* objectAt(int index) const = 0;
    virtual int objectCount() const = 0;
    // The source index of the object of that name, or -1.
    virtual int indexOfName(const String& name) const = 0;
    // The source index of the object, or -1.
    virtual int indexOf(const vellora::MetaObject* object) const = 0;

    // The row of the object, or the invalid index.
    ModelIndex rowOf(const vellora::MetaObject* object) const;
    // The object of a row, or null (the none row, a skipped object).
    vellora::MetaObject* objectForRow(const ModelIndex& index) const;

    const String& title() const { return title_; }
    void setTitle(const String& title) { title_ = title; }
    // Names the kind of objects the list holds, for selectors that route
    // objects of a known kind to their list.
    const String& key() const { return key_; }
    void setKey(const String& key) { key_ = key; }
    bool hasNoneRow() const { return noneRow_; }
    void setNoneRow(bool on) { noneRow_ = on; }

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    String text(const ModelIndex& index, int role) const override;
    ModelFlags flags(const ModelIndex& index) const override;
    int compare(const ModelIndex& a, const ModelIndex& b) const override;

protected:
    // Empties the row tables, so that the next access rebuilds them.
    void invalidateRows();

private:
    void ensureRows() const;
    // The source index of a model row, or -1.
    int sourceIndexOfRow(int row) const;

    bool noneRow_ = true;
    String title_;
    String key_;
    mutable std::vector<int> rowOfSource_;
    mutable std::vector<int> sourceOfRow_;
};

// Orders two objects' display names ignoring case; objects that are missing
// order by address (null first).
int compareObjectNames(vellora::MetaObject* a, vellora::MetaObject* b);

} // namespace korr
