#pragma once
// What a log downloaded from an Ethernet ECU brings besides its flash pages:
// the ECU's logging setup as compressed store bytes, the tick period of its
// logging clock, and the channels of its compact schedule, a rate code and a
// record id each, in schedule order. The Ethernet ECU log processor holds one
// container and takes its setup and schedule from it; the reader of the
// container format implements this interface.
#include "analysis/logger/ChannelSequenceDecoder.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Rational.h"

#include <cstdint>
#include <vector>

namespace korr {
class TStream;
}

namespace Zephrin5 {
class Session;
}

namespace lumo::logger {

class IEthernetEcuLogContainer
{
public:
    virtual ~IEthernetEcuLogContainer() = default;

    // The store bytes of the setup, decompressed from the compressed bytes
    // the stream holds from its position. Throws korr::Exception for bytes it
    // cannot decompress.
    virtual std::vector<std::uint8_t> decompressSetup(korr::TStream& compressed) = 0;
    // Seconds per tick of the ECU's logging clock.
    virtual korr::RationalS64 tickPeriod() const = 0;
    // The compact schedule's channels in order.
    virtual std::vector<CompactScheduleEntry> scheduleEntries() const = 0;
};

// The tick period of the container, refused (korr::Exception, checkTickPeriod)
// unless it is a positive time of at least a nanosecond.
korr::RationalS64 checkedTickPeriod(const IEthernetEcuLogContainer& container);

// Decompresses the setup bytes through the container, writes the store to
// `storePath` (under a temporary name, renamed over the path once complete)
// and opens the session on that file. Setup bytes beyond 4 GiB are refused
// ("Compressed setup too large (%0 bytes)."). A result of the session other than 0
// throws korr::Exception "Failed to open decompressed zephrin file (%0)" (%0
// = the code in decimal).
void openDecompressedSetup(IEthernetEcuLogContainer& container, const void* data,
                           std::uint64_t size, const korr::String& storePath,
                           Zephrin5::Session& session);

} // namespace lumo::logger
