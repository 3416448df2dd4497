#pragma once
// vellora::XcpMonitorTrace: the XCP worker's events as text entries of the
// comms monitor, written on the worker thread as each event is posted. The
// time stamp is the local time of day in microseconds since midnight.
// Entries (kind 3 information, 4 warning, 5 error):
//  - message: level 0 kind 3, level 2 kind 4, level 3 kind 5, level 1 none;
//  - failure: kind 5, "Error 0x" and the code in 8 hexadecimal digits;
//  - slave status: kind 3, "XCP Status: %0 %1 %2 %3";
//  - connection state (not degraded): kind 3, "XCP: Disconnected",
//    "XCP: Disconnecting", "XCP: Connecting" or "XCP: Connected".
// Other events write nothing. Any thread (the monitor takes its own lock).
#include "core/foundation/base/String.h"
#include "core/ports/CaptureSink.h"
#include "core/runtime/capture/CommsCapture.h"
#include "ecu/xcp/XcpMasterCore.h"

#include <cstdint>
#include <memory>

namespace vellora {

class XcpMonitorTrace : public XcpTraceSink
{
public:
    explicit XcpMonitorTrace(std::shared_ptr<korr::CaptureSink> monitor);

    void onEvent(const XcpEvent& event) override;

    // The pattern filled with the status byte, the protection byte and the
    // state number as two and the configuration id as four hexadecimal
    // digits, zero-filled.
    static korr::String statusText(const char* pattern, const xcpevent::SlaveStatus& status);
    // Microseconds since local midnight.
    static std::uint64_t localTimeOfDayUs();

private:
    void write(korr::qcap::RecordType kind, const korr::String& text);

    std::shared_ptr<korr::CaptureSink> monitor_;
};

} // namespace vellora
