#pragma once
// korr::MetaObjectModel: the item model of one calibration object in one
// session (see IMetaObjectModel.h for cells, states and answers without an
// object). It keeps the scaled value and the value state of every cell in
// caches, reads and writes through the object with the session's ECU as the
// calibration holder, and turns the holder's change signals back into model
// changes of exactly the changed cells.
//
// Caches: valueCache and stateCache hold one slot per cell at column x rows
// + row, which for objects of up to two axes is the element's position in
// the object's memory. The change handler maps a changed address span to
// element positions arithmetically (stride = element size + gap): every
// element one of the changed bytes lies in is read again, and only an
// element whose raw value really differs gets a new cached value. An object
// whose stride is 0 (no element size) has its whole cache read again
// instead; nothing divides by the stride then.
//
// Writes record no change signal themselves (setText emits its cell); views
// learn of a write through the holder's change signal. Typing the current
// value writes nothing. setScaled clamps to the object's scaled range.
//
// Live data: while views are attached, the model registers an ECU data
// listener for the live memory (outside the definition's calibration
// regions) of its object and of every object it depends on.
//
// Log maps: the model of a log map owns its LogMapHandler (the live
// capture and automapping), capturing while a view shows the model live;
// the model of a map with a linked log map answers that model's handler.
//
// Availability: a model over a real object tells its views "available"; an
// object a layout names but the definition lacks gets the placeholder
// model instead. Main thread only.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ViewRange.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/DataRangeList.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vellora {
class ICalibration;
class UserScalar;
} // namespace vellora

namespace korr {

class ModelChangeRouter;

class MetaObjectModel : public IMetaObjectModel
{
public:
    // An empty model, attached later.
    MetaObjectModel();
    // Attached at once.
    MetaObjectModel(vellora::MetaObject* object, ISession* session);
    MetaObjectModel(ISession& session, vellora::MetaObject& object)
        : MetaObjectModel(&object, &session)
    {}
    ~MetaObjectModel() override;

    // Takes the object and the session's ECU; null values detach. Rebuilds
    // shape, ranges, caches and connections, then emits a model reset.
    void attach(vellora::MetaObject* object, ISession* session);

    // ---- korr::Model ----------------------------------------------------
    // Roles 5 and 6 the display text, 8 the object's description.
    String text(const ModelIndex& index, int role) const override;
    // A text Variant goes to setText.
    bool setData(const ModelIndex& index, const Variant& value, int role) override;
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    String columnTitle(int column, const ModelIndex& parent = ModelIndex::root()) const override;
    ModelFlags flags(const ModelIndex& index) const override;
    // Parses the text and writes it with state 2 when it differs from the
    // cell's current raw value, then emits the cell's change; an
    // unparsable text, a read-only object or no object do nothing.
    bool setText(const ModelIndex& index, int role, const String& text);

    // ---- IMetaObjectModel -----------------------------------------------
    void serialize(Archive& archive) override;
    // The colour range's mode and user limits as the element "range" (see
    // korr::serializeRange); after reading one, the model takes the values
    // (a mode number it does not know as the default mode), updates its
    // ranges and resets.
    void serializeRange(Archive& archive);
    String formatValue(const ModelIndex& index, int decimals, std::uint8_t* state) const override;
    String getValueText(const ModelIndex& index) const override;
    bool containsIndex(const ModelIndex& index) const override;
    void offsetByWeights(const WeightGrid& weights, float offset) override;
    void percentByWeights(const WeightGrid& weights, double percent, bool relative) override;
    void stepByWeights(const WeightGrid& weights, int steps) override;
    void stepSelection(const ModelSelection& selection, int steps) override;
    void setByWeights(const WeightGrid& weights, double value) override;
    std::uint8_t getValueState(const ModelIndex& index) const override;
    std::uint8_t getCachedValueState(const ModelIndex& index) const override;
    vellora::Var getRaw(const ModelIndex& index, std::uint8_t* state) const override;
    vellora::Var getScaled(const ModelIndex& index, std::uint8_t* state) const override;
    vellora::Var getReferenceRaw(const ModelIndex& index) const override;
    vellora::Var getReferenceScaled(const ModelIndex& index) const override;
    bool setRaw(const vellora::Var& raw, const ModelIndex& index, std::uint8_t state) override;
    bool setScaled(const vellora::Var& scaled, const ModelIndex& index,
                   std::uint8_t state) override;
    vellora::MetaObject* getObject() const override { return object_; }
    vellora::MetaObject* getAxis(int n) const override;
    String getTitle() const override;
    int getDimensionCount() const override;
    String getAxisValueText(int n, int i, int decimals) const override;
    String getAxisName(int n) const override;
    const vellora::UnitsRecord& getAxisUnit(int n) const override;
    void setOwner(GuardedObject* owner) override;
    GuardedObject* getOwner() const override { return owner_.get(); }
    vellora::Ecu* getEcu() const override { return ecu_; }
    ISession* getSession() const override { return session_; }
    void refreshValues() override;
    Signal<>& getNotifySignal() override { return notifySignal_; }
    Signal<const ModelIndex&>& getPreviewSignal() override { return previewSignal_; }
    bool moveSelection(ModelSelection& selection, int dColumns, int dRows) override;
    bool extendSelection(ModelSelection& selection, int dColumns, int dRows) override;
    bool moveSelectionToEdge(ModelSelection& selection, int columnSign, int rowSign) override;
    bool extendSelectionToEdge(ModelSelection& selection, int columnSign, int rowSign) override;
    void setScalingMode(ScalingMode mode) override;
    ScalingMode getScalingMode() const override { return scalingMode_; }
    const std::vector<IModelView*>& getViews() const override { return views_; }
    void attachView(IModelView* view) override;
    void detachView(IModelView* view) override;
    void setLiveView(IModelView* view, bool on) override;
    LogMapHandler* getLogMapHandler() const override;
    void updateRanges() override;
    ViewRange& getRange() override { return range_; }
    void setRangeMode(RangeMode mode) override;
    void setUserMinimum(double value) override;
    void setUserMaximum(double value) override;
    bool isWritable() const override;
    int getDecimals() const override;
    String getWidestText(int decimals) const override;
    double getMaximum() const override;
    double getMinimum() const override;
    void setPreviewValue(const vellora::Var& value, const ModelIndex& index) override;
    vellora::Var getPreviewValue(const ModelIndex& index) const override;
    void setPreviewActive(bool on) override;
    bool isPreviewActive() const override { return previewLevel_ > 0; }
    bool axesValid() const override;
    ModelIndex makeIndex(int row, int column) const override { return ModelIndex(row, column); }
    ModelIdentity getModelID() const override;
    CorrectionSettings& getLogMapCorrections() override;

    // A real model, not the placeholder that stands in for a missing object.
    virtual bool isRealModel() const { return true; }

    // ---- Members of this model ------------------------------------------
    // The cell's slot in the value cache, refilled first when stale; throws
    // korr::Exception "Invalid Axes in MetaObjectModel::getRVal" for a cell
    // outside the grid.
    double* getRVal(const ModelIndex& index);
    // Calls `visit` with every cell's cache slot, axes and index (nested
    // over the axes, the last innermost), stale values refreshed first.
    // False, visiting nothing, without object or holder, with an empty
    // cache, while a reset runs or when dynamic axes changed the shape.
    using CellVisitor =
        std::function<void(double& value, const vellora::SiteIndex& axes, const ModelIndex& index)>;
    bool forEachCell(const CellVisitor& visit);
    // Whether each cell's slot is the object's element of the same number
    // (at most two axes, no axis object, one slot per element, the elements
    // laid out as the slots): the cells can then be read and written by
    // element, without working out each one's element from its axes.
    bool cellsAreElements() const;
    // forEachCell's walk, in the same order, giving each cell's element as
    // well; false, visiting nothing, unless cellsAreElements (or where
    // forEachCell visits nothing).
    using ElementVisitor = std::function<void(double& value, const vellora::SiteIndex& axes,
                                              int row, int column, int element)>;
    bool forEachElement(const ElementVisitor& visit);
    // forEachElement with any callable, called inline.
    template <class Visit>
    bool walkElements(Visit&& visit);
    // walkElements by columns of elements: visit(values, column, rows,
    // element) with the cached values of the column's `rows` cells, whose
    // elements follow from `element`.
    template <class Visit>
    bool walkElementColumns(Visit&& visit);
    // Buffers for runs of elements (the cache refill, the editing walks),
    // lent to one run at a time: a run takes them and gives them back, and
    // one that finds them lent out starts with empty ones. Once grown to
    // the object's size, runs allocate nothing.
    struct RunBuffers
    {
        std::vector<vellora::Var> raws;
        std::vector<vellora::Var> next;
        std::vector<vellora::Var> converted;
        std::vector<std::uint8_t> statuses;
        std::vector<double> values;
        std::vector<int> elements;
        // `raws` holds what the last refill read of every element, and
        // nothing has been written since by a run.
        bool rawsAreElements = false;
    };
    // The axes forEachCell gives a cell.
    vellora::SiteIndex cellAxes(int row, int column) const { return sitesOf(row, column); }
    RunBuffers takeRunBuffers() const { return std::exchange(runBuffers_, RunBuffers()); }
    void giveBackRunBuffers(RunBuffers buffers) const { runBuffers_ = std::move(buffers); }
    // percentByWeights through the walk by axes that every shape takes,
    // whatever the shape; the walk by elements gives the same.
    void percentByWeightsBySite(const WeightGrid& weights, double percent, bool relative);
    // The calibration every read and write goes through (null without one).
    vellora::ICalibration* holder() const;
    // The fuel scalar the scaling mode installed, or null.
    vellora::UserScalar* fuelScalar() const { return fuelScalar_.get(); }
    bool isResetting() const { return resetting_; }

private:
    // The value range asks the session for the user's range-mode preference.
    void followSessionPreferences();
    friend class ModelChangeRouter;

    void detachConnections();
    // Tells the holder's change router which memory the model follows.
    void updateRoute();
    // The ECU's live-data listeners of the object and what it depends on.
    void registerDataListeners();
    void unregisterDataListeners();
    void rebuild();
    void fullReset();
    void computeShape(int& columns, int& rows) const;
    bool shapeChanged() const;
    // The values refreshed when marked stale; whether the cells can be
    // walked (a calibration and values, not resetting, the shape as read).
    bool readyToWalk();
    // Refills the cache; with `compare` a slot changes only when the raw
    // value differs. Answers whether a slot changed.
    bool fill(bool compare);
    std::size_t slotOf(int row, int column) const
    {
        return std::size_t(column) * std::size_t(rows_) + std::size_t(row);
    }
    vellora::SiteIndex sitesOf(int row, int column) const;
    vellora::Var readCell(int row, int column, std::uint8_t* state) const;
    // Re-reads the cell; answers whether its cached value changed.
    bool reloadCell(int row, int column);
    void onCalibrationChanged(const std::vector<vellora::ChangeDetail>& details);
    void onVolatileChanged(const std::vector<vellora::ChangeDetail>& details);
    void onCellUpdate(int row, int column);
    void buildObjectRanges();
    void buildAxisRanges();
    // The memory of what the axes follow, and the object's own data.
    void buildAxisItemRanges();
    void markLayoutChanged();
    // The model of the log map attached to the object (from the session's
    // model manager), when that is another model; else null.
    IMetaObjectModel* linkedLogMapModel() const;
    void ensureStateCache() const;
    void scaledRange(double& minimum, double& maximum) const;

    ISession* session_ = nullptr;
    vellora::Ecu* ecu_ = nullptr;
    vellora::ICalibration* holder_ = nullptr;
    vellora::MetaObject* object_ = nullptr;
    vellora::EcuObject* ecuObject_ = nullptr;
    GuardedPtr<GuardedObject> owner_;
    int columns_ = 0;
    int rows_ = 0;
    bool resetting_ = false;
    mutable std::vector<double> valueCache_;
    mutable RunBuffers runBuffers_;
    mutable bool rangeKnown_ = false;
    bool viewAvailable_ = true;
    std::vector<IModelView*> views_;
    std::vector<IModelView*> liveViews_;
    vellora::DataRangeList objectRanges_;
    vellora::DataRangeList axisRanges_;
    // Breakpoint sources, the live-channel options and the count or table
    // options of the axes.
    vellora::DataRangeList breakpointRanges_;
    vellora::DataRangeList channelOptionRanges_;
    vellora::DataRangeList shapeOptionRanges_;
    vellora::EcuDataRef dataRef_;
    std::uint64_t stride_ = 0;
    int dimensions_ = 0;
    ScalingMode scalingMode_ = ScalingMode::Normal;
    std::unique_ptr<vellora::UserScalar> fuelScalar_;
    std::unique_ptr<LogMapHandler> logMapHandler_;
    mutable bool axesCheckDirty_ = true;
    mutable bool axesCheckResult_ = true;
    mutable bool valuesDirty_ = true;
    mutable std::vector<std::uint8_t> stateCache_;
    mutable int stateRows_ = -1;
    mutable int stateColumns_ = -1;
    ModelSelection changedCells_;
    ViewRange range_;
    GuardedPtr<ModelChangeRouter> router_;
    std::vector<vellora::DataListener> dataListeners_;
    // The Ecu the listeners were registered with (it may go first).
    GuardedPtr<vellora::Ecu> listenerEcu_;
    SignalConnectionTemporary functionObjectConnection_;
    std::vector<SignalConnectionTemporary> connections_;
    int previewLevel_ = 0;
    std::vector<vellora::Var> previewValues_;
    bool dynamicAxes_ = false;
    Signal<> notifySignal_;
    Signal<const ModelIndex&> previewSignal_;
    std::unique_ptr<CorrectionSettings> logMapCorrections_;
};

// A new MetaObjectModel of the object: the creator (ModelCreatorHook) whose
// guard start-up holds, so that the model manager makes these models for the
// objects of a session.
IMetaObjectModel* makeMetaObjectModel(ISession& session, vellora::MetaObject& object);

template <class Visit>
bool MetaObjectModel::walkElements(Visit&& visit)
{
    if (!readyToWalk() || !cellsAreElements())
        return false;
    vellora::SiteIndex sites = sitesOf(0, 0);
    int element = 0;
    for (int column = 0; column < columns_; ++column) {
        sites.index[0] = std::uint32_t(column);
        for (int row = 0; row < rows_; ++row, ++element) {
            if (sites.count > 1)
                sites.index[1] = std::uint32_t(row);
            visit(valueCache_[std::size_t(element)], sites, row, column, element);
        }
    }
    return true;
}

template <class Visit>
bool MetaObjectModel::walkElementColumns(Visit&& visit)
{
    if (!readyToWalk() || !cellsAreElements())
        return false;
    for (int column = 0; column < columns_; ++column)
        visit(valueCache_.data() + std::size_t(column) * std::size_t(rows_), column, rows_,
              column * rows_);
    return true;
}

} // namespace korr
