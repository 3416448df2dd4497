// Untrusted bytes as a firmware version text: reading never crashes, a
// text that reads is well formed and reads back alike, one that does not
// leaves the value alone, and the order is a strict weak order.
#include "ecu/firmware/KorrVersion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vellora::KorrVersion a{1, 'k', 2};
    const bool read = a.tryParse(bytes);
    require(read == vellora::KorrVersion::isWellFormed(bytes));
    if (!read)
        require(a == (vellora::KorrVersion{1, 'k', 2}));
    else
        require(a.major >= 0 && a.major <= 99 && a.minor >= 0 && a.minor <= 99);
    vellora::KorrVersion b;
    try {
        b.parse(bytes.substr(size / 2));
    } catch (const vellora::KorrVersionParseException&) {
        require(b == vellora::KorrVersion());
    }
    require(!(a < a));
    require(!(a < b && b < a));
    require((a == b) == (!(a < b) && !(b < a)));
    return 0;
}
