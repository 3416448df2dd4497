/*
 * Turns a selection into the list of model sites it covers and writes to them, as one typed value
 * or as a step. Both edits take their targets from selectedSites() and return before opening the
 * EditGroup when there is nothing to do. Scaled writes go site by site through setScaled(); raw
 * steps reach the model in one call.
 */
#include "app/object_views/SiteEditing.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/object_views/EditGroup.h"
#include "core/models/model/ModelSelection.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace korr {

std::vector<ModelIndex> selectedSites(const IMetaObjectModel& model,
                                      const ModelSelection& selection)
{
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    std::vector<ModelIndex> sites;
    std::set<std::pair<int, int>> seen;
    // Every candidate passes here, so range and duplicates are checked in one place. With the row
    // index (2,-1) and the cell (2,1) selected in a 3-column model, the result is (2,0), (2,1),
    // (2,2); the set refuses the second (2,1).
    const auto take = [&](int row, int column) {
        if (row < 0 || column < 0 || row >= rows || column >= columns)
            return;
        if (seen.insert({row, column}).second)
            sites.push_back(model.makeIndex(row, column));
    };
    for (const ModelIndex& index : selection) {
        // An index with both parts negative names neither a row nor a column; without this test it
        // would be walked as a whole row.
        if (index.row() < 0 && index.column() < 0)
            continue;
        if (index.column() < 0) {
            for (int c = 0; c < columns; ++c)
                take(index.row(), c);
        } else if (index.row() < 0) {
            for (int r = 0; r < rows; ++r)
                take(r, index.column());
        } else {
            take(index.row(), index.column());
        }
    }
    return sites;
}

bool setSelectionValue(IMetaObjectModel& model, const ModelSelection& selection, const String& text)
{
    if (text.trimmed().empty())
        return false;
    bool ok = false;
    const vellora::Var value = model.parseScaled(text.trimmed(), ok);
    if (!ok)
        return false;
    const std::vector<ModelIndex> sites = selectedSites(model, selection);
    if (sites.empty())
        return false;
    EditGroup group(&model, translate("Set Value"));
    bool written = false;
    // The write stands left of the ||; the other way round, the first success would short-circuit
    // the writes to all later sites.
    for (const ModelIndex& site : sites)
        written = model.setScaled(value, site, 2) || written;
    return written;
}

bool stepSelectionValue(IMetaObjectModel& model, const ModelSelection& selection, int direction,
                        double amount, bool scaled)
{
    const std::vector<ModelIndex> sites = selectedSites(model, selection);
    if (sites.empty() || direction == 0 || !std::isfinite(amount))
        return false;
    EditGroup group(&model, translate("Step Value"));
    bool written = false;
    if (scaled) {
        const double delta = direction * amount;
        for (const ModelIndex& site : sites) {
            const vellora::Var current = model.getScaled(site, nullptr);
            // Without a current scaled value there is no base for the delta, so the site is left
            // as it is.
            if (current.isUndefined())
                continue;
            written =
                model.setScaled(vellora::Var::ofDouble(current.toDouble() + delta), site, 2) ||
                written;
        }
        return written;
    }
    // An amount of 2.3 gives 3 counts, 0.4 gives 1, and 0 still gives 1.
    const int counts = std::max(1, int(std::ceil(std::fabs(amount))));
    ModelSelection cells;
    for (const ModelIndex& site : sites)
        cells.add(site);
    model.stepSelection(cells, direction > 0 ? counts : -counts);
    return true;
}

} // namespace korr
