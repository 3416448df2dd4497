#pragma once
// txcore::CalScanner: finds the calibration files of a folder whose
// calibration data equal a unit's. One scanner runs one scan at a time on
// its own thread.
//
// begin takes a snapshot of the unit's calibration on the caller's thread (a
// new calibration over a private copy of its definition, filled with its
// data), so the walk never reads the live calibration. The thread lists the
// folder's files named "*.<name>.<version>.cal" for the snapshot's
// definition (a part the identity lacks is left out with its dot), down the
// sub-folders when asked, without entering folder links (a link loop would
// never end, and a link could lead the walk out of the folder). Each file
// is loaded against the snapshot's definition; it matches when both have the
// same regions and every region that holds calibration data has the same
// bytes. Files of another definition, damaged or unreadable ones are
// skipped without a word. Only the files' region data are read, into one
// calibration the walk keeps for all of them.
//
// Progress is one atomic number: -1 while the files are listed, then the
// share of files checked times kProgressFull, kProgressFull once finished.
// resultFound (each match) and finished (every file listed, matched or not)
// are posted to the main thread and emitted there, in the order posted. A
// scanner that is stopped while it checks files posts no finished; one
// stopped while it lists them finishes as an empty scan.
//
// What a scan posted but the main thread has not yet emitted when its
// scanner is destroyed, or begins another scan, is dropped: a scan that
// replaced it never hears of the old one's results or end.
//
// begin, stop and the destructor belong to the main thread; progress and
// isFinished may be read from any thread.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {
class Calibration;
class CalibrationDataReader;
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

class CalScanner : public korr::Thread
{
public:
    static constexpr std::int32_t kProgressFull = 2147483647;

    CalScanner();
    ~CalScanner() override;

    // Stops a running scan and empties the scanner, then scans `folder` for
    // files matching `calibration`, its sub-folders too with `recursive`.
    // Without a calibration, or one without a definition, the scan
    // finishes at once with nothing found.
    void begin(const korr::String& folder, vellora::ICalibration* calibration, bool recursive);

    void requestStop() override;

    // -1 while listing, 1 once finished, else the share checked.
    double progress() const;
    std::int32_t progressValue() const { return progress_.load(std::memory_order_acquire); }
    // The scan ended normally.
    bool isFinished() const { return finished_.load(std::memory_order_acquire); }

    // The file name pattern of the definition's calibration files.
    static korr::String searchPattern(const vellora::Vdf& definition);
    // The progress number after `done` of `count` files.
    static std::int32_t progressAfter(std::size_t done, std::size_t count);

    korr::Signal1<korr::String> resultFound;
    korr::Signal1<std::vector<korr::String>> finished;

protected:
    void run() override;

private:
    void reset();
    void checkFile(vellora::CalibrationDataReader& reader, const korr::String& path);
    void finish();
    // Hands the emission to the main thread, for this scan only.
    template <class... Args>
    void post(const korr::Signal<Args...>& signal, const Args&... args);

    korr::String folder_;
    bool recursive_ = true;
    std::unique_ptr<vellora::Calibration> snapshot_;
    std::vector<korr::String> candidates_;
    std::uint32_t next_ = 0;
    std::atomic<std::int32_t> progress_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> keepGoing_{false};
    // One per scan, made by begin on the main thread: a posted notice is
    // emitted only while its scan's token lives.
    std::shared_ptr<int> scanToken_;
    std::weak_ptr<int> runToken_;
};

} // namespace txcore
