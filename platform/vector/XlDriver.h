#pragma once
// Stands in for Vector's XL driver library, which has no Linux build: the
// start-up probe finds no library, the driver is never open, and no Vector
// channel is listed. The calls the CAN port makes are gathered in a table in
// the library's own terms (status codes, channel masks, port handles) so
// that tests can stand in a driver; installing one runs the probe on it.
#include <cstdint>
#include <string>
#include <vector>

namespace korr::platform::vector {

using XlStatus = std::int16_t;
constexpr XlStatus XL_SUCCESS = 0;
constexpr XlStatus XL_ERR_QUEUE_IS_EMPTY = 10;
constexpr XlStatus XL_ERR_QUEUE_IS_FULL = 11;
constexpr XlStatus XL_ERR_WRONG_PARAMETER = 101;
constexpr XlStatus XL_ERR_INVALID_ACCESS = 112; // the channel belongs to another application
constexpr XlStatus XL_ERR_INVALID_PORT = 118;
constexpr XlStatus XL_ERR_HW_NOT_PRESENT = 129;

constexpr std::uint32_t XL_CAN_EXT_MSG_ID = 0x80000000u;
constexpr std::uint16_t XL_CAN_MSG_FLAG_REMOTE_FRAME = 0x10;

struct XlChannel
{
    std::string name;
    std::uint64_t channelMask = 0;
    std::uint32_t channelIndex = 0;
    bool isVirtual = false;
};

struct XlFrame
{
    std::uint32_t id = 0; // XL_CAN_EXT_MSG_ID marks an extended identifier
    std::uint16_t flags = 0;
    std::uint16_t dlc = 0;
    std::uint8_t data[8] = {};
    std::uint64_t timeNs = 0;
};

struct XlDriverFunctions
{
    XlStatus (*openDriver)();
    XlStatus (*closeDriver)();
    XlStatus (*getDriverConfig)(std::vector<XlChannel>* channels);
    // Asks for the channels of accessMask; permissionMask tells which of
    // them may be initialised (others are held by another application).
    XlStatus (*openPort)(std::int64_t* port, std::uint64_t accessMask,
                         std::uint64_t* permissionMask);
    XlStatus (*closePort)(std::int64_t port);
    XlStatus (*setBitrate)(std::int64_t port, std::uint64_t mask, unsigned long bitrate);
    XlStatus (*setSilent)(std::int64_t port, std::uint64_t mask, bool silent);
    XlStatus (*activateChannel)(std::int64_t port, std::uint64_t mask);
    XlStatus (*deactivateChannel)(std::int64_t port, std::uint64_t mask);
    XlStatus (*transmit)(std::int64_t port, std::uint64_t mask, const XlFrame* frame);
    // One frame, waiting up to timeoutMs; XL_ERR_QUEUE_IS_EMPTY when none came.
    XlStatus (*receive)(std::int64_t port, XlFrame* frame, unsigned timeoutMs);
    XlStatus (*flushReceiveQueue)(std::int64_t port);
    XlStatus (*flushTransmitQueue)(std::int64_t port, std::uint64_t mask);
};

// The driver's table while the probe found it open, else null.
const XlDriverFunctions* xlDriver();
bool xlDriverOpen();

// Installs a table (tests) for its life and probes it: openDriver is called,
// and the driver counts as open only when it answers XL_SUCCESS. A driver
// that the table before opened is closed first; null leaves no driver. When
// the guard ends its driver (if open) is closed and the table before is
// installed and probed again. Not owned.
class XlDriverScope
{
public:
    explicit XlDriverScope(const XlDriverFunctions* table);
    ~XlDriverScope();
    XlDriverScope(const XlDriverScope&) = delete;
    XlDriverScope& operator=(const XlDriverScope&) = delete;

private:
    const XlDriverFunctions* previous_;
};

} // namespace korr::platform::vector
