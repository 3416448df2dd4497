#pragma once
// The logger setup of a data logger as the analysis side sees it: which
// inputs the logger samples (CAN, XCP and CCP, serial, analogue, frequency
// and internal inputs), which sensors turn raw values into engineering
// values, which channels it logs at which rates, and its configuration.
//
// LoggerSetup is the interface the log data sources hand out; LoggerSetupStu
// its implementation. LoggerSetupStu keeps the setup in an STF store object
// (stf::File), which owns the stored content, and mirrors that content into
// item-model lists that views bind to; every change of a list emits
// `listsChanged`. A setup starts without a store; createFrom (or newSetup)
// makes it usable. The content of a new setup of a type (default inputs,
// ECU log codes, WB10 fragments) comes from a LoggerSetupContent that the
// logger setup library installs (LoggerSetupContent.h).
//
// After createFrom and clone the lists are rebuilt from the extracted setup,
// so they show what the store holds. A burst of changes posts one deferred
// notice (setupChanged, through the main thread's call queue); the next
// mathInfo() rebuilds the math information.
//
// Errors: korr::Exception "Could not create new setup of type %0" from
// createFrom when no store could be made; "XCP: Multiple master CAN IDs not
// supported" from addInput for an XCP or CCP input whose master identifier
// differs from its list's (nothing changes then); the content's own errors
// propagate out of newSetup and createFrom. Main thread only.
//
// The functions of the math language come in at construction and go to
// every store the setup makes and to its clones.
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogRateModel.h"
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/LoggerSetupContent.h"
#include "analysis/logs/LoggerSetupLists.h"
#include "analysis/logs/LoggerSetupXcpGroup.h"
#include "analysis/logs/MathHooks.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/logs/MathInfoProvider.h"
#include "analysis/logs/StfSettings.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "platform/hooks/GlobalHook.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace korr {
class ISettings;
}

namespace vellora {
class ICalibration;
class EcuIdentity;
} // namespace vellora

namespace lumo {

class SetupAclInterface;

namespace stf {
class File;
}

// The setup types the model treats apart.
namespace setuptype {
inline constexpr std::uint16_t RQ97 = 2;
inline constexpr std::uint16_t RQ99 = 3;
inline constexpr std::uint16_t RQ39 = 10;
inline constexpr std::uint16_t RQ99L2 = 12;
inline constexpr std::uint16_t RQ98 = 14;
inline constexpr std::uint16_t RQ99L1 = 15;
inline constexpr std::uint16_t RQ60 = 21;
inline constexpr std::uint16_t RQ99P = 22;
inline constexpr std::uint16_t WB10 = 23;
inline constexpr std::uint16_t RQ1 = 25;
inline constexpr std::uint16_t WB10B = 26; // treated as WB10
inline constexpr std::uint16_t RQ2 = 28;
inline constexpr std::uint16_t HB90 = 29;
inline constexpr std::uint16_t RQ3 = 30;
inline constexpr std::uint16_t BUNOX3 = 31;
inline constexpr std::uint16_t EcuLogger = 32;
} // namespace setuptype

// Input kinds the lists treat apart.
namespace inputkind {
inline constexpr std::uint32_t EcuLogCode = 252;
inline constexpr std::uint32_t Kind253 = 253;
} // namespace inputkind

// The logger setup a log carries, as the log data sources hand it out.
class LoggerSetup : public korr::RCObject
{
public:
    ~LoggerSetup() override = default;

    // The store's access control, or null without a store.
    virtual SetupAclInterface* aclInterface() const = 0;
    virtual korr::String fileName() const = 0;
    virtual std::uint16_t setupType() const = 0;
    // "ECU: %0", "Display Logger[\n%0]", "Imported Data[\n%0]" or the logger
    // type's name.
    virtual korr::String description() const = 0;
    virtual bool saveAs(const korr::String& path) = 0;
    virtual bool save(const korr::String& path) = 0;
    virtual korr::String setupText() const = 0;
    virtual void setSetupText(const korr::String& text) = 0;
    virtual korr::String notesXml() const = 0;
    // Replaces the notes only when the text parses; answers whether it did.
    virtual bool setNotesXml(const korr::String& text) = 0;
    // Stores isProtected() in the store's protected flag and returns it.
    virtual bool refreshProtected() = 0;
    virtual korr::RCPtr<LoggerSetup> clone() const = 0;
    // Bytes per second the logger records.
    virtual double dataRate() const = 0;
    virtual std::uint32_t reservedSize() const = 0;
    // Operations kept for the interface's callers; without effect here.
    virtual void spareOperation1() {}
    virtual void spareOperation2() {}
    virtual int spareOperation3() { return 0; }
    virtual void spareOperation4() {}
    virtual void spareOperation5() {}
    // The log file kind of the store's file, 0 without a store.
    virtual std::int32_t fileKind() const = 0;

    // False without access control, else whether the setup is protected.
    bool isProtected() const;

protected:
    LoggerSetup() = default;
};

class LoggerSetupStu : public LoggerSetup, public MathInfoProvider
{
public:
    // Per CAN bus: its CAN inputs and its XCP and CCP groups.
    struct CanBusLists
    {
        CanBusLists(const korr::ISettings* settings, int busIndex);
        LogChannelList channels;
        XcpGroupList xcpGroups;
        XcpGroupList ccpGroups;
    };

    // `math`: the functions of the math language that every store of the
    // setup reads formulas with and whose built-ins the math information
    // gets; none: formulas stay text and there are no built-ins.
    explicit LoggerSetupStu(MathHooksPtr math = nullptr);
    ~LoggerSetupStu() override;
    LoggerSetupStu(const LoggerSetupStu&) = delete;
    LoggerSetupStu& operator=(const LoggerSetupStu&) = delete;

    // ---- LoggerSetup ----
    SetupAclInterface* aclInterface() const override;
    korr::String fileName() const override;
    std::uint16_t setupType() const override;
    korr::String description() const override;
    bool saveAs(const korr::String& path) override;
    bool save(const korr::String& path) override;
    korr::String setupText() const override;
    void setSetupText(const korr::String& text) override;
    korr::String notesXml() const override;
    bool setNotesXml(const korr::String& text) override;
    bool refreshProtected() override;
    // A new setup whose store the extraction filled (with the right check of
    // createFrom), its lists rebuilt from it and the rate model copied.
    korr::RCPtr<LoggerSetup> clone() const override;
    // Per input, in store order, the fastest log rate of the logged channels
    // derived from it (directly or through a chain of sources, which stops
    // at a channel met before): its frequency times 2, or times 1 for a
    // single-byte input of a type other than 25, 28, 30 and 31.
    double dataRate() const override;
    std::uint32_t reservedSize() const override;
    std::int32_t fileKind() const override;

    // ---- MathInfoProvider ----
    // getMathInfo().
    MathInfoPtr mathInfo() const override;

    // ---- Setting up ----
    // newSetup(the source's setup type), then the source extracts its setup
    // into the new store (only with its right "extract_setup") and the lists
    // are rebuilt; returns the extraction's result. "Could not create new
    // setup of type %0" when no store exists after newSetup.
    bool createFrom(stf::File& source);
    // An empty store of the type with the type's content; lists rebuilt.
    void newSetup(std::uint16_t type);
    // The store extracts its setup into `target` (right check as above).
    bool extractTo(stf::File& target) const;
    void setSetupType(std::uint16_t type);

    // ---- Editing ----
    // The store adds the input, which is then classified into the lists. An
    // XCP or CCP input that its list refuses changes nothing.
    void addInput(const LogChannelInfoPtr& channel);
    void addLoggedChannel(const LogChannelInfoPtr& channel);
    void addSensor(const korr::RCPtr<LogSensorInfo>& sensor);
    // Out of the store and of every list and group.
    void removeInput(const LogChannelInfoPtr& channel);
    // Hands the configuration to the store; when the serial protocol changed
    // the serial inputs are replaced by "Serial 1" to "Serial N" (N = 100
    // for protocol 10, else 28).
    void setSerialConfig(const LoggerSettingsRecord& config);
    // `name`, or `name` + "." + the first number from 1 that no logged
    // channel bears.
    korr::String uniqueLoggedName(const korr::String& name) const;
    // Posts one setupChanged per burst (see the header comment).
    void notifyChanged();
    // Empties and refills every list from the store.
    void rebuildLists();

    // ---- Store accessors (null or empty without a store) ----
    stf::File* file() const { return file_.get(); }
    LoggerSettingsRecord loggerConfig() const;
    korr::String importPath() const;
    const vellora::EcuIdentity* ecuIdentity() const;
    bool isEcuSource() const;
    bool isImportedData() const;
    bool isDisplayLogger() const;
    std::size_t inputCount() const;
    LogChannelInfoPtr input(std::size_t i) const;
    std::size_t loggedCount() const;
    LogChannelInfoPtr logged(std::size_t i) const;

    // ---- The lists ----
    LogChannelList& allInputs() { return allInputs_; }
    LogChannelList& canInputs() { return canInputs_; }
    LogChannelList& xcpInputs() { return xcpInputs_; }
    LogChannelList& ccpInputs() { return ccpInputs_; }
    CanBusLists& canBus(int index) { return *canBuses_[static_cast<std::size_t>(index)]; }
    LogChannelList& serialInputs() { return serialInputs_; }
    LogChannelList& analogueInputs() { return analogueInputs_; }
    LogChannelList& frequencyInputs() { return frequencyInputs_; }
    LogChannelList& internalInputs() { return internalInputs_; }
    LogChannelList& ecuLogCodeChannels() { return ecuLogCodeChannels_; }
    LogChannelList& kind253Channels() { return kind253Channels_; }
    LogChannelList& loggedChannels() { return loggedChannels_; }
    LogChannelList& beaconChannel() { return beaconChannel_; }
    LogChannelList& mathChannels() { return mathChannels_; }
    LogSensorList& allSensors() { return allSensors_; }
    // The sensors of flag 0x2, 0x10, 0x20, 0x40, 0x8, 0x100 and 0x200 in
    // this order (a sensor goes to the first whose flag it has).
    static constexpr std::array<std::uint32_t, 7> kSensorListFlags = {0x2, 0x10,  0x20, 0x40,
                                                                      0x8, 0x100, 0x200};
    LogSensorList& sensors(std::size_t listIndex) { return *sensorLists_[listIndex]; }

    // ---- Further parts ----
    LogRateModel* logRateModel() const { return rateModel_.get(); }
    LoggerSetupWb10* wb10Setup() const { return wb10Setup_.get(); }
    // Takes the WB10 setup object (types 23 and 26 only; the content makes it).
    void setWb10Setup(std::unique_ptr<LoggerSetupWb10> setup) { wb10Setup_ = std::move(setup); }
    // The ECU calibration an ECU logger setup (type 32) is built from; the
    // caller attaches it before newSetup or createFrom and keeps it alive
    // while the setup builds.
    vellora::ICalibration* ecuCalibration() const { return ecuCalibration_; }
    void setEcuCalibration(vellora::ICalibration* calibration) { ecuCalibration_ = calibration; }
    bool auxFlag() const { return auxFlag_; }
    void setAuxFlag(bool on) { auxFlag_ = on; }

    // What fills new setups: this setup's own when set, else the process'
    // (the logger setup library's, which start-up installs with a guard of
    // DefaultContentHook for the program's life), else only the type is set.
    void setContent(std::shared_ptr<LoggerSetupContent> content) { content_ = std::move(content); }
    static std::shared_ptr<LoggerSetupContent> defaultContent();
    struct DefaultContentTag;
    using DefaultContentHook =
        korr::GlobalHook<DefaultContentTag, std::shared_ptr<LoggerSetupContent>>;
    using DefaultContentScope = DefaultContentHook::Scope;
    // Where the identifier texts of the XCP and CCP groups find
    // "Preferences/Can/HexIDs"; null (the default) reads as on. Set it
    // before the first newSetup.
    void setSettings(const korr::ISettings* settings) { settings_ = settings; }
    const korr::ISettings* settings() const { return settings_; }

    // ---- Signals ----
    korr::Signal<> signalA;
    korr::Signal<> listsChanged;
    // Posted by notifyChanged; runs onSetupChanged.
    korr::Signal<> setupChanged;

    // ---- The store copy the log data sources make ----
    // Copies the content of the file's store and reads the setup from it;
    // false (the setup left empty) when the library refuses or the store has
    // no logger root. Kept beside the model for the log data sources.
    bool bind(Zephrin5::Session& file);
    void clear();

    bool isEmpty() const { return !session_; }
    std::uint16_t loggerType() const { return loggerType_; }
    // The bound store copy; null while empty.
    Zephrin5::Session* session() const { return session_.get(); }
    Zephrin5::Item loggerRoot() const { return loggerRoot_; }
    const CanTransmitSetup& canTransmit() const { return canTransmit_; }
    CanTransmitSetup& canTransmit() { return canTransmit_; }

private:
    void reset();
    void rebuildCanBuses();
    void connectList(korr::Model& list);
    void clearLists();
    void classify(const LogChannelInfoPtr& channel);
    // The XCP or CCP list a channel goes to, or null.
    XcpGroupList* groupListFor(const LogChannelInfo& channel);
    void addSensorToLists(const korr::RCPtr<LogSensorInfo>& sensor);
    void onSetupChanged();
    void emitListsChanged() { listsChanged.emit(); }
    LogChannelInfoPtr distanceChannel() const;
    void fillContent(std::uint16_t type);

    LogChannelList allInputs_;
    LogChannelList canInputs_;
    LogChannelList xcpInputs_;
    LogChannelList ccpInputs_;
    std::array<std::unique_ptr<CanBusLists>, 2> canBuses_;
    LogChannelList serialInputs_;
    LogChannelList analogueInputs_;
    LogChannelList frequencyInputs_;
    LogChannelList internalInputs_;
    LogChannelList ecuLogCodeChannels_;
    LogChannelList kind253Channels_;
    LogChannelList loggedChannels_;
    LogChannelList beaconChannel_;
    LogChannelList mathChannels_;
    LogSensorList allSensors_;
    std::array<std::unique_ptr<LogSensorList>, 7> sensorLists_;
    MathHooksPtr math_;
    std::unique_ptr<stf::File> file_;
    mutable LogChannelInfoPtr cachedDistanceChannel_;
    std::unique_ptr<LoggerSetupWb10> wb10Setup_;
    mutable bool mathInfoStale_ = true;
    mutable MathInfoPtr cachedMathInfo_;
    bool auxFlag_ = false;
    vellora::ICalibration* ecuCalibration_ = nullptr;
    std::unique_ptr<LogRateModel> rateModel_;
    std::shared_ptr<LoggerSetupContent> content_;
    const korr::ISettings* settings_ = nullptr;

    std::unique_ptr<Zephrin5::Session> session_;
    Zephrin5::Item loggerRoot_;
    std::uint16_t loggerType_ = 0;
    CanTransmitSetup canTransmit_;
};

} // namespace lumo
