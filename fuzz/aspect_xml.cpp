// Reads untrusted bytes as the XML form of a calibration aspect. Whatever
// reads must write back and read again to the same text; bad input is
// reported, never a crash, a hang or a huge allocation.
#include "ecu/calibration/CalibrationAspect.h"

#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Quiet : korr::parsers::Reporter
{
    void report(const korr::parsers::ParseError&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Quiet quiet;
    vellora::CalibrationAspect aspect;
    try {
        aspect.readXmlText(
            korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)), &quiet);
        const korr::String first = aspect.xmlText();
        vellora::CalibrationAspect again;
        again.readXmlText(first, &quiet);
        if (again.xmlText() != first)
            std::abort();
    } catch (const korr::Exception&) {
    }
    return 0;
}
