/*
 * Runs one log conversion on a worker thread and turns its end into the completion of a job on the
 * main thread. startPCLoggingExport settles the overwrite question, then hands a new exporter to
 * the job, which connects to it and starts it. The worker stores its result and error text before
 * it posts the notice. The job completes through that notice or through wait, whichever comes
 * first.
 */
#include "app/logging/PCLoggingExportJob.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "platform/zephrin5/Zephrin5Session.h"

namespace txcore {

// The engine is built from the stored settings, since the parameter has been moved from; this
// relies on settings_ being declared before impl_.
PCLoggingExporter::PCLoggingExporter(PCLoggingExportSettings settings)
    : settings_(std::move(settings)), impl_(std::make_unique<PCLoggingExporterImpl>(settings_))
{}

PCLoggingExporter::~PCLoggingExporter()
{
    // The conversion ends before its engine goes.
    stop();
}

double PCLoggingExporter::progress() const
{
    // The engine counts in percent: 50 becomes 0.5.
    return impl_->progress() / 100.0;
}

korr::String PCLoggingExporter::errorText() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void PCLoggingExporter::requestStop()
{
    impl_->cancel();
}

void PCLoggingExporter::cancel()
{
    clearRunFlag();
    requestStop();
}

void PCLoggingExporter::run()
{
    result_.store(0, std::memory_order_release);
    korr::String error;
    try {
        result_.store(impl_->run() ? 1 : 0, std::memory_order_release);
    } catch (const korr::Exception& e) {
        error = e.message();
    } catch (const Zephrin5::Exception& e) {
        // The storage library's own family: the export fails with its text.
        error = korr::String::fromUtf8(std::string_view(e.what()));
    } catch (const std::exception& e) {
        error = korr::String::fromUtf8(std::string_view(e.what()));
    }
    // An exception with an empty text leaves result 0 and no error, which the job reports as
    // "Export failed."
    if (!error.empty()) {
        result_.store(0, std::memory_order_release);
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = error;
    }
    finish();
}

void PCLoggingExporter::finish()
{
    // Set after result and error, so a thread that sees done also sees both.
    done_.store(1, std::memory_order_release);
    // The exporter may be deleted before the main thread runs the notice; the guarded pointer is
    // then null and nothing is emitted.
    korr::GuardedPtr<PCLoggingExporter> self(this);
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
        if (PCLoggingExporter* exporter = self.get())
            exporter->finished();
    }));
}

PCLoggingExportJob::PCLoggingExportJob() = default;

PCLoggingExportJob::~PCLoggingExportJob() = default;

void PCLoggingExportJob::startExporter(std::unique_ptr<PCLoggingExporter> exporter)
{
    completed_ = false;
    exporter_ = std::move(exporter);
    // Connected before the start, so that even a very short run cannot end unheard.
    exporter_->finished.connect(this, &PCLoggingExportJob::onExporterFinished);
    exporter_->start();
}

void PCLoggingExportJob::onExporterFinished()
{
    // A wait may have ended the job already.
    if (completed_)
        return;
    completed_ = true;
    completed();
}

double PCLoggingExportJob::progress()
{
    return exporter_ ? exporter_->progress() : 0.0;
}

bool PCLoggingExportJob::cancel()
{
    if (!exporter_)
        return false;
    exporter_->cancel();
    return true;
}

bool PCLoggingExportJob::isFailed()
{
    // Completion is tested first because a running export still has result 0, for which errorText
    // gives a failure text.
    return completed_ && !errorString().empty();
}

void PCLoggingExportJob::errorText(korr::String& text)
{
    if (!message_.empty())
        text = message_;
    else if (!exporter_)
        text = korr::translate("Export was not started.");
    else if (exporter_->result() == 1)
        text.clear();
    else {
        text = exporter_->errorText();
        if (text.empty())
            text = korr::translate("Export failed.");
    }
}

bool PCLoggingExportJob::wait()
{
    if (!exporter_)
        return true;
    // Handles job events while the worker runs, instead of blocking in join from the outset.
    while (exporter_->isRunning())
        processJobEvents(10);
    exporter_->join();
    // The worker's end reaches the main thread later: the job has completed
    // when its wait returns.
    const bool succeeded = exporter_->result() == 1;
    // Completes the job now; the worker's posted notice later finds completed_ set and does
    // nothing.
    onExporterFinished();
    return succeeded;
}

bool PCLoggingExportJob::cancelAndWait()
{
    if (!exporter_)
        return true;
    exporter_->stop();
    // Gives true if the conversion succeeded before the stop took effect. Completion is left to
    // the posted notice.
    return exporter_->result() == 1;
}

bool startPCLoggingExport(PCLoggingExportJob& job, const PCLoggingExportSettings& settings,
                          unsigned fileOptions,
                          const std::function<bool(const korr::String&)>& askOverwrite)
{
    // For an existing file, options 0 or 2 refuse, 1 asks and 3 overwrites without asking. A
    // missing askOverwrite counts as No.
    if (korr::pathExists(settings.outputPath)) {
        if (!(fileOptions & 0x1)) {
            job.setMessage(korr::translate("Overwrite of file disabled in file options."));
            return false;
        }
        if (!(fileOptions & 0x2)) {
            const korr::String question =
                korr::String(korr::translate("Export log: Overwrite file?\n%0"))
                    .arg(settings.outputPath);
            if (!askOverwrite || !askOverwrite(question)) {
                job.setMessage(korr::translate("Overwrite of file cancelled by user."));
                return false;
            }
        }
    }
    // An earlier refusal must go, since errorText prefers the message to the exporter's outcome.
    job.setMessage(korr::String());
    job.startExporter(std::make_unique<PCLoggingExporter>(settings));
    return true;
}

} // namespace txcore
