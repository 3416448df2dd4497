#pragma once
// vellora::EcuDownloadLog ("Read Log"): downloads the ECU's internal data
// log into a file, optionally at a raised transfer rate and optionally
// erasing the log afterwards.
//
// Before the download it connects (connect reason 1) when the ECU is not
// ready, synchronises once (connect reason 1) when the PC image does not
// match, checks once that the controlled system is not running (unless the
// definition has "NO_LOG_DOWNLOAD_NRF_CHECK") and, on an unsecured ECU,
// lets the host validate the internal logging list. On a serial,
// simulator or FTDI port a chooser may raise the transfer rate (through the
// definition's "TXBaudEx") for the download; the rate is switched back
// afterwards, whatever the outcome. After a successful transfer it reports
// "Read log in %1 seconds." and may ask whether to erase the log (the
// steps of EcuLogTransfer).
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/transactions/EcuLogTransfer.h"

#include <cstdint>
#include <functional>

namespace vellora {

class EcuObject;

class EcuDownloadLog : public EcuLogTransfer
{
public:
    // What the transfer-rate chooser is shown; it may overwrite `rate` with
    // the rate it wants and answers true to switch.
    struct RateChoice
    {
        EcuObject* baudObject = nullptr; // the definition's "TXBaudEx"
        std::uint32_t maxPacketSize = 0; // 0 without protocol
        std::uint32_t rate = 0;          // the current baud rate
    };
    using BeforeDownload = std::function<void(korr::String& targetPath)>;
    using ChooseTransferRate = std::function<bool(RateChoice& choice)>;
    // 1 erase the log, 2 abort, any other answer leaves the log.
    using AskEraseLog = std::function<int()>;

    explicit EcuDownloadLog(const korr::String& targetPath);

    bool run() override;

    // Called just before the download is queued (it may change the path).
    // When an owner is given and has gone by then, the download is
    // cancelled (0x1000000).
    void setBeforeDownload(BeforeDownload callback, korr::GuardedObject* owner = nullptr);
    void setChooseTransferRate(ChooseTransferRate chooser) { chooseTransferRate_ = std::move(chooser); }
    void setAskEraseLog(AskEraseLog ask) { erasePrompt = std::move(ask); }
    // Passed to the download when no erase question is set.
    void setEraseAfterDownload(bool on) { eraseAfterDownload_ = on; }
    // Replaces the elapsed seconds in the final message when not empty.
    void setDurationText(const korr::String& text) { summaryText = text; }

    // The download was queued, the target exists, its last-write time
    // differs from the one before and it is not empty.
    bool hasNewData() const;

    const korr::String& targetPath() const { return targetPath_; }
    std::uint32_t rateDuring() const { return rateDuring_; }

private:
    void switchRate();
    void onRateSwitched(EcuError code);
    void download();

    bool syncAttempted_ = false;
    bool notRunningChecked_ = false;
    korr::String targetPath_;
    bool eraseAfterDownload_ = false;
    std::uint64_t timeBefore_ = 0;
    bool started_ = false;
    std::uint32_t rateDuring_ = 0;
    BeforeDownload beforeDownload_;
    korr::GuardedPtr<korr::GuardedObject> beforeDownloadOwner_;
    bool hasBeforeDownloadOwner_ = false;
    ChooseTransferRate chooseTransferRate_;
};

} // namespace vellora
