// Reads untrusted bytes as an A2L file from memory with a reporter that
// collects every problem, then writes the tree back unchanged: the token
// list must keep every token as it was (no token inserted, none changed),
// whatever the text held. Problems must end in reports or an A2L::Error
// from the lexer, never a crash or a hang; writing a tree read under a
// collecting reporter must not raise. Includes cannot reach the file system
// here.
#include "ecu/a2l/Error.h"
#include "ecu/a2l/File.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class RoundTripReporter : public A2L::Reporter
{
public:
    void report(const A2L::Report&) override { ++count; }
    int count = 0;
};

void requireThat(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    A2L::File file;
    file.document().sources().setFileAccess(false);
    RoundTripReporter reporter;
    file.document().setReporter(&reporter);
    try {
        file.load("fuzz.a2l", text.data(), text.size());
    } catch (const A2L::InternalError&) {
        std::abort(); // a consistency check failed: a fault of the reader
    } catch (const A2L::Error&) {
        // The lexer raises for a problem in the very first token.
        return 0;
    }
    const A2L::TokenList& tokens = file.document().tokens();
    const std::uint32_t count = tokens.count();
    const std::string before = tokens.text();
    std::string after;
    try {
        after = file.write();
    } catch (...) {
        std::abort();
    }
    requireThat(tokens.count() == count);
    requireThat(after == before);
    // Writing again changes nothing either.
    requireThat(file.write() == before);
    return 0;
}
