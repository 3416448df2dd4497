#pragma once
// SignalGenView: the signal generator (kind "SignalGenView", script class
// "SignalGenerator"). It plays a periodic signal whose one period is a
// waveform the user draws in a small table, at a frequency set on a knob
// that sweeps from 0.1 Hz to half the sample rate. The signal goes to one
// channel of a sound device (shared by every generator of the process) or,
// as "[TX] Value", into the scaled value of an ECU object written `rate`
// times a second.
//
// The table lives in a private definition (an axis "Position" and a table
// "Waveform" of 32-bit float cells) with its own ECU, calibration and
// session, so the standard table grid and graph edit it; every edit hands a
// fresh copy of the cells to the output. Loading a layout restores device,
// channel, object, rate, frequency, interpolation and waveform, never the
// output's state. Errors of the sound side are shown in an error box; the
// view stays usable with "[TX] Value".
//
// Its script (property "Script", "Edit Script..." in the context menu) runs
// once before its first use; its function onFrequencyChanged, when it has
// one, is called after every change of the frequency, and the view's script
// event "frequency_changed" carries the new frequency whether or not there
// is a script. Errors go to the script error queue (a compile error that
// throws also shows in the view's tooltip, which otherwise is the view's
// title). Main thread only.
#include "app/dashboard/controls/ObjectReference.h"
#include "app/scripting/ValueScript.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/signal_output/AudioDevice.h"
#include "app/signal_output/SignalWaveform.h"
#include "app/signal_output/TxParameterDevice.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/controls/DataBoundComboBox.h"

#include <memory>
#include <vector>

namespace korr {
class AbstractMetaObjectListModel;
class MetaObjectModel;
class MetaObjectSelector;
class TableGraphView;
class TableGridPanel;
namespace gui::wx {
class CheckBox;
class DoubleEdit;
class Knob;
class Label;
class SpinBox;
} // namespace gui::wx
} // namespace korr

namespace vellora {
class Calibration;
class Ecu;
class MetaObject;
class Table;
class Vdf;
} // namespace vellora

namespace txcore {

class Session;

class SignalGenView : public AppViewPanel, public ISignalGenScriptView
{
public:
    // The script "Edit Script..." starts with.
    static const wchar_t* const kDefaultScript;

    // The device entry of the value output.
    static constexpr int kValueDevice = -1;
    // The sample rates offered for a sound device, when it supports them.
    static const std::vector<unsigned> kCandidateRates;

    explicit SignalGenView(wxWindow* parent);
    ~SignalGenView() override;

    // ---- the controls ----
    korr::gui::wx::DataBoundComboBox<int>* deviceSelect() const { return deviceSelect_; }
    korr::gui::wx::DataBoundComboBox<int>* channelSelect() const { return channelSelect_; }
    korr::MetaObjectSelector* objectSelect() const { return objectSelect_; }
    korr::gui::wx::DataBoundComboBox<unsigned>* sampleRateSelect() const { return rateSelect_; }
    korr::gui::wx::SpinBox* cellCountSpin() const { return cellCountSpin_; }
    korr::gui::wx::CheckBox* interpolateCheck() const { return interpolateCheck_; }
    korr::gui::wx::Knob* frequencyKnob() const { return knob_; }
    korr::gui::wx::DoubleEdit* frequencyEdit() const { return frequencyEdit_; }
    korr::gui::wx::CheckBox* enableOutputCheck() const { return enableCheck_; }
    korr::TableGridPanel* waveformGrid() const { return grid_; }
    korr::TableGraphView* waveformGraph() const { return graph_; }

    // ---- the outputs ----
    AudioDevice* audioDevice() const { return audioDevice_.get(); }
    TxParameterDevice* valueDevice() const { return valueDevice_.get(); }
    int currentChannel() const { return currentChannel_; }
    const ModelIdMetaObject& targetObject() const { return target_; }
    // The record built last from the table.
    const GeneratorWaveform& lastWaveform() const { return waveform_; }
    vellora::Table* waveformTable() const { return table_; }
    vellora::Calibration* waveformCalibration() const { return calibration_.get(); }
    // The sample rate chosen, 0 when none is.
    unsigned sampleRate() const;

    // ---- the operations ----
    void fillDeviceList();
    void onDeviceChanged();
    void onChannelChanged();
    void onObjectChanged();
    void onSampleRateChanged();
    void onInterpolateToggled();
    void onWaveformSizeChanged();
    void onEnableOutput();
    void onKnobMoved();
    void rebuildWaveformTable();
    void applyWaveformRange();
    void sendWaveform();
    void sendFrequency();
    void openAudioStream();
    void editScript();
    ValueScript* valueScript() const { return script_.get(); }

    // ISignalGenScriptView
    double frequency() override;
    void setFrequency(double hertz) override;
    std::uint32_t cellCount() override;
    void setCellCount(std::uint32_t count) override;
    bool isOutputEnabled() override;
    void setOutputEnabled(bool on) override;
    vellora::MetaObject* waveform() override;

    // ---- the script ----
    // What the script editor and the script engine hold the script by. It is
    // an object of its own, so that the view stays one guarded object (its
    // script object "view" is made from that).
    IScriptable* scriptable() const;
    korr::String script() const { return scriptText_; }
    void setScript(const korr::String& text);
    korr::String scriptTitle();
    JScriptContext* scriptContext() const;

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void collectReferencedObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    korr::gui::wx::Icon icon() override;
    korr::String defaultTitle() override;

private:
    void buildControls();
    void assignHelpIds();
    void makeObjectLists();
    void notifyFrequency();
    void showChannelRow(bool audio);
    void showCompileError();
    // "view" and the work page's "window", before the script's top level runs.
    void installScriptGlobals();
    // Runs `step`, reporting what it throws in an error box.
    template <class F>
    void guarded(F&& step);
    std::optional<korr::platform::audio::DeviceInfo> selectedAudioDevice();

    korr::gui::wx::DataBoundComboBox<int>* deviceSelect_ = nullptr;
    korr::gui::wx::DataBoundComboBox<int>* channelSelect_ = nullptr;
    korr::MetaObjectSelector* objectSelect_ = nullptr;
    korr::gui::wx::DataBoundComboBox<unsigned>* rateSelect_ = nullptr;
    korr::gui::wx::SpinBox* cellCountSpin_ = nullptr;
    korr::gui::wx::CheckBox* interpolateCheck_ = nullptr;
    korr::gui::wx::Knob* knob_ = nullptr;
    korr::gui::wx::DoubleEdit* frequencyEdit_ = nullptr;
    korr::gui::wx::CheckBox* enableCheck_ = nullptr;
    korr::gui::wx::Label* channelLabel_ = nullptr;
    korr::TableGridPanel* grid_ = nullptr;
    korr::TableGraphView* graph_ = nullptr;

    std::shared_ptr<vellora::Vdf> definition_;
    std::shared_ptr<vellora::Calibration> calibration_;
    std::unique_ptr<vellora::Ecu> ecu_;
    std::unique_ptr<Session> privateSession_;
    vellora::Table* table_ = nullptr;
    std::unique_ptr<korr::MetaObjectModel> model_;
    korr::SignalConnectionTemporary calibrationConnection_;
    korr::SignalConnectionTemporary titleConnection_;

    std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>> lists_;
    ModelIdMetaObject target_;
    int currentChannel_ = -1;
    GeneratorWaveform waveform_;
    korr::RefCountedGuardedPtr<AudioDevice> audioDevice_;
    korr::RefCountedGuardedPtr<TxParameterDevice> valueDevice_;
    class ScriptOwner;
    friend class ScriptOwner;
    std::unique_ptr<ScriptOwner> scriptOwner_;
    korr::String scriptText_;
    std::unique_ptr<ValueScript> script_;
    ValueScript::FunctionHandle onFrequencyChanged_;
    bool loading_ = false;
    // Writes of the table's cells that are not the user's edits.
    int quietEdits_ = 0;
};

// Registers "SignalGenView" with the view registry (once).
void registerSignalGenView();

} // namespace txcore
