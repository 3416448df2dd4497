#include "ecu/xcp/XcpRequestPGM.h"

#include "core/foundation/base/Exception.h"
#include "ecu/firmware/PgmPackage.h"
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpPacketBuilder.h"

#include <algorithm>

namespace vellora {

namespace request_pgm_detail {

constexpr std::uint8_t kProgramStart = 0xD2;
constexpr std::uint8_t kProgramClear = 0xD1;
constexpr std::uint8_t kProgramReset = 0xCF;
constexpr std::uint8_t kGetPgmProcessorInfo = 0xCE;
constexpr std::uint8_t kGetSectorInfo = 0xCD;
constexpr std::uint8_t kProgramPrepare = 0xCC;
constexpr std::uint8_t kProgramFormat = 0xCB;
constexpr std::uint8_t kProgramVerify = 0xC8;
// The status of a reply too short for its command.
constexpr EcuError kShortReply = 25;
// Bit of a failure status that marks a time-out.
constexpr EcuError kTimeoutBit = 0x2000;
constexpr std::uint16_t kDefaultVerifyType = 4;

korr::String hexText(std::uint64_t value, int digits)
{
    return korr::FormatArgs::unsignedText(value, digits, 16, '0');
}

// The reply bytes each step needs.
std::uint32_t replyBytesOfStep(std::uint32_t step)
{
    switch (step) {
    case 1:
        return 3;
    case 2:
    case 3:
        return 8;
    case 7:
        return 7;
    default:
        return 1;
    }
}

} // namespace request_pgm_detail

using namespace request_pgm_detail;

XcpRequestPGM::XcpRequestPGM(XcpMasterCore& core, XcpTransactionId id, korr::String packagePath)
    : XcpRequest(core, id), packagePath_(std::move(packagePath))
{
    setQuiet(true);
    setNeedsConnection(true);
}

XcpRequestPGM::~XcpRequestPGM() = default;

void XcpRequestPGM::cancel()
{
    package_.reset();
    XcpRequest::cancel();
}

std::uint32_t XcpRequestPGM::timeout(unsigned index) const
{
    return core().settings().timeouts[index - 1];
}

std::uint8_t XcpRequestPGM::commModeBasic() const
{
    return core().connectionParameters().commModeBasic;
}

void XcpRequestPGM::fail(EcuError code)
{
    setCompletion(code);
}

void XcpRequestPGM::failWithException(const korr::String& text)
{
    log(CommsMsgError, text);
    step_ = kStepComplete;
    setCompletion(kFailed);
}

// --- issue ---

bool XcpRequestPGM::issue()
{
    if (!running())
        return false;
    if (step_ == 0) {
        try {
            package_ = std::make_unique<PgmPackage>();
            package_->open(packagePath_);
        } catch (const std::exception& e) {
            const auto* own = dynamic_cast<const korr::Exception*>(&e);
            failWithException(own ? own->message() : korr::String(std::string(e.what())));
            return false;
        }
        buildStepPlan();
        lastProgressMs_ = core().nowMs();
        enterStep(1);
        return busy_;
    }
    if (queuePending_ && !busy_)
        queueCommand();
    if (running() && step_ == 5 && !loaderStarted_)
        startLoaderDownload();
    if (running() && step_ == 11) {
        if (!programStarted_)
            startProgram();
        else if (programmer_.state() == XcpProgrammer::kRunning)
            programmer_.pump(*this);
    }
    updateProgress(false);
    return busy_ || loaderStarted_ || programStarted_;
}

// --- steps ---

void XcpRequestPGM::enterStep(std::uint32_t step)
{
    step_ = step;
    sends_ = 0;
    lockedRetried_ = false;
    queuePending_ = false;
    showStep();
    runStep();
}

void XcpRequestPGM::runStep()
{
    switch (step_) {
    case 4: {
        if (loaderDropped_ || package_->loader().empty()) {
            enterStep(7);
            return;
        }
        try {
            package_->extract(package_->loader().front(), fileBuffer_);
        } catch (const korr::Exception& e) {
            failWithException(e.message());
            return;
        }
        if (fileBuffer_.size() > 0xFFFF) {
            log(CommsMsgError, korr::String(korr::translate("Loader %1 is larger than %2 bytes"))
                                   .arg(package_->loader().front().name)
                                   .arg(0xFFFFu));
            fail(kFailed);
            return;
        }
        queueCommand();
        return;
    }
    case 5:
        startLoaderDownload();
        return;
    case 6:
        if (package_->loader().front().entryPoint.value_or(0) > 0xFFFFFFFFu) {
            log(CommsMsgError,
                korr::String(korr::translate("Loader %1: the entry point does not fit 32 bits"))
                    .arg(package_->loader().front().name));
            fail(kFailed);
            return;
        }
        queueCommand();
        return;
    case 7: {
        const XcpPgmLog logTo = [this](CommsMsgLevel level, const korr::String& text) {
            log(level, text);
        };
        if (sectors_.empty()) {
            sectorsDerived_ = true;
            if (!deriveXcpPgmSectors(package_->firmware(), sectors_, logTo)) {
                fail(kFailed);
                return;
            }
        }
        if (!buildXcpPgmPlan(package_->firmware(), sectors_, sectorsDerived_, plan_, logTo)) {
            fail(kFailed);
            return;
        }
        if (XcpWriteQueueBase* queue = core().writeQueue())
            queue->clear();
        queueCommand();
        return;
    }
    case 11: {
        const XcpPgmPlanRecord& record = plan_[planIndex_];
        const PgmSection& file = package_->firmware()[record.file];
        if (fileBuffer_.empty()) {
            try {
                package_->extract(file, fileBuffer_);
            } catch (const korr::Exception& e) {
                failWithException(e.message());
                return;
            }
        }
        if (!file.name.empty())
            log(CommsMsgInfo, korr::String(korr::translate("Program %0...")).arg(file.name));
        else
            log(CommsMsgInfo, korr::String(korr::translate("Program 0x%0..."))
                                  .arg(hexText(record.programAddress, 8)));
        if (std::uint64_t(record.programAddress) + fileBuffer_.size() > (std::uint64_t(1) << 32)) {
            log(CommsMsgError,
                korr::String(korr::translate("PGM File %1 (%2) does not fit the address space"))
                    .arg(file.name)
                    .arg(file.file));
            fail(kFailed);
            return;
        }
        fileSize_ = std::uint32_t(fileBuffer_.size());
        startProgram();
        return;
    }
    case 12:
        if (!package_ || planIndex_ >= package_->verify().size()) {
            enterStep(13);
            return;
        }
        queueCommand();
        return;
    default:
        queueCommand();
        return;
    }
}

XcpPacket XcpRequestPGM::commandOfStep(std::uint32_t& timeoutMs, korr::String& logText) const
{
    timeoutMs = timeout(1);
    XcpPacket packet;
    switch (step_) {
    case 1:
        packet = XcpPacket(kGetPgmProcessorInfo);
        logText = "GET_PGM_PROCESSOR_INFO";
        break;
    case 2:
    case 3:
        packet = XcpPacket(kGetSectorInfo);
        packet.push_back(step_ == 2 ? 0 : 1);
        packet.push_back(sectorIndex_);
        logText = step_ == 2 ? "GET_SECTOR_INFO (address)" : "GET_SECTOR_INFO (size)";
        break;
    case 4: {
        packet = XcpPacket(kProgramPrepare);
        packet.resize(4);
        XcpPacketBuilder builder(packet, commModeBasic());
        builder.putByte(0);
        builder.putWord(std::uint16_t(fileBuffer_.size()));
        logText = korr::String(korr::translate("PROGRAM_PREPARE (Write %0)"))
                      .arg(package_->loader().front().name);
        break;
    }
    case 6: {
        const auto address =
            std::uint32_t(package_->loader().front().entryPoint.value_or(0) & 0xFFFFFFFFu);
        const auto bytes = buildSetMta(0, address, commModeBasic());
        packet.assign(bytes.data(), bytes.size());
        logText = korr::translate("Set Entry Point");
        break;
    }
    case 7:
        packet = XcpPacket(kProgramStart);
        timeoutMs = timeout(3);
        logText = "PROGRAM_START";
        break;
    case 8: {
        const std::uint32_t address = plan_[planIndex_].eraseAddress;
        const auto bytes = buildSetMta(0, address, commModeBasic());
        packet.assign(bytes.data(), bytes.size());
        logText = korr::String(korr::translate("Set Erase Address 0x%0")).arg(hexText(address, 8));
        break;
    }
    case 9: {
        const XcpPgmPlanRecord& record = plan_[planIndex_];
        packet = XcpPacket(kProgramClear);
        packet.resize(8);
        XcpPacketBuilder builder(packet, commModeBasic());
        builder.putByte(record.clearMode);
        builder.putByte(0);
        builder.putByte(0);
        builder.putDword(record.size);
        timeoutMs = timeout(4);
        logText = "PROGRAM_CLEAR";
        break;
    }
    case 10: {
        const PgmSection& file = package_->firmware()[plan_[planIndex_].file];
        packet = XcpPacket(kProgramFormat);
        packet.push_back(file.compressionMethod.value_or(0));
        packet.push_back(file.encryptionMethod.value_or(0));
        packet.push_back(file.programMethod.value_or(0));
        packet.push_back(0); // access method
        logText = "PROGRAM_FORMAT";
        break;
    }
    case 12: {
        const PgmVerifyEntry& entry = package_->verify()[planIndex_];
        const std::uint16_t type = entry.type.value_or(kDefaultVerifyType);
        const std::uint32_t value = entry.verifyValue.value_or(0);
        packet = XcpPacket(kProgramVerify);
        packet.resize(8);
        XcpPacketBuilder builder(packet, commModeBasic());
        builder.putByte(entry.verifyValue ? 1 : 0);
        builder.putWord(type);
        builder.putDword(value);
        timeoutMs = timeout(3);
        logText = korr::String(korr::translate("Verify %1 (%2, %3)"))
                      .arg(entry.name)
                      .arg(unsigned(type))
                      .arg(value);
        break;
    }
    case 13:
        packet = XcpPacket(kProgramReset);
        timeoutMs = timeout(5);
        logText = "PROGRAM_RESET";
        break;
    default:
        break;
    }
    return packet;
}

bool XcpRequestPGM::queueCommand()
{
    std::uint32_t timeoutMs = 0;
    korr::String text;
    XcpPacket packet = commandOfStep(timeoutMs, text);
    if (packet.empty())
        return false;
    XcpCommandSlot* slot = core().allocateSlot(this);
    if (!slot) {
        queuePending_ = true;
        return false;
    }
    queuePending_ = false;
    slot->packet = std::move(packet);
    slot->timeoutMs = timeoutMs;
    busy_ = true;
    ++sends_;
    log(CommsMsgDetail, text);
    return true;
}

// --- replies ---

void XcpRequestPGM::onSlotDone(XcpCommandSlot& slot)
{
    if (slot.owner != this)
        return;
    if (loaderStarted_) {
        onLoaderSlot(slot);
        return;
    }
    if (programStarted_) {
        onProgramSlot(slot);
        return;
    }
    if (running())
        onCommandReply(slot);
}

void XcpRequestPGM::onCommandReply(XcpCommandSlot& slot)
{
    if (!busy_)
        return;
    busy_ = false;
    EcuError status = slot.status;
    if (status == 0 && slot.reply.size() < replyBytesOfStep(step_))
        status = kShortReply;

    if (status == 0) {
        onStepSuccess(slot);
        return;
    }
    switch (step_) {
    case 1:
        if (status == kUnknownCommand) {
            enterStep(4);
            return;
        }
        break;
    case 2:
    case 3:
        if (status == kUnknownCommand) {
            sectors_.clear();
            sectorCount_ = 0;
            enterStep(4);
            return;
        }
        break;
    case 4:
        if (status == kUnknownCommand) {
            loaderDropped_ = true;
            fileBuffer_.clear();
            enterStep(7);
            return;
        }
        break;
    case 6:
        enterStep(7);
        return;
    case 12:
        log(CommsMsgError, korr::String(korr::translate("Verify Error 0x%0"))
                               .arg(hexText(std::uint8_t(slot.errorCode), 2)));
        break;
    case 13:
        if ((status & kTimeoutBit) != 0) {
            log(CommsMsgDetail, korr::translate("Reset"));
            onStepSuccess(slot);
        } else {
            fail(status);
        }
        return;
    default:
        break;
    }
    applyRetryRule(status);
}

void XcpRequestPGM::applyRetryRule(EcuError status)
{
    if (status == kUnknownCommand) {
        fail(kUnknownCommand);
    } else if (status == kAccessLocked) {
        // Once after the unlock of the PGM resource the command goes
        // again; a second refusal means the unlock did not help.
        if (lockedRetried_) {
            fail(kAccessLocked);
            return;
        }
        lockedRetried_ = true;
        core().queueUnlock(xcp::kResourcePgm);
        queuePending_ = true;
    } else if (sends_ < kMaxSends) {
        queuePending_ = true;
    } else {
        fail(kFailed);
    }
}

void XcpRequestPGM::onStepSuccess(const XcpCommandSlot& slot)
{
    const XcpPacket& reply = slot.reply;
    switch (step_) {
    case 1: {
        pgmProperties_ = reply[1];
        sectorCount_ = reply[2];
        sectors_.assign(sectorCount_, XcpPgmSector{});
        log(CommsMsgDetail,
            korr::String(korr::translate("PGM Processor Info: %1 sectors, properties: 0x%2"))
                .arg(unsigned(sectorCount_))
                .arg(hexText(pgmProperties_, 2)));
        sectorIndex_ = 0;
        enterStep(sectorCount_ > 0 ? 2 : 4);
        return;
    }
    case 2: {
        XcpPgmSector& sector = sectors_[sectorIndex_];
        sector.clearSequence = reply[1];
        sector.programSequence = reply[2];
        sector.method = reply[3];
        sector.address = core().ecuValue32(reply.data() + 4);
        log(CommsMsgDetail,
            korr::String(korr::translate("Sector %1, clear %2 / program %3 / method: 0x%4"))
                .arg(unsigned(sectorIndex_))
                .arg(unsigned(sector.clearSequence))
                .arg(unsigned(sector.programSequence))
                .arg(hexText(sector.method, 2)));
        log(CommsMsgDetail, korr::String(korr::translate("Sector %1, address: 0x%2"))
                                .arg(unsigned(sectorIndex_))
                                .arg(hexText(sector.address, 8)));
        enterStep(3);
        return;
    }
    case 3: {
        XcpPgmSector& sector = sectors_[sectorIndex_];
        sector.size = core().ecuValue32(reply.data() + 4);
        log(CommsMsgDetail, korr::String(korr::translate("Sector %1, size: 0x%2"))
                                .arg(unsigned(sectorIndex_))
                                .arg(hexText(sector.size, 8)));
        afterSectorSize();
        return;
    }
    case 4:
        enterStep(5);
        return;
    case 6:
        enterStep(7);
        return;
    case 7: {
        const std::uint8_t mode = reply[2];
        const std::uint8_t maxCto = reply[3];
        const std::uint8_t maxBs = reply[4];
        const std::uint8_t minSt = reply[5];
        const std::uint8_t queueSize = reply[6];
        log(CommsMsgDetail,
            korr::String(korr::translate(
                "PGM Start: mode=%1, max_cto=%2, max_bs=%3, min_st=%4, queue_size=%5"))
                .arg(hexText(mode, 2))
                .arg(unsigned(maxCto))
                .arg(unsigned(maxBs))
                .arg(unsigned(minSt))
                .arg(unsigned(queueSize)));
        programmer_.setPgmParameters((mode & 0x01) != 0, maxCto, maxBs, minSt);
        planIndex_ = 0;
        nextPlanOperation();
        return;
    }
    case 8:
        enterStep(9);
        return;
    case 9:
        ++planIndex_;
        nextPlanOperation();
        return;
    case 10:
        enterStep(11);
        return;
    case 12:
        log(CommsMsgDetail,
            korr::String(korr::translate("Verify OK: %0")).arg(unsigned(planIndex_)));
        ++planIndex_;
        enterStep(12);
        return;
    case 13:
        step_ = kStepComplete;
        package_.reset();
        core().setLinkState(XcpLinkState::Disconnected);
        updateProgress(true);
        setCompletion(0);
        return;
    default:
        return;
    }
}

void XcpRequestPGM::afterSectorSize()
{
    ++sectorIndex_;
    if (sectorIndex_ < sectorCount_) {
        enterStep(2);
        return;
    }
    const XcpPgmLog logTo = [this](CommsMsgLevel level, const korr::String& text) {
        log(level, text);
    };
    if (!checkPgmSectorSequences(sectors_, logTo)) {
        fail(kFailed);
        return;
    }
    sectorIndex_ = 0;
    enterStep(4);
}

void XcpRequestPGM::nextPlanOperation()
{
    if (planIndex_ >= plan_.size()) {
        planIndex_ = 0;
        enterStep(12);
        return;
    }
    const XcpPgmPlanRecord& record = plan_[planIndex_];
    if (record.erase)
        enterStep(8);
    else
        enterStep(record.format ? 10 : 11);
}

// --- loader ---

void XcpRequestPGM::startLoaderDownload()
{
    const PgmSection& loader = package_->loader().front();
    if (fileBuffer_.empty()) {
        // Nothing to download.
        enterStep(loader.entryPoint ? 6 : 7);
        return;
    }
    bool started = false;
    if (loader.address) {
        if (*loader.address + fileBuffer_.size() > (std::uint64_t(1) << 32)) {
            log(CommsMsgError, korr::String(korr::translate("Loader %1 does not fit the address space"))
                                   .arg(loader.name));
            fail(kFailed);
            return;
        }
        const XcpAddressRange range{std::uint32_t(*loader.address),
                                    std::uint32_t(fileBuffer_.size()), 0};
        started = loaderTransfer_.startDownload(range, std::move(fileBuffer_), *this);
    } else {
        started = loaderTransfer_.downloadFromMta(std::move(fileBuffer_), *this);
    }
    if (started) {
        loaderStarted_ = true;
        fileBuffer_.clear();
    }
}

void XcpRequestPGM::onLoaderSlot(XcpCommandSlot& slot)
{
    loaderTransfer_.onDownloadSlot(slot, *this);
    const std::uint32_t state = loaderTransfer_.state();
    if (!running())
        return;
    if (state == XcpMemoryTransfer::kDownloadCompleted) {
        loaderTransfer_.reset();
        loaderStarted_ = false;
        enterStep(package_->loader().front().entryPoint ? 6 : 7);
    } else if (state == XcpMemoryTransfer::kDownloadFailedSoft ||
               state == XcpMemoryTransfer::kDownloadFailedHard) {
        const EcuError status = loaderTransfer_.failure();
        loaderTransfer_.reset();
        loaderStarted_ = false;
        log(CommsMsgError, korr::translate("Download Failed"));
        fail(status);
    }
}

// --- program ---

void XcpRequestPGM::startProgram()
{
    const XcpAddressRange range{plan_[planIndex_].programAddress, fileSize_, 0};
    if (!programmer_.start(range, std::move(fileBuffer_), *this))
        return;
    fileBuffer_.clear();
    programStarted_ = true;
    if (programmer_.finished()) {
        // The link leaves no room for PROGRAM data.
        programStarted_ = false;
        const EcuError status = programmer_.failure();
        programmer_.reset();
        log(CommsMsgError, korr::translate("Program Failed"));
        fail(status);
    }
}

void XcpRequestPGM::onProgramSlot(XcpCommandSlot& slot)
{
    programmer_.onSlot(slot, *this);
    if (!running() || !programmer_.finished())
        return;
    const std::uint32_t state = programmer_.state();
    const EcuError status = programmer_.failure();
    if (state == XcpProgrammer::kCompleted)
        updateProgress(true);
    programmer_.reset();
    programStarted_ = false;
    if (state == XcpProgrammer::kCompleted) {
        log(CommsMsgDetail, korr::translate("Program Succeeded"));
        ++planIndex_;
        nextPlanOperation();
    } else {
        log(CommsMsgError, korr::translate("Program Failed"));
        fail(status);
    }
}

// --- progress and the step display ---

void XcpRequestPGM::updateProgress(bool force)
{
    const std::uint32_t now = core().nowMs();
    if (step_ == kStepComplete) {
        if (!progressPosted_ || lastFraction_ != 1.0) {
            lastFraction_ = 1.0;
            progressPosted_ = true;
            progress(1.0);
        }
        return;
    }
    if (!force && now - lastProgressMs_ < kProgressIntervalMs)
        return;
    lastProgressMs_ = now;
    double fraction = lastFraction_;
    if (step_ == 11 && programStarted_ && fileSize_ > 0)
        fraction = std::min(1.0, double(programmer_.offset()) / double(fileSize_));
    if (fraction != lastFraction_) {
        lastFraction_ = fraction;
        progressPosted_ = true;
        progress(fraction);
    }
}

void XcpRequestPGM::buildStepPlan()
{
    stepPlan_.clear();
    stepPlan_.push_back({{1}, std::nullopt});
    stepPlan_.push_back({{2, 3}, std::nullopt});
    if (!package_->loader().empty()) {
        stepPlan_.push_back({{4, 5}, std::nullopt});
        stepPlan_.push_back({{6}, std::nullopt});
    }
    stepPlan_.push_back({{7}, std::nullopt});
    for (std::uint32_t k = 0; k < package_->firmware().size(); ++k) {
        stepPlan_.push_back({{8, 9}, 2 * k});
        stepPlan_.push_back({{10, 11}, 2 * k + 1});
    }
    for (std::uint32_t i = 0; i < package_->verify().size(); ++i)
        stepPlan_.push_back({{12}, i});
    stepPlan_.push_back({{13}, std::nullopt});
}

void XcpRequestPGM::showStep()
{
    for (std::size_t position = 0; position < stepPlan_.size(); ++position) {
        const StepPlanEntry& entry = stepPlan_[position];
        if (std::find(entry.steps.begin(), entry.steps.end(), step_) == entry.steps.end())
            continue;
        if (entry.index && *entry.index != planIndex_)
            continue;
        if (shownPosition_ != position) {
            shownPosition_ = position;
            log(CommsMsgInfo, korr::String(korr::String(korr::translate("Step %1 of %2: "))
                                               .arg(unsigned(position + 1))
                                               .arg(unsigned(stepPlan_.size()))) +
                                  stepTitle());
        }
        return;
    }
}

korr::String XcpRequestPGM::stepTitle() const
{
    const bool inPlan = planIndex_ < plan_.size();
    const PgmSection* file = inPlan && package_ ? &package_->firmware()[plan_[planIndex_].file]
                                                : nullptr;
    switch (step_) {
    case 1:
        return korr::translate("Get PGM Processor Information");
    case 2:
    case 3:
        return korr::translate("Get Sector Information");
    case 4:
    case 5: {
        const std::string name =
            package_ && !package_->loader().empty() ? package_->loader().front().name : "";
        if (!name.empty())
            return korr::String(korr::translate("Program %0")).arg(name);
        return korr::translate("Program Loader Application");
    }
    case 6:
        return korr::translate("Set Loader Entry Point");
    case 7:
        return korr::translate("Start PGM");
    case 8:
    case 9:
        if (!file)
            return korr::translate("Erase");
        if (!file->name.empty())
            return korr::String(korr::translate("Erase %0")).arg(file->name);
        return korr::String(korr::translate("Erase 0x%0"))
            .arg(hexText(plan_[planIndex_].eraseAddress, 8));
    case 10:
    case 11:
        if (!file)
            return korr::translate("Program");
        if (!file->name.empty())
            return korr::String(korr::translate("Program %0")).arg(file->name);
        return korr::String(korr::translate("Program 0x%0"))
            .arg(hexText(plan_[planIndex_].programAddress, 8));
    case 12: {
        if (package_ && planIndex_ < package_->verify().size() &&
            !package_->verify()[planIndex_].name.empty())
            return korr::String(korr::translate("Verify %0"))
                .arg(package_->verify()[planIndex_].name);
        return korr::String(korr::translate("Verify %0")).arg(unsigned(planIndex_ + 1));
    }
    case 13:
        return korr::translate("Reset");
    default:
        return korr::translate("Complete");
    }
}

} // namespace vellora
