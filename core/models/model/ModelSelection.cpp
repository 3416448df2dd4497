/*
 * Keeps a list of selected model indexes in the order they were added, with an anchor and a
 * current index, and turns it into text or archive data and back. Ranges are reduced to a
 * rectangle by rectangleOf and then visited cell by cell. Membership tests on long lists use
 * keyCounts_, a cache that is valid only while keysFresh_ is true. Code that takes entries out of
 * indexes_ or alters them in place must therefore call keysChanged, and code that adds one goes
 * through appendIndex.
 */
#include "core/models/model/ModelSelection.h"

#include "core/foundation/archive/Archive.h"

#include "core/foundation/json/JsonTokenReader.h"
#include "core/models/model/Model.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace korr {

ModelSelection::ModelSelection(const ModelIndex& index)
{
    select(index);
}

ModelSelection::ModelSelection(const ModelIndex& a, const ModelIndex& b)
{
    selectRange(a, b);
}

const ModelIndex& ModelSelection::at(int i) const
{
    // The sign is tested before the cast, which would turn -1 into a huge position.
    if (i < 0 || i >= count())
        return ModelIndex::invalid();
    return indexes_[static_cast<std::size_t>(i)];
}

ModelIndex ModelSelection::first() const
{
    return indexes_.empty() ? ModelIndex() : indexes_.front();
}

void ModelSelection::setAnchorAndCurrent(const ModelIndex& anchor, const ModelIndex& current)
{
    anchor_ = anchor;
    current_ = current;
}

std::uint64_t ModelSelection::keyOf(const ModelIndex& index)
{
    // The row fills the upper 32 bits and the column the lower: (2,5) gives 0x0000000200000005.
    // The column is cast to 32 unsigned bits first because the sign extension of -1 would
    // overwrite the row half. The payload is left out, so different nodes can share a key.
    return (std::uint64_t(static_cast<std::uint32_t>(index.row())) << 32) |
           static_cast<std::uint32_t>(index.column());
}

void ModelSelection::keysChanged() const
{
    if (keysFresh_) {
        keysFresh_ = false;
        keyCounts_.clear();
    }
}

bool ModelSelection::containsIndex(const ModelIndex& index) const
{
    // Small selections are walked; larger ones first ask the key counts.
    constexpr std::size_t kWalkLimit = 32;
    if (indexes_.size() > kWalkLimit) {
        if (!keysFresh_) {
            keyCounts_.clear();
            for (const ModelIndex& present : indexes_)
                countKey(present);
            keysFresh_ = true;
        }
        auto it = keyCounts_.find(keyOf(index));
        if (it == keyCounts_.end())
            return false;
        // An index without payload equals only another one without payload at the same row and
        // column, so the plain count settles the answer without a walk.
        if (!index.privateData())
            return it->second.plain > 0;
        // Entries with a payload exist under this key only if all exceeds plain. With all 3 and
        // plain 3 nothing can match; with all 3 and plain 1 the walk below must compare the two
        // payloads.
        if (it->second.all == it->second.plain)
            return false;
    }
    return std::find(indexes_.begin(), indexes_.end(), index) != indexes_.end();
}

void ModelSelection::countKey(const ModelIndex& index) const
{
    KeyCount& count = keyCounts_[keyOf(index)];
    ++count.all;
    if (!index.privateData())
        ++count.plain;
}

void ModelSelection::appendIndex(ModelIndex index)
{
    // Counting comes first because the next statement moves the index away. Stale counts are left
    // alone, since the next rebuild reads the whole list.
    if (keysFresh_)
        countKey(index);
    indexes_.push_back(std::move(index));
}

bool ModelSelection::add(const ModelIndex& index)
{
    if (!index.isValid() || containsIndex(index))
        return false;
    appendIndex(index);
    return true;
}

bool ModelSelection::select(const ModelIndex& index)
{
    // Anchor and current move even if the index is invalid or already present; the result tells
    // only whether the list grew.
    anchor_ = index;
    current_ = index;
    return add(index);
}

bool ModelSelection::remove(const ModelIndex& index)
{
    auto it = std::find(indexes_.begin(), indexes_.end(), index);
    if (it == indexes_.end())
        return false;
    indexes_.erase(it);
    keysChanged();
    return true;
}

void ModelSelection::toggle(const ModelIndex& index)
{
    // A failed remove has just shown that the index is absent, so no second search is made. Anchor
    // and current stay.
    if (!remove(index))
        appendIndex(index);
}

bool ModelSelection::contains(const ModelIndex& index) const
{
    return containsIndex(index);
}

void ModelSelection::merge(const ModelSelection& other)
{
    if (&other == this)
        return; // every index is present already
    // Going through select drops duplicates and leaves anchor and current at the last index of a
    // non-empty other.
    for (const ModelIndex& index : other.indexes_)
        select(index);
}

bool ModelSelection::removeIf(const std::function<bool(const ModelIndex&)>& predicate)
{
    auto it = std::remove_if(indexes_.begin(), indexes_.end(), predicate);
    if (it == indexes_.end())
        return false;
    indexes_.erase(it, indexes_.end());
    keysChanged();
    return true;
}

void ModelSelection::clear()
{
    indexes_.clear();
    keysChanged();
    anchor_ = ModelIndex();
    current_ = ModelIndex();
}

void ModelSelection::swap(ModelSelection& other) noexcept
{
    indexes_.swap(other.indexes_);
    keyCounts_.swap(other.keyCounts_);
    std::swap(keysFresh_, other.keysFresh_);
    std::swap(anchor_, other.anchor_);
    std::swap(current_, other.current_);
}

namespace {

struct Rectangle
{
    bool wholeColumns = false; // the smaller row is -1
    std::int64_t firstRow = 0, lastRow = -1;
    std::int64_t firstColumn = 0, lastColumn = -1; // firstColumn -1: whole rows
};

// The corners may come in any order: (2,5) and (4,3) give rows 2 to 4 and columns 3 to 5. If the
// smaller row is -1 and a names a column, the range is whole columns: (-1,3) with (5,-1) gives
// columns 0 to 3. If a names no column in that case, the default bounds remain, which are empty.
Rectangle rectangleOf(const ModelIndex& a, const ModelIndex& b)
{
    Rectangle r;
    const std::int64_t minRow = std::min(a.row(), b.row());
    const std::int64_t minColumn = std::min(a.column(), b.column());
    const std::int64_t maxColumn = std::max(a.column(), b.column());
    if (minRow != -1) {
        r.firstRow = minRow;
        r.lastRow = std::max(a.row(), b.row());
        // A column of -1 at either corner turns the range into whole rows, held as the single
        // column -1: (2,-1) with (4,3) covers three indexes, not fifteen.
        r.firstColumn = minColumn == -1 ? -1 : minColumn;
        r.lastColumn = minColumn == -1 ? -1 : maxColumn;
    } else if (a.column() != -1) {
        // Whole columns; (-1, -1) would be the invalid index, so a column
        // range that includes -1 starts at 0.
        r.wholeColumns = true;
        r.firstRow = r.lastRow = -1;
        r.firstColumn = std::max<std::int64_t>(minColumn, 0);
        r.lastColumn = maxColumn;
    }
    return r;
}

std::uint64_t rectangleCount(const Rectangle& r)
{
    if (r.lastRow < r.firstRow || r.lastColumn < r.firstColumn)
        return 0;
    // The largest case, 2^32 rows by 2^31 columns, is 2^63 and still fits the unsigned result.
    // Rows 2 to 4 by columns 3 to 5 give 9.
    return static_cast<std::uint64_t>(r.lastRow - r.firstRow + 1) *
           static_cast<std::uint64_t>(r.lastColumn - r.firstColumn + 1);
}

template <class Visit>
void forEachCell(const Rectangle& r, Visit visit)
{
    // The counters are 64-bit so that they can step past a last row of 2147483647, where an int
    // would overflow.
    for (std::int64_t row = r.firstRow; row <= r.lastRow; ++row)
        for (std::int64_t column = r.firstColumn; column <= r.lastColumn; ++column)
            visit(static_cast<int>(row), static_cast<int>(column));
}

} // namespace

bool ModelSelection::selectRange(const ModelIndex& a, const ModelIndex& b)
{
    bool added = false;
    // The indexes made here carry no payload. Anchor and current are set to a and b as given, even
    // when no cell is new.
    forEachCell(rectangleOf(a, b), [&](int row, int column) {
        ModelIndex index(row, column);
        if (!index.isValid() || containsIndex(index))
            return;
        appendIndex(std::move(index));
        added = true;
    });
    anchor_ = a;
    current_ = b;
    return added;
}

bool ModelSelection::selectRange(const ModelIndex& a, const ModelIndex& b, const Model* model)
{
    if (!model)
        return selectRange(a, b);
    bool added = false;
    forEachCell(rectangleOf(a, b), [&](int row, int column) {
        // Only top-level cells are asked for, and add refuses an invalid answer. With |= the call
        // is made for each cell, whereas || would stop calling add after the first success.
        added |= add(model->index(row, column, ModelIndex::root()));
    });
    anchor_ = a;
    current_ = b;
    return added;
}

bool ModelSelection::deselectRange(const ModelIndex& a, const ModelIndex& b, const Model* model)
{
    bool removed = false;
    // Cells must be built with the same model, or lack of one, as when they were selected, since
    // an index with a payload never equals one without. Anchor and current stay.
    forEachCell(rectangleOf(a, b), [&](int row, int column) {
        removed |=
            remove(model ? model->index(row, column, ModelIndex::root()) : ModelIndex(row, column));
    });
    return removed;
}

bool ModelSelection::shift(const Model& model, int columnDelta, int rowDelta)
{
    // Working on a copy makes the shift all or nothing: in a model of 10 rows, moving rows 2 and 9
    // down by 1 fails for row 9 and leaves both in place.
    Container moved = indexes_;
    for (ModelIndex& index : moved)
        if (!index.offset(model, columnDelta, rowDelta))
            return false;
    indexes_.swap(moved);
    keysChanged();
    // Anchor and current follow where they can; an invalid one stays invalid.
    anchor_.offset(model, columnDelta, rowDelta);
    current_.offset(model, columnDelta, rowDelta);
    return true;
}

void ModelSelection::rows(std::vector<int>& out) const
{
    bool any = false;
    int last = 0;
    for (const ModelIndex& index : indexes_) {
        const int row = index.row();
        // Only direct repeats are skipped: rows 4, 4, 7, 4 give 4, 7, 4. The flag any is needed
        // because last starts at 0, itself a real row.
        if (row < 0 || (any && row == last))
            continue;
        out.push_back(row);
        last = row;
        any = true;
    }
}

std::vector<int> ModelSelection::sortedRows() const
{
    std::vector<int> out;
    rows(out);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void ModelSelection::toWholeRows()
{
    // A column header has row -1 and would turn into (-1,-1), the invalid index, once its column
    // is replaced, so it is taken out first.
    removeIf([](const ModelIndex& index) { return index.row() == -1; });
    for (ModelIndex& index : indexes_)
        index.setColumn(-1);
    // Needed even after removeIf, which resets the counts only when it removed something, while
    // the columns change regardless.
    keysChanged();
    anchor_.setColumn(-1);
    current_.setColumn(-1);
}

void ModelSelection::toWholeColumns()
{
    removeIf([](const ModelIndex& index) { return index.column() == -1; });
    // Built anew because setRow without a model throws for an index that has a payload. The loop
    // below does use setRow, so it requires entries without payload unless their row is already
    // -1.
    anchor_ = ModelIndex(-1, anchor_.column(), anchor_.privateData());
    current_ = ModelIndex(-1, current_.column(), current_.privateData());
    for (ModelIndex& index : indexes_)
        index.setRow(-1);
    keysChanged();
}

bool operator==(const ModelSelection& a, const ModelSelection& b)
{
    // Order counts: the same cells picked in another order compare unequal. Anchor and current are
    // ignored.
    return a.indexes_ == b.indexes_;
}

// ---------------------------------------------------------------------------
// Text form
// ---------------------------------------------------------------------------

namespace {

void appendPair(std::string& out, const ModelIndex& index)
{
    out += '[';
    out += std::to_string(index.row());
    out += ',';
    out += std::to_string(index.column());
    out += ']';
}

void appendPath(std::string& out, const Model* model, const ModelIndex& index)
{
    // The chain from the top-level ancestor down to the index.
    std::vector<ModelIndex> chain{index};
    if (model) {
        // Climbs until the model answers the root; the chain is then written backwards, so cell
        // (0,3) under (2,0) becomes [[2,0],[0,3]]. Without a model only [[0,3]] is written.
        for (ModelIndex parent = model->parent(index); parent.isValid();
             parent = model->parent(parent))
            chain.push_back(parent);
    }
    out += '[';
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            out += ',';
        appendPair(out, *it);
    }
    out += ']';
}

// An optional '-' and decimal digits, nothing else; false beyond 64 bits.
bool parseDecimal(const String& text, std::int64_t& value)
{
    const wchar_t* p = text.wc_str();
    const std::size_t n = text.length();
    std::size_t i = (n > 0 && p[0] == L'-') ? 1 : 0;
    if (i == n)
        return false;
    std::int64_t v = 0;
    for (; i < n; ++i) {
        // The limit is tested before multiplying, so that v times 10 plus a digit of up to 9 still
        // fits in 64 bits.
        if (p[i] < L'0' || p[i] > L'9' || v > (std::numeric_limits<std::int64_t>::max() - 9) / 10)
            return false;
        v = v * 10 + (p[i] - L'0');
    }
    value = p[0] == L'-' ? -v : v;
    return true;
}

class SelectionTextReader
{
public:
    SelectionTextReader(const Model* model, const String& text) : model_(model), reader_(text) {}

    bool read(ModelSelection& selection)
    {
        if (reader_.accept(JsonTokenReader::ObjectBegin)) {
            while (!reader_.error() && reader_.kind() != JsonTokenReader::ObjectEnd) {
                const String key = reader_.text();
                if (!reader_.expect(JsonTokenReader::MemberKey))
                    break;
                if (key == "range")
                    readRange(selection);
                else if (key == "indices")
                    readIndices(selection);
                else
                    reader_.skipValue();
            }
            reader_.expect(JsonTokenReader::ObjectEnd);
        } else if (reader_.kind() == JsonTokenReader::ArrayBegin) {
            readIndices(selection);
        } else {
            reader_.expect(JsonTokenReader::ObjectBegin);
        }
        if (!reader_.error() && reader_.kind() != JsonTokenReader::End)
            rejectToken(); // trailing text
        return !reader_.error();
    }

    const JsonTokenReader& reader() const { return reader_; }
    const char* ownError() const { return ownError_; }

private:
    // Records an error at the current token: expect(End) never succeeds.
    void rejectToken(const char* message = nullptr)
    {
        // Only the first error may set its own message; line and column still come from reader_.
        if (!reader_.error() && message)
            ownError_ = message;
        reader_.expect(JsonTokenReader::End);
    }

    void readRange(ModelSelection& selection)
    {
        if (!reader_.expect(JsonTokenReader::ArrayBegin))
            return;
        const ModelIndex a = readPath();
        const ModelIndex b = readPath();
        if (reader_.error())
            return;
        if (reader_.kind() != JsonTokenReader::ArrayEnd) {
            rejectToken();
            return;
        }
        // The size is tested before any cell is made, since a few characters can ask for a great
        // many: (0,0) to (2000000000,9) is 20000000010 cells. The closing bracket is still the
        // current token, so the error is recorded there.
        if (rectangleCount(rectangleOf(a, b)) > ModelSelection::kMaxTextRangeCount) {
            rejectToken("selection range too large");
            return;
        }
        reader_.expect(JsonTokenReader::ArrayEnd);
        selection.selectRange(a, b);
    }

    void readIndices(ModelSelection& selection)
    {
        if (!reader_.expect(JsonTokenReader::ArrayBegin))
            return;
        while (!reader_.error() && reader_.kind() != JsonTokenReader::ArrayEnd) {
            ModelIndex index = readPath();
            // Besides adding the index, select moves anchor and current, so after a non-empty list
            // both equal the last path read.
            if (!reader_.error())
                selection.select(index);
        }
        reader_.expect(JsonTokenReader::ArrayEnd);
    }

    // "[" pairs "]" or a single pair.
    ModelIndex readPath()
    {
        if (!reader_.expect(JsonTokenReader::ArrayBegin))
            return {};
        // One bracket starts a bare pair such as [3,2]; two start a path, in which each pair is
        // looked up under the one before it. Without a model the parents are read but only the
        // last pair forms the index.
        if (reader_.kind() != JsonTokenReader::ArrayBegin)
            return readPairRest(ModelIndex::root());
        ModelIndex index = ModelIndex::root();
        while (!reader_.error() && reader_.kind() == JsonTokenReader::ArrayBegin) {
            reader_.accept(JsonTokenReader::ArrayBegin);
            index = readPairRest(index);
        }
        reader_.expect(JsonTokenReader::ArrayEnd);
        return index;
    }

    // The rest of a pair after its "[": row [, column] "]".
    ModelIndex readPairRest(const ModelIndex& parent)
    {
        int row = 0;
        int column = -1;
        if (!readNumber(row, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
            return {};
        // The column may be left out: [4] gives (4,-1), the whole row 4. A given one is held to
        // the 31-bit range, beyond which ModelIndex would wrap it.
        if (reader_.kind() == JsonTokenReader::Scalar &&
            !readNumber(column, ModelIndex::kMinColumn, ModelIndex::kMaxColumn))
            return {};
        if (!reader_.expect(JsonTokenReader::ArrayEnd))
            return {};
        return model_ ? model_->index(row, column, parent) : ModelIndex(row, column);
    }

    bool readNumber(int& value, std::int64_t min, std::int64_t max)
    {
        if (reader_.kind() != JsonTokenReader::Scalar)
            return reader_.expect(JsonTokenReader::Scalar);
        std::int64_t number = 0;
        if (!parseDecimal(reader_.text(), number) || number < min || number > max) {
            rejectToken("expect: integer");
            return false;
        }
        value = static_cast<int>(number);
        return reader_.accept(JsonTokenReader::Scalar);
    }

    const Model* model_;
    JsonTokenReader reader_;
    const char* ownError_ = nullptr;
};

} // namespace

std::string ModelSelection::toText(const Model* model) const
{
    std::string out = "{";
    const bool range = hasRange();
    if (range) {
        out += "\"range\":[";
        appendPath(out, model, anchor_);
        out += ',';
        appendPath(out, model, current_);
        out += ']';
    }
    if (!indexes_.empty()) {
        if (range)
            out += ',';
        out += "\"indices\":[";
        bool firstPath = true;
        for (const ModelIndex& index : indexes_) {
            if (!firstPath)
                out += ',';
            firstPath = false;
            appendPath(out, model, index);
        }
        out += ']';
    }
    out += '}';
    return out;
}

ModelSelectionTextResult ModelSelection::fromText(const Model* model, const String& text)
{
    clear();
    SelectionTextReader reader(model, text);
    ModelSelectionTextResult result;
    if (reader.read(*this))
        return result;
    // Indexes read before the error are already in the selection, so a failed read ends with an
    // empty one.
    clear();
    result.ok = false;
    result.line = reader.reader().errorLine();
    result.column = reader.reader().errorColumn();
    result.errorText = reader.ownError() ? String(reader.ownError())
                                         : String::fromUtf8(reader.reader().errorText());
    return result;
}

void ModelSelection::serialize(Archive& archive)
{
    // One function serves both directions, which keeps the order row, then column. Payloads are
    // not stored, so loaded indexes have none.
    auto transferIndex = [&archive](ModelIndex& index) {
        std::int32_t row = index.row();
        std::int32_t column = index.column();
        transfer(archive, row);
        transfer(archive, column);
        if (archive.loading())
            index = ModelIndex(row, column);
    };
    std::int32_t n = count();
    transfer(archive, n);
    if (archive.loading()) {
        indexes_.clear();
        keysChanged();
        // The count comes from outside: indexes are read one at a time, so a
        // count larger than the data ends in the archive's read error rather
        // than in a huge allocation.
        for (std::int32_t i = 0; i < n; ++i) {
            ModelIndex index;
            transferIndex(index);
            // Uses add rather than select because anchor and current follow in the data. Invalid
            // and repeated indexes are skipped, so fewer than n may remain; a negative n loads
            // none.
            add(index);
        }
    } else {
        for (ModelIndex& index : indexes_)
            transferIndex(index);
    }
    transferIndex(anchor_);
    transferIndex(current_);
}

} // namespace korr
