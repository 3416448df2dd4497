#pragma once
// vellora::LogChannelFileData: what the log processor keeps per channel of a
// decoded log: the channel's code, rate byte and sample size, its raw
// samples (with a read cursor), its resampled and disk-buffered samples, its
// sample periods and its object in the ECU definition. The log processor
// keeps one per channel; the type-6 layout has kChannelSlots channel
// positions. vellora::ProcessLogAborted ("Aborted") is
// thrown when processing a log is stopped.
//
// One thread (the log decoder).
#include "core/foundation/base/Exception.h"
#include "ecu/logfiles/DiskBufferedChannel.h"
#include "ecu/memory/EcuComCode.h"

#include <cstdint>
#include <cstring>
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
    // Writes n bytes at rawWritten and advances it, growing the buffer when
    // it is full.
    void appendRaw(const std::uint8_t* data, std::size_t n)
    {
        if (decodeBuffer.size() - rawWritten < n)
            growRaw(n);
        std::memcpy(decodeBuffer.data() + rawWritten, data, n);
        rawWritten += n;
    }
    // Sizes the buffer to the bytes written and releases the rest.
    void trimRaw();
    // Record count times the interval (the fallback when 0), divided by 1000.
    std::uint64_t duration() const;

    // ---- The channel as its log file describes it ----
    // The channel code of the file's channel table.
    std::uint16_t channel = 0;
    // The entry's second byte, which the processor keeps and does not
    // interpret.
    std::uint16_t spare = 0;
    // The entry's rate byte (1 for a record the processor adds itself).
    std::uint8_t rateByte = 1;
    // Bytes of one sample (the size of the channel code's address record).
    std::uint32_t recordSize = 2;
    // The address-and-size record of the channel code.
    EcuComCode comCode;

    // ---- Samples ----
    // The raw samples as the frames gave them: while the frames are read
    // the buffer is filled up to rawWritten (appendRaw) and then trimmed to
    // it; also read through the cursor.
    std::vector<std::uint8_t> decodeBuffer;
    std::size_t rawWritten = 0;
    // The samples at the channel's standard period.
    std::vector<std::uint8_t> resampled;
    // The sink of logs that are not held in memory.
    DiskBufferedChannel samples;
    // The sample period in microseconds when the log gives one (0 = none).
    std::uint64_t interval = 0;
    // The standard period's rate code (0 = 1 kHz ... 9 = 1 Hz).
    std::uint8_t rateCode = 0;
    // A second period: the first channel of a multiplexed log holds its rate
    // byte times the log rate here.
    std::uint64_t fallbackInterval = 0;

    // ---- The channel in the ECU definition ----
    // The index of the channel's data object in the definition's list of
    // data objects, -1 for none.
    std::int32_t index = -1;
    // How many earlier channels carry the same object (the same code when
    // there is none).
    std::uint32_t duplicate = 0;
    // Records are counted from the decode buffer while decoding from it.
    bool decodingFromBuffer = false;

private:
    void growRaw(std::size_t n);

    std::size_t cursor_ = 0;
    bool hasCursor_ = false;
};

} // namespace vellora
