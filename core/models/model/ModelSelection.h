#pragma once
// A set of model indexes in insertion order, with the anchor of the last range
// selection and the last selected index (the current one).
//
// Selections travel through the model interface (changed signals, removal and
// moving of rows) and are mapped index by index through stacks of proxies.
// Their text form is kept in settings and on the clipboard:
//
//   {"range":[[[2,1]],[[0,3]]],"indices":[[[2,0]],[[4,0],[1,3]]]}
//
// "range" holds the paths of the anchor and the current index (written only
// when both are valid), "indices" the path of every index (written only when
// there is one). A path lists the [row,column] pairs from the top-level
// ancestor down to the index itself. No spaces are written.
#include "core/foundation/base/String.h"
#include "core/models/model/ModelIndex.h"

#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace korr {

class Model;

// What fromText reports.
struct ModelSelectionTextResult
{
    bool ok = true;
    // Line and column (from 1) of the error, as the JSON token reader gives them.
    int line = 0;
    int column = 0;
    String errorText;
};

class Archive;

class ModelSelection
{
public:
    using Container = std::deque<ModelIndex>;
    using const_iterator = Container::const_iterator;

    // The largest rectangle that fromText applies from a "range" member; a
    // larger one is refused as an error rather than allocated.
    static constexpr std::uint64_t kMaxTextRangeCount = 1u << 16;

    ModelSelection() = default;
    // As select(index) on an empty selection.
    explicit ModelSelection(const ModelIndex& index);
    // As selectRange(a, b) on an empty selection.
    ModelSelection(const ModelIndex& a, const ModelIndex& b);

    int count() const { return static_cast<int>(indexes_.size()); }
    bool isEmpty() const { return indexes_.empty(); }
    // The i-th index; the invalid index when i is out of range.
    const ModelIndex& at(int i) const;
    // A copy of the first index, or the invalid index.
    ModelIndex first() const;
    const Container& indexes() const { return indexes_; }
    const_iterator begin() const { return indexes_.begin(); }
    const_iterator end() const { return indexes_.end(); }

    const ModelIndex& anchor() const { return anchor_; }
    const ModelIndex& current() const { return current_; }
    void setAnchorAndCurrent(const ModelIndex& anchor, const ModelIndex& current);
    // Anchor and current are both valid.
    bool hasRange() const { return anchor_.isValid() && current_.isValid(); }

    // Appends the index unless it is invalid or already present.
    bool add(const ModelIndex& index);
    // Makes the index anchor and current, then adds it.
    bool select(const ModelIndex& index);
    // Removes the first equal index.
    bool remove(const ModelIndex& index);
    // Removes the index when present, else appends it.
    void toggle(const ModelIndex& index);
    bool contains(const ModelIndex& index) const;
    // Selects each index of `other` in its order.
    void merge(const ModelSelection& other);
    // Removes every index the predicate accepts, keeping the order of the rest.
    bool removeIf(const std::function<bool(const ModelIndex&)>& predicate);
    void clear();
    void swap(ModelSelection& other) noexcept;

    // Adds the rectangle between the corners `a` and `b`: for each row from
    // the smaller to the larger, the whole row (column -1) when the smaller
    // column is -1, else every cell of the column range. When the smaller row
    // is -1, whole columns from the smaller to the larger column instead. Then
    // anchor = a and current = b. Answers whether anything was added.
    bool selectRange(const ModelIndex& a, const ModelIndex& b);
    // The same, with each index built as model->index(row, column, root).
    bool selectRange(const ModelIndex& a, const ModelIndex& b, const Model* model);
    // Removes the indexes of the same rectangle, built through the model.
    bool deselectRange(const ModelIndex& a, const ModelIndex& b, const Model* model);
    // Offsets every index, then anchor and current (ModelIndex::offset). When
    // any index fails nothing changes and the answer is false.
    bool shift(const Model& model, int columnDelta, int rowDelta);

    // Appends the row of each index whose row is not negative, skipping a row
    // equal to the one appended just before.
    void rows(std::vector<int>& out) const;
    // The rows of the indexes, ascending, without duplicates.
    std::vector<int> sortedRows() const;

    // Drops whole-column indexes and turns the rest (and anchor and current)
    // into whole-row indexes. Indexes of one row then become equal; all stay.
    void toWholeRows();
    // Drops whole-row indexes and turns the rest into whole-column indexes;
    // an index with a payload and another row throws as setRow does.
    void toWholeColumns();

    // The text form (see the top of this header). The model finds the parents
    // of the indexes; without one every index is written as top-level.
    std::string toText(const Model* model) const;
    // Replaces the selection by the one the text describes. Accepts the object
    // that toText writes (other members are skipped) or a bare array of paths;
    // a path may also be a single [row,column] pair, and a pair's column may
    // be left out (-1). The indexes are built through the model under the
    // index of the previous pair, or as plain indexes without a model. On an
    // error the selection is left empty.
    ModelSelectionTextResult fromText(const Model* model, const String& text);

    // The archive form: the count, each index's row and column, then the
    // anchor's and the current's. Reading replaces the selection, adding each
    // index by the add rules (indexes without a model).
    void serialize(Archive& archive);

    // Equal counts and equal indexes position by position; anchor and current
    // are not compared.
    friend bool operator==(const ModelSelection& a, const ModelSelection& b);
    friend bool operator!=(const ModelSelection& a, const ModelSelection& b) { return !(a == b); }

private:
    template <class Make>
    bool addRectangle(const ModelIndex& a, const ModelIndex& b, Make make);

    // Equal indexes share row and column, and an index without a payload
    // equals only indexes without one: counts of the (row, column) keys
    // present, all and payload-free, answer "is it there?" without a walk
    // except for payload indexes whose key is taken. Built on demand for
    // larger selections and dropped by any change other than an append.
    struct KeyCount
    {
        std::uint32_t all = 0;
        std::uint32_t plain = 0;
    };
    static std::uint64_t keyOf(const ModelIndex& index);
    bool containsIndex(const ModelIndex& index) const;
    void countKey(const ModelIndex& index) const;
    void appendIndex(ModelIndex index);
    void keysChanged() const;

    Container indexes_;
    ModelIndex anchor_;
    ModelIndex current_;
    mutable std::unordered_map<std::uint64_t, KeyCount> keyCounts_;
    mutable bool keysFresh_ = false;
};

} // namespace korr
