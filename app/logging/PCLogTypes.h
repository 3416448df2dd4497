#pragma once
// The records of PC logging and the names its callers know the PC log
// writer by: the writer of a ".qlo" (PCLogWriter), of one of its streams
// (PCLogStreamWriter) and a stream's format (PCLogStreamHeader); a queued
// sample, a channel-table entry, a marker, the status snapshot; and the
// per-stream state of the worker (PCLoggingChannelState, alias
// PCLogStreamRecord). Plain values.
#include "analysis/logs/QloFileWriter.h"
#include "analysis/logs/QloFormat.h"
#include "analysis/logs/QloStreamWriter.h"
#include "analysis/logs/RateHistogram.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <cstring>

namespace txcore {

using PCLogWriter = lumo::QloFileWriter;
using PCLogStreamWriter = lumo::QloStreamWriter;
using PCLogStreamHeader = lumo::QloChannelFormat;
using PCLogMarker = lumo::QloMarker;
using lumo::RateHistogram;

// How PC logging names a channel: address, size and the third word (the
// registry uses its low 16 bits as the page), compared as three unsigned
// words, address first.
struct PCLogChannelKey
{
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    std::uint32_t page = 0;

    bool operator==(const PCLogChannelKey&) const = default;
    bool operator<(const PCLogChannelKey& o) const
    {
        if (address != o.address)
            return address < o.address;
        if (size != o.size)
            return size < o.size;
        return page < o.page;
    }
};

// A raw ECU value of at most 8 bytes, least significant byte first.
struct PCLogRaw
{
    std::uint64_t value = 0;
    std::uint8_t length = 0;

    // The first min(size, 8) bytes as they came.
    static PCLogRaw fromBytes(const std::uint8_t* bytes, std::uint32_t size)
    {
        PCLogRaw raw;
        raw.length = static_cast<std::uint8_t>(size < 8 ? size : 8);
        if (!bytes)
            return raw;
        // Whole-width loads into a register: a copy of fewer bytes into the
        // word, read back at once as a whole, would stall on every sample.
        switch (raw.length) {
        case 1:
            raw.value = bytes[0];
            break;
        case 2: {
            std::uint16_t v;
            std::memcpy(&v, bytes, 2);
            raw.value = v;
            break;
        }
        case 4: {
            std::uint32_t v;
            std::memcpy(&v, bytes, 4);
            raw.value = v;
            break;
        }
        case 8:
            std::memcpy(&raw.value, bytes, 8);
            break;
        default: {
            std::uint8_t word[8] = {};
            std::memcpy(word, bytes, raw.length);
            std::uint64_t v;
            std::memcpy(&v, word, 8);
            raw.value = v;
            break;
        }
        }
        return raw;
    }
    // Reversed within its width for lengths 2, 3, 4 and 8; lengths 0 and 1
    // stay; any other length has no defined order and becomes value 0,
    // length 0.
    PCLogRaw byteSwapped() const;
};

struct PCLogSample
{
    std::uint64_t time = 0; // ms since the log's first sample
    PCLogRaw raw;
};

struct PCLogChannelEntry
{
    PCLogChannelKey key;
    // The ECU object's type code (bit 7 signed, bit 6 floating, low 4 bits
    // the size); 0: the sample's byte count.
    std::uint32_t typeCode = 0;
    // The channel element's XML, written into the stream's header.
    korr::String description;
};

struct PCLogStatus
{
    std::uint32_t queueLength = 0;
    std::uint64_t lastSampleTime = 0; // µs
};

// One per stream that produced samples, sorted by key in the worker.
struct PCLoggingChannelState
{
    PCLoggingChannelState(const PCLogChannelKey& k, PCLogStreamWriter* w) : key(k), writer(w) {}

    PCLogChannelKey key;
    PCLogStreamWriter* writer = nullptr; // owned by the file writer
    std::uint64_t lastTime = 0;
    RateHistogram histogram;
    korr::String name;
};
using PCLogStreamRecord = PCLoggingChannelState;

} // namespace txcore
