#pragma once
// txcore::OutputConfigDialog: "Configure Outputs", the modeless window that
// decides what each output pin of the ECU does. It reads the definition's
// "pin_config" text (OutputPinConfig), lists one entry per output and edits
// the calibration options that the text names: which function drives a pin,
// whether its alternate mode is active, that mode's threshold conditions, a
// switched input and the functions that may use it. Every change is written
// at once through the objects to the session's ECU (write flags 2); the
// dialog keeps no copy of values. "&Summary" shows the HTML summary of all
// outputs in an HTML frame.
//
// Reloading: every session change and every definition or calibration
// replacement of the ECU clears the dialog at once and reloads it once,
// later, through the main-thread call queue (several notifications in a row
// give one reload); the selected output and function survive by their
// texts. A definition without "pin_config" closes the dialog; an invalid one
// shows "Invalid output pin configuration XML data in ECU definition file: "
// with the error first.
//
// An output used by an assigned option shows "Used by '<option>'" in bold
// red at the right of its row (outputPinCellLayout), and its conditions
// cannot be switched on. Main thread only.
#include "app/mediator/windows/OutputPinConfig.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/objects/DataRangeList.h"
#include "gui/widgets/Dialog.h"

#include <memory>
#include <vector>

class wxCheckListBox;
class wxColour;
class wxDC;
class wxFlexGridSizer;
class wxRect;

namespace korr {
class ISession;
} // namespace korr
namespace korr::gui::wx {
class Button;
class CheckBox;
class ComboBox;
class ModelComboBox;
class Panel;
class TabControl;
class TextEdit;
template <class Base>
class TEnumerationCombo;
} // namespace korr::gui::wx
namespace vellora {
class Ecu;
class MetaObject;
class Vdf;
} // namespace vellora

namespace txcore {

// One entry of the output list.
struct OutputPinModelNode
{
    korr::String displayText;
    korr::String usedByText;
    vellora::MetaObject* usingOption = nullptr;
    OutputPinConfig::Pin* pin = nullptr;
};

struct OutputPinModelNodeTraits : korr::FieldTraits<OutputPinModelNode>
{
    OutputPinModelNodeTraits();
};
using OutputPinModel = korr::DequeModel<OutputPinModelNode, OutputPinModelNodeTraits>;

// Where an output's texts go in its cell: both on the line centred
// vertically (character height `charHeight`), the display text 5 pixels in,
// the used-by text right-aligned 6 pixels from the right edge but never
// left of the display text's width plus 10.
struct OutputPinCellLayout
{
    int textY = 0;
    int displayX = 0;
    int usedByX = 0;
};
OutputPinCellLayout outputPinCellLayout(const wxRect& cell, int charHeight, int displayWidth,
                                        int usedByWidth);
// Draws one output into the cell: the background without an outline, the
// display text in `text`, the used-by text in bold red.
void paintOutputPinCell(wxDC& dc, const wxRect& cell, const wxColour& background,
                        const wxColour& text, const OutputPinModelNode& node);

class OutputConfigDialog : public korr::gui::wx::Dialog
{
public:
    using OutputPin = OutputPinConfig::Pin;
    using AltCondition = OutputPinConfig::Condition;
    using OutputFunction = OutputPinConfig::Function;

    explicit OutputConfigDialog(wxWindow* parent);
    ~OutputConfigDialog() override;

    // Follows the session's ECU (null: none) and schedules a reload.
    void setSession(korr::ISession* session);
    void scheduleReload();
    void reload();
    void clear();
    // The empty text on success, else the error.
    korr::String loadPinConfig(const korr::String& xml);
    korr::String parsePinConfig(const korr::String& xml);

    void refreshOutputs();
    void updateUsage();
    void onOutputSelected();
    void syncEnableBoxes();
    void syncFunctionChecks();
    void updateEnables();
    void onEnableToggled();
    void rebuildConditions();
    void bindSwitchedInput();
    void rebuildFunctionList();
    void fillFunctionSelect();
    void rebuildFunctionPanel();
    void onNameEdited(const korr::String& text);
    void onFunctionChecked(int item);
    void onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes);
    // The Hi button of condition `index`: flips its direction.
    void onHiButton(std::size_t index);
    korr::String buildSummaryHtml();
    void showSummary();

    // ---- What tests look at ----
    const OutputPinConfig& config() const { return config_; }
    OutputPinModel& outputs() { return *model_; }
    const std::vector<vellora::MetaObject*>& usage() const { return usage_; }
    int reloadCount() const { return reloads_; }
    bool reloadPending() const { return reloadPending_; }
    // The selected output, or null.
    OutputPin* selectedPin() const;
    // The direction button of condition `index` (null: no row for it).
    korr::gui::wx::Button* directionButton(std::size_t index) const;

    korr::gui::wx::TabControl* tabs() const { return tabs_; }
    korr::gui::wx::ModelComboBox* outputSelect() const { return outputSelect_; }
    korr::gui::wx::TextEdit* nameEdit() const { return nameEdit_; }
    korr::gui::wx::CheckBox* conditionsEnable() const { return conditionsEnable_; }
    korr::gui::wx::Panel* conditionsPanel() const { return conditionsPanel_; }
    korr::gui::wx::CheckBox* switchedInputEnable() const { return switchedInputEnable_; }
    korr::gui::wx::TEnumerationCombo<korr::gui::wx::ComboBox>* switchedInput() const
    {
        return switchedInput_;
    }
    korr::gui::wx::CheckBox* functionsEnable() const { return functionsEnable_; }
    wxCheckListBox* functionsCheckList() const { return functionsCheckList_; }
    korr::gui::wx::ComboBox* functionSelect() const { return functionSelect_; }
    korr::gui::wx::Panel* functionSubPanel() const { return functionSubPanel_; }
    korr::gui::wx::Button* summaryButton() const { return summaryButton_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }

private:
    struct ConditionRow
    {
        vellora::MetaObject* hi = nullptr;
        vellora::MetaObject* threshold = nullptr;
        korr::gui::wx::Button* button = nullptr;
    };

    vellora::MetaObject* find(const korr::String& name) const;
    vellora::Ecu* ecu() const;
    vellora::ICalibration* image() const;
    bool nonZero(vellora::MetaObject* option) const;
    void relabel(std::size_t index);
    void disconnectEcu();

    OutputPinConfig config_;
    std::unique_ptr<OutputPinModel> model_;
    std::vector<vellora::MetaObject*> usage_;
    std::vector<ConditionRow> conditionRows_;
    std::vector<vellora::MetaObject*> functionStatus_;
    vellora::DataRangeList watched_;
    korr::GuardedPtr<vellora::Ecu> ecu_;
    korr::GuardedPtr<vellora::Vdf> vdf_;
    vellora::MetaObject* alt_ = nullptr;
    vellora::MetaObject* altSwitched_ = nullptr;
    vellora::MetaObject* switch_ = nullptr;
    vellora::MetaObject* functionStatusOption_ = nullptr;
    bool reloadPending_ = false;
    bool changesConnected_ = false;
    int reloads_ = 0;
    korr::Signal0 reloadSignal_;
    korr::String lastOutput_;
    korr::String lastFunction_;

    korr::gui::wx::TabControl* tabs_ = nullptr;
    korr::gui::wx::Panel* pageOutputs_ = nullptr;
    korr::gui::wx::Panel* pageFunctions_ = nullptr;
    korr::gui::wx::ModelComboBox* outputSelect_ = nullptr;
    korr::gui::wx::TextEdit* nameEdit_ = nullptr;
    korr::gui::wx::CheckBox* conditionsEnable_ = nullptr;
    korr::gui::wx::Panel* conditionsPanel_ = nullptr;
    wxFlexGridSizer* conditionsGrid_ = nullptr;
    korr::gui::wx::CheckBox* switchedInputEnable_ = nullptr;
    korr::gui::wx::TEnumerationCombo<korr::gui::wx::ComboBox>* switchedInput_ = nullptr;
    korr::gui::wx::CheckBox* functionsEnable_ = nullptr;
    wxCheckListBox* functionsCheckList_ = nullptr;
    korr::gui::wx::ComboBox* functionSelect_ = nullptr;
    korr::gui::wx::Panel* functionSubPanel_ = nullptr;
    wxFlexGridSizer* functionGrid_ = nullptr;
    korr::gui::wx::Button* summaryButton_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
};

} // namespace txcore
