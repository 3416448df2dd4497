#pragma once
// vellora::XcpRequestPGM: reprograms the flash memory of an XCP slave from a
// PGM firmware package (a zip file with "firmware.json") with the XCP
// programming commands, in numbered steps, each logged:
//   1 GET_PGM_PROCESSOR_INFO, 2/3 GET_SECTOR_INFO (address, size) per sector,
//   4 PROGRAM_PREPARE and 5 the download of the package's loader, 6 SET_MTA
//   to the loader's entry point, 7 the plan (XcpPgmPlan.h) and
//   PROGRAM_START, then per plan record 8 SET_MTA and 9 PROGRAM_CLEAR (erase)
//   or 10 PROGRAM_FORMAT and 11 PROGRAM... (program, XcpProgrammer), 12
//   PROGRAM_VERIFY per verification entry, 13 PROGRAM_RESET; 14 complete.
// Time-outs: T1 ordinary commands, T3 PROGRAM_START and PROGRAM_VERIFY, T4
// PROGRAM_CLEAR, T5 PROGRAM commands and PROGRAM_RESET.
//
// A refused step command: ERR_CMD_UNKNOWN (16) ends the request with 16
// (steps 1 to 4 go on without sectors or loader instead); ERR_ACCESS_LOCKED
// (9) queues an unlock of the PGM resource ahead of the request and sends
// the command once more after it, a second refusal ends with 9; any other
// failure sends it again, five sends in all, then the request ends with 45.
// A failed loader download or program write ends it with the failed
// command's status; a plan that cannot be built, a package that cannot be
// read, and repeated sector sequence numbers (before PROGRAM_START) end it
// with 45. PROGRAM_RESET that gets no answer in time still succeeds (the
// slave resets); success leaves the link state 0 (reconnect afterwards).
//
// The request is quiet (no idle traffic while it runs); it clears the
// write queue when it sends PROGRAM_START. Progress goes out at most every
// 100 ms, the step display ("Step %1 of %2: " and the step's title) at
// level 0. Created on the GUI thread, then used on the worker thread only.
#include "core/foundation/base/String.h"
#include "ecu/xcp/XcpMemoryTransfer.h"
#include "ecu/xcp/XcpPacket.h"
#include "ecu/xcp/XcpPgmPlan.h"
#include "ecu/xcp/XcpProgrammer.h"
#include "ecu/xcp/XcpRequest.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class PgmPackage;

class XcpRequestPGM : public XcpRequest
{
public:
    static constexpr std::uint32_t kStepComplete = 14;
    // Sends of one step command (the first and four repeats).
    static constexpr std::uint32_t kMaxSends = 5;
    static constexpr std::uint32_t kProgressIntervalMs = 100;
    static constexpr EcuError kFailed = 45;
    static constexpr EcuError kUnknownCommand = 16;
    static constexpr EcuError kAccessLocked = 9;

    XcpRequestPGM(XcpMasterCore& core, XcpTransactionId id, korr::String packagePath);
    ~XcpRequestPGM() override;

    bool issue() override;
    void onSlotDone(XcpCommandSlot& slot) override;
    void cancel() override;

    // 0 not started, 1..13 the steps, 14 complete.
    std::uint32_t step() const { return step_; }
    const std::vector<XcpPgmSector>& sectors() const { return sectors_; }
    const std::vector<XcpPgmPlanRecord>& plan() const { return plan_; }

    // One line of the step display: the steps it covers and, for the
    // plan's and the verification's lines, the plan index it stands for.
    struct StepPlanEntry
    {
        std::vector<std::uint32_t> steps;
        std::optional<std::uint32_t> index;
    };
    const std::vector<StepPlanEntry>& stepPlan() const { return stepPlan_; }

private:
    // Enters a step and queues its command (when it has one).
    void enterStep(std::uint32_t step);
    void runStep();
    // Queues the current step's command; false when no slot was free (the
    // next issue tries again).
    bool queueCommand();
    XcpPacket commandOfStep(std::uint32_t& timeoutMs, korr::String& logText) const;
    void onCommandReply(XcpCommandSlot& slot);
    void onStepSuccess(const XcpCommandSlot& slot);
    void applyRetryRule(EcuError status);
    void onLoaderSlot(XcpCommandSlot& slot);
    void onProgramSlot(XcpCommandSlot& slot);
    void startLoaderDownload();
    void startProgram();
    void nextPlanOperation();
    void afterSectorSize();
    void buildStepPlan();
    void showStep();
    korr::String stepTitle() const;
    void updateProgress(bool force);
    void fail(EcuError code);
    void failWithException(const korr::String& text);
    std::uint32_t timeout(unsigned index) const;
    std::uint8_t commModeBasic() const;

    korr::String packagePath_;
    std::unique_ptr<PgmPackage> package_;
    std::uint32_t step_ = 0;
    // A command of the current step is queued or awaits its reply.
    bool busy_ = false;
    // The current step's command must be queued (again) at the next issue.
    bool queuePending_ = false;
    std::uint32_t sends_ = 0;
    // The step's command was refused as locked and sent again after the
    // unlock.
    bool lockedRetried_ = false;

    std::uint8_t pgmProperties_ = 0;
    std::uint8_t sectorCount_ = 0;
    std::uint8_t sectorIndex_ = 0;
    std::vector<XcpPgmSector> sectors_;
    bool sectorsDerived_ = false;

    XcpMemoryTransfer loaderTransfer_;
    bool loaderStarted_ = false;
    bool loaderDropped_ = false;
    XcpProgrammer programmer_;
    bool programStarted_ = false;
    std::vector<std::uint8_t> fileBuffer_;
    std::uint32_t fileSize_ = 0;

    std::vector<XcpPgmPlanRecord> plan_;
    std::uint32_t planIndex_ = 0;

    double lastFraction_ = 0.0;
    std::uint32_t lastProgressMs_ = 0;
    bool progressPosted_ = false;
    std::vector<StepPlanEntry> stepPlan_;
    std::optional<std::size_t> shownPosition_;
};

} // namespace vellora
