#include "ecu/comms/BlockXferRequest.h"

#include "core/foundation/base/Exception.h"
#include "ecu/comms/BlockXferCustomIn.h"
#include "ecu/comms/BlockXferCustomOut.h"
#include "ecu/comms/BlockXferHandler.h"
#include "ecu/comms/FileXferInputStream.h"
#include "ecu/comms/FileXferOutputStream.h"
#include "ecu/comms/KorrComms.h"

#include <cstdio>

namespace vellora::comms {
namespace {

struct Texts
{
    std::uint16_t code;
    const char* start;
    const char* completed;
    const char* aborted;
    const char* failed;
};

constexpr Texts kTexts[] = {
    {7, "Sending Firmware (fin)...  Do not disconnect the ECU!",
     "Firmware programming (fin) completed.", "Firmware upload aborted.",
     "Firmware upload failed with code 0x%1."},
    {8, "Receiving Log...", "Log download completed.", "Log download aborted.",
     "Log download failed with code 0x%1."},
    {9, "Receiving Bootloader Code (fin)...", "Bootloader Code (fin) download completed.",
     "Bootloader Code download aborted.", "Bootloader Code download failed with code 0x%1."},
    {10, "Receiving Application Code (fin)...", "Application Code (fin) download completed.",
     "Application Code download aborted.", "Application Code download failed with code 0x%1."},
    {25, "Programming Firmware (bin)...  Do not disconnect the ECU!",
     "Firmware programming (bin) completed.", "Co-processor Firmware upload aborted.",
     "Co-processor Firmware upload failed with code 0x%1."},
    {27, "Erasing Log...", "Log erase completed.", "Log erase aborted.",
     "Log erase failed with code 0x%1."},
    {28, "Receiving Application Code (bin)...", "Application Code (bin) download completed.",
     "Receiving Co-processor Application Code download aborted.",
     "Receiving Co-processor Application Code download failed with code 0x%1."},
    {29, "Receiving Bootloader Code (bin)...", "Bootloader Code (bin) download completed.",
     "Co-processor Bootloader Code download aborted.",
     "Co-processor Bootloader Code download failed with code 0x%1."},
    {31, "Receiving Engine History Log...", "Engine History Log download completed.",
     "Engine History Log download aborted.",
     "Engine History Log download failed with code 0x%1."},
    {32, "Sending Engine History Log...", "Engine History Log programming completed.",
     "Engine History Log upload aborted.", "Engine History Log upload failed with code 0x%1."},
    {35, "Reading File (type %0)...", "File download completed.", "File download aborted.",
     "File download failed with code 0x%0."},
    {36, "Writing File (type %0)...", "File programming completed.", "File upload aborted.",
     "File upload failed with code 0x%0."},
    {37, "Erasing File (type %0)...", "File erase completed.", "File erase aborted.",
     "File erase failed with code 0x%0."},
};

const Texts* textsOf(std::uint16_t code)
{
    for (const Texts& t : kTexts)
        if (t.code == code)
            return &t;
    return nullptr;
}

constexpr std::uint16_t kCodes[13] = {7, 8, 9, 10, 29, 28, 25, 27, 31, 32, 36, 35, 37};

// What a port without file transfers cannot do (%0 the file type's name).
struct WithoutPort
{
    std::uint16_t code;
    const char* text;
};

constexpr WithoutPort kWithoutPort[] = {
    {28, "This port cannot read the application code (bin) from the ECU; connect through a port "
         "that transfers files."},
    {29, "This port cannot read the bootloader code (bin) from the ECU; connect through a port "
         "that transfers files."},
    {31, "This port cannot read the engine history log from the ECU; connect through a port that "
         "transfers files."},
    {32, "This port cannot send the engine history log to the ECU; connect through a port that "
         "transfers files."},
    {35, "This port cannot read files (type %0) from the ECU; connect through a port that "
         "transfers files."},
    {36, "This port cannot send files (type %0) to the ECU; connect through a port that "
         "transfers files."},
    {37, "This port cannot erase files (type %0) on the ECU; connect through a port that "
         "transfers files."},
};

korr::String hex8(EcuError code)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", unsigned(code));
    return korr::String(text);
}

} // namespace

BlockXferRequest::BlockXferRequest(KorrComms& engine, XferKind kind, const korr::String& path,
                                   int fileType, int flags, std::uint64_t rangeOffset,
                                   std::uint64_t rangeLength)
    : KorrCommsRequest(engine), kind_(kind), path_(path), fileType_(fileType), flags_(flags),
      rangeOffset_(rangeOffset), rangeLength_(rangeLength)
{}

BlockXferRequest::~BlockXferRequest() = default;

std::uint16_t BlockXferRequest::commandCodeOf(XferKind kind)
{
    const int index = int(kind);
    return index >= 0 && index <= 12 ? kCodes[index] : 0;
}

korr::String BlockXferRequest::fileTypeName(int fileType)
{
    static const char* const names[] = {"Logger Setup",
                                        "Log File",
                                        "Firmware (bin)",
                                        "ECU Definition",
                                        "Bootloader",
                                        "Engine History Log",
                                        "Log Stream Setup",
                                        "Enhanced Logger Setup",
                                        "Extension ECU Definition File",
                                        "ECU Identity",
                                        "QLS",
                                        "QLD",
                                        "QLI",
                                        "QLR",
                                        "QLB"};
    if (fileType == -1)
        return {};
    if (fileType >= 0 && fileType <= 14)
        return korr::translate(names[fileType]);
    return korr::String(korr::translate("type %0")).arg(fileType);
}

korr::String BlockXferRequest::startText(std::uint16_t code, int fileType)
{
    const Texts* t = textsOf(code);
    if (!t)
        throw korr::Exception(korr::translate("Block Transfer: Unexpected request type"));
    if (code >= 35)
        return korr::String(korr::translate(t->start)).arg(fileTypeName(fileType));
    return korr::translate(t->start);
}

korr::String BlockXferRequest::completionText(std::uint16_t code, EcuError result)
{
    const Texts* t = textsOf(code);
    if (!t)
        return {};
    if (result == 0)
        return korr::translate(t->completed);
    if (result & ecuerror::kAborted)
        return korr::translate(t->aborted);
    if (result == ecuerror::kNothingToDownload && code == 8)
        return korr::translate("Nothing to download; the log is empty.");
    if (result == ecuerror::kNothingToDownload && code == 27)
        return korr::translate("Nothing to erase; the log is empty.");
    return korr::String(korr::translate(t->failed)).arg(hex8(result));
}

bool BlockXferRequest::prepare()
{
    try {
        code_ = commandCodeOf(kind_);
        if (code_ == 0)
            return false;
        stream_.reset();
        switch (kind_) {
        case XferKind::FirmwareWrite:
        case XferKind::FirmwareProgramming:
        case XferKind::HistoryLogWrite:
        case XferKind::FileWrite:
            stream_ = std::make_unique<FileXferInputStream>(path_);
            break;
        case XferKind::LogErase:
        case XferKind::FileErase:
            break;
        default:
            stream_ = std::make_unique<FileXferOutputStream>(path_);
            break;
        }
        return true;
    } catch (const korr::Exception& e) {
        message(e.message(), CommsMsgError);
    } catch (const std::exception& e) {
        message(korr::String(e.what()), CommsMsgError);
    } catch (...) {
        message(korr::translate("Unknown Error"), CommsMsgError);
    }
    return false;
}

std::unique_ptr<BlockXferHandlerBase>
BlockXferRequest::createHandler(KorrComms& engine, std::uint16_t code, int fileType, int flags,
                                XferStream* stream, std::uint64_t rangeOffset,
                                std::uint64_t rangeLength)
{
    int portType = -1;
    switch (code) {
    case 8:
    case 27:
        portType = 1;
        break;
    case 25:
    case 28:
        portType = 2;
        break;
    case 29:
        portType = 4;
        break;
    case 31:
    case 32:
        portType = 5;
        break;
    case 35:
    case 36:
    case 37:
        if (fileType == -1)
            throw korr::InternalException(korr::translate("A valid file type was expected"));
        portType = fileType;
        break;
    default:
        break;
    }
    const bool reads = code == 8 || code == 27 || code == 28 || code == 29 || code == 31 ||
                       code == 35 || code == 37;
    const bool writes = code == 25 || code == 32 || code == 36;
    if (reads && portType >= 0 && engine.canOpenInputStream(portType))
        return std::make_unique<BlockXferCustomIn>(portType, code, flags, stream, rangeOffset,
                                                   rangeLength);
    if (writes && portType >= 0 && engine.canOpenOutputStream(portType)) {
        if (rangeLength != 0)
            throw korr::InternalException(korr::translate("Partial file write not supported"));
        return std::make_unique<BlockXferCustomOut>(portType, flags, stream);
    }
    if (rangeLength != 0)
        throw korr::InternalException(
            korr::translate("Partial transfer of non-custom stream not supported"));
    // The ECU's block header only announces the firmware (fin) upload, the
    // log download and erase and the code (fin) downloads: the other
    // transfers exist only as port file transfers.
    if (!hasBlockForm(code))
        return nullptr;
    auto handler = std::make_unique<BlockXferHandler>();
    const bool streaming = code == 8 || code == 9 || code == 10 || code == 27;
    if (code == 8)
        handler->setFinishWithZ((flags & 1) == 0);
    else
        handler->setFinishWithZ(code != 27);
    handler->start(stream, code, BlockXferHandler::checksumKindFor(engine),
                   streaming && engine.portFastBlockTransfer(), engine);
    return handler;
}

bool BlockXferRequest::hasBlockForm(std::uint16_t code)
{
    return code == 7 || code == 8 || code == 9 || code == 10 || code == 27;
}

void BlockXferRequest::failWithoutPortTransfer()
{
    if (code_ == 25) {
        message(
            korr::translate("Programming firmware (bin) needs a port that uploads firmware files"),
            CommsMsgError);
        complete(ecuerror::kRequestNotCreated);
        return;
    }
    const char* text = nullptr;
    for (const WithoutPort& w : kWithoutPort)
        if (w.code == code_)
            text = w.text;
    if (text)
        message(korr::String(korr::translate(text)).arg(fileTypeName(fileType_)), CommsMsgError);
    complete(ecuerror::kNotSupported);
}

void BlockXferRequest::cancel()
{
    closed_ = true;
    if (handler_)
        handler_->cancel();
    else if (!isFinished())
        KorrCommsRequest::cancel(); // nothing started: aborted at once
}

bool BlockXferRequest::fillOp(Operation& op)
{
    if (code_ == 0) {
        if (closed_)
            return false;
        if (!prepare()) {
            closed_ = true;
            complete(ecuerror::kRequestNotCreated);
            return false;
        }
        message(startText(code_, fileType_), CommsMsgInfo);
        handler_ = createHandler(engine(), code_, fileType_, flags_, stream_.get(), rangeOffset_,
                                 rangeLength_);
        threadHandler_.store(handler_.get(), std::memory_order_release);
        if (!handler_) {
            closed_ = true;
            failWithoutPortTransfer();
            return false;
        }
    }
    return handler_ ? handler_->fillOp(op, engine(), *this) : false;
}

void BlockXferRequest::onOpDone(Operation& op, bool& again)
{
    replied_ = true;
    if (handler_)
        handler_->onOpDone(op, engine(), again, *this);
}

bool BlockXferRequest::hasWork()
{
    if (isFinished())
        return false;
    return handler_ ? handler_->isActive() : !closed_;
}

bool BlockXferRequest::fillOpThread(Operation& op)
{
    auto* h = threadHandler_.load(std::memory_order_acquire);
    return h ? h->fillDataOp(op, engine()) : false;
}

void BlockXferRequest::threadNotify(Operation& op, bool& retry, bool& dropRest)
{
    if (auto* h = threadHandler_.load(std::memory_order_acquire))
        h->threadNotify(op, engine(), retry, dropRest);
}

bool BlockXferRequest::hasThreadWork()
{
    auto* h = threadHandler_.load(std::memory_order_acquire);
    return h ? h->hasThreadWork(engine()) : false;
}

bool BlockXferRequest::suppressKeepAlive()
{
    auto* h = threadHandler_.load(std::memory_order_acquire);
    return h ? h->suppressKeepAlive(engine()) : false;
}

EcuError BlockXferRequest::executeLocal(Operation& op)
{
    auto* h = threadHandler_.load(std::memory_order_acquire);
    return h ? h->executeLocal(op, engine()) : ecuerror::kNotSupported;
}

void BlockXferRequest::complete(EcuError code)
{
    if (isFinished())
        return;
    if (stream_) {
        try {
            stream_->close();
        } catch (const korr::Exception& e) {
            message(e.message(), CommsMsgError);
            if (code == 0)
                code = ecuerror::kFileRead;
        }
    }
    if (code_ != 0)
        message(completionText(code_, code), CommsMsgInfo);
    KorrCommsRequest::complete(code);
}

// ---- The extended identity ----
// Identification reads it through a transfer handler of its own.

namespace {

// Collects a download in a shared byte vector.
class VectorXferStream : public XferStream
{
public:
    explicit VectorXferStream(std::shared_ptr<std::vector<std::uint8_t>> sink)
        : sink_(std::move(sink))
    {}
    std::uint64_t size() override { return 0; }
    void read(SmallBuffer& out, std::int32_t) override { out.clear(); }
    std::int32_t readPadded(SmallBuffer&, std::int32_t, std::uint8_t) override { return 0; }
    void write(const std::uint8_t* data, std::int32_t length) override
    {
        if (length > 0)
            sink_->insert(sink_->end(), data, data + length);
    }
    bool hasMore() override { return true; }
    void close() override {}
    void seek(std::uint64_t) override {}
    std::uint64_t position() override { return sink_->size(); }

private:
    std::shared_ptr<std::vector<std::uint8_t>> sink_;
};

// A transfer handler seen as a request of its owner: the owner forwards its
// operations and the handler completes the owner.
class HandlerAsRequest : public Request
{
public:
    HandlerAsRequest(KorrCommsRequest& owner, std::unique_ptr<XferStream> stream,
                     std::unique_ptr<BlockXferHandlerBase> handler)
        : owner_(owner), stream_(std::move(stream)), handler_(std::move(handler))
    {}
    void cancel() override { handler_->cancel(); }
    bool fillOp(Operation& op) override { return handler_->fillOp(op, owner_.engine(), owner_); }
    void onOpDone(Operation& op, bool& again) override
    {
        handler_->onOpDone(op, owner_.engine(), again, owner_);
    }
    bool hasWork() override { return handler_->isActive(); }
    bool fillOpThread(Operation& op) override { return handler_->fillDataOp(op, owner_.engine()); }
    void threadNotify(Operation& op, bool& retry, bool& dropRest) override
    {
        handler_->threadNotify(op, owner_.engine(), retry, dropRest);
    }
    bool hasThreadWork() override { return handler_->hasThreadWork(owner_.engine()); }
    bool suppressKeepAlive() override { return handler_->suppressKeepAlive(owner_.engine()); }
    EcuError executeLocal(Operation& op) override
    {
        return handler_->executeLocal(op, owner_.engine());
    }
    int queueClass() override { return 0; }

private:
    KorrCommsRequest& owner_;
    std::unique_ptr<XferStream> stream_;
    std::unique_ptr<BlockXferHandlerBase> handler_;
};

} // namespace

// The extended identity is a file download of port file type 9 (code 35).
std::unique_ptr<Request> makeExtendedIdentityDownload(
    KorrCommsRequest& owner, std::shared_ptr<std::vector<std::uint8_t>> sink)
{
    auto stream = std::make_unique<VectorXferStream>(std::move(sink));
    auto handler = BlockXferRequest::createHandler(owner.engine(), 35, 9, 0, stream.get(), 0, 0);
    if (!handler)
        return nullptr;
    return std::make_unique<HandlerAsRequest>(owner, std::move(stream), std::move(handler));
}

} // namespace vellora::comms
