/*
 * Presents one calibration object as a grid of cells, with its first axis along the columns and
 * its second along the rows, for views to read and edit. attach() binds the object, session and
 * Ecu, connects their signals and runs rebuild(), which sizes a cache of scaled values and notes
 * the address ranges the object depends on. Edits are written through the object first and copied
 * to the cache afterwards. Reported changes are tested against the noted ranges and end in a
 * reload of single cells, a compared refill or a full reset, followed by a signal to the views.
 */
#include "app/calmodel/MetaObjectModel.h"

#include "app/calmodel/CorrectionSettings.h"
#include "app/calmodel/FxObject.h"
#include "app/calmodel/IModelView.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/LogMapHandler.h"
#include "app/calmodel/ModelChangeRouter.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/UserLogMap.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/FuelScalars.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/LogMap.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace korr {

namespace {

using vellora::ICalibration;
using vellora::MetaObject;
using vellora::SiteIndex;
using vellora::Var;

// getAxisUnit() returns a reference, so the record for "no object" must outlive the call; the
// function-local static gives it that lifetime.
const vellora::UnitsRecord& emptyUnit()
{
    static const vellora::UnitsRecord unit;
    return unit;
}

// The number of decimals is held to 0 to 15, so a request for 20 prints 15 and a negative one
// prints none. Callers that give negative decimals the meaning "the object's own format" must
// branch before they come here.
String formatFixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 15), value);
    return String(buffer);
}

// The visitor that follows a function object's changes.
class ObjectChangeSignalVisitor : public Visitor,
                                  public VTarget<MetaObject>,
                                  public VTarget<FxObject>,
                                  public VTarget<UserLogMap>
{
public:
    explicit ObjectChangeSignalVisitor(std::function<void(FxObject&)> onFunction)
        : onFunction_(std::move(onFunction))
    {}
    // Plain objects and user log maps are accepted without any action: they have no function
    // signal to follow.
    bool visit(MetaObject*) override { return true; }
    bool visit(UserLogMap*) override { return true; }
    bool visit(FxObject* object) override
    {
        onFunction_(*object);
        return true;
    }

private:
    std::function<void(FxObject&)> onFunction_;
};

// The definition items an axis takes its breakpoints from: its indirect
// table and its start and step options.
void breakpointSources(vellora::Axis& axis, ICalibration* cal, std::vector<MetaObject*>& out)
{
    // Only an indirect axis is asked for dependency 0. A dependency that comes back null is
    // skipped here, so callers may dereference each entry of the list.
    if (axis.isIndirect()) {
        if (MetaObject* table = axis.getDependency(0, cal))
            out.push_back(table);
    }
    for (int kind : {3, 4})
        if (MetaObject* option = axis.getDependency(kind, cal))
            out.push_back(option);
}

} // namespace

MetaObjectModel::MetaObjectModel()
{
    followSessionPreferences();
}

MetaObjectModel::MetaObjectModel(vellora::MetaObject* object, ISession* session)
{
    // The preference must be in place before attach(), because attach() runs rebuild() and that
    // already fills range_.
    followSessionPreferences();
    attach(object, session);
}

void MetaObjectModel::followSessionPreferences()
{
    // Asked at each derivation, so the session's current answer counts.
    range_.setPreference(
        [this] { return session_ ? session_->rangeModePreference() : RangeMode::defaultMode; });
}

MetaObjectModel::~MetaObjectModel()
{
    // Connections go first, so no signal can reach the model while it is being taken apart.
    detachConnections();
    // Views still showing the model leave their pages; they must not call back.
    const std::vector<IModelView*> views = views_;
    // Both lists are emptied before closeView() runs on the copy. A view that detaches itself in
    // response then finds nothing to remove, and the loop does not walk a list that changes
    // beneath it.
    views_.clear();
    liveViews_.clear();
    for (IModelView* view : views)
        view->closeView();
    // The object holds a bare pointer to the scalar this model owns, so it must let go before the
    // member is destroyed.
    if (object_ && fuelScalar_)
        object_->setUserScalar(nullptr);
}

vellora::ICalibration* MetaObjectModel::holder() const
{
    return holder_;
}

// Tells the router which ranges concern this model. It must run again after dataRef_, dynamicAxes_
// or the range sets change, which is why rebuild() and setScalingMode() call it once those are
// filled.
void MetaObjectModel::updateRoute()
{
    ModelChangeRouter* router = router_.get();
    if (!router)
        return;
    const bool hasData = dataRef_.hasAddress() && dataRef_.size > 0;
    // The last argument is true when an address test cannot rule a change out: the object has no
    // data of its own or its axes can vary. onCalibrationChanged() makes the same exception before
    // it rejects a change by range.
    router->add(this,
                {&objectRanges_, &breakpointRanges_, &channelOptionRanges_, &shapeOptionRanges_},
                !object_ || !hasData || dynamicAxes_);
}

// Walks the object and everything it depends on, directly or through other items, and adds a
// listener for each one that has data in region B. Earlier listeners are removed first, so calling
// it again does not pile them up.
void MetaObjectModel::registerDataListeners()
{
    unregisterDataListeners();
    if (!object_ || !ecu_)
        return;
    std::vector<MetaObject*> seen;
    std::vector<MetaObject*> pending{object_};
    while (!pending.empty()) {
        MetaObject* object = pending.back();
        pending.pop_back();
        // Items can share dependencies or refer back to each other; the list of seen items gives
        // each one a single visit and ends the walk on a cycle.
        if (!object || std::find(seen.begin(), seen.end(), object) != seen.end())
            continue;
        seen.push_back(object);
        for (int i = 0; i < object->dependencyCount(); ++i) {
            try {
                // A dependency slot may be numbered but not available, which is reported by
                // out_of_range. That slot is passed over and the remaining ones are still
                // followed.
                pending.push_back(object->getDependency(i, holder_));
            } catch (const std::out_of_range&) {
            }
        }
        const vellora::EcuDataRef ref = object->wholeDataRef(holder_);
        if (!ref.hasAddress() || ref.size == 0 || !object->isInRegionB())
            continue;
        vellora::DataListener listener;
        listener.callback = {this, nullptr};
        listener.address = ref.address;
        listener.size = ref.size;
        listener.page = ref.page;
        listener.serial = std::uint32_t(dataListeners_.size());
        listener.requestClass = 3;
        try {
            ecu_->commsApi().dataListeners().add(listener);
            // Recorded only after add() has succeeded. If an equal listener was already present,
            // it is not ours, and unregisterDataListeners() must not remove it.
            dataListeners_.push_back(listener);
        } catch (const Exception&) {
            // An equal listener is already there: nothing more to watch.
        }
    }
    // The Ecu is remembered apart from ecu_, so removal goes to the one that received the
    // listeners. The change is announced once for the whole batch instead of once per listener.
    listenerEcu_ = ecu_;
    if (!dataListeners_.empty())
        ecu_->commsApi().dataListenersChanged();
}

void MetaObjectModel::unregisterDataListeners()
{
    if (dataListeners_.empty())
        return;
    // If the Ecu has gone there is nothing to remove from, but the local list is still cleared so
    // that the next registration starts from empty.
    if (vellora::Ecu* ecu = listenerEcu_.get()) {
        for (const vellora::DataListener& listener : dataListeners_)
            ecu->commsApi().dataListeners().remove(listener);
        ecu->commsApi().dataListenersChanged();
    }
    dataListeners_.clear();
}

// Undoes whatever attach() connected: data listeners, router entry, function signal, holder, Ecu
// and definition signals, and the log map handler. The views stay attached, because the model may
// be bound to another object straight afterwards.
void MetaObjectModel::detachConnections()
{
    unregisterDataListeners();
    if (ModelChangeRouter* router = router_.get())
        router->remove(this);
    router_ = nullptr;
    functionObjectConnection_.disconnect();
    for (const SignalConnectionTemporary& c : connections_)
        c.disconnect();
    connections_.clear();
    // The handler's signal is disconnected before the handler is released, so its closing down
    // cannot call onCellUpdate().
    if (logMapHandler_)
        logMapHandler_->siteChanged.disconnect(this);
    logMapHandler_.reset();
}

// Binds the model to an object and a session, either of which may be null; attach(nullptr,
// nullptr) empties the model. Everything tied to the old binding is released before the members
// change, and signals are connected only after rebuild() has brought the cache and ranges into
// line with the new object.
void MetaObjectModel::attach(vellora::MetaObject* object, ISession* session)
{
    vellora::Ecu* ecu = session ? session->ecu() : nullptr;
    rangeKnown_ = false;
    // The Ecu is the calibration holder: its writes are undoable and, on
    // line, reach the ECU.
    ICalibration* holder = ecu;
    // Binding the same object, session and Ecu again keeps cache and connections as they are. With
    // both object and session null the work is done regardless, so that form can be relied on to
    // clear the model.
    if (session == session_ && ecu == ecu_ && object == object_ && (object || session))
        return;

    detachConnections();
    // The old object must drop the scalar before fuelScalar_ is reset, or it would keep a pointer
    // to a destroyed one. When the same object is bound to another session, its scalar stays.
    if (object_ && fuelScalar_ && object_ != object)
        object_->setUserScalar(nullptr);
    if (object_ != object)
        fuelScalar_.reset();

    session_ = session;
    ecu_ = ecu;
    holder_ = holder;
    object_ = object;
    // rebuild() computes the shape only when there is an Ecu as well as an object. For an object
    // without an Ecu, and for no object at all, this call is what sets it.
    computeShape(columns_, rows_);
    ecuObject_ = object ? object->asEcuObject() : nullptr;
    if (holder_ && object_)
        router_ = &holder_->attachment<ModelChangeRouter>();

    if (object_) {
        // A function object's result can alter in any cell when its inputs do, so its signal leads
        // to a full rebuild and not to single cells.
        ObjectChangeSignalVisitor visitor([this](FxObject& function) {
            functionObjectConnection_ = function.changed.connect(this, [this] {
                fullReset();
                axesCheckDirty_ = true;
                emitReset();
            });
        });
        try {
            // A bad_cast from accept() is taken to mean that there is no function object to
            // follow, and binding goes on.
            object_->accept(visitor);
        } catch (const std::bad_cast&) {
        }
    }

    // Needs object_, holder_, ecuObject_ and router_ already set: the stride comes from ecuObject_
    // and the route is registered with router_.
    rebuild();

    if (object_ && ecu_) {
        if (vellora::LogMap* own = object_->asLogMap()) {
            ModelManager* manager = session_ ? session_->modelManager() : nullptr;
            LogMapHandler::ModelResolver models;
            // The handler may ask for a model after the manager has gone. The guarded pointer
            // turns that into a null result; with no manager at all the resolver stays an empty
            // function.
            if (manager)
                models = [guard = GuardedPtr<ModelManager>(manager)](vellora::MetaObject* object) {
                    ModelManager* m = guard.get();
                    return m ? m->modelFor(object) : nullptr;
                };
            logMapHandler_ = std::make_unique<LogMapHandler>(own, ecu_, std::move(models));
            // Cells are (x, y); the grid has x along its columns.
            logMapHandler_->siteChanged.connect(this, [this](int x, int y) { onCellUpdate(y, x); });
            // Live views survive a change of object, so a handler made for the new object has to
            // be started here; setLiveView() will not be called again for them.
            if (!liveViews_.empty())
                logMapHandler_->setActive(true);
        } else if (holder_) {
            if (vellora::LogMap* linked = object_->logMap(holder_)) {
                // The holder reports every log map through one signal, hence the comparison with
                // the linked map. Coordinates arrive as (x, y) and are swapped into (row, column).
                connections_.push_back(holder_->logMapChanged.connect(
                    this, [this, linked](vellora::LogMap* map, int x, int y) {
                        if (map == linked)
                            onCellUpdate(y, x);
                    }));
            }
        }
    }
    // Calibration and volatile changes arrive through the holder's router.
    if (ecu_) {
        connections_.push_back(ecu_->calibrationReset.connect(this, [this] {
            fullReset();
            axesCheckDirty_ = true;
        }));
        if (vellora::Vdf* vdf = ecu_->vdf()) {
            // The object belongs to the definition, so object_ would dangle once the definition is
            // released. Emptying the model at the signal prevents any later read through it.
            connections_.push_back(
                vdf->releaseSignal()->connect(this, [this] { attach(nullptr, nullptr); }));
            // Display units applied to the definition show every value and
            // axis in its new unit at once.
            connections_.push_back(vdf->unitsChanged.connect(this, [this] {
                fullReset();
                axesCheckDirty_ = true;
            }));
        }
        // Nothing may read through an ECU that has gone.
        connections_.push_back(ecu_->destroyed.connect(this, [this] { attach(nullptr, nullptr); }));
    }
    // The object goes with its own definition, which need not be the one
    // the ECU holds (or the ECU may hold none yet).
    if (object_) {
        vellora::Vdf* own = object_->vdf();
        // When the object's definition is the one the Ecu holds, its release is already connected
        // above; the test avoids a second connection to the same signal.
        if (own && own != (ecu_ ? ecu_->vdf() : nullptr))
            connections_.push_back(
                own->releaseSignal()->connect(this, [this] { attach(nullptr, nullptr); }));
    }
    emitReset();
}

// The first axis gives the columns and the second the rows. A map with 4 sites on x and 3 on y is
// 4 columns by 3 rows, a curve of 8 sites is 8 by 1, and a single value is 1 by 1. An object
// without sites is 0 by 0, and an axis that comes back null counts as 0.
void MetaObjectModel::computeShape(int& columns, int& rows) const
{
    auto along = [this](int n) {
        if (!object_ || object_->siteCount(holder_) <= 0)
            return 0;
        if (n >= object_->axisCount(holder_))
            return 1;
        MetaObject* axis = object_->axis(n, holder_);
        return axis ? std::max(axis->siteCount(holder_), 0) : 0;
    };
    columns = along(0);
    rows = along(1);
}

// Computes the shape afresh and compares it with the one the cache was sized for. With variable
// axes the two can differ at any time, and slots must not be filled or walked while they do.
bool MetaObjectModel::shapeChanged() const
{
    int columns = 0;
    int rows = 0;
    computeShape(columns, rows);
    return columns != columns_ || rows != rows_;
}

// Derives everything from the object anew: shape, cache, address ranges, listeners and route. It
// emits nothing, so callers must do that themselves, as attach() and fullReset() do.
void MetaObjectModel::rebuild()
{
    valueCache_.clear();
    objectRanges_.clear();
    axisRanges_.clear();
    unregisterDataListeners();
    // No real shape is negative, so -1 makes ensureStateCache() discard the states at the next
    // query.
    stateRows_ = -1;
    stateColumns_ = -1;
    // This call also sets dataRef_, stride_ and dimensions_, on which fill() and updateRoute()
    // depend, so it has to come before both.
    buildAxisItemRanges();
    if (object_ && ecu_) {
        dynamicAxes_ = object_->hasVariableAxis(holder_);
        computeShape(columns_, rows_);
        // The zeros are placeholders until the values are read; valuesDirty_ tells readers to load
        // them first.
        valueCache_.assign(std::size_t(rows_) * std::size_t(columns_), 0.0);
        valuesDirty_ = true;
        buildObjectRanges();
        buildAxisRanges();
        if (!views_.empty()) {
            registerDataListeners();
            refreshValues();
        }
    }
    updateRoute();
    updateRanges();
}

void MetaObjectModel::buildObjectRanges()
{
    objectRanges_.clear();
    if (object_)
        objectRanges_.addObject(*object_);
}

// Collects the data that feeds the axes' own positions. onVolatileChanged() uses these ranges to
// recognise changes that move only a position on an axis and leave the cells alone.
void MetaObjectModel::buildAxisRanges()
{
    axisRanges_.clear();
    if (!object_)
        return;
    for (int n = 0; n < object_->axisCount(holder_); ++n) {
        MetaObject* axis = object_->axis(n, holder_);
        if (!axis)
            continue;
        if (MetaObject* source = axis->axisSource(0, holder_))
            axisRanges_.add(source->wholeDataRef(holder_));
    }
}

// Rebuilds the model and tells the views. While resetting_ is set, fill() refuses to run and
// updateRanges() leaves the cells out, so the values and ranges made inside the block are
// provisional.
void MetaObjectModel::fullReset()
{
    struct Restore
    {
        bool& flag;
        // Clearing the flag in a destructor covers an exception from rebuild() or from a receiver
        // of the signal; a flag left set would block every later fill.
        ~Restore() { flag = false; }
    };
    {
        resetting_ = true;
        Restore restore{resetting_};
        rebuild();
        emitAboutToReset();
    }
    // Both calls repeat work of rebuild() on purpose. The refill there did nothing but clear
    // valuesDirty_, so without this explicit one the cache would stay at zero and the data range
    // would be taken from those zeros.
    refreshValues();
    updateRanges();
    emitReset();
}

// Turns a cell into the object's site order, x first: row 2, column 5 of a map becomes sites 5 and
// 2. With one axis the row is dropped, and with none the result is empty. A third axis is counted,
// but its index keeps the value SiteIndex starts with.
SiteIndex MetaObjectModel::sitesOf(int row, int column) const
{
    SiteIndex sites;
    const int count = object_ ? std::min(object_->axisCount(holder_), 3) : 0;
    if (count <= 0)
        return sites;
    sites.count = count;
    sites.index[0] = std::uint32_t(std::max(column, 0));
    if (count > 1)
        sites.index[1] = std::uint32_t(std::max(row, 0));
    return sites;
}

// Expects object_ to be set; callers check. The status starts as "no data", so a read that leaves
// it untouched does not pass for a valid one, and an unavailable value comes back undefined
// whatever the object returned.
vellora::Var MetaObjectModel::readCell(int row, int column, std::uint8_t* state) const
{
    std::uint8_t status = ICalibration::kNoDataState;
    Var raw = object_->readRaw(sitesOf(row, column), holder_, &status);
    if (status & ValueState::Unavailable)
        raw = Var();
    if (state)
        *state = status;
    return raw;
}

// Reads one cell again and returns whether it changed. The cached number is converted back to raw
// for the test, because scaled doubles can differ by rounding while the stored element is the
// same. The cell must lie in the grid and the cache must not be empty.
bool MetaObjectModel::reloadCell(int row, int column)
{
    const SiteIndex sites = sitesOf(row, column);
    const Var raw = readCell(row, column, nullptr);
    double& slot = valueCache_[slotOf(row, column)];
    const Var cachedRaw = object_->scaledToRaw(Var::ofDouble(slot), sites, holder_);
    if (cachedRaw == raw)
        return false;
    slot = object_->rawToScaled(raw, sites, holder_).toDouble();
    return true;
}

// Loads the whole cache. With compare set it replaces only cells whose raw value differs and
// returns whether there were any; without it everything is loaded and the result is false. It also
// returns false, touching no cell, when there is nothing to fill, during a reset, or when variable
// axes no longer match the cache.
bool MetaObjectModel::fill(bool compare)
{
    // Whatever the run buffers held, only a refill by run below reads them anew.
    runBuffers_.rawsAreElements = false;
    if (!holder_ || !object_ || valueCache_.empty() || resetting_)
        return false;
    if (dynamicAxes_ && shapeChanged())
        return false;
    bool changed = false;
    // An axis object, a third axis and a compared fill take the cell-by-cell path below, since
    // they need the site lookup or the old value of each cell.
    if (!compare && dimensions_ <= 2 && !object_->asAxis()) {
        // Up to two axes a cell's slot is its element: read the elements in
        // memory order as one run and convert the run with the object's
        // scaling.
        const int count = int(valueCache_.size());
        RunBuffers run = takeRunBuffers();
        std::vector<Var>& raws = run.raws;
        std::vector<std::uint8_t>& statuses = run.statuses;
        // Every raw is written by the run; a status that the object leaves
        // unset stays "no data".
        raws.resize(valueCache_.size());
        statuses.assign(valueCache_.size(), ICalibration::kNoDataState);
        object_->getRaws(0, count, raws.data(), statuses.data(), holder_);
        // The buffer counts as a true copy of the elements only if none of them had to be blanked
        // in the loop below.
        run.rawsAreElements = true;
        for (std::size_t element = 0; element < raws.size(); ++element)
            if (statuses[element] & ValueState::Unavailable) {
                raws[element] = Var();
                run.rawsAreElements = false;
            }
        object_->realsFromRaws(raws.data(), valueCache_.data(), count, holder_);
        giveBackRunBuffers(std::move(run));
        return false;
    }
    for (int column = 0; column < columns_; ++column) {
        for (int row = 0; row < rows_; ++row) {
            if (compare) {
                // reloadCell() stands on the left of the || so that it runs for each cell. The
                // other way round, the first changed cell would stop the remaining ones from being
                // reloaded.
                changed = reloadCell(row, column) || changed;
                continue;
            }
            const Var raw = readCell(row, column, nullptr);
            valueCache_[slotOf(row, column)] =
                object_->rawToScaled(raw, sitesOf(row, column), holder_).toDouble();
        }
    }
    return changed;
}

void MetaObjectModel::refreshValues()
{
    // The mark is cleared even if fill() then declines, for example during a reset. Whoever lifts
    // the obstacle has to call this again, as fullReset() does.
    valuesDirty_ = false;
    fill(false);
}

// Loads outstanding values, then says whether each slot of the cache belongs to a cell of the
// present shape. The tests match those at the head of fill(), because a refused fill leaves the
// cache unfit to walk.
bool MetaObjectModel::readyToWalk()
{
    if (valuesDirty_)
        refreshValues();
    if (!holder_ || !object_ || valueCache_.empty() || resetting_)
        return false;
    return !(dynamicAxes_ && shapeChanged());
}

bool MetaObjectModel::forEachCell(const CellVisitor& visit)
{
    if (!readyToWalk())
        return false;
    // Columns outside and rows inside visits the slots in the order in which they lie in memory.
    for (int column = 0; column < columns_; ++column)
        for (int row = 0; row < rows_; ++row)
            visit(valueCache_[slotOf(row, column)], sitesOf(row, column), makeIndex(row, column));
    return true;
}

// Tells whether slot numbers and element numbers are the same, so that the cache and a run of raw
// elements can be walked side by side.
bool MetaObjectModel::cellsAreElements() const
{
    if (!holder_ || !object_ || valueCache_.empty() || dimensions_ > 2 || object_->asAxis())
        return false;
    // slotOf(0, columns_) is one past the last slot, so this compares the cache size with rows
    // times columns. The object must have exactly as many sites.
    if (rows_ <= 0 || columns_ <= 0 || valueCache_.size() != slotOf(0, columns_) ||
        std::size_t(std::max(object_->siteCount(holder_), 0)) != valueCache_.size())
        return false;
    // The elements follow the slots when the first, the next along either
    // axis and the last cell are their slots' elements.
    const auto follows = [&](int row, int column) {
        return std::size_t(object_->siteElement(sitesOf(row, column), holder_)) ==
               slotOf(row, column);
    };
    // With 3 rows and 4 columns the four probes must give elements 0, 1, 3 and 11. An object
    // stored the other way round gives 4 for the second probe and is rejected. With a single row
    // or column the min() falls back to index 0, so no probe leaves the grid.
    return follows(0, 0) && follows(std::min(1, rows_ - 1), 0) &&
           follows(0, std::min(1, columns_ - 1)) && follows(rows_ - 1, columns_ - 1);
}

bool MetaObjectModel::forEachElement(const ElementVisitor& visit)
{
    return walkElements(visit);
}

// Hands out a pointer into the cache. Writing through it alters only the cached number and not the
// calibration, and the pointer is good only until rebuild() replaces the cache. An index outside
// the grid, or an empty cache, throws.
double* MetaObjectModel::getRVal(const ModelIndex& index)
{
    if (!containsIndex(index) || index.row() < 0 || index.column() < 0 || valueCache_.empty())
        throw Exception(String("Invalid Axes in MetaObjectModel::getRVal"));
    if (valuesDirty_)
        refreshValues();
    return &valueCache_[slotOf(index.row(), index.column())];
}

// ---- korr::Model -----------------------------------------------------------

String MetaObjectModel::text(const ModelIndex& index, int role) const
{
    switch (role) {
    case DisplayRole:
    case SecondTextRole:
        return getValueText(index);
    case HintRole:
        return object_ ? object_->text(MetaObject::TextKind::Description) : String();
    default:
        return String();
    }
}

// Any value is first turned into text, so edits from a view pass through the same parsing and
// checks as typed input.
bool MetaObjectModel::setData(const ModelIndex& index, const Variant& value, int role)
{
    bool ok = false;
    const String text = value.toString(&ok);
    return ok && setText(index, role, text);
}

int MetaObjectModel::rowCount(const ModelIndex&) const
{
    return rows_;
}

int MetaObjectModel::columnCount(const ModelIndex&) const
{
    return columns_;
}

String MetaObjectModel::columnTitle(int, const ModelIndex&) const
{
    return String();
}

ModelFlags MetaObjectModel::flags(const ModelIndex&) const
{
    return kDefaultModelFlags;
}

// Returns true only if the element was really written. Unreadable text, a cell that cannot be
// written and a value equal to the present one all give false and no signal, so confirming an
// unchanged cell creates no edit.
bool MetaObjectModel::setText(const ModelIndex& index, int, const String& text)
{
    if (!object_ || !isWritable() || !containsIndex(index))
        return false;
    const Var current = readCell(index.row(), index.column(), nullptr);
    bool ok = false;
    const Var parsed = object_->textToRaw(text, ok, holder_);
    if (!ok || parsed.isUndefined())
        return false;
    if (parsed == current)
        return false;
    if (!setRaw(parsed, index, ValueState::Changed))
        return false;
    // setRaw() and setScaled() emit nothing themselves, so the change is announced here, after the
    // write.
    emitChanged(ModelSelection(index));
    return true;
}

// ---- Reading ---------------------------------------------------------------

bool MetaObjectModel::containsIndex(const ModelIndex& index) const
{
    return index.row() >= 0 && index.column() >= 0 && index.row() < rows_ &&
           index.column() < columns_;
}

// An index outside the grid, or no object, gives an undefined value and the state "no data" in
// place of an exception, so views may ask about any cell.
vellora::Var MetaObjectModel::getRaw(const ModelIndex& index, std::uint8_t* state) const
{
    if (!object_ || !containsIndex(index)) {
        if (state)
            *state = ValueState::NoData;
        return Var();
    }
    return readCell(index.row(), index.column(), state);
}

vellora::Var MetaObjectModel::getScaled(const ModelIndex& index, std::uint8_t* state) const
{
    const Var raw = getRaw(index, state);
    if (!object_ || raw.isUndefined())
        return Var();
    return object_->rawToScaled(raw, sitesOf(index.row(), index.column()), holder_);
}

// Fetches the cell's value from the baseline image by address, and not from the working data. The
// result is undefined for objects that are not stored in the ECU, for elements without an address
// and for addresses outside the image.
vellora::Var MetaObjectModel::getReferenceRaw(const ModelIndex& index) const
{
    if (!ecuObject_ || !holder_ || !containsIndex(index))
        return Var();
    // The reference image is the image as last loaded.
    const int element = object_->siteElement(sitesOf(index.row(), index.column()), holder_);
    const vellora::EcuDataRef ref = ecuObject_->address(element, holder_);
    // The element is carried in a 64-bit integer, so more than 8 bytes cannot be handled.
    if (!ref.hasAddress() || ref.size == 0 || ref.size > 8)
        return Var();
    bool inRegion = false;
    const std::uint64_t value = holder_->readBaselineValue(ref, &inRegion);
    if (!inRegion)
        return Var();
    std::uint8_t bytes[8] = {};
    // The lowest byte goes first: a 2-byte value of 0x1234 becomes the bytes 0x34, 0x12, which
    // decodeRaw() then reads as the element.
    for (std::uint32_t i = 0; i < ref.size; ++i)
        bytes[i] = std::uint8_t(value >> (8 * i));
    return ecuObject_->decodeRaw(vellora::EcuRaw(bytes, ref.size));
}

vellora::Var MetaObjectModel::getReferenceScaled(const ModelIndex& index) const
{
    const Var raw = getReferenceRaw(index);
    if (raw.isUndefined())
        return Var();
    return object_->rawToScaled(raw, sitesOf(index.row(), index.column()), holder_);
}

// Negative decimals ask for the object's own format. Enumerations and values that cannot become a
// real number keep that format even when decimals are given, because a fixed-point number would
// say nothing about them.
String MetaObjectModel::formatValue(const ModelIndex& index, int decimals,
                                    std::uint8_t* state) const
{
    if (!object_)
        return String();
    const Var raw = getRaw(index, state);
    if (raw.isUndefined())
        return String();
    if (decimals < 0)
        return object_->rawToText(raw, holder_);
    const Var scaled = object_->rawToScaled(raw, sitesOf(index.row(), index.column()), holder_);
    if (object_->enumeration(holder_) || !object_->isConvertibleToReal(holder_))
        return object_->rawToText(raw, holder_);
    return formatFixed(scaled.toDouble(), decimals);
}

String MetaObjectModel::getValueText(const ModelIndex& index) const
{
    if (!object_)
        return String();
    if (ecu_) {
        // While the connection is open and the lowest status bit is set, cells of objects in
        // region A are shown blank and no value is read for them.
        const vellora::CommsApi& comms = ecu_->commsApi();
        if (comms.state() == vellora::CommsState::Open && (comms.statusWord() & 1u) &&
            object_->isInRegionA())
            return String();
    }
    const Var raw = getRaw(index, nullptr);
    if (raw.isUndefined())
        return String();
    return object_->rawToText(raw, holder_);
}

// Keeps the states as long as the shape is the one they were sized for, and otherwise marks all
// cells as not read. Setting stateRows_ to -1 is thus enough to discard them.
void MetaObjectModel::ensureStateCache() const
{
    if (stateRows_ == rows_ && stateColumns_ == columns_)
        return;
    stateRows_ = rows_;
    stateColumns_ = columns_;
    stateCache_.assign(std::size_t(rows_) * std::size_t(columns_), ValueState::NotRead);
}

std::uint8_t MetaObjectModel::getCachedValueState(const ModelIndex& index) const
{
    ensureStateCache();
    if (!containsIndex(index)) {
        std::uint8_t state = ValueState::NoData;
        getRaw(index, &state);
        return state;
    }
    std::uint8_t& slot = stateCache_[slotOf(index.row(), index.column())];
    // Each state is read at the first request and kept. onCalibrationChanged() puts single slots
    // back to NotRead, so only the cells that changed are read again.
    if (slot == ValueState::NotRead) {
        std::uint8_t state = ValueState::NoData;
        if (object_)
            getRaw(index, &state);
        slot = state;
    }
    return slot;
}

std::uint8_t MetaObjectModel::getValueState(const ModelIndex& index) const
{
    return getCachedValueState(index);
}

// ---- Writing ---------------------------------------------------------------

bool MetaObjectModel::setRaw(const vellora::Var& raw, const ModelIndex& index, std::uint8_t state)
{
    if (!object_ || !isWritable() || !containsIndex(index))
        return false;
    const SiteIndex sites = sitesOf(index.row(), index.column());
    if (!object_->writeRaw(raw, sites, state, holder_))
        return false;
    if (!valueCache_.empty()) {
        double& slot = valueCache_[slotOf(index.row(), index.column())];
        const Var cachedRaw = object_->scaledToRaw(Var::ofDouble(slot), sites, holder_);
        // A slot that already converts to the written raw value keeps its number, which avoids
        // needless rounding differences.
        if (!(cachedRaw == raw))
            slot = object_->rawToScaled(raw, sites, holder_).toDouble();
    }
    return true;
}

// Gives the object's range with the smaller limit first; object_ must be set. A falling scaling
// can yield its limits as 0 and -127.5, which are swapped to -127.5 and 0. setScaled() depends on
// this order, since std::clamp is undefined when low exceeds high.
void MetaObjectModel::scaledRange(double& minimum, double& maximum) const
{
    Var low;
    Var high;
    object_->realRange(low, high, 1, holder_);
    rangeKnown_ = true;
    minimum = low.toDouble();
    maximum = high.toDouble();
    if (minimum > maximum)
        std::swap(minimum, maximum);
}

bool MetaObjectModel::setScaled(const vellora::Var& scaled, const ModelIndex& index,
                                std::uint8_t state)
{
    if (!object_ || !isWritable() || !containsIndex(index) || scaled.isUndefined())
        return false;
    double minimum = 0.0;
    double maximum = 0.0;
    scaledRange(minimum, maximum);
    double value = scaled.toDouble();
    // NaN fails every comparison, so it would come through the clamp unchanged; it has to be
    // refused before.
    if (std::isnan(value))
        return false;
    // A value beyond the range is not rejected but set to the nearest limit: 300 in a range of 0
    // to 255 is written as 255.
    value = std::clamp(value, minimum, maximum);
    const SiteIndex sites = sitesOf(index.row(), index.column());
    if (!object_->writeScaled(Var::ofDouble(value), sites, state, holder_))
        return false;
    // The element holds the clamped value rounded to a raw step: the cache
    // takes that, or a view would draw a value the calibration never held
    // (and the change handler, comparing in raw, would never mend it).
    if (!valueCache_.empty()) {
        const Var written = readCell(index.row(), index.column(), nullptr);
        // If the element cannot be read back, the clamped value is the best number at hand and is
        // kept.
        valueCache_[slotOf(index.row(), index.column())] =
            written.isUndefined() ? value
                                  : object_->rawToScaled(written, sites, holder_).toDouble();
    }
    return true;
}

// The weighted tools are the editing operations' (MetaObjectModelEditing.cpp).

// ---- Object queries --------------------------------------------------------

vellora::MetaObject* MetaObjectModel::getAxis(int n) const
{
    if (!object_ || n < 0 || n >= object_->axisCount(holder_))
        return nullptr;
    return object_->axis(n, holder_);
}

String MetaObjectModel::getTitle() const
{
    if (!object_)
        return String();
    String title = object_->displayName(holder_);
    title += " ";
    title += object_->text(MetaObject::TextKind::TypeName);
    return title;
}

int MetaObjectModel::getDimensionCount() const
{
    return object_ ? object_->axisCount(holder_) : 0;
}

// Yields empty text without an Ecu, for a missing axis, for a position outside it and for an
// undefined breakpoint. Negative decimals again mean the axis's own format.
String MetaObjectModel::getAxisValueText(int n, int i, int decimals) const
{
    MetaObject* axis = getAxis(n);
    if (!ecu_ || !axis || i < 0 || i >= axis->siteCount(holder_))
        return String();
    const Var raw = axis->getRaw(i, nullptr, holder_);
    if (raw.isUndefined())
        return String();
    if (decimals < 0)
        return axis->getText(i, holder_);
    return formatFixed(axis->getReal(i, holder_).toDouble(), decimals);
}

String MetaObjectModel::getAxisName(int n) const
{
    if (!object_)
        return String();
    if (MetaObject* axis = getAxis(n))
        return axis->text(MetaObject::TextKind::ChannelName);
    // A number beyond the axes stands for the cell values, so the object's own name is given: for
    // a curve, n = 0 names its axis and n = 1 the curve itself.
    return object_->text(MetaObject::TextKind::ChannelName);
}

const vellora::UnitsRecord& MetaObjectModel::getAxisUnit(int n) const
{
    if (!object_)
        return emptyUnit();
    if (MetaObject* axis = getAxis(n))
        return axis->unitsRecord(holder_);
    return object_->unitsRecord(holder_);
}

void MetaObjectModel::setOwner(GuardedObject* owner)
{
    owner_ = owner;
    emitReset();
}

bool MetaObjectModel::isWritable() const
{
    return object_ && object_->isWritable(holder_);
}

int MetaObjectModel::getDecimals() const
{
    return object_ ? object_->decimals(holder_) : 0;
}

// Formats the range limit of greater magnitude as a measure for column widths: for -150 to 50 that
// is -150, for -40 to 215 it is 215. Without an object a three-digit sample serves instead.
String MetaObjectModel::getWidestText(int decimals) const
{
    if (!object_)
        return String("888");
    double minimum = 0.0;
    double maximum = 0.0;
    scaledRange(minimum, maximum);
    const double value = std::fabs(minimum) > std::fabs(maximum) ? minimum : maximum;
    if (decimals < 0)
        return object_->formatReal(Var::ofDouble(value), holder_);
    return formatFixed(value, decimals);
}

double MetaObjectModel::getMaximum() const
{
    if (!object_)
        return 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    scaledRange(minimum, maximum);
    return maximum;
}

double MetaObjectModel::getMinimum() const
{
    if (!object_)
        return 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    scaledRange(minimum, maximum);
    return minimum;
}

ModelIdentity MetaObjectModel::getModelID() const
{
    // There is no identity for "nothing", so a caller must know that an object is attached;
    // otherwise this throws.
    if (!object_)
        throw Exception(String("IMetaObjectModel::getModelID() - no object"));
    ModelIdentity identity;
    fillIdentity(identity, object_);
    return identity;
}

// Created with defaults for the current object at the first request. serialize() saves the
// settings only if they exist, so calling this merely to look makes them part of what is saved.
CorrectionSettings& MetaObjectModel::getLogMapCorrections()
{
    if (!logMapCorrections_) {
        logMapCorrections_ = std::make_unique<CorrectionSettings>();
        logMapCorrections_->setDefaults(object_);
    }
    return *logMapCorrections_;
}

// ---- Change handling -------------------------------------------------------

void MetaObjectModel::buildAxisItemRanges()
{
    breakpointRanges_.clear();
    channelOptionRanges_.clear();
    shapeOptionRanges_.clear();
    dataRef_ = object_ ? object_->wholeDataRef(holder_) : vellora::EcuDataRef();
    // The stride is the distance between neighbouring elements: 2-byte elements with a gap of 2
    // lie 4 bytes apart. Zero means that addresses cannot be turned into cells, and
    // onCalibrationChanged() then compares them all.
    stride_ = ecuObject_ ? std::uint64_t(ecuObject_->elementSize()) + ecuObject_->elementGap() : 0;
    dimensions_ = object_ ? object_->axisCount(holder_) : 0;
    for (int n = 0; n < dimensions_; ++n) {
        MetaObject* axisObject = object_->axis(n, holder_);
        vellora::Axis* axis = axisObject ? axisObject->asAxis() : nullptr;
        if (!axis)
            continue;
        std::vector<MetaObject*> sources;
        breakpointSources(*axis, holder_, sources);
        for (MetaObject* source : sources)
            breakpointRanges_.add(source->wholeDataRef(holder_));
        // The option that picks the live channel moves the axis ranges; the
        // options that pick the count or the table change the shape.
        if (MetaObject* option = axis->getDependency(5, holder_))
            channelOptionRanges_.add(option->wholeDataRef(holder_));
        for (int kind : {2, 6})
            if (MetaObject* option = axis->getDependency(kind, holder_))
                shapeOptionRanges_.add(option->wholeDataRef(holder_));
    }
}

// Works out what a batch of changed addresses means for this model. Plain data changes reload the
// cells they hit, changes to axis items may mark the axes or force a reset, and one signal at the
// end covers the batch.
void MetaObjectModel::onCalibrationChanged(const std::vector<vellora::ChangeDetail>& details)
{
    if (!object_)
        return;
    const vellora::EcuDataRef& whole = dataRef_;
    const bool hasData = whole.hasAddress() && whole.size > 0;
    // Most changes concern other objects: they cost a range test only.
    if (hasData && !dynamicAxes_ && !objectRanges_.touches(details) &&
        !(dimensions_ > 0 &&
          (breakpointRanges_.touches(details) || channelOptionRanges_.touches(details) ||
           shapeOptionRanges_.touches(details))))
        return;
    changedCells_.clear();
    // A changed shape makes the slot arithmetic below meaningless, so everything is rebuilt.
    // fullReset() sends its own signals, hence the return without a further one.
    if (dynamicAxes_ && shapeChanged()) {
        fullReset();
        return;
    }
    bool touched = false;
    bool structural = false;
    bool wholeRefresh = false;
    const std::uint64_t cells = valueCache_.size();

    for (const vellora::ChangeDetail& detail : details) {
        const vellora::DataRange range = vellora::DataRange::of(detail);
        if (!objectRanges_.overlaps(range)) {
            // An object without data of its own gives no address to compare with, so any change
            // that reaches this point is treated as able to alter the whole of it.
            if (!hasData)
                structural = true;
            continue;
        }
        touched = true;
        if (valuesDirty_)
            refreshValues();
        // Leaving here when there are no cells also protects the code below, which subtracts 1
        // from cells and divides by rows_.
        if (!hasData || cells == 0)
            continue;
        const std::uint64_t start = detail.address;
        // The sums are made in 64 bits, so a range that ends at the top of a 32-bit address space
        // does not wrap to a small number.
        const std::uint64_t end = std::uint64_t(detail.address) + detail.size;
        const std::uint64_t base = whole.address;
        const std::uint64_t limit = std::uint64_t(whole.address) + whole.size;
        if (end <= base || start >= limit || detail.addressExtension != whole.page)
            continue;
        if (stride_ == 0 || dimensions_ > 2) {
            // No element size to divide by, or elements beyond the grid's two
            // axes: every cell is read again and compared.
            wholeRefresh = true;
            continue;
        }
        // Every element one of the changed bytes lies in.
        const std::uint64_t first = start > base ? (start - base) / stride_ : 0;
        const std::uint64_t last = std::min((std::min(end, limit) - 1 - base) / stride_, cells - 1);
        for (std::uint64_t position = first; position <= last; ++position) {
            // Elements run down each column: with 3 rows, position 4 is column 4 / 3 = 1 and row 4
            // % 3 = 1. With a single axis the position is the column itself.
            const int column =
                dimensions_ >= 2 ? int(position / std::uint64_t(rows_)) : int(position);
            const int row = dimensions_ >= 2 ? int(position % std::uint64_t(rows_)) : 0;
            reloadCell(row, column);
            if (stateRows_ >= 0 && position < stateCache_.size())
                stateCache_[std::size_t(position)] = ValueState::NotRead;
            if (!structural)
                changedCells_.add(makeIndex(row, column));
        }
    }
    if (wholeRefresh) {
        // A compared fill does not say which cells differed, so all states are dropped and no
        // single cells are listed.
        fill(true);
        stateRows_ = -1;
        stateColumns_ = -1;
        changedCells_.clear();
    }

    bool reset = false;
    bool axisMarked = false;
    if (dimensions_ > 0) {
        if (breakpointRanges_.touches(details))
            axisMarked = true;
        if (channelOptionRanges_.touches(details)) {
            if (ecu_)
                ecu_->emitScalingChanged();
            buildAxisRanges();
        }
        if (shapeOptionRanges_.touches(details)) {
            if (ecu_)
                ecu_->emitScalingChanged();
            buildAxisRanges();
            axisMarked = true;
            reset = true;
        }
    }
    if (axisMarked)
        axesCheckDirty_ = true;
    // Done only after all range tests, because the rebuild clears and refills the sets those tests
    // read.
    if (reset) {
        fullReset();
        structural = true;
    }

    if (touched || structural || wholeRefresh) {
        rangeKnown_ = false;
        // Here the change cannot be pinned to particular cells, so the signal goes out with an
        // empty selection in place of a partial list.
        if (structural || axisMarked || wholeRefresh) {
            stateRows_ = -1;
            stateColumns_ = -1;
            changedCells_.clear();
        }
        emitChanged(changedCells_);
    }
}

// Handles changes of running data as opposed to edits. Nothing is done when nobody listens, when
// the object's ranges are not hit, or when every change lies within the data that feeds the axes.
void MetaObjectModel::onVolatileChanged(const std::vector<vellora::ChangeDetail>& details)
{
    if (!object_ || !changed.hasConnections())
        return;
    bool allInAxes = true;
    bool overlapped = false;
    for (const vellora::ChangeDetail& detail : details) {
        const vellora::DataRange range = vellora::DataRange::of(detail);
        if (allInAxes && !axisRanges_.containsWhole(range))
            allInAxes = false;
        if (objectRanges_.overlaps(range)) {
            axesCheckDirty_ = true;
            overlapped = true;
        }
        // Once the object is hit and one change lies outside the axis data, the remaining entries
        // cannot alter the outcome.
        if (overlapped && !allInAxes)
            break;
    }
    if (allInAxes || !overlapped)
        return;
    rangeKnown_ = false;
    if (object_->isInRegionA()) {
        // For region A the cells are compared first and the views are called only if a raw value
        // differs, which saves redrawing on repeated equal data.
        if (fill(true))
            emitReset();
        return;
    }
    emitReset();
}

void MetaObjectModel::onCellUpdate(int row, int column)
{
    // A negative coordinate names no single cell and is taken as a change of the whole map.
    if (row < 0 || column < 0) {
        emitReset();
        return;
    }
    // A linked log map's cell outside this model's grid is nothing here.
    if (row >= rowCount() || column >= columnCount())
        return;
    emitChanged(ModelSelection(makeIndex(row, column)));
}

// ---- Scaling mode ----------------------------------------------------------

void MetaObjectModel::setScalingMode(ScalingMode mode)
{
    if (static_cast<int>(mode) == 0)
        return;
    rangeKnown_ = false;
    scalingMode_ = mode;
    objectRanges_.clear();
    if (object_) {
        // The object lets go of the old scalar before fuelScalar_ is replaced, since that
        // assignment destroys it.
        object_->setUserScalar(nullptr);
        vellora::Vdf* vdf = ecu_ ? ecu_->vdf() : object_->vdf();
        std::unique_ptr<vellora::UserScalar> scalar;
        bool replace = true;
        switch (mode) {
        case ScalingMode::Normal:
            break;
        case ScalingMode::PulseWidth:
            scalar = std::make_unique<vellora::PulseWidthScalar>(vdf, object_);
            break;
        case ScalingMode::DutyCycleHalf:
            scalar = std::make_unique<vellora::DutyCycleScalar>(0.5, vdf, object_);
            break;
        case ScalingMode::DutyCycle:
            scalar = std::make_unique<vellora::DutyCycleScalar>(1.0, vdf, object_);
            break;
        case ScalingMode::DutyCycleDouble:
            scalar = std::make_unique<vellora::DutyCycleScalar>(2.0, vdf, object_);
            break;
        default:
            // A mode without a scalar of its own keeps the current one, which is handed back to
            // the object below. Normal differs: it leaves scalar empty with replace set, so the
            // current one is removed.
            replace = false;
            break;
        }
        if (replace)
            fuelScalar_ = std::move(scalar);
        object_->setUserScalar(fuelScalar_.get());
        buildObjectRanges();
        buildAxisItemRanges();
        updateRoute();
    }
    refreshValues();
    emitReset();
    if (ecu_)
        ecu_->emitScalingChanged();
    markLayoutChanged();
}

void MetaObjectModel::markLayoutChanged()
{
    if (session_)
        session_->markLayoutChanged();
}

// ---- Views -----------------------------------------------------------------

IMetaObjectModel* MetaObjectModel::linkedLogMapModel() const
{
    if (!object_ || object_->asLogMap() || !session_ || !session_->modelManager())
        return nullptr;
    vellora::LogMap* linked = object_->logMap(holder_);
    if (!linked)
        return nullptr;
    IMetaObjectModel* model = session_->modelManager()->modelFor(linked);
    return model == this ? nullptr : model;
}

// Registers a view here and with the linked log map's model, which must both know it. Values are
// loaded before the view is told whether the object is available, so it can draw at once.
void MetaObjectModel::attachView(IModelView* view)
{
    if (!view)
        return;
    views_.push_back(view);
    if (IMetaObjectModel* linked = linkedLogMapModel())
        linked->attachView(view);
    if (valuesDirty_)
        refreshValues();
    view->setObjectAvailable(viewAvailable_);
}

void MetaObjectModel::detachView(IModelView* view)
{
    if (IMetaObjectModel* linked = linkedLogMapModel())
        linked->detachView(view);
    // Removes every entry of the view, so one detach is enough even if it was attached twice. The
    // same holds for the live list.
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    const bool hadLive = !liveViews_.empty();
    liveViews_.erase(std::remove(liveViews_.begin(), liveViews_.end(), view), liveViews_.end());
    // Only the departure of the last live view stops the listeners and the handler; other live
    // views still need them.
    if (hadLive && liveViews_.empty()) {
        unregisterDataListeners();
        if (logMapHandler_)
            logMapHandler_->setActive(false);
    }
}

void MetaObjectModel::setLiveView(IModelView* view, bool on)
{
    if (IMetaObjectModel* linked = linkedLogMapModel())
        linked->setLiveView(view, on);
    if (on) {
        if (logMapHandler_)
            logMapHandler_->setActive(true);
        // Listeners are registered for the first live view only, and the values are read at that
        // moment because changes before it may have gone unnoticed. The test must come before the
        // view is added to the list.
        if (liveViews_.empty()) {
            registerDataListeners();
            refreshValues();
        }
        liveViews_.push_back(view);
        return;
    }
    const bool hadLive = !liveViews_.empty();
    liveViews_.erase(std::remove(liveViews_.begin(), liveViews_.end(), view), liveViews_.end());
    if (hadLive && liveViews_.empty()) {
        unregisterDataListeners();
        if (logMapHandler_)
            logMapHandler_->setActive(false);
    }
}

LogMapHandler* MetaObjectModel::getLogMapHandler() const
{
    if (logMapHandler_)
        return logMapHandler_.get();
    IMetaObjectModel* linked = linkedLogMapModel();
    return linked ? linked->getLogMapHandler() : nullptr;
}

// ---- Ranges ----------------------------------------------------------------

void MetaObjectModel::updateRanges()
{
    if (!object_)
        return;
    double objectMinimum = 0.0;
    double objectMaximum = 0.0;
    scaledRange(objectMinimum, objectMaximum);
    range_.setFullRange(objectMinimum, objectMaximum);

    double limitsMinimum = objectMinimum;
    double limitsMaximum = objectMaximum;
    if (ecuObject_) {
        Var low;
        Var high;
        object_->viewRange(low, high, holder_);
        // The proposed limits count only as a pair; if either is undefined, the object's own range
        // stands in for both.
        if (low.isDefined() && high.isDefined()) {
            limitsMinimum = low.toDouble();
            limitsMaximum = high.toDouble();
        }
    }
    range_.setFixedRange(limitsMinimum, limitsMaximum);

    // The search starts with the limits crossed over. For a range of 0 to 255 and cells 40 and 90,
    // the minimum falls from 255 to 40 and the maximum rises from 0 to 90. If no cell counts, 255
    // and 0 stay crossed, and the test below falls back to the object's range.
    double dataMinimum = objectMaximum;
    double dataMaximum = objectMinimum;
    if (!valueCache_.empty() && !resetting_) {
        if (valuesDirty_)
            refreshValues();
        for (double value : valueCache_) {
            if (std::isnan(value))
                continue;
            dataMinimum = std::min(dataMinimum, value);
            dataMaximum = std::max(dataMaximum, value);
        }
    }
    if (dataMinimum > dataMaximum)
        range_.setDataRange(objectMinimum, objectMaximum);
    else
        range_.setDataRange(dataMinimum, dataMaximum);
    range_.widenFixed(1.1);
}

// Serves saving and loading alike: the record starts with the current settings, passes through the
// archive and is applied again. If the archive step fails, the settings stay as they were.
void MetaObjectModel::serializeRange(Archive& archive)
{
    RangeRecord record;
    record.mode = static_cast<int>(range_.mode());
    record.userMinimum = range_.userMinimum();
    record.userMaximum = range_.userMaximum();
    // The qualified name is needed because the member function hides the free function of the same
    // name.
    if (!korr::serializeRange(archive, record))
        return;
    const bool known = record.mode >= static_cast<int>(RangeMode::defaultMode) &&
                       record.mode <= static_cast<int>(RangeMode::user);
    // A stored mode outside the known span becomes the default mode, so no invalid enumerator gets
    // into range_.
    range_.setMode(known ? static_cast<RangeMode>(record.mode) : RangeMode::defaultMode);
    range_.setUserMinimum(record.userMinimum);
    range_.setUserMaximum(record.userMaximum);
    updateRanges();
    emitReset();
}

void MetaObjectModel::setRangeMode(RangeMode mode)
{
    range_.setMode(mode);
    markLayoutChanged();
    emitReset();
}

void MetaObjectModel::setUserMinimum(double value)
{
    range_.setUserMinimum(value);
    markLayoutChanged();
    emitReset();
}

void MetaObjectModel::setUserMaximum(double value)
{
    range_.setUserMaximum(value);
    markLayoutChanged();
    emitReset();
}

// ---- Axis check ------------------------------------------------------------

bool MetaObjectModel::axesValid() const
{
    if (!axesCheckDirty_)
        return axesCheckResult_;
    axesCheckDirty_ = false;
    axesCheckResult_ = true;
    if (!object_)
        return true;
    for (int n = 0; n < object_->axisCount(holder_) && axesCheckResult_; ++n) {
        MetaObject* axis = object_->axis(n, holder_);
        if (!axis)
            continue;
        const int count = axis->siteCount(holder_);
        int direction = 0;
        double previous = 0.0;
        for (int i = 0; i < count; ++i) {
            const double value = axis->getReal(i, holder_).toDouble();
            if (i > 0) {
                if (value == previous || std::isnan(value)) {
                    axesCheckResult_ = false;
                    break;
                }
                const int step = value > previous ? 1 : -1;
                // The first step fixes the direction and later ones must follow it: 1, 2, 4 and 5,
                // 3, 1 pass, while 1, 3, 2 fails at its second step and 1, 1 fails as a repeat.
                if (direction == 0)
                    direction = step;
                else if (step != direction) {
                    axesCheckResult_ = false;
                    break;
                }
            }
            previous = value;
        }
    }
    return axesCheckResult_;
}

// ---- Preview ---------------------------------------------------------------

void MetaObjectModel::setPreviewValue(const vellora::Var& value, const ModelIndex& index)
{
    previewValues_.resize(std::size_t(rows_) * std::size_t(columns_));
    if (!containsIndex(index))
        return;
    // Preview slots run along the rows, unlike those of the value cache. In a grid of 3 rows by 4
    // columns, row 1, column 2 is preview slot 1 * 4 + 2 = 6 but cache slot 2 * 3 + 1 = 7, so the
    // two indexes must not be mixed.
    Var& slot = previewValues_[std::size_t(index.row()) * std::size_t(columns_) +
                               std::size_t(index.column())];
    if (slot.isIdentical(value))
        return;
    slot = value;
    previewSignal_(index);
}

vellora::Var MetaObjectModel::getPreviewValue(const ModelIndex& index) const
{
    if (!containsIndex(index))
        return Var();
    const std::size_t slot =
        std::size_t(index.row()) * std::size_t(columns_) + std::size_t(index.column());
    // The list is sized only by setPreviewValue(), so it may be empty or smaller than the present
    // grid; such cells have no preview.
    return slot < previewValues_.size() ? previewValues_[slot] : Var();
}

void MetaObjectModel::setPreviewActive(bool on)
{
    // Calls are counted, so nested users each need a matching call to switch off. The invalid
    // index in the signal stands for the preview as a whole.
    previewLevel_ += on ? 1 : -1;
    previewSignal_(ModelIndex::invalid());
}

// ---- Selection moves -------------------------------------------------------

namespace {

// The smallest rectangle around a selection; both ends are inclusive.
struct Box
{
    int firstRow;
    int lastRow;
    int firstColumn;
    int lastColumn;
};

// Indexes with a negative row or column are left out. Returns false, with box unchanged, if no
// usable index remains.
bool boxOf(const ModelSelection& selection, Box& box)
{
    bool any = false;
    for (const ModelIndex& index : selection) {
        if (index.row() < 0 || index.column() < 0)
            continue;
        if (!any) {
            box = {index.row(), index.row(), index.column(), index.column()};
            any = true;
            continue;
        }
        box.firstRow = std::min(box.firstRow, index.row());
        box.lastRow = std::max(box.lastRow, index.row());
        box.firstColumn = std::min(box.firstColumn, index.column());
        box.lastColumn = std::max(box.lastColumn, index.column());
    }
    return any;
}

} // namespace

// Moves all selected cells by the same amount and keeps their pattern. The step is shortened so
// that the surrounding box stays in the grid; false means that nothing moved.
bool MetaObjectModel::moveSelection(ModelSelection& selection, int dColumns, int dRows)
{
    Box box{};
    if (!boxOf(selection, box))
        return false;
    // With 4 columns and a selection in columns 1 to 2, the step may lie between -1 and 1, so a
    // request for 3 moves by 1. Limiting the step for the box, and not each cell, keeps cells from
    // being pushed together at the edge.
    dColumns = std::clamp(dColumns, -box.firstColumn, columns_ - 1 - box.lastColumn);
    dRows = std::clamp(dRows, -box.firstRow, rows_ - 1 - box.lastRow);
    if (dColumns == 0 && dRows == 0)
        return false;
    ModelSelection moved;
    for (const ModelIndex& index : selection)
        if (index.row() >= 0 && index.column() >= 0)
            moved.add(makeIndex(index.row() + dRows, index.column() + dColumns));
    auto shifted = [&](const ModelIndex& index) {
        // Anchor and current cell need not be among the selected cells, so the box does not limit
        // them and they are clamped on their own. An invalid one is passed through as it is.
        return index.isValid() ? makeIndex(std::clamp(index.row() + dRows, 0, rows_ - 1),
                                           std::clamp(index.column() + dColumns, 0, columns_ - 1))
                               : index;
    };
    moved.setAnchorAndCurrent(shifted(selection.anchor()), shifted(selection.current()));
    selection = moved;
    return true;
}

// Keeps the anchor, moves the current cell and selects the rectangle between them, so a selection
// of scattered cells becomes one block. Without an anchor the first selected cell serves, and
// without a current cell the anchor does.
bool MetaObjectModel::extendSelection(ModelSelection& selection, int dColumns, int dRows)
{
    if (rows_ <= 0 || columns_ <= 0)
        return false;
    ModelIndex anchor = selection.anchor().isValid() ? selection.anchor() : selection.first();
    ModelIndex current = selection.current().isValid() ? selection.current() : anchor;
    if (!anchor.isValid() || anchor.row() < 0 || anchor.column() < 0)
        return false;
    const ModelIndex target = makeIndex(std::clamp(current.row() + dRows, 0, rows_ - 1),
                                        std::clamp(current.column() + dColumns, 0, columns_ - 1));
    // At the edge the clamped target equals the current cell and nothing changes. An empty
    // selection goes on regardless, so that its anchor cell becomes selected.
    if (target.row() == current.row() && target.column() == current.column() &&
        selection.count() > 0)
        return false;
    ModelSelection extended;
    extended.selectRange(anchor, target);
    selection = extended;
    return true;
}

// Reduces the selection to one cell at the edge given by the signs; a sign of 0 keeps that
// coordinate. In 3 rows by 4 columns, row 1, column 2 with a column sign of 1 goes to row 1,
// column 3. With nothing selected the start is the first cell.
bool MetaObjectModel::moveSelectionToEdge(ModelSelection& selection, int columnSign, int rowSign)
{
    if (rows_ <= 0 || columns_ <= 0)
        return false;
    ModelIndex from = selection.current().isValid() ? selection.current() : selection.first();
    if (!from.isValid())
        from = makeIndex(0, 0);
    const int row = rowSign < 0   ? 0
                    : rowSign > 0 ? rows_ - 1
                                  : std::clamp(from.row(), 0, rows_ - 1);
    const int column = columnSign < 0   ? 0
                       : columnSign > 0 ? columns_ - 1
                                        : std::clamp(from.column(), 0, columns_ - 1);
    ModelSelection moved;
    moved.select(makeIndex(row, column));
    moved.setAnchorAndCurrent(makeIndex(row, column), makeIndex(row, column));
    const bool changed = moved != selection;
    selection = moved;
    return changed;
}

// Stretches the selection from its anchor to the edge. Unlike moveSelectionToEdge() it needs a
// starting cell and returns false without one.
bool MetaObjectModel::extendSelectionToEdge(ModelSelection& selection, int columnSign, int rowSign)
{
    if (rows_ <= 0 || columns_ <= 0)
        return false;
    ModelIndex anchor = selection.anchor().isValid() ? selection.anchor() : selection.first();
    if (!anchor.isValid())
        return false;
    ModelIndex current = selection.current().isValid() ? selection.current() : anchor;
    const int row = rowSign < 0   ? 0
                    : rowSign > 0 ? rows_ - 1
                                  : std::clamp(current.row(), 0, rows_ - 1);
    const int column = columnSign < 0   ? 0
                       : columnSign > 0 ? columns_ - 1
                                        : std::clamp(current.column(), 0, columns_ - 1);
    ModelSelection extended;
    extended.selectRange(anchor, makeIndex(row, column));
    // Compared before the assignment, since afterwards the two would be equal and the caller would
    // not learn of the change.
    const bool changed = extended != selection;
    selection = extended;
    return changed;
}

// ---- Archive ---------------------------------------------------------------

void MetaObjectModel::serialize(Archive& archive)
{
    // The handler has an element only while this object is itself a log map; a linked map's
    // handler belongs to that map's own model.
    if (logMapHandler_) {
        ArchiveElement element(L"log_map_handler", archive);
        if (element)
            logMapHandler_->serialize(archive);
    }
    if (archive.loading()) {
        // Testing for the element first keeps loading from creating correction settings that the
        // archive does not contain. Saving likewise writes them only if they exist.
        if (archive.hasElement(L"log_map_corrections")) {
            ArchiveElement element(L"log_map_corrections", archive);
            if (element)
                getLogMapCorrections().serialize(archive);
        }
    } else if (logMapCorrections_) {
        ArchiveElement element(L"log_map_corrections", archive);
        if (element)
            logMapCorrections_->serialize(archive);
    }
}

IMetaObjectModel* makeMetaObjectModel(ISession& session, vellora::MetaObject& object)
{
    return new MetaObjectModel(session, object);
}

} // namespace korr
