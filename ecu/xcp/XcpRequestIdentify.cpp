#include "ecu/xcp/XcpRequestIdentify.h"

#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpMasterCore.h"

#include <algorithm>

namespace vellora {
namespace {

// The status of ERR_CMD_UNKNOWN.
constexpr EcuError kCommandUnknown = 16;
// Mode bit 0 of the GET_ID reply: the identification follows the reply.
constexpr std::uint8_t kIdInReply = 0x01;
constexpr std::uint8_t kTypeNotAsked = 4;
constexpr std::uint8_t kLastType = 7;
constexpr std::uint32_t kMaxLength = 255;
constexpr std::uint32_t kMaxLengthType4 = 0xFFFFFF;
constexpr std::size_t kGetIdHeader = 8;
// The system ANSI code page, in which the slave's texts are read for the log.
constexpr unsigned kAnsiCodePage = 0;

struct IdentificationKind
{
    std::uint8_t type;
    const char* member;
    const char* message; // null: not logged
};

constexpr IdentificationKind kIdentificationKinds[] = {
    {0, "XcpStationID", "XCP Station ID: %0"},
    {1, "FileName", "A2L Source: %0"},
    {2, "Path", nullptr},
    {3, "URL", "A2L URL: %0"},
    {5, "EPK", "EPK Identifier: %0"},
    {6, "ECU", "ECU Identifier: %0"},
    {7, "POD", "POD Identifier: %0"},
};

} // namespace

XcpRequestIdentify::XcpRequestIdentify(XcpMasterCore& core, XcpTransactionId transactionId)
    : XcpRequest(core, transactionId)
{
    identity_.setString("DefinitionType", "a2l");
    identity_.setBool("IsXcpConnect", true);
}

XcpRequestIdentify::~XcpRequestIdentify()
{
    mta_.release();
}

bool XcpRequestIdentify::issue()
{
    if (busy_)
        return false;
    if (!connect_ && core().linkState() != XcpLinkState::Connected)
        reconnect();
    if (connect_) {
        if (connect_->running())
            return connect_->issue();
        connect_.reset();
    }
    if (!mta_.request && !XcpLockMTA(mta_, *this)) {
        busy_ = false;
        return false;
    }
    idBytes_.clear();
    XcpCommandSlot* slot = core().allocateSlot(this);
    if (!slot) {
        busy_ = false;
        return false;
    }
    const std::uint8_t command[] = {std::uint8_t(kGetId), type_};
    slot->packet.assign(command, sizeof command);
    busy_ = true;
    return true;
}

void XcpRequestIdentify::reconnect()
{
    if (core().linkState() != XcpLinkState::Disconnected) {
        if (XcpCommandSlot* slot = core().allocateSlot(nullptr)) {
            slot->packet = XcpPacket(xcp::kDisconnect);
            slot->expectsNoReply = true;
            slot->repliesPerSend = 0;
            slot->repliesRemaining = 0;
        }
    }
    connect_ = std::make_unique<XcpRequestConnect>(core(), transactionId());
    attempts_ = 0;
}

void XcpRequestIdentify::onSlotDone(XcpCommandSlot& slot)
{
    // The sub-request gets its own slots from the core; anything of ours
    // that comes back while it reconnects is stale.
    if (connect_ || !running())
        return;
    if (!slot.packet.empty() && slot.packet[0] == kGetId)
        onGetIdReply(slot);
    else
        onUploadSlot(slot);
}

void XcpRequestIdentify::onGetIdReply(XcpCommandSlot& slot)
{
    busy_ = false;
    if (slot.status == kCommandUnknown) {
        identity_.setBool("IsXcpIdentityNotSupported", true);
        finish();
        return;
    }
    if (slot.status != 0 && slot.errorCode == XcpError::OutOfRange) {
        // The slave does not offer this type.
        idBytes_.clear();
        processIdentification();
        return;
    }
    if (slot.status != 0 || slot.reply.size() < kGetIdHeader) {
        retryType();
        return;
    }
    const XcpPacket& reply = slot.reply;
    const std::uint8_t mode = reply[1];
    const std::uint32_t length = core().ecuValue32(reply.data() + 4);
    const std::uint32_t limit = type_ == kTypeNotAsked ? kMaxLengthType4 : kMaxLength;
    if (length > limit) {
        mta_.release();
        log(CommsMsgError, korr::String(korr::translate("Bad size reported for GET_ID:%0 (%1)"))
                               .arg(unsigned(type_))
                               .arg(length)
                               .str());
        startOver();
        return;
    }
    if (length == 0) {
        idBytes_.clear();
        processIdentification();
        return;
    }
    if (!(mode & kIdInReply)) {
        // The slave has set the MTA to the identification.
        transfer_.reset();
        if (!transfer_.uploadFromMta(length, *this)) {
            retryType();
            return;
        }
        uploading_ = true;
        busy_ = true;
        return;
    }
    idBytes_.clear();
    if (reply.size() > kGetIdHeader) {
        const std::size_t n = std::min<std::size_t>(length, reply.size() - kGetIdHeader);
        idBytes_.assign(reply.begin() + kGetIdHeader, reply.begin() + kGetIdHeader + n);
    }
    processIdentification();
}

void XcpRequestIdentify::onUploadSlot(XcpCommandSlot& slot)
{
    if (!uploading_ || !transfer_.onUploadSlot(slot, *this))
        return;
    if (transfer_.state() == XcpMemoryTransfer::kUploadCompleted) {
        uploading_ = false;
        busy_ = false;
        idBytes_ = transfer_.takeBuffer();
        processIdentification();
    } else if (transfer_.state() == XcpMemoryTransfer::kUploadFailed) {
        uploading_ = false;
        busy_ = false;
        retryType();
    }
}

void XcpRequestIdentify::retryType()
{
    busy_ = false;
    ++attempts_;
    if (attempts_ >= kMaxAttempts)
        startOver();
}

void XcpRequestIdentify::processIdentification()
{
    const auto nul = std::find(idBytes_.begin(), idBytes_.end(), std::uint8_t(0));
    const std::string bytes(idBytes_.begin(), nul);
    if (!bytes.empty()) {
        for (const IdentificationKind& kind : kIdentificationKinds) {
            if (kind.type != type_)
                continue;
            const korr::String text = korr::toWideString(bytes, kAnsiCodePage);
            identity_.setString(kind.member, text.toUtf8());
            if (kind.message)
                log(CommsMsgInfo, korr::String(korr::translate(kind.message)).arg(text).str());
        }
    }
    busy_ = false;
    if (type_ >= kLastType) {
        finishSweep();
        return;
    }
    type_ = type_ == kTypeNotAsked - 1 ? kTypeNotAsked + 1 : type_ + 1;
}

void XcpRequestIdentify::finishSweep()
{
    if (!running())
        return;
    if (!identity_.displayName().empty())
        finish();
    else
        startOver();
}

void XcpRequestIdentify::startOver()
{
    if (++passes_ >= kMaxPasses) {
        log(CommsMsgWarning,
            korr::translate("No ID information could be read from the ECU that this software can "
                            "use to identify the A2L file automatically."));
        identity_.setBool("IsXcpIdentityNotSupported", true);
        finish();
        return;
    }
    busy_ = false;
    idBytes_.clear();
    type_ = 0;
    reconnect();
}

void XcpRequestIdentify::finish()
{
    mta_.release();
    log(CommsMsgInfo, korr::translate("Identified ECU"));
    core().setIdentity(identity_);
    core().postEvent(xcpevent::Identity{identity_});
    if (running())
        setCompletion(kSuccess);
}

} // namespace vellora
