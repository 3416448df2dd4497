// Reads untrusted bytes as an A2L file from memory. The first byte chooses
// whether A2ML sections are interpreted, whether problems are collected
// or raised and whether a text of any size is lexed and its MODULE read on
// two threads (then the same text read on one must give the same result,
// reports and text);
// the rest is the file. Problems must end in reports or an
// A2L::Error (or A2L::bad_numeric_cast from the XCP records), never a crash
// or a hang. The token list keeps every character: when no error was met its
// text is the start of the input (all of it unless a stray "/end" ended the
// file early).
// Includes cannot reach the file system here.
#include "ecu/a2l/Error.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/import/XcpTransportReaders.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class FuzzReporter : public A2L::Reporter
{
public:
    void report(const A2L::Report& report) override
    {
        if (report.code != 0 && report.code < 4000)
            errors = true;
        ++count;
    }
    bool errors = false;
    int count = 0;
};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

struct Reading
{
    int result = -1;
    bool raised = false;
    int reports = 0;
    std::string what;
};

Reading load(A2L::File& file, const std::string& text, std::uint8_t options,
             std::uint32_t parallelTokens, FuzzReporter& reporter)
{
    file.document().sources().setFileAccess(false);
    file.document().setInterpretA2ml(options & 1);
    file.setParallelReadTokens(parallelTokens);
    if (options & 2)
        file.document().setReporter(&reporter);
    Reading reading;
    try {
        reading.result = file.load("fuzz.a2l", text.data(), text.size());
    } catch (const A2L::InternalError&) {
        std::abort(); // a consistency check failed: a fault of the reader
    } catch (const A2L::Error& e) {
        reading.raised = true;
        reading.what = e.what();
    }
    reading.reports = reporter.count;
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t options = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    A2L::File file;
    FuzzReporter reporter;
    const bool twoThreads = options & 4;
    const Reading reading =
        load(file, text, options, twoThreads ? 1 : A2L::File::kNoParallelRead, reporter);
    const int result = reading.result;
    const bool raised = reading.raised;
    if (!raised && !reporter.errors && result != 1000) {
        const std::string tokens = file.document().tokens().text();
        require(text.compare(0, tokens.size(), tokens) == 0);
        require(tokens == text || text.find("/end") != std::string::npos);
    }
    if (twoThreads) {
        A2L::File one;
        FuzzReporter oneReporter;
        const Reading alone = load(one, text, options, A2L::File::kNoParallelRead, oneReporter);
        require(alone.result == result && alone.raised == raised && alone.what == reading.what &&
                alone.reports == reading.reports);
        if (!raised) {
            std::string written[2];
            bool failed[2] = {false, false};
            A2L::File* files[2] = {&file, &one};
            for (int i = 0; i < 2; ++i) {
                try {
                    written[i] = files[i]->write();
                } catch (const A2L::Error&) {
                    failed[i] = true;
                }
            }
            require(failed[0] == failed[1] && written[0] == written[1]);
        }
    }

    try {
        A2L::XcpOnCan can;
        A2L::readXcpOnCan(file, can);
        A2L::XcpOnIp ip;
        A2L::readXcpOnTcpIp(file, ip);
        A2L::readXcpOnUdpIp(file, ip);
    } catch (const A2L::bad_numeric_cast&) {
    }
    try {
        file.write();
    } catch (const A2L::Error&) {
    }
    return 0;
}
