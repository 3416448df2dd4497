#pragma once
// vellora::LogChannelFileData: what the log processor keeps per channel of a
// decoded log: the channel's numbers, its decode buffer with a read cursor,
// its disk-buffered samples and its sample intervals. The log processor
// keeps kChannelSlots of them. vellora::ProcessLogAborted ("Aborted") is
// thrown when processing a log is stopped.
//
// One thread (the log decoder).
#include "core/foundation/base/Exception.h"
#include "ecu/logfiles/DiskBufferedChannel.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vellora {

class ProcessLogAborted : public korr::Exception
{
public:
    ProcessLogAborted() : korr::Exception(korr::translate("Aborted")) {}
};

class LogChannelFileData
{
public:
    static constexpr std::size_t kChannelSlots = 45;

    LogChannelFileData() = default;

    // n bytes; the cursor at the start (none for 0).
    void resizeDecodeBuffer(std::size_t n);
    // Copies recordSize bytes at the cursor and advances it; false when the
    // buffer holds fewer.
    bool readRecord(std::uint8_t* out);
    std::size_t bytesRead() const { return hasCursor_ ? cursor_ : 0; }
    // Shrinks the buffer to the bytes read when the cursor lies before its end.
    void trimToRead();
    // Record count times the interval (the fallback when 0), divided by 1000.
    std::uint64_t duration() const;

    std::uint16_t channel = 0;
    std::uint16_t word2 = 0;
    std::uint8_t flags = 1;
    std::uint32_t recordSize = 2;
    std::vector<std::uint8_t> decodeBuffer;
    std::vector<std::uint8_t> secondBuffer;
    DiskBufferedChannel samples;
    std::uint64_t interval = 0;
    std::uint64_t fallbackInterval = 0;
    std::uint32_t word3 = 0;
    std::int32_t index = -1;
    bool flag2 = true;
    std::array<std::uint32_t, 5> words{};
    // Records are counted from the decode buffer while decoding from it.
    bool decodingFromBuffer = false;

private:
    std::size_t cursor_ = 0;
    bool hasCursor_ = false;
};

} // namespace vellora
