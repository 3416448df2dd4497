#pragma once
// vellora::comms::BlockXferRequest: one whole file-like object moved between
// the PC and the ECU, or erased on the ECU: firmware, the ECU's log, the
// engine history log, the code images and the ECU's stored files. The
// request turns its transfer kind (XferKind) into a command code, opens the PC
// file as a transfer stream, picks the handler on its first fillOp (a port
// file transfer when the port moves files of that type itself, else the
// wire block protocol) and forwards every engine operation to it. Start and
// completion texts are reported at level 0.
//
// The wire block protocol carries only what the ECU's block header can
// announce: the firmware (fin) upload (7), the log download and erase (8,
// 27) and the code (fin) downloads (9, 10). Every other transfer exists only
// as a port file transfer. Firmware (bin) programming on a port without it
// completes with 15 ("Request could not be created") after "Programming
// firmware (bin) needs a port that uploads firmware files" at level 3; the
// code (bin) downloads, the engine history log and the file transfers
// (28, 29, 31, 32, 35, 36, 37) complete with 16 ("Operation not supported")
// after "This port cannot read ... from the ECU" (send ... to, erase ...
// on) "; connect through a port that transfers files." at level 3. Nothing
// reaches the ECU.
//
// Threads: as Request.h; the handler guards what it shares.
#include "ecu/comms/BlockXferHandlerBase.h"
#include "ecu/comms/KorrCommsRequest.h"
#include "ecu/commsapi/XferStream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vellora::comms {

// The request that downloads the extended identity (port file type 9, code
// 35) into `sink` for the identify request `owner`, through the transfer
// handler of the owner's engine; null when the engine has none for it.
std::unique_ptr<Request>
makeExtendedIdentityDownload(KorrCommsRequest& owner,
                             std::shared_ptr<std::vector<std::uint8_t>> sink);

// What a block transfer moves (read: ECU to PC, write: PC to ECU), with its
// command code.
enum class XferKind : int
{
    FirmwareWrite = 0,        // firmware (fin), 7
    LogRead = 1,              // the ECU's log, 8
    BootloaderCodeRead = 2,   // bootloader (fin), 9
    ApplicationCodeRead = 3,  // application (fin), 10
    BootloaderImageRead = 4,  // bootloader (bin), 29
    ApplicationImageRead = 5, // application (bin), 28
    FirmwareProgramming = 6,  // firmware (bin) programming, 25
    LogErase = 7,             // 27
    HistoryLogRead = 8,       // the engine history log, 31
    HistoryLogWrite = 9,      // 32
    FileWrite = 10,           // a stored file of the ECU, 36
    FileRead = 11,            // 35
    FileErase = 12,           // 37
};

class BlockXferRequest : public KorrCommsRequest
{
public:
    BlockXferRequest(KorrComms& engine, XferKind kind, const korr::String& path, int fileType = -1,
                     int flags = 0, std::uint64_t rangeOffset = 0, std::uint64_t rangeLength = 0);
    ~BlockXferRequest() override;

    // The command code of a kind; 0 for none.
    static std::uint16_t commandCodeOf(XferKind kind);
    // "Logger Setup" ... "QLB"; "type %0" past 14; empty for -1.
    static korr::String fileTypeName(int fileType);
    static korr::String startText(std::uint16_t code, int fileType);
    static korr::String completionText(std::uint16_t code, EcuError result);
    // The handler for a transfer (the port's file transfer or the block
    // protocol); null when none exists (a transfer without a block form on
    // a port without file transfers of its type). korr::InternalException
    // for a missing file type or a range that cannot be honoured.
    static std::unique_ptr<BlockXferHandlerBase> createHandler(KorrComms& engine,
                                                               std::uint16_t code, int fileType,
                                                               int flags, XferStream* stream,
                                                               std::uint64_t rangeOffset,
                                                               std::uint64_t rangeLength);

    void cancel() override;
    bool fillOp(Operation& op) override;
    void onOpDone(Operation& op, bool& again) override;
    bool hasWork() override;
    bool wantsExclusive() override { return true; }
    bool fillOpThread(Operation& op) override;
    void threadNotify(Operation& op, bool& retry, bool& dropRest) override;
    bool hasThreadWork() override;
    bool suppressKeepAlive() override;
    EcuError executeLocal(Operation& op) override;
    int queueClass() override { return kind_ == XferKind::LogRead ? 1 : 0; }
    void complete(EcuError code) override;

    XferKind kind() const { return kind_; }
    std::uint16_t commandCode() const { return code_; }
    XferStream* stream() const { return stream_.get(); }
    BlockXferHandlerBase* handler() const { return handler_.get(); }

private:
    bool prepare();
    // Whether the block protocol can carry the transfer of a code.
    static bool hasBlockForm(std::uint16_t code);
    // Ends a transfer that only a port file transfer could carry.
    void failWithoutPortTransfer();

    XferKind kind_;
    korr::String path_;
    std::unique_ptr<XferStream> stream_;
    std::uint16_t code_ = 0;
    int fileType_;
    int flags_;
    std::uint64_t rangeOffset_;
    std::uint64_t rangeLength_;
    std::unique_ptr<BlockXferHandlerBase> handler_;
    // The handler as the engine's thread sees it (set once, after creation).
    std::atomic<BlockXferHandlerBase*> threadHandler_{nullptr};
    bool closed_ = false;
    bool replied_ = false;
};

} // namespace vellora::comms
