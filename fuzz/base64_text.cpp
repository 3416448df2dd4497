// Reads untrusted bytes as Base64 text: a text that decodes encodes back to
// the same text, apart from the unused low bits of a short last group; one
// that does not throws korr::Exception and nothing else. The bytes encoded
// always decode back to themselves.
#include "core/foundation/base/Base64.h"
#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const std::vector<std::uint8_t> bytes = korr::decodeBase64(text);
        if (bytes.size() > size / 4 * 3)
            std::abort();
        const std::string again = korr::encodeBase64(bytes);
        if (again.size() != size)
            std::abort();
        if (korr::decodeBase64(again) != bytes)
            std::abort();
    } catch (const korr::Exception&) {
    }
    const std::string encoded = korr::encodeBase64(data, size);
    if (encoded.size() != korr::base64Length(size))
        std::abort();
    const std::vector<std::uint8_t> decoded = korr::decodeBase64(encoded);
    if (decoded != std::vector<std::uint8_t>(data, data + size))
        std::abort();
    return 0;
}
