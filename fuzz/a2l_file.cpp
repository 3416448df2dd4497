// Reads untrusted bytes as an A2L file from memory. The first byte chooses
// whether A2ML sections are interpreted and whether problems are collected
// or raised; the rest is the file. Problems must end in reports or an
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t options = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    A2L::File file;
    file.document().sources().setFileAccess(false);
    file.document().setInterpretA2ml(options & 1);
    FuzzReporter reporter;
    const bool collect = options & 2;
    if (collect)
        file.document().setReporter(&reporter);
    int result = -1;
    bool raised = false;
    try {
        result = file.load("fuzz.a2l", text.data(), text.size());
    } catch (const A2L::InternalError&) {
        std::abort(); // a consistency check failed: a fault of the reader
    } catch (const A2L::Error&) {
        raised = true;
    }
    if (!raised && !reporter.errors && result != 1000) {
        const std::string tokens = file.document().tokens().text();
        require(text.compare(0, tokens.size(), tokens) == 0);
        require(tokens == text || text.find("/end") != std::string::npos);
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
