#include "ecu/comms/SecurityRequest.h"

#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/values/Var.h"

#include <algorithm>

namespace vellora::comms {
namespace {

constexpr std::uint32_t kSecstatRetries = 3;
constexpr std::uint32_t kProbeRetries = 13;

bool overlapsRange(const EcuDataRef& a, const EcuDataRef& b)
{
    const std::uint64_t aEnd = std::uint64_t(a.address) + a.size;
    const std::uint64_t bEnd = std::uint64_t(b.address) + b.size;
    return a.page == b.page && a.address < bEnd && b.address < aEnd;
}

// The first byte of [start, end) that no readable range covers, or none.
std::optional<std::uint32_t> firstUnreadable(std::uint32_t start, std::uint64_t end,
                                             std::vector<EcuDataRef> readable)
{
    std::sort(readable.begin(), readable.end(),
              [](const EcuDataRef& a, const EcuDataRef& b) { return a.address < b.address; });
    std::uint64_t at = start;
    for (const EcuDataRef& r : readable) {
        if (at >= end)
            break;
        if (r.address > at)
            break;
        at = std::max<std::uint64_t>(at, std::uint64_t(r.address) + r.size);
    }
    if (at >= end)
        return std::nullopt;
    return std::uint32_t(at);
}

} // namespace

// ---- Security state ----

void SecurityState::prepare(const Vdf* definition)
{
    reset();
    if (!definition)
        return;
    secstat = EcuValue::find(definition, "SECSTAT");
    const EcuDataRef probe = definition->security().probe();
    if (probe.hasAddress())
        probes.push_back(probe);
    const std::vector<EcuDataRef> readable = definition->unsecurePages();
    std::vector<const Region*> regions;
    for (int i = 0; i < definition->regionCount(); ++i) {
        const Region* region = definition->regionAt(i);
        if (!region || region->size() == 0)
            continue;
        const bool holdsProbe = probe.hasAddress() && probe.address >= region->start() &&
                                probe.address - region->start() < region->size();
        if (holdsProbe)
            regions.insert(regions.begin(), region);
        else
            regions.push_back(region);
    }
    for (const Region* region : regions) {
        const std::uint64_t end = std::uint64_t(region->start()) + region->size();
        if (auto gap = firstUnreadable(region->start(), end, readable)) {
            probes.push_back(EcuDataRef{*gap, 1, 0});
            break;
        }
    }
    if (secstat)
        for (const EcuDataRef& p : probes)
            if (overlapsRange(secstat->ref, p)) {
                secstat.reset();
                break;
            }
    securable = definition->security().isSecurable();
    locked.store(false);
}

void SecurityState::reset()
{
    securable = false;
    locked.store(false);
    secstat.reset();
    probes.clear();
}

// ---- Security check ----

SecurityRequest::SecurityRequest(KorrComms& engine, SecurityState& state)
    : KorrCommsRequest(engine), security_(state)
{}

bool SecurityRequest::hasWork()
{
    if (isFinished())
        return false;
    return state_ == 0 || state_ == 1 || (state_ == 3 && nextProbe_ < security_.probes.size()) ||
           (state_ == 3 && security_.probes.empty());
}

void SecurityRequest::finishUnprobed()
{
    state_ = 4;
    if (secstatClear_ || !security_.secstat) {
        security_.locked.store(false);
        if (secstatClear_)
            message(korr::translate("ECU is not locked."), CommsMsgInfo);
        complete(0);
    } else {
        complete(ecuerror::kOperationFailed);
    }
}

bool SecurityRequest::fillOp(Operation& op)
{
    if (isFinished())
        return false;
    if (!security_.securable) {
        state_ = 4;
        complete(0);
        return false;
    }
    if (!security_.secstat && !security_.probes.empty()) {
        security_.locked.store(false);
        state_ = 4;
        complete(0);
        return false;
    }
    if (state_ == 0) {
        message(korr::translate("Checking Security..."), CommsMsgInfo);
        state_ = security_.secstat && security_.probes.empty() ? 1 : 3;
    }
    if (state_ == 1) {
        op.command.set(security_.secstat->ref, commscode::kRead, 1, true);
        op.needsConfirmedLink = 0;
        state_ = 2;
        return true;
    }
    if (state_ == 3) {
        if (security_.probes.empty()) {
            finishUnprobed();
            return false;
        }
        if (nextProbe_ >= security_.probes.size())
            return false;
        op.command.set(security_.probes[nextProbe_], commscode::kRead, 1, true);
        op.needsConfirmedLink = 0;
        op.privateA = std::int32_t(nextProbe_);
        ++nextProbe_;
        ++outstanding_;
        return true;
    }
    return false;
}

void SecurityRequest::onOpDone(Operation& op, bool& again)
{
    again = false;
    if (isFinished())
        return;
    if (state_ == 2) {
        if (op.error != 0) {
            if (op.retryCount <= kSecstatRetries) {
                again = true;
                return;
            }
            state_ = 3;
            return;
        }
        const std::int64_t value = security_.secstat->decode(op.data);
        if (value & 0x80) {
            security_.locked.store(true);
            state_ = 4;
            complete(ecuerror::kSecured);
            return;
        }
        secstatClear_ = true;
        state_ = 3;
        return;
    }
    if (op.error != 0) {
        if (op.retryCount < kProbeRetries) {
            again = true;
            return;
        }
        if (--outstanding_ <= 0) {
            security_.locked.store(true);
            state_ = 4;
            complete(ecuerror::kSecured);
        }
        return;
    }
    if (--outstanding_ <= 0 && nextProbe_ >= security_.probes.size()) {
        security_.locked.store(false);
        state_ = 4;
        message(korr::translate("ECU is not locked."), CommsMsgInfo);
        complete(0);
    }
}

// ---- Password ----

WritePasswordRequest::WritePasswordRequest(KorrComms& engine, const Security& security, Mode mode,
                                           const std::string& password)
    : KorrCommsRequest(engine), security_(security), mode_(mode), text_(password)
{
    if (mode_ == ClearPassword || mode_ == DestroySecureCalibration)
        text_.assign(Security::kCharCount, char(0xFF));
}

bool WritePasswordRequest::fillOp(Operation& op)
{
    if (isFinished())
        return false;
    if (!security_.isSecurable()) {
        message(korr::translate("ECU is not securable."), CommsMsgInfo);
        index_ = Security::kCharCount;
        complete(0);
        return false;
    }
    if (index_ < 0) {
        static const char* const starts[] = {"Clearing password...", "Setting password...",
                                             "Unlocking ECU...", "Destroying secure calibration..."};
        message(korr::translate(starts[mode_]), CommsMsgInfo);
        index_ = 0;
    }
    if (index_ >= Security::kCharCount)
        return false;
    const SecurityChar* character = security_.charAt(index_);
    if (!character) {
        complete(ecuerror::kWriteFailed);
        return false;
    }
    EcuDataRef ref = character->address();
    ref.size = 1;
    op.command.set(ref, commscode::kWrite, 1, false);
    const std::size_t at = std::size_t(index_);
    op.command.data = SmallBuffer{at < text_.size() ? std::uint8_t(text_[at]) : kPad};
    if (mode_ == DestroySecureCalibration && !text_.empty() && at == text_.size() - 1)
        op.timeout = 2000;
    op.privateA = index_;
    ++index_;
    return true;
}

void WritePasswordRequest::onOpDone(Operation& op, bool& again)
{
    again = false;
    if (isFinished())
        return;
    if (op.error != 0) {
        if (mode_ == DestroySecureCalibration && op.privateA == 5 &&
            (op.error & ecuerror::kTimeout)) {
            message(korr::translate("Clear secure calibration timed out on last character."),
                    CommsMsgInfo);
            complete(0);
            return;
        }
        if (restarts_ < kMaxRestarts) {
            engine().removeOperationsOf(this);
            index_ = 0;
            ++restarts_;
            progress(0.0);
            return;
        }
        complete(ecuerror::kWriteFailed);
        return;
    }
    const int index = op.privateA;
    progress(double(index + 1) / 6.0);
    if ((mode_ == ClearPassword || mode_ == SetPassword) &&
        security_.storesPasswordInCalibration()) {
        if (Vdf* definition = engine().definition())
            if (SecurityChar* character = definition->security().charAt(index))
                if (ICalibration* calibration = definition->calibration())
                    character->setRaw(Var::ofUInt32(op.command.data.empty() ? 0 : op.command.data[0]),
                                      0, calibration);
    }
    if (index == Security::kCharCount - 1) {
        static const char* const ends[] = {"Cleared password.", "Written password.",
                                           "Unlocked ECU.", "Destroyed secure calibration."};
        message(korr::translate(ends[mode_]), CommsMsgInfo);
        complete(0);
    }
}

// ---- Baud-rate switch ----

TransferRateSwitchRequest::TransferRateSwitchRequest(KorrComms& engine, Record record)
    : KorrCommsRequest(engine), record_(std::move(record))
{}

bool TransferRateSwitchRequest::fillOpThread(Operation& op)
{
    if (finished_.load() || inFlight_ || success_.load() || failed_.load())
        return false;
    op.command.set(record_.ref, commscode::kWrite, 1, true);
    op.command.data = record_.raw;
    inFlight_ = true;
    return true;
}

// Every send is an attempt. The first of a cycle switches the port to the
// new rate whatever the ECU answered at the old one; a later answer without
// error at the new rate is the success. After 4 attempts the port goes back
// to the configured rate for the next cycle (requested and representable
// rate alternate); after 4 cycles the request fails.
void TransferRateSwitchRequest::threadNotify(Operation& op, bool& retry, bool& dropRest)
{
    retry = false;
    dropRest = false;
    ++attempts_;
    if (attempts_ == 1) {
        retry = true;
        engine().applyBaudRate(cycles_ % 2 == 0 ? record_.requested : record_.representable);
        return;
    }
    if (op.error == 0) {
        success_.store(true);
        inFlight_ = false;
        return;
    }
    if (attempts_ < kAttempts) {
        retry = true;
        return;
    }
    inFlight_ = false;
    engine().applyBaudRate(0);
    if (++cycles_ < kCycles) {
        attempts_ = 0;
    } else {
        failed_.store(true);
        dropRest = true;
    }
}

void TransferRateSwitchRequest::onOpDone(Operation& op, bool& again)
{
    again = false;
    if (finished_.load())
        return;
    if (success_.load()) {
        finished_.store(true);
        complete(0);
    } else if (failed_.load()) {
        finished_.store(true);
        complete(ecuerror::kOperationFailed);
    }
}

} // namespace vellora::comms
