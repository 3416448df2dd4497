// The engine operations that queue block transfers, and the transfer
// handler identification uses for the extended identity.
#include "ecu/comms/BlockXferRequest.h"
#include "ecu/comms/IdentifyRequest.h"
#include "ecu/comms/KorrComms.h"

namespace vellora::comms {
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

// The extended identity is a file download of port file type 9 (code 35).
[[maybe_unused]] const bool extendedIdentityInstalled = [] {
    IdentifyRequest::setExtendedIdentityHandlerMaker(
        [](KorrCommsRequest& owner,
           std::shared_ptr<std::vector<std::uint8_t>> sink) -> std::unique_ptr<Request> {
            auto stream = std::make_unique<VectorXferStream>(std::move(sink));
            auto handler = BlockXferRequest::createHandler(owner.engine(), 35, 9, 0, stream.get(),
                                                           0, 0);
            if (!handler)
                return nullptr;
            return std::make_unique<HandlerAsRequest>(owner, std::move(stream),
                                                      std::move(handler));
        });
    return true;
}();

RequestId queueTransfer(KorrComms& engine, XferKind kind, const korr::String& path,
                        int fileType = -1, int flags = 0, std::uint64_t offset = 0,
                        std::uint64_t length = 0)
{
    if (engine.isStopping())
        return 0;
    return engine.submit(std::make_unique<BlockXferRequest>(engine, kind, path, fileType, flags,
                                                            offset, length),
                         RequestList::General);
}

} // namespace

RequestId KorrComms::uploadFirmware(const korr::String& path, int)
{
    return queueTransfer(*this, XferKind::FirmwareWrite, path);
}

RequestId KorrComms::uploadFirmwareParts(const korr::String& path, int selection)
{
    return uploadFirmware(path, selection);
}

RequestId KorrComms::programFirmware(const korr::String& path)
{
    return queueTransfer(*this, XferKind::FirmwareProgramming, path);
}

RequestId KorrComms::downloadEcuLog(const korr::String& path, bool erase)
{
    return queueTransfer(*this, XferKind::LogRead, path, -1, erase ? 1 : 0);
}

RequestId KorrComms::eraseEcuLog()
{
    return queueTransfer(*this, XferKind::LogErase, korr::String(), -1, 1);
}

RequestId KorrComms::downloadBootloaderCode(const korr::String& path)
{
    return queueTransfer(*this, XferKind::BootloaderCodeRead, path);
}

RequestId KorrComms::downloadApplicationCode(const korr::String& path)
{
    return queueTransfer(*this, XferKind::ApplicationCodeRead, path);
}

RequestId KorrComms::downloadBootloaderImage(const korr::String& path)
{
    return queueTransfer(*this, XferKind::BootloaderImageRead, path);
}

RequestId KorrComms::downloadApplicationImage(const korr::String& path)
{
    return queueTransfer(*this, XferKind::ApplicationImageRead, path);
}

RequestId KorrComms::uploadHistoryLog(const korr::String& path)
{
    return queueTransfer(*this, XferKind::HistoryLogWrite, path);
}

RequestId KorrComms::downloadHistoryLog(const korr::String& path)
{
    return queueTransfer(*this, XferKind::HistoryLogRead, path);
}

RequestId KorrComms::uploadFile(int fileType, const korr::String& path)
{
    return queueTransfer(*this, XferKind::FileWrite, path, fileType);
}

RequestId KorrComms::downloadFile(int fileType, const korr::String& path)
{
    return queueTransfer(*this, XferKind::FileRead, path, fileType);
}

RequestId KorrComms::downloadFileRange(int fileType, const korr::String& path, std::int64_t offset,
                                       std::int64_t length)
{
    // Negative values cannot name a range: they fail the open (36).
    return queueTransfer(*this, XferKind::FileRead, path, fileType, 0, std::uint64_t(offset),
                         std::uint64_t(length));
}

RequestId KorrComms::eraseFile(int fileType)
{
    return queueTransfer(*this, XferKind::FileErase, korr::String(), fileType);
}

} // namespace vellora::comms
