/*
 * Presents a list of definition objects as grid rows: a column has a kind, and the kind selects
 * which text of the row's object a cell shows. Values are read through the calibration of the
 * session's ecu and stay blank when there is none. Edits write the items first and reset the grid
 * afterwards, so that views read the finished list. Between two calls of clearDirty the model
 * collects which rows changed and how much of each has to be drawn again.
 */
#include "app/workspace/grids/VdfItemGridModel.h"

#include "app/calmodel/ISession.h"
#include "core/models/model/ModelSelection.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace txcore {

using korr::ModelIndex;
using korr::String;

VdfItemGridModel::VdfItemGridModel() = default;

VdfItemGridModel::~VdfItemGridModel()
{
    // The callbacks connected in setSource capture this, so they must be cut before the model goes
    // away.
    disconnectEcu();
}

String VdfItemGridModel::kindTitle(int kind)
{
    static const char* const titles[] = {"Name", "Value",     "Units", "Min", "Max",
                                         "Rate", "Ref",       "Wave",  "Min", "Max",
                                         "Step", "Rate [ms]", "f(x)"};
    // Titles exist for kinds 0 to 12. Kinds 13 to 16 have cell texts but no title, and -1, the
    // kind of an unknown column, gets none either.
    if (kind < 0 || kind >= static_cast<int>(std::size(titles)))
        return {};
    return String(titles[kind]);
}

int VdfItemGridModel::rowCount(const ModelIndex& parent) const
{
    // The list is flat: a row has no children.
    if (!parent.isRoot())
        return 0;
    // The add row comes after the items: with three items and the add row shown there are four
    // rows, and row 3 is the add row.
    return std::max(0, itemCount()) + (addRowShown_ ? 1 : 0);
}

int VdfItemGridModel::columnCount(const ModelIndex&) const
{
    return static_cast<int>(kinds_.size());
}

String VdfItemGridModel::columnTitle(int column, const ModelIndex&) const
{
    return kindTitle(columnKind(column));
}

String VdfItemGridModel::text(const ModelIndex& index, int) const
{
    // The add row's index equals itemCount(), so it stops here and stays blank.
    if (!index.isValid() || index.row() < 0 || index.row() >= itemCount())
        return {};
    return baseText(index.row(), columnKind(index.column()));
}

// Passes isInRegionA as inRegion and isInRegionB as live to the rule below. Without an ecu nothing
// is hidden.
bool VdfItemGridModel::hidesValue(const vellora::Ecu* ecu, const vellora::MetaObject& object)
{
    // While connected to a unit whose memory the image does not hold yet,
    // a value of calibration memory (not live memory) would show what the
    // image holds, not what the unit runs with: it waits for the
    // synchronise.
    return ecu && hidesValue(ecu->isOnline(), ecu->connectionState(), object.isInRegionA(),
                             object.isInRegionB());
}

bool VdfItemGridModel::hidesValue(bool online, int connectionState, bool inRegion, bool live)
{
    // All four conditions must hold. Online in state 1, an object inside the region is hidden when
    // it is not live; in another state, or offline, it is shown.
    return online && connectionState == 1 && inRegion && !live;
}

// The row must be that of an item, since itemAt is called without a check here; text() tests the
// range first. The item itself may be null.
String VdfItemGridModel::baseText(int row, int kind) const
{
    vellora::MetaObject* object = itemAt(row);
    switch (kind) {
    case 0:
        // A row without an object can still show the name kept for it.
        return object ? object->text(vellora::MetaObject::TextKind::DisplayName) : itemName(row);
    case 1: {
        if (!object || !source())
            return {};
        vellora::Ecu* e = ecu();
        vellora::ICalibration* calibration = e ? e->calibration() : nullptr;
        if (!calibration)
            return {};
        // Decided before the read, so a hidden value is not fetched at all.
        if (hidesValue(e, *object))
            return {};
        std::uint8_t status = 0;
        const vellora::Var raw = object->getRaw(0, &status, calibration);
        // With bit 0x40 set in the status, the cell stays blank instead of showing the raw value.
        if (status & 0x40)
            return {};
        return object->rawToText(raw, calibration);
    }
    case 2:
        return object ? object->units() : String();
    case 13:
    case 14:
    case 15: {
        // Only an object that is a VdfItem has these three identifiers; for others the cell is
        // blank.
        const vellora::VdfItem* item = object ? object->asVdfItem() : nullptr;
        if (!item)
            return {};
        return kind == 13 ? item->identifier()
                          : (kind == 14 ? item->displayIdentifier() : item->longIdentifier());
    }
    case 16:
        return object ? object->text(vellora::MetaObject::TextKind::Description) : String();
    default:
        return {};
    }
}

korr::ModelFlags VdfItemGridModel::flags(const ModelIndex& index) const
{
    using korr::ModelFlag;
    korr::ModelFlags result = ModelFlag::Enabled;
    const int kind = columnKind(index.column());
    const int row = index.row();
    vellora::MetaObject* object = row >= 0 && row < itemCount() ? itemAt(row) : nullptr;
    // These kinds are editable whatever the row holds, so the name cell of the add row accepts
    // input as well.
    if (kind == 0 || (kind >= 7 && kind <= 12))
        result |= ModelFlag::Editable;
    if (kind == 1 && object) {
        vellora::Ecu* e = ecu();
        // The value cell asks the object, and does so without an ecu too, passing a null
        // calibration.
        if (object->isWritable(e ? e->calibration() : nullptr))
            result |= ModelFlag::Editable;
    }
    // A disabled object is greyed in all its columns, a row without an object only in its name
    // column. Without a source nothing is greyed. Exactly one of the two flags below is set.
    const bool greyed = source() && (object ? !object->isEnabled() : kind == 0);
    result |= greyed ? ModelFlag::Highlighted : ModelFlag::Bit2;
    return result;
}

int VdfItemGridModel::compare(const ModelIndex& a, const ModelIndex& b) const
{
    auto name = [this](const ModelIndex& i) -> std::optional<String> {
        vellora::MetaObject* object =
            i.row() >= 0 && i.row() < itemCount() ? itemAt(i.row()) : nullptr;
        if (!object)
            return std::nullopt;
        // Lower case makes the order ignore letter case: "fuel" and "Fuel" compare as equal.
        return object->text(vellora::MetaObject::TextKind::DisplayName).lower();
    };
    const auto x = name(a);
    const auto y = name(b);
    // Rows without an object come before those with one, and two such rows are equal. This keeps
    // the order consistent for sorting.
    if (!x || !y)
        return x ? 1 : (y ? -1 : 0);
    return *x < *y ? -1 : (*y < *x ? 1 : 0);
}

void VdfItemGridModel::setAddRowShown(bool shown)
{
    if (shown == addRowShown_)
        return;
    // Set before the signals, so that rowCount already gives the new count to whoever asks while
    // handling them.
    addRowShown_ = shown;
    // The add row's position is the same whether it comes or goes: with three items it is row 3.
    const int last = std::max(0, itemCount());
    if (shown)
        emitRowsInserted(ModelIndex::root(), last, last);
    else
        emitRowsRemoved(ModelIndex::root(), last, last);
    emitReset();
}

void VdfItemGridModel::serializeItems(korr::Archive&) {}

void VdfItemGridModel::markRowChanged(int row, bool wholeRow)
{
    // Set before the early return: a row out of range still marks the model as dirty, though no
    // row is recorded.
    dirty_ = true;
    // A list laid out again repaints every row anyway.
    if (layoutDirty_ || row < 0 || row >= itemCount())
        return;
    const auto at = static_cast<std::size_t>(row);
    // Grown to the full item count at once; row is below that count, so the access that follows is
    // in range.
    if (rowMarked_.size() <= at)
        rowMarked_.resize(static_cast<std::size_t>(itemCount()), 0);
    // 1 means part of the row, 2 the whole row. The larger mark wins below, so a row marked whole
    // stays so when a partial change follows.
    const std::uint8_t mark = wholeRow ? 2 : 1;
    // A mark of zero means that the row is not listed yet, which keeps each row in changedRows_
    // once.
    if (rowMarked_[at] == 0)
        changedRows_.push_back(row);
    rowMarked_[at] = std::max(rowMarked_[at], mark);
}

bool VdfItemGridModel::rowChangedWhole(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < rowMarked_.size() &&
           rowMarked_[static_cast<std::size_t>(row)] == 2;
}

void VdfItemGridModel::clearDirty()
{
    dirty_ = false;
    layoutDirty_ = false;
    // Resets only the marks of the listed rows, so the cost follows the number of changes and not
    // the length of the list. The list must be emptied after this loop, not before.
    for (int row : changedRows_)
        if (static_cast<std::size_t>(row) < rowMarked_.size())
            rowMarked_[static_cast<std::size_t>(row)] = 0;
    changedRows_.clear();
}

// Writes the objects to consecutive rows and reports whether a row differed. It emits nothing; the
// caller does that after the last write.
bool VdfItemGridModel::setItems(const std::vector<vellora::MetaObject*>& objects, int firstRow)
{
    bool changed = false;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const int row = firstRow + static_cast<int>(i);
        // A row past the end has no item to compare with and goes straight to setItemAt.
        if (row < itemCount() && itemAt(row) == objects[i])
            continue;
        setItemAt(row, objects[i]);
        changed = true;
    }
    return changed;
}

bool VdfItemGridModel::replaceItemAt(int row, vellora::MetaObject* object)
{
    const int count = itemCount();
    // A row equal to the count means appending, which needs an object. On an existing row null is
    // accepted and passed to setItemAt. When nothing would change, no signal is sent.
    if (row < 0 || row > count || (row < count && itemAt(row) == object) ||
        (row == count && !object))
        return false;
    setItemAt(row, object);
    emitReset();
    refreshLive();
    contentChanged.emit();
    return true;
}

bool VdfItemGridModel::insertObjectsAt(const std::vector<vellora::MetaObject*>& objects, int row)
{
    std::vector<vellora::MetaObject*> chosen;
    // Null entries are dropped first, so the rows made below match the objects exactly.
    for (vellora::MetaObject* object : objects)
        if (object)
            chosen.push_back(object);
    if (chosen.empty())
        return false;
    const int count = static_cast<int>(chosen.size());
    int start = row;
    if (row < 0 || row >= itemCount()) {
        // The add row: the objects go after the last item.
        start = itemCount();
        if (!insertItems(start, count))
            return false;
    } else if (count > 1 && !insertItems(row + 1, count - 1)) {
        // The first object replaces the item at row and the others need new rows below it. Three
        // objects dropped on row 1 of four insert two rows at 2 and fill rows 1 to 3; the old row
        // 2 ends up at 4. A refused insert returns before any item is written.
        return false;
    }
    setItems(chosen, start);
    emitReset();
    refreshLive();
    contentChanged.emit();
    return true;
}

bool VdfItemGridModel::reorderItems(const std::vector<int>&)
{
    // No order is accepted here, and the items stay as they are.
    return false;
}

// True when order names each row from 0 to count - 1 exactly once: for a count of 3, {2, 0, 1}
// passes and {0, 0, 1} fails on the repeated 0. An empty order fits a count of 0.
bool isRowPermutation(const std::vector<int>& order, int count)
{
    if (static_cast<int>(order.size()) != count)
        return false;
    std::vector<bool> seen(order.size(), false);
    for (int row : order) {
        if (row < 0 || row >= count || seen[static_cast<std::size_t>(row)])
            return false;
        seen[static_cast<std::size_t>(row)] = true;
    }
    return true;
}

bool VdfItemGridModel::removeRows(const korr::ModelSelection& selection)
{
    std::vector<int> rows;
    for (const ModelIndex& index : selection)
        if (index.row() >= 0 && index.row() < itemCount())
            rows.push_back(index.row());
    // From the highest row down, so that clearing one row cannot shift those still to come.
    // Sorting also brings equal rows together, as unique needs; a selection may hold several cells
    // of one row.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
        setItemAt(row, nullptr);
    emitReset();
    contentChanged.emit();
    return !rows.empty();
}

void VdfItemGridModel::refreshLive() {}

void VdfItemGridModel::onCommsStatus(std::uint32_t) {}

korr::ISession* VdfItemGridModel::source() const
{
    // The guard is null both for a session that cannot be guarded and for one that is gone. The
    // flag tells them apart, so a session that is gone gives null instead of a dangling pointer.
    if (sourceGuarded_ && !sourceGuard_)
        return nullptr;
    return source_;
}

vellora::Ecu* VdfItemGridModel::ecu() const
{
    korr::ISession* session = source();
    return session ? session->ecu() : nullptr;
}

void VdfItemGridModel::disconnectEcu()
{
    for (const auto& connection : ecuConnections_)
        connection.disconnect();
    ecuConnections_.clear();
}

void VdfItemGridModel::setSource(korr::ISession* session)
{
    // The old ecu's callbacks are cut first, so none of them runs while the list is emptied and
    // the session replaced.
    disconnectEcu();
    clearItems();
    source_ = session;
    auto* guarded = dynamic_cast<korr::GuardedObject*>(session);
    sourceGuard_ = guarded;
    sourceGuarded_ = guarded != nullptr;
    // ecu() goes through source(), so the session, its guard and the flag must all be set by now.
    // A null session makes no connections.
    if (vellora::Ecu* e = ecu()) {
        ecuConnections_.push_back(e->ecuChanged.connect(this, [this] { markDirty(); }));
        ecuConnections_.push_back(e->calibrationReset.connect(this, [this] { markDirty(); }));
        ecuConnections_.push_back(e->commsStatusChanged.connect(
            this, [this](std::uint32_t status) { onCommsStatus(status); }));
    }
    emitReset();
}

int VdfItemGridModel::columnKind(int column) const
{
    if (column < 0 || column >= static_cast<int>(kinds_.size()))
        return -1;
    // The kind stands at the column's own position; -1 above matches no kind, so such a column has
    // neither title nor text.
    return kinds_[static_cast<std::size_t>(column)];
}

void VdfItemGridModel::setColumnKinds(std::vector<std::int32_t> kinds)
{
    kinds_ = std::move(kinds);
    // The number of columns may have changed, which a repaint of single rows would not cover.
    emitReset();
}

} // namespace txcore
