#pragma once
// A seeded generator of PC logs (".qlo") for tests and benchmarks, and
// damaged copies of what it writes.
//
// A generated log has channels of every kind the readers take, in turn:
// offset widths 0, 1, 2, 3, 4 and 8 (and the automatic width), the twelve
// value type codes (3- and 8-byte values among them), millisecond, 10 ms,
// 1 µs and 3 µs ticks (the fixed-rate 1 µs channel and the 3 µs one take the
// version 2 form), ticks with jitter, gaps over 65.535 s and ticks going
// back; then markers, "ecu_info", "notes" and "meta_notes". On request the
// last channel is left unclosed: the log is copied as it stands before that
// channel is closed, as a logger cut off in the middle leaves it.
//
// The same options give the same samples on every run: a channel's samples
// come from its own seed, so they can be walked again (QloSampleSource)
// without holding them, which the large benchmark logs need.
#include "analysis/logs/QloFormat.h"
#include "analysis/logs/QloStreamWriter.h"
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumo::test {

struct QloGeneratorOptions
{
    std::uint32_t seed = 1;
    std::size_t channels = 14;
    // Per channel (the unclosed one included).
    std::uint64_t samples = 400;
    // The last channel stays open when the log is copied.
    bool unclosedChannel = true;
    // Markers, "ecu_info", "notes" and "meta_notes".
    bool extras = true;
};

struct QloGeneratedChannel
{
    // As handed to the writer; after writeQlo, as the writer resolved it
    // (reduced time base, automatic width replaced).
    QloChannelFormat format;
    // The entries' name without extension (after writeQlo).
    std::string id;
    std::uint64_t samples = 0;
    std::uint64_t seed = 0;
    std::uint64_t firstTick = 0;
    std::uint64_t period = 1;   // ticks between samples before jitter
    std::uint64_t gapTicks = 0; // a gap of over 65.535 s
    korr::String sourceName;    // of the description
    bool closed = true;
};

struct QloGeneratedLog
{
    std::vector<QloGeneratedChannel> channels;
    std::vector<QloMarker> markers;
    korr::String ecuType;
    korr::String ecuVersion;
    korr::String notes;     // the text form of log notes
    korr::String metaNotes; // XML text
    bool extras = false;
};

// The log the options describe (nothing written yet).
QloGeneratedLog generateQlo(const QloGeneratorOptions& options);

// Writes the log to `path` (through a temporary file beside it, moved over
// the path) and completes the channels' ids and formats; false when a file
// cannot be written.
bool writeQlo(QloGeneratedLog& log, const korr::String& path);

// The samples of a channel in the order written: the tick handed to the
// writer and the value, whose low data-size bytes (little-endian) are the
// sample's.
class QloSampleSource
{
public:
    explicit QloSampleSource(const QloGeneratedChannel& channel);
    // False after the last sample.
    bool next(std::uint64_t& tick, std::uint64_t& value);
    std::uint64_t index() const { return index_; }

private:
    const QloGeneratedChannel* channel_;
    std::uint64_t state_;
    std::uint64_t tick_;
    std::uint64_t index_ = 0;
};

// What a reader of the written file gets of a channel: the samples' ticks
// as the file gives them (offsets from their block's tick; a sample earlier
// than its block's tick reads at the block's tick; fixed rate: sample n at
// tick n) and their values cut to the data size. An unclosed channel loses
// its last block.
struct QloReadableSamples
{
    std::vector<std::uint64_t> ticks;
    std::vector<std::uint64_t> values;
    std::size_t blocks = 0; // position records the reader sees
};
QloReadableSamples readableSamples(const QloGeneratedChannel& channel);

// The damages of a copy.
enum class QloDamage
{
    FileMagic,      // the compound file's signature: the file does not open
    ChannelMagic,   // the channel's header magic: the channel is skipped
    BrokenChain,    // the channel's data entry: its second block links back
                    // to its first, so only the first two blocks read
    UnequalLengths, // the directory's and the channel data entry's three
                    // lengths all differ, the second right: reads as before
    ValueCode5,     // the channel's value type code and data size become 5
};

// Copies the file `source`, which writeQlo wrote from `log`, to `target`
// with one damage to channel `channel` (BrokenChain: the first channel from
// `channel` on whose data entry has at least three blocks); the damaged
// channel's index, or -1 when the file does not have what the damage needs.
int writeDamagedQlo(const QloGeneratedLog& log, const korr::String& source,
                    const korr::String& target, QloDamage damage, std::size_t channel = 0);

} // namespace lumo::test
