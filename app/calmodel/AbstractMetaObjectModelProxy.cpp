/*
 * Presents a calibration object's table model in another orientation and in other ways of showing
 * its cells: raw, difference, value mode, or the cells of an overlay model. A call arrives in
 * proxy cells, is mapped to source cells (or, for an overlay, to root cells) and is answered by
 * that model; changes of the source travel the opposite way and go out in proxy cells. Display
 * texts, the weight scale and the correction figures are cached and made again on demand, so
 * whatever alters what a cell shows has to mark them stale before it emits. Most calls without a
 * source return an empty or neutral answer instead of failing.
 */
#include "app/calmodel/AbstractMetaObjectModelProxy.h"
#include "app/calmodel/MetaObjectModelProxy.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/settings/UserSettings.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/calibration/WriteRawCommand.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/values/Var.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korr {

// The names stand in the same order in which availableValueModes() lists the modes. The array is
// built once, on the first call, and shared by all callers.
const std::array<const char*, 7>& valueModeNames()
{
    static const std::array<const char*, 7> names = {
        "Value",  "Weight", "Target", "TargetError", "CorrectionPercent", "CorrectionAbsolute",
        "BaseMap"};
    return names;
}

namespace {

// The shared answers of a proxy without source.
const vellora::UnitsRecord& emptyUnits()
{
    // getAxisUnit() returns a reference, so the empty record must outlive the call; a function
    // static does.
    static const vellora::UnitsRecord units;
    return units;
}

// This range can be written to and is shared: what a caller sets through one proxy without source
// is seen through the others as well.
ViewRange& defaultRange()
{
    static ViewRange range;
    return range;
}

const std::vector<IModelView*>& noViews()
{
    static const std::vector<IModelView*> views;
    return views;
}

// Both pairs of limits alike, as the colour range of a value mode.
void setValueRangeLimits(ViewRange& range, double lower, double upper)
{
    range.setMode(RangeMode::user);
    range.setUserMinimum(lower);
    range.setUserMaximum(upper);
    range.setFixedRange(lower, upper);
}

// The log map the source's object is or carries, or null.
vellora::LogMap* logMapOf(IMetaObjectModel* source)
{
    // Null is allowed at both steps, so callers can pass source_.get() unchecked.
    vellora::MetaObject* object = source ? source->getObject() : nullptr;
    return object ? object->logMap(source->getEcu()) : nullptr;
}

// Negative decimals count as none: 3.14159 with 2 decimals gives "3.14", with -1 it gives "3".
// snprintf is told the buffer's size, so a very long number is cut, not written past the end.
String fixedText(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals < 0 ? 0 : decimals, value);
    return String(buffer);
}

// A raw value in hexadecimal: two upper-case digits a byte of its type
// (eight bytes when the type has no size) and "h".
String hexText(const vellora::Var& raw)
{
    // The digit count depends on the type and not on the value: a two-byte 0x1A becomes "001Ah".
    // The longest text is 16 digits, the "h" and the terminator, 18 characters, which fits the
    // buffer.
    unsigned bytes = raw.size();
    if (bytes == 0 || bytes > 8)
        bytes = 8;
    std::uint64_t payload = raw.payload();
    // Bits above the type's width are cleared, since %0*llX sets only a minimum width and would
    // print them too; for two bytes the mask is 0xFFFF. Eight bytes must skip this, because
    // shifting a 64-bit value by 64 is undefined.
    if (bytes < 8)
        payload &= (std::uint64_t(1) << (8 * bytes)) - 1;
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%0*llXh", int(bytes * 2),
                  static_cast<unsigned long long>(payload));
    return String(buffer);
}

// A site cell without whole-row or whole-column parts.
bool isCell(const ModelIndex& index)
{
    return index.row() >= 0 && index.column() >= 0;
}

} // namespace

// The lambda reads source_ when it is called, not now, so it follows later setSource() calls and
// does not have to be installed again.
AbstractMetaObjectModelProxy::AbstractMetaObjectModelProxy()
{
    // The value modes' range asks the session of the source model.
    valueRange_.setPreference([this] {
        IMetaObjectModel* source = source_.get();
        ISession* session = source ? source->getSession() : nullptr;
        return session ? session->rangeModePreference() : RangeMode::defaultMode;
    });
    // The limits stay at 0 to 0 until setValueMode() chooses a mode that has its own.
    setValueRangeLimits(valueRange_, 0.0, 0.0);
}

// The connected handlers capture this, so all of them are cut before the members they use are
// destroyed.
AbstractMetaObjectModelProxy::~AbstractMetaObjectModelProxy()
{
    detachSource();
    dropCalculator();
    linkedConnection_.disconnect();
}

// ---- The proxy's own settings ----

void AbstractMetaObjectModelProxy::detachSource()
{
    // Only the connections end here. source_ still points to the old model until setSource()
    // replaces it.
    sourceChangedConnection_.disconnect();
    sourceIndexConnection_.disconnect();
    sourceChangedConnection_ = {};
    sourceIndexConnection_ = {};
}

// The order matters. The calculator was made for the old source, so it goes first; the new
// orientation is stored before the handlers that map with it are connected; source_ is set before
// ensureCalculator(), which reads it; and the reset comes last, when views can already query the
// new state. The value mode and the overlay stay as they were. A null model leaves the proxy
// without source.
void AbstractMetaObjectModelProxy::setSource(IMetaObjectModel* model, std::uint32_t orientation)
{
    const bool hadCalculator = calculator_ != nullptr;
    dropCalculator();
    detachSource();
    orientation_.flags = orientation;
    if (model) {
        sourceChangedConnection_ = model->changed.connect(
            this, [this](const ModelSelection& selection) { onSourceChanged(selection); });
        sourceIndexConnection_ = model->getPreviewSignal().connect(
            this, [this](const ModelIndex& index) { onSourceIndex(index); });
    }
    source_ = model;
    if (hadCalculator)
        ensureCalculator();
    resetProxy();
}

// The connection goes before the calculator, because its handler marks that calculator stale.
void AbstractMetaObjectModelProxy::dropCalculator()
{
    calculatorConnection_.disconnect();
    calculatorConnection_ = {};
    calculator_.reset();
}

// Does nothing when a calculator exists, even one made for another object. To get figures for a
// new source or object, callers use dropCalculator() first, as setSource() and onSourceChanged()
// do.
void AbstractMetaObjectModelProxy::ensureCalculator()
{
    if (calculator_)
        return;
    calculator_ = std::make_unique<LogMapCorrectionStats>(source_.get());
    calculatorConnection_.disconnect();
    calculatorConnection_ = {};
    // The log map's own changes (new readings) reach a view of its base
    // map through the log map's model; a view of the log map itself hears
    // them as changes of its source.
    IMetaObjectModel* logMapModel = calculator_->logMapModel();
    // When the log map's model is the source itself, onSourceChanged() already handles its
    // changes; a second connection would make each of them cause an additional full reset.
    if (logMapModel && logMapModel != source_.get())
        calculatorConnection_ = logMapModel->changed.connect(this, [this](const ModelSelection&) {
            if (calculator_)
                calculator_->markStale();
            textCache_.dirty = true;
            emitReset();
        });
}

// Looked up on each call and not stored, because the source may come to show another object.
vellora::LogMap* AbstractMetaObjectModelProxy::logMap() const
{
    return logMapOf(source_.get());
}

vellora::LogMapTarget* AbstractMetaObjectModelProxy::logMapTarget() const
{
    vellora::LogMap* map = logMap();
    return map ? &map->target() : nullptr;
}

// Any change of the linked model resets the whole proxy, without regard to which cells changed.
// Linking by itself emits nothing; it only marks the cached texts as stale, so they are made again
// when next asked for. Null unlinks.
void AbstractMetaObjectModelProxy::setLinkedModel(Model* model)
{
    linkedConnection_.disconnect();
    linkedConnection_ = {};
    linkedModel_ = model;
    if (source_)
        textCache_.dirty = true;
    if (model)
        linkedConnection_ = model->changed.connect(this, [this] { resetProxy(); });
}

// While an overlay is set, texts, flags, values, writes and the range come from it and not from
// the source. setValueMode() uses the same slot and clears it, so an overlay set here lasts only
// until the next change of value mode.
void AbstractMetaObjectModelProxy::setOverlayModel(IMetaObjectModel* model)
{
    overlayModel_ = model;
    resetProxy();
}

// A negative number means "as the source has it": formatNumber() then uses the source's decimals,
// and siteText() leaves the formatting to the source.
void AbstractMetaObjectModelProxy::setDecimalPlaces(int places)
{
    decimalPlaces_ = places;
    resetProxy();
}

// Besides the cell texts this changes how parseScaled() reads input: the number typed is then a
// raw value.
void AbstractMetaObjectModelProxy::setRawMode(bool on)
{
    rawMode_ = on;
    resetProxy();
}

// With differences on, siteText() shows each cell as its distance from the reference value, with a
// sign, or "=" when both are equal.
void AbstractMetaObjectModelProxy::setDifferenceMode(bool on)
{
    differenceMode_ = on;
    resetProxy();
}

// Picks what the cells show and where it comes from. Target and base map are shown through an
// overlay, if the session has a model for them; the other log map modes are worked out cell by
// cell in valueModeValue(). The overlay is cleared first, so that one from the previous mode
// cannot hide the new one. A calculator made here is kept when the mode changes again.
void AbstractMetaObjectModelProxy::setValueMode(ValueMode mode)
{
    valueMode_ = mode;
    overlayModel_ = nullptr;
    if (mode == ValueMode::TargetError || mode == ValueMode::CorrectionPercent ||
        mode == ValueMode::CorrectionAbsolute)
        ensureCalculator();
    IMetaObjectModel* source = source_.get();
    ISession* session = source ? source->getSession() : nullptr;
    // Limits and overlays need a session. Without one the mode is still stored, but the overlay
    // stays null and the range keeps its earlier limits.
    if (session) {
        vellora::LogMap* logMap = logMapOf(source);
        ModelManager* manager = session->modelManager();
        // The models of the log map's target and base objects, when the
        // session has them.
        auto modelOf = [&](vellora::MetaObject* object) -> IMetaObjectModel* {
            // Null is a valid result. In Target mode without an overlay the cells are read from
            // the calibration by valueModeValue(); in BaseMap mode they stay blank.
            return manager && object ? manager->modelFor(object) : nullptr;
        };
        switch (mode) {
        case ValueMode::Weight:
            // Weights are shown as a percentage of the largest count in the table, hence 0 to 100.
            setValueRangeLimits(valueRange_, 0.0, 100.0);
            break;
        case ValueMode::Target:
            overlayModel_ = modelOf(logMap ? &logMap->target() : nullptr);
            break;
        case ValueMode::TargetError: {
            IMetaObjectModel* target = modelOf(logMap ? &logMap->target() : nullptr);
            // The limits are symmetric, so that zero error lies in the middle: a target range with
            // maximum 15 gives -15 to 15. Without a model for the target both limits are 0.
            const double bound = target ? target->getRange().maximum() : 0.0;
            setValueRangeLimits(valueRange_, -bound, bound);
            break;
        }
        case ValueMode::CorrectionPercent:
            setValueRangeLimits(valueRange_, -200.0, 200.0);
            break;
        case ValueMode::CorrectionAbsolute:
            setValueRangeLimits(valueRange_, -100.0, 100.0);
            break;
        case ValueMode::BaseMap:
            overlayModel_ = modelOf(logMap ? logMap->baseMap() : nullptr);
            break;
        default:
            break;
        }
    }
    resetProxy();
}

// A log map handler at the source is enough to offer the log map modes, even while the object has
// no log map; valueModeValue() then gives no value and the cells are blank.
std::vector<ValueMode> AbstractMetaObjectModelProxy::availableValueModes() const
{
    IMetaObjectModel* source = source_.get();
    if (!source || (!logMapOf(source) && !source->getLogMapHandler()))
        return {ValueMode::Value};
    return {ValueMode::Value,
            ValueMode::Weight,
            ValueMode::Target,
            ValueMode::TargetError,
            ValueMode::CorrectionPercent,
            ValueMode::CorrectionAbsolute,
            ValueMode::BaseMap};
}

namespace {

// Whether a recorded step (a raw write, or a group of them) wrote into one
// of the images and shared a byte with the range.
bool stepTouches(const Command& step, const std::vector<const vellora::ICalibration*>& images,
                 const vellora::DataRangeList& range)
{
    // Both conditions are needed: another image may have been written at the same addresses, and
    // the same image at other addresses. Images are compared by identity, not by content.
    if (const auto* write = dynamic_cast<const vellora::WriteRawCommand*>(&step)) {
        const vellora::ICalibration* target = write->target();
        return target && std::find(images.begin(), images.end(), target) != images.end() &&
               range.overlaps(write->reference());
    }
    // Groups can hold groups, so the search goes down recursively and stops at the first write
    // that matches. Empty children are skipped.
    if (const auto* group = dynamic_cast<const MacroCommand*>(&step))
        for (const std::unique_ptr<Command>& child : group->children())
            if (child && stepTouches(*child, images, range))
                return true;
    return false;
}

} // namespace

bool AbstractMetaObjectModelProxy::hasSessionChanges() const
{
    // The session's changes are the steps its ECU's undo history holds as
    // done: a write undone since is no change of the session.
    IMetaObjectModel* source = source_.get();
    vellora::MetaObject* object = source ? source->getObject() : nullptr;
    vellora::ICalibration* calibration = object ? object->calibration() : nullptr;
    vellora::Ecu* ecu = source ? source->getEcu() : nullptr;
    CommandHistory* history = ecu ? ecu->commandHistory() : nullptr;
    // Without a calibration or an undo history there is nothing to compare with, and the answer is
    // that nothing changed. The test also covers a missing source, object and ECU, since each of
    // them leaves one of the two pointers null.
    if (!calibration || !history)
        return false;
    vellora::DataRangeList range;
    range.add(object->wholeDataRef(ecu));
    // An object with no data of its own cannot have been written to, so the history need not be
    // searched.
    if (range.empty())
        return false;
    // The ECU records its writes against the image it works on; the object's
    // calibration may be that image or the ECU in front of it.
    std::vector<const vellora::ICalibration*> images{calibration};
    if (vellora::ICalibration* image = ecu->calibration())
        images.push_back(image);
    // Only steps below the current position count as done. With five steps recorded and two
    // undone, the position is 3 and steps 0 to 2 are looked at; redoing a step brings it back into
    // the search.
    for (int i = 0; i < history->position(); ++i)
        if (const Command* step = history->step(i); step && stepTouches(*step, images, range))
            return true;
    return false;
}

// The common end of every change that can affect all cells. Nothing is computed here: texts,
// weight scale and correction figures are only marked and are made again by the next query. The
// signal goes last, because a listener may query cells at once and would otherwise get old texts.
void AbstractMetaObjectModelProxy::resetProxy()
{
    textCache_.dirty = true;
    weightScale_.reset();
    if (calculator_)
        calculator_->markStale();
    emitReset();
}

// An empty selection means that everything may have changed, including the object itself. Any
// other selection names the cells that changed, and just their texts are dropped.
void AbstractMetaObjectModelProxy::onSourceChanged(const ModelSelection& selection)
{
    if (selection.isEmpty()) {
        // The source may show another object now: its log map's figures
        // are made again.
        if (calculator_) {
            // ensureCalculator() keeps an existing calculator, so the old one has to go first.
            // This happens only if there was one; a proxy that never needed the figures does not
            // start making them.
            dropCalculator();
            ensureCalculator();
        }
        resetProxy();
        return;
    }
    // A single new count can raise or lower the largest one, so the scale is forgotten whichever
    // cells changed.
    weightScale_.reset();
    if (calculator_)
        calculator_->markStale();
    IMetaObjectModel* source = source_.get();
    // The cache may still have the size of an earlier table, and its slots would then belong to
    // other cells. In that case nothing is cleared here, because syncTextCache() sees the new size
    // and starts with an empty cache.
    if (source && textCache_.rows == source->rowCount() &&
        textCache_.columns == source->columnCount()) {
        for (const ModelIndex& cell : selection) {
            // Whole rows and columns have a negative part, and a cell may lie outside the table;
            // neither has a slot of its own.
            if (!isCell(cell) || cell.row() >= textCache_.rows ||
                cell.column() >= textCache_.columns)
                continue;
            // The cache is indexed by source cells, row by row, so the selection is used before it
            // is mapped. With 8 columns the cell in row 2, column 3 has slot 2 * 8 + 3 = 19.
            textCache_
                .texts[std::size_t(cell.row()) * std::size_t(textCache_.columns) +
                       std::size_t(cell.column())]
                .reset();
        }
    }
    // Listeners of the proxy know only proxy cells, so the selection is turned before it is passed
    // on.
    const ModelSelection mapped = mapSelectionFromSource(selection);
    if (mapped.isEmpty())
        return;
    emitChanged(mapped);
}

// Sends the source's signal on as the proxy's own, with the index in proxy cells.
void AbstractMetaObjectModelProxy::onSourceIndex(const ModelIndex& index)
{
    previewSignal_.emit(mapFromSource(index));
}

// ---- Mapping ----

int AbstractMetaObjectModelProxy::proxyCount(int axis) const
{
    // Axis 0 runs along the columns and any other axis along the rows, both counted as the proxy
    // shows them, after the transposition.
    return axis == 0 ? columnCount() : rowCount();
}

// The mirroring is undone first, with the proxy's own counts, and the transposition second. Take a
// source of 3 rows and 4 columns, shown transposed and with x inverted: the proxy has 4 rows and 3
// columns. Proxy cell (1, 0) gets column 3 - 0 - 1 = 2, and the exchange gives source cell (2, 1).
// An invalid index, or one in a proxy without orientation flags, is returned as it is.
ModelIndex AbstractMetaObjectModelProxy::mapToSource(const ModelIndex& index) const
{
    IMetaObjectModel* source = source_.get();
    if (!source || orientation_.flags == 0 || !index.isValid())
        return index;
    int row = index.row();
    int column = index.column();
    // Whole rows and whole columns (a negative part) keep that part and
    // only exchange places.
    if (row >= 0 && orientation_.invertsY())
        row = rowCount() - row - 1;
    if (column >= 0 && orientation_.invertsX())
        column = columnCount() - column - 1;
    if (orientation_.transposed())
        std::swap(row, column);
    return source->index(row, column);
}

// The exact reverse of mapToSource(), so the steps run in reverse order: exchange first, then
// mirror. In the same example source cell (2, 1) becomes (1, 2), then column 3 - 2 - 1 = 0, which
// is proxy cell (1, 0) again. Swapping the two steps would mirror with the wrong axis's count in
// transposed tables that are not square.
ModelIndex AbstractMetaObjectModelProxy::mapFromSource(const ModelIndex& sourceIndex) const
{
    if (!source_ || orientation_.flags == 0 || !sourceIndex.isValid())
        return sourceIndex;
    int row = sourceIndex.row();
    int column = sourceIndex.column();
    if (orientation_.transposed())
        std::swap(row, column);
    if (row >= 0 && orientation_.invertsY())
        row = rowCount() - row - 1;
    if (column >= 0 && orientation_.invertsX())
        column = columnCount() - column - 1;
    return index(row, column);
}

// The source may be a proxy too, so after this proxy's own step it is asked to map further.
// Overlays are addressed with the result, as they know nothing of this proxy's orientation.
ModelIndex AbstractMetaObjectModelProxy::mapToRoot(const ModelIndex& index) const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->mapToRoot(mapToSource(index)) : index;
}

// Runs the chain from the far end: the source maps from the root first, then this proxy applies
// its orientation.
ModelIndex AbstractMetaObjectModelProxy::mapFromRoot(const ModelIndex& index) const
{
    IMetaObjectModel* source = source_.get();
    return source ? mapFromSource(source->mapFromRoot(index)) : index;
}

// Without orientation flags the selection is returned unchanged. Otherwise the anchor and the
// current cell are mapped separately and set after the cells, since the loop carries over only the
// cells.
ModelSelection
AbstractMetaObjectModelProxy::mapSelectionToSource(const ModelSelection& selection) const
{
    if (!source_ || orientation_.flags == 0)
        return selection;
    ModelSelection mapped;
    for (const ModelIndex& index : selection)
        mapped.add(mapToSource(index));
    mapped.setAnchorAndCurrent(mapToSource(selection.anchor()), mapToSource(selection.current()));
    return mapped;
}

ModelSelection
AbstractMetaObjectModelProxy::mapSelectionFromSource(const ModelSelection& selection) const
{
    if (!source_ || orientation_.flags == 0)
        return selection;
    ModelSelection mapped;
    for (const ModelIndex& index : selection)
        mapped.add(mapFromSource(index));
    mapped.setAnchorAndCurrent(mapFromSource(selection.anchor()),
                               mapFromSource(selection.current()));
    return mapped;
}

// Two steps, in the order of mapToRoot(): into source cells here, then on to the root by the
// source.
ModelSelection
AbstractMetaObjectModelProxy::mapSelectionToRoot(const ModelSelection& selection) const
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return selection;
    return source->mapSelectionToRoot(mapSelectionToSource(selection));
}

ModelSelection
AbstractMetaObjectModelProxy::mapSelectionFromRoot(const ModelSelection& selection) const
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return selection;
    return mapSelectionFromSource(source->mapSelectionFromRoot(selection));
}

// ---- korr::Model ----

Model* AbstractMetaObjectModelProxy::sourceModel() const
{
    return source_.get();
}

// The counts are those of the table as shown. A transposed source of 3 rows and 4 columns has 4
// rows here. The mapping functions mirror with these counts, so they must stay in proxy
// orientation.
int AbstractMetaObjectModelProxy::rowCount(const ModelIndex&) const
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return 0;
    return orientation_.transposed() ? source->columnCount() : source->rowCount();
}

int AbstractMetaObjectModelProxy::columnCount(const ModelIndex&) const
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return 0;
    return orientation_.transposed() ? source->rowCount() : source->columnCount();
}

// In a transposed table a column header of the proxy is a row header of the source, so the axis
// returned decides which of the two is asked. The index's other part is passed on in the place the
// source expects it: for proxy column 2, transposed and not inverted, the source gets breakpoint 2
// as the row and the proxy's row as the column.
Variant AbstractMetaObjectModelProxy::columnHeaderData(const ModelIndex& index, int role) const
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return {};
    const auto [axis, breakpoint] = orientation_.axisToSource(0, index.column(), proxyCount(0));
    if (axis == 0)
        return source->columnHeaderData(ModelIndex(index.row(), breakpoint), role);
    return source->rowHeaderData(ModelIndex(breakpoint, index.row()), role);
}

// The counterpart of columnHeaderData(), starting from axis 1.
Variant AbstractMetaObjectModelProxy::rowHeaderData(const ModelIndex& index, int role) const
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return {};
    const auto [axis, breakpoint] = orientation_.axisToSource(1, index.row(), proxyCount(1));
    if (axis == 1)
        return source->rowHeaderData(ModelIndex(breakpoint, index.column()), role);
    return source->columnHeaderData(ModelIndex(index.column(), breakpoint), role);
}

// The overlay answers first, because setRaw() and setScaled() write to it while it is set; the
// flags must describe the cell that an edit would reach.
ModelFlags AbstractMetaObjectModelProxy::flags(const ModelIndex& index) const
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        return overlay->flags(mapToRoot(index));
    IMetaObjectModel* source = source_.get();
    if (!source)
        return kDefaultModelFlags;
    return source->flags(mapToSource(index));
}

// Looks for the text in a fixed order: the overlay, then for other roles the source, then the
// value mode, and last the cached site text. Only that last kind is cached, so a change of value
// mode cannot leave its figures in the cache.
String AbstractMetaObjectModelProxy::text(const ModelIndex& index, int role) const
{
    if (IMetaObjectModel* overlay = overlayModel_.get()) {
        // The target and the base map of a value mode: their values with
        // the modes' 2 decimals.
        if (role == DisplayRole && valueModeActive()) {
            const vellora::Var value = overlay->getScaled(mapToRoot(index), nullptr);
            return value.isDefined() ? fixedText(value.toDouble(), 2) : String();
        }
        return overlay->text(mapToRoot(index), role);
    }
    IMetaObjectModel* source = source_.get();
    if (!source)
        return {};
    const ModelIndex cell = mapToSource(index);
    if (role != DisplayRole)
        return source->text(cell, role);
    if (valueModeActive())
        return valueModeText(cell);
    // Must run before the slot is looked up: it gives the cache the source's present size and
    // empties it when it is stale.
    syncTextCache();
    // Whole rows, whole columns and cells outside the table have no slot; their text is made anew
    // each time.
    if (!isCell(cell) || cell.row() >= textCache_.rows || cell.column() >= textCache_.columns)
        return siteText(cell, nullptr);
    std::optional<String>& slot =
        textCache_.texts[std::size_t(cell.row()) * std::size_t(textCache_.columns) + cell.column()];
    if (!slot)
        slot = siteText(cell, nullptr);
    return *slot;
}

// Like text() for display, but prefers a preview value when the source has one for the cell. The
// state is 3 for a preview text and 0 otherwise. Preview texts are not put into the cache, so the
// normal text returns as soon as the preview ends.
String AbstractMetaObjectModelProxy::cellText(const ModelIndex& index, int& state) const
{
    state = 0;
    IMetaObjectModel* source = source_.get();
    if (!overlayModel_ && source && !valueModeActive() && source->isPreviewActive()) {
        const ModelIndex cell = mapToSource(index);
        vellora::Var value = source->getPreviewValue(cell);
        if (value.isDefined()) {
            state = 3;
            // siteText() expects a given value in the unit of the current mode, while the preview
            // holds a real value; in raw mode it has to be converted first.
            if (rawMode_) {
                if (vellora::MetaObject* object = source->getObject())
                    value = object->rawFromReal(value);
            }
            return siteText(cell, &value);
        }
    }
    return text(index, DisplayRole);
}

// Brings the cache in line with the source before it is read. A new size replaces all slots; a
// stale cache of the right size keeps its storage and only loses its texts. Both leave the texts
// to be made one at a time, when a cell is asked for.
void AbstractMetaObjectModelProxy::syncTextCache() const
{
    IMetaObjectModel* source = source_.get();
    // An empty source still has a cache of one cell.
    const int rows = std::max(source ? source->rowCount() : 0, 1);
    const int columns = std::max(source ? source->columnCount() : 0, 1);
    if (rows != textCache_.rows || columns != textCache_.columns) {
        textCache_.texts.assign(std::size_t(rows) * std::size_t(columns), std::nullopt);
        textCache_.rows = rows;
        textCache_.columns = columns;
    } else if (textCache_.dirty) {
        for (std::optional<String>& text : textCache_.texts)
            text.reset();
    }
    textCache_.dirty = false;
}

String AbstractMetaObjectModelProxy::formatNumber(double value) const
{
    IMetaObjectModel* source = source_.get();
    const int decimals =
        decimalPlaces_ >= 0 ? decimalPlaces_ : (source ? source->getDecimals() : 0);
    return fixedText(value, decimals);
}

// Makes the text of a source cell for the four combinations of raw and difference mode. A given
// value replaces the current one and must already be raw in raw mode and scaled otherwise; null
// means that the source is read. Undefined values that are read or compared here give an empty
// text.
String AbstractMetaObjectModelProxy::siteText(const ModelIndex& cell,
                                              const vellora::Var* value) const
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return {};
    if (!differenceMode_) {
        if (rawMode_) {
            const vellora::Var raw = value ? *value : source->getRaw(cell, nullptr);
            return raw.isDefined() ? hexText(raw) : String();
        }
        if (value)
            return decimalPlaces_ >= 0 ? fixedText(value->toDouble(), decimalPlaces_)
                                       : source->formatScaled(*value);
        return source->formatValue(cell, decimalPlaces_, nullptr);
    }
    if (rawMode_) {
        // Raw values: the hexadecimal of the larger minus the smaller, in
        // the cell's type.
        const vellora::Var a = value ? *value : source->getRaw(cell, nullptr);
        // With one byte, a value of 10h and a reference of 13h give "-03h": the smaller is always
        // taken from the larger, so unsigned values do not wrap around, and the order of the two
        // gives the sign.
        const vellora::Var b = source->getReferenceRaw(cell);
        if (a.isUndefined() || b.isUndefined())
            return {};
        if (a == b)
            return String("=");
        const bool larger = a > b;
        vellora::Var difference = larger ? a - b : b - a;
        // The difference gets the cell's type again, so that hexText() prints as many digits as
        // for the cell's own value.
        if (a.isFloating())
            difference.convertTo(a.code());
        difference.setType(a.type());
        return String(larger ? "+" : "-") + hexText(difference);
    }
    const vellora::Var current = value ? *value : source->getScaled(cell, nullptr);
    const vellora::Var reference = source->getReferenceScaled(cell);
    if (current.isUndefined() || reference.isUndefined())
        return {};
    // The comparison uses the full precision and only the text is rounded. 12.5 against 14.0 with
    // one decimal gives "-1.5"; a difference of 0.001 with two decimals gives "+0.00" and not "=",
    // so a tiny change stays visible.
    const double difference = current.toDouble() - reference.toDouble();
    if (difference == 0.0)
        return String("=");
    // The sign is put in front by hand, so the number itself is formatted without one.
    const String magnitude = formatNumber(std::fabs(difference));
    return String(difference > 0.0 ? "+" : "-") + magnitude;
}

// Works out one source cell for the log map modes that are not shown through an overlay. No value,
// which is shown as an empty text, means that there is no log map or ECU, that the index is a
// whole row or column, or that the cell has no figure.
std::optional<double> AbstractMetaObjectModelProxy::valueModeValue(const ModelIndex& cell) const
{
    IMetaObjectModel* source = source_.get();
    vellora::LogMap* logMap = logMapOf(source);
    vellora::ICalibration* calibration = source ? source->getEcu() : nullptr;
    if (!logMap || !calibration || cell.row() < 0 || cell.column() < 0)
        return std::nullopt;
    switch (valueMode_) {
    case ValueMode::Weight: {
        float value = 0.0f;
        float count = 0.0f;
        // The calibration keeps a log map's cells by x (the column), then y.
        if (!calibration->logMapCell(*logMap, cell.column(), cell.row(), value, count))
            return std::nullopt;
        const double scale = weightScale();
        // The count as a percentage of the largest one: 5 readings where the fullest cell has 20
        // give 25. A scale of 0 means that no cell has readings, and the count is returned
        // directly to avoid dividing by zero.
        return scale > 0.0 ? count / scale * 100.0 : double(count);
    }
    case ValueMode::Target: {
        vellora::Var target;
        if (!calibration->getLogMapTarget(*logMap, cell.column(), cell.row(), target) ||
            target.isUndefined())
            return std::nullopt;
        return target.toDouble();
    }
    case ValueMode::TargetError:
    case ValueMode::CorrectionPercent:
    case ValueMode::CorrectionAbsolute: {
        if (!calculator_)
            return std::nullopt;
        // The order of the arguments differs here: the statistics take row, then column, while the
        // calibration calls above take column, then row.
        const LogMapCorrectionStats& stats = *calculator_;
        if (valueMode_ == ValueMode::TargetError)
            return stats.targetError(cell.row(), cell.column());
        if (valueMode_ == ValueMode::CorrectionAbsolute)
            return stats.correctionAbsolute(cell.row(), cell.column());
        return stats.correctionPercent(cell.row(), cell.column());
    }
    default:
        // The base map is shown through the overlay.
        return std::nullopt;
    }
}

// The largest count of any cell, found by going through the whole table once and then kept, so
// that drawing n cells does not take n passes. A result of 0 is kept as well, since the optional
// tells "not computed" from "zero". resetProxy() and onSourceChanged() forget it.
double AbstractMetaObjectModelProxy::weightScale() const
{
    if (weightScale_)
        return *weightScale_;
    double largest = 0.0;
    IMetaObjectModel* source = source_.get();
    vellora::LogMap* logMap = logMapOf(source);
    vellora::ICalibration* calibration = source ? source->getEcu() : nullptr;
    if (logMap && calibration) {
        const int rows = source->rowCount();
        const int columns = source->columnCount();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                float value = 0.0f;
                float count = 0.0f;
                if (calibration->logMapCell(*logMap, c, r, value, count))
                    largest = std::max(largest, double(count));
            }
        }
    }
    weightScale_ = largest;
    return largest;
}

// Weights have no decimals, the other modes two. formatScaled() follows the same rule and has to
// be changed together with this.
String AbstractMetaObjectModelProxy::valueModeText(const ModelIndex& cell) const
{
    const std::optional<double> value = valueModeValue(cell);
    if (!value)
        return {};
    return fixedText(*value, valueMode_ == ValueMode::Weight ? 0 : 2);
}

// ---- IMetaObjectModel: cells ----

void AbstractMetaObjectModelProxy::serialize(Archive& archive)
{
    if (IMetaObjectModel* source = source_.get())
        source->serialize(archive);
}

String AbstractMetaObjectModelProxy::formatValue(const ModelIndex& index, int decimals,
                                                 std::uint8_t* state) const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->formatValue(mapToRoot(index), decimals, state) : String();
}

String AbstractMetaObjectModelProxy::getValueText(const ModelIndex& index) const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getValueText(mapToRoot(index)) : String();
}

bool AbstractMetaObjectModelProxy::containsIndex(const ModelIndex& index) const
{
    IMetaObjectModel* source = source_.get();
    return source && source->containsIndex(mapToRoot(index));
}

// Without a source the state is 7, the same number that getRaw() and getScaled() put into their
// state argument.
std::uint8_t AbstractMetaObjectModelProxy::getValueState(const ModelIndex& index) const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getValueState(mapToSource(index)) : 7;
}

std::uint8_t AbstractMetaObjectModelProxy::getCachedValueState(const ModelIndex& index) const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getCachedValueState(mapToSource(index)) : 7;
}

// The overlay takes root cells and the source takes source cells, so the two branches map
// differently. The state pointer may be null; it is written here only when there is no source.
vellora::Var AbstractMetaObjectModelProxy::getRaw(const ModelIndex& index,
                                                  std::uint8_t* state) const
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        return overlay->getRaw(mapToRoot(index), state);
    IMetaObjectModel* source = source_.get();
    if (!source) {
        if (state)
            *state = 7;
        return {};
    }
    return source->getRaw(mapToSource(index), state);
}

vellora::Var AbstractMetaObjectModelProxy::getScaled(const ModelIndex& index,
                                                     std::uint8_t* state) const
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        return overlay->getScaled(mapToRoot(index), state);
    IMetaObjectModel* source = source_.get();
    if (!source) {
        if (state)
            *state = 7;
        return {};
    }
    return source->getScaled(mapToSource(index), state);
}

vellora::Var AbstractMetaObjectModelProxy::getReferenceRaw(const ModelIndex& index) const
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        return overlay->getReferenceRaw(mapToRoot(index));
    IMetaObjectModel* source = source_.get();
    return source ? source->getReferenceRaw(mapToSource(index)) : vellora::Var();
}

vellora::Var AbstractMetaObjectModelProxy::getReferenceScaled(const ModelIndex& index) const
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        return overlay->getReferenceScaled(mapToRoot(index));
    IMetaObjectModel* source = source_.get();
    return source ? source->getReferenceScaled(mapToSource(index)) : vellora::Var();
}

// Follows the same route as getRaw(): while an overlay is shown, the edit goes to the overlay's
// object, so the cell that was read is the one that is written. False when there is no source to
// write to.
bool AbstractMetaObjectModelProxy::setRaw(const vellora::Var& raw, const ModelIndex& index,
                                          std::uint8_t state)
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        return overlay->setRaw(raw, mapToRoot(index), state);
    IMetaObjectModel* source = source_.get();
    return source && source->setRaw(raw, mapToSource(index), state);
}

bool AbstractMetaObjectModelProxy::setScaled(const vellora::Var& scaled, const ModelIndex& index,
                                             std::uint8_t state)
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        return overlay->setScaled(scaled, mapToRoot(index), state);
    IMetaObjectModel* source = source_.get();
    return source && source->setScaled(scaled, mapToSource(index), state);
}

// Previews belong to the source even while an overlay is set; cellText() does not look at them
// then.
void AbstractMetaObjectModelProxy::setPreviewValue(const vellora::Var& value,
                                                   const ModelIndex& index)
{
    if (IMetaObjectModel* source = source_.get())
        source->setPreviewValue(value, mapToSource(index));
}

vellora::Var AbstractMetaObjectModelProxy::getPreviewValue(const ModelIndex& index) const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getPreviewValue(mapToSource(index)) : vellora::Var();
}

// ---- IMetaObjectModel: bulk edits ----

void AbstractMetaObjectModelProxy::offsetByWeights(const WeightGrid& weights, float offset)
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        overlay->offsetByWeights(weights, offset);
    if (IMetaObjectModel* source = source_.get())
        source->offsetByWeights(weights, offset);
}

void AbstractMetaObjectModelProxy::percentByWeights(const WeightGrid& weights, double percent,
                                                    bool relative)
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        overlay->percentByWeights(weights, percent, relative);
    if (IMetaObjectModel* source = source_.get())
        source->percentByWeights(weights, percent, relative);
}

void AbstractMetaObjectModelProxy::stepByWeights(const WeightGrid& weights, int steps)
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        overlay->stepByWeights(weights, steps);
    if (IMetaObjectModel* source = source_.get())
        source->stepByWeights(weights, steps);
}

void AbstractMetaObjectModelProxy::stepSelection(const ModelSelection& selection, int steps)
{
    // Each model gets the selection in its own cells: root cells for the overlay, source cells for
    // the source.
    if (IMetaObjectModel* overlay = overlayModel_.get())
        overlay->stepSelection(mapSelectionToRoot(selection), steps);
    if (IMetaObjectModel* source = source_.get())
        source->stepSelection(mapSelectionToSource(selection), steps);
}

void AbstractMetaObjectModelProxy::setByWeights(const WeightGrid& weights, double value)
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        overlay->setByWeights(weights, value);
    if (IMetaObjectModel* source = source_.get())
        source->setByWeights(weights, value);
}

// ---- IMetaObjectModel: axes ----

vellora::MetaObject* AbstractMetaObjectModelProxy::getAxis(int n) const
{
    IMetaObjectModel* source = source_.get();
    // A transposition exchanges the two axes; mirroring does not matter here, because it changes
    // the order of the breakpoints but not the axis they belong to.
    return source ? source->getAxis(orientation_.exchangeAxis(n)) : nullptr;
}

// Turns a selection held in source cells into one in proxy cells, sized for the table as shown. A
// live position, which may lie between cells, is turned as a pair of numbers; otherwise the
// selected cells are mapped one by one.
SiteSelection
AbstractMetaObjectModelProxy::clipboardSelection(const SiteSelection& viewSelection) const
{
    SiteSelection selection;
    const int columns = columnCount();
    const int rows = rowCount();
    // The counts are kept from going below zero, since a negative number would become a huge size
    // when made unsigned.
    selection.resize(std::uint32_t(std::max(columns, 0)), std::uint32_t(std::max(rows, 0)));
    selection.setSoftRange(viewSelection.softRange());
    if (viewSelection.liveX() >= 0.0 && viewSelection.liveY() >= 0.0) {
        double x = viewSelection.liveX();
        double y = viewSelection.liveY();
        // The same order as in mapFromSource(): exchange first, then mirror. The fraction is kept:
        // in 16 columns an x of 2.25 becomes 16 - 1 - 2.25 = 12.75.
        if (orientation_.transposed())
            std::swap(x, y);
        if (orientation_.invertsX())
            x = columns - 1 - x;
        if (orientation_.invertsY())
            y = rows - 1 - y;
        selection.setLivePosition(x, y);
    } else {
        selection.assign(mapSelectionFromSource(viewSelection));
    }
    // Comes after both branches, so that the weights are worked out from the final position or
    // cells.
    selection.updateWeights();
    return selection;
}

std::pair<int, int> AbstractMetaObjectModelProxy::mapAxisFromSource(int axis, int index) const
{
    // The axis given is the source's, but mirroring needs the count of the proxy axis it lands on.
    // In a transposed table source axis 0 is proxy axis 1, so the number of rows shown is used.
    return orientation_.axisFromSource(axis, index, proxyCount(orientation_.exchangeAxis(axis)));
}

String AbstractMetaObjectModelProxy::getAxisValueText(int n, int i, int decimals) const
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return {};
    // Both the axis and the breakpoint have to be turned: with an inverted axis of 16 breakpoints
    // the first one shown is the source's last, number 15.
    const auto [axis, breakpoint] = orientation_.axisToSource(n, i, proxyCount(n));
    return source->getAxisValueText(axis, breakpoint, decimals);
}

String AbstractMetaObjectModelProxy::getAxisName(int n) const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getAxisName(orientation_.exchangeAxis(n)) : String();
}

const vellora::UnitsRecord& AbstractMetaObjectModelProxy::getAxisUnit(int n) const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getAxisUnit(orientation_.exchangeAxis(n)) : emptyUnits();
}

// ---- IMetaObjectModel: selection moves ----

bool AbstractMetaObjectModelProxy::moveSelection(ModelSelection& selection, int dColumns, int dRows)
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return false;
    // Only the step is turned, from the direction the user sees into the source's; the selection
    // goes on unmapped, so its cells must be source cells. The other moves below work the same
    // way.
    const auto [dx, dy] = orientation_.deltaToSource(dColumns, dRows);
    return source->moveSelection(selection, dx, dy);
}

bool AbstractMetaObjectModelProxy::extendSelection(ModelSelection& selection, int dColumns,
                                                   int dRows)
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return false;
    const auto [dx, dy] = orientation_.deltaToSource(dColumns, dRows);
    return source->extendSelection(selection, dx, dy);
}

bool AbstractMetaObjectModelProxy::moveSelectionToEdge(ModelSelection& selection, int dColumns,
                                                       int dRows)
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return false;
    const auto [dx, dy] = orientation_.deltaToSource(dColumns, dRows);
    return source->moveSelectionToEdge(selection, dx, dy);
}

bool AbstractMetaObjectModelProxy::extendSelectionToEdge(ModelSelection& selection, int dColumns,
                                                         int dRows)
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return false;
    const auto [dx, dy] = orientation_.deltaToSource(dColumns, dRows);
    return source->extendSelectionToEdge(selection, dx, dy);
}

// A SiteSelection moves itself, so the source is not called. It still has to exist, because
// without a table there is nowhere to move.
bool AbstractMetaObjectModelProxy::moveSelection(SiteSelection& selection, int dColumns, int dRows)
{
    if (!source_)
        return false;
    const auto [dx, dy] = orientation_.deltaToSource(dColumns, dRows);
    return selection.moveBy(dx, dy);
}

bool AbstractMetaObjectModelProxy::extendSelection(SiteSelection& selection, int dColumns,
                                                   int dRows)
{
    if (!source_)
        return false;
    const auto [dx, dy] = orientation_.deltaToSource(dColumns, dRows);
    return selection.extendBy(dx, dy);
}

bool AbstractMetaObjectModelProxy::moveSelectionToEdge(SiteSelection& selection, int dColumns,
                                                       int dRows)
{
    if (!source_)
        return false;
    const auto [dx, dy] = orientation_.deltaToSource(dColumns, dRows);
    return selection.jumpToEdge(dx, dy);
}

bool AbstractMetaObjectModelProxy::extendSelectionToEdge(SiteSelection& selection, int dColumns,
                                                         int dRows)
{
    if (!source_)
        return false;
    const auto [dx, dy] = orientation_.deltaToSource(dColumns, dRows);
    return selection.extendToEdge(dx, dy);
}

// ---- IMetaObjectModel: ranges and texts of values ----

ViewRange& AbstractMetaObjectModelProxy::getRange()
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        return overlay->getRange();
    if (valueModeActive())
        return valueRange_;
    IMetaObjectModel* source = source_.get();
    return source ? source->getRange() : defaultRange();
}

String AbstractMetaObjectModelProxy::formatScaled(const vellora::Var& value) const
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        return overlay->formatScaled(value);
    // Uses the decimals of valueModeText(), so a scale beside the table reads like its cells;
    // decimalPlaces_ does not apply in value modes.
    if (valueModeActive())
        return fixedText(value.toDouble(), valueMode_ == ValueMode::Weight ? 0 : 2);
    IMetaObjectModel* source = source_.get();
    if (!source)
        return {};
    if (decimalPlaces_ >= 0)
        return fixedText(value.toDouble(), decimalPlaces_);
    return source->formatScaled(value);
}

// The result is a real value in raw mode too, so callers can pass it on to setScaled() without
// knowing the mode. The number typed is first converted to the object's raw type and then scaled:
// at 0.5 per raw step, "20" gives 10. ok is false when the text is no number or there is no object
// to scale with.
vellora::Var AbstractMetaObjectModelProxy::parseScaled(const String& text, bool& ok) const
{
    if (IMetaObjectModel* overlay = overlayModel_.get())
        return overlay->parseScaled(text, ok);
    if (rawMode_) {
        IMetaObjectModel* source = source_.get();
        vellora::MetaObject* object = source ? source->getObject() : nullptr;
        bool read = false;
        const double number = text.toDouble(&read);
        ok = read && object;
        if (!read || !object)
            return {};
        return object->realFromRaw(vellora::Var::ofDouble(number).convertedTo(object->rawType()));
    }
    return IMetaObjectModel::parseScaled(text, ok);
}

// ---- IMetaObjectModel: forwarded unchanged ----

vellora::MetaObject* AbstractMetaObjectModelProxy::getObject() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getObject() : nullptr;
}

String AbstractMetaObjectModelProxy::getTitle() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getTitle() : String();
}

int AbstractMetaObjectModelProxy::getDimensionCount() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getDimensionCount() : 0;
}

// The owner, the views and the scaling mode are kept by the source, so all proxies of one source
// share them.
void AbstractMetaObjectModelProxy::setOwner(GuardedObject* owner)
{
    if (IMetaObjectModel* source = source_.get())
        source->setOwner(owner);
}

GuardedObject* AbstractMetaObjectModelProxy::getOwner() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getOwner() : nullptr;
}

vellora::Ecu* AbstractMetaObjectModelProxy::getEcu() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getEcu() : nullptr;
}

ISession* AbstractMetaObjectModelProxy::getSession() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getSession() : nullptr;
}

void AbstractMetaObjectModelProxy::refreshValues()
{
    if (IMetaObjectModel* source = source_.get())
        source->refreshValues();
}

Signal<>& AbstractMetaObjectModelProxy::getNotifySignal()
{
    return notifySignal_;
}

// The proxy has its own signal, because its indexes are in proxy cells; onSourceIndex() feeds it
// from the source's. Connecting to the source directly would give source cells.
Signal<const ModelIndex&>& AbstractMetaObjectModelProxy::getPreviewSignal()
{
    return previewSignal_;
}

void AbstractMetaObjectModelProxy::setScalingMode(ScalingMode mode)
{
    if (IMetaObjectModel* source = source_.get())
        source->setScalingMode(mode);
}

ScalingMode AbstractMetaObjectModelProxy::getScalingMode() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getScalingMode() : ScalingMode::Normal;
}

const std::vector<IModelView*>& AbstractMetaObjectModelProxy::getViews() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getViews() : noViews();
}

void AbstractMetaObjectModelProxy::attachView(IModelView* view)
{
    if (IMetaObjectModel* source = source_.get())
        source->attachView(view);
}

void AbstractMetaObjectModelProxy::detachView(IModelView* view)
{
    if (IMetaObjectModel* source = source_.get())
        source->detachView(view);
}

void AbstractMetaObjectModelProxy::setLiveView(IModelView* view, bool on)
{
    if (IMetaObjectModel* source = source_.get())
        source->setLiveView(view, on);
}

LogMapHandler* AbstractMetaObjectModelProxy::getLogMapHandler() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getLogMapHandler() : nullptr;
}

void AbstractMetaObjectModelProxy::updateRanges()
{
    if (IMetaObjectModel* source = source_.get())
        source->updateRanges();
}

// The range mode and the user limits set here and below belong to the source. valueRange_ keeps
// the limits that setValueMode() gave it.
void AbstractMetaObjectModelProxy::setRangeMode(RangeMode mode)
{
    if (IMetaObjectModel* source = source_.get())
        source->setRangeMode(mode);
}

void AbstractMetaObjectModelProxy::setUserMinimum(double value)
{
    if (IMetaObjectModel* source = source_.get())
        source->setUserMinimum(value);
}

void AbstractMetaObjectModelProxy::setUserMaximum(double value)
{
    if (IMetaObjectModel* source = source_.get())
        source->setUserMaximum(value);
}

bool AbstractMetaObjectModelProxy::isWritable() const
{
    IMetaObjectModel* source = source_.get();
    return source && source->isWritable();
}

int AbstractMetaObjectModelProxy::getDecimals() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getDecimals() : 0;
}

// Gives a text as wide as any cell may need, for fitting column widths. Raw mode builds it here,
// because the hexadecimal form is the proxy's own; otherwise the source answers.
String AbstractMetaObjectModelProxy::getWidestText(int decimals) const
{
    IMetaObjectModel* source = source_.get();
    if (!source)
        return {};
    String widest;
    if (rawMode_ && !valueModeActive()) {
        // Every digit of the raw type's hexadecimal, as wide as its widest
        // letter.
        const vellora::Var sample = source->getRaw(source->makeIndex(0, 0), nullptr);
        unsigned bytes = sample.size();
        // A defined value without a size gets eight bytes, as in hexText(); with no value at all
        // two bytes are assumed.
        if (bytes == 0 || bytes > 8)
            bytes = sample.isDefined() ? 8 : 2;
        widest = String(std::string(bytes * 2, 'D') + "h");
    } else {
        widest = source->getWidestText(decimals);
    }
    // The sign in front of a difference.
    if (differenceMode_ && !valueModeActive())
        widest = String("+") + widest;
    return widest;
}

void AbstractMetaObjectModelProxy::setPreviewActive(bool on)
{
    if (IMetaObjectModel* source = source_.get())
        source->setPreviewActive(on);
}

bool AbstractMetaObjectModelProxy::isPreviewActive() const
{
    IMetaObjectModel* source = source_.get();
    return source && source->isPreviewActive();
}

bool AbstractMetaObjectModelProxy::axesValid() const
{
    IMetaObjectModel* source = source_.get();
    return source && source->axesValid();
}

// The proxy has no identity of its own: two proxies of the same source return the same one,
// whatever their orientation.
ModelIdentity AbstractMetaObjectModelProxy::getModelID() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getModelID() : ModelIdentity();
}

// A reference must be returned even without a source, so the proxy has settings of its own to fall
// back on. setSource() does not copy them to the new model.
CorrectionSettings& AbstractMetaObjectModelProxy::getLogMapCorrections()
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getLogMapCorrections() : ownCorrections_;
}

// Makes an index in proxy cells without checking it against the table; it is mapped only when it
// is used.
ModelIndex AbstractMetaObjectModelProxy::makeIndex(int row, int column) const
{
    return ModelIndex(row, column);
}

// The source's limit, whichever overlay or value mode is active; the range for the values shown
// comes from getRange().
double AbstractMetaObjectModelProxy::getMaximum() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getMaximum() : 0.0;
}

double AbstractMetaObjectModelProxy::getMinimum() const
{
    IMetaObjectModel* source = source_.get();
    return source ? source->getMinimum() : 0.0;
}

MetaObjectModelProxy::~MetaObjectModelProxy() = default;

} // namespace korr
