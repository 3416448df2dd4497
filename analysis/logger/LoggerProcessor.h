#pragma once
// lumo::logger::LoggerProcessor: turns the log runs a data logger (or an
// ECU's internal logging) left behind into record channels, beacons and
// status data.
//
// A log run is a sequence of flash pages read through EccPageStream. Each
// page starts with its run id (u16) and a block of 12-byte beacons closed by
// the word 0xFFFF; the rest is raw frame data for the channel-sequence
// decoder. All multi-byte fields are little-endian. Beacon types of their own:
//   8  data index: bytes 1-4 the offset within the frame at which the page's
//      frame data begin, byte 5 a sequence byte; never stored;
//   7  status block: byte 1 a skip flag, byte 2 the number of 12-byte status
//      records after the beacon block (they may continue on the next page);
//   4  a marker the processor adds when the data index's sequence byte
//      changes.
// A status record holds {record id (u16), value} entries up to an id of 0, an
// id of unknown type or a value that would not fit; each entry updates the
// pair of a value channel ("~Z:" and the record's name, or its id in hex) and
// a time channel ("~T:" and the value channel's name) of its record id.
//
// Decoding starts on the first whole frame once a data-index beacon was seen.
// A run id that changes between pages abandons the frame under way. At most
// kMaxStoredBeacons beacons of a run are stored; the rest are only counted.
//
// Messages go out on messageSignal; the processor posts its own at level
// Info. One thread, the processing thread; nothing is locked.
#include "analysis/logger/ChannelSequenceDecoder.h"
#include "analysis/logger/EccPageStream.h"
#include "analysis/logger/RecordChannel.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Rational.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace korr {
class TStream;
}

namespace lumo::logger {

class DataReader;

// One 12-byte beacon of a page: type, the date and time of day (year − 2000,
// month, day, hour, minute, second, hundredths) and a time in milliseconds.
struct Beacon
{
    static constexpr std::size_t kSize = 12;
    std::array<std::uint8_t, kSize> bytes{};

    std::uint8_t type() const { return bytes[0]; }
    std::uint32_t time() const
    {
        return std::uint32_t(bytes[8]) | std::uint32_t(bytes[9]) << 8 |
               std::uint32_t(bytes[10]) << 16 | std::uint32_t(bytes[11]) << 24;
    }
    void setTime(std::uint32_t ms)
    {
        for (unsigned i = 0; i < 4; ++i)
            bytes[8 + i] = std::uint8_t(ms >> (8 * i));
    }
    // Data-index beacons: the frame offset of the page's data (bytes 1-4) and
    // the sequence byte.
    std::uint32_t dataIndexOffset() const
    {
        return std::uint32_t(bytes[1]) | std::uint32_t(bytes[2]) << 8 |
               std::uint32_t(bytes[3]) << 16 | std::uint32_t(bytes[4]) << 24;
    }
    std::uint8_t dataIndexSequence() const { return bytes[5]; }
};

inline constexpr std::uint8_t kMarkerBeacon = 4;
inline constexpr std::uint8_t kStatusBeacon = 7;
inline constexpr std::uint8_t kDataIndexBeacon = 8;
inline constexpr std::uint16_t kEndOfBeacons = 0xFFFF;
inline constexpr std::size_t kStatusRecordSize = 12;

// The status data of one record id: its values and the times they came
// with (milliseconds, a time unit of 1/1000 s).
struct StatusChannelPair
{
    std::unique_ptr<RecordChannel> value;
    std::unique_ptr<RecordChannel> time;
    korr::RationalU64 timeUnit{1, 1000};
};

class LoggerProcessor : public korr::ECCStreamMessage
{
public:
    static constexpr std::size_t kMaxStoredBeacons = 5000;

    LoggerProcessor();
    ~LoggerProcessor() override;
    LoggerProcessor(const LoggerProcessor&) = delete;
    LoggerProcessor& operator=(const LoggerProcessor&) = delete;

    // ---- Messages and the continue callback ----
    korr::Signal2<korr::String, korr::logging::Level> messageSignal;
    // Page messages of the page reader, at level Info.
    void message(const korr::String& text) override;
    virtual void message(const korr::String& text, korr::logging::Level level);
    // Asked by every long loop; processing stops when it answers false.
    // Absent: go on.
    void setContinueCallback(std::function<bool()> callback) { continue_ = std::move(callback); }
    bool shouldContinue() const { return !continue_ || continue_(); }

    // ---- Runs ----
    // One run file: an EccPageStream over its whole length with the logger's
    // page and ECC sizes, decoded as one run and its beacons written. An
    // error of the file (it cannot be opened, page 0 fails, a data-index
    // beacon or a page is invalid) ends this run alone: it is posted at level
    // Error and the result is false; what was decoded before it is kept,
    // its last frame abandoned, so that the next run file follows on.
    bool processRunFile(const korr::String& path);
    // A run of `length` raw bytes (0: the rest of the source) from the
    // source's position: the run state is started, the run decoded and its
    // beacons written. Errors are exceptions.
    bool processLogRun(korr::TStream& source, std::uint64_t length);
    // Decodes one run, page by page in the stream's page size (which need
    // not be pageSize()): true when it ran to its end; false without a decoder
    // ("Record sequence decoder was not created.") or when the continue
    // callback stopped it. A page that cannot be read throws korr::Exception
    // "Unrecoverable ECC error"; invalid data-index beacons and short pages
    // throw korr::Exception too.
    virtual bool processRun(EccPageStream& stream);
    // Writes the beacons of the run just decoded; the store output does it.
    virtual void writeRunBeacons() {}

    // ---- Tick and time conversions ----
    // n × the decoder's ticks per cycle (n without a decoder).
    std::int64_t scaled(std::int64_t cycles) const;
    // Ticks as milliseconds: ticks × the tick period × 1000.
    std::int64_t ms(std::int64_t ticks) const;
    // Milliseconds as whole ticks: ms / 1000 / the tick period, truncated.
    std::int64_t ticksFromMs(std::int64_t milliseconds) const;

    // ---- State ----
    const korr::RationalU64& tickPeriod() const { return tickPeriod_; }
    // Seconds per tick; a zero period throws korr::Exception.
    void setTickPeriod(korr::RationalU64 period);
    // The flash geometry the runs are read with (from the logger info):
    // data bytes per page and the ECC bytes after them (0: unchecked).
    std::uint32_t pageSize() const { return pageSize_; }
    std::uint32_t eccSize() const { return eccSize_; }
    void setPageGeometry(std::uint32_t pageSize, std::uint32_t eccSize)
    {
        pageSize_ = pageSize;
        eccSize_ = eccSize;
    }
    RecordChannelMap& recordChannels() { return recordChannels_; }
    ChannelSequenceDecoder* decoder() const { return decoder_.get(); }
    void setDecoder(std::unique_ptr<ChannelSequenceDecoder> decoder)
    {
        decoder_ = std::move(decoder);
    }
    std::vector<RecordChannel*>& outputChannels() { return outputChannels_; }
    const std::map<std::uint16_t, StatusChannelPair>& statusPairs() const { return statusPairs_; }
    std::uint32_t totalCycles() const { return totalCycles_; }
    void setTotalCycles(std::uint32_t cycles) { totalCycles_ = cycles; }

    // The beacons stored in the run (at most kMaxStoredBeacons) and all it
    // counted.
    const std::vector<Beacon>& runBeacons() const { return runBeacons_; }
    std::uint64_t beaconsSeen() const { return beaconsSeen_; }
    std::int64_t runTimeBase() const { return runTimeBase_; }

private:
    void startRun();
    void endFailedRun();
    void processPage(const std::uint8_t* page, std::size_t size);
    void readStatusRecords(DataReader& page);
    void readStatusRecord(const std::uint8_t* record);
    StatusChannelPair& statusPair(std::uint16_t recordId);
    void storeBeacon(const Beacon& beacon);
    void skipPartialStartFrame(DataReader& page);
    std::uint32_t cycleCount() const;

    std::function<bool()> continue_;
    korr::RationalU64 tickPeriod_{1, 1};
    std::uint32_t pageSize_ = 2048;
    std::uint32_t eccSize_ = 0;
    RecordChannelMap recordChannels_;
    std::unique_ptr<ChannelSequenceDecoder> decoder_;
    std::vector<RecordChannel*> outputChannels_;
    std::map<std::uint16_t, StatusChannelPair> statusPairs_;
    std::uint32_t totalCycles_ = 0;

    // Run state. `decoding_`: between the decoder's reset and the end of the
    // run.
    bool decoding_ = false;
    std::int64_t runTimeBase_ = 0;
    std::optional<std::uint16_t> lastRunId_;
    std::vector<Beacon> runBeacons_;
    std::uint64_t beaconsSeen_ = 0;
    std::optional<Beacon> statusBeacon_;
    std::uint32_t statusRecordsOwed_ = 0;
    std::optional<Beacon> dataIndex_;
    bool partialFrameDone_ = false;
    std::uint32_t pageStartCycle_ = 0;
    std::uint32_t pageStartTick_ = 0;
};

} // namespace lumo::logger
