#pragma once
// vellora::XcpWrite: one pending memory write, moved from the GUI thread's
// write cache to the worker's write queue inside an XcpCommand; its
// completion runs on the GUI thread with the write's result. Plain value.
#include "ecu/xcp/XcpRequest.h"
#include "ecu/xcp/XcpSettings.h"

#include <cstdint>
#include <vector>

namespace vellora {

struct XcpWrite
{
    XcpAddressRange range;
    std::vector<std::uint8_t> data; // range.size bytes
    XcpCompletion completion;
};

} // namespace vellora
