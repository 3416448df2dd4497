#pragma once
// vellora::EcuConnect ("Connecting to ECU") opens the connection to an ECU
// and brings it to the ready state: it opens the port through the host's
// comms factory, identifies the unit, selects (or keeps) the matching ECU
// definition, writes the ISP enable code, unlocks a secured unit, reads the
// serial number and the co-processor version and finally tunes the comms
// engine for old co-processor firmware. Any failure closes the connection.
//
// vellora::EcuCheckNotRunning ("Check Not Running Flag") makes sure the
// controlled system is not running (bit 0x20 of "STAT1") before block
// transfers; it connects first when the ECU is not ready.
//
// How long a connect waits for its unit. The native engine identifies
// until it is cancelled and retries a port that does not open every 500 ms
// for as long as it runs; the connect bounds both by the identification's
// own time-out window of 5000 ms (the span in which the engine forgives
// time-outs of the identity reads):
// - a port that has not opened after 10 failed attempts (5 s at the
//   engine's pace; each failure is a progress report of -1 on the identify)
//   ends the connect with 2 ("Invalid port");
// - an open port on which the identify hears nothing for 5000 ms (no
//   identity byte answered, no extended-identity block, no open failure
//   either) ends it with RX and Timeout.
// Either logs its reason at level 3, cancels the identify and, as every
// failed connect does, closes the connection; the progress dialog shows the
// code. A unit that answers within the window (started while the engine
// retries) connects as before. The busy retry's 3000 ms wait is no
// identify and is not counted. Engines whose identify ends by itself
// (Comms::identifyEndsByItself, the XCP engine) keep their own rule.
//
// Passwords (the creator's list, the host's stored one, the default one and
// what the user types) are handed to the comms engine only; no log line or
// message of these transactions ever carries one.
//
// Main thread only (see vellora::EcuTransaction).
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/TimerService.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/transactions/EcuTransaction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vellora {

class EcuObject;
class Vdf;

// What the connect hears of Ethernet ECUs announcing themselves while it
// connects to one of them. The connect makes it with its beacon listener
// factory (by default one on Ethernet ECU discovery); it emits
// `beaconHeard` on the main thread.
class EcuBeaconListener
{
public:
    virtual ~EcuBeaconListener() = default;
    // A beacon: the announcing unit's serial number and its description.
    korr::Signal<std::uint32_t, const korr::String&> beaconHeard;
};

class EcuConnect : public EcuTransaction
{
public:
    // doneFlags bits.
    static constexpr std::uint32_t kDoneIdentified = 0x01;
    static constexpr std::uint32_t kDoneSecurity = 0x02;
    static constexpr std::uint32_t kDoneDefaultPassword = 0x04;
    static constexpr std::uint32_t kDoneStoredPassword = 0x08;
    static constexpr std::uint32_t kDoneIspEnable = 0x10;
    // options bits.
    static constexpr std::uint32_t kOptionIspEnable = 0x01;
    static constexpr std::uint32_t kOptionSecurity = 0x02;
    static constexpr std::uint32_t kOptionAllowIspRestricted = 0x08;
    static constexpr std::uint32_t kOptionForceSelect = 0x10;
    static constexpr std::uint32_t kOptionKeepDefinition = 0x20;

    // A busy definition lookup identifies again after this long.
    static constexpr std::uint32_t kBusyRetryMs = 3000;
    // Identify retries after a failed definition lookup before giving up.
    static constexpr std::uint32_t kMaxIdentifyRetries = 3;
    // The identify's silence, and the failed port opens, that end a connect.
    static constexpr std::uint32_t kIdentifySilenceMs = 5000;
    static constexpr int kMaxOpenFailures = 10;
    // Failed writes of the ISP enable code before the connect gives up
    // with the write's code (each pass of the checks writes it again).
    static constexpr int kMaxIspEnableFailures = 3;

    // The user setting holding the default unlock password and its value
    // when the setting is absent (see defaultPassword).
    static constexpr const char* kDefaultPasswordSetting = "ecu/default_unlock_password";
    static constexpr const char* kDefaultPasswordValue = "000000";
    // The definition setting naming the co-processor version the
    // definition recommends.
    static constexpr const char* kRecommendedCoProSetting = "COPRO_RECOMMENDED_VERSION";

    explicit EcuConnect(std::int32_t connectReason = 0);
    ~EcuConnect() override;

    bool run() override;
    // The base completion, then, after a failure, the host closes the
    // connection.
    void complete(EcuError code) override;

    // ---- Settings ----
    // The unit-commissioning check (the ECU services' entry): a blank serial
    // number fails the connect with 53. Off by default.
    bool unitCommissioningCheck() const;
    // The default unlock password, tried once on a secured unit after the
    // creator's list and the host's stored password. Decision: it is a user
    // setting (kDefaultPasswordSetting) instead of a built-in secret, so
    // that a site can set (or, with an empty text, turn off) the factory
    // password of its units. Without the setting (or without user settings)
    // it is "000000", the six-character factory default. It is read only
    // where it is tried and never logged.
    static korr::String defaultPassword();
    // Makes the beacon listener of a connect to an Ethernet ECU port; an
    // empty function makes none.
    using BeaconListenerFactory = std::function<std::unique_ptr<EcuBeaconListener>()>;

    // A serial number is blank when it is empty, all 0x00 or all 0xFF.
    static bool isBlankSerial(const std::vector<std::uint8_t>& bytes);
    enum class Switch : int
    {
        Absent = 0,
        On = 1,
        Off = 2,
    };
    // A definition setting (a system constant, or a name, value pair of the
    // "SYSTEM_CONSTANTS" list) read as a switch; a value that reads as
    // neither on nor off counts as absent.
    static Switch definitionSwitch(const Vdf& definition, const korr::String& name);
    // The text of a definition setting; empty when absent.
    static korr::String definitionSetting(const Vdf& definition, const korr::String& name);
    // Whether the definition's identity is a native one: "DefinitionType"
    // "vdf"; without it a "Path" with the extension "vdf"; without a path a
    // version.
    static bool isNativeIdentity(const EcuIdentity& identity);

    // ---- Members the creator fills ----
    std::uint32_t options = kOptionIspEnable | kOptionSecurity;
    std::vector<korr::String> passwords;
    EcuIdentity expectedIdentity;
    // The beacon listener of a connect to an Ethernet ECU: by default one on
    // Ethernet ECU discovery (ZEthernetConnectBeacons).
    BeaconListenerFactory beaconListenerFactory;

    std::int32_t connectReason() const { return connectReason_; }
    std::uint32_t doneFlags() const { return doneFlags_; }
    std::uint32_t retryCount() const { return retryCount_; }
    const std::vector<std::uint8_t>& serialBytes() const { return serialBytes_; }
    std::uint32_t targetSerial() const { return targetSerial_; }
    EcuBeaconListener* broadcastListener() const { return broadcastListener_.get(); }
    // The timers of the busy retry and of the identify's silence; the
    // process-wide service unless set.
    void setTimerService(korr::TimerService* service) { timers_ = service; }

    // A beacon heard while connecting: a unit other than the target is
    // noted in the log.
    void onBeacon(std::uint32_t serial, const korr::String& description);

private:
    bool openPort();
    // Queues identify with the identify handler; false when not queued.
    bool queueIdentify();
    void onIdentify(EcuError code);
    // Another identify after a failed definition lookup, or 5 when the
    // retries are used up.
    void retryIdentify();
    void scheduleIdentify();
    // Follows the progress of the identify whose signals are the current
    // ones and arms its silence timer.
    void watchIdentify();
    void armSilence();
    void scheduleSilence(std::uint32_t milliseconds);
    void onSilenceShot();
    void stopSilence();
    void onIdentifyProgress(double fraction);
    // The identify waited long enough: the port did not open, or the unit
    // did not answer.
    void giveUpIdentify(bool portNotOpen);
    korr::TimerService& timers();
    // Whether a newer definition was selected.
    bool checkNewerDefinition(const EcuIdentity& identity);
    void afterIdentified(EcuIdentity identity);

    void runChecks();
    void onIspEnable(EcuError code);
    bool securityDone() const;
    bool queueSecurityRead();
    void onSecurityState(EcuError code);
    void unlock();
    bool tryPassword(const korr::String& password);

    void readSerialNumber();
    void readSerialElement(int index);
    void readCoProVersion();
    void finish();
    void warnOfOldCoPro();
    void applyCompatibilitySettings();

    std::uint32_t retryCount_ = 0;
    std::uint32_t doneFlags_ = 0;
    std::int32_t connectReason_ = 0;
    std::size_t passwordIndex_ = 0;
    std::vector<std::uint8_t> serialBytes_;
    std::unique_ptr<EcuBeaconListener> broadcastListener_;
    std::uint32_t targetSerial_ = 0;
    int ispFailures_ = 0;
    EcuObject* serialObject_ = nullptr;
    int serialCount_ = 0;
    korr::TimerService* timers_ = nullptr;
    korr::RefCountedGuardedPtr<korr::TimerSingleShot> retryShot_;
    korr::RefCountedGuardedPtr<korr::TimerSingleShot> silenceShot_;
    // The service time of the identify's last report (or of its queueing).
    std::uint64_t lastHeard_ = 0;
    int openFailures_ = 0;
    // The identify was given up: its cancel's completion is not followed.
    bool gaveUp_ = false;
    korr::String portName_;
};

class EcuCheckNotRunning : public EcuTransaction
{
public:
    // Bit of "STAT1" that says the controlled system is running.
    static constexpr std::uint64_t kRunningBit = 0x20;

    EcuCheckNotRunning();

    bool run() override;

private:
    void check();
    void onValue(const std::vector<std::uint8_t>& bytes);
};

} // namespace vellora
