/*
 * Supplies the default error text and turns messages into text records for the comms monitor. The
 * level picks the record kind, and a message with no kind or no monitor is dropped before its text
 * is converted.
 */
#include "ecu/commsapi/ICommsClient.h"

#include "core/runtime/capture/CommsCapture.h"

#include <chrono>
#include <string>

namespace vellora {

korr::String ICommsClient::errorText(EcuError code)
{
    return korr::String(korr::translate("Error 0x%0")).argHex8(code).str();
}

int ICommsClient::monitorRecordKind(CommsMsgLevel level)
{
    switch (level) {
    case CommsMsgInfo:
        return korr::qcap::TypeInfo;
    case CommsMsgWarning:
        return korr::qcap::TypeWarning;
    case CommsMsgError:
        return korr::qcap::TypeError;
    default:
        return 0;
    }
}

void ICommsClient::commsMonitorText(const korr::String& text, CommsMsgLevel level)
{
    const int kind = monitorRecordKind(level);
    if (kind == 0)
        return;
    std::shared_ptr<korr::CaptureSink> monitor = commsMonitor();
    if (!monitor)
        return;
    korr::CaptureRecordInfo info;
    // Steady-clock microseconds never run backwards, so they order the records, but they are not a
    // time of day.
    info.time = std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
    info.type = std::uint8_t(kind);
    info.dataKind = korr::qcap::KindText;
    const std::string utf8 = text.toUtf8();
    // The chunk only points into utf8, which must stay alive until write returns.
    const korr::CaptureChunk chunk{utf8.data(), std::uint32_t(utf8.size())};
    monitor->write(info, &chunk, 1);
}

} // namespace vellora
