#pragma once
// lumo::Wb10Setup: the setup of a WB10 display logger, assembled from
// fragment files rather than edited item by item. The user picks a base
// fragment (the logger's channels, outputs, screens and alarms), up to two
// communication fragments (serial, CAN) and further CAN fragments, chooses
// the outputs to show and log, and sets a few calibration values; the setup
// file is then assembled from copies of the fragments into a fresh store
// session, adapted to those choices, given generated Diagnostics and Min /
// Max screens, and closed by an item that keeps the object's own state.
//
// Fragment folders, below the fragment root (fragmentRoot(); by default
// "setup/wb10frags" in the program's shared data folder,
// /var/lib/KORR/TXv4 on Linux):
//   wb10/*.wb10df            base fragments, named by their file name
//                            without extensions; only stores whose root
//                            holds an item of the setup type
//   comms/serial/*.wb10cf    serial, CAN and auxiliary CAN communication
//   comms/can/*.wb10cf       fragments, named by the name of the root's first
//   comms/can_aux/*.wb10cf   tid-9 item (skipped without one)
// Files that cannot be opened are left out.
//
// Problems of an assembly are emitted on `messages` (translated texts) and
// not kept: "No base WB10 fragment" ends it with false; the passes add
// "Failed to get CAN log index" and "Failed to get serial IDNUM" and go on.
// Fragment contents are outside input: every walk through references stops
// at an item it already visited (an item reached twice in one output's tree
// is a leaf the second time) and at 256 levels, so a store whose references
// cycle cannot make it loop.
//
// Choices of this implementation: an enabled output whose label the rate
// table lacks keeps its output's rate (from a fragment, or the fixed codes
// of "battery (wb10)" and the g outputs) and otherwise gets 5, with no
// notice; a Min / Max screen lists each minimum or maximum once; an RPM
// element of one mark gets no mark spacing (there is nothing to divide by);
// the user's screen order finds every screen before renumbering any.
//
// One thread (the main thread), like the store sessions it holds. A chosen
// fragment shares its open session (an atomic share count): the session ends
// with the last chosen fragment that holds it.
#include "analysis/logger/setup/SetupRecords.h"
#include "analysis/logger/setup/Wb10Output.h"
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/LoggerSetupContent.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace lumo {

class LoggerSetupContentBuilder;
class RateLists;
class TextMeasurer;

// A fragment file found in a fragment folder: its name, full path and
// last-write time (file time, 100 ns units).
using Wb10FragmentFile = NamePair;

// A chosen fragment: its file and a share of its open store session (none
// until opened).
struct Wb10ChosenFragment
{
    Wb10FragmentFile file;
    std::shared_ptr<Zephrin5::LegacySession> session;

    bool isChosen() const { return !file.path.empty(); }
    // Opens the file when no session is open; false when it cannot be read.
    bool open();
};

// One item an output draws on (name; the serial fragment's identifier in
// `number`; the CAN fragments' identifier, flag and mask; an output's
// sensor), with the items it draws on in turn.
using Wb10OutputNode = SensorRecord;

// An output as a fragment offers it.
struct Wb10FragmentOutput
{
    korr::String name;
    std::uint32_t source = 0;
    std::vector<Wb10OutputNode> items;
};

struct Wb10Alarm
{
    korr::String name;
    std::uint8_t comparison = 0;
};

struct Wb10Screen
{
    korr::String name;
    std::uint16_t number = 0;
};

class Wb10Setup : public korr::GuardedObject, public LoggerSetupWb10
{
public:
    // Logging modes.
    enum : std::uint16_t
    {
        AlwaysLogging = 0,
        LogWhileStartActive = 1,
        LogStartAndStop = 2,
    };

    explicit Wb10Setup(std::uint16_t setupType = 23);
    ~Wb10Setup() override;
    Wb10Setup(const Wb10Setup&) = delete;
    Wb10Setup& operator=(const Wb10Setup&) = delete;

    // ---- what the logger setup holding it asks ----
    // The file the setup was last saved to.
    korr::String fileName() const override { return fileName_; }
    void setFileName(const korr::String& path) override { fileName_ = path; }
    void setSetupText(const korr::String& text) override { setupText = text; }

    // ---- the object's state (the editors change it directly) ----
    std::vector<Wb10Alarm> alarms;
    std::vector<Wb10Screen> screens; // the base fragment's screens 128 to 252
    std::vector<Wb10FragmentFile> baseFragments;
    std::vector<Wb10FragmentFile> serialFragments;
    std::vector<Wb10FragmentFile> canFragments;
    std::vector<Wb10FragmentFile> canAuxFragments;
    std::vector<Wb10FragmentOutput> fragmentOutputs;
    double rpmLow = 0.0;
    double rpmHigh = 8000.0;
    bool rpmFlag = false;
    double rpmMark = 5000.0;
    double rpmMark2 = 8000.0;
    // The user's screens in display order; -1 leaves a place empty.
    std::vector<std::int32_t> screenOrder;
    std::uint16_t loggingMode = AlwaysLogging;
    korr::String startChannel;
    korr::String startChannel2;
    korr::String stopChannel;
    std::vector<Wb10Output> outputs;
    std::map<korr::String, double> alarmThresholds;
    unsigned throttleClosed = 0;
    unsigned throttleOpen = 4000;
    unsigned steerLeft = 2000;
    unsigned steerRight = 4000;
    unsigned rpmPulses = 2;
    unsigned frontWheelPulses = 16;
    unsigned rearWheelPulses = 16;
    double frontCircumference = 1.85;
    double rearCircumference = 1.85;
    bool gearFunction = false;
    std::array<unsigned, 9> gearRaw{};
    std::array<bool, 9> gearUsed{true, true, true, true, true, true, true, false, false};
    korr::String setupText;
    korr::Signal<korr::String> messages;
    korr::String gearOutput;
    std::uint16_t setupType = 23;
    std::uint8_t canLogIndexCounter = 0;

    // ---- the chosen fragments ----
    const Wb10ChosenFragment& baseFragment() const { return base_; }
    // 0 the serial fragment, 1 the CAN fragment.
    const Wb10ChosenFragment& commsFragment(int which) const { return comms_[which ? 1 : 0]; }
    const std::vector<Wb10ChosenFragment>& furtherFragments() const { return further_; }

    // ---- fragment folders ----
    static korr::String defaultFragmentRoot();
    const korr::String& fragmentRoot() const { return fragmentRoot_; }
    void setFragmentRoot(const korr::String& folder) { fragmentRoot_ = folder; }

    // Fills the four fragment lists from the folders, then selects the newest
    // base fragment (the first found of those with the latest write time).
    void findFragments();
    // Takes the entry as the chosen base fragment unless it is chosen
    // already, drops the open base session and reloads.
    void selectBaseFragment(const Wb10FragmentFile& entry);
    // Opens the base fragment when needed, reads its screens and alarms and
    // refreshes the outputs.
    void reloadBase();
    // Chooses (or, with an empty entry, drops) a communication fragment and
    // refreshes the outputs.
    void selectCommsFragment(int which, const Wb10FragmentFile& entry);
    void addFurtherFragment(const Wb10FragmentFile& entry);
    void clearFurtherFragments();
    // Rebuilds fragmentOutputs and brings `outputs` up to date with them.
    void refreshOutputs();

    // Writes the whole setup into the given fresh session; true on success.
    bool assemble(Zephrin5::LegacySession& session);
    // Assembles into a new session and saves it to the path.
    bool save(const korr::String& path) override;
    // Emits a copy of the text on `messages`.
    void addMessage(const korr::String& text);

    // ---- the assembly passes, on the assembled session ----
    void applyGearOutput(Zephrin5::LegacySession& session);
    void applyScreenOrder(Zephrin5::LegacySession& session);
    void applyScreenElements(Zephrin5::LegacySession& session);
    void applyRecordingRates(Zephrin5::LegacySession& session);
    void setOutputRate(Zephrin5::LegacySession& session, const korr::String& name,
                       std::uint8_t code);
    void applyLoggingMode(Zephrin5::LegacySession& session);
    void applyAlarms(Zephrin5::LegacySession& session);
    void applyScalars(Zephrin5::LegacySession& session);
    void writeRecordTable(Zephrin5::LegacySession& session);
    void applyOutputVisibility(Zephrin5::LegacySession& session);

    // ---- the generated screens ----
    void addDiagnosticsScreens(Zephrin5::LegacySession& session);
    void addMinMaxScreens(Zephrin5::LegacySession& session);
    // Links the previous and next keys of the ordinary screens in a ring.
    void linkScreenKeys(Zephrin5::LegacySession& session);
    // The number a new ordinary screen gets below the setup item.
    static std::uint16_t nextFreeScreenNumber(const Zephrin5::Item& setupItem);

    // The measurer of legend widths; the process-wide default when none.
    void setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);

    // The rate code of an output label ("rpm" 4, "water temp" 6, ...), any
    // case; none for a label the table lacks (the recording-rate pass then
    // keeps the output's own rate, or gives 5).
    static std::optional<std::uint8_t> rateCodeOfLabel(const korr::String& label);

private:
    Zephrin5::Item setupItem(Zephrin5::LegacySession& session) const;
    void readFragmentOutputs(const Zephrin5::Item& parent, std::uint32_t source);
    Wb10OutputNode readNode(const Zephrin5::Item& item, std::uint32_t source,
                            std::set<ZP5_Item*>& visited, int depth) const;
    void mergeFragment(const Wb10ChosenFragment& fragment, Zephrin5::LegacySession& session);
    void writeState(Zephrin5::LegacySession& session);
    void walkRates(const Zephrin5::Item& item, std::uint8_t code, const Zephrin5::Item& screen0,
                   std::set<ZP5_Item*>& visited, int depth);
    void walkRecords(const Zephrin5::Item& item, std::uint8_t code, RateLists& lists,
                     std::set<ZP5_Item*>& visited, int depth);
    // The first selected output of that label, ignoring case.
    const Wb10Output* selectedOutputLabelled(const korr::String& label) const;
    const Wb10Output* outputNamed(const korr::String& name) const;
    void addGeneratedScreens(Zephrin5::LegacySession& session, const Zephrin5::Item& setupItem,
                             const korr::String& title, const std::vector<const Wb10Output*>& shown,
                             bool minMax);
    int measure(const korr::String& text) const;

    korr::String fileName_;
    korr::String fragmentRoot_;
    Wb10ChosenFragment base_;
    std::array<Wb10ChosenFragment, 2> comms_;
    std::vector<Wb10ChosenFragment> further_;
    std::shared_ptr<const TextMeasurer> measurer_;
};

// Where a WB10 setup's messages go: each text as it is emitted.
using Wb10MessageSink = std::function<void(const korr::String&)>;

// Makes new setups of types 23 and 26 hold a WB10 setup (of type 23) that has
// looked for its fragments below the folder (the default fragment root when
// empty); its messages go to `messages` when given.
void installWb10Setups(LoggerSetupContentBuilder& content,
                       const korr::String& fragmentRoot = korr::String(),
                       Wb10MessageSink messages = {});

} // namespace lumo
