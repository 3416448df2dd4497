#pragma once
// SensorCalibrationView: a work page's view (kind "SensorCalibrationView")
// that fills one sensor table of the calibration from a description of the
// sensor: a table of points, a straight line or a maths function, its input
// optionally a resistance read through a pull-up. It shows the transfer
// function on a chart and the table's live input and output, keeps named
// presets of descriptions in the layout, remembers each table's last
// applied description in the calibration (keys "sensor_cal/<table>/..."),
// and writes the table (and, when asked, its scaling options) with Apply,
// as one undo step.
//
// Without a sensor table, reload, apply and the stored settings do nothing.
// A method name that is not a method fails with "Unknown calibration type:
// %0". A transfer function that does not compile shows its message under
// the editor and leaves the chart as it was. Main thread only.
#include "app/dashboard/controls/SensorCalibrationChart.h"
#include "app/dashboard/controls/SensorCalibrationMathData.h"
#include "app/dashboard/controls/SensorCalibrationMethods.h"
#include "app/dashboard/controls/SensorCalibrationPresets.h"
#include "app/dashboard/controls/SensorCalibrationSettings.h"
#include "app/script_tools/MetaObjectListener.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/views/AppViewPanel.h"
#include "app/views/IObjectView.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/units/UnitRef.h"

#include <functional>
#include <memory>
#include <vector>

#include <wx/weakref.h>

class wxChoice;
class wxStaticText;
class wxFlexGridSizer;
class wxBoxSizer;

namespace korr {
class TableEditorDialog;
}

namespace korr::gui::wx {
class Button;
class Chart2DView;
struct ChartAxis;
class ChartDataSet;
class CheckBox;
class DoubleEdit;
class Label;
} // namespace korr::gui::wx

namespace lumo {
class MathScriptPanel;
class UnitSelector;
} // namespace lumo

namespace vellora {
struct ChangeDetail;
class Table;
} // namespace vellora

namespace txcore {

class SensorCalibration;
class SensorCalibrationPresetManager;
class SensorTableEditorPanel;

class SensorCalibrationView : public AppViewPanel,
                              public IObjectView,
                              public ISensorCalibrationSettings,
                              public ISensorCalibrationScriptView
{
public:
    static constexpr const wchar_t* kDefaultFunction = L"(1.0 * X) + 0.0";

    explicit SensorCalibrationView(wxWindow* parent);
    ~SensorCalibrationView() override;

    // ---- The sensor table and the view's settings ----
    vellora::Table* sensorTable() const;
    void setSensorTable(vellora::MetaObject* table);
    void setInputA2dOption(vellora::MetaObject* option);
    void setOutputChannel(vellora::MetaObject* channel);
    void setOutputChannel2(vellora::MetaObject* channel);
    void setInterpolateOutput(bool on) { options_.interpolateOutput = on; }
    void setOptimizeScaling(bool on) { options_.optimizeScaling = on; }
    void setLowerHeadroom(const korr::String& text) { options_.lowerHeadroom = text; }
    void setUpperHeadroom(const korr::String& text) { options_.upperHeadroom = text; }
    void setShowResistance(bool on);
    bool showResistance() const { return options_.showResistance; }
    void setAcceptableAxisError(double percent) { options_.acceptableAxisError = percent; }
    void setAcceptableTableError(double percent) { options_.acceptableTableError = percent; }

    // ---- Operations ----
    void apply();
    bool calibrationDiffers();
    void reloadFromCalibration();
    void loadSettingsFromCalibration();
    void saveSettingsToCalibration();
    void addPresetToLayout();
    void addPreset(const korr::String& name);
    // The presets of those names go; the list is rebuilt.
    void removePresets(const std::vector<korr::String>& names);
    void renamePreset(const korr::String& from, const korr::String& to);
    // Opens the preset manager, or brings the open one to the front.
    void managePresets();
    SensorCalibrationPresetManager* presetManager() const { return presetManager_.get(); }
    void selectPreset(const SensorCalibrationPresetPtr& preset);
    void syncPresetSelection();
    bool presetDiffersFromCalibration(const SensorCalibrationPreset& preset);
    void openTableEditor();
    // The description's preset data (JSON text).
    korr::String currentPresetData();

    // Fills a SensorCalibration from a description (the view's own or a
    // preset's).
    void configureCalibration(SensorCalibration& calibration, ISensorCalibrationSettings& settings);

    // ---- What tests and the layout look at ----
    const std::vector<SensorCalibrationPresetPtr>& presets() const { return presets_; }
    SensorCalibrationPresetPtr selectedPreset() const;
    bool applyShownDiffering() const { return applyDiffers_; }
    SensorTableEditorPanel* tableEditor() const { return tableEditor_; }
    wxChoice* methodSelector() const { return typeSelector_; }
    wxChoice* presetSelector() const { return presetSelector_; }
    korr::gui::wx::DoubleEdit* inputMinEdit() const { return inputMin_; }
    korr::gui::wx::DoubleEdit* inputMaxEdit() const { return inputMax_; }
    korr::gui::wx::DoubleEdit* multiplierEdit() const { return multiplier_; }
    korr::gui::wx::DoubleEdit* offsetEdit() const { return offset_; }
    korr::gui::wx::DoubleEdit* pullupEdit() const { return pullup_; }
    korr::gui::wx::CheckBox* resistanceCheck() const { return resistance_; }
    lumo::MathScriptPanel* codeEditor() const { return code_; }
    korr::gui::wx::Label* codeErrorLabel() const { return codeError_; }
    korr::gui::wx::Button* applyButton() const { return applyButton_; }
    korr::gui::wx::Button* tableButton() const { return tableButton_; }
    korr::gui::wx::Chart2DView* chartView() const { return chartView_; }
    const SensorCalibrationChart& chart() const { return chart_; }
    korr::TableEditorDialog* tableDialog() const;
    // The chart's axis titles as last drawn.
    korr::String inputAxisTitle() const;
    korr::String outputAxisTitle() const;
    // Sets the transfer function's text as the user types it.
    void setTransferFunctionText(const korr::String& text);
    // The method as the user chooses it in the selector.
    void chooseMethod(SensorCalibrationType type);
    // Answers the rescale question in place of the user, for tests (the
    // task dialog's answer).
    std::function<int()> rescaleAnswer;
    // Answers the preset name prompt in place of the user, for tests.
    std::function<korr::String()> presetNameAnswer;

    // ---- IObjectView ----
    void setViewObject(IViewSession* session, vellora::MetaObject* object) override;
    vellora::MetaObject* viewObject() const override;

    // ---- AppView ----
    void defineProperties(korr::PropertyModel& model) override;
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour&) override {}
    void refresh() override;
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    korr::String defaultTitle() override;

    // ---- ISensorCalibrationSettings ----
    std::shared_ptr<vellora::FunctionTable> table() override;
    korr::Variant inputUnit() override { return inputUnit_; }
    korr::Variant inputUnitResistance() override { return inputUnitResistance_; }
    korr::Variant outputUnit() override;
    void setInputUnit(const korr::Variant& value) override;
    void setInputUnitResistance(const korr::Variant& value) override;
    void setOutputUnit(const korr::Variant& value) override;
    korr::Variant tableValue() override;
    void setTableValue(const korr::Variant& value) override;
    int type() override;
    void setType(int type) override;
    korr::Variant method() override;
    void setMethod(const korr::Variant& value) override;
    korr::Variant inputMin() override;
    korr::Variant inputMax() override;
    void setInputMin(const korr::Variant& value) override;
    void setInputMax(const korr::Variant& value) override;
    korr::Variant function() override;
    void setFunction(const korr::Variant& value) override;
    korr::Variant multiplier() override;
    void setMultiplier(const korr::Variant& value) override;
    korr::Variant offset() override;
    void setOffset(const korr::Variant& value) override;
    korr::Variant convertResistance() override;
    void setConvertResistance(const korr::Variant& value) override;

    // ---- ISensorCalibrationScriptView ----
    double pullupResistance() override;
    void setPullupResistance(double ohms) override;

private:
    void createControls();
    void layoutMethodControls();
    void createChartData();
    void refreshChart();
    void onMethodChanged();
    void onTransferFunctionChanged();
    void onEdited();
    void updateInputUnitSelector();
    void updatePullupFromA2dOption();
    void onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes);
    // Hides the open table editor with the view and shows it again with it.
    void showTableDialogWithView(bool on);
    void updateLiveValues();
    void showApplyState(bool differs);
    void rebuildPresetList();
    korr::SettingsPropertyList& settingsList();
    bool resistanceActive();
    int siteCount();
    vellora::ICalibration* liveCalibration() const;
    const korr::units::UnitsModel& unitsModel() const;
    korr::String unitName(const korr::units::UnitRef& unit) const;
    void modified();

    korr::GuardedPtr<vellora::MetaObject> sensorTable_;
    korr::GuardedPtr<vellora::MetaObject> inputA2dOption_;
    korr::GuardedPtr<vellora::MetaObject> outputChannel_;
    korr::GuardedPtr<vellora::MetaObject> outputChannel2_;
    SensorCalibrationOptions options_;
    korr::Variant inputUnit_, inputUnitResistance_;
    std::unique_ptr<korr::SettingsPropertyList> settings_;
    std::vector<SensorCalibrationPresetPtr> presets_;
    SensorCalibrationPresetPtr blankPreset_;
    std::unique_ptr<SensorCalibrationMathData> math_;
    SensorCalibrationChart chart_;
    std::shared_ptr<korr::gui::wx::ChartDataSet> chartData_;
    std::shared_ptr<korr::gui::wx::ChartAxis> xAxis_, yAxis_;
    MetaObjectListener inputListener_, outputListener_;
    korr::SignalConnectionTemporary calibrationConnection_;
    korr::SignalConnectionTemporary calibrationGone_;
    wxWeakRef<korr::TableEditorDialog> tableDialog_;
    bool tableDialogHiddenWithView_ = false;
    korr::GuardedPtr<SensorCalibrationPresetManager> presetManager_;
    korr::String lastGoodFunction_{kDefaultFunction};
    bool loading_ = false;
    bool addingPreset_ = false;
    bool chartFrozen_ = false;
    bool applyDiffers_ = true;

    korr::gui::wx::Label* presetLabel_ = nullptr;
    wxChoice* presetSelector_ = nullptr;
    korr::gui::wx::Label* typeLabel_ = nullptr;
    wxChoice* typeSelector_ = nullptr;
    korr::gui::wx::Button* tableButton_ = nullptr;
    korr::gui::wx::Label* inputUnitLabel_ = nullptr;
    lumo::UnitSelector* inputUnitSelector_ = nullptr;
    korr::gui::wx::CheckBox* resistance_ = nullptr;
    korr::gui::wx::Label* pullupLabel_ = nullptr;
    korr::gui::wx::DoubleEdit* pullup_ = nullptr;
    korr::gui::wx::Label* ohmLabel_ = nullptr;
    korr::gui::wx::Label* outputUnitLabel_ = nullptr;
    lumo::UnitSelector* outputUnitSelector_ = nullptr;
    SensorTableEditorPanel* tableEditor_ = nullptr;
    korr::gui::wx::Label* inputMinLabel_ = nullptr;
    korr::gui::wx::DoubleEdit* inputMin_ = nullptr;
    korr::gui::wx::Label* inputMaxLabel_ = nullptr;
    korr::gui::wx::DoubleEdit* inputMax_ = nullptr;
    korr::gui::wx::Label* multiplierLabel_ = nullptr;
    korr::gui::wx::DoubleEdit* multiplier_ = nullptr;
    korr::gui::wx::Label* offsetLabel_ = nullptr;
    korr::gui::wx::DoubleEdit* offset_ = nullptr;
    korr::gui::wx::Label* codeLabel_ = nullptr;
    lumo::MathScriptPanel* code_ = nullptr;
    korr::gui::wx::Label* codeError_ = nullptr;
    korr::gui::wx::Chart2DView* chartView_ = nullptr;
    korr::gui::wx::Button* reloadButton_ = nullptr;
    korr::gui::wx::Label* inputValue_ = nullptr;
    korr::gui::wx::Label* outputValue_ = nullptr;
    korr::gui::wx::Button* applyButton_ = nullptr;
    wxBoxSizer* methodArea_ = nullptr;
    wxBoxSizer* resistanceRow_ = nullptr;
};

// Registers the view's kind with the view registry; twice registers once.
void registerSensorCalibrationView();

} // namespace txcore
