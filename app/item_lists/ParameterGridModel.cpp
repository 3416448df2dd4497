/*
 * Keeps the rows of a live parameter list and gives the grid their texts and numbers. Each row
 * holds a shared entry and, while it can be read, a monitor whose callback leads to onLiveValue(),
 * which updates the entry and marks the row changed. text() and cellValue() then read that entry,
 * with the global hold mode choosing between current, lowest and highest value. Methods that
 * change the order or number of rows drop all monitors before touching the rows and ask for them
 * again once the rows are in place. In an expandable list a row with an object has two child rows,
 * recognised by the private data in their index.
 */
#include "app/item_lists/ParameterGridModel.h"

#include "app/calmodel/HoldMode.h"
#include "app/calmodel/ISession.h"
#include "app/item_lists/ParameterGridCellRenderPolicy.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/model/ModelSelection.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace txcore {

using korr::ModelIndex;
using korr::ParamEntry;
using korr::String;

// The node of a child row: the row it belongs to.
class ParameterGridModel::ChildData : public korr::ModelPrivate
{
public:
    explicit ChildData(int parentRow) : parentRow(parentRow) {}
    // index() makes a new node on every call, so two child indexes are matched by their parent row
    // and not by the node's address.
    bool equals(const korr::ModelPrivate* other) const override
    {
        auto* data = dynamic_cast<const ChildData*>(other);
        return data && data->parentRow == parentRow;
    }
    const int parentRow;
};

namespace {

// A layout names at most this many rows; further entries are skipped.
constexpr std::size_t kMaxEntries = 10000;

// A rate out of range (a damaged layout) takes the default.
int clampRate(int rate)
{
    // An unusable rate goes to the default, not to the nearest bound; 0 and kMaxRate themselves
    // are accepted.
    return rate < 0 || rate > ParameterGridModel::kMaxRate ? ParameterGridModel::kDefaultRate
                                                           : rate;
}

String numberText(double v, int places)
{
    // Negative places mean the shortest general form with six significant digits, so 0.5 gives
    // "0.5"; with places 2 it gives "0.50".
    char text[64];
    if (places < 0)
        std::snprintf(text, sizeof text, "%g", v);
    else
        std::snprintf(text, sizeof text, "%.*f", places, v);
    return String(text);
}

void transferRange(korr::Archive& archive, const wchar_t* name, korr::LimitRange& range)
{
    korr::ArchiveElement element(name, archive);
    if (!element)
        return;
    // The limits travel as plain doubles and are turned back into Vars only on loading. A range
    // whose element cannot be opened keeps the limits it had.
    double lower = range.lower.toDouble();
    double upper = range.upper.toDouble();
    korr::transferElement(archive, L"min_enabled", range.lowerEnabled);
    korr::transferElement(archive, L"min", lower);
    korr::transferElement(archive, L"max_enabled", range.upperEnabled);
    korr::transferElement(archive, L"max", upper);
    if (archive.loading()) {
        range.lower = vellora::Var::ofDouble(lower);
        range.upper = vellora::Var::ofDouble(upper);
    }
}

} // namespace

ParameterGridModel::ParameterGridModel()
{
    // The mode changes which figure the value column shows in every row at once, so the whole list
    // is reset.
    holdConnection_ = korr::HoldModeHandler::instance().changed.connect(
        this, [this](korr::HoldMode) { emitReset(); });
    // The rows' lowest and highest values start again from the value last
    // read (a value that does not change is not read again), with the
    // parameters' own.
    extremesConnection_ = korr::HoldModeHandler::instance().extremesReset.connect(this, [this] {
        // The optional is copied as it is: a row that has read nothing yet gets empty extremes and
        // shows blank cells.
        for (Row& row : rows_)
            if (row.entry)
                row.entry->minimum = row.entry->maximum = row.entry->value;
        emitReset();
    });
}

ParameterGridModel::~ParameterGridModel()
{
    // Both signals belong to a global handler and their callbacks capture this object, so they
    // must be cut before the rows go away.
    holdConnection_.disconnect();
    extremesConnection_.disconnect();
    removeAllRequests();
}

// An engine set on the model itself wins over the session's; without either the result is null.
korr::IChannelScriptEngine* ParameterGridModel::entryScriptEngine() const
{
    if (scriptEngine_)
        return scriptEngine_;
    return source() ? source()->channelScriptEngine() : nullptr;
}

void ParameterGridModel::setChannelScriptEngine(korr::IChannelScriptEngine* engine)
{
    scriptEngine_ = engine;
    for (Row& row : rows_)
        if (row.entry && row.entry->scriptEngine != engine) {
            // A state made by another engine cannot stay.
            const String text = row.entry->script();
            // The script text is saved first, then cleared while the old engine is still set; only
            // after that is the engine swapped and the text set again.
            row.entry->setScript(String());
            row.entry->scriptEngine = engine;
            row.entry->setScript(text);
        }
}

// Null for a row outside the list and also while setExpandable() is switching, when the model
// presents itself as empty.
ParamEntry* ParameterGridModel::entry(int row) const
{
    if (resetting_ || row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    return rows_[static_cast<std::size_t>(row)].entry.get();
}

// Same rules as entry(), but the caller shares ownership, so the entry stays valid after its row
// has been removed.
std::shared_ptr<ParamEntry> ParameterGridModel::sharedEntry(int row) const
{
    if (resetting_ || row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    return rows_[static_cast<std::size_t>(row)].entry;
}

bool ParameterGridModel::showsLiveValue(int kind) const
{
    return parametercells::isValueColumn(kind);
}

int ParameterGridModel::itemCount() const
{
    return resetting_ ? 0 : static_cast<int>(rows_.size());
}

vellora::MetaObject* ParameterGridModel::itemAt(int row) const
{
    ParamEntry* e = entry(row);
    return e ? e->object : nullptr;
}

String ParameterGridModel::itemName(int row) const
{
    vellora::MetaObject* object = itemAt(row);
    return object ? object->text(vellora::MetaObject::TextKind::Name) : String();
}

int ParameterGridModel::rowCount(const ModelIndex& parent) const
{
    if (resetting_)
        return 0;
    if (parent.isRoot())
        return VdfItemGridModel::rowCount(parent);
    if (parent.privateData())
        return 0;
    // Two children, minimum and maximum, and only for a row with an object; an empty row cannot be
    // opened.
    return expandable_ && itemAt(parent.row()) ? 2 : 0;
}

bool ParameterGridModel::hasChildren(const ModelIndex& index) const
{
    if (!expandable_)
        return false;
    // The root answers true even for an empty list; below it the answer agrees with rowCount().
    if (index.isRoot())
        return true;
    if (index.privateData())
        return false;
    return itemAt(index.row()) != nullptr;
}

ModelIndex ParameterGridModel::index(int row, int column, const ModelIndex& parent) const
{
    // Top-level indexes carry no private data. The other methods rely on this to tell an item row
    // from a child row, whose own row() is just 0 or 1.
    if (parent.isRoot())
        return ModelIndex(row, column);
    return ModelIndex(row, column, new ChildData(parent.row()));
}

ModelIndex ParameterGridModel::parent(const ModelIndex& index) const
{
    if (auto* data = dynamic_cast<ChildData*>(index.privateData()))
        return ModelIndex(data->parentRow, 0);
    return ModelIndex::invalid();
}

bool ParameterGridModel::isExpanded(const ModelIndex& index) const
{
    ParamEntry* e = index.privateData() ? nullptr : entry(index.row());
    return e && e->expanded;
}

bool ParameterGridModel::setExpandedState(const ModelIndex& index, bool expanded)
{
    ParamEntry* e = index.privateData() ? nullptr : entry(index.row());
    if (!e)
        return false;
    // The state lives in the entry, so it follows the row when the list is reordered and is stored
    // with the layout.
    e->expanded = expanded;
    return true;
}

String ParameterGridModel::valueText(const ParamEntry& e, const std::optional<double>& v) const
{
    if (!v)
        return String();
    // Live values are raw: the object formats them itself, or gives the
    // real value for a number of decimal places the row chose.
    if (e.object) {
        // Places -1 leave the format to the object. With places 2, a raw 200 that the object
        // converts to 20 shows as "20.00".
        if (e.decimalPlaces < 0)
            return e.object->rawToText(vellora::Var::ofDouble(*v));
        return numberText(realValue(e, *v), e.decimalPlaces);
    }
    return numberText(*v, e.decimalPlaces);
}

// The raw value comes back unchanged when there is no object or when the object's conversion is
// undefined.
double ParameterGridModel::realValue(const ParamEntry& e, double raw)
{
    if (!e.object)
        return raw;
    const vellora::Var real = e.object->realFromRaw(vellora::Var::ofDouble(raw));
    return real.isUndefined() ? raw : real.toDouble();
}

String ParameterGridModel::text(const ModelIndex& index, int role) const
{
    // Child rows must be handled first: their row() is 0 or 1 and would otherwise be taken for the
    // first two items of the list.
    if (auto* data = dynamic_cast<ChildData*>(index.privateData())) {
        ParamEntry* e = entry(data->parentRow);
        const int kind = columnKind(index.column());
        if (kind == 0)
            return String(index.row() == 0 ? "minimum" : "maximum");
        if (kind == 1 && e)
            return valueText(*e, index.row() == 0 ? e->minimum : e->maximum);
        return {};
    }
    ParamEntry* e = entry(index.row());
    if (!e)
        return VdfItemGridModel::text(index, role);
    switch (columnKind(index.column())) {
    case 1:
        // Hold mode affects this column only; kinds 3 and 4 show the lowest and highest value in
        // every mode.
        switch (korr::HoldModeHandler::instance().mode()) {
        case korr::HoldMode::Min:
            return valueText(*e, e->minimum);
        case korr::HoldMode::Max:
            return valueText(*e, e->maximum);
        default:
            return valueText(*e, e->value);
        }
    case 3:
        return valueText(*e, e->minimum);
    case 4:
        return valueText(*e, e->maximum);
    case 5:
        return String(std::to_string(e->rate).c_str());
    case 6: {
        vellora::MetaObject* object = e->object;
        if (!object || !object->asEcuObject())
            return VdfItemGridModel::text(index, role);
        // Address in hexadecimal, then size in decimal: address 0x1A2B with size 2 reads "0x1A2B,
        // 2".
        const vellora::EcuDataRef source = object->address(0);
        char text[48];
        std::snprintf(text, sizeof text, "0x%X, %u", unsigned(source.address),
                      unsigned(source.size));
        return String(text);
    }
    case 7: {
        String name;
        korr::simWaveformShapeNames().nameOf(e->waveShape, name);
        return korr::translate(name);
    }
    case 8:
    case 9:
    case 10:
    case 11: {
        // The array follows the column kinds from 8 on, so its order must match them: kind 10
        // picks index 2, the step.
        const double settings[] = {e->waveMin, e->waveMax, e->waveStep, e->waveRateMs};
        return korr::toString(settings[columnKind(index.column()) - 8]);
    }
    default:
        return VdfItemGridModel::text(index, role);
    }
}

// The numeric counterpart of text() for the value columns, in real units. A cell with nothing read
// yet, no entry or another column kind gives 0.0.
double ParameterGridModel::cellValue(const ModelIndex& index) const
{
    ParamEntry* e = nullptr;
    // The lambda holds the pointer by reference because the entry is found later; it may be called
    // only once e is known not to be null.
    auto of = [&e](const std::optional<double>& v) { return v ? realValue(*e, *v) : 0.0; };
    if (auto* data = dynamic_cast<ChildData*>(index.privateData())) {
        e = entry(data->parentRow);
        if (!e || columnKind(index.column()) != 1)
            return 0.0;
        return of(index.row() == 0 ? e->minimum : e->maximum);
    }
    e = entry(index.row());
    if (!e)
        return 0.0;
    switch (columnKind(index.column())) {
    case 1:
        switch (korr::HoldModeHandler::instance().mode()) {
        case korr::HoldMode::Min:
            return of(e->minimum);
        case korr::HoldMode::Max:
            return of(e->maximum);
        default:
            return of(e->value);
        }
    case 3:
        return of(e->minimum);
    case 4:
        return of(e->maximum);
    default:
        return 0.0;
    }
}

// ---- requests ----

void ParameterGridModel::removeRequest(Row& row)
{
    row.request.reset();
    row.requestRow = -1;
}

// Replaces the row's monitor. The old one is dropped first, so a row that cannot be read ends up
// without any.
void ParameterGridModel::addRequest(std::size_t at, int rate)
{
    Row& row = rows_[at];
    removeRequest(row);
    if (!row.entry)
        return;
    row.entry->rate = clampRate(rate);
    vellora::MetaObject* object = row.entry->object;
    vellora::EcuObject* ecuObject = object ? object->asEcuObject() : nullptr;
    // A row whose object has no ECU address stays in the list but is never read; its requestRow
    // remains -1.
    if (!ecuObject || !object->address(0).hasAddress())
        return;
    // Set before the active test on purpose: an inactive row keeps this mark, and setActive(true)
    // looks at it to know which rows can be read again.
    row.requestRow = static_cast<int>(at);
    vellora::Ecu* e = ecu();
    if (!row.entry->active || !e)
        return;
    row.request = std::make_unique<EcuObjectMonitor>();
    // The callback keeps the entry and looks up its row on each value, so it does not depend on
    // the row number at the time of binding.
    row.request->bind(&e->commsApi(), ecuObject, [this, target = row.entry.get()](double value) {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].entry.get() == target)
                onLiveValue(static_cast<int>(i), value);
    });
}

void ParameterGridModel::addAllRequests()
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].entry)
            addRequest(i, rows_[i].entry->rate);
}

void ParameterGridModel::removeAllRequests()
{
    for (Row& row : rows_)
        removeRequest(row);
}

// Counts the monitors that exist, so inactive rows, empty rows and rows without an address are
// left out.
int ParameterGridModel::requestCount() const
{
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(),
                                          [](const Row& r) { return r.request != nullptr; }));
}

void ParameterGridModel::onLiveValue(int row, double value)
{
    ParamEntry* e = entry(row);
    if (!e)
        return;
    // A freezable list holds what it shows while the user froze the values.
    if (vellora::Ecu* held = ecu(); freezable_ && held && held->isFrozen())
        return;
    // A value that crosses an alarm limit recolours the whole row.
    const int alarmBefore = parametercells::alarmState(*e, e->value.value_or(0.0));
    // With an upper alarm limit of 100, a step from 99 to 101 changes the state from 0 to 2 and
    // marks the whole row; 101 to 105 does not. A row without a value is tested as 0.
    if (e->update(value))
        markRowChanged(row, parametercells::alarmState(*e, e->value.value_or(0.0)) != alarmBefore);
    // Called for every value that gets this far, even when the entry reports no change.
    onUpdated(row, e->object, value);
}

void ParameterGridModel::onUpdated(int, vellora::MetaObject*, double) {}

// ---- structure ----

bool ParameterGridModel::reorderItems(const std::vector<int>& order)
{
    // The order must name each row exactly once, because the rows are moved out of the old list;
    // anything else is refused before a monitor is touched.
    if (!isRowPermutation(order, itemCount()))
        return false;
    removeAllRequests();
    std::vector<Row> moved;
    moved.reserve(rows_.size());
    // Each element is the old row that lands at that place: {2, 0, 1} puts old row 2 first, then
    // 0, then 1.
    for (int row : order)
        moved.push_back(std::move(rows_[static_cast<std::size_t>(row)]));
    rows_ = std::move(moved);
    addAllRequests();
    emitReset();
    contentChanged.emit();
    return true;
}

void ParameterGridModel::clearItems()
{
    removeAllRequests();
    rows_.clear();
    emitReset();
}

// A null object deletes the row. An object given for an existing row is bound to the entry already
// there; any other row number, even a negative one, appends a new row.
void ParameterGridModel::setItemAt(int row, vellora::MetaObject* object)
{
    const int size = static_cast<int>(rows_.size());
    removeAllRequests();
    if (object) {
        if (row >= 0 && row < size && rows_[static_cast<std::size_t>(row)].entry) {
            rows_[static_cast<std::size_t>(row)].entry->bind(object);
        } else {
            Row fresh;
            fresh.entry = std::make_shared<ParamEntry>();
            fresh.entry->scriptEngine = entryScriptEngine();
            fresh.entry->bind(object);
            rows_.push_back(std::move(fresh));
            // size was taken before the push, so it is the number of the new last row.
            emitRowsInserted(ModelIndex::root(), size, size);
        }
    } else if (row >= 0 && row < size) {
        rows_.erase(rows_.begin() + row);
        emitRowsRemoved(ModelIndex::root(), row, row);
    }
    addAllRequests();
    emitReset();
}

bool ParameterGridModel::setItems(const std::vector<vellora::MetaObject*>& objects, int firstRow)
{
    bool changed = false;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i]) {
            // Null objects are skipped but still use up a position: {A, null, B} from row 2 sets
            // rows 2 and 4, as long as these exist. Rows past the end are appended in turn.
            setItemAt(firstRow + static_cast<int>(i), objects[i]);
            changed = true;
        }
    return changed;
}

bool ParameterGridModel::insertRow(int row, const ModelIndex&)
{
    return insertItems(row, 1);
}

bool ParameterGridModel::insertItems(int row, int count)
{
    if (count <= 0)
        return false;
    const int size = static_cast<int>(rows_.size());
    // A position outside the list is moved to its nearer end: row 9 in a list of 5 inserts at 5.
    // The new rows hold entries without an object, so they get no monitor yet.
    const int at = std::clamp(row, 0, size);
    removeAllRequests();
    for (int i = 0; i < count; ++i) {
        Row fresh;
        fresh.entry = std::make_shared<ParamEntry>();
        fresh.entry->scriptEngine = entryScriptEngine();
        rows_.insert(rows_.begin() + at + i, std::move(fresh));
    }
    emitRowsInserted(ModelIndex::root(), at, at + count - 1);
    addAllRequests();
    emitReset();
    return true;
}

bool ParameterGridModel::removeRows(const korr::ModelSelection& selection)
{
    std::vector<int> rows;
    // Child rows do not count as selected items; taking their row() would delete the wrong
    // parameters.
    for (const ModelIndex& index : selection)
        if (!index.privateData() && index.row() >= 0 && index.row() < itemCount())
            rows.push_back(index.row());
    // Descending order keeps the remaining numbers valid while rows are erased: with 2 and 5
    // selected, 5 goes first. The selection can hold several cells of one row, hence the removal
    // of duplicates.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return false;
    removeAllRequests();
    for (int row : rows) {
        rows_.erase(rows_.begin() + row);
        emitRowsRemoved(ModelIndex::root(), row, row);
    }
    addAllRequests();
    emitReset();
    contentChanged.emit();
    return true;
}

void ParameterGridModel::setSource(korr::ISession* session)
{
    // The monitors are bound to the present session's ECU, so they have to go before the base
    // class takes the new session.
    removeAllRequests();
    VdfItemGridModel::setSource(session);
}

// ---- settings ----

bool ParameterGridModel::valuesLive() const
{
    // An installed live_ function decides alone; the ECU's online state is asked only without one.
    if (live_)
        return live_();
    const vellora::Ecu* unit = ecu();
    return unit && unit->isOnline();
}

void ParameterGridModel::setFreezable(bool on)
{
    if (on == freezable_)
        return;
    removeAllRequests();
    freezable_ = on;
    addAllRequests();
}

void ParameterGridModel::setExpandable(bool on)
{
    if (on == expandable_)
        return;
    const int count = rowCount();
    // While this flag is set the model reports no rows, so views that ask during the removal and
    // reset find an empty list. The expandable flag flips between the two phases, and the rows
    // then come back in their new shape.
    resetting_ = true;
    if (count > 0)
        emitRowsRemoved(ModelIndex::root(), 0, count - 1);
    emitReset();
    expandable_ = on;
    resetting_ = false;
    if (count > 0)
        emitRowsInserted(ModelIndex::root(), 0, count - 1);
    emitReset();
}

void ParameterGridModel::setActive(bool on)
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (!row.entry || row.entry->active == on)
            continue;
        row.entry->active = on;
        // Only rows marked as readable by addRequest() are bound again. Switching off drops just
        // the monitor and leaves requestRow alone, which is what makes this test work later.
        if (on && row.requestRow >= 0)
            addRequest(i, row.entry->rate);
        else if (!on)
            row.request.reset();
    }
}

void ParameterGridModel::setDecimalPlaces(int row, int places)
{
    ParamEntry* e = entry(row);
    // -1 stands for the object's own format, 0 to 8 for fixed places; 12 becomes 8. The comparison
    // comes after the clamping, so an equal result does not mark the layout as changed.
    places = std::clamp(places, -1, 8);
    if (!e || e->decimalPlaces == places)
        return;
    e->decimalPlaces = places;
    korr::ModelSelection whole;
    whole.selectRange(ModelIndex(row, 0), ModelIndex(row, columnCount() - 1));
    emitChanged(whole);
    if (korr::ISession* session = source())
        session->markLayoutChanged();
}

void ParameterGridModel::rerequest(int row, int rate)
{
    if (!entry(row))
        return;
    addRequest(static_cast<std::size_t>(row), rate);
}

void ParameterGridModel::setViewRange(int row, const korr::LimitRange& range)
{
    if (ParamEntry* e = entry(row))
        e->viewRange = range;
}

void ParameterGridModel::setAlarmRange(int row, const korr::LimitRange& range)
{
    if (ParamEntry* e = entry(row))
        e->alarmRange = range;
}

// ---- archive ----

void ParameterGridModel::serializeItems(korr::Archive& archive)
{
    const auto& kinds = columnKinds();
    // Waveform settings and scripts are transferred only by a list that has column kind 7 or 12,
    // both when saving and when loading.
    const bool hasWave = std::find(kinds.begin(), kinds.end(), 7) != kinds.end();
    const bool hasScript = std::find(kinds.begin(), kinds.end(), 12) != kinds.end();
    // A plain copy of a row's settings lets one function serve both directions; on loading, the
    // live rows are replaced only after the whole list has been read.
    struct Stored
    {
        bool empty = true;
        std::int32_t rate = ParameterGridModel::kDefaultRate;
        bool centerZero = true;
        bool expanded = false;
        std::int32_t dp = -1;
        korr::LimitRange view;
        korr::LimitRange alarm;
        String object;
        korr::SimWaveform wave;
        String script;
    };
    std::vector<Stored> stored;
    if (!archive.loading()) {
        for (const Row& row : rows_) {
            Stored s;
            if (const ParamEntry* e = row.entry.get()) {
                s.empty = false;
                s.rate = e->rate;
                s.centerZero = e->centerZero;
                s.expanded = e->expanded;
                s.dp = e->decimalPlaces;
                s.view = e->viewRange;
                s.alarm = e->alarmRange;
                if (e->object)
                    s.object = e->object->text(vellora::MetaObject::TextKind::Name);
                s.wave = *e;
                s.script = e->script();
            }
            stored.push_back(std::move(s));
        }
    }
    korr::transferElementList(archive, L"entry", stored, [&](korr::Archive& a, Stored& s) {
        // A row without an entry writes no settings into its element.
        if (!a.loading() && s.empty)
            return;
        korr::transferElement(a, L"rate", s.rate);
        korr::transferElement(a, L"view_center_zero", s.centerZero);
        korr::transferElement(a, L"expanded", s.expanded);
        korr::transferElement(a, L"dp", s.dp);
        transferRange(a, L"view", s.view);
        transferRange(a, L"alarm", s.alarm);
        // An empty row is saved without an object name; loading asks for the name in every case.
        if (!a.loading() && !s.object.empty())
            korr::transferElement(a, L"object", s.object);
        else if (a.loading())
            korr::transferElement(a, L"object", s.object);
        if (hasWave)
            if (korr::ArchiveElement wave(L"wave", a); wave)
                s.wave.transferWave(a);
        if (hasScript)
            korr::transferElement(a, L"script", s.script);
    });
    if (!archive.loading())
        return;
    // From here on only loading continues. The monitors go before the rows they report to.
    removeAllRequests();
    rows_.clear();
    if (stored.size() > kMaxEntries)
        stored.resize(kMaxEntries);
    vellora::Vdf* vdf = source() ? source()->vdf() : nullptr;
    for (Stored& s : stored) {
        Row row;
        row.entry = std::make_shared<ParamEntry>();
        ParamEntry& e = *row.entry;
        // Objects are stored by name and looked up in the session's definition. Without a
        // definition or a name the row is still made, keeping its other settings.
        if (vdf && !s.object.empty())
            e.object = vdf->findItem(s.object);
        e.rate = clampRate(s.rate);
        e.centerZero = s.centerZero;
        e.expanded = s.expanded;
        // A layout's number is not taken as it stands: -5 becomes -1 and 12 becomes 8.
        e.decimalPlaces = std::clamp<int>(s.dp, -1, 8);
        e.viewRange = s.view;
        e.alarmRange = s.alarm;
        e.initRanges();
        // The engine must be in place before setScript() below, as the script's state belongs to
        // the engine it was made with.
        e.scriptEngine = entryScriptEngine();
        // The cast assigns just the waveform part of the entry and leaves the settings made above
        // untouched.
        static_cast<korr::SimWaveform&>(e) = s.wave;
        e.setScript(s.script);
        rows_.push_back(std::move(row));
    }
    // Requested once all rows are in place, so each monitor is made for a final row number.
    addAllRequests();
    emitReset();
    contentChanged.emit();
}

} // namespace txcore
