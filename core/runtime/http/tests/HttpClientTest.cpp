#include "core/runtime/http/HttpClient.h"

#include "core/foundation/base/NarrowCast.h"
#include "core/foundation/base/WinApiException.h"
#include "core/runtime/http/HttpErrors.h"
#include "core/runtime/http/HttpTransfers.h"
#include "core/runtime/http/testsupport/LoopbackHttpServer.h"
#include "testing/TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <wx/thread.h>

using namespace korr;
using namespace korr::winhttp;
using korr::winhttp::testing::HttpExchange;
using korr::winhttp::testing::HttpReply;
using korr::winhttp::testing::LoopbackHttpServer;
using korr::winhttp::testing::TestCertificateAuthority;

namespace {

HttpReply answer(int status, std::string body,
                 std::vector<std::pair<std::string, std::string>> headers = {})
{
    HttpReply reply;
    reply.status = status;
    reply.reason = status == 200 ? "OK" : "Other";
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}

HttpReply stall(std::string body, std::size_t after)
{
    HttpReply reply = answer(200, std::move(body));
    reply.kind = HttpReply::Kind::Stall;
    reply.stallAfter = after;
    return reply;
}

// Records every `finished` of a request.
struct Finishes
{
    std::vector<Error> errors;
    std::vector<Request*> requests;
    bool onMainThread = true;

    void watch(Request& request)
    {
        request.finished.connect([this](Error e, Request* r) {
            errors.push_back(e);
            requests.push_back(r);
            onMainThread = onMainThread && wxThread::IsMain();
        });
    }
    bool waitForOne() const
    {
        return korr::testing::pumpUntil([this] { return !errors.empty(); });
    }
};

class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        overrides.emplace(TransportOverrides{authority().authorityPem(), true});
    }
    void TearDown() override { overrides.reset(); }

    static const TestCertificateAuthority& authority()
    {
        static TestCertificateAuthority made;
        return made;
    }

    // Runs a GET to the end on the main thread's terms.
    Error fetch(Request& request, const std::string& url, const RequestOptions& options = {})
    {
        Finishes finishes;
        finishes.watch(request);
        const Error opened = request.openGet(url, options);
        if (!opened.ok())
            return opened;
        EXPECT_TRUE(request.start().ok());
        EXPECT_TRUE(finishes.waitForOne());
        if (finishes.errors.empty())
            return {0xFFFFFFFF, 0};
        EXPECT_EQ(finishes.requests.front(), &request);
        EXPECT_TRUE(finishes.onMainThread);
        EXPECT_EQ(request.result(), finishes.errors.front());
        return finishes.errors.front();
    }

    std::optional<TransportOverridesHook::Scope> overrides;
};

// A stream that claims 4 GiB and refuses to be read.
class HugeStream : public TDynamicMemStream
{
public:
    std::uint64_t size() const override { return std::uint64_t(1) << 32; }
    void read(void*, std::uint32_t) override { throw std::runtime_error("not readable"); }
};

} // namespace

TEST_F(HttpClientTest, GetIntoMemoryKeepsPortAndQuery)
{
    LoopbackHttpServer server([](const HttpExchange&) {
        return answer(200, "<update>\xC3\xA9</update>",
                      {{"Content-Type", "text/xml; charset=UTF-8"}});
    });
    MemoryDownloadRequest request;
    RequestOptions options;
    options.acceptTypes = {"application/xml", "text/*"};
    options.headers = "X-One: 1\r\nX-Two: two";
    EXPECT_EQ(fetch(request, server.url("/feed.xml?channel=beta&n=1#part"), options), Error{});

    EXPECT_EQ(request.resultAsString().ToStdWstring(), L"<update>\u00E9</update>");
    const Request::Progress p = request.progress();
    EXPECT_EQ(p.httpStatus, 200);
    EXPECT_EQ(p.contentLength, 19u);
    EXPECT_EQ(p.bytesRead, 19u);
    EXPECT_TRUE(p.completed);

    const std::vector<HttpExchange> seen = server.exchanges();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/feed.xml?channel=beta&n=1");
    EXPECT_EQ(seen[0].header("User-Agent"), "KORRPostman/1.1");
    EXPECT_EQ(seen[0].header("Accept"), "application/xml, text/*");
    EXPECT_EQ(seen[0].header("X-One"), "1");
    EXPECT_EQ(seen[0].header("X-Two"), "two");
    EXPECT_EQ(seen[0].header("Host"), "127.0.0.1:" + std::to_string(server.port()));
}

TEST_F(HttpClientTest, StatusOutsideSuccessEndsWithoutBody)
{
    LoopbackHttpServer server([](const HttpExchange& e) {
        if (e.target == "/moved")
            return answer(302, "", {{"Location", "/gone"}});
        return answer(404, "not here");
    });
    for (const char* path : {"/missing", "/moved"}) {
        MemoryDownloadRequest request;
        EXPECT_EQ(fetch(request, server.url(path)), (Error{kHttpStatusError, 404})) << path;
        EXPECT_EQ(request.httpStatus(), 404);
        EXPECT_EQ(request.bytesRead(), 0u);
        EXPECT_EQ(request.data().size(), 0u);
    }
}

TEST_F(HttpClientTest, WithoutLengthReadsToTheEnd)
{
    LoopbackHttpServer server([](const HttpExchange&) {
        HttpReply reply;
        reply.patternBytes = 300000;
        reply.sendLength = false;
        return reply;
    });
    MemoryDownloadRequest request;
    EXPECT_EQ(fetch(request, server.url("/stream")), Error{});
    EXPECT_EQ(request.contentLength(), 0u);
    EXPECT_EQ(request.bytesRead(), 300000u);
    ASSERT_EQ(request.data().size(), 300000u);
    for (std::uint64_t i : {0ull, 65535ull, 65536ull, 299999ull})
        EXPECT_EQ(request.data().data()[i], korr::winhttp::testing::patternByte(i)) << i;
}

TEST_F(HttpClientTest, TransportFailures)
{
    std::atomic<int> answered{0};
    LoopbackHttpServer server([&](const HttpExchange& e) {
        if (e.target == "/garbage") {
            HttpReply reply;
            reply.kind = HttpReply::Kind::Garbage;
            return reply;
        }
        if (e.target == "/flaky" && answered++ < 2) {
            HttpReply reply;
            reply.kind = HttpReply::Kind::CloseAtOnce;
            return reply;
        }
        if (e.target == "/flaky")
            return answer(200, "at last");
        HttpReply reply;
        reply.kind = HttpReply::Kind::CloseAtOnce;
        return reply;
    });
    std::uint16_t closedPort;
    {
        LoopbackHttpServer gone([](const HttpExchange&) { return answer(200, ""); });
        closedPort = gone.port();
    }
    struct Case
    {
        std::string url;
        Error result;
        std::size_t connections; // made for this case
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", {kErrorCannotConnect, 0}, 0},
        {server.url("/garbage"), {kErrorInvalidServerResponse, 0}, 1},
        // Asked again twice, then answered.
        {server.url("/flaky"), {}, 3},
        // Never answered: asked again kMaxResends times, then given up.
        {server.url("/silent"), {kErrorResendRequest, 0}, 1 + kMaxResends},
    };
    for (const Case& c : cases) {
        const std::size_t before = server.connectionCount();
        MemoryDownloadRequest request;
        EXPECT_EQ(fetch(request, c.url), c.result) << c.url;
        EXPECT_EQ(server.connectionCount() - before, c.connections) << c.url;
    }
}

TEST_F(HttpClientTest, StalledTransferTimesOut)
{
    // Headers, then silence.
    LoopbackHttpServer server([](const HttpExchange&) { return stall(std::string(100, 'x'), 0); });
    MemoryDownloadRequest request;
    RequestOptions options;
    options.stallTimeout = std::chrono::seconds(1);
    EXPECT_EQ(fetch(request, server.url("/slow"), options), (Error{kErrorTimeout, 0}));
    EXPECT_EQ(request.httpStatus(), 200);
    EXPECT_EQ(request.bytesRead(), 0u);
    server.release();
}

TEST_F(HttpClientTest, DestroyedRequestsNeverFinish)
{
    LoopbackHttpServer server([](const HttpExchange& e) {
        if (e.target == "/quick")
            return answer(200, "done");
        return stall(std::string(100, 'x'), 10);
    });
    Finishes finishes;
    // Mid-transfer, into memory and into a file.
    korr::testing::TempDir folder;
    const std::string target = (folder / "setup.bin").string();
    {
        MemoryDownloadRequest memory;
        FileDownloadRequest file(target);
        for (Request* r : {static_cast<Request*>(&memory), static_cast<Request*>(&file)}) {
            finishes.watch(*r);
            ASSERT_TRUE(r->openGet(server.url("/slow")).ok());
            ASSERT_TRUE(r->start().ok());
        }
        ASSERT_TRUE(korr::testing::waitUntil(
            [&] { return memory.bytesRead() == 10 && file.bytesRead() == 10; }));
    }
    server.release();
    // Completed on the transfer thread, destroyed before the main thread ran
    // the queued notice.
    {
        MemoryDownloadRequest request;
        finishes.watch(request);
        ASSERT_TRUE(request.openGet(server.url("/quick")).ok());
        ASSERT_TRUE(request.start().ok());
        ASSERT_TRUE(korr::testing::waitUntil([&] { return request.completed(); }));
    }
    korr::testing::pumpEvents();
    korr::testing::pumpEvents();
    EXPECT_TRUE(finishes.errors.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(HttpClientTest, TheTransferThreadOutlivesItsRequests)
{
    LoopbackHttpServer server([](const HttpExchange&) { return answer(200, "done"); });
    std::weak_ptr<HttpTransfers> first;
    for (int round = 0; round < 2; ++round) {
        MemoryDownloadRequest request;
        ASSERT_TRUE(request.openGet(server.url("/")).ok());
        ASSERT_TRUE(request.start().ok());
        ASSERT_TRUE(korr::testing::waitUntil([&] { return request.completed(); }));
        if (round == 0)
            first = HttpTransfers::shared();
    }
    korr::testing::pumpEvents();
    // No request holds it now: the same thread (and its connection caches)
    // stays for the next one.
    EXPECT_FALSE(first.expired());
    EXPECT_EQ(first.lock(), HttpTransfers::shared());
}

TEST_F(HttpClientTest, CloseCancelsOnce)
{
    LoopbackHttpServer server([](const HttpExchange&) { return stall(std::string(100, 'x'), 10); });
    MemoryDownloadRequest request;
    Finishes finishes;
    finishes.watch(request);
    ASSERT_TRUE(request.openGet(server.url("/slow")).ok());
    ASSERT_TRUE(request.start().ok());
    ASSERT_TRUE(korr::testing::waitUntil([&] { return request.bytesRead() == 10; }));
    request.close();
    request.close();
    EXPECT_FALSE(request.isOpen());
    ASSERT_TRUE(finishes.waitForOne());
    korr::testing::pumpEvents();
    EXPECT_EQ(finishes.errors, (std::vector<Error>{{kErrorOperationCancelled, 0}}));
    server.release();
}

TEST_F(HttpClientTest, PostSendsBodyAndContentType)
{
    LoopbackHttpServer server([](const HttpExchange& e) { return answer(200, "echo:" + e.body); });
    MemoryDownloadRequest request;
    TDynamicMemStream body;
    body.write("a=1&b=2", 7);
    Finishes finishes;
    finishes.watch(request);
    ASSERT_EQ(request.openPost(server.url("/form"), {}, "application/x-www-form-urlencoded", body),
              Error{});
    ASSERT_TRUE(request.start().ok());
    ASSERT_TRUE(finishes.waitForOne());
    EXPECT_EQ(finishes.errors.front(), Error{});
    EXPECT_EQ(request.resultAsString().ToStdString(), "echo:a=1&b=2");
    const HttpExchange seen = server.exchanges().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.body, "a=1&b=2");
}

TEST_F(HttpClientTest, StartRefusesWhatCannotBeSent)
{
    MemoryDownloadRequest unopened;
    try {
        unopened.start();
        ADD_FAILURE() << "started without a handle";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message().ToStdString(), "winhttp Request::start: invalid handle");
    }

    LoopbackHttpServer server([](const HttpExchange&) { return answer(200, ""); });
    MemoryDownloadRequest request;
    HugeStream huge;
    ASSERT_EQ(request.openPost(server.url("/upload"), {}, "application/octet-stream", huge),
              Error{});
    EXPECT_THROW(request.start(), narrow_cast_error);
    EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(HttpClientTest, OpeningRefusesBadInput)
{
    struct Case
    {
        const char* url;
        const char* headers;
        const char* contentType; // POST when set
        std::uint32_t code;
    };
    const Case cases[] = {
        {"ftp://127.0.0.1/file", "", nullptr, kErrorUnrecognizedScheme},
        {"file:///etc/passwd", "", nullptr, kErrorUnrecognizedScheme},
        {"no url at all", "", nullptr, kErrorInvalidUrl},
        {"http://127.0.0.1:99999/", "", nullptr, kErrorInvalidUrl},
        {"http://127.0.0.1/\r\nX-Evil: 1", "", nullptr, kErrorInvalidUrl},
        {"http://b\xC3\xBC"
         "cher.example/",
         "", nullptr, kErrorInvalidUrl},
        {"http://127.0.0.1/", "no colon here", nullptr, kErrorInvalidParameter},
        {"http://127.0.0.1/", "", "text/plain\r\nX-Evil: 1", kErrorInvalidParameter},
    };
    for (const Case& c : cases) {
        MemoryDownloadRequest request;
        RequestOptions options;
        options.headers = c.headers;
        TDynamicMemStream body;
        const Error e = c.contentType ? request.openPost(c.url, options, c.contentType, body)
                                      : request.openGet(c.url, options);
        EXPECT_EQ(e, (Error{c.code, 0})) << c.url << " " << c.headers;
    }
    try {
        Url bad("gopher://x/");
        ADD_FAILURE();
    } catch (const WinApiException& e) {
        EXPECT_EQ(e.errorCode(), kErrorUnrecognizedScheme);
    }
}

TEST_F(HttpClientTest, UrlKeepsPortAndQuery)
{
    const Url url("HTTPS://user:secret@Example.org:8443/a/b.xml?x=1&y=2#top");
    EXPECT_TRUE(url.isHttps());
    EXPECT_EQ(url.port(), 8443);
    EXPECT_EQ(url.path(), "/a/b.xml");
    EXPECT_EQ(url.extraInfo(), "?x=1&y=2");
    EXPECT_EQ(url.requestUrl(), "https://example.org:8443/a/b.xml?x=1&y=2");
    EXPECT_EQ(Url("http://example.org").requestUrl(), "http://example.org:80/");
    EXPECT_EQ(Url("https://example.org/").port(), 443);
    EXPECT_EQ(Url(L"http://example.org/a b/\u00E9?q=1 2").requestUrl(),
              "http://example.org:80/a%20b/%c3%a9?q=1+2");
    // A host the library writes anew when it reads the request back (a
    // percent-encoded one that decodes to a numeric address) is the one it
    // reads back: what is asked for reads as itself.
    const Url numeric("HTTP://%333333?p");
    EXPECT_EQ(Url(korr::String::fromUtf8(numeric.requestUrl())).requestUrl(),
              numeric.requestUrl());
}

TEST_F(HttpClientTest, HttpsVerifiesTheServer)
{
    LoopbackHttpServer server(
        [](const HttpExchange& e) {
            if (e.target == "/to-plain")
                return answer(302, "", {{"Location", "http://127.0.0.1:1/"}});
            return answer(200, "secret");
        },
        &authority());
    {
        MemoryDownloadRequest request;
        EXPECT_EQ(fetch(request, server.url("/feed")), Error{});
        EXPECT_EQ(request.resultAsString().ToStdString(), "secret");
    }
    {
        // Never from https down to http.
        MemoryDownloadRequest request;
        EXPECT_EQ(fetch(request, server.url("/to-plain")), (Error{kErrorRedirectFailed, 0}));
    }
    // A server whose certificate no trusted authority issued.
    const TransportOverridesHook::Scope unrelated(
        TransportOverrides{TestCertificateAuthority::unrelatedAuthorityPem(), true});
    MemoryDownloadRequest request;
    EXPECT_EQ(fetch(request, server.url("/feed")), (Error{kErrorSecureFailure, 0}));
    EXPECT_EQ(request.bytesRead(), 0u);
}

TEST_F(HttpClientTest, RedirectsAreFollowed)
{
    LoopbackHttpServer server([](const HttpExchange& e) {
        if (e.target == "/old")
            return answer(301, "moved", {{"Location", "/new?k=v"}});
        return answer(200, "new:" + e.target);
    });
    MemoryDownloadRequest request;
    EXPECT_EQ(fetch(request, server.url("/old")), Error{});
    EXPECT_EQ(request.httpStatus(), 200);
    EXPECT_EQ(request.resultAsString().ToStdString(), "new:/new?k=v");
}

TEST_F(HttpClientTest, FileDownloadReplacesTargetOnlyOnSuccess)
{
    LoopbackHttpServer server([](const HttpExchange& e) {
        if (e.target == "/missing")
            return answer(404, "");
        HttpReply reply;
        reply.patternBytes = 200000;
        return reply;
    });
    korr::testing::TempDir folder;
    const auto target = folder / "TXv4Setup.bin";
    korr::testing::writeFile(target, "previous");
    {
        FileDownloadRequest request(target.string());
        EXPECT_EQ(fetch(request, server.url("/missing")), (Error{kHttpStatusError, 404}));
    }
    EXPECT_EQ(korr::testing::readFile(target), "previous");
    {
        FileDownloadRequest request(target.string());
        EXPECT_EQ(fetch(request, server.url("/setup")), Error{});
        EXPECT_EQ(request.bytesRead(), 200000u);
    }
    const std::string bytes = korr::testing::readFile(target);
    ASSERT_EQ(bytes.size(), 200000u);
    EXPECT_EQ(std::uint8_t(bytes[123457]), korr::winhttp::testing::patternByte(123457));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(HttpClientTest, MemoryBodiesAreCapped)
{
    LoopbackHttpServer server([](const HttpExchange&) {
        HttpReply reply;
        reply.patternBytes = TDynamicMemStream::kSizeLimit + 1ull;
        return reply;
    });
    MemoryDownloadRequest request;
    EXPECT_EQ(fetch(request, server.url("/huge")), (Error{kSinkWriteFailed, 0}));
    EXPECT_LE(request.data().size(), TDynamicMemStream::kSizeLimit);
}

TEST_F(HttpClientTest, ExceptionsInStepsEndTheRequest)
{
    // A sink that throws a standard exception from its step: the request
    // still ends, with the sink's code.
    class ThrowingHeaders : public MemoryDownloadRequest
    {
    protected:
        Error onHeadersAvailable() override { throw std::runtime_error("header step failed"); }
    };
    LoopbackHttpServer server([](const HttpExchange&) { return answer(200, "body"); });
    ThrowingHeaders request;
    EXPECT_EQ(fetch(request, server.url("/x")), (Error{kCallbackException, 0}));
    EXPECT_EQ(request.bytesRead(), 0u);
}
