#include "app/file_operations/CalScanner.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/IdentityFileNames.h"
#include "ecu/definition/Vdf.h"

#include <exception>
#include <system_error>

namespace txcore {

namespace {

// A calibration of its own over a copy of the calibration's definition,
// holding its data; null without a definition. Made afresh rather than
// copied: a copy would carry the source's connections along, and its end
// would be heard as the source's.
std::unique_ptr<vellora::Calibration> snapshotOf(vellora::ICalibration& calibration)
{
    const vellora::Vdf* definition = calibration.vdf();
    if (!definition)
        return nullptr;
    const vellora::Calibration* file = vellora::asCalibration(calibration);
    auto snapshot = std::make_unique<vellora::Calibration>(
        *definition, file ? file->servicesPtr() : vellora::EcuServicesPtr());
    if (!snapshot->copyFrom(calibration))
        return nullptr;
    return snapshot;
}

} // namespace

CalScanner::CalScanner()
{
    reset();
}

CalScanner::~CalScanner()
{
    stop();
}

void CalScanner::reset()
{
    candidates_.clear();
    next_ = 0;
    snapshot_.reset();
    progress_.store(0, std::memory_order_release);
    finished_.store(false, std::memory_order_release);
}

template <class... Args>
void CalScanner::post(const korr::Signal<Args...>& signal, const Args&... args)
{
    const std::weak_ptr<int> token = runToken_;
    const korr::Signal<Args...>* target = &signal;
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate(
        [token, target](const Args&... values) {
            // The token lives as long as the scan it belongs to, and only the
            // main thread ends it, so a live token means a live signal.
            if (token.lock())
                target->emit(values...);
        },
        args...));
}

void CalScanner::begin(const korr::String& folder, vellora::ICalibration* calibration,
                       bool recursive)
{
    stop();
    reset();
    scanToken_ = std::make_shared<int>(0);
    runToken_ = scanToken_;
    if (calibration && calibration->vdf()) {
        try {
            snapshot_ = snapshotOf(*calibration);
        } catch (const std::exception&) {
            snapshot_.reset();
        }
    }
    if (!snapshot_ || !snapshot_->vdf()) {
        finish();
        return;
    }
    folder_ = folder;
    recursive_ = recursive;
    keepGoing_.store(true, std::memory_order_release);
    try {
        start();
    } catch (const std::system_error&) {
        // No thread to walk with: the scan ends with nothing found.
        finish();
    }
}

void CalScanner::requestStop()
{
    keepGoing_.store(false, std::memory_order_release);
}

double CalScanner::progress() const
{
    const std::int32_t value = progressValue();
    if (value < 0)
        return -1.0;
    if (value == kProgressFull)
        return 1.0;
    return double(value) / double(kProgressFull);
}

korr::String CalScanner::searchPattern(const vellora::Vdf& definition)
{
    return korr::String("*.") + vellora::fileNameFor(definition.identity(), korr::String("cal"));
}

std::int32_t CalScanner::progressAfter(std::size_t done, std::size_t count)
{
    if (count == 0 || done >= count)
        return kProgressFull;
    return std::int32_t(double(done) * double(kProgressFull) / double(count));
}

void CalScanner::run()
{
    const korr::String pattern = searchPattern(*snapshot_->vdf());
    progress_.store(-1, std::memory_order_release);

    korr::ScanFolderOptions options;
    options.folder = folder_;
    options.recursive = recursive_;
    options.followFolderLinks = false;
    options.keepGoing = &keepGoing_;
    std::vector<korr::String> listed;
    bool walked = false;
    try {
        walked = korr::scanFolder(options, pattern, listed);
    } catch (const std::exception&) {
        walked = false;
    }
    if (!walked || listed.empty() || !keepGoing_.load(std::memory_order_acquire)) {
        candidates_.clear();
        finish();
        return;
    }
    candidates_ = std::move(listed);
    progress_.store(0, std::memory_order_release);
    // One calibration over one copy of the definition takes every file's
    // data in turn.
    std::unique_ptr<vellora::CalibrationDataReader> reader;
    try {
        reader = std::make_unique<vellora::CalibrationDataReader>(*snapshot_->vdf(),
                                                                  snapshot_->servicesPtr());
    } catch (const std::exception&) {
        // Nothing to read into: no file matches.
    }
    while (keepGoing_.load(std::memory_order_acquire)) {
        if (next_ >= candidates_.size()) {
            finish();
            return;
        }
        if (reader)
            checkFile(*reader, candidates_[next_]);
        ++next_;
        progress_.store(progressAfter(next_, candidates_.size()), std::memory_order_release);
    }
}

void CalScanner::checkFile(vellora::CalibrationDataReader& reader, const korr::String& path)
{
    bool same = false;
    try {
        std::vector<korr::String> warnings;
        same = reader.readFile(path, warnings).sameData(*snapshot_);
    } catch (const std::exception&) {
        // Another unit's file, a damaged or an unreadable one: not a match.
        return;
    }
    if (same)
        post(resultFound, path);
}

void CalScanner::finish()
{
    progress_.store(kProgressFull, std::memory_order_release);
    // Set before the notice goes out, so that whoever hears it finds the
    // scan over.
    finished_.store(true, std::memory_order_release);
    post(finished, candidates_);
}

} // namespace txcore
