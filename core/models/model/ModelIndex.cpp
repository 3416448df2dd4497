/*
 * Keeps the reference count of a payload right while indexes are constructed, copied and moved,
 * and shifts or compares indexes. Bit 31 of packed_ records that a reference is held, so release
 * depends on it and column comparisons mask it out. A row change that must keep the payload
 * matching goes back through the model's parent and index.
 */
#include "core/models/model/ModelIndex.h"

#include "core/foundation/base/Exception.h"
#include "core/models/model/Model.h"

namespace korr {

ModelIndex::ModelIndex(int row, int column, ModelPrivate* data)
    : row_(row),
      packed_((static_cast<std::uint32_t>(column) & kColumnMask) | (data ? kHoldsReference : 0u)),
      data_(data)
{
    if (data_)
        data_->addRef();
}

ModelIndex::ModelIndex(const ModelIndex& other)
    : row_(other.row_), packed_(other.packed_), data_(other.data_)
{
    if (holdsReference() && data_)
        data_->addRef();
}

ModelIndex::ModelIndex(ModelIndex&& other) noexcept
    : row_(other.row_), packed_(other.packed_), data_(other.data_)
{
    // The source gives up pointer and flag together, so its destructor releases nothing and a move
    // leaves the count unchanged.
    other.data_ = nullptr;
    other.packed_ &= kColumnMask;
}

ModelIndex& ModelIndex::operator=(const ModelIndex& other)
{
    if (this != &other) {
        // The new reference first: `other` may be owned by our payload.
        if (other.holdsReference() && other.data_)
            other.data_->addRef();
        release();
        row_ = other.row_;
        packed_ = other.packed_;
        data_ = other.data_;
    }
    return *this;
}

ModelIndex& ModelIndex::operator=(ModelIndex&& other) noexcept
{
    if (this != &other) {
        ModelPrivate* data = other.data_;
        const std::uint32_t packed = other.packed_;
        other.data_ = nullptr;
        other.packed_ &= kColumnMask;
        release();
        row_ = other.row_;
        packed_ = packed;
        data_ = data;
    }
    return *this;
}

const ModelIndex& ModelIndex::invalid()
{
    static const ModelIndex value;
    return value;
}

const ModelIndex& ModelIndex::root()
{
    static const ModelIndex value;
    return value;
}

void ModelIndex::setRow(int row, const Model* model)
{
    if (row == row_)
        return;
    if (model) {
        *this = model->index(row, column(), model->parent(*this));
        return;
    }
    if (data_)
        throw Exception("ModelIndex::setRow suspicious state");
    row_ = row;
}

bool ModelIndex::offset(const Model& model, int columnDelta, int rowDelta)
{
    const ModelIndex parent = model.parent(*this);
    // The sums are 64-bit and cannot overflow: row 2147483647 plus 1 gives 2147483648 and fails
    // the count check below.
    std::int64_t row = row_;
    std::int64_t column = this->column();
    if (row >= 0)
        row += rowDelta;
    if (column >= 0)
        column += columnDelta;
    // A row of -1 skips the first test and stays -1, so a whole column can still shift sideways.
    if ((row_ >= 0 && row < 0) || (this->column() >= 0 && column < 0))
        return false;
    if (column >= model.columnCount(parent) || row >= model.rowCount(parent))
        return false;
    ModelIndex moved = model.index(static_cast<int>(row), static_cast<int>(column), parent);
    if (!moved.isValid())
        return false;
    *this = std::move(moved);
    return true;
}

bool operator==(const ModelIndex& a, const ModelIndex& b)
{
    // The mask drops bit 31 from the differing bits, so a plain index and one with a payload pass
    // this test when row and column agree; data_ tells them apart below.
    if (a.row_ != b.row_ || ((a.packed_ ^ b.packed_) & ModelIndex::kColumnMask) != 0)
        return false;
    if (a.data_ == b.data_)
        return true;
    if (a.holdsReference() && b.holdsReference() && a.data_ && b.data_)
        return a.data_->equals(b.data_);
    return false;
}

} // namespace korr
