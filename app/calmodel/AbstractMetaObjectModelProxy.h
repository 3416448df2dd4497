#pragma once
// The model a view of a table or map shows its object through: a proxy in
// front of the object's IMetaObjectModel that turns the object for the
// view (X and Y exchanged, either axis reversed, ProxyOrientation), shows
// raw values or differences from the reference, keeps the view's decimal
// places, and can show the sites by a value mode of the object's log map
// or by a colour-overlay model of the same shape.
//
// Routing: cell queries and the two cell setters go to the overlay model
// while one is set (index mapped to the root), else to the source (index
// mapped to the source). The five bulk edits go to the overlay and then to
// the source. Axis queries exchange the axis when transposed; axis value
// texts also reverse the breakpoint along an inverted axis. Everything
// else is forwarded to the source unchanged. Source, linked model and
// overlay are held through guarded pointers: once one has gone the proxy
// answers as without it (empty texts, counts 0, flags 7).
//
// Cell texts of the display role come from a text cache over the source's
// cells (at least 1 x 1), refreshed per changed cell and cleared on a
// whole-model change or when a display setting changes. Raw mode shows the
// raw value in hexadecimal, two upper-case digits a byte of its type and
// "h" (a 16-bit 255: "00FFh"); difference mode compares with the reference:
// "=" when equal, else the difference with "+" or "-" (scaled: with the
// decimals; raw: the hexadecimal of the larger minus the smaller, 16
// against 18 in 16 bits "-0002h"). The value modes show their value with 2
// decimals, "Weight" whole; the target error and the corrections come from
// the log map's correction figures (LogMapCorrectionStats), created on
// first need, marked stale by every invalidation and by the log map's
// changes, made again for a new source.
//
// Main thread only, like every model.
#include "app/calmodel/CorrectionSettings.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/LogMapCorrector.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ProxyOrientation.h"
#include "app/calmodel/SiteSelection.h"
#include "app/calmodel/ViewRange.h"
#include "app/settings/UserSettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {
class LogMap;
class LogMapTarget;
} // namespace vellora

namespace korr {

// What the sites of a view show instead of the object's values.
enum class ValueMode : std::int32_t
{
    Value = 0,
    Weight = 1,
    Target = 2,
    TargetError = 3,
    CorrectionPercent = 4,
    CorrectionAbsolute = 5,
    BaseMap = 6,
};
// "Value", "Weight", "Target", "TargetError", "CorrectionPercent",
// "CorrectionAbsolute", "BaseMap", indexed by mode.
const std::array<const char*, 7>& valueModeNames();

class AbstractMetaObjectModelProxy : public IMetaObjectModel
{
public:
    AbstractMetaObjectModelProxy();
    ~AbstractMetaObjectModelProxy() override;
    AbstractMetaObjectModelProxy(const AbstractMetaObjectModelProxy&) = delete;
    AbstractMetaObjectModelProxy& operator=(const AbstractMetaObjectModelProxy&) = delete;

    // ---- The proxy's own settings ----

    // Detaches from the previous source, takes the model (or none) with the
    // orientation flags (ProxyOrientation), follows its changes and resets.
    void setSource(IMetaObjectModel* model, std::uint32_t orientation);
    IMetaObjectModel* source() const { return source_.get(); }
    std::uint32_t orientation() const { return orientation_.flags; }
    // A model whose changes reset this proxy (or none).
    void setLinkedModel(Model* model);
    Model* linkedModel() const { return linkedModel_.get(); }
    // The colour-overlay model (same shape as the source), or none.
    void setOverlayModel(IMetaObjectModel* model);
    IMetaObjectModel* overlayModel() const { return overlayModel_.get(); }

    // -1 = automatic.
    void setDecimalPlaces(int places);
    int decimalPlaces() const { return decimalPlaces_; }
    // Raw values, shown in hexadecimal.
    void setRawMode(bool on);
    bool rawMode() const { return rawMode_; }
    void setDifferenceMode(bool on);
    bool differenceMode() const { return differenceMode_; }
    void setValueMode(ValueMode mode);
    ValueMode valueMode() const { return valueMode_; }
    // "Value" alone, or every mode when the source's object has a log map.
    std::vector<ValueMode> availableValueModes() const;
    // The log map the source's object is or carries, and its target; null
    // without.
    vellora::LogMap* logMap() const;
    vellora::LogMapTarget* logMapTarget() const;
    // Creates the correction figures of the source's log map once.
    void ensureCalculator();
    const LogMapCorrectionStats* calculator() const { return calculator_.get(); }
    // Whether the source's object lies in a change range its calibration
    // recorded in this session.
    bool hasSessionChanges() const;

    // The selection the clipboard takes for a view's selection: sized to
    // the proxy with the view's soft range, holding the view's live
    // position turned into the proxy's orientation, else the view's
    // selection mapped into the proxy, its weights computed.
    SiteSelection clipboardSelection(const SiteSelection& viewSelection) const;

    // The moves of a view's site selection, which holds the source's sites:
    // the proxy's delta turned into the source's orientation, applied by the
    // selection itself (moveBy, extendBy, jumpToEdge, extendToEdge), so that
    // its weights follow the sites. False without source or when nothing
    // moved.
    bool moveSelection(SiteSelection& selection, int dColumns, int dRows);
    bool extendSelection(SiteSelection& selection, int dColumns, int dRows);
    bool moveSelectionToEdge(SiteSelection& selection, int dColumns, int dRows);
    bool extendSelectionToEdge(SiteSelection& selection, int dColumns, int dRows);

    // A breakpoint (axis, index) of the source as the proxy's.
    std::pair<int, int> mapAxisFromSource(int axis, int index) const;

    // The grids' cell text: the source's stored preview value of the site
    // while its preview is active (state 3), else the display text (state
    // 0), under the raw and difference rules.
    String cellText(const ModelIndex& index, int& state) const;

    // ---- korr::Model ----

    String text(const ModelIndex& index, int role) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    Variant columnHeaderData(const ModelIndex& index, int role) const override;
    Variant rowHeaderData(const ModelIndex& index, int role) const override;
    Model* sourceModel() const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToSource(const ModelSelection& selection) const override;
    ModelFlags flags(const ModelIndex& index) const override;

    // ---- IMetaObjectModel ----

    void serialize(Archive& archive) override;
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
    vellora::MetaObject* getObject() const override;
    vellora::MetaObject* getAxis(int n) const override;
    String getTitle() const override;
    int getDimensionCount() const override;
    String getAxisValueText(int n, int i, int decimals) const override;
    String getAxisName(int n) const override;
    const vellora::UnitsRecord& getAxisUnit(int n) const override;
    void setOwner(GuardedObject* owner) override;
    GuardedObject* getOwner() const override;
    vellora::Ecu* getEcu() const override;
    ISession* getSession() const override;
    void refreshValues() override;
    Signal<>& getNotifySignal() override;
    Signal<const ModelIndex&>& getPreviewSignal() override;
    bool moveSelection(ModelSelection& selection, int dColumns, int dRows) override;
    bool extendSelection(ModelSelection& selection, int dColumns, int dRows) override;
    bool moveSelectionToEdge(ModelSelection& selection, int dColumns, int dRows) override;
    bool extendSelectionToEdge(ModelSelection& selection, int dColumns, int dRows) override;
    void setScalingMode(ScalingMode mode) override;
    ScalingMode getScalingMode() const override;
    const std::vector<IModelView*>& getViews() const override;
    void attachView(IModelView* view) override;
    void detachView(IModelView* view) override;
    void setLiveView(IModelView* view, bool on) override;
    LogMapHandler* getLogMapHandler() const override;
    void updateRanges() override;
    ViewRange& getRange() override;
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
    bool isPreviewActive() const override;
    String formatScaled(const vellora::Var& value) const override;
    vellora::Var parseScaled(const String& text, bool& ok) const override;
    ModelIndex makeIndex(int row, int column) const override;
    bool axesValid() const override;
    ModelIdentity getModelID() const override;
    CorrectionSettings& getLogMapCorrections() override;

private:
    struct TextCache
    {
        std::vector<std::optional<String>> texts;
        int rows = -1;
        int columns = -1;
        bool dirty = true;
    };

    void detachSource();
    void onSourceChanged(const ModelSelection& selection);
    void onSourceIndex(const ModelIndex& index);
    void resetProxy();
    void dropCalculator();
    // The proxy's axis count along an axis (0 columns, 1 rows).
    int proxyCount(int axis) const;
    bool valueModeActive() const { return valueMode_ != ValueMode::Value; }
    // The value of a site in the active value mode, or empty.
    std::optional<double> valueModeValue(const ModelIndex& sourceCell) const;
    String valueModeText(const ModelIndex& sourceCell) const;
    // The largest weight of the log map's cells, the 100 % of "Weight".
    double weightScale() const;
    // The text of a source cell by the raw and difference rules, for a
    // value (scaled, or raw in raw mode) other than the stored one when
    // `value` is given.
    String siteText(const ModelIndex& sourceCell, const vellora::Var* value) const;
    String formatNumber(double value) const;
    void syncTextCache() const;

    GuardedPtr<IMetaObjectModel> source_;
    GuardedPtr<Model> linkedModel_;
    GuardedPtr<IMetaObjectModel> overlayModel_;
    ProxyOrientation orientation_;
    bool rawMode_ = false;
    bool differenceMode_ = false;
    ValueMode valueMode_ = ValueMode::Value;
    int decimalPlaces_ = -1;
    mutable TextCache textCache_;
    // The colour range while a value mode is active: kind 5, both pairs
    // of limits alike.
    ViewRange valueRange_;
    // weightScale() until the source changes.
    mutable std::optional<double> weightScale_;
    // The log map's correction figures (ensureCalculator), dropped with the
    // source, and the log map model's change signal to them.
    std::unique_ptr<LogMapCorrectionStats> calculator_;
    SignalConnectionTemporary calculatorConnection_;
    // What a proxy without source hands out as its log-map corrections.
    CorrectionSettings ownCorrections_;

    // The proxy's own two signals: the notify signal, and the source's
    // index (preview) signal mapped into the proxy.
    Signal<> notifySignal_;
    Signal<const ModelIndex&> previewSignal_;
    SignalConnectionTemporary sourceChangedConnection_;
    SignalConnectionTemporary sourceIndexConnection_;
    SignalConnectionTemporary linkedConnection_;
};

} // namespace korr
