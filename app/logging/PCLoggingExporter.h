#pragma once
// PC log (".qlo") to STF conversion: the settings (one entry per source
// stream with a rate code proposed from its sample intervals) and the
// conversion, which resamples every stream at its rate into the data items
// of a zephrin5 store and carries over the outputs with their conversions,
// the ECU identity, the markers and the notes.
//
// Rate codes 0 to 9 are the periods 1, 2, 5, 10, 20, 50, 100, 200, 500 and
// 1000 ms. A code outside them fails the conversion before anything is
// written. Every call that builds the store is checked: a refused item or
// value ends the conversion (korr::Exception with the library's text) before
// the save, as does a stream of an unhandled element size. A log whose
// length at its rate would give more ticks than the limit is refused
// instead of being converted for ever.
//
// convert() runs on the export worker; progress() may be read and cancel()
// called from any thread.
#include "core/foundation/base/String.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumo {
class QloFileReader;
} // namespace lumo

namespace txcore {

// The period of a rate code in ms; 0 for a code outside 0 to 9.
std::uint32_t exportPeriodMs(int rateCode);
// "%1 KHz" for code 0, "%1 Hz" for the others.
korr::String exportRateText(int rateCode);

struct PCLoggingExportSettings
{
    struct Channel
    {
        korr::String label;
        korr::String streamName;
        std::int32_t rateCode = 0;
    };

    korr::String sourcePath;
    korr::String outputPath;
    std::int32_t openIn = 0;
    std::vector<Channel> channels;

    // Lists the source's streams and proposes their rates; false when the
    // source cannot be opened.
    bool prepare();
};

class PCLoggingExporterImpl
{
public:
    static constexpr std::uint64_t kDefaultTickLimit = 1'000'000'000;

    explicit PCLoggingExporterImpl(PCLoggingExportSettings settings);
    ~PCLoggingExporterImpl();

    // convert(), then the reader goes, whatever the result.
    bool run();
    bool convert();
    int progress() const { return progress_.load(std::memory_order_relaxed); }
    // Any thread: the conversion gives up at its next block of samples or
    // stream, writes nothing and throws korr::Exception "Export cancelled.".
    void cancel() { cancel_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }
    std::uint32_t streamIndex() const { return streamIndex_; }
    std::uint32_t streamCount() const { return streamCount_; }

    // Without an output path the store is saved into memory instead.
    const std::vector<std::uint8_t>& image() const { return image_; }
    // The most ticks one stream may get (tests and fuzzing lower it).
    void setTickLimit(std::uint64_t limit) { tickLimit_ = limit; }

private:
    void throwWhenCancelled() const;

    PCLoggingExportSettings settings_;
    std::unique_ptr<lumo::QloFileReader> reader_;
    std::atomic<int> progress_{0};
    std::atomic<bool> cancel_{false};
    std::uint32_t streamIndex_ = 0;
    std::uint32_t streamCount_ = 0;
    std::vector<std::uint8_t> image_;
    std::uint64_t tickLimit_ = kDefaultTickLimit;
};

} // namespace txcore
