#include "core/runtime/http/testsupport/LoopbackHttpServer.h"

#include "platform/errors/WinError.h"
#include "platform/tcp/TcpSocket.h"

#include <algorithm>
#include <cctype>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace korr::winhttp::testing {

namespace {

constexpr int kPollMs = 20;
constexpr std::size_t kMaxRequestHead = 64 * 1024;
constexpr std::size_t kMaxRequestBody = 16 * 1024 * 1024;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificates: ") + what);
}

EVP_PKEY* makeKey()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    check(key != nullptr, "key");
    return key;
}

void addExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value)
{
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `key`, issued by `issuer` (itself when null) and signed
// with `signer`.
X509* makeCertificate(EVP_PKEY* key, X509* issuer, EVP_PKEY* signer, const char* commonName,
                      bool authority, long serial)
{
    X509* cert = X509_new();
    check(cert != nullptr, "certificate");
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
    if (authority) {
        addExtension(cert, &ctx, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert, &ctx, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert, &ctx, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, &ctx, NID_key_usage, "critical,digitalSignature");
        addExtension(cert, &ctx, NID_ext_key_usage, "serverAuth");
        addExtension(cert, &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(cert, &ctx, NID_authority_key_identifier, "keyid");
    }
    check(X509_sign(cert, signer, EVP_sha256()) > 0, "signature");
    return cert;
}

std::string pemOf(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(length));
    BIO_free(bio);
    return pem;
}

bool sameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A connection's byte stream: plain or through TLS, reads give up when the
// server stops.
class Stream
{
public:
    Stream(int fd, SSL_CTX* tls, const std::atomic<bool>& stop) : fd_(fd), stop_(stop)
    {
        if (!tls)
            return;
        ssl_ = SSL_new(tls);
        BIO* bio = BIO_new(method());
        BIO_set_data(bio, this);
        BIO_set_init(bio, 1);
        SSL_set_bio(ssl_, bio, bio);
    }
    ~Stream()
    {
        if (ssl_)
            SSL_free(ssl_);
        platform::tcpCloseDescriptor(fd_);
    }

    bool handshake() { return !ssl_ || SSL_accept(ssl_) == 1; }

    // Bytes read (0 at the end or on failure).
    long read(void* buffer, std::size_t size)
    {
        if (!ssl_)
            return rawRead(buffer, size);
        std::size_t done = 0;
        return SSL_read_ex(ssl_, buffer, size, &done) == 1 ? long(done) : 0;
    }

    bool write(const void* data, std::size_t size)
    {
        if (!ssl_)
            return platform::tcpWriteAll(fd_, data, size) == long(size);
        std::size_t done = 0;
        while (done < size) {
            std::size_t n = 0;
            if (SSL_write_ex(ssl_, static_cast<const char*>(data) + done, size - done, &n) != 1)
                return false;
            done += n;
        }
        return true;
    }
    bool write(const std::string& text) { return write(text.data(), text.size()); }

    void closeTls()
    {
        if (ssl_)
            SSL_shutdown(ssl_);
    }

private:
    long rawRead(void* buffer, std::size_t size)
    {
        for (;;) {
            platform::setLastError(0);
            const long n = platform::tcpReadSome(fd_, buffer, size, kPollMs);
            if (n >= 0)
                return n;
            if (platform::lastError() != 0 || stop_)
                return 0;
        }
    }

    static BIO_METHOD* method()
    {
        static BIO_METHOD* m = [] {
            BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "loopback");
            BIO_meth_set_read_ex(made,
                                 [](BIO* bio, char* data, std::size_t size, std::size_t* read) {
                                     auto* self = static_cast<Stream*>(BIO_get_data(bio));
                                     const long n = self->rawRead(data, size);
                                     *read = n > 0 ? std::size_t(n) : 0;
                                     return n > 0 ? 1 : 0;
                                 });
            BIO_meth_set_write_ex(
                made, [](BIO* bio, const char* data, std::size_t size, std::size_t* written) {
                    auto* self = static_cast<Stream*>(BIO_get_data(bio));
                    if (platform::tcpWriteAll(self->fd_, data, size) != long(size))
                        return 0;
                    *written = size;
                    return 1;
                });
            BIO_meth_set_ctrl(made, [](BIO*, int cmd, long, void*) -> long {
                return cmd == BIO_CTRL_FLUSH ? 1 : 0;
            });
            return made;
        }();
        return m;
    }

    int fd_;
    const std::atomic<bool>& stop_;
    SSL* ssl_ = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------

TestCertificateAuthority::TestCertificateAuthority()
{
    EVP_PKEY* caKey = makeKey();
    X509* ca = makeCertificate(caKey, nullptr, caKey, "Loopback Test Authority", true, 1);
    EVP_PKEY* serverKey = makeKey();
    X509* server = makeCertificate(serverKey, ca, caKey, "127.0.0.1", false, 2);
    authorityKey_ = caKey;
    authorityCertificate_ = ca;
    serverKey_ = serverKey;
    serverCertificate_ = server;
    authorityPem_ = pemOf(ca);
}

TestCertificateAuthority::~TestCertificateAuthority()
{
    X509_free(static_cast<X509*>(serverCertificate_));
    EVP_PKEY_free(static_cast<EVP_PKEY*>(serverKey_));
    X509_free(static_cast<X509*>(authorityCertificate_));
    EVP_PKEY_free(static_cast<EVP_PKEY*>(authorityKey_));
}

std::string TestCertificateAuthority::unrelatedAuthorityPem()
{
    EVP_PKEY* key = makeKey();
    X509* ca = makeCertificate(key, nullptr, key, "Loopback Test Authority", true, 1);
    std::string pem = pemOf(ca);
    X509_free(ca);
    EVP_PKEY_free(key);
    return pem;
}

std::string HttpExchange::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (sameText(key, name))
            return value;
    return {};
}

std::uint8_t patternByte(std::uint64_t offset)
{
    const std::uint64_t at = offset & 0xFFFF; // periodic, so a block serves every offset
    return static_cast<std::uint8_t>((at * 31 + (at >> 8)) & 0xFF);
}

// ---------------------------------------------------------------------------

struct LoopbackHttpServer::Impl
{
    platform::TcpListener listener;
    SSL_CTX* tls = nullptr;
    ~Impl()
    {
        if (tls)
            SSL_CTX_free(tls);
    }
};

LoopbackHttpServer::LoopbackHttpServer(Handler handler, const TestCertificateAuthority* tls)
    : handler_(std::move(handler)), tls_(tls), impl_(std::make_unique<Impl>())
{
    if (tls_) {
        impl_->tls = SSL_CTX_new(TLS_server_method());
        check(impl_->tls != nullptr, "server context");
        check(SSL_CTX_use_certificate(impl_->tls, static_cast<X509*>(tls_->serverCertificate())) ==
                  1,
              "server certificate");
        check(SSL_CTX_use_PrivateKey(impl_->tls, static_cast<EVP_PKEY*>(tls_->serverKey())) == 1,
              "server key");
    }
    if (!impl_->listener.listen(0))
        throw std::runtime_error("loopback server: cannot listen");
    port_ = impl_->listener.localPort();
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop_ = true;
    release();
    acceptThread_.join();
    for (std::thread& t : workers_)
        t.join();
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpExchange> LoopbackHttpServer::exchanges() const
{
    std::lock_guard guard(mutex_);
    return exchanges_;
}

std::size_t LoopbackHttpServer::connectionCount() const
{
    std::lock_guard guard(mutex_);
    return connections_;
}

std::size_t LoopbackHttpServer::stalledCount() const
{
    std::lock_guard guard(mutex_);
    return stalled_;
}

void LoopbackHttpServer::release()
{
    {
        std::lock_guard guard(mutex_);
        releasedFlag_ = true;
    }
    released_.notify_all();
}

void LoopbackHttpServer::acceptLoop()
{
    while (!stop_) {
        const int fd = impl_->listener.accept(kPollMs);
        if (fd < 0)
            continue;
        std::lock_guard guard(mutex_);
        ++connections_;
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackHttpServer::serve(int fd)
{
    platform::tcpSetNoDelay(fd);
    Stream stream(fd, impl_->tls, stop_);
    if (!stream.handshake())
        return;

    // The request head, then a body of Content-Length bytes.
    std::string data;
    std::size_t headEnd;
    char buffer[16384];
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kMaxRequestHead)
            return;
        const long n = stream.read(buffer, sizeof buffer);
        if (n <= 0)
            return;
        data.append(buffer, std::size_t(n));
    }
    HttpExchange exchange;
    const std::string head = data.substr(0, headEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t space1 = requestLine.find(' ');
    const std::size_t space2 = requestLine.find(' ', space1 + 1);
    exchange.method = requestLine.substr(0, space1);
    exchange.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    while (lineEnd != std::string::npos) {
        const std::size_t from = lineEnd + 2;
        lineEnd = head.find("\r\n", from);
        const std::string line =
            head.substr(from, lineEnd == std::string::npos ? std::string::npos : lineEnd - from);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::size_t valueStart = colon + 1;
        while (valueStart < line.size() && line[valueStart] == ' ')
            ++valueStart;
        exchange.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
    }
    const std::string length = exchange.header("Content-Length");
    const std::size_t bodyLength =
        length.empty() ? 0 : std::min<std::size_t>(std::stoull(length), kMaxRequestBody);
    exchange.body = data.substr(headEnd + 4);
    while (exchange.body.size() < bodyLength) {
        const long n = stream.read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        exchange.body.append(buffer, std::size_t(n));
    }
    {
        std::lock_guard guard(mutex_);
        exchanges_.push_back(exchange);
    }

    const HttpReply reply = handler_(exchange);
    if (reply.kind == HttpReply::Kind::CloseAtOnce)
        return;
    if (reply.kind == HttpReply::Kind::Garbage) {
        stream.write("this is no HTTP\r\n\r\n");
        return;
    }
    const std::uint64_t total = reply.patternBytes ? reply.patternBytes : reply.body.size();
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& [key, value] : reply.headers)
        out += key + ": " + value + "\r\n";
    if (reply.sendLength)
        out += "Content-Length: " + std::to_string(total) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (!stream.write(out))
        return;

    auto bodyRange = [&](std::uint64_t from, std::uint64_t to) {
        if (!reply.patternBytes)
            return stream.write(reply.body.data() + from, std::size_t(to - from));
        // Two periods, so that a slice of up to one period starts anywhere.
        std::string block(0x20000, '\0');
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(patternByte(i));
        for (std::uint64_t at = from; at < to;) {
            const std::size_t start = std::size_t(at & 0xFFFF);
            const std::size_t n = std::size_t(std::min<std::uint64_t>(to - at, 0x10000));
            if (!stream.write(block.data() + start, n))
                return false;
            at += n;
        }
        return true;
    };
    if (reply.kind == HttpReply::Kind::Stall) {
        bodyRange(0, std::min<std::uint64_t>(reply.stallAfter, total));
        std::unique_lock lock(mutex_);
        ++stalled_;
        released_.wait(lock, [&] { return releasedFlag_ || stop_; });
        --stalled_;
        return;
    }
    if (bodyRange(0, total))
        stream.closeTls();
}

} // namespace korr::winhttp::testing
