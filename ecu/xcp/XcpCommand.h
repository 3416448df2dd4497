#pragma once
// vellora::XcpCommand: one piece of work the GUI thread hands to the XCP
// worker; the variant's index is the command number:
//  1 a write for the write queue, 2 a request (appended to the request
//  list), 3 cancel the request with a transaction id, 4 the ranges the data
//  listener polls, 5 new settings, 6 the measurement rate.
// Moved through XcpAsync's command queue.
#include "ecu/xcp/XcpRequest.h"
#include "ecu/xcp/XcpSettings.h"
#include "ecu/xcp/XcpWrite.h"

#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

namespace vellora {

namespace xcpcommand {

struct Cancel
{
    XcpTransactionId id = 0;
};

struct DataRanges
{
    std::vector<XcpPolledRange> ranges;
};

struct MeasurementRate
{
    double rate = 10.0;
};

} // namespace xcpcommand

struct XcpCommand
{
    using Value = std::variant<std::monostate, XcpWrite, std::unique_ptr<XcpRequest>,
                               xcpcommand::Cancel, xcpcommand::DataRanges,
                               std::unique_ptr<XcpSettings>, xcpcommand::MeasurementRate>;

    XcpCommand() = default;
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, XcpCommand>) XcpCommand(T alternative)
        : value(std::move(alternative))
    {}

    std::size_t kind() const { return value.index(); }

    Value value;
};

} // namespace vellora
