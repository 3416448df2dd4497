// Reads untrusted bytes as Base64 text through both decoders: they agree,
// a text that decodes gives at most three bytes for every four characters
// and its bytes encode to a text that decodes to them again; one that does
// not throws korr::Exception, leaves the byte string as it was, and nothing
// else. The bytes encoded, through every encoder, always decode back to
// themselves.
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
    bool decoded = false;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = korr::decodeBase64(text);
        decoded = true;
    } catch (const korr::Exception&) {
    }
    std::string asString = "kept";
    try {
        korr::decodeBase64(text, asString);
        if (!decoded || asString != std::string(bytes.begin(), bytes.end()))
            std::abort();
    } catch (const korr::Exception&) {
        if (decoded || asString != "kept")
            std::abort();
    }
    if (decoded) {
        if (bytes.size() > size / 4 * 3)
            std::abort();
        if (korr::decodeBase64(korr::encodeBase64(bytes)) != bytes)
            std::abort();
    }

    const std::vector<std::uint8_t> input(data, data + size);
    const std::string encoded = korr::encodeBase64(data, size);
    if (encoded.size() != korr::base64Length(size))
        std::abort();
    if (korr::decodeBase64(encoded) != input)
        std::abort();
    std::vector<std::uint8_t> appended = {'>'};
    korr::encodeBase64(data, size, appended);
    if (std::string_view(reinterpret_cast<const char*>(appended.data()) + 1,
                         size ? appended.size() - 1 : 0) != encoded)
        std::abort();
    return 0;
}
