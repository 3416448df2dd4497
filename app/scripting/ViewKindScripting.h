#pragma once
// What the script types of the view kinds, the scope, the wizard page and
// the sequencer need of the objects they stand for. Each kind's view (a
// dashboard control, the scope, a calibration-object view ...) implements
// its interface beside AppView and answers its kind's template from
// AppView::scriptTemplate through IViewScriptContext::kindTemplate; the
// script members find the interface on the wrapped view by a checked cast.
//
// The views raise their own events ("change", "click" ...) through
// AppView::fireScriptEvent; the members here only read and set. Main thread
// only; no engine types.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korr {
class PropertyModel;
class Variant;
} // namespace korr

namespace vellora {
class MetaObject;
}

namespace txcore {

// A list of user wizards.
class IWizardListScriptView
{
public:
    virtual ~IWizardListScriptView() = default;
    virtual int currentRow() = 0;
    // Makes the row current and raises "change" with it when it differs.
    virtual void setCurrentRow(int row) = 0;
    // The ids last assigned, unknown ones included.
    virtual std::vector<korr::String> wizardIds() = 0;
    // Keeps the ids and shows the wizards they name, in that order.
    virtual void setWizardIds(const std::vector<korr::String>& ids) = 0;
};

// A unit selector; units named by their script ids.
class IUnitSelectorScriptView
{
public:
    virtual ~IUnitSelectorScriptView() = default;
    virtual korr::String unitId() = 0;
    virtual void setUnitId(const korr::String& id) = 0;
};

// The unit preference of one user scalar.
class IUnitPreferenceScriptView : public IUnitSelectorScriptView
{
public:
    virtual korr::String userScalar() = 0;
    // Switches to that user scalar when the name differs.
    virtual void setUserScalar(const korr::String& name) = 0;
};

// A label, a notes view, a button: one text. The label and the button lay
// themselves out again and redraw; the button also retitles its script.
class ITextScriptView
{
public:
    virtual ~ITextScriptView() = default;
    virtual korr::String scriptText() = 0;
    virtual void setScriptText(const korr::String& text) = 0;
};
class ILabelScriptView : public ITextScriptView
{};
class INotesScriptView : public ITextScriptView
{};
class IButtonScriptView : public ITextScriptView
{};

// A dial: value = position x scale + offset.
class IDialScriptView
{
public:
    virtual ~IDialScriptView() = default;
    virtual double dialValue() = 0;
    virtual void setDialValue(double value) = 0;
    virtual void program() = 0;
};

// An editor of one option; value() false when it shows none.
class IOptionEditorScriptView
{
public:
    virtual ~IOptionEditorScriptView() = default;
    virtual bool optionValue(vellora::Var& value) = 0;
    virtual void setOptionValue(const vellora::Var& value) = 0;
};

// A number edit: setNumber raises "change" when the number differs.
class INumberEditScriptView
{
public:
    virtual ~INumberEditScriptView() = default;
    virtual double number() = 0;
    virtual void setNumber(double value) = 0;
};

// The signal generator.
class ISignalGenScriptView
{
public:
    virtual ~ISignalGenScriptView() = default;
    virtual double frequency() = 0;
    virtual void setFrequency(double hertz) = 0;
    virtual std::uint32_t cellCount() = 0;
    virtual void setCellCount(std::uint32_t count) = 0;
    virtual bool isOutputEnabled() = 0;
    virtual void setOutputEnabled(bool on) = 0;
    // The waveform table, null when there is none.
    virtual vellora::MetaObject* waveform() = 0;
};

// A sensor calibration: its pull-up resistance field, in ohms.
class ISensorCalibrationScriptView
{
public:
    virtual ~ISensorCalibrationScriptView() = default;
    virtual double pullupResistance() = 0;
    virtual void setPullupResistance(double ohms) = 0;
};

// A combo box: setCurrentRow raises "change" when the row differs.
class IComboBoxScriptView
{
public:
    virtual ~IComboBoxScriptView() = default;
    virtual int currentRow() = 0;
    virtual void setCurrentRow(int row) = 0;
    virtual void setItems(const std::vector<korr::String>& texts) = 0;
    // Empty beyond the rows.
    virtual korr::String itemText(int row) = 0;
};

// A check box, radio button or toggle button.
class ICheckableScriptView : public ITextScriptView
{
public:
    virtual bool isChecked() = 0;
    virtual void setChecked(bool on) = 0;
};
class ICheckBoxScriptView : public ICheckableScriptView
{};
class IRadioButtonScriptView : public ICheckableScriptView
{};
class IToggleButtonScriptView : public ICheckableScriptView
{};

// A view of one calibration object as grid or graph.
class IMetaModelScriptView
{
public:
    virtual ~IMetaModelScriptView() = default;
    virtual bool canShowCorrectionsDialog() const = 0;
    // False when the view has none to show.
    virtual bool showCorrectionsDialog() = 0;
    virtual void resetLogMapCapture() = 0;
};

// The scope.
class IScopeScriptView
{
public:
    virtual ~IScopeScriptView() = default;
    virtual void clearScope() = 0;
    // A channel the scope does not have drops the sample.
    virtual void putData(std::int32_t channel, std::uint64_t timestamp,
                         const vellora::Var& value) = 0;
};

// The page of a user wizard, as its scripts see it. Close results are the
// standard identifiers (OK 5100, Cancel 5101 ...).
enum class WizardButton
{
    Back,
    Next,
    Finish,
    Cancel,
    Help,
    Custom,
};

struct WizardScriptEvents
{
    korr::Signal0 back;
    korr::Signal0 next;
    korr::Signal0 finish;
    korr::Signal0 cancel;
    korr::Signal0 help;
    korr::Signal0 custom;
    korr::Signal1<std::string> step;
    korr::Signal1<int> close;
};

class IWizardScriptPanel
{
public:
    virtual ~IWizardScriptPanel() = default;
    // Queues the close: it happens after the current script call returns.
    virtual void postClose(int result) = 0;
    // Empty without a current step.
    virtual korr::String currentStep() = 0;
    // False when no step has the id or it is the current one.
    virtual bool gotoStep(const korr::String& id) = 0;
    virtual bool nextStep() = 0;
    virtual bool previousStep() = 0;
    virtual void setVeto(bool veto) = 0;
    // 0 disabled, 1 enabled, 2 automatic; the buttons follow at once.
    virtual void setButtonEnable(WizardButton button, int setting) = 0;
    virtual void showHelpHtml(const korr::String& html) = 0;
    virtual void showHelpUrl(const korr::String& url) = 0;
    virtual bool isRunMode() = 0;
    // The wizard's events as the panel raises them to scripts: the buttons'
    // before their default actions (a listener may veto them), "step" with
    // the new step's id after a change, "close" with the result code.
    virtual WizardScriptEvents& scriptEvents() = 0;
};

// The sequencer's environment: its variables, trace and goto target.
class ISequencerScriptEnv
{
public:
    virtual ~ISequencerScriptEnv() = default;
    virtual void trace(const korr::String& message) = 0;
    virtual void clearTrace() = 0;
    virtual bool hasVariable(const korr::String& name) = 0;
    virtual korr::Variant variable(const korr::String& name) = 0;
    virtual void setVariable(const korr::String& name, const korr::Variant& value) = 0;
    virtual void unsetVariable(const korr::String& name) = 0;
    // How many items of the sequence carry that name.
    virtual int countItemsNamed(const korr::String& name) = 0;
    // Continue with the item of that name when the current one completes.
    virtual void setGotoTarget(const korr::String& name) = 0;
};

// One item of the sequence, the one running the script.
class ISequencerScriptItem
{
public:
    virtual ~ISequencerScriptItem() = default;
    // Adds the item's properties (as the Properties pane shows them).
    virtual void defineProperties(korr::PropertyModel& model) = 0;
    virtual void trace(const korr::String& message) = 0;
};

} // namespace txcore
