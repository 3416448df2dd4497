#include "ecu/comms/IdentifyRequest.h"

#include "core/foundation/base/Exception.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/commsapi/Operation.h"

#include <algorithm>

namespace vellora::comms {
namespace {

constexpr std::int64_t kTimeoutForgivenMs = 5000;
constexpr std::uint32_t kExtendedRetryLimit = 16;

korr::String textOf(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count)
{
    std::string text(bytes.begin() + std::ptrdiff_t(from),
                     bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), from + count)));
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return korr::String::fromUtf8(text);
}

} // namespace

IdentifyRequest::IdentifyRequest(KorrComms& engine, Completion completion)
    : KorrCommsRequest(engine), completion_(std::move(completion))
{}

IdentifyRequest::~IdentifyRequest() = default;

std::uint32_t IdentifyRequest::nextCandidate()
{
    const std::size_t count = std::size(kCandidates);
    for (std::size_t i = 0; i < count; ++i)
        if (kCandidates[i] == toTry_)
            triedMask_ |= 1u << i;
    const PortOptions& options = engine().portOptions();
    for (std::size_t i = 0; i < count; ++i) {
        if (triedMask_ & (1u << i))
            continue;
        if (!options.isBaudRatePermitted(kCandidates[i]))
            continue;
        if (firstTried_ == 0)
            firstTried_ = kCandidates[i];
        return kCandidates[i];
    }
    triedMask_ = 0;
    return firstTried_ != 0 ? firstTried_ : toTry_;
}

bool IdentifyRequest::hasWork()
{
    if (handler_)
        return !extendedFailed_ && handler_->hasWork();
    return requested_ < kIdentitySize;
}

bool IdentifyRequest::fillOp(Operation& op)
{
    if (cancelled_ || extendedFailed_)
        return false;
    if (!started_) {
        started_ = true;
        message(korr::translate("Identifying ECU"), CommsMsgInfo);
        start_ = std::chrono::steady_clock::now();
        engine().refreshLiveData();
        lastHeard_ = engine().currentBaudRate();
        toTry_ = lastHeard_;
        if (engine().forcedBaudRate() != 0)
            toTry_ = engine().forcedBaudRate();
    }
    if (handler_)
        return handler_->fillOp(op);
    if (requested_ < 3 && outstanding_ > 0)
        return false;
    if (requested_ >= kIdentitySize)
        return false;
    op.command.set(EcuDataRef{kIdentityAddress + std::uint32_t(requested_), 1, 0},
                   commscode::kRead, 1, true);
    op.command.flags |= CommsCommand::kForceShort;
    op.timeout = 20;
    op.needsConfirmedLink = 0;
    op.privateA = std::int32_t(requested_);
    op.baudRate = toTry_;
    ++requested_;
    ++outstanding_;
    return true;
}

void IdentifyRequest::onOpDone(Operation& op, bool& again)
{
    again = false;
    if (handler_) {
        if (extendedFailed_)
            return;
        if (op.error != 0 && op.retryCount > kExtendedRetryLimit) {
            extendedFailed_.store(true);
            message(korr::translate("Extended identity not available."), CommsMsgInfo);
            complete(ecuerror::kNothingToDownload);
            return;
        }
        handler_->onOpDone(op, again);
        return;
    }
    if (op.baudRate != 0 && op.baudRate != lastHeard_) {
        const korr::String text =
            korr::String(korr::translate("Baud rate set at %0")).arg(unsigned(op.baudRate)).str();
        message(text, CommsMsgInfo);
        message(text, CommsMsgDetail);
        lastHeard_ = op.baudRate;
    }
    if (op.error != 0) {
        again = true;
        if (engine().forcedBaudRate() != 0) {
            toTry_ = engine().forcedBaudRate();
        } else if (engine().baudSearch() && (firstTried_ == 0 || op.retryCount > 2)) {
            op.retryCount = 0;
            if (toTry_ == 0 || toTry_ == lastHeard_)
                toTry_ = nextCandidate();
        }
        op.baudRate = toTry_;
        if ((op.error & ecuerror::kTimeout) &&
            std::chrono::steady_clock::now() - start_ <
                std::chrono::milliseconds(kTimeoutForgivenMs))
            op.error = 0;
        return;
    }
    --outstanding_;
    const std::size_t offset = std::size_t(std::max(op.privateA, 0));
    for (std::size_t i = 0; i < op.data.size() && offset + i < kIdentitySize; ++i)
        identity_[offset + i] = op.data[i];
    progress(double(requested_ - std::size_t(outstanding_)) / double(kIdentitySize));
    if (requested_ == kIdentitySize && outstanding_ == 0)
        identified();
}

void IdentifyRequest::identified()
{
    const korr::String type = textOf(identity_, 0, 8).trimmed();
    const HandlerMaker& maker = engine().extendedIdentityMaker();
    if (maker && engine().canOpenInputStream(9) && !type.endsWith("CPB") &&
        !type.endsWith("BOOT")) {
        message(korr::translate("Read extended identity..."), CommsMsgInfo);
        extended_ = std::make_shared<std::vector<std::uint8_t>>();
        handler_ = maker(*this, extended_);
        if (handler_) {
            threadHandler_.store(handler_.get(), std::memory_order_release);
            return;
        }
        extended_.reset();
    }
    message(korr::String(korr::translate("Identified ECU: ")) + textOf(identity_, 0, 13),
            CommsMsgInfo);
    complete(0);
}

bool IdentifyRequest::fillOpThread(Operation& op)
{
    Request* h = threadHandler();
    return h && h->fillOpThread(op);
}

void IdentifyRequest::threadNotify(Operation& op, bool& retry, bool& dropRest)
{
    if (Request* h = threadHandler())
        h->threadNotify(op, retry, dropRest);
}

bool IdentifyRequest::hasThreadWork()
{
    Request* h = threadHandler();
    return h && h->hasThreadWork();
}

bool IdentifyRequest::suppressKeepAlive()
{
    Request* h = threadHandler();
    return h && h->suppressKeepAlive();
}

bool IdentifyRequest::yieldsToPoll()
{
    return requested_ > 7 && !suppressKeepAlive();
}

EcuError IdentifyRequest::executeLocal(Operation& op)
{
    Request* h = threadHandler();
    return h ? h->executeLocal(op) : ecuerror::kNotSupported;
}

void IdentifyRequest::cancel()
{
    cancelled_ = true;
    if (handler_)
        handler_->cancel();
    else
        KorrCommsRequest::cancel();
}

void IdentifyRequest::complete(EcuError code)
{
    if (isFinished())
        return;
    if (code != 0 && code != ecuerror::kNothingToDownload) {
        KorrCommsRequest::complete(code);
        return;
    }
    try {
        EcuIdentity identity = EcuIdentity::legacy(textOf(identity_, 0, 8), textOf(identity_, 8, 5));
        identity.setBool("LegacyIdentity", true);
        EcuIdentity extended;
        if (extended_ && !extendedFailed_ && !extended_->empty()) {
            const std::string text(extended_->begin(), extended_->end());
            if (!extended.parseJson(text)) {
                std::vector<EcuIdentity> list;
                if (EcuIdentity::parseList(text, list) && !list.empty())
                    extended = list.front();
            }
        }
        if (!extended.empty()) {
            auto trim = [](const std::optional<std::string>& s) {
                return korr::String::fromUtf8(s.value_or(std::string())).trimmed();
            };
            const bool same = trim(extended.stringValue("Name")) == trim(identity.stringValue("Name")) &&
                              trim(extended.stringValue("Version")) ==
                                  trim(identity.stringValue("Version"));
            if (same) {
                identity.merge(extended);
            } else {
                message(korr::String(korr::translate(
                            "Multi-Processor firmware mismatch: Extended identity ECU name \"%0\" "
                            "does not match base ECU \"%1\"."))
                            .arg(extended.displayNameOrUnknown())
                            .arg(identity.displayNameOrUnknown())
                            .str(),
                        CommsMsgWarning);
            }
        }
        message(korr::String(korr::translate("Identified ECU: %0"))
                    .arg(identity.displayNameOrUnknown())
                    .str(),
                CommsMsgInfo);
        if (auto build = identity.stringValue("ModelBuildID"))
            message(korr::String(korr::translate("Build ID: %0")).arg(*build).str(), CommsMsgInfo);
        identity.setString("DefinitionType", "vdf");
        const std::uint8_t capability = identity_[kCapabilityByte];
        identity.setBool("HasCalBlockTransfer", (capability & 0xF0) == 0x90 && (capability & 1));
        if (completion_)
            completion_(identity_, identity, extended);
    } catch (const std::exception& e) {
        message(korr::String::fromUtf8(e.what()), CommsMsgError);
        KorrCommsRequest::complete(0x1000000E);
        return;
    }
    KorrCommsRequest::complete(0);
}

} // namespace vellora::comms
