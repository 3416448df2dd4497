#pragma once
// What the grid of a definition-item list keeps besides its items: the sort
// order of its rows (`VdfItemSortingPolicy`), the column weights by kind, the
// lock rules, the Tab walk and its stored form ("selection", "objects",
// "column_stretch", "locked"). Without the GUI, so that the grid window and
// the fuzz target share one reader. Main thread only.
//
// Bounds of the stored form (layouts come from anywhere): at most
// kMaxStoredWeights "col" entries are read (further ones skipped); a kind
// outside [0, kMaxColumnKind] is skipped; a weight that is not a finite
// number in (0, kMaxColumnWeight] is skipped, so the kind keeps its default;
// a selection row or column outside [-1, kMaxStoredRow] reads as -1 (none).
//
// Bounds of a pasted or dropped name list (it comes from any program): at
// most kMaxPastedNames names are looked up (the rest ignored) and a name
// longer than kMaxPastedNameLength characters names nothing.
#include "core/foundation/base/String.h"
#include "core/models/model/Model.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace korr {
class Archive;
} // namespace korr

namespace vellora {
class MetaObject;
} // namespace vellora

namespace txcore {

class VdfItemGridModel;

// Orders the rows of an item model by one column: the Name column by the
// names the model keeps (also for rows whose object is missing), any other
// column by its cell text. Rows with an empty text come last in both
// orders; the rest compare case-insensitively.
class VdfItemSortingPolicy : public korr::ModelSortPolicy
{
public:
    explicit VdfItemSortingPolicy(const VdfItemGridModel* model = nullptr) : model_(model) {}
    void setModel(const VdfItemGridModel* model) { model_ = model; }

    void sort(const korr::Model* requester, std::vector<int>& rows, int column,
              korr::ModelSortMode mode) const override;

private:
    const VdfItemGridModel* model_;
};

// The width weight a column kind has until the user changes it: 2.0 for the
// name, 1.8 for the value and the minimum and maximum of kinds 3 and 4, 1.0
// for any other kind.
double defaultColumnWeight(int kind);

constexpr int kMaxColumnKind = 1024;
constexpr double kMaxColumnWeight = 1.0e6;
constexpr std::size_t kMaxStoredWeights = 1024;
constexpr int kMaxStoredRow = 10000000;

// The weights the user gave the column kinds; a kind never stored (or
// stored as nothing usable) has its default.
class ColumnWeights
{
public:
    double weight(int kind) const;
    // Keeps only finite positive weights of kinds in range; false otherwise.
    bool set(int kind, double weight);
    // Every stored kind back to its default.
    void reset();
    const std::map<int, double>& stored() const { return weights_; }
    void clear() { weights_.clear(); }

private:
    std::map<int, double> weights_;
};

// The lock of a list: locked by the user or by its page; a list that may not
// be edited stays locked whatever is asked.
class ItemGridLock
{
public:
    bool isLocked() const { return locked_ || pageLocked_; }
    bool userLocked() const { return locked_; }
    bool isEditable() const { return editable_; }
    // Both answer whether isLocked() changed.
    bool setLocked(bool state);
    bool setPageLocked(bool state);
    void setEditable(bool editable) { editable_ = editable; }
    // The empty row to add items: only unlocked and unsorted.
    bool showsAddRow(bool sorted) const { return !isLocked() && !sorted; }

private:
    bool locked_ = false;
    bool pageLocked_ = false;
    bool editable_ = true;
};

// The cell Tab moves to from (row, column), -1 meaning no current cell:
// forwards, from the name to the next column and from any other column to
// the next row's name; with Shift, from any column but the name one to the
// left and from the name to the previous row's second column. Rows and
// columns are kept inside the grid; no rows: (-1, -1).
std::pair<int, int> tabTarget(int row, int column, bool shift, int rowCount, int columnCount);

// The stored state of a list's grid.
struct ItemGridStoredState
{
    int row = -1;
    int column = -1;
    ColumnWeights weights;
    bool locked = false;
};

constexpr std::size_t kMaxPastedNames = 100000;
constexpr std::size_t kMaxPastedNameLength = 1024;

// The objects a pasted name list adds to a list, in the names' order: each
// name looked up with `find` (names without an object skipped), each object
// once, and with skipExisting none of `listed`.
std::vector<vellora::MetaObject*>
objectsToPaste(const std::vector<korr::String>& names,
               const std::function<vellora::MetaObject*(const korr::String&)>& find,
               const std::vector<vellora::MetaObject*>& listed, bool skipExisting);

// Inserts the objects as new rows at `row` (negative or past the end: at the
// end); the rows there keep what they hold. The number of rows added.
int insertItemRows(VdfItemGridModel& model, const std::vector<vellora::MetaObject*>& objects,
                   int row);

// Writes or reads the state; `items` transfers the items inside "objects"
// (may be empty). Weights are written in fixed notation with 8 decimals.
void serializeItemGridState(korr::Archive& archive, ItemGridStoredState& state,
                            const std::function<void(korr::Archive&)>& items);

} // namespace txcore
