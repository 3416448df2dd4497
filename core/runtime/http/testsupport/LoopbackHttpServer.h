#pragma once
// A small web server on 127.0.0.1 for the tests and benchmarks of the HTTP
// client. Each connection is served by a thread of its own: one request, one
// reply, then the connection is closed. Replies come from a handler the test
// gives; the server records what it was asked.
//
// HTTPS uses a TestCertificateAuthority: an authority and a server
// certificate for 127.0.0.1 and "localhost", made with OpenSSL when the
// authority is built.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korr::winhttp::testing {

class TestCertificateAuthority
{
public:
    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    // The authority's certificate, PEM: what a client must trust.
    const std::string& authorityPem() const { return authorityPem_; }
    // An authority of its own, which issued nothing the server shows.
    static std::string unrelatedAuthorityPem();

    // The server's certificate and key, for the server (OpenSSL objects).
    void* serverCertificate() const { return serverCertificate_; }
    void* serverKey() const { return serverKey_; }

private:
    void* authorityKey_ = nullptr;
    void* authorityCertificate_ = nullptr;
    void* serverKey_ = nullptr;
    void* serverCertificate_ = nullptr;
    std::string authorityPem_;
};

struct HttpExchange
{
    std::string method;
    std::string target; // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of a header (any case), or empty.
    std::string header(const std::string& name) const;
};

struct HttpReply
{
    enum class Kind
    {
        Answer,      // status line, headers, body, close
        CloseAtOnce, // close the connection without a byte
        Stall,       // headers and the first stallAfter bytes, then wait for release()
        Garbage,     // a line that is no HTTP, then close
    };
    Kind kind = Kind::Answer;
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When not 0: a body of that many pattern bytes (patternByte) instead.
    std::uint64_t patternBytes = 0;
    // false: no Content-Length; the end of the connection ends the body.
    bool sendLength = true;
    std::size_t stallAfter = 0;
};

// The bytes of a pattern body at an offset.
std::uint8_t patternByte(std::uint64_t offset);

class LoopbackHttpServer
{
public:
    using Handler = std::function<HttpReply(const HttpExchange&)>;

    // Listens at once; `tls` (kept by the caller) makes it an HTTPS server.
    explicit LoopbackHttpServer(Handler handler, const TestCertificateAuthority* tls = nullptr);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http(s)://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;

    std::vector<HttpExchange> exchanges() const;
    std::size_t connectionCount() const;
    // Replies that wait in Stall; release() lets them end (the connection is
    // closed without the rest).
    std::size_t stalledCount() const;
    void release();

private:
    struct Impl;
    void acceptLoop();
    void serve(int fd);

    Handler handler_;
    const TestCertificateAuthority* tls_;
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool releasedFlag_ = false;
    std::vector<HttpExchange> exchanges_;
    std::size_t connections_ = 0;
    std::size_t stalled_ = 0;
    std::vector<std::thread> workers_;
    std::thread acceptThread_;
};

} // namespace korr::winhttp::testing
