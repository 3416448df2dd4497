#pragma once
// The PC log export off the main thread.
//
// txcore::PCLoggingExporter: the worker thread of one conversion (it runs
// once). Its `finished` is emitted on the main thread after the worker has
// ended; `result` tells whether the conversion succeeded and errorText why
// it did not (the text of the exception that ended it, of the storage
// library's ones too). Cancel (the thread's stop) reaches the conversion,
// which looks at it between blocks of samples and between streams: a
// cancelled export writes no file and fails with "Export cancelled.".
//
// txcore::PCLoggingExportJob: the job of an export that automation started
// with startPCLoggingExport, which applies the overwrite rules of the file
// options first ("Overwrite of file disabled in file options.", the
// "Export log: Overwrite file?\n%0" question).
//
// The exporter's counters are read from any thread; everything else is for
// the main thread.
#include "app/logging/Job.h"
#include "app/logging/PCLoggingExporter.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace txcore {

class PCLoggingExporter : public korr::Thread
{
public:
    explicit PCLoggingExporter(PCLoggingExportSettings settings);
    ~PCLoggingExporter() override;

    // 0.0 to 1.0.
    double progress() const;
    korr::String errorText() const;
    bool isDone() const { return done_.load(std::memory_order_acquire) != 0; }
    int result() const { return result_.load(std::memory_order_acquire); }
    // Asks the conversion to give up (the thread's stop without the join).
    void requestStop() override;
    // Clears the run flag and asks the conversion to give up; returns at once.
    void cancel();

    PCLoggingExporterImpl& impl() { return *impl_; }
    const PCLoggingExportSettings& settings() const { return settings_; }

    korr::Signal<> finished;

protected:
    void run() override;

private:
    void finish();

    PCLoggingExportSettings settings_;
    std::atomic<int> done_{0};
    std::atomic<int> result_{0};
    mutable std::mutex mutex_;
    korr::String error_;
    std::unique_ptr<PCLoggingExporterImpl> impl_;
};

class PCLoggingExportJob : public Job
{
public:
    PCLoggingExportJob();
    ~PCLoggingExportJob() override;

    double progress() override;
    bool cancel() override;
    bool isCompleted() override { return completed_; }
    bool isFailed() override;
    void errorText(korr::String& text) override;
    bool wait() override;
    bool cancelAndWait() override;
    const std::vector<korr::String>& messages() override { return messages_; }

    void setMessage(const korr::String& message) { message_ = message; }
    // Replaces (and deletes) the exporter held, connects its end and starts it.
    void startExporter(std::unique_ptr<PCLoggingExporter> exporter);
    PCLoggingExporter* exporter() const { return exporter_.get(); }

private:
    void onExporterFinished();

    bool completed_ = false;
    korr::String message_;
    std::vector<korr::String> messages_;
    std::unique_ptr<PCLoggingExporter> exporter_;
};

// Starts the export of `settings` (its output path set) for `job` under the
// automated file options (korr::gui::wx::FileOptions bits: 1 allows an
// overwrite, 2 makes it silent). An existing output is overwritten only as
// the options allow; `askOverwrite` gets the question and answers Yes with
// true. False, with the reason as the job's message, when refused.
bool startPCLoggingExport(PCLoggingExportJob& job, const PCLoggingExportSettings& settings,
                          unsigned fileOptions,
                          const std::function<bool(const korr::String&)>& askOverwrite);

} // namespace txcore
