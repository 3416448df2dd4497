// The co-processor log container read from arbitrary bytes, once as they are
// and once with the signature written over their first 16 bytes so that the
// offsets behind it are reached. A refused container leaves every field
// empty; an accepted one carries no more payload and records than the
// bytes offered.
#include "analysis/logger/EthernetEcuLogHeader.h"
#include "core/foundation/streams/Stream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(const std::uint8_t* data, std::size_t size)
{
    lumo::EthernetEcuLogHeader header;
    korr::TConstMemRefStream stream(data, static_cast<std::uint32_t>(size));
    const int code = header.read(stream);
    if (code != 0) {
        if (code != lumo::EthernetEcuLogHeader::kBadContainer || !header.entries.empty() ||
            !header.records.empty() || !header.payload.empty() || header.word != 0)
            std::abort();
        return;
    }
    // Value lists are sized by their counts even without a value section:
    // at most 255 lists of 255.
    std::size_t values = 0;
    for (const auto& entry : header.entries)
        values += entry.values.size();
    if (header.payload.size() > size || header.records.size() * 4 > size || values > 255 * 255)
        std::abort();

    lumo::CoproEcuLogContainer container;
    korr::TConstMemRefStream again(data, static_cast<std::uint32_t>(size));
    if (container.decompressSetup(again) != header.payload ||
        container.scheduleEntries().size() != header.records.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    check(data, size);
    if (size >= 16) {
        std::vector<std::uint8_t> signed_(data, data + size);
        std::memcpy(signed_.data(), "COPRO ELOG 00V00", 16);
        check(signed_.data(), signed_.size());
    }
    return 0;
}
