/*
 * Runs HTTP GET and POST requests over libcurl and reports failures as error codes.
 * Request::open() checks the URL and builds the curl handle, and start() hands it to the shared
 * HttpTransfers. From then on the transfer thread drives the request: header lines go to
 * headerLine(), body blocks through bodyBlock() to the sink, and the end to transferDone().
 * complete() records the result and posts a signal, so that finished is raised on the main thread.
 * Both threads read the status, counters and response headers under lock_, and a handle must leave
 * the transfer thread before it is freed.
 */
#include "core/runtime/http/HttpClient.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/base/NarrowCast.h"
#include "core/foundation/base/WinApiException.h"
#include "core/runtime/files/ReplacingFile.h"
#include "core/runtime/http/HttpErrors.h"
#include "core/runtime/http/HttpTransfers.h"
#include "core/runtime/http/ResponseText.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <curl/curl.h>
#include <limits>
#include <stdexcept>

namespace korr::winhttp {

namespace {

// Bounds for the caller's readBufferSize in bytes: open() clamps to them, so 100 becomes 1024.
constexpr std::uint32_t kMinReadBuffer = 1024;
constexpr std::uint32_t kMaxReadBuffer = 512 * 1024;

// Compares without regard to case; Url also uses it for the scheme. The casts matter because
// std::tolower is undefined for negative char values.
bool sameHeaderName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The result points into the given text, which must outlive it. Text of blanks alone gives an
// empty view.
std::string_view trimmed(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A CR or LF inside a value would end its header line and start another one, so values are checked
// with this before they go into a request.
bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A host name of letters, digits, dots, hyphens and underscores, or an IPv6
// address in brackets. Names in other scripts are not looked up.
bool plainHost(const std::string& host)
{
    if (host.empty())
        return false;
    auto within = [](const std::string& text, const char* extra) {
        return std::all_of(text.begin(), text.end(), [extra](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(extra, c);
        });
    };
    // For "[::1]" only "::1" is checked. The size test refuses "[]".
    if (host.front() == '[')
        return host.size() > 2 && host.back() == ']' &&
               within(host.substr(1, host.size() - 2), ":.");
    return within(host, ".-_");
}

// Runs a step on the transfer thread; exceptions never reach libcurl.
template <class F>
Error guardedStep(F&& step)
{
    try {
        return step();
    } catch (const std::runtime_error& e) {
        logging::logError("winhttp::staticCallback exception in callback: ", e.what());
    } catch (...) {
        logging::logError("winhttp::staticCallback exception in callback");
    }
    // The caller sees an ordinary failed step, so a throwing step ends the transfer like one that
    // returned an error.
    return {kCallbackException, 0};
}

} // namespace

// ---------------------------------------------------------------------------

Session::Session() : userAgent_(kUserAgent)
{
    // Failures leave as WinApiException, whose code Request::open() passes on. Another type would
    // be reported there as kOpenException.
    try {
        transfers_ = HttpTransfers::shared();
    } catch (const std::exception&) {
        throw WinApiException(translate("Could not create WinHTTP session"), kErrorInternal);
    }
    open_ = true;
}

Session::~Session() = default;

// Contacts no server; it only checks and keeps the target. The session is held by pointer and must
// outlive the connection.
Connection::Connection(Session& session, const std::string& host, std::uint16_t port)
    : session_(&session), host_(host), port_(port)
{
    if (host.empty() || port == 0 || hasLineBreak(host))
        throw WinApiException(String(translate("Could not open WinHTTP connection on %0:%1"))
                                  .arg(String(host))
                                  .arg(String(std::to_string(port)))
                                  .str(),
                              kErrorInvalidUrl);
    open_ = true;
}

// ---------------------------------------------------------------------------

Url::Url(const String& text) : text_(text)
{
    CURLU* url = curl_url();
    if (!url)
        throw WinApiException(translate("URL parse error"), kErrorNotEnoughMemory);
    // The checks below leave by exception, so the handle is released by a destructor.
    struct Free
    {
        CURLU* url;
        ~Free() { curl_url_cleanup(url); }
    } freeUrl{url};
    // Throws in all cases, so code after a call to it runs only for input that passed.
    auto fail = [](std::uint32_t code) {
        throw WinApiException(translate("URL parse error"), code);
    };
    const std::string utf8 = text.toUtf8();
    // c_str() ends at the first zero byte, so without this check a URL holding one would be cut
    // there and read as a different, shorter URL.
    if (utf8.find('\0') != std::string::npos || hasLineBreak(utf8))
        fail(kErrorInvalidUrl);
    // No guessed scheme, no default one: "example.org/x" is no URL here.
    // Blanks and other bytes a URL may not hold are percent-encoded in the
    // path and query.
    if (curl_url_set(url, CURLUPART_URL, utf8.c_str(),
                     CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) != CURLUE_OK)
        fail(kErrorInvalidUrl);
    // Returns an empty string for a part the URL lacks. libcurl allocates the value, so it is
    // copied and given back with curl_free.
    auto part = [&](CURLUPart which, unsigned flags) -> std::string {
        char* value = nullptr;
        if (curl_url_get(url, which, &value, flags) != CURLUE_OK || !value)
            return {};
        std::string result(value);
        curl_free(value);
        return result;
    };
    // CURLU_NON_SUPPORT_SCHEME above lets foreign schemes parse, so that they get their own error
    // code here instead of kErrorInvalidUrl.
    const std::string scheme = part(CURLUPART_SCHEME, 0);
    if (sameHeaderName(scheme, "https"))
        scheme_ = Https;
    else if (sameHeaderName(scheme, "http"))
        scheme_ = Http;
    else
        fail(kErrorUnrecognizedScheme);
    host_ = toLower(part(CURLUPART_HOST, 0));
    if (!plainHost(host_))
        fail(kErrorInvalidUrl);
    // Without a port in the URL the scheme's default is returned, 443 for https and 80 for http.
    const std::string port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    unsigned long number = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            fail(kErrorInvalidUrl);
        number = number * 10 + unsigned(c - '0');
        // Checked after each digit, so the number cannot overflow however long the text is:
        // "70000" fails at its fifth digit. An empty port stays 0 and is refused below.
        if (number > 65535)
            fail(kErrorInvalidUrl);
    }
    if (number == 0)
        fail(kErrorInvalidUrl);
    port_ = static_cast<std::uint16_t>(number);
    path_ = part(CURLUPART_PATH, 0);
    if (path_.empty())
        path_ = "/";
    const std::string query = part(CURLUPART_QUERY, 0);
    if (!query.empty())
        extraInfo_ = "?" + query;
    // A host the URL library writes differently when it reads the request
    // back (a percent-encoded one that decodes to a numeric address) is
    // taken as it reads back, so that what is asked for reads as itself;
    // one that does not settle is refused.
    for (int round = 0;; ++round) {
        CURLU* again = curl_url();
        if (!again)
            throw WinApiException(translate("URL parse error"), kErrorNotEnoughMemory);
        const Free freeAgain{again};
        char* value = nullptr;
        std::string host;
        if (curl_url_set(again, CURLUPART_URL, requestUrl().c_str(), CURLU_NON_SUPPORT_SCHEME) !=
                CURLUE_OK ||
            curl_url_get(again, CURLUPART_HOST, &value, 0) != CURLUE_OK || !value)
            fail(kErrorInvalidUrl);
        host.assign(value);
        curl_free(value);
        host = toLower(host);
        if (host == host_)
            break;
        // Rounds 0 and 1 may replace the host; if it still differs in round 2, the URL is refused.
        // A replacement has to pass plainHost() like the first one.
        if (round == 2 || !plainHost(host))
            fail(kErrorInvalidUrl);
        host_ = host;
    }
}

std::string Url::requestUrl() const
{
    return std::string(isHttps() ? "https" : "http") + "://" + host_ + ":" + std::to_string(port_) +
           path_ + extraInfo_;
}

// ---------------------------------------------------------------------------

// libcurl's callbacks, and the end of a transfer, reach the request through
// this class.
class RequestCallbacks : public TransferClient
{
public:
    explicit RequestCallbacks(Request* request) : request_(request) {}

    // The data is not zero-terminated, so the length has to travel with it. Returning anything but
    // the full length makes libcurl abort the transfer.
    static std::size_t header(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto* request = static_cast<Request*>(user);
        const std::size_t length = size * count;
        return request->headerLine(std::string_view(data, length)) ? length : 0;
    }

    // bodyBlock() answers with the number of bytes taken; a smaller number ends the transfer.
    static std::size_t write(char* data, std::size_t size, std::size_t count, void* user)
    {
        return static_cast<Request*>(user)->bodyBlock(data, size * count);
    }

    void transferEnded(CURL*, int curlCode) override { request_->transferDone(curlCode); }

private:
    // Not owned. The request owns this object, so the pointer stays good as long as the object
    // lives.
    Request* request_;
};

Request::Request() : callbacks_(std::make_unique<RequestCallbacks>(this))
{
    // completion_ is posted to the main thread by complete(), so finished is raised there, with
    // the result read at that moment.
    completion_.connect([this] { finished(result(), this); });
}

Request::~Request()
{
    // The order matters: freeing the handle while the transfer thread still works on it would pull
    // it away from under the callbacks.
    detach();
    closeHandle();
}

// Once this returns, the caller may free the handle and the sink. It can run twice for one handle,
// from a derived destructor and then from ~Request(), so remove() has to accept a handle it no
// longer holds.
void Request::detach()
{
    // Always through the transfer thread, even when the transfer has ended:
    // its last step may still be running there, and the removal waits for it.
    if (easy_ && session_)
        session_->transfers()->remove(easy_);
}

void Request::closeHandle()
{
    // The easy handle goes first because it refers to the header list, which libcurl does not
    // copy. Nulling both pointers makes a second call harmless.
    if (easy_) {
        curl_easy_cleanup(easy_);
        easy_ = nullptr;
    }
    if (headerList_) {
        curl_slist_free_all(headerList_);
        headerList_ = nullptr;
    }
    open_ = false;
}

void Request::close()
{
    detach();
    closeHandle();
    bool wasRunning;
    {
        // Read only after detach(): a transfer that ended by itself in the meantime is Done and
        // has reported already, so it is not reported again as cancelled. The guard ends before
        // complete(), which takes lock_ itself.
        std::lock_guard guard(lock_);
        wasRunning = state_ == State::Running;
    }
    if (wasRunning)
        completeGuarded({kErrorOperationCancelled, 0});
}

Error Request::openGet(const String& url, const RequestOptions& options)
{
    // The null content type is what makes open() build a GET.
    return open(url, options, nullptr, nullptr);
}

Error Request::openPost(const String& url, const RequestOptions& options, const String& contentType,
                        TStream& body)
{
    return open(url, options, &contentType, &body);
}

// Prepares everything and sends nothing. Failures come back as an Error: the code of a
// WinApiException, or kOpenException for other exceptions. A running request is refused and left
// alone.
Error Request::open(const String& urlText, const RequestOptions& options, const String* contentType,
                    TStream* body)
{
    try {
        {
            std::lock_guard guard(lock_);
            if (state_ == State::Running)
                return {kErrorIncorrectHandleState, 0};
        }
        // Parsed before the old handle is dropped, so a refused URL leaves that handle in place.
        const Url url(urlText);
        if (!session_)
            session_ = std::make_unique<Session>();
        connection_ = std::make_unique<Connection>(*session_, url.host(), url.port());
        readBufferSize_ = std::clamp(options.readBufferSize, kMinReadBuffer, kMaxReadBuffer);
        extraHeaders_ = options.headers;
        // Counts over all attempts of one opened request, so it is reset here and not in
        // resetProgress().
        resends_ = 0;

        detach();
        closeHandle();
        easy_ = curl_easy_init();
        if (!easy_) {
            logging::logError("WinHttpOpenRequest:", kErrorNotEnoughMemory);
            return {kErrorNotEnoughMemory, 0};
        }
        const TransportOverrides transport = TransportOverridesHook::get();
        const std::string requestUrl = url.requestUrl();
        curl_easy_setopt(easy_, CURLOPT_URL, requestUrl.c_str());
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, long(kMaxRedirects));
        // A request that began over https may be redirected to https only; one over http may go to
        // either. A refused target ends with CURLE_UNSUPPORTED_PROTOCOL, which transferDone()
        // reports as kErrorRedirectFailed.
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR,
                         url.isHttps() ? "https" : "http,https");
        // The certificate chain must verify and the certificate must match the host name. The
        // version set below is the lowest accepted, TLS 1.2.
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy_, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        if (!transport.trustedAuthoritiesPem.empty()) {
            // libcurl has to copy the bytes because transport is a local. Clearing the file and
            // directory options leaves the given authorities as the only ones from these sources.
            curl_blob blob{const_cast<char*>(transport.trustedAuthoritiesPem.data()),
                           transport.trustedAuthoritiesPem.size(), CURL_BLOB_COPY};
            curl_easy_setopt(easy_, CURLOPT_CAINFO_BLOB, &blob);
            curl_easy_setopt(easy_, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(easy_, CURLOPT_CAPATH, nullptr);
        }
        if (transport.bypassProxies) {
            // An empty proxy string also turns off proxies named in environment variables, which
            // leaving the option unset would not.
            curl_easy_setopt(easy_, CURLOPT_PROXY, "");
            curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
        }
        // Keeps a proxy's answer to CONNECT away from headerLine(), which would take it for the
        // server's answer.
        curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        // libcurl must not use signals for timeouts in a process with several threads.
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, session_->userAgent().c_str());
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()));
        // With the next-but-one line this ends a transfer that stays below one byte per second for
        // stallTimeout seconds. A slow download that keeps moving has no overall time limit.
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, long(options.stallTimeout.count()));
        curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, long(readBufferSize_));
        const std::string version = options.version.toUtf8();
        curl_easy_setopt(
            easy_, CURLOPT_HTTP_VERSION,
            long(version == "HTTP/1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
        const std::string referrer = options.referrer.toUtf8();
        if (!referrer.empty()) {
            if (hasLineBreak(referrer))
                return {kErrorInvalidParameter, 0};
            curl_easy_setopt(easy_, CURLOPT_REFERER, referrer.c_str());
        }
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &RequestCallbacks::header);
        // The callbacks get this object's address, so it must stay where it is until the transfer
        // has been removed.
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &RequestCallbacks::write);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);

        // Request headers: one line each; a line that is not "Name: value"
        // is refused rather than sent.
        auto addHeader = [&](const std::string& line) {
            // On failure libcurl returns null and keeps the old list, so headerList_ is replaced
            // only on success; otherwise closeHandle() could not free it.
            curl_slist* next = curl_slist_append(headerList_, line.c_str());
            if (!next)
                throw std::bad_alloc();
            headerList_ = next;
        };
        if (!options.acceptTypes.empty()) {
            std::string accept = "Accept: ";
            for (std::size_t i = 0; i < options.acceptTypes.size(); ++i) {
                // The types "text/html" and "image/png" become "Accept: text/html, image/png". A
                // comma within one entry would add a second type, so it is refused.
                const std::string type = options.acceptTypes[i].toUtf8();
                if (hasLineBreak(type) || type.find(',') != std::string::npos)
                    return {kErrorInvalidParameter, 0};
                accept += (i ? ", " : "") + type;
            }
            addHeader(accept);
        }
        const std::string extra = extraHeaders_.toUtf8();
        std::size_t from = 0;
        while (from <= extra.size()) {
            // CR and LF both end a line: "A: 1\r\nB: 2" gives "A: 1", an empty piece that is
            // skipped, and "B: 2". After the last piece, from is one past the size and the loop
            // stops.
            std::size_t end = extra.find_first_of("\r\n", from);
            if (end == std::string::npos)
                end = extra.size();
            const std::string_view line = trimmed(std::string_view(extra).substr(from, end - from));
            if (!line.empty()) {
                const std::size_t colon = line.find(':');
                if (colon == 0 || colon == std::string_view::npos ||
                    line.find('\0') != std::string_view::npos)
                    return {kErrorInvalidParameter, 0};
                addHeader(std::string(line));
            }
            from = end + 1;
        }

        body_.clear();
        bodyLength_ = 0;
        post_ = contentType != nullptr;
        if (contentType) {
            const std::string header = "Content-Type: " + contentType->toUtf8();
            if (hasLineBreak(contentType->toUtf8())) {
                logging::logError("WinHttpAddRequestHeaders(\"", header,
                                  "\"):", kErrorInvalidParameter);
                return {kErrorInvalidParameter, 0};
            }
            addHeader(header);
            curl_easy_setopt(easy_, CURLOPT_POST, 1L);
            // Rewound, so the whole stream is sent whatever its position was. The bytes are copied
            // to body_, and start() does not need the stream.
            body->seek(0, 0);
            bodyLength_ = body->size();
            // A body that cannot be announced is not copied: start refuses it.
            if (bodyLength_ <= std::numeric_limits<std::uint32_t>::max())
                body_ = body->readString(static_cast<std::uint32_t>(bodyLength_));
        } else {
            curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        }
        // Set once the list is complete, since the first append changes its head pointer.
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
        // Set last: closeHandle() cleared it above, so the early returns since then leave it false
        // and start() throws.
        open_ = true;
        return {};
    } catch (const WinApiException& e) {
        return {e.errorCode(), 0};
    } catch (...) {
        return {kOpenException, 0};
    }
}

Error Request::start()
{
    if (!easy_ || !open_)
        throw Exception(translate("winhttp Request::start: invalid handle"));
    const std::uint32_t total = narrow_cast<std::uint32_t>(bodyLength_);
    if (post_) {
        // The explicit size lets the body contain zero bytes. libcurl keeps only the pointer to
        // the data, so body_ must not change until the transfer has ended.
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(total));
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.data());
    }
    {
        std::lock_guard guard(lock_);
        if (state_ == State::Running)
            return {kErrorIncorrectHandleState, 0};
    }
    return startTransfer();
}

Error Request::startTransfer()
{
    // Also the way a resend begins, so what the failed attempt left behind is wiped first.
    resetProgress();
    {
        std::lock_guard guard(lock_);
        // Must come before add(): the transfer thread may finish before add() returns, and setting
        // Running afterwards would overwrite Done.
        state_ = State::Running;
    }
    session_->transfers()->add(easy_, callbacks_.get());
    return {};
}

// Leaves resends_ alone; clearing it here would let onRequestError() resend without limit.
void Request::resetProgress()
{
    std::lock_guard guard(lock_);
    httpStatus_ = 0;
    contentLength_ = 0;
    bytesRead_ = 0;
    completed_ = false;
    result_ = {};
    responseHeaders_.clear();
    headerBytes_ = 0;
    headersDone_ = false;
    redirecting_ = false;
    stepError_ = {};
}

bool Request::headerLine(std::string_view line)
{
    // A status line starts a new answer. Interim and redirect answers come before the final one,
    // so their headers are dropped and the size count restarts.
    if (line.substr(0, 5) == std::string_view("HTTP/")) {
        std::lock_guard guard(lock_);
        responseHeaders_.clear();
        headerBytes_ = 0;
        return true;
    }
    // The blank line ends the headers of one answer, and the status code decides whether it is the
    // final one.
    if (trimmed(line).empty()) {
        long code = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 100 && code < 200)
            return true; // an interim answer; the real one follows
        std::string location;
        // A 302 with a Location is passed over. A 302 without one, or a 304, counts as the final
        // answer, which onHeadersAvailable() then reports as a status error. queryHeaderString()
        // takes lock_, so it must not be held here.
        if (code >= 300 && code < 400 && code != 304 &&
            queryHeaderString("Location", location).ok()) {
            redirecting_ = true;
            return true; // libcurl follows it
        }
        headersDone_ = true;
        const Error e = guardedStep([&] { return onHeadersAvailable(); });
        if (!e.ok()) {
            // Kept because libcurl will report only a general write error for the refused line;
            // transferDone() prefers this one.
            stepError_ = e;
            return false;
        }
        return true;
    }
    headerBytes_ += line.size();
    // The limit is on the sum of the header lines of one answer, not on a single line.
    if (headerBytes_ > kMaxHeaderBytes) {
        stepError_ = {kErrorHeaderSizeOverflow, 0};
        return false;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return true; // a folded line or noise: not kept
    std::lock_guard guard(lock_);
    responseHeaders_.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                  std::string(trimmed(line.substr(colon + 1))));
    return true;
}

std::size_t Request::bodyBlock(const char* data, std::size_t length)
{
    // An empty block must not go further, since length 0 means the end of the body to
    // onReadComplete().
    if (length == 0)
        return 0;
    // The body of a redirect answer is reported as taken but reaches neither the sink nor the byte
    // count.
    if (!headersDone_)
        return length;
    const Error e = guardedStep([&] { return onReadComplete(data, length); });
    if (!e.ok()) {
        stepError_ = e;
        return 0; // libcurl ends the transfer
    }
    return length;
}

void Request::transferDone(int curlCode)
{
    Error e;
    // The step's own error comes first, because the curl code it provoked says less.
    if (!stepError_.ok()) {
        e = stepError_;
    } else if (curlCode == CURLE_OK) {
        // A transfer that succeeds without a final header block, such as one with only interim
        // answers, has no usable result.
        if (headersDone_)
            e = guardedStep([&] { return onReadComplete(nullptr, 0); });
        else
            e = {kErrorInvalidServerResponse, 0};
        if (e.ok())
            return; // the end of the body completed the request
    } else {
        std::uint32_t code = errorFromCurl(curlCode);
        if (redirecting_ && curlCode == CURLE_UNSUPPORTED_PROTOCOL)
            code = kErrorRedirectFailed; // to a scheme that is refused
        logging::logError(
            "HTTP transfer failed: ", curl_easy_strerror(static_cast<CURLcode>(curlCode)),
            " (curl ", curlCode, ", error ", code, ")");
        // An ok result means onRequestError() has started the transfer again, so the request must
        // not be completed now.
        e = guardedStep([&] { return onRequestError(code); });
        if (e.ok())
            return; // sent again
    }
    completeGuarded(e);
}

// Called on the transfer thread and from close(). An exception from complete() is logged and goes
// no further.
void Request::completeGuarded(Error error)
{
    try {
        complete(error);
    } catch (const std::runtime_error& e) {
        logging::logError("winhttp::staticCallback exception in completion handler: ", e.what());
    } catch (...) {
        logging::logError("winhttp::staticCallback exception in completion handler");
    }
}

void Request::complete(Error error)
{
    {
        // The result is stored before the signal is posted, so the handler on the main thread
        // finds it. The lock is released first.
        std::lock_guard guard(lock_);
        completed_ = true;
        result_ = error;
        state_ = State::Done;
    }
    postSignalToMainThread(completion_);
}

Error Request::onHeadersAvailable()
{
    long code = 0;
    if (curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK)
        code = 404;
    // Without a Content-Length, as in a chunked answer, libcurl gives -1 and contentLength() stays
    // 0. Progress displays must take 0 as unknown.
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        length = -1;
    {
        std::lock_guard guard(lock_);
        httpStatus_ = static_cast<int>(code);
        contentLength_ = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    }
    // The status travels in the second field: a 404 gives {kHttpStatusError, 404}. The error stops
    // the transfer in headerLine(), so the body of such an answer does not reach the sink.
    if (code < 200 || code > 299)
        return {kHttpStatusError, static_cast<std::uint32_t>(code)};
    return {};
}

Error Request::onReadComplete(const void* data, std::size_t length)
{
    // Length 0 is the end marker from transferDone(), and it completes the request successfully.
    if (length == 0) {
        complete({0, 0});
        return {};
    }
    const Error e = onData(data, length);
    if (!e.ok())
        return e;
    // Blocks are counted only after the sink took them, so a failed write does not show as
    // progress. The lock is not held during the write.
    std::lock_guard guard(lock_);
    bytesRead_ += length;
    return {};
}

Error Request::onRequestError(std::uint32_t code)
{
    // Code 0 would read as success, and transferDone() would then wait for a resend that was not
    // started.
    if (code == 0)
        return {kNoErrorRecord, 0};
    if (code == kErrorResendRequest && resends_ < kMaxResends) {
        ++resends_;
        return startTransfer();
    }
    return {code, 0};
}

Error Request::onData(const void* data, std::size_t length)
{
    // Without a sink the data is dropped, yet the caller still counts it.
    if (!sink_)
        return {};
    try {
        sink_->write(data, narrow_cast<std::uint32_t>(length));
    } catch (...) {
        return {kSinkWriteFailed, 0};
    }
    return {};
}

// Gives text only for a memory sink; with a file sink or none it is empty. The sink is written
// without lock_, so call this after completion.
String Request::resultAsString() const
{
    const auto* memory = dynamic_cast<const TDynamicMemStream*>(sink_);
    if (!memory)
        return {};
    std::string contentType;
    if (!queryHeaderString("Content-Type", contentType).ok())
        contentType.clear();
    // An empty stream may have no buffer, and a string_view should not be built on null here.
    const auto* bytes = reinterpret_cast<const char*>(memory->data());
    return decodeResponseText(contentType, std::string_view(bytes ? bytes : "", memory->size()));
}

// With repeated headers the first one wins. When the name is absent, value is left as it was.
Error Request::queryHeaderString(std::string_view name, std::string& value) const
{
    std::lock_guard guard(lock_);
    for (const auto& [key, text] : responseHeaders_)
        if (sameHeaderName(key, name)) {
            value = text;
            return {};
        }
    return {kErrorHeaderNotFound, 0};
}

int Request::httpStatus() const
{
    std::lock_guard guard(lock_);
    return httpStatus_;
}

std::uint64_t Request::contentLength() const
{
    std::lock_guard guard(lock_);
    return contentLength_;
}

std::uint64_t Request::bytesRead() const
{
    std::lock_guard guard(lock_);
    return bytesRead_;
}

bool Request::completed() const
{
    std::lock_guard guard(lock_);
    return completed_;
}

Error Request::result() const
{
    std::lock_guard guard(lock_);
    return result_;
}

Request::Progress Request::progress() const
{
    // One lock for all four values, so they belong to the same moment; separate getter calls could
    // mix two states.
    std::lock_guard guard(lock_);
    return {httpStatus_, contentLength_, bytesRead_, completed_};
}

// ---------------------------------------------------------------------------

MemoryDownloadRequest::MemoryDownloadRequest()
{
    setSink(&data_);
}

MemoryDownloadRequest::~MemoryDownloadRequest()
{
    // data_ is destroyed before ~Request() runs, so the transfer thread has to let go of it here;
    // the detach in the base would come too late.
    detach();
}

FileDownloadRequest::FileDownloadRequest(const String& path)
    : path_(path), file_(std::make_unique<ReplacingFileStream>())
{
    file_->openFor(path, TFileStream::ModeCreate | TFileStream::ModeWrite);
    setSink(file_.get());
}

FileDownloadRequest::~FileDownloadRequest()
{
    // Same rule for file_: the transfer must be gone before the stream is.
    detach();
}

void FileDownloadRequest::complete(Error error)
{
    // The file is committed before the base class announces the end, so whoever handles finished
    // sees it in place. A failed commit turns success into kSinkWriteFailed; after a failed
    // transfer the new content is abandoned.
    if (error.ok()) {
        try {
            file_->commit();
        } catch (...) {
            error = {kSinkWriteFailed, 0};
        }
    } else {
        file_->abandon();
    }
    Request::complete(error);
}

} // namespace korr::winhttp
