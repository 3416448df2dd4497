#pragma once
// EcuSimulation: the simulated ECU. One object is both a thread (the ECU
// itself: it reads request bytes from the device side of its own port
// adapter, decodes them and answers from its memory image) and a port
// adapter (its host side is what a comms engine talks to when it connects
// in-process). The device side can instead be bound to an external port
// (the simulator then answers on a serial line) or to a device-side
// transport (the Ethernet instance).
//
// There are two instances in the process: 0 ("COM", serial and in-process)
// and 1 ("Ethernet"). Both are created on first use and destroyed by
// EcuSimulation::shutdown (also registered to run at process exit).
//
// The engine itself holds the instances, the thread loop, the port adapter,
// the device side, the fault switches, the extended baud rate, the paths,
// the secured flag, the set-up from a definition and the memory image. It
// composes the parts that own the rest of the state:
//   SimLayout          what set-up takes from the definition (the objects
//                      the simulator drives, regions, decoder, baud tables)
//   SimRequestHandler  request handling and block transfers, with the unlock
//                      position, blobs, the received firmware and buffers
//   SimPlayback        log playback into memory
//   SimIspReload       the restart after in-system programming
// The engine's request, transfer, playback and ISP operations forward to
// them.
//
// Threads: the main thread (setup, switches, paths), the simulator thread
// (requests), the host's comms-engine thread (host side, beforeRead and
// playback). setup, setExternalPort and setBaudRate are made with the thread
// stopped. The fault switches, state and flags read across threads are
// atomics; `lock_` guards paths, playback (SimPlayback takes it too), the
// secured flag with its read-modify-write and the calibration file
// load/save.
#include "app/simulator/RawLogWriter.h"
#include "app/simulator/SimChannelRef.h"
#include "app/simulator/SimInterfaces.h"
#include "app/simulator/SimIspReload.h"
#include "app/simulator/SimLayout.h"
#include "app/simulator/SimPlayback.h"
#include "app/simulator/SimRequest.h"
#include "app/simulator/SimRequestHandler.h"
#include "app/simulator/SimState.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/TypedNumber.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/comms/PortAdapter.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/services/EcuServices.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace txcore {
class EcuSimCal;
class LogPlaybackFile;
} // namespace txcore
using txcore::EcuSimCal;
using txcore::LogPlaybackFile;

// A request for a raw internal log of the simulated ECU (createLog).
struct CreateRawLogRequest
{
    // Called once on the main thread with the result; may be empty (the
    // result is then dropped).
    std::function<void(const txcore::CreateRawLogResult&)> callback;
    // The length of the log in the unit of the log rate (the simulator
    // window asks for 20000).
    std::uint32_t duration = 20000;
};

class EcuSimulation : public korr::Thread, public vellora::comms::PortAdapter
{
public:
    // Modes; a mode's number is the index of its instance.
    enum class Mode : int
    {
        Serial = 0,
        Ethernet = 1,
    };

    // Request states.
    using State = SimState;

    // The file paths, by index; 0 is kept but nothing reads or writes it.
    enum PathIndex : int
    {
        kPathUnused = 0,
        kPathRawSetup,
        kPathRawLog,
        kPathEhl,
        kPathFirmware,
        kPathBootloader,
        kPathCoProFirmware,
        kPathCoProBootloader,
        kPathQls,
        kPathQld,
        kPathQli,
        kPathQlr,
        kPathQlb,
        kPathCount
    };

    static constexpr std::uint32_t kBaseBaud = 38400;
    static constexpr unsigned kTimeoutMs = 150;
    static constexpr vellora::PortKind kPortKind = vellora::PortKind::Simulator;
    // "comok" after an error reply and at thread start.
    static constexpr std::uint32_t kComokReset = 31;
    // The write flags of every memory write the simulator makes.
    static constexpr std::uint8_t kWriteFlags = 31;
    // Device reads in-process wait at most this long.
    static constexpr unsigned kDeviceReadWaitMs = 100;
    // In-process pacing: a pause of kPacePauseMs every kPaceIntervalMs.
    static constexpr unsigned kPaceIntervalMs = 100;
    static constexpr unsigned kPacePauseMs = 10;
    static constexpr unsigned kSlowCommsMs = 200;
    // An extended baud rate falls back after this long without a good reply.
    static constexpr std::uint64_t kBaudFallbackMs = 10000;
    static constexpr std::uint32_t kIdentityHeaderAddress = 0x1F00;
    static constexpr std::size_t kIdentityHeaderSize = 21;
    // The range that stays readable while secured.
    static constexpr std::uint32_t kOpenRangeFirst = 0x1F00;
    static constexpr std::uint32_t kOpenRangeLast = 0x1F1E;
    // Largest firmware image a download may announce (64 MiB).
    static constexpr std::uint64_t kMaxFirmwareBytes = 0x4000000;

    // ---- Instances ----
    // The instance of index 0 or 1, created on first use; null for others.
    static EcuSimulation* instance(int index);
    static EcuSimulation* instance(Mode mode) { return instance(int(mode)); }
    // The instance of index 0 or 1 when it has been made; never makes one.
    static EcuSimulation* existingInstance(Mode mode);
    // The exit routine: clears the Ethernet instance's running flag and
    // wakes it, stops, joins and destroys the serial instance, then the
    // Ethernet instance. Does nothing when there are none.
    static void shutdown();

    // A free-standing simulator (tests, benchmarks); the instances are made
    // with it too.
    explicit EcuSimulation(Mode mode);
    ~EcuSimulation() override;

    Mode mode() const { return mode_; }

    // ---- ECU services ----
    // The ECU services of the program the simulator runs in (the defaults
    // until set): the definition lookup that in-system programming and
    // calibration loading use, the key of the engine history log it serves.
    // Any thread.
    vellora::EcuServicesPtr services() const;
    void setServices(vellora::EcuServicesPtr services);

    // ---- Thread ----
    // Stops and joins a running thread; in Ethernet mode recreates the
    // transport; then starts the thread.
    void start() override;
    // Stops the device-side transport's event loop, if there is one.
    void requestStop() override;

    // ---- Set-up and memory ----
    // Lays the simulator out from a definition (thread stopped). The
    // definition must outlive its use here.
    void setup(const korr::String& portKindName, vellora::Vdf* definition);
    // Writes the 21-byte identity header at 0x1F00 and keeps a copy.
    void setHeader(const std::array<std::uint8_t, kIdentityHeaderSize>& header);
    void setSerialNumber(std::uint32_t low, std::uint32_t high);
    void loadCalibration(const korr::String& path);
    void saveCalibration(const korr::String& path);
    // The old value of the memory-changed flag, which is cleared.
    bool takeMemoryChanged();

    // Raw memory access by address (no state reported; unwritten bytes are 0).
    void readMemory(std::uint32_t address, std::uint16_t bank, std::uint8_t* out,
                    std::size_t size);
    void writeMemory(std::uint32_t address, std::uint16_t bank, const std::uint8_t* data,
                     std::size_t size);
    // A masked write of up to 8 bytes (little-endian value), write flags 31.
    void writeMemoryMasked(std::uint32_t address, std::uint16_t bank, std::uint32_t size,
                           std::uint64_t value, std::uint64_t mask);
    // Drops every page of the image (the security wipe).
    void clearMemory();
    // Brings the stored region checksums in line with the image.
    void updateRegionChecksums();
    // The image itself (an ICalibration attached to the definition).
    EcuSimCal* memory() const { return memory_.get(); }
    vellora::Vdf* definition() const;
    // What set-up took from the definition.
    const SimLayout& layout() const { return layout_; }
    // "COM" or "Ethernet" unless set-up named another port kind.
    korr::String portKindName() const { return portKindName_; }

    // ---- Raw internal log ----
    // Main thread; returns at once. Under the simulator's lock it takes a
    // snapshot of the ECU (a copy of the definition with a calibration of its
    // own holding a copy of the memory's data regions); a worker task builds
    // the raw log (and raw setup) from that snapshot alone, so later changes
    // of the memory do not reach it. The result goes to the request's
    // callback on the main thread, in the order the tasks finish. Every
    // failure, an exception inside the task included, is the result's error
    // text; without a definition it is "ECU does not support internal
    // logging". The simulator waits for its unfinished tasks when destroyed.
    void createLog(CreateRawLogRequest&& request);
    // What builds the log from the snapshot (txcore::writeRawLog unless set;
    // tests replace it). Main thread; createLog takes a copy.
    using LogBuilder =
        std::function<txcore::CreateRawLogResult(vellora::ICalibration&, std::uint32_t)>;
    void setLogBuilder(LogBuilder builder);
    // Tasks started and not yet seen finished (main thread).
    std::size_t pendingLogTasks();

    // ---- Channel references ----
    // The reference's raw bits as a number of its type (no scaling).
    korr::TypedNumber readChannel(const SimChannelRef& ref);
    // Its integer value (floating types truncated); 0 when absent.
    std::int64_t readChannelInt(const SimChannelRef& ref);
    // Inserts a raw value into the object's bits (masked write, flags 31).
    void writeChannel(const SimChannelRef& ref, std::uint64_t raw);
    void writeChannelNumber(const SimChannelRef& ref, const korr::TypedNumber& value);

    // ---- Port settings and the device side's binding ----
    void setListenAddress(const korr::String& address);
    korr::String listenAddress() const;
    // Replaces the external port (stopping the thread around it). Null
    // returns the device side to the in-process adapter.
    void setExternalPort(std::unique_ptr<vellora::comms::Port> port);
    vellora::comms::Port* externalPort() const { return externalPort_.get(); }
    // The Ethernet instance's device-side transport while it has one.
    ISimDeviceTransport* ethernetTransport() const { return ethernet_.get(); }

    // ---- Paths ----
    void setPath(PathIndex index, const korr::String& path);
    korr::String path(PathIndex index) const;
    void setRawSetupPath(const korr::String& p) { setPath(kPathRawSetup, p); }
    korr::String rawSetupPath() const { return path(kPathRawSetup); }
    void setRawLogPath(const korr::String& p) { setPath(kPathRawLog, p); }
    korr::String rawLogPath() const { return path(kPathRawLog); }
    void setEhlPath(const korr::String& p) { setPath(kPathEhl, p); }
    korr::String ehlPath() const { return path(kPathEhl); }
    void setFirmwarePath(const korr::String& p) { setPath(kPathFirmware, p); }
    korr::String firmwarePath() const { return path(kPathFirmware); }
    void setBootloaderPath(const korr::String& p) { setPath(kPathBootloader, p); }
    korr::String bootloaderPath() const { return path(kPathBootloader); }
    void setCoProFirmwarePath(const korr::String& p) { setPath(kPathCoProFirmware, p); }
    korr::String coProFirmwarePath() const { return path(kPathCoProFirmware); }
    void setCoProBootloaderPath(const korr::String& p) { setPath(kPathCoProBootloader, p); }
    korr::String coProBootloaderPath() const { return path(kPathCoProBootloader); }
    void setQlsPath(const korr::String& p) { setPath(kPathQls, p); }
    korr::String qlsPath() const { return path(kPathQls); }
    void setQldPath(const korr::String& p) { setPath(kPathQld, p); }
    korr::String qldPath() const { return path(kPathQld); }
    void setQliPath(const korr::String& p) { setPath(kPathQli, p); }
    korr::String qliPath() const { return path(kPathQli); }
    void setQlrPath(const korr::String& p) { setPath(kPathQlr, p); }
    korr::String qlrPath() const { return path(kPathQlr); }
    void setQlbPath(const korr::String& p) { setPath(kPathQlb, p); }
    korr::String qlbPath() const { return path(kPathQlb); }

    // ---- Fault switches ----
    void setReadOnly(bool on) { readOnly_.store(on); }
    void setSlowComms(bool on) { slowComms_.store(on); }
    void repeatNextByte() { repeatNextByte_.store(true); }
    void dropNextByte() { dropNextByte_.store(true); }
    bool isReadOnly() const { return readOnly_.load(); }
    bool isSlowComms() const { return slowComms_.load(); }

    // ---- Security ----
    // Reads "secstat" (when present): bit 7 becomes the secured flag;
    // securedChanged is emitted when it changes. Returns the flag.
    bool isSecured();
    void setSecured(bool secured);

    // ---- Log playback (SimPlayback) ----
    bool loadPlaybackLog(const korr::String& path);
    bool startPlayback();
    void stopPlayback();
    bool isPlaying() const { return playback_.isPlaying(); }
    SimPlayback& playback() { return playback_; }

    // ---- Engine model ----
    // A model of the engine that moves the live values in memory: called at
    // the start of every host read (after playback) with the memory image
    // and the seconds since the model was set. None by default; an empty
    // function removes it. Any thread; the call runs under the engine's lock.
    using EngineModelStep = std::function<void(vellora::ICalibration& memory, double seconds)>;
    void setEngineModel(EngineModelStep step);
    bool hasEngineModel() const;

    // ---- Channels held by hand ----
    // A channel the user drives (the simulator window's rows) wins over the
    // engine model and log playback: holdChannel writes the value and writes
    // it again after every model step, until kChannelHoldMs pass on the
    // simulator's clock without a new hold of that channel (its row stopped
    // driving it). A hold of the same bits replaces the earlier one. Any
    // thread.
    static constexpr std::uint64_t kChannelHoldMs = 1000;
    void holdChannel(const SimChannelRef& ref, std::uint64_t raw);
    void holdChannelNumber(const SimChannelRef& ref, const korr::TypedNumber& value);
    void releaseHeldChannels();
    std::size_t heldChannelCount() const;

    // ---- Clock and pause (settable for tests) ----
    // A millisecond clock; the default is the steady clock.
    using ClockFn = std::function<std::uint64_t()>;
    void setClock(ClockFn clock);
    std::uint64_t nowMs() const;
    // The slow-comms pause of `milliseconds` (kSlowCommsMs) at the start of
    // an idle step; the default sleeps that long.
    using PauseFn = std::function<void(unsigned milliseconds)>;
    void setSlowCommsPause(PauseFn pause);

    // ---- Observers ----
    State state() const { return state_.load(); }
    std::uint32_t currentBaud() const { return currentBaud_.load(); }
    std::uint8_t securityPosition() const { return requests_.securityPosition(); }
    const std::array<std::uint8_t, kIdentityHeaderSize>& header() const { return header_; }
    std::uint64_t serialNumber() const { return serialNumber_; }

    // ---- Signals ----
    // The secured flag changed (emitted on the thread that changed it).
    korr::Signal<bool> securedChanged;
    // Posted to the main thread when an exception ended the state loop.
    korr::Signal0 stopped;
    // Posted to the main thread when a firmware image has been received.
    korr::Signal0 ispSignal;
    korr::Signal0 coProIspSignal;

    // ---- Port (host side) ----
    vellora::EcuError open() override;
    vellora::EcuError reopen() override;
    vellora::EcuError close() override { return 0; }
    bool isPresent() override { return true; }
    void setTimeout(unsigned milliseconds) override { timeoutMs_.store(milliseconds); }
    unsigned timeout() override { return timeoutMs_.load(); }
    std::uint32_t baudRate() override { return baseBaud_.load(); }
    // Stops a running thread, stores the rate and starts it again.
    void setBaudRate(std::uint32_t bitsPerSecond) override;
    // The type name is the port kind name of the set-up ("COM", "Ethernet").
    vellora::comms::PortTraits traits() const override;
    void setMonitorChannel(std::uint16_t channel) override { setMonitorChannelNumber(channel); }

    // ---- Device side (simulator thread, and the request handling) ----
    // Appends up to `count` bytes to `buffer`; true when all arrived.
    // In-process it waits at most 100 ms.
    bool deviceRead(std::vector<std::uint8_t>& buffer, std::size_t count);
    // Sends bytes towards the host; false when refused (in-process: the
    // host's buffer is past 4096 bytes).
    bool deviceWrite(const std::vector<std::uint8_t>& bytes);
    bool deviceWrite(const std::uint8_t* bytes, std::size_t count);
    bool deviceWriteByte(std::uint8_t byte) { return deviceWrite(&byte, 1); }
    // Drops pending request bytes (waiting `milliseconds` on an external
    // port).
    void devicePurge(unsigned milliseconds);
    // FF FF FF FF, and "comok" := 31.
    void errorReply();
    // After every answered request: "comok" counts down, replyTimer restarts.
    void noteGoodReply();
    // The running flag as the device reads see it.
    bool keepRunning() const { return isRunning(); }
    // Clears the running flag: the state loop ends after the current pass
    // (a firmware download on an external port ends the thread this way).
    void endRun() { clearRunFlag(); }

    // ---- Thread steps (tests and fuzzing may drive them directly) ----
    // One pass of the state loop (baud check, then the state's handler).
    void loopStep();
    // The idle step: read, apply faults, decode, handle.
    void idleStep();
    // The reset at thread start (security position, state, "comok", baud).
    void resetForRun();
    void checkBaudTimeout();
    void handleTxBaudEx();
    void resetTxBaudEx();
    void playbackStep() { playback_.step(); }
    // Sets the state (request handling and tests).
    void setState(State state) { state_.store(state); }
    // While set, the block transfers' waits go on as if the thread ran
    // (SimRequestHandler::setDrivenSteps).
    void setDrivenSteps(bool on) { requests_.setDrivenSteps(on); }

    // ---- Request handling (SimRequestHandler) ----
    // True when answered; false asks the idle step to purge.
    bool handleRequest(SimRequest& request) { return requests_.handleRequest(request); }
    bool dispatchSpecial(SimRequest& request) { return requests_.dispatchSpecial(request); }
    bool answerLogCodes(SimRequest& request, unsigned start)
    {
        return requests_.answerLogCodes(request, start);
    }
    bool handleBlob(SimRequest& request) { return requests_.handleBlob(request); }
    void receiveCalibration() { requests_.receiveCalibration(); }
    void receiveFirmware() { requests_.receiveFirmware(); }
    void sendCalibration() { requests_.sendCalibration(); }
    void sendRawLog() { requests_.sendRawLog(); }
    void sendBootloader() { requests_.sendBootloader(); }
    void sendFirmware() { requests_.sendFirmware(); }
    void sendFile(const korr::String& path) { requests_.sendFile(path); }
    void sendBlocks(const std::vector<std::uint8_t>& bytes) { requests_.sendBlocks(bytes); }
    const SimRequestHandler& requests() const { return requests_; }

    // The programming-enable value: the byte "ISP Enable Code" must hold
    // before the simulated ECU accepts a firmware image. It is 1, the value
    // the host's connect writes and the default of the host's programming
    // setting ("ecu/isp_enable_code"), so an unchanged host programs the
    // simulator.
    static constexpr std::uint8_t kIspEnableValue = 1;

    // ================= In-system programming (SimIspReload) ============
    // A firmware image programmed into the simulator is kept as a file in the
    // per-user application-data folder, identified, and the simulator restarts
    // on the installed definition of that ECU. Both reloads run on the main
    // thread, in slots connected to ispSignal and coProIspSignal.
    //
    // The full paths of the two kept images ("SimISP.fin", "SimCoProISP.bin");
    // the folder is created when missing.
    static korr::String ispImagePath() { return SimIspReload::ispImagePath(); }
    static korr::String coProImagePath() { return SimIspReload::coProImagePath(); }
    // Called by the Ethernet upload (stream kind 2, any thread) once every
    // chunk of the co-processor image is in coProImagePath(): posts
    // coProIspSignal to the main thread, whose slot reloads.
    void coProImageUploaded();
    // The slots (main thread): stop the thread, keep the image, identify it,
    // set up from its installed definition (keeping the port kind and serial
    // number), start the thread again.
    void applyIspImage() { isp_.applyIspImage(requests_.firmwareImage()); }
    void applyCoProIspImage() { isp_.applyCoProIspImage(); }
    // The pause before the installed definition is looked up (tests shorten it).
    void setIspWaitMs(unsigned milliseconds) { isp_.setWaitMs(milliseconds); }

protected:
    void run() override;
    // Port adapter hooks (engine thread).
    void afterWrite() override {}
    void beforeRead() override;

private:
    friend class EcuSimulationTestAccess;
    // Connects the two ISP signals to their slots (the constructor does).
    void connectIspSlots();
    // Stops the transport, makes a new one with the listen address.
    void recreateEthernetTransport();
    // The low bytes of the serial number, as many as its object holds, most
    // significant first, at the object's address.
    void writeSerialNumber();
    // The slow-comms pause at the start of an idle step.
    void slowCommsPause();

    // ================= State (declaration order of the engine) =========
    const Mode mode_;
    std::atomic<State> state_{State::Idle};
    std::atomic<std::uint32_t> baseBaud_{kBaseBaud};
    std::shared_ptr<EcuSimCal> memory_;
    std::atomic<bool> secured_{false};

    SimLayout layout_;

    std::atomic<bool> dropNextByte_{false};
    std::atomic<bool> repeatNextByte_{false};
    std::atomic<bool> slowComms_{false};
    std::atomic<bool> readOnly_{false};

    // Run time: started when the thread starts (milliseconds on the clock).
    std::atomic<std::uint64_t> runTimeStartMs_{0};

    std::array<std::uint8_t, kIdentityHeaderSize> header_{};
    std::atomic<std::uint32_t> currentBaud_{0};

    mutable std::recursive_mutex lock_;
    mutable std::mutex servicesMutex_;
    vellora::EcuServicesPtr services_ = vellora::EcuServices::defaults();

    korr::String portKindName_;
    // portKindName_ as the port's type name (narrow text).
    std::string typeName_;
    std::atomic<unsigned> timeoutMs_{kTimeoutMs};

    std::unique_ptr<vellora::comms::Port> externalPort_;
    std::unique_ptr<ISimDeviceTransport> ethernet_;
    std::uint64_t serialNumber_ = 0;
    korr::String listenAddress_;
    std::array<korr::String, kPathCount> paths_;
    // Restarted after every good reply (milliseconds on the clock).
    std::atomic<std::uint64_t> replyTimerMs_{0};
    // In-process pacing (engine thread).
    std::uint64_t paceStartMs_ = 0;

    // The definition (guarded: a definition that dies leaves it null).
    korr::GuardedPtr<vellora::Vdf> definition_;

    ClockFn clock_;
    PauseFn slowCommsPause_;
    mutable std::mutex clockMutex_;

    // createLog (main thread): the builder and the futures of its tasks
    // (a dropped std::async future would wait for its task).
    LogBuilder logBuilder_;
    std::vector<std::future<void>> logTasks_;

    // The parts that own the rest of the state (after the lock they share).
    SimRequestHandler requests_;
    SimPlayback playback_;
    SimIspReload isp_;

    // The engine model and the clock reading it started at (under lock_).
    EngineModelStep engineModel_;
    std::uint64_t engineModelStartMs_ = 0;
    // The channels held by hand, with the clock reading of their last hold
    // (under lock_).
    struct HeldChannel
    {
        SimChannelRef ref;
        std::uint64_t raw = 0;
        std::uint64_t heldAtMs = 0;
    };
    std::vector<HeldChannel> heldChannels_;
    // Writes the holds again, dropping those that lapsed (under lock_).
    void rewriteHeldChannels();
};
