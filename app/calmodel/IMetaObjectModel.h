#pragma once
// korr::IMetaObjectModel: the item model behind every view of one calibration
// object (parameter, option, table, map, user scalar, log map, function
// object). Views, the site lookup and the editing tools never touch the
// object's bytes: they ask the model for cells, texts, values, ranges and
// states and write through it. One model exists per object and session; the
// session's model manager hands the same model to every view.
//
// Cells: a cell (row r, column c) is the element whose axis-0 index is c and
// axis-1 index is r (further axes 0); an object of one dimension has one row.
// A scalar is 1 x 1, a table 1 x its axis length, a map one column per X
// breakpoint and one row per Y breakpoint, an object without elements 0 x 0.
//
// Value states (one byte per element, kept by the calibration): the low five
// bits 0 unchanged, 1 calibrated, 2 changed, 3 calculated, 4 pasted, 5
// optimised, 6 and 7 further states (7 is also the answer without a
// calibration); 0x40 the value is not available (its raw value then reads as
// empty), 0x80 the site is locked. 31 is the model's own "not read yet".
//
// Implementations: MetaObjectModel over a real object, the placeholder for an
// object a saved layout names but the definition lacks (it answers empty),
// and the proxies. Reads without object or ECU answer empty texts, zero
// values of type 0, state 7, false, or "888" for the widest text; writes to
// read-only objects, outside the grid or of unparsable text are refused
// silently. getModelID without object throws korr::Exception
// "IMetaObjectModel::getModelID() - no object".
//
// Types declared elsewhere in this library: ViewRange (ViewRange.h, the range
// record), ModelIdentity (ModelIdentity.h, a struct of name, type and uuid),
// LogMapHandler (LogMapHandler.h), CorrectionSettings (CorrectionSettings.h).
//
// Where things are built: the virtual operations by MetaObjectModel (its
// five weighted tools offsetByWeights .. setByWeights are bodies in
// MetaObjectModelEditing.cpp, which the editing tools own); the non-virtual
// editing members below (fill .. collectParameters) in
// IMetaObjectModelEditing.cpp; the base implementations (collectObjects,
// formatScaled, parseScaled, getMinimum, getMaximum) and the conversions
// (isLogMap, indexToAxes, axesToIndex) in IMetaObjectModel.cpp.
// The log-map capture is the LogMapHandler's, which the model of a log map
// owns; MetaObjectModel tells its views "available" (a missing object has
// the placeholder model instead).
//
// Main thread only: every entry point runs from GUI events or ECU signals.
#include "app/calmodel/ScalingMode.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelIndex.h"
#include "core/models/model/ModelSelection.h"
#include "core/units/UnitRef.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <vector>

namespace vellora {
class Ecu;
} // namespace vellora

namespace korr {

class Archive;
class CorrectionSettings;
class IModelView;
class ISession;
class LogMapHandler;
class ViewRange;
class WeightGrid;
enum class RangeMode; // app/settings/UserSettings.h
struct ModelIdentity;

// The objects a view or model shows (collectObjects).
using MetaObjectList = std::vector<vellora::MetaObject*>;

// Value state bytes of a cell.
namespace ValueState {
inline constexpr std::uint8_t Unchanged = 0;
inline constexpr std::uint8_t Calibrated = 1;
inline constexpr std::uint8_t Changed = 2;
inline constexpr std::uint8_t Calculated = 3;
inline constexpr std::uint8_t Pasted = 4;
inline constexpr std::uint8_t Optimised = 5;
inline constexpr std::uint8_t NoData = 7;
// The model's own marker of a state not read yet.
inline constexpr std::uint8_t NotRead = 31;
inline constexpr std::uint8_t CodeMask = 0x1F;
inline constexpr std::uint8_t Unavailable = 0x40;
inline constexpr std::uint8_t Locked = 0x80;
} // namespace ValueState

// The scan directions of fill, in screen or model terms; the numbers are the
// toolkit's direction flags, which the copy-fill commands pass.
enum class FillDirection : int
{
    Left = 16,
    Right = 32,
    Up = 64,
    Down = 128,
};

class IMetaObjectModel : public Model
{
public:
    IMetaObjectModel() = default;
    ~IMetaObjectModel() override = default;
    IMetaObjectModel(const IMetaObjectModel&) = delete;
    IMetaObjectModel& operator=(const IMetaObjectModel&) = delete;

    // ---- The 63 operations, in their order ------------------------------

    // Archives the log-map handler ("log_map_handler") and the log-map
    // corrections ("log_map_corrections").
    virtual void serialize(Archive& archive) = 0;
    // The cell's raw value (its state into *state when given) formatted with
    // the object's raw-to-text conversion and `decimals` (-1: the object's
    // default); empty when the value has no type or without object.
    virtual String formatValue(const ModelIndex& index, int decimals,
                               std::uint8_t* state) const = 0;
    // The display text; empty while on line in comms state 1 for an object
    // that lies in a region of the definition.
    virtual String getValueText(const ModelIndex& index) const = 0;
    // row < rowCount() and column < columnCount().
    virtual bool containsIndex(const ModelIndex& index) const = 0;
    // Weighted tools: each cell changes by its weight (cells of weight below
    // the single-precision epsilon stay).
    virtual void offsetByWeights(const WeightGrid& weights, float offset) = 0;
    virtual void percentByWeights(const WeightGrid& weights, double percent, bool relative) = 0;
    virtual void stepByWeights(const WeightGrid& weights, int steps) = 0;
    // Raw steps on every selected cell, unweighted.
    virtual void stepSelection(const ModelSelection& selection, int steps) = 0;
    virtual void setByWeights(const WeightGrid& weights, double value) = 0;
    // Same as getCachedValueState.
    virtual std::uint8_t getValueState(const ModelIndex& index) const = 0;
    // The cell's value state from the state cache, read on first use.
    virtual std::uint8_t getCachedValueState(const ModelIndex& index) const = 0;
    // The cell's raw value from the calibration holder, its state into
    // *state when given; empty without object.
    virtual vellora::Var getRaw(const ModelIndex& index, std::uint8_t* state) const = 0;
    // getRaw converted to scaled.
    virtual vellora::Var getScaled(const ModelIndex& index, std::uint8_t* state) const = 0;
    // The raw value of the calibration's reference image, no state.
    virtual vellora::Var getReferenceRaw(const ModelIndex& index) const = 0;
    virtual vellora::Var getReferenceScaled(const ModelIndex& index) const = 0;
    // Writes a raw value with a value state; true when written. Emits no
    // change itself: views learn of it through the calibration's change.
    virtual bool setRaw(const vellora::Var& raw, const ModelIndex& index, std::uint8_t state) = 0;
    // Clamps to the object's scaled range and writes; true when written.
    virtual bool setScaled(const vellora::Var& scaled, const ModelIndex& index,
                           std::uint8_t state) = 0;
    virtual vellora::MetaObject* getObject() const = 0;
    // The object's axis n; null without object.
    virtual vellora::MetaObject* getAxis(int n) const = 0;
    // The object's display name, a blank and its kind name.
    virtual String getTitle() const = 0;
    // The object's number of axes; 0 without object.
    virtual int getDimensionCount() const = 0;
    // Breakpoint i of axis n formatted with `decimals` (-1: the axis's
    // default); empty without ECU or axis.
    virtual String getAxisValueText(int n, int i, int decimals) const = 0;
    // The channel name of axis n, or the object's own when it has no axis n.
    virtual String getAxisName(int n) const = 0;
    // The unit of axis n, or the object's unit; the empty unit without object.
    virtual const vellora::UnitsRecord& getAxisUnit(int n) const = 0;
    // Stores the associated object and emits a model reset.
    virtual void setOwner(GuardedObject* owner) = 0;
    // The associated object, or null once it died.
    virtual GuardedObject* getOwner() const = 0;
    virtual vellora::Ecu* getEcu() const = 0;
    virtual ISession* getSession() const = 0;
    // Refills the value cache.
    virtual void refreshValues() = 0;
    // A signal the model owns but never emits.
    virtual Signal<>& getNotifySignal() = 0;
    // Emitted with a cell whose preview value changed, or the invalid index
    // when the preview switch changed.
    virtual Signal<const ModelIndex&>& getPreviewSignal() = 0;
    // Selection moves, clamped to the grid; true when the selection changed.
    virtual bool moveSelection(ModelSelection& selection, int dColumns, int dRows) = 0;
    virtual bool extendSelection(ModelSelection& selection, int dColumns, int dRows) = 0;
    // To the first (sign < 0) or last (sign > 0) column or row.
    virtual bool moveSelectionToEdge(ModelSelection& selection, int columnSign, int rowSign) = 0;
    virtual bool extendSelectionToEdge(ModelSelection& selection, int columnSign, int rowSign) = 0;
    // Installs the fuel scalar of the mode (0 is ignored), marks the layout.
    virtual void setScalingMode(ScalingMode mode) = 0;
    virtual ScalingMode getScalingMode() const = 0;
    virtual const std::vector<IModelView*>& getViews() const = 0;
    virtual void attachView(IModelView* view) = 0;
    // Removes every occurrence of the view.
    virtual void detachView(IModelView* view) = 0;
    virtual void setLiveView(IModelView* view, bool on) = 0;
    // The object's log-map handler, else that of its linked log map's model.
    virtual LogMapHandler* getLogMapHandler() const = 0;
    // Recomputes the object, limits and data spans of the range record.
    virtual void updateRanges() = 0;
    virtual ViewRange& getRange() = 0;
    // Each stores, marks the range dirty, marks the layout, emits a reset.
    virtual void setRangeMode(RangeMode mode) = 0;
    virtual void setUserMinimum(double value) = 0;
    virtual void setUserMaximum(double value) = 0;
    // The object is not read-only; false without object.
    virtual bool isWritable() const = 0;
    // The object's display decimals; 0 without object.
    virtual int getDecimals() const = 0;
    // The text of the object's widest value; "888" without object.
    virtual String getWidestText(int decimals) const = 0;
    // The object's scaled maximum and minimum (0 without object).
    virtual double getMaximum() const;
    virtual double getMinimum() const;
    // Stores a preview value (emits the preview signal when it changed);
    // nothing outside the grid.
    virtual void setPreviewValue(const vellora::Var& value, const ModelIndex& index) = 0;
    // The preview value; zero of type 0 outside the grid.
    virtual vellora::Var getPreviewValue(const ModelIndex& index) const = 0;
    // A counter: +1 for true, -1 for false; emits the preview signal.
    virtual void setPreviewActive(bool on) = 0;
    // The counter is above 0.
    virtual bool isPreviewActive() const = 0;
    // Appends the object (nothing without one).
    virtual void collectObjects(MetaObjectList& list) const;
    // The object's text of a scaled value with default decimals.
    virtual String formatScaled(const vellora::Var& value) const;
    // The object's scaled value of a text; an undefined value, ok false,
    // when it does not parse or without object.
    virtual vellora::Var parseScaled(const String& text, bool& ok) const;
    // Every axis's breakpoints strictly monotonic (no axes: true).
    virtual bool axesValid() const = 0;
    // {row, column} without payload.
    virtual ModelIndex makeIndex(int row, int column) const = 0;
    // The object's identity; throws without object (see above).
    virtual ModelIdentity getModelID() const = 0;
    // The log-map corrections, created on first call.
    virtual CorrectionSettings& getLogMapCorrections() = 0;

    // ---- Members every model offers on top of the interface -------------

    // The model has an object and it is a log map.
    bool isLogMap() const;
    // The cell's axis positions: min(dimension count, 3) entries, column
    // first, then row, further axes 0; none for an object without axes.
    void indexToAxes(const ModelIndex& index, vellora::SiteIndex& axes) const;
    // The reverse: axis 0 the column, axis 1 the row (row 0 for one axis).
    ModelIndex axesToIndex(const vellora::SiteIndex& axes) const;

    // Editing members (IMetaObjectModelEditing.cpp).
    // Copies per row or column of the selection's box the first selected
    // value in the scan direction; a value no direction names does nothing.
    void fill(const ModelSelection& selection, FillDirection direction);
    // Interpolates the selected cells from the box's corners or edges.
    void interpolate(const ModelSelection& selection, int kind);
    bool isLocked(const ModelIndex& index) const;
    void setLocked(const ModelIndex& index, bool locked);
    void setValueState(const ModelIndex& index, std::uint8_t state);
    String getAxisUnitText(int n) const;
    String getAxisLabel(int n) const;
    void collectParameters(MetaObjectList& list) const;
};

} // namespace korr
