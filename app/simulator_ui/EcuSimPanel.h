#pragma once
// EcuSimPanel: the body of a simulator window (serial or Ethernet). It picks
// the ECU definition to simulate, starts and stops the engine of its kind,
// hands it file paths, fault switches and the header block, plays a logger
// log into it, has it create raw internal logs and saves them where the user
// says, and drives the definition's channels with the grid's waveforms and
// formulas while the simulation runs (its own target: the rows drive only
// this window's engine, and only while the window's tick is connected).
//
// What it keeps between runs is EcuSimPanelState's (the panel is its host).
//
// Decisions:
// - Run with a non-decimal Ethernet serial number shows a warning with the
//   conversion's text and leaves the engine stopped (silent mode: thrown).
// - "Failed to load the log file." goes through the program's boxes, so in
//   silent mode it is recorded as the last message rather than waiting.
// - A created log replaces the chosen file only once it has been moved
//   there; a failed move keeps the old file.
//
// Main thread only.
#include "app/item_lists/SimulatedChannels.h"
#include "app/simulator/EcuSimPanelState.h"
#include "app/simulator/EcuSimulation.h"
#include "app/frame/commands/PlainCommands.h"
#include "ecu/definition/VdfLookup.h"
#include "gui/widgets/Panel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <wx/scrolwin.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace korr::gui::wx {
class Button;
class CheckBox;
class FileBrowseEdit;
class Label;
class TextEdit;
class AnimTimer;
} // namespace korr::gui::wx

namespace korr {
class Settings;
class UserSettings;
} // namespace korr

namespace vellora {
class Ecu;
class EcuInstallHandler;
class Vdf;
} // namespace vellora

namespace txcore {

class InstalledEcuPicker;
class ParameterGridPanel;
class PortSelector;
class Session;
class EcuSimulationChannelTarget;

// What a panel needs of the program.
struct EcuSimPanelServices
{
    // The user's settings: the simulator port's keys, the last folder.
    // Null: the application's.
    korr::UserSettings* settings = nullptr;
    // The installed definitions.
    vellora::DefinitionLookup lookup;
    // The store the ECU picker shows (null: the process-wide one). It must
    // outlive the windows.
    vellora::EcuInstallHandler* store = nullptr;
    // The folder of the state and calibration files (empty: the per-user
    // data folder).
    korr::String folder;
    // Asks for the path to save to (the dialog's title, start folder,
    // wildcard and file name); empty when the user cancelled. Empty: the
    // program's file dialog.
    std::function<korr::String(const korr::String& title, const korr::String& folder,
                               const korr::String& wildcard, const korr::String& name)>
        askSavePath;
    // Called before the engine starts, once it is set up on the definition
    // and has its header (the program's demo unit takes its engine model).
    std::function<void(EcuSimulation&, const vellora::Vdf&)> prepareRun;
    // Moves a file over another (replacing it only once in place). Empty:
    // korr::moveFile.
    std::function<bool(const korr::String& from, const korr::String& to)> moveFile;
};

class EcuSimPanel : public korr::gui::wx::Panel, public IEcuSimPanelHost
{
public:
    EcuSimPanel(wxWindow* parent, EcuSimKind kind, EcuSimPanelServices services);
    ~EcuSimPanel() override;

    EcuSimKind kind() const { return kind_; }
    EcuSimPanelState& state() { return *state_; }

    // The Run button: runs when the engine is not running, else stops.
    void toggleRunning();
    void setRunning(bool run);
    void run();
    void stop();
    bool isEngineRunning();
    // The picker's choice changed (or automation chose).
    void chooseEcu(const korr::String& name, const korr::String& version);
    void loadDefinition();
    // Automation: the picker takes the first installation that serves one of
    // the identities (none: an empty choice), applied as the user's choice.
    void selectEcu(const vellora::EcuIdentityList& identities);
    // Automation: the value goes into the object of that name of the unit
    // the engine is set up with, in the engine's memory: a text through the
    // object's text setter, anything else as a number through its value
    // setter. No such object, a value that is no number, or an engine not
    // set up: nothing happens.
    void setChannelValue(const korr::String& name, const korr::Variant& value);
    // Play Log.
    void playLog();
    void setLogFile(const korr::String& path);
    bool logLoaded() const { return logLoaded_; }
    // Create Log and what comes back.
    void createLog();
    void onRawLogCreated(const CreateRawLogResult& result);
    void setRawLogFile(const korr::String& path);
    void setRawSetupFile(const korr::String& path);
    korr::String rawLogFile() const { return paths_[EcuSimulation::kPathRawLog]; }
    korr::String rawSetupFile() const { return paths_[EcuSimulation::kPathRawSetup]; }
    // The file field of a path (EcuSimulation::PathIndex); null for none.
    korr::gui::wx::FileBrowseEdit* fileField(int pathIndex) const
    {
        return pathIndex > 0 && pathIndex < EcuSimulation::kPathCount ? fields_[pathIndex]
                                                                      : nullptr;
    }
    // Set External Port (serial kind): the engine answers on the port that
    // "sim.settings" selects instead of in-process; does nothing on the
    // Ethernet window.
    void setExternalPort();
    // The serial window's port settings store and its panel (null for the
    // Ethernet kind).
    korr::Settings* portStore() const { return portStore_.get(); }
    PortSelector* portSelector() const { return portSelector_; }
    korr::gui::wx::Button* externalPortButton() const { return externalPort_; }
    // The header panel: the fields of the header block the engine holds,
    // as texts in row order (name, version, EEPROM size, ROM checksum,
    // block size, ROM security, flags); the Ethernet window's options panel
    // shows the block size its header takes.
    std::vector<korr::String> headerTexts() const;
    korr::String ethernetBlockSizeText();
    void updateHeaderView();
    // A window higher than its display: the file rows give up the height
    // it lacks (scrolling), the rest keeps its size. Called by the frame
    // once it has fitted itself.
    void fitToDisplay(wxTopLevelWindow& frame);
    wxScrolledWindow* runtimePanel() const { return runtime_; }
    // The window closes (hidden): the waveforms stop, the engine runs on.
    void detachTick();
    bool tickConnected() const { return !tick_.isNull(); }
    // One animation tick: the grid's rows drive the engine, then the grid
    // is refreshed when the engine's memory changed.
    void onTick();

    ParameterGridPanel* grid() const { return grid_; }
    korr::gui::wx::Button* runButton() const { return runButton_; }
    korr::gui::wx::Button* playLogButton() const { return playLog_; }
    korr::gui::wx::Button* resetHeaderButton() const { return resetHeader_; }
    korr::gui::wx::TextEdit* serialNumberField() const { return serialNumber_; }
    korr::gui::wx::TextEdit* ipAddressField() const { return ipAddress_; }
    InstalledEcuPicker* picker() const { return picker_; }
    wxWindow* optionsPanel() const { return options_; }

    // ---- IEcuSimPanelHost ----
    EcuSimulation* simulation() override;
    const vellora::Vdf* definition() override { return definition_.get(); }
    void serializeGrid(korr::Archive& archive) override;
    korr::String serialNumberText() override;
    void setSerialNumberText(const korr::String& text) override;
    void showEcuChoice(const korr::String& name, const korr::String& version) override;
    EcuSimHeaderSettings headerSettings() override;
    EcuSimPortEcu portEcu() override;
    void setFileField(EcuSimFileField field, const korr::String& path) override;

private:
    void addFieldBrowse(wxWindow* parent, wxSizer* sizer, const korr::String& label,
                        const korr::String& filter, int pathIndex);
    void setPath(int pathIndex, const korr::String& path);
    void updateRunState();
    void onEngineStopped();
    void connectTick();
    void feedValues(EcuSimulation& sim);
    korr::UserSettings& settings();
    void warnOrThrow(const korr::String& text);
    bool movePlaced(const korr::String& from, const korr::String& to);
    korr::String askSavePath(const korr::String& title, const korr::String& folder,
                             const korr::String& wildcard, const korr::String& name);

    EcuSimKind kind_;
    EcuSimPanelServices services_;
    std::unique_ptr<EcuSimPanelState> state_;
    korr::String paths_[EcuSimulation::kPathCount];
    korr::String logFilePath_;
    bool logLoaded_ = false;
    bool updatingField_ = false;
    std::shared_ptr<vellora::Vdf> definition_;
    std::shared_ptr<vellora::Vdf> engineDefinition_;
    std::unique_ptr<vellora::Ecu> ecu_;
    std::shared_ptr<Session> session_;
    std::unique_ptr<EcuSimulationChannelTarget> target_;
    bool driving_ = false;
    bool closing_ = false;

    std::unique_ptr<korr::Settings> portStore_;
    PortSelector* portSelector_ = nullptr;
    korr::gui::wx::Button* externalPort_ = nullptr;
    InstalledEcuPicker* picker_ = nullptr;
    korr::gui::wx::TextEdit* serialNumber_ = nullptr;
    korr::gui::wx::TextEdit* ipAddress_ = nullptr;
    wxWindow* options_ = nullptr;
    wxScrolledWindow* runtime_ = nullptr;
    korr::gui::wx::CheckBox* secured_ = nullptr;
    ParameterGridPanel* grid_ = nullptr;
    korr::gui::wx::Button* playLog_ = nullptr;
    korr::gui::wx::Button* runButton_ = nullptr;
    korr::gui::wx::Button* resetHeader_ = nullptr;
    korr::gui::wx::FileBrowseEdit* fields_[EcuSimulation::kPathCount] = {};
    korr::gui::wx::FileBrowseEdit* logFileField_ = nullptr;
    std::vector<korr::gui::wx::Label*> headerValues_;
    korr::gui::wx::Label* ethernetBlockSize_ = nullptr;
    std::array<std::uint8_t, EcuSimulation::kIdentityHeaderSize> shownHeader_{};
    bool headerShown_ = false;

    korr::SignalConnectionTemporary tick_;
    korr::SignalConnectionTemporary securedChanged_;
    korr::SignalConnectionTemporary stopped_;
    SimTickInterval interval_;
    // The largest block read from the unit for the rows at a time.
    static constexpr std::uint16_t kFeedBlockLimit = 256;
    // The watch list's change count when the rows were last fed.
    std::uint32_t fedListeners_ = 0;
};

} // namespace txcore
