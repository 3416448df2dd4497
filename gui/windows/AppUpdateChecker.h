#pragma once
// The network half of the updater: it fetches the update feed, and downloads
// and checks the installer it names. Everything here runs on the main thread;
// the HTTP client's transfers reach it only through their `finished` signals.
//
// One feed check runs at a time (a second is ignored while one runs); any
// number of installer downloads, at most one per digest. An installer that
// already lies at its path with the feed's digest and a valid signature is
// reused without a download.
//
// An installer download fetches two files: the installer, then its detached
// signature (the installer's address with kInstallerSignatureSuffix, stored
// beside the installer, see InstallerTrust.h). Once both are there the
// installer must have the feed's SHA-256 and a valid signature by the pinned
// key; otherwise the item's error says why (code 1790, status "Installer
// could not be verified"). A signature the server does not have (an HTTP
// status) leaves the installer unsigned: "The installer is not signed.".
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/windows/AppUpdateFeed.h"

#include <cstdint>
#include <map>
#include <memory>

namespace korr {

class ISettings;

namespace winhttp {
class FileDownloadRequest;
class MemoryDownloadRequest;
class Request;
struct Error;
} // namespace winhttp

// The code of a downloaded installer that failed its checks.
inline constexpr std::uint32_t kInstallerNotVerified = 1790;

// "An update for version %0 is already in progress.", with the item.
class AppUpdateAlreadyInProgressException : public Exception
{
public:
    explicit AppUpdateAlreadyInProgressException(const AppUpdateItem& item);
    AppUpdateAlreadyInProgressException(const AppUpdateAlreadyInProgressException&) = default;

    const AppUpdateItem& item() const { return item_; }

private:
    AppUpdateItem item_;
};

// One installer download, shared by the checker (while it runs) and the
// update dialog. Main thread only; the byte counters behind the snapshot are
// the request's, read under its lock.
class AppUpdateProgressShared
{
public:
    using Snapshot = UpdateDownloadSnapshot;

    AppUpdateProgressShared();
    ~AppUpdateProgressShared();
    AppUpdateProgressShared(const AppUpdateProgressShared&) = delete;
    AppUpdateProgressShared& operator=(const AppUpdateProgressShared&) = delete;

    // The outcome, once, posted to the main thread: the item's error is empty
    // when the installer is there and trusted.
    Signal1<AppUpdateItem> finished;
    String status;
    // The installer's request, then the signature's; kept until the progress
    // dies.
    std::unique_ptr<winhttp::FileDownloadRequest> request;
    std::unique_ptr<winhttp::FileDownloadRequest> signatureRequest;
    AppUpdateItem item;
    // Used while no request exists.
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool complete = false;
    bool alreadyDownloaded = false;

    // The fields above, with done, total and complete those of the
    // installer's request when there is one.
    Snapshot snapshot() const;
    // Ends the transfers under way (they then complete as cancelled).
    void closeDownload();
};

class AppUpdateCheckerPrivate : public GuardedObject
{
public:
    // The pinned installer key is read from `settings` (the application's
    // settings when null).
    explicit AppUpdateCheckerPrivate(ISettings* settings = nullptr);
    // Ends the downloads that still run.
    ~AppUpdateCheckerPrivate() override;
    AppUpdateCheckerPrivate(const AppUpdateCheckerPrivate&) = delete;
    AppUpdateCheckerPrivate& operator=(const AppUpdateCheckerPrivate&) = delete;

    // Starts a feed request, unless one runs. A URL that does not parse
    // throws korr::WinApiException "URL parse error"; every other failure
    // arrives as the item's error in updateInfo (at once when the request
    // cannot even start).
    void check(const String& url, bool manual);

    // Starts the download of the item's installer into its filePath, or reuses
    // the file there when it is the right one and trusted. Throws
    // AppUpdateAlreadyInProgressException while that digest downloads,
    // std::logic_error "downloadAndCheckUpdate: must set file_path",
    // korr::Exception "Update did not have sha256 field set" and
    // korr::WinApiException "Failed to open HTTP request to download update."
    // (or the file's own failure) when the download cannot be set up.
    std::shared_ptr<AppUpdateProgressShared> downloadAndCheckUpdate(const AppUpdateItem& item);

    // The outcome of a check: one item.
    Signal1<AppUpdateInfo> updateInfo;
    // The outcome of each download, posted to the main thread.
    Signal1<AppUpdateItem> downloadFinished;

    bool checking() const { return currentCheck_ != nullptr; }
    std::size_t downloadCount() const { return downloads_.size(); }

private:
    void onCheckComplete(winhttp::Error error, winhttp::Request* request);
    void onDownloadComplete(winhttp::Error error, winhttp::Request* request);
    // Starts the signature's download; false when it ended at once.
    bool startSignature(const std::shared_ptr<AppUpdateProgressShared>& progress,
                        winhttp::Error& error);
    // The installer passed or failed its checks: announce it and let it go.
    void conclude(const String& key, winhttp::Error error);
    void announce(const std::shared_ptr<AppUpdateProgressShared>& progress, bool toChecker);
    String verify(const AppUpdateItem& item) const;

    std::unique_ptr<winhttp::MemoryDownloadRequest> currentCheck_;
    std::map<String, std::shared_ptr<AppUpdateProgressShared>> downloads_;
    bool manual_ = false;
    String feedUrl_;
    ISettings* settings_;
};

// The item's error for a failed request: "Request error: HTTP Status %0"
// for a status, else "Request error: %0" with what the transport (libcurl)
// reports for the code ("Couldn't resolve host name" when offline), or the
// system's text of a code it gives no reason for.
String requestErrorText(winhttp::Error error);

} // namespace korr
