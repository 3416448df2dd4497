// Reads untrusted text as a value format string (as definitions carry it)
// and formats edge values with the result: parsing may refuse the text but
// must never crash, and formatting must give a bounded text.
#include "core/foundation/base/String.h"
#include "ecu/values/NumberFormat.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text =
        korr::String::fromUtf8(reinterpret_cast<const char*>(data),
                               reinterpret_cast<const char*>(data) + size);
    vellora::NumberFormat format;
    format.parse(text);
    const vellora::NumberFormat built(text);
    const vellora::Var values[] = {
        vellora::Var::ofInt32(0),
        vellora::Var::ofInt32(-7),
        vellora::Var::ofDouble(3.14159),
        vellora::Var::ofDouble(-1e300),
        vellora::Var::ofDouble(std::numeric_limits<double>::quiet_NaN()),
        vellora::Var::ofDouble(std::numeric_limits<double>::infinity()),
        vellora::Var::ofUInt64(~std::uint64_t(0)),
        vellora::Var::ofInt64(INT64_MIN),
    };
    for (const vellora::Var& v : values)
        if (built.format(v).size() > 1024 + std::size_t(built.integerDigits()) +
                                         std::size_t(built.fractionDigits()))
            std::abort();
    return 0;
}
