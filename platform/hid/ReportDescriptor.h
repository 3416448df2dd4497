#pragma once
// Report lengths from a HID report descriptor, as the Windows HID class driver
// gives them in its capabilities: the longest report of each kind in bytes,
// plus the report-id byte that Windows always puts first (0 when the device
// numbers no reports), or 0 when the device has no report of that kind.
#include <cstddef>
#include <cstdint>

namespace korr::platform::hid {

// No report may be longer than the kernel's HID buffer.
constexpr std::uint32_t kMaxReportBytes = 16384;

struct ReportLengths
{
    std::uint32_t input = 0;
    std::uint32_t output = 0;
    std::uint32_t feature = 0;
    bool numbered = false; // the descriptor declares report ids
};

// False for a descriptor that cannot be read: a truncated item, a report id 0,
// unbalanced push and pop, or a report longer than kMaxReportBytes.
bool parseReportDescriptor(const std::uint8_t* bytes, std::size_t size, ReportLengths& lengths);

} // namespace korr::platform::hid
