// A 100 MB download over loopback HTTPS: the HTTP client (its transfer
// thread, completion on the main thread, the body dropped) against the curl
// command line (/usr/bin/curl -o /dev/null), both from the same server with
// the same certificate authority, the mean of five runs each. The ratio is
// curl's time over the client's; the aim is at least 0.9.
#include "WxBenchmarkMain.h"
#include "core/runtime/http/HttpClient.h"
#include "core/runtime/http/testsupport/LoopbackHttpServer.h"
#include "platform/event/WakeEvent.h"
#include "platform/process/ChildProcess.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>
#include <wx/app.h>

namespace {

using namespace korr::winhttp;
using korr::winhttp::testing::HttpExchange;
using korr::winhttp::testing::HttpReply;
using korr::winhttp::testing::LoopbackHttpServer;
using korr::winhttp::testing::TestCertificateAuthority;

// Decimal megabytes; the reply's length, the client's byte check and both throughput figures use
// it, so they change together.
constexpr std::uint64_t kBodyBytes = 100ull * 1000 * 1000;

// Member order matters: the server holds a pointer to the authority, so the authority is made
// first and destroyed after it.
struct Setup
{
    TestCertificateAuthority authority;
    LoopbackHttpServer server{[](const HttpExchange&) {
                                  HttpReply reply;
                                  reply.patternBytes = kBodyBytes;
                                  return reply;
                              },
                              &authority};
    std::filesystem::path authorityFile;
    std::optional<TransportOverridesHook::Scope> overrides;

    Setup()
    {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to the system's temporary folder.
        const std::filesystem::path folder =
            tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
        // The random number keeps runs going on at the same time from sharing one file.
        authorityFile =
            folder / ("bench_http_download_" + std::to_string(std::random_device()()) + ".pem");
        // The unnamed stream is closed at the end of this statement, so the whole certificate is
        // on disk before curl opens it.
        std::ofstream(authorityFile) << authority.authorityPem();
        // The client gets the authority as text in memory, while curl reads the same text from the
        // file through --cacert.
        overrides.emplace(TransportOverrides{authority.authorityPem(), true});
    }
    ~Setup()
    {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::filesystem::remove(authorityFile, ec);
    }
};

// Made on the first call. Both benchmarks call it ahead of their loops, so starting the server and
// writing the file are not timed.
Setup& setup()
{
    static Setup made;
    return made;
}

bool downloadWithClient()
{
    Request request; // no data sink: the body is dropped as curl's goes to /dev/null
    bool done = false;
    Error result;
    // The slot writes to locals by reference; once started, the function returns only after it has
    // run.
    request.finished.connect([&](Error e, Request*) {
        result = e;
        done = true;
    });
    if (!request.openGet(setup().server.url("/big")).ok() || !request.start().ok())
        return false;
    while (!done) {
        // No event loop runs in this program, so the pending events that deliver the completion
        // are processed here by hand.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        // Testing again skips a last 200 µs sleep when the completion has just arrived.
        if (!done)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The byte count keeps a short body from passing as a full download.
    return result.ok() && request.bytesRead() == kBodyBytes;
}

// Each call starts a new process, so curl's start-up is part of its time.
bool downloadWithCurl()
{
    korr::platform::ChildProcess curl;
    korr::platform::ChildProcess::Step step;
    // --noproxy "*" keeps proxy settings in the environment away from the loopback transfer; -sS
    // hides the progress meter but still prints errors.
    if (!curl.start({"/usr/bin/curl", "-sS", "--noproxy", "*", "--cacert",
                     setup().authorityFile.string(), "-o", "/dev/null", setup().server.url("/big")},
                    true, step))
        return false;
    korr::platform::WakeEvent wake;
    char buffer[4096];
    for (;;) {
        std::size_t count = 0;
        // Takes all output at hand before testing for the end or waiting, and passes it to stderr,
        // apart from the results on stdout.
        while (curl.read(korr::platform::ChildProcess::Stream::Output, buffer, sizeof buffer,
                         count) == korr::platform::ChildProcess::Read::Data)
            std::fwrite(buffer, 1, count, stderr);
        if (curl.hasEnded())
            break;
        curl.wait(wake);
    }
    return curl.exitCode() == 0;
}

void BM_ClientDownload(benchmark::State& state)
{
    setup();
    for (auto _ : state)
        if (!downloadWithClient())
            state.SkipWithError("the client's download failed");
    state.SetBytesProcessed(std::int64_t(state.iterations() * kBodyBytes));
}

void BM_CurlCommandLine(benchmark::State& state)
{
    setup();
    for (auto _ : state)
        if (!downloadWithCurl())
            state.SkipWithError("curl's download failed");
    state.SetBytesProcessed(std::int64_t(state.iterations() * kBodyBytes));
}

// Wall time is needed because the work happens in other threads and in a child process. Iterations
// and UseRealTime add "/iterations:5/real_time" to the names that main looks up.
BENCHMARK(BM_ClientDownload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double client = reporter.seconds["BM_ClientDownload/iterations:5/real_time"];
    const double curl = reporter.seconds["BM_CurlCommandLine/iterations:5/real_time"];
    // Skipped unless both benchmarks gave a time. With curl at 0.30 s and the client at 0.25 s it
    // prints 1.20; above 1 the client is faster.
    if (client > 0 && curl > 0)
        std::printf("client speed relative to curl: %.2f (curl %.3f s, client %.3f s per 100 MB; "
                    "aim at least 0.90)\n",
                    curl / client, curl, client);
    return 0;
}
