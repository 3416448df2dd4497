#pragma once
// The asynchronous HTTP client of the updater: a session, a connection to a
// host and port, and requests that fetch a resource into memory or into a
// file. Every transfer runs on the process's one transfer thread (libcurl's
// multi interface, see HttpTransfers.h); when a request ends, with or without
// an error, it emits `finished` once, on the main thread. Nothing here
// blocks the caller; only opening and `start` may throw.
//
//   auto request = std::make_unique<korr::winhttp::MemoryDownloadRequest>();
//   request->finished.connect([&](korr::winhttp::Error e, korr::winhttp::Request* r) { ... });
//   if (request->openGet("https://example.org/feed.xml").code == 0)
//       request->start();
//
// The numbers of failures are those of the Windows HTTP interface, so that the
// system's error texts (korr::winErrorText) read as they always did; libcurl's
// results are translated into them (errorFromCurl, HttpErrors.h).
//
// Decisions of this client:
// - Certificates are always verified (peer and host name), TLS 1.2 at least.
// - Only http and https are fetched. Redirects are followed, at most
//   kMaxRedirects, never from https to http.
// - Time-outs: connecting (name look-up, TCP and TLS handshakes) may take
//   RequestOptions::connectTimeout; a transfer that moves no byte for
//   RequestOptions::stallTimeout fails with 12002 (libcurl averages the
//   speed over the last five seconds, so a stall after some bytes is seen up
//   to five seconds later). A whole download has no limit, since installers
//   are large and lines slow.
// - A server that closes the connection without answering (12032) is asked
//   again at most kMaxResends times.
// - A response's headers are kept up to kMaxHeaderBytes (12183 beyond).
// - Proxies: the environment's (http_proxy, https_proxy, no_proxy), the
//   system's proxy setting on this platform.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/streams/Stream.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef void CURL;
struct curl_slist;

namespace korr {
class ReplacingFileStream;
}

namespace korr::winhttp {

class HttpTransfers;
class RequestCallbacks;

// Codes of this client besides the Windows HTTP numbers (HttpErrors.h).
inline constexpr std::uint32_t kSinkWriteFailed = 29;      // the data sink threw on a block
inline constexpr std::uint32_t kNoErrorRecord = 87;        // a failure without its result
inline constexpr std::uint32_t kOpenException = 574;       // an unexpected exception while opening
inline constexpr std::uint32_t kNoCharset = 1168;          // no character set in the response
inline constexpr std::uint32_t kHttpStatusError = 12153;   // status outside 200..299
inline constexpr std::uint32_t kCallbackException = 14109; // an exception escaped a step

inline constexpr const char* kUserAgent = "KORRPostman/1.1";
inline constexpr int kMaxRedirects = 10;
inline constexpr int kMaxResends = 3;
inline constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

// The result of a request or of one step: 0 for success, otherwise a Windows
// HTTP number or a code above; `status` holds the HTTP status when the
// failure is an unaccepted status, else 0.
struct Error
{
    std::uint32_t code = 0;
    std::uint32_t status = 0;

    bool ok() const { return code == 0; }
    friend bool operator==(const Error& a, const Error& b)
    {
        return a.code == b.code && a.status == b.status;
    }
};

// What every handle of this client has in common: it is open or not, and it
// releases what it holds when destroyed.
class HandleBase
{
public:
    virtual ~HandleBase() = default;
    HandleBase(const HandleBase&) = delete;
    HandleBase& operator=(const HandleBase&) = delete;

    bool isOpen() const { return open_; }

protected:
    HandleBase() = default;
    bool open_ = false;
};

// The session: the user agent and the process's transfer thread, which it
// keeps running while it lives. Throws korr::WinApiException "Could not create
// WinHTTP session" when the transfer thread cannot be made.
class Session : public HandleBase
{
public:
    Session();
    ~Session() override;

    const std::string& userAgent() const { return userAgent_; }
    const std::shared_ptr<HttpTransfers>& transfers() const { return transfers_; }

private:
    std::string userAgent_;
    std::shared_ptr<HttpTransfers> transfers_;
};

// A host and port of a session (libcurl keeps and reuses the connections
// themselves). Throws korr::WinApiException "Could not open WinHTTP
// connection on %0:%1" for an empty host or port 0.
class Connection : public HandleBase
{
public:
    Connection(Session& session, const std::string& host, std::uint16_t port);

    Session& session() const { return *session_; }
    const std::string& host() const { return host_; }
    std::uint16_t port() const { return port_; }

private:
    Session* session_;
    std::string host_;
    std::uint16_t port_;
};

// A URL taken apart. Only http and https are accepted; anything else, or text
// that is no URL, throws korr::WinApiException "URL parse error" (12006 for
// another scheme, 12005 otherwise). A port written in the URL is kept (else
// 443 for https, 80 for http), and so is the query; the fragment and any user
// name or password are dropped (they are never sent). Hosts are names in
// letters, digits, '.', '-' and '_', or IPv6 addresses in brackets; blanks
// and bytes beyond ASCII in the path and query are percent-encoded.
class Url
{
public:
    enum Scheme : int
    {
        Http = 1,
        Https = 2,
    };

    explicit Url(const String& text);

    const String& text() const { return text_; }
    Scheme scheme() const { return scheme_; }
    bool isHttps() const { return scheme_ == Https; }
    const std::string& host() const { return host_; }
    std::uint16_t port() const { return port_; }
    // From the '/' after the authority; "/" when the URL has no path.
    const std::string& path() const { return path_; }
    // The query with its '?', or empty.
    const std::string& extraInfo() const { return extraInfo_; }
    // What is asked for: scheme, host and port, path and query.
    std::string requestUrl() const;

private:
    String text_;
    Scheme scheme_ = Http;
    std::string host_;
    std::uint16_t port_ = 80;
    std::string path_;
    std::string extraInfo_;
};

struct RequestOptions
{
    String referrer;                 // none when empty
    String version;                  // "HTTP/1.0" or "HTTP/1.1" (the default)
    std::vector<String> acceptTypes; // one Accept header of them all, none when empty
    String headers;                  // more request headers, "Name: value" lines
    // The Windows open-request flags; only 0x800000 (secure) has a meaning
    // here, and the scheme decides it.
    std::uint32_t flags = 0;
    // libcurl's receive buffer, kept between 1 KiB and 512 KiB.
    std::uint32_t readBufferSize = 16384;
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::seconds stallTimeout{30};
};

// One HTTP request. Open it with openGet or openPost, connect to `finished`,
// then `start` it. The transfer thread runs the steps (headers, each block,
// the end); the progress fields are guarded by the request's lock, so the
// main thread may read them while a download runs.
//
// Destroying a request first detaches it from the transfer thread: once
// detached, no step runs and no `finished` follows, even one already queued.
// Every class that derives from Request and owns its data sink calls
// detach() first in its own destructor.
class Request : public HandleBase
{
public:
    struct Progress
    {
        int httpStatus = 0;
        std::uint64_t contentLength = 0; // 0 when the response names none
        std::uint64_t bytesRead = 0;
        bool completed = false;
    };

    Request();
    ~Request() override;

    // Prepare the request ("GET" or "POST"). They catch their own exceptions:
    // a korr::WinApiException gives its number, any other 574. openPost
    // copies the whole body stream (from its start).
    Error openGet(const String& url, const RequestOptions& options = {});
    Error openPost(const String& url, const RequestOptions& options, const String& contentType,
                   TStream& body);

    // Hands the request to the transfer thread. Throws korr::Exception
    // "winhttp Request::start: invalid handle" when it is not open, and
    // korr::narrow_cast_error for a body of 4 GiB or more. A request that is
    // already under way gives 12019.
    Error start();

    // Ends a transfer under way, which then completes with 12017 (operation
    // cancelled); closes the handle. Does nothing more on a closed request.
    void close();

    // The response body as text, decoded by the response's character set
    // (ResponseText.h). Empty unless the data sink is memory.
    String resultAsString() const;

    // The value of a response header (case-insensitive name), or 12150 when
    // the response has none.
    Error queryHeaderString(std::string_view name, std::string& value) const;

    int httpStatus() const;
    std::uint64_t contentLength() const;
    std::uint64_t bytesRead() const;
    bool completed() const;
    Error result() const;
    // All progress fields read at once under the lock.
    Progress progress() const;

    // The only completion notice, on the main thread; the pointer is this
    // request.
    Signal2<Error, Request*> finished;

protected:
    // Detaches from the transfer thread: on return no step of this request
    // runs or will run. Idempotent.
    void detach();

    void setSink(TStream* sink) { sink_ = sink; }
    TStream* sink() const { return sink_; }

    // Steps, run on the transfer thread.
    // The request ends: stores the result, then posts `finished`.
    virtual void complete(Error error);
    // The final response's headers are in: stores status and length; a
    // status outside 200..299 gives {12153, status} and no body is read.
    virtual Error onHeadersAvailable();
    // A block of the body, or the end of the body (length 0).
    virtual Error onReadComplete(const void* data, std::size_t length);
    // The transfer failed with that number; 12032 sends the request again.
    virtual Error onRequestError(std::uint32_t code);
    // Writes a block into the data sink; a sink that throws gives 29.
    virtual Error onData(const void* data, std::size_t length);

private:
    friend class RequestCallbacks;

    // A POST when contentType is given, else a GET.
    Error open(const String& url, const RequestOptions& options, const String* contentType,
               TStream* body);
    Error startTransfer();
    void closeHandle();
    bool headerLine(std::string_view line);
    std::size_t bodyBlock(const char* data, std::size_t length);
    void transferDone(int curlCode);
    void completeGuarded(Error error);
    void resetProgress();

    enum class State
    {
        Idle,
        Running,
        Done
    };

    mutable std::recursive_mutex lock_;
    // Guarded by lock_:
    int httpStatus_ = 0;
    std::uint64_t contentLength_ = 0;
    std::uint64_t bytesRead_ = 0;
    bool completed_ = false;
    Error result_;
    State state_ = State::Idle;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;

    // Transfer thread while running:
    std::size_t headerBytes_ = 0;
    bool headersDone_ = false;
    bool redirecting_ = false;
    Error stepError_;
    int resends_ = 0;

    std::string body_;
    std::uint64_t bodyLength_ = 0;
    TStream* sink_ = nullptr;
    std::unique_ptr<Session> session_;
    std::unique_ptr<Connection> connection_;
    String extraHeaders_;
    std::uint32_t readBufferSize_ = 16384;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    bool post_ = false;
    std::unique_ptr<RequestCallbacks> callbacks_;
    // Posted to the main thread when the request completes; it emits
    // `finished`. Only a weak reference travels, so a request destroyed
    // before the main thread gets to it emits nothing.
    Signal0 completion_;
};

// A request whose body ends up in memory, at most
// TDynamicMemStream::kSizeLimit bytes (a longer body fails with 29).
class MemoryDownloadRequest : public Request
{
public:
    MemoryDownloadRequest();
    ~MemoryDownloadRequest() override;

    const TDynamicMemStream& data() const { return data_; }

private:
    TDynamicMemStream data_;
};

// A request whose body is written to a file. The body goes to a temporary
// file beside the target, which replaces the target only when the download
// succeeded; a failed or cancelled download leaves no partial file under the
// target's name. One download per request. Throws korr::WinApiException
// when the file cannot be made.
class FileDownloadRequest : public Request
{
public:
    explicit FileDownloadRequest(const String& path);
    ~FileDownloadRequest() override;

    const String& path() const { return path_; }

protected:
    // Closes the file (and renames it over the target on success) first; a
    // failure there gives 29.
    void complete(Error error) override;

private:
    String path_;
    std::unique_ptr<ReplacingFileStream> file_;
};

// For tests and benchmarks that run their own server: trust only these
// certificate authorities (PEM) instead of the system's, and go direct
// rather than through a proxy. Verification stays on. Read (copied) when a
// request is opened, on the opening thread: a guard ends only when no
// request is being opened on another thread.
struct TransportOverrides
{
    std::string trustedAuthoritiesPem;
    bool bypassProxies = false;
};
struct TransportOverridesTag;
using TransportOverridesHook = GlobalHook<TransportOverridesTag, TransportOverrides>;

} // namespace korr::winhttp
