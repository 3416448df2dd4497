// Reads untrusted text as a byte selection for every value size, then writes
// the selection back out; the selection always stays a valid one.
#include "core/foundation/values/BytePack.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const korr::String text = korr::String::fromUtf8(bytes, bytes + size);
    for (std::uint8_t valueSize = 0; valueSize <= 8; ++valueSize) {
        for (std::uint8_t mask : {0x00, 0x01, 0xA5}) {
            korr::BytePack pack(mask, valueSize);
            pack.parse(text);
            if (pack.size() != valueSize || pack.count() > valueSize || pack.lowest() > valueSize)
                std::abort();
            // What was written reads back to the same bytes unless it is a range.
            const korr::String written = pack.toString();
            korr::BytePack read(0, valueSize);
            read.parse(written);
            if (written.find(L'-') == korr::String::npos && pack.count() > 0 &&
                read.toString() != written)
                std::abort();
        }
    }
    return 0;
}
