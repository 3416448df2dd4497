#pragma once
// vellora::XcpEvent: what the XCP worker reports to the GUI thread, one
// alternative per kind; the variant's index is the event number:
//  1 message, 2 failure, 3 completion, 4 memory request result,
//  6 identity, 7 progress, 8 connection parameters, 9 rebuild of the polled
//  ranges, 10 live data, 11 slave status, 12 connection state.
// 0, 5 and 13 are never filled. Events that belong to no request carry the
// transaction id 0. Plain values, moved through XcpAsync's event queue.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/xcp/XcpConnectionParameters.h"
#include "ecu/xcp/XcpRequest.h"
#include "ecu/xcp/XcpSettings.h"

#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

namespace vellora {

// The state of the master's link to the slave (the connection-state event).
enum class XcpLinkState : std::uint32_t
{
    Disconnected = 0,
    Disconnecting = 1,
    Connecting = 2,
    Connected = 3,
};

namespace xcpevent {

struct Message
{
    XcpTransactionId id = 0;
    CommsMsgLevel level = CommsMsgInfo;
    korr::String text;
};

struct Failure
{
    XcpTransactionId id = 0;
    EcuError code = 0;
};

struct Completion
{
    XcpTransactionId id = 0;
    EcuError code = 0;
    XcpCompletion function;
};

struct MemoryResult
{
    XcpTransactionId id = 0;
    // 2 read, 3 write (the comms layer's raw-command kinds).
    int kind = 2;
    XcpAddressRange range;
    std::vector<std::uint8_t> bytes;
};

struct Unused
{};

struct Identity
{
    EcuIdentity identity;
};

struct Progress
{
    XcpTransactionId id = 0;
    double fraction = 0.0;
};

struct ConnectionParameters
{
    XcpConnectionParameters parameters;
};

struct RebuildRanges
{};

struct LiveData
{
    XcpTransactionId id = 0;
    XcpAddressRange range;
    std::vector<std::uint8_t> bytes;
    std::uint64_t replyTimeUs = 0;
};

struct SlaveStatus
{
    std::uint8_t status = 0;
    std::uint8_t resourceProtection = 0;
    std::uint8_t state = 0;
    std::uint16_t configurationId = 0;
};

struct ConnectionState
{
    XcpLinkState linkState = XcpLinkState::Disconnected;
    bool degraded = false;
};

} // namespace xcpevent

struct XcpEvent
{
    using Value =
        std::variant<std::monostate, xcpevent::Message, xcpevent::Failure, xcpevent::Completion,
                     xcpevent::MemoryResult, xcpevent::Unused, xcpevent::Identity,
                     xcpevent::Progress, xcpevent::ConnectionParameters, xcpevent::RebuildRanges,
                     xcpevent::LiveData, xcpevent::SlaveStatus, xcpevent::ConnectionState>;

    XcpEvent() = default;
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, XcpEvent>) XcpEvent(T alternative)
        : value(std::move(alternative))
    {}

    // The event number (the variant's index).
    std::size_t kind() const { return value.index(); }
    template <class T>
    const T* get() const
    {
        return std::get_if<T>(&value);
    }

    Value value;
};

} // namespace vellora
