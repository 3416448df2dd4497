#include "ecu/xcp/XcpMonitorTrace.h"

#include "core/runtime/capture/CommsCapture.h"
#include "core/runtime/time/DateTime.h"

#include <string>

namespace vellora {

namespace {
constexpr std::int64_t kDayUs = 86400LL * 1000000LL;

// The local clock's lead over UTC in microseconds (0 when the local time
// cannot be had).
std::int64_t localOffsetUs()
{
    try {
        const korr::DateTime utc = korr::utcNow();
        const korr::DateTime local = korr::localNow();
        const std::int64_t seconds =
            (local.day - utc.day) * 86400 + (local.timeOfDay - utc.timeOfDay) / 1000000000LL;
        // Zones differ by whole minutes; the two readings may straddle a
        // second.
        return (seconds + (seconds >= 0 ? 30 : -30)) / 60 * 60 * 1000000LL;
    } catch (const std::exception&) {
        return 0;
    }
}
} // namespace

XcpMonitorTrace::XcpMonitorTrace(std::shared_ptr<korr::CaptureSink> monitor)
    : monitor_(std::move(monitor))
{}

std::uint64_t XcpMonitorTrace::localTimeOfDayUs()
{
    const korr::DateTime now = korr::utcNowPrecise();
    std::int64_t us = now.timeOfDay / 1000 + localOffsetUs();
    us %= kDayUs;
    if (us < 0)
        us += kDayUs;
    return std::uint64_t(us);
}

korr::String XcpMonitorTrace::statusText(const char* pattern, const xcpevent::SlaveStatus& status)
{
    return korr::String(pattern)
        .arg(unsigned(status.status), 2, 16, '0')
        .arg(unsigned(status.resourceProtection), 2, 16, '0')
        .arg(unsigned(status.state), 2, 16, '0')
        .arg(unsigned(status.configurationId), 4, 16, '0')
        .str();
}

void XcpMonitorTrace::write(korr::qcap::RecordType kind, const korr::String& text)
{
    if (!monitor_)
        return;
    korr::CaptureRecordInfo info;
    info.time = localTimeOfDayUs();
    info.type = std::uint8_t(kind);
    info.dataKind = korr::qcap::KindText;
    const std::string utf8 = text.toUtf8();
    const korr::CaptureChunk chunk{utf8.data(), std::uint32_t(utf8.size())};
    monitor_->write(info, &chunk, 1);
}

void XcpMonitorTrace::onEvent(const XcpEvent& event)
{
    if (const auto* e = event.get<xcpevent::Message>()) {
        switch (e->level) {
        case CommsMsgInfo:
            write(korr::qcap::TypeInfo, e->text);
            break;
        case CommsMsgWarning:
            write(korr::qcap::TypeWarning, e->text);
            break;
        case CommsMsgError:
            write(korr::qcap::TypeError, e->text);
            break;
        default:
            break;
        }
    } else if (const auto* f = event.get<xcpevent::Failure>()) {
        write(korr::qcap::TypeError,
              korr::String(korr::translate("Error 0x%0")).argHex8(f->code).str());
    } else if (const auto* s = event.get<xcpevent::SlaveStatus>()) {
        write(korr::qcap::TypeInfo, statusText("XCP Status: %0 %1 %2 %3", *s));
    } else if (const auto* c = event.get<xcpevent::ConnectionState>()) {
        if (c->degraded)
            return;
        static const char* const kTexts[] = {"XCP: Disconnected", "XCP: Disconnecting",
                                             "XCP: Connecting", "XCP: Connected"};
        const auto state = std::uint32_t(c->linkState);
        if (state < 4)
            write(korr::qcap::TypeInfo, korr::String(kTexts[state]));
    }
}

} // namespace vellora
