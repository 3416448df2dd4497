/*
 * Runs the update feed request and the installer downloads, and reports each outcome as a signal
 * carrying an item whose error text is empty on success. A feed check goes from check through the
 * request's finished signal to onCheckComplete, which parses the reply and raises updateInfo. A
 * download goes from downloadAndCheckUpdate to onDownloadComplete, first for the installer and
 * then for its signature, and ends in conclude, which verifies the file and posts the outcome.
 * downloads_, keyed by lower-case digest, holds the downloads still running; the caller shares the
 * progress object, so it can outlive its entry there.
 */
#include "gui/windows/AppUpdateChecker.h"

#include "core/foundation/base/WinApiException.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/http/HttpClient.h"
#include "core/runtime/http/HttpErrors.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/widgets/App.h"
#include "gui/windows/InstallerTrust.h"

#include <algorithm>
#include <stdexcept>

namespace korr {

namespace {

using winhttp::Error;
using winhttp::FileDownloadRequest;
using winhttp::Request;
using winhttp::RequestOptions;

RequestOptions optionsAccepting(std::vector<String> types)
{
    RequestOptions options;
    options.acceptTypes = std::move(types);
    return options;
}

// The code of the failure of a step that threw.
Error errorOf(const WinApiException& e)
{
    // An exception that carries no code is given kOpenException, so the failure is not passed on
    // with both code and status at 0.
    return {e.errorCode() ? e.errorCode() : winhttp::kOpenException, 0};
}

} // namespace

String requestErrorText(winhttp::Error error)
{
    // An HTTP status wins over the transport code: status 404 gives "Request error: HTTP Status
    // 404" whatever the code says.
    if (error.status != 0)
        return String(translate("Request error: HTTP Status %0")).arg(unsigned(error.status));
    // The transport's own words where it has a reason, the system's text
    // for the number otherwise.
    const std::string reason = winhttp::errorText(error.code);
    return String(translate("Request error: %0"))
        .arg(reason.empty() ? winErrorText(error.code) : String::fromUtf8(reason));
}

AppUpdateAlreadyInProgressException::AppUpdateAlreadyInProgressException(const AppUpdateItem& item)
    : Exception(
          String(translate("An update for version %0 is already in progress.")).arg(item.version)),
      item_(item)
{}

// ---- progress -----------------------------------------------------------

AppUpdateProgressShared::AppUpdateProgressShared() = default;
AppUpdateProgressShared::~AppUpdateProgressShared() = default;

AppUpdateProgressShared::Snapshot AppUpdateProgressShared::snapshot() const
{
    Snapshot snapshot{done, total, complete, alreadyDownloaded};
    // Once a request exists its counters replace the stored ones. alreadyDownloaded always comes
    // from the field, and a reused installer, which has no request, reports the stored values
    // throughout.
    if (request) {
        const Request::Progress p = request->progress();
        snapshot.done = p.bytesRead;
        snapshot.total = p.contentLength;
        snapshot.complete = p.completed;
    }
    return snapshot;
}

void AppUpdateProgressShared::closeDownload()
{
    if (request)
        request->close();
    if (signatureRequest)
        signatureRequest->close();
}

// ---- checker ------------------------------------------------------------

AppUpdateCheckerPrivate::AppUpdateCheckerPrivate(ISettings* settings) : settings_(settings) {}

AppUpdateCheckerPrivate::~AppUpdateCheckerPrivate()
{
    // The requests live on in the progress objects the dialogs hold; nobody
    // would conclude them once the checker is gone.
    for (auto& entry : downloads_)
        entry.second->closeDownload();
}

void AppUpdateCheckerPrivate::check(const String& url, bool manual)
{
    // currentCheck_ doubles as the busy flag: it is set below and cleared in onCheckComplete
    // before the result goes out.
    if (currentCheck_)
        return;
    // Before anything is kept: a bad address leaves no check behind.
    winhttp::Url parsed(url);

    feedUrl_ = url;
    manual_ = manual;
    currentCheck_ = std::make_unique<winhttp::MemoryDownloadRequest>();
    Request* request = currentCheck_.get();
    request->finished.connect(this, &AppUpdateCheckerPrivate::onCheckComplete);

    Error error = request->openGet(url, optionsAccepting({"application/xml", "text/*"}));
    if (error.ok())
        error = request->start();
    // A request that fails to open or start is completed by hand, so updateInfo is raised before
    // check returns. Listeners must be connected before the call.
    if (!error.ok())
        onCheckComplete(error, request);
}

void AppUpdateCheckerPrivate::onCheckComplete(winhttp::Error error, winhttp::Request* request)
{
    // Drops a notice from any request but the current one. After a check has been completed by
    // hand, a late signal from the same request therefore reports nothing twice.
    if (!request || request != currentCheck_.get())
        return;
    AppUpdateInfo info;
    info.manual = manual_;
    AppUpdateItem item;
    // The source is set before parsing, so it is in the item even when the request or the parsing
    // fails.
    item.source = feedUrl_;
    try {
        if (!error.ok())
            item.error = requestErrorText(error);
        else
            readUpdateItem(request->resultAsString(), item);
    } catch (const Exception& e) {
        item.error = e.message();
    } catch (const std::exception& e) {
        item.error = String(e.what());
    } catch (...) {
        item.error = translate("Unexpected exception type");
    }
    // Destroyed from its own completion notice, which the signals allow.
    request->close();
    currentCheck_.reset();
    // The check is already cleared here, so a listener of updateInfo may call check again at once.
    info.items.push_back(std::move(item));
    updateInfo(info);
}

std::shared_ptr<AppUpdateProgressShared>
AppUpdateCheckerPrivate::downloadAndCheckUpdate(const AppUpdateItem& item)
{
    // One download per digest, whichever case the feed writes it in.
    const String key = item.sha256.lower();
    // This comes before the path and digest checks, so a repeated request for a running digest
    // always gets the in-progress exception.
    if (downloads_.count(key))
        throw AppUpdateAlreadyInProgressException(item);
    if (item.filePath.empty())
        throw std::logic_error("downloadAndCheckUpdate: must set file_path");
    requireInstallerDigest(item);

    auto progress = std::make_shared<AppUpdateProgressShared>();
    progress->item = item;
    // Registered before the request opens, because onDownloadComplete and conclude find the
    // progress only through this map. Each path that ends early below must take the entry out
    // again.
    downloads_[key] = progress;

    // An empty text from verify means the file passed. A file that fails is not an error here; the
    // download goes ahead to the same path.
    if (isRegularFile(item.filePath) && verify(item).empty()) {
        // Digest and signature checked in one pass; the file stays as it is.
        progress->complete = true;
        progress->done = progress->total = fileSize(item.filePath);
        progress->alreadyDownloaded = true;
        progress->status = translate("File already downloaded.");
        // Nothing runs for it: a later download of the same digest may start.
        downloads_.erase(key);
        announce(progress, false);
        return progress;
    }

    try {
        progress->request = std::make_unique<FileDownloadRequest>(item.filePath);
        progress->request->finished.connect(this, &AppUpdateCheckerPrivate::onDownloadComplete);
        const Error opened =
            progress->request->openGet(item.installer, optionsAccepting({String("*")}));
        // An open failure is thrown to the caller, and the handler below removes the entry so that
        // the same digest can be tried again.
        if (!opened.ok())
            throw WinApiException(translate("Failed to open HTTP request to download update."),
                                  opened.code);
    } catch (...) {
        downloads_.erase(key);
        throw;
    }

    progress->status = translate("Downloading update...");
    const Error started = progress->request->start();
    // A start failure is not thrown, unlike an open failure: it is posted as the outcome, which
    // leaves the caller time to connect to the returned progress.
    if (!started.ok())
        conclude(key, started);
    return progress;
}

void AppUpdateCheckerPrivate::onDownloadComplete(winhttp::Error error, winhttp::Request* request)
{
    // Both requests of a download report here, so the entry is looked up by either pointer. A
    // request whose entry is gone is ignored.
    const auto entry = std::find_if(downloads_.begin(), downloads_.end(), [&](const auto& e) {
        return request &&
               (e.second->request.get() == request || e.second->signatureRequest.get() == request);
    });
    if (entry == downloads_.end())
        return;
    // Key and progress are copied because conclude erases the entry they come from.
    const String key = entry->first;
    const std::shared_ptr<AppUpdateProgressShared> progress = entry->second;

    if (request == progress->request.get()) {
        // When startSignature fails it has put its own failure in error, and that is what conclude
        // reports.
        if (error.ok() && startSignature(progress, error))
            return; // concluded when the signature is in
    } else if (error.status != 0) {
        // The server has no signature for it: no stale one may stand in.
        deleteFile(installerSignaturePath(progress->item.filePath));
        // With the error cleared, conclude goes on to verify the installer, now without a
        // signature file. A signature transfer that failed without a status keeps its error and is
        // reported as a request error.
        error = {};
    }
    conclude(key, error);
}

bool AppUpdateCheckerPrivate::startSignature(
    const std::shared_ptr<AppUpdateProgressShared>& progress, winhttp::Error& error)
{
    const AppUpdateItem& item = progress->item;
    try {
        // Only a WinApiException from setting up the file becomes an error value; any other
        // exception leaves this method.
        progress->signatureRequest =
            std::make_unique<FileDownloadRequest>(installerSignaturePath(item.filePath));
    } catch (const WinApiException& e) {
        error = errorOf(e);
        return false;
    }
    Request& request = *progress->signatureRequest;
    request.finished.connect(this, &AppUpdateCheckerPrivate::onDownloadComplete);
    error = request.openGet(installerSignaturePath(item.installer), optionsAccepting({"*"}));
    if (error.ok())
        error = request.start();
    return error.ok();
}

void AppUpdateCheckerPrivate::conclude(const String& key, winhttp::Error error)
{
    const auto entry = downloads_.find(key);
    if (entry == downloads_.end())
        return;
    // This reference keeps the progress alive past the erase at the end, even if the caller has
    // let go of its own.
    const std::shared_ptr<AppUpdateProgressShared> progress = entry->second;
    AppUpdateItem& item = progress->item;

    std::uint32_t code = error.code;
    if (error.ok()) {
        // Verification runs only after error-free transfers; a failed transfer reports its request
        // error and the file is not checked.
        const String problem = verify(item);
        if (!problem.empty()) {
            item.error = problem;
            code = kInstallerNotVerified;
        }
    } else {
        item.error = requestErrorText(error);
    }
    progress->status = code == kInstallerNotVerified ? translate("Installer could not be verified")
                                                     : translate("Download completed");
    announce(progress, true);

    progress->closeDownload();
    downloads_.erase(key);
}

void AppUpdateCheckerPrivate::announce(const std::shared_ptr<AppUpdateProgressShared>& progress,
                                       bool toChecker)
{
    // The guarded pointer reads null if the checker dies before the message is delivered. The
    // progress is held by the message itself, so its finished signal is still raised.
    GuardedPtr<AppUpdateCheckerPrivate> checker(toChecker ? this : nullptr);
    MessageDelegateServer::instance().post(makeMessageDelegate(
        [](const GuardedPtr<AppUpdateCheckerPrivate>& checker,
           const std::shared_ptr<AppUpdateProgressShared>& progress) {
            // Both signals get this one copy, the checker's first and then the progress object's.
            const AppUpdateItem item = progress->item;
            if (AppUpdateCheckerPrivate* c = checker.get())
                c->downloadFinished(item);
            progress->finished(item);
        },
        checker, progress));
}

String AppUpdateCheckerPrivate::verify(const AppUpdateItem& item) const
{
    String problem;
    const ISettings& settings = settings_ ? *settings_ : gui::wx::appSettings();
    // Callers take an empty text as success, so a failure that gives no reason must be given one
    // here.
    if (!verifyDownloadedInstaller(item, problem, settings) && problem.empty())
        problem = translate("An unknown error occurred trying to verify the installer signature.");
    return problem;
}

} // namespace korr
