// The engine operations that queue block transfers.
#include "ecu/comms/BlockXferRequest.h"
#include "ecu/comms/KorrComms.h"

namespace vellora::comms {
namespace {

RequestId queueTransfer(KorrComms& engine, int kind, const korr::String& path, int fileType = -1,
                        int flags = 0, std::uint64_t offset = 0, std::uint64_t length = 0)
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
    return queueTransfer(*this, 0, path);
}

RequestId KorrComms::uploadFirmwareParts(const korr::String& path, int selection)
{
    return uploadFirmware(path, selection);
}

RequestId KorrComms::programFirmware(const korr::String& path)
{
    return queueTransfer(*this, 6, path);
}

RequestId KorrComms::downloadEcuLog(const korr::String& path, bool erase)
{
    return queueTransfer(*this, 1, path, -1, erase ? 1 : 0);
}

RequestId KorrComms::eraseEcuLog()
{
    return queueTransfer(*this, 7, korr::String(), -1, 1);
}

RequestId KorrComms::downloadBootloaderCode(const korr::String& path)
{
    return queueTransfer(*this, 2, path);
}

RequestId KorrComms::downloadApplicationCode(const korr::String& path)
{
    return queueTransfer(*this, 3, path);
}

RequestId KorrComms::downloadBootloaderImage(const korr::String& path)
{
    return queueTransfer(*this, 4, path);
}

RequestId KorrComms::downloadApplicationImage(const korr::String& path)
{
    return queueTransfer(*this, 5, path);
}

RequestId KorrComms::uploadHistoryLog(const korr::String& path)
{
    return queueTransfer(*this, 9, path);
}

RequestId KorrComms::downloadHistoryLog(const korr::String& path)
{
    return queueTransfer(*this, 8, path);
}

RequestId KorrComms::uploadFile(int fileType, const korr::String& path)
{
    return queueTransfer(*this, 10, path, fileType);
}

RequestId KorrComms::downloadFile(int fileType, const korr::String& path)
{
    return queueTransfer(*this, 11, path, fileType);
}

RequestId KorrComms::downloadFileRange(int fileType, const korr::String& path, std::int64_t offset,
                                       std::int64_t length)
{
    // Negative values cannot name a range: they fail the open (36).
    return queueTransfer(*this, 11, path, fileType, 0, std::uint64_t(offset),
                         std::uint64_t(length));
}

RequestId KorrComms::eraseFile(int fileType)
{
    return queueTransfer(*this, 12, korr::String(), fileType);
}

} // namespace vellora::comms
