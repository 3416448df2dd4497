#pragma once
// vellora::ProcessLogThread: validates or processes one raw ECU internal log
// (LogProcessor) on a worker thread, on private copies of the ECU definition
// and calibration the log belongs to, so that the user may go on editing the
// caller's calibration meanwhile.
//
// Signals, all emitted on the main thread (the worker posts each emission
// through the main thread's message-delegate queue, holding only weak
// references to the signals, so a thread object destroyed first emits
// nothing more):
//   messageSignal(text)        every text the processor reports;
//   progressSignal(fraction)   0.0 to 1.0, once for each thousandth reached;
//   finishedSignal(code, text) once at the end: 0 with an empty text on
//                              success, 17 with the error text when the
//                              processing failed (the text was sent as a
//                              message just before), 16777216 with
//                              "Aborted" when it was stopped on request.
// A stopped run leaves no output file: one the run wrote before it noticed
// the stop (a ZR80M log the decoder saved itself) is removed again, and the
// run reports the stop, not a success.
//
// Threads: start, stop and destruction belong to the owner's thread (the
// main thread); run and the delegate calls run on the worker, which reads
// only its private copies. The destructor stops the worker and waits for it.
#include "analysis/logger/IProcessLogDelegate.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/commsapi/EcuError.h"

#include <memory>

namespace vellora {

class Calibration;
class ICalibration;
class Vdf;

class ProcessLogThread : public korr::Thread, public IProcessLogDelegate
{
public:
    // The result codes of finishedSignal.
    static constexpr EcuError kSucceeded = ecuerror::kSuccess;
    static constexpr EcuError kFailed = ecuerror::kOperationFailed;
    static constexpr EcuError kStopped = ecuerror::kAborted;

    ProcessLogThread();
    ~ProcessLogThread() override;

    // Processes the log at the input path into a store at the output path.
    // Copies the calibration's definition and a calibration on that copy
    // with the caller's values first (a run still going is stopped before).
    // Empty description or notes count as not given.
    void start(const korr::String& inputPath, const korr::String& outputPath,
               ICalibration& calibration, const korr::String& description = {},
               const korr::String& notes = {});
    // As start, for a validation of the log only (nothing is written).
    void startValidation(const korr::String& inputPath, ICalibration& calibration);

    // ---- IProcessLogDelegate (worker thread) ----
    // The thread's run flag: false once the owner asked it to stop.
    bool keepGoing() override;
    void message(const korr::String& text) override;
    void progress(double fraction) override;

    bool validateOnly() const { return validateOnly_; }
    const korr::String& inputPath() const { return inputPath_; }
    const korr::String& outputPath() const { return outputPath_; }
    const korr::String& description() const { return description_; }
    const korr::String& notes() const { return notes_; }
    // The private copies (owner's thread, while no run is going).
    const std::shared_ptr<Vdf>& definitionCopy() const { return definitionCopy_; }
    const std::shared_ptr<Calibration>& calibrationCopy() const { return calibrationCopy_; }

protected:
    void run() override;

private:
    // The base's start without texts is not a way to start this thread.
    using korr::Thread::start;
    void begin(bool validateOnly, const korr::String& inputPath, const korr::String& outputPath,
               ICalibration& calibration, const korr::String& description,
               const korr::String& notes);

    bool validateOnly_ = false;
    korr::String inputPath_;
    korr::String outputPath_;
    korr::String description_;
    korr::String notes_;
    std::shared_ptr<Vdf> definitionCopy_;
    std::shared_ptr<Calibration> calibrationCopy_;

public:
    korr::Signal1<korr::String> messageSignal;
    korr::Signal1<double> progressSignal;
    korr::Signal2<EcuError, korr::String> finishedSignal;

private:
    // Proxies of the three signals, made on the owner's thread; the worker
    // posts through them.
    struct Proxies;
    std::unique_ptr<Proxies> proxies_;
    // The thousandth last sent (worker only; reset by start).
    long lastPermille_ = -1;
};

} // namespace vellora
