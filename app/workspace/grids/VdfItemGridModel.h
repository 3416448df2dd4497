#pragma once
// txcore::VdfItemGridModel: the item model of the lists of definition items
// (options, parameters and the other calibration objects), one item per row
// and one column per column kind. The concrete lists derive from it and own
// their items; this base maps the items to rows, gives the titles and the
// common cell texts of the kinds, an optional empty row after the last item
// (to add items) and the session whose ECU the list watches. Main thread only.
//
// Column kinds: 0 "Name", 1 "Value", 2 "Units", 3 "Min", 4 "Max", 5 "Rate",
// 6 "Ref", 7 "Wave", 8 "Min", 9 "Max", 10 "Step", 11 "Rate [ms]", 12 "f(x)";
// 13 to 15 the identifiers of the object's definition entry and 16 its
// description (no titles). A new model has the columns 0, 1, 2.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/Model.h"

#include <cstdint>
#include <vector>

namespace korr {
class Archive;
class ISession;
} // namespace korr

namespace vellora {
class Ecu;
class MetaObject;
} // namespace vellora

namespace txcore {

// The order names each of the rows 0 to count - 1 exactly once.
bool isRowPermutation(const std::vector<int>& order, int count);

class VdfItemGridModel : public korr::Model
{
public:
    VdfItemGridModel();
    ~VdfItemGridModel() override;

    // The title of a column kind (empty for kinds without one).
    static korr::String kindTitle(int kind);
    // The Value cell of the object stays empty: the ECU is on line but not
    // synchronised yet, and the object lies in calibration memory rather
    // than live memory.
    static bool hidesValue(const vellora::Ecu* ecu, const vellora::MetaObject& object);
    // The same from what the ECU and the object report: on line, the
    // connection state (Ecu::connectionState), the object's address in one
    // of the definition's regions and in live memory.
    static bool hidesValue(bool online, int connectionState, bool inRegion, bool live);

    // ---- korr::Model ----
    korr::String text(const korr::ModelIndex& index, int role) const override;
    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String
    columnTitle(int column,
                const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    // Every cell is selectable; Name cells and kinds 7 to 12 editable, a
    // Value cell when its object is writable. While a session is set, the
    // cells of an object that is not enabled, and the Name cell of a row
    // without an object, are greyed (Highlighted instead of Bit2).
    korr::ModelFlags flags(const korr::ModelIndex& index) const override;
    // Rows by the display names of their objects, case-insensitively; rows
    // without an object are equal to each other and come first.
    int compare(const korr::ModelIndex& a, const korr::ModelIndex& b) const override;

    // ---- the item list (the concrete models) ----
    // The extra empty row after the last item.
    virtual void setAddRowShown(bool shown);
    bool addRowShown() const { return addRowShown_; }
    virtual void clearItems() = 0;
    // Stores an object (or null) in a row.
    virtual void setItemAt(int row, vellora::MetaObject* object) = 0;
    virtual int itemCount() const = 0;
    virtual vellora::MetaObject* itemAt(int row) const = 0;
    // The name kept for a row, also when its object is missing.
    virtual korr::String itemName(int row) const = 0;
    // Writes or reads the items; nothing here.
    virtual void serializeItems(korr::Archive& archive);
    // Inserts `count` empty rows at `row`.
    virtual bool insertItems(int row, int count) = 0;
    // Every changed object: the objects differing from those in rows
    // firstRow + i; whether anything changed.
    virtual bool setItems(const std::vector<vellora::MetaObject*>& objects, int firstRow);
    // The row takes the object (nothing when it holds it already; the row
    // after the last adds it), then the views reset and the list re-watches
    // its objects; whether the list changed.
    bool replaceItemAt(int row, vellora::MetaObject* object);
    // The objects (null ones skipped) fill the row and as many new rows
    // after it; at or after the end of the list they are appended. Whether
    // the list changed.
    bool insertObjectsAt(const std::vector<vellora::MetaObject*>& objects, int row);

    // Puts the items in a new order: row i takes what row order[i] held
    // (its object, its name when the object is missing, and whatever else
    // the row keeps). The order must name every row once; false (nothing
    // changed) otherwise, and for lists that keep no order of their own.
    virtual bool reorderItems(const std::vector<int>& order);
    // Drops the selected rows from the highest to the lowest through
    // setItemAt(row, null), then resets.
    bool removeRows(const korr::ModelSelection& selection) override;
    // Re-reads what the list shows from the ECU (live values).
    virtual void refreshLive();
    // The ECU's comms status changed; nothing here.
    virtual void onCommsStatus(std::uint32_t status);

    // The session whose ECU the list watches: the items are cleared and the
    // ECU's change signals mark the list for repainting.
    virtual void setSource(korr::ISession* session);
    // Null once a session that is a guarded object has gone.
    korr::ISession* source() const;
    // The session's ECU, or null.
    vellora::Ecu* ecu() const;

    // The kind at a column position; -1 out of range.
    int columnKind(int column) const;
    const std::vector<std::int32_t>& columnKinds() const { return kinds_; }
    void setColumnKinds(std::vector<std::int32_t> kinds);

    // Something changed since the grid last caught up: the whole list
    // (markDirty: it lays itself out again) or only the values of some rows
    // (markRowChanged: the grid repaints those rows).
    bool needsRepaint() const { return dirty_; }
    bool needsLayout() const { return layoutDirty_; }
    void markDirty()
    {
        dirty_ = true;
        layoutDirty_ = true;
    }
    // `wholeRow`: the change shows in every cell of the row (its colours
    // changed), else only in the cells of the live-value kinds.
    void markRowChanged(int row, bool wholeRow);
    // The rows marked since the last clearDirty, each once, in marking order.
    const std::vector<int>& changedRows() const { return changedRows_; }
    bool rowChangedWhole(int row) const;
    void clearDirty();
    // Whether rows have rows under them (then a changed value may show in
    // them too); none here.
    virtual bool rowsHaveChildren() const { return false; }
    // The kinds whose cells show a row's live value: the Value column here.
    virtual bool showsLiveValue(int kind) const { return kind == 1; }

    // After the list of items changed.
    korr::Signal<> contentChanged;

protected:
    // The text the base gives a cell of a row with this object.
    korr::String baseText(int row, int kind) const;

private:
    void disconnectEcu();

    korr::ISession* source_ = nullptr;
    korr::GuardedPtr<korr::GuardedObject> sourceGuard_;
    bool sourceGuarded_ = false;
    bool addRowShown_ = false;
    bool dirty_ = false;
    bool layoutDirty_ = false;
    std::vector<int> changedRows_;
    // Per row: 0 unchanged, 1 its live values changed, 2 the whole row.
    std::vector<std::uint8_t> rowMarked_;
    std::vector<std::int32_t> kinds_{0, 1, 2};
    std::vector<korr::SignalConnectionTemporary> ecuConnections_;
};

} // namespace txcore
