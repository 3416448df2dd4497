/*
 * Orders rows, adds objects to a list, moves the current cell and transfers the grid's stored
 * state. The object list objectsToPaste returns has the form insertItemRows takes. Loading checks
 * a stored weight's syntax in parseWeight and its range in ColumnWeights::set, so the map holds
 * only usable weights, and weight() supplies the defaults of the other kinds. The lock has two
 * independent reasons to be closed, and its setters report only a change of the combined result.
 */
#include "app/workspace/grids/VdfItemGridState.h"

#include "app/workspace/grids/VdfItemGridModel.h"
#include "core/foundation/archive/Archive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace txcore {

using korr::ModelSortMode;
using korr::String;

// Builds one lower-cased key per row, sorts the row and key pairs and writes the row numbers back,
// so `rows` keeps its contents and only their order changes. Without a model, or in a mode other
// than the two directions, the order stays as it came.
void VdfItemSortingPolicy::sort(const korr::Model*, std::vector<int>& rows, int column,
                                ModelSortMode mode) const
{
    if (!model_ || (mode != ModelSortMode::Ascending && mode != ModelSortMode::Descending))
        return;
    const bool nameColumn = model_->columnKind(column) == 0;
    std::vector<std::pair<int, String>> keyed;
    keyed.reserve(rows.size());
    for (int row : rows) {
        String text;
        if (nameColumn)
            text = row >= 0 && row < model_->itemCount() ? model_->itemName(row) : String();
        else
            text = model_->text(model_->index(row, column), 5);
        keyed.emplace_back(row, text.lower());
    }
    const bool ascending = mode == ModelSortMode::Ascending;
    // Empty keys are decided before the direction, so they come last either way: "b", "", "A"
    // becomes "A", "b", "" ascending and "b", "A", "" descending. Two empty keys must give false,
    // as std::sort needs a strict ordering.
    std::sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        if (a.second.empty())
            return false;
        if (b.second.empty())
            return true;
        return ascending ? a.second < b.second : b.second < a.second;
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = keyed[i].first;
}

std::vector<vellora::MetaObject*>
objectsToPaste(const std::vector<String>& names,
               const std::function<vellora::MetaObject*(const String&)>& find,
               const std::vector<vellora::MetaObject*>& listed, bool skipExisting)
{
    // One set does both jobs: it starts with the listed objects when those are to be skipped, and
    // each accepted object joins it, so two names finding the same object add it once.
    std::set<vellora::MetaObject*> skipped;
    if (skipExisting)
        skipped.insert(listed.begin(), listed.end());
    std::vector<vellora::MetaObject*> objects;
    const std::size_t count = std::min(names.size(), kMaxPastedNames);
    for (std::size_t i = 0; i < count; ++i) {
        const String& name = names[i];
        if (name.empty() || name.length() > kMaxPastedNameLength)
            continue;
        vellora::MetaObject* object = find ? find(name) : nullptr;
        if (object && skipped.insert(object).second)
            objects.push_back(object);
    }
    return objects;
}

int insertItemRows(VdfItemGridModel& model, const std::vector<vellora::MetaObject*>& objects,
                   int row)
{
    if (objects.empty())
        return 0;
    const int before = model.itemCount();
    // With 5 items, row 2 first gets empty rows that setItems then fills; rows -1, 5 and 9 all
    // become 5, where no row has to move and setItems alone is called.
    const int at = row < 0 || row > before ? before : row;
    if (at < before && !model.insertItems(at, static_cast<int>(objects.size())))
        return 0;
    model.setItems(objects, at);
    return model.itemCount() - before;
}

double defaultColumnWeight(int kind)
{
    if (kind == 0)
        return 2.0;
    if (kind == 1 || kind == 3 || kind == 4)
        return 1.8;
    return 1.0;
}

double ColumnWeights::weight(int kind) const
{
    const auto it = weights_.find(kind);
    return it != weights_.end() && it->second > 0 ? it->second : defaultColumnWeight(kind);
}

bool ColumnWeights::set(int kind, double weight)
{
    if (kind < 0 || kind > kMaxColumnKind || !std::isfinite(weight) || weight <= 0 ||
        weight > kMaxColumnWeight)
        return false;
    weights_[kind] = weight;
    return true;
}

void ColumnWeights::reset()
{
    // The kinds stay in the map with their default weights, so stored() still lists them; only
    // clear() empties it.
    for (auto& [kind, weight] : weights_)
        weight = defaultColumnWeight(kind);
}

bool ItemGridLock::setLocked(bool state)
{
    const bool before = isLocked();
    // On a list that is not editable, even a request to unlock sets the user lock.
    locked_ = editable_ ? state : true;
    return isLocked() != before;
}

bool ItemGridLock::setPageLocked(bool state)
{
    const bool before = isLocked();
    pageLocked_ = state;
    return isLocked() != before;
}

std::pair<int, int> tabTarget(int row, int column, bool shift, int rowCount, int columnCount)
{
    if (rowCount <= 0 || columnCount <= 0)
        return {-1, -1};
    if (row < 0 || column < 0)
        return {0, 0};
    const int lastColumn = columnCount - 1;
    auto clampRow = [rowCount](int r) { return std::clamp(r, 0, rowCount - 1); };
    if (!shift) {
        // (2, 0) goes to (2, 1), while (2, 1) and (2, 4) go to (3, 0). A single column has no
        // second cell, so Tab moves straight down. In the last row the clamp keeps the row, and
        // Tab returns to its name.
        if (column == 0 && lastColumn > 0)
            return {clampRow(row), 1};
        return {clampRow(row + 1), 0};
    }
    if (column > 0)
        return {clampRow(row), std::min(column - 1, lastColumn)};
    // (3, 0) goes to (2, 1); in row 0 the clamp gives (0, 1), and with one column the column stays
    // 0.
    return {clampRow(row - 1), std::min(1, lastColumn)};
}

namespace {

String fixedWeight(double weight)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.8f", weight);
    return String(buffer);
}

bool parseWeight(const String& text, double& weight)
{
    const std::string utf8 = text.toUtf8();
    if (utf8.empty() || utf8.size() > 64)
        return false;
    char* end = nullptr;
    weight = std::strtod(utf8.c_str(), &end);
    // The whole text must be a number, so "1.8x" is refused. strtod also accepts "inf" and "nan",
    // which ColumnWeights::set rejects.
    return end && *end == '\0';
}

// A stored row or column; anything but a number in [-1, kMaxStoredRow] is -1.
int boundedRow(const String& text)
{
    const std::string utf8 = text.toUtf8();
    if (utf8.empty() || utf8.size() > 16)
        return -1;
    char* end = nullptr;
    const long long value = std::strtoll(utf8.c_str(), &end, 10);
    if (!end || *end != '\0' || value < -1 || value > kMaxStoredRow)
        return -1;
    return static_cast<int>(value);
}

} // namespace

void serializeItemGridState(korr::Archive& archive, ItemGridStoredState& state,
                            const std::function<void(korr::Archive&)>& items)
{
    const bool loading = archive.loading();
    {
        korr::ArchiveElement selection(L"selection", archive);
        if (selection) {
            // Both travel as text, so that on loading boundedRow can turn "abc" or "-7" into -1.
            String row = String(std::to_string(state.row));
            String column = String(std::to_string(state.column));
            korr::transferAttribute(archive, L"row", row);
            korr::transferAttribute(archive, L"col", column);
            if (loading) {
                state.row = boundedRow(row);
                state.column = boundedRow(column);
            }
        }
    }
    {
        korr::ArchiveElement objects(L"objects", archive);
        if (objects && items)
            items(archive);
    }
    {
        korr::ArchiveElement stretch(L"column_stretch", archive);
        if (stretch) {
            if (loading) {
                std::size_t seen = 0;
                // Skipped entries count towards the limit too. Kinds the archive does not mention
                // keep the weight already in `state`, and of a repeated kind the last usable
                // weight wins.
                for (korr::ArchiveElementIterator it(L"col", archive);
                     seen < kMaxStoredWeights && it.next(); ++seen) {
                    String id;
                    String text;
                    korr::transferAttribute(archive, L"id", id);
                    korr::transferAttribute(archive, L"v", text);
                    const int kind = boundedRow(id);
                    double weight = 0;
                    if (kind >= 0 && parseWeight(text, weight))
                        state.weights.set(kind, weight);
                }
            } else {
                for (const auto& [kind, weight] : state.weights.stored()) {
                    korr::ArchiveElement col(L"col", archive);
                    if (!col)
                        continue;
                    std::int32_t id = kind;
                    String text = fixedWeight(weight);
                    korr::transferAttribute(archive, L"id", id);
                    korr::transferAttribute(archive, L"v", text);
                }
            }
        }
    }
    korr::transferElement(archive, L"locked", state.locked);
}

} // namespace txcore
