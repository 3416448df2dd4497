// The comms monitor's filter text (typed, or read from a layout file) and the
// test of a record against its filters: any text gives at most the kept
// number of filters, none of them empty, and matching never reads past the
// record. The input: the filter text in UTF-8 up to the first zero byte, then
// the payload of one sent record.
#include "app/comms_monitor/CommsLogPanel.h"
#include "app/comms_monitor/CommsMonitorPanel.h"
#include "core/foundation/base/String.h"
#include "core/runtime/capture/CommsCapture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return 0;
    const std::uint8_t* end = data + size;
    const std::uint8_t* zero = std::find(data, end, std::uint8_t(0));
    const korr::String text = korr::String::fromUtf8(
        std::string(reinterpret_cast<const char*>(data), std::size_t(zero - data)));
    const txcore::CommsFilters filters = txcore::parseCommsFilters(text);
    if (filters.size() > txcore::kMaxCommsFilters)
        std::abort();
    for (const std::vector<std::uint16_t>& filter : filters)
        if (filter.empty())
            std::abort();

    const std::uint8_t* payload = zero == end ? end : zero + 1;
    const std::uint32_t body = std::uint32_t(end - payload);
    const std::uint32_t length = ((korr::qcap::kRecordHeadSize + body + 3) & ~3u) + 4;
    // Exactly the record: the sanitizer sees any read beyond it.
    std::vector<std::uint8_t> bytes(length, 0);
    std::memcpy(bytes.data(), &length, 4);
    bytes[4] = 1;
    std::memcpy(bytes.data() + 16, &body, 4);
    if (body)
        std::memcpy(bytes.data() + korr::qcap::kRecordHeadSize, payload, body);
    std::memcpy(bytes.data() + length - 4, &length, 4);
    korr::qcap::RecordIterator records(bytes.data(), bytes.data() + bytes.size());
    while (const std::uint8_t* p = records.next())
        (void)txcore::commsRecordPasses(korr::qcap::Record(p), filters);
    return 0;
}
