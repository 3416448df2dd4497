#pragma once
// The model the session's model manager hands out for an identity whose
// object the current definition does not have (a saved layout names an
// object that is gone). It answers as an empty model: no rows or columns, no
// object, axes or dimensions, empty texts, zero values of type 0, false for
// reads and writes. It keeps what views keep in a model: the attached views,
// an owner, its range record, its signals and the log-map corrections
// (created on first request), so that views work on it unchanged until the
// manager hands them a real model. Its title is the identity's name, then a
// blank and the kind name when there is one. Main thread only.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ViewRange.h"

#include <memory>
#include <vector>

namespace korr {

class MetaObjectModelPlaceholder : public IMetaObjectModel
{
public:
    MetaObjectModelPlaceholder(const ModelIdentity& identity, ISession* session);
    ~MetaObjectModelPlaceholder() override;

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override { return 0; }
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override { return 0; }

    void serialize(Archive& archive) override {}
    String formatValue(const ModelIndex&, int, std::uint8_t*) const override { return {}; }
    String getValueText(const ModelIndex&) const override { return {}; }
    bool containsIndex(const ModelIndex&) const override { return false; }
    void offsetByWeights(const WeightGrid&, float) override {}
    void percentByWeights(const WeightGrid&, double, bool) override {}
    void stepByWeights(const WeightGrid&, int) override {}
    void stepSelection(const ModelSelection&, int) override {}
    void setByWeights(const WeightGrid&, double) override {}
    std::uint8_t getValueState(const ModelIndex&) const override { return 0; }
    std::uint8_t getCachedValueState(const ModelIndex&) const override { return 0; }
    vellora::Var getRaw(const ModelIndex&, std::uint8_t*) const override { return {}; }
    vellora::Var getScaled(const ModelIndex&, std::uint8_t*) const override { return {}; }
    vellora::Var getReferenceRaw(const ModelIndex&) const override { return {}; }
    vellora::Var getReferenceScaled(const ModelIndex&) const override { return {}; }
    bool setRaw(const vellora::Var&, const ModelIndex&, std::uint8_t) override { return false; }
    bool setScaled(const vellora::Var&, const ModelIndex&, std::uint8_t) override { return false; }
    vellora::MetaObject* getObject() const override { return nullptr; }
    vellora::MetaObject* getAxis(int) const override { return nullptr; }
    String getTitle() const override;
    int getDimensionCount() const override { return 0; }
    String getAxisValueText(int, int, int) const override { return {}; }
    String getAxisName(int) const override { return {}; }
    const vellora::UnitsRecord& getAxisUnit(int) const override { return unit_; }
    void setOwner(GuardedObject* owner) override { owner_ = owner; }
    GuardedObject* getOwner() const override { return owner_.get(); }
    vellora::Ecu* getEcu() const override;
    ISession* getSession() const override { return session_; }
    void refreshValues() override {}
    Signal<>& getNotifySignal() override { return *notifySignal_; }
    Signal<const ModelIndex&>& getPreviewSignal() override { return *previewSignal_; }
    bool moveSelection(ModelSelection&, int, int) override { return false; }
    bool extendSelection(ModelSelection&, int, int) override { return false; }
    bool moveSelectionToEdge(ModelSelection&, int, int) override { return false; }
    bool extendSelectionToEdge(ModelSelection&, int, int) override { return false; }
    void setScalingMode(ScalingMode) override {}
    ScalingMode getScalingMode() const override { return ScalingMode::Normal; }
    const std::vector<IModelView*>& getViews() const override { return views_; }
    void attachView(IModelView* view) override;
    void detachView(IModelView* view) override;
    void setLiveView(IModelView*, bool) override {}
    LogMapHandler* getLogMapHandler() const override { return nullptr; }
    void updateRanges() override {}
    ViewRange& getRange() override { return range_; }
    void setRangeMode(RangeMode) override {}
    void setUserMinimum(double) override {}
    void setUserMaximum(double) override {}
    bool isWritable() const override { return false; }
    int getDecimals() const override { return 0; }
    String getWidestText(int) const override { return {}; }
    void setPreviewValue(const vellora::Var&, const ModelIndex&) override {}
    vellora::Var getPreviewValue(const ModelIndex&) const override { return {}; }
    void setPreviewActive(bool) override {}
    bool isPreviewActive() const override { return false; }
    bool axesValid() const override { return false; }
    ModelIndex makeIndex(int row, int column) const override { return ModelIndex(row, column); }
    ModelIdentity getModelID() const override { return identity_; }
    CorrectionSettings& getLogMapCorrections() override;

private:
    ModelIdentity identity_;
    ISession* session_;
    std::shared_ptr<Signal<>> notifySignal_ = std::make_shared<Signal<>>();
    std::shared_ptr<Signal<const ModelIndex&>> previewSignal_ =
        std::make_shared<Signal<const ModelIndex&>>();
    std::vector<IModelView*> views_;
    ViewRange range_;
    vellora::UnitsRecord unit_;
    GuardedPtr<GuardedObject> owner_;
    std::unique_ptr<CorrectionSettings> corrections_;
};

} // namespace korr
