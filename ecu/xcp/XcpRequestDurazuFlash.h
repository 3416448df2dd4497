#pragma once
// vellora::XcpRequestDurazuFlash: the XCP request that hosts the external
// flash library (vellora::DurazuFlashDll) to program an ECU on the CAN link
// (mode 0, "flash") or to bring back a unit whose application no longer
// starts (mode 1, "recover"). The request is exclusive and quiet: while it
// runs it owns the link, idle traffic stops and every frame received comes
// to it (direct delivery).
//
// The library runs on the request's flash thread and calls back through
// Durazu::IClient from whatever threads it has: frames to send and status
// reports go into the client queue (its own mutex), which the worker pumps
// in issue: frames become no-reply command slots with their own CAN
// identifier; texts are logged once each (a repeated text is not logged
// again), percentages become progress, and the final states set the result
// (9 Finished 0, 10 Cancelled 0x1000000, 11 Error 45). Received frames with
// at most 8 data bytes go to the library's receive (outside recovery).
//
// Identifiers: tool id 0xF9 and ECU id 0xFC; for identities named "RIV275..."
// 0x65C/0x60C with recovery in mode 1 and 0x653/0x603 in mode 0; the
// identity's "DurazuToolID"/"DurazuEcuID" (and in mode 1
// "DurazuRecoveryToolID"/"DurazuRecoveryEcuID", which switch recovery on)
// override them. Recovery sends 02 10 02 00 00 00 00 00 on the ECU id for up
// to six bursts (12, 10, ... 2 s announced; each burst lasts up to
// burstMs) until the unit answers 0x50 0x02 on the tool id, then runs the
// library either way.
//
// Completion: once the library has returned, its final state is known and
// the queue is drained, an ownerless DISCONNECT goes out, the link state
// becomes 0 and the request completes with the result. A library that is
// missing, lacks an export or creates no flash object completes it with 45.
// A library that returns from run without ever reporting a final state
// completes it with 45 and "The flash library ended without reporting a
// final state." after graceMs (late reports from its threads still count
// within that time).
//
// Threads: created on the GUI thread; issue, onSlotDone and cancel on the
// XCP worker; the flash thread runs recovery and the library. The
// destructor (worker) cancels a library still running, joins the flash
// thread, destroys the flash object and frees the library.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/xcp/DurazuFlashDll.h"
#include "ecu/xcp/DurazuFlashInterface.h"
#include "ecu/xcp/XcpRequest.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

namespace vellora {

class XcpRequestDurazuFlash : public XcpRequest, private Durazu::IClient
{
public:
    static constexpr std::uint32_t kModeFlash = 0;
    static constexpr std::uint32_t kModeRecover = 1;
    // The result until the library reports a final state ("Still running").
    static constexpr EcuError kResultPending = 28;
    static constexpr EcuError kResultFailed = 45;

    // How long recovery bursts last and how long a library that returned
    // without a final state is waited for (tests shorten them).
    struct Timing
    {
        std::uint32_t burstMs = 2000;
        std::uint32_t graceMs = 5000;
    };

    // The identifiers a flash of `identity` in `mode` uses.
    struct Identifiers
    {
        std::uint32_t toolId = 0xF9;
        std::uint32_t ecuId = 0xFC;
        bool recovery = false;
    };
    static Identifiers chooseIdentifiers(const EcuIdentity& identity, std::uint32_t mode);

    // The name of a library state; empty for an unknown one.
    static korr::String stateName(std::int32_t state);
    // Whether a firmware file is for the flash library (extension "rpg", any
    // case).
    static bool isLibraryImage(const korr::String& path);

    // `libraryFolder`: the trusted folder (DurazuFlashDll::folder of the
    // engine's services).
    XcpRequestDurazuFlash(XcpMasterCore& core, XcpTransactionId id,
                          const korr::String& firmwarePath, const EcuIdentity& identity,
                          std::uint32_t mode, const korr::String& libraryFolder);
    ~XcpRequestDurazuFlash() override;

    void setTiming(const Timing& timing) { timing_ = timing; }

    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;
    void cancel() override;

    std::uint32_t mode() const { return mode_; }
    const korr::String& firmwarePath() const { return firmwarePath_; }
    const EcuIdentity& identity() const { return identity_; }
    EcuError result() const { return result_.load(); }
    bool recovering() const { return recovery_.load() != 0; }
    bool connected() const { return connected_.load() != 0; }
    std::uint32_t responseId() const { return responseId_.load(); }
    bool threadFinished() const { return threadFinished_.load() != 0; }

private:
    struct ClientItem
    {
        enum Kind : std::uint8_t
        {
            Frame = 1,
            Status = 2,
        };
        Kind kind = Frame;
        Durazu::CanFrame frame;
        CommsMsgLevel level = CommsMsgInfo;
        korr::String text;
        std::int32_t percent = -1;
        std::int32_t state = 0;
    };

    // Durazu::IClient (any of the library's threads).
    void send(const Durazu::CanFrame& frame) override;
    void log(std::int32_t level, const wchar_t* source, const wchar_t* message) override;
    void status(std::int32_t state, std::int32_t percent, std::int32_t level,
                const wchar_t* eventName) override;
    void trace(const wchar_t* text) override;

    bool start();
    // Moves the client queue into slots and messages; false when the slots
    // ran out.
    bool pump();
    void handleStatus(const ClientItem& item);
    void finish();
    void enqueue(ClientItem item);
    void enqueueStatus(CommsMsgLevel level, const korr::String& text, std::int32_t percent,
                       std::int32_t state);
    void runFlashThread();
    void recover(const Identifiers& ids);

    korr::String firmwarePath_;
    EcuIdentity identity_;
    std::uint32_t mode_;
    korr::String libraryFolder_;
    Timing timing_;

    DurazuFlashDll library_;
    Durazu::IFlash* flash_ = nullptr;
    bool started_ = false;
    std::thread thread_;

    std::mutex queueMutex_;
    std::list<ClientItem> queue_;
    std::list<ClientItem> free_;

    korr::String lastMessage_;
    // Worker clock (ms) when the thread was first seen finished with no final
    // state; 0 while not.
    bool graceStarted_ = false;
    std::uint32_t graceStartMs_ = 0;

    std::atomic<EcuError> result_{kResultPending};
    std::atomic<std::uint8_t> threadFinished_{0};
    std::atomic<std::uint8_t> recovery_{0};
    std::atomic<std::uint8_t> connected_{0};
    std::atomic<std::uint32_t> responseId_{0};
    std::atomic<bool> stopping_{false};
};

} // namespace vellora
