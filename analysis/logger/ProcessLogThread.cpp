#include "analysis/logger/ProcessLogThread.h"

#include "analysis/logger/LogProcessor.h"
#include "core/foundation/paths/NativePath.h"
#include "core/runtime/threads/SignalProxy.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/logfiles/LogChannelFileData.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace vellora {
namespace {

// What the output path holds before a run, to tell afterwards whether the
// run put a file there.
struct OutputState
{
    bool exists = false;
    std::filesystem::file_time_type written{};
    std::uintmax_t size = 0;

    static OutputState of(const korr::String& path)
    {
        OutputState state;
        if (path.empty())
            return state;
        std::error_code error;
        const std::filesystem::path p = korr::native_path::toPath(path);
        if (!std::filesystem::is_regular_file(p, error))
            return state;
        state.exists = true;
        state.written = std::filesystem::last_write_time(p, error);
        state.size = std::filesystem::file_size(p, error);
        return state;
    }

    bool operator==(const OutputState&) const = default;
};

std::optional<korr::String> given(const korr::String& text)
{
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace

struct ProcessLogThread::Proxies
{
    explicit Proxies(ProcessLogThread& owner)
        : message(owner.messageSignal), progress(owner.progressSignal),
          finished(owner.finishedSignal)
    {}
    korr::SignalProxy<korr::String> message;
    korr::SignalProxy<double> progress;
    korr::SignalProxy<EcuError, korr::String> finished;
};

ProcessLogThread::ProcessLogThread() : proxies_(std::make_unique<Proxies>(*this)) {}

ProcessLogThread::~ProcessLogThread()
{
    stop();
}

void ProcessLogThread::start(const korr::String& inputPath, const korr::String& outputPath,
                             ICalibration& calibration, const korr::String& description,
                             const korr::String& notes)
{
    begin(false, inputPath, outputPath, calibration, description, notes);
}

void ProcessLogThread::startValidation(const korr::String& inputPath, ICalibration& calibration)
{
    begin(true, inputPath, korr::String(), calibration, korr::String(), korr::String());
}

void ProcessLogThread::begin(bool validateOnly, const korr::String& inputPath,
                             const korr::String& outputPath, ICalibration& calibration,
                             const korr::String& description, const korr::String& notes)
{
    // The worker reads every member below: a run still going ends first.
    stop();
    Vdf* definition = calibration.vdf();
    if (!definition)
        throw std::invalid_argument("a log is processed for a calibration with a definition");
    inputPath_ = inputPath;
    outputPath_ = outputPath;
    description_ = description;
    notes_ = notes;
    // The copies are made here, on the owner's thread: the worker never
    // reads the caller's objects.
    calibrationCopy_.reset();
    definitionCopy_ = std::make_shared<Vdf>(*definition);
    calibrationCopy_ = std::make_shared<Calibration>(definitionCopy_);
    calibrationCopy_->copyFrom(calibration);
    validateOnly_ = validateOnly;
    lastPermille_ = -1;
    korr::Thread::start();
}

bool ProcessLogThread::keepGoing()
{
    return isRunning();
}

void ProcessLogThread::message(const korr::String& text)
{
    proxies_->message(text);
}

void ProcessLogThread::progress(double fraction)
{
    // The owner's display changes only with whole thousandths; the frame
    // loops report far more often.
    const long permille = std::lround(std::floor(fraction * 1000.0));
    if (permille == lastPermille_)
        return;
    lastPermille_ = permille;
    proxies_->progress(fraction);
}

void ProcessLogThread::run()
{
    EcuError result = kFailed;
    korr::String text;
    const OutputState before = validateOnly_ ? OutputState() : OutputState::of(outputPath_);
    try {
        if (validateOnly_)
            validateLogFile(inputPath_, *calibrationCopy_, this);
        else
            processLogFile(inputPath_, outputPath_, *calibrationCopy_, this, given(description_),
                           given(notes_));
        // A decoder that writes its own output may stop early and still
        // save what it had: a stop is a stop.
        if (!keepGoing())
            throw ProcessLogAborted();
        result = kSucceeded;
    } catch (const ProcessLogAborted& e) {
        text = e.message();
        result = kStopped;
    } catch (const korr::Exception& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = korr::String::fromUtf8(e.what());
    }
    if (result != kSucceeded)
        message(text);
    if (result == kStopped && !validateOnly_ && !outputPath_.empty()) {
        // A stopped run leaves no output: a file the run put at the output
        // path goes again; one that was there before and that the run did
        // not touch stays.
        const OutputState after = OutputState::of(outputPath_);
        if (after.exists && !(after == before)) {
            std::error_code error;
            std::filesystem::remove(korr::native_path::toPath(outputPath_), error);
        }
    }
    proxies_->finished(result, text);
}

} // namespace vellora
