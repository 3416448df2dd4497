#pragma once
// vellora::EcuUploadFirmwareBase: what the two firmware programming
// transactions share: the identity the firmware file names, and the wait
// after programming until the ECU reports that identity.
//
// The identity wait identifies the ECU every 3 s. A matching identity
// selects the ECU's definition (connect reason 2) and completes with that
// selection's code; a definition installation in progress waits another 3 s.
// An ECU that keeps reporting another identity gets the host's reset prompt
// once more than 5 s have passed since the wait began, and fails with 6
// ("Incorrect ECU type") once more than 15 s have passed since the prompt.
// A failed identify closes the connection and completes with its code.
//
// The wait is timed by the system's millisecond timer extended to 64 bits
// (so it survives the 32-bit wrap) and runs on single-shot timers of the
// timer service: a shot that fires after the transaction completed does
// nothing, and one that fires after an abort completes it with 0x1000000
// (nothing else is in flight for the abort to cancel).
//
// The ISP enable code and the co-processor's bootloader trigger are values
// of the ECU firmware; they are user settings here (kIspEnableCodeSetting,
// kBootloaderTriggerSetting), 1 when a setting is absent or not a byte.
//
// Main thread only (see vellora::EcuTransaction).
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/runtime/threads/TimerService.h"
#include "core/runtime/time/Clocks.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/transactions/IEcuMediator.h"

#include <cstdint>
#include <functional>

namespace vellora {

class EcuUploadFirmwareBase : public EcuTransaction
{
public:
    static constexpr std::uint32_t kRetryMs = 3000;
    static constexpr std::uint64_t kResetPromptAfterMs = 5000;
    static constexpr std::uint64_t kFailAfterPromptMs = 15000;
    // The connect reason of the definition selection after programming.
    static constexpr std::uint64_t kVerifyConnectReason = 2;
    // The host's reset prompts: after programming, and during the wait.
    static constexpr ResetPrompt kResetAfterProgramming = ResetPrompt::AfterProgramming;
    static constexpr ResetPrompt kResetWhileWaiting = ResetPrompt::WhileWaiting;

    static constexpr const char* kIspEnableCodeSetting = "ecu/isp_enable_code";
    static constexpr const char* kBootloaderTriggerSetting = "ecu/copro_bootloader_trigger";
    static std::uint8_t ispEnableCode();
    static std::uint8_t bootloaderTriggerValue();

    explicit EcuUploadFirmwareBase(const korr::String& title);
    ~EcuUploadFirmwareBase() override;

    // The identity the firmware file names (firmware identity reader);
    // emptied when the file names none.
    void loadIdentity(const korr::String& path);
    // Queues an identify whose completion goes to verifyIdentity; false
    // (and completed with 15) when none was queued.
    bool requestIdentity();
    // requestIdentity after 3 s, while the transaction is still pending.
    void retryLater();
    // The continuation of every identify of the identity wait.
    virtual void verifyIdentity(EcuError code);

    // The firmware's name in messages: the identity's display text, or the
    // kind's own word while the identity is empty.
    korr::String firmwareDisplayName() const;
    // The firmware identity matches the identity or its base form.
    bool matchesFirmware(const EcuIdentity& identity) const;

    // Empty when the file names none.
    EcuIdentity firmwareIdentity;

    bool resetPrompted() const { return resetPrompted_; }
    std::uint64_t waitStart() const { return waitStart_; }
    // The timers of the waits; the process-wide service unless set.
    void setTimerService(korr::TimerService* service) { timers_ = service; }

protected:
    // "firmware" or "Co-Processor".
    virtual korr::String anonymousFirmwareName() const = 0;
    // The wait clock's reading in milliseconds.
    std::uint64_t clockNow() { return waitClock_.update(); }
    void restartWait() { waitStart_ = clockNow(); }
    // A single-shot timer of `ms` that runs `body` (guarded) while the
    // transaction is pending, or completes an aborted one with 0x1000000.
    korr::RefCountedGuardedPtr<korr::TimerSingleShot> scheduleStep(std::uint32_t ms,
                                                                   std::function<void()> body);
    // The read of a definition object's bytes: access kind 2, `length`
    // bytes of its first element (its element size when 0), the memory
    // request's retries and operation length as given; 0 when none was
    // queued.
    RequestId readObjectBytes(const EcuObject& object, std::uint32_t length, int retries,
                              int maxOpLength = -1);

private:
    korr::TimerService& timers();

    korr::Clock64 waitClock_;
    std::uint64_t waitStart_ = 0;
    korr::RefCountedGuardedPtr<korr::TimerSingleShot> retryTimer_;
    bool resetPrompted_ = false;
    korr::TimerService* timers_ = nullptr;
};

} // namespace vellora
