#pragma once
// Addresses of cells in an item model.
//
// A ModelIndex names a cell by row and column under a parent, and may carry a
// model-specific payload (ModelPrivate) that identifies the row's node, for
// example the parent node of a tree model. Flat models give indexes without
// a payload, so copying them costs no atomic operation.
//
// Row -1 names no row (a column header, or a whole column); column -1 names
// no column (a whole row). The index {-1, -1, no payload} is the invalid
// index; the same value serves as the root, the parent of top-level rows.
#include "core/foundation/base/GuardedObject.h"

#include <cstdint>

namespace korr {

class Model;

// The payload of model nodes, shared by the indexes that address them.
class ModelPrivate : public RCObject
{
public:
    // Whether two payloads denote the same node. Indexes that hold different
    // payload objects compare equal when this answers true. The default is
    // identity.
    virtual bool equals(const ModelPrivate* other) const { return other == this; }

protected:
    ModelPrivate() = default;
    ModelPrivate(const ModelPrivate& other) : RCObject(other) {}
    ~ModelPrivate() override = default;
};

class ModelIndex
{
public:
    // The column is kept in 31 bits: -2^30 to 2^30 - 1.
    static constexpr int kMinColumn = -(1 << 30);
    static constexpr int kMaxColumn = (1 << 30) - 1;

    // The invalid index.
    ModelIndex() : row_(-1), packed_(kColumnMask) {}
    // Takes one reference on `data` when it is not null. A column outside the
    // 31-bit range wraps (0x7FFFFFFF reads back as -1).
    ModelIndex(int row, int column, ModelPrivate* data = nullptr);
    ModelIndex(const ModelIndex& other);
    // Leaves `other` without payload (its row and column stay).
    ModelIndex(ModelIndex&& other) noexcept;
    ModelIndex& operator=(const ModelIndex& other);
    ModelIndex& operator=(ModelIndex&& other) noexcept;
    ~ModelIndex() { release(); }

    // The two constant instances of the invalid value: one returned as the
    // invalid result, one passed as the parent of top-level rows.
    static const ModelIndex& invalid();
    static const ModelIndex& root();

    int row() const { return row_; }
    // The 31 stored bits, sign-extended.
    int column() const { return static_cast<std::int32_t>(packed_ << 1) >> 1; }
    ModelPrivate* privateData() const { return data_; }
    bool holdsReference() const { return (packed_ & kHoldsReference) != 0; }

    // Whether this is not the invalid index (row -1, column -1, no payload).
    bool isValid() const
    {
        return row_ != -1 || (packed_ & kColumnMask) != kColumnMask || data_ != nullptr;
    }
    bool isRoot() const { return !isValid(); }

    // Moves the index to another row. Without change when the row is the same.
    // With a model the index becomes model->index(row, column, parent). Without
    // one only the row is replaced; an index with a payload then throws
    // korr::Exception "ModelIndex::setRow suspicious state", since its payload
    // would no longer match the row.
    void setRow(int row, const Model* model = nullptr);
    // Replaces the column, keeping row and payload (whole-row conversions).
    void setColumn(int column)
    {
        packed_ = (packed_ & kHoldsReference) | (static_cast<std::uint32_t>(column) & kColumnMask);
    }

    // Adds the deltas to a row and a column that are not negative (a negative
    // row or column means a whole column or row and is kept), then rebuilds the
    // index through the model under its parent. Fails, leaving the index
    // unchanged, when a value would become negative or would not lie below
    // the parent's row or column count, or when the model answers the invalid
    // index.
    bool offset(const Model& model, int columnDelta, int rowDelta);

    // Equal rows and columns, and then the same payload, or two payloads
    // (both held) that declare themselves equal.
    friend bool operator==(const ModelIndex& a, const ModelIndex& b);
    friend bool operator!=(const ModelIndex& a, const ModelIndex& b) { return !(a == b); }

private:
    static constexpr std::uint32_t kColumnMask = 0x7FFFFFFFu;
    static constexpr std::uint32_t kHoldsReference = 0x80000000u;

    void release()
    {
        if (holdsReference() && data_)
            data_->release();
    }

    std::int32_t row_;
    // The column in bits 0..30, whether the payload reference is held in bit 31.
    std::uint32_t packed_;
    ModelPrivate* data_ = nullptr;
};

} // namespace korr
