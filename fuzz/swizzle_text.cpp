// Reads untrusted text as a swizzle's stored text. A text that parses prints
// back to a text that parses to the same swizzle, and its spaced form is the
// same characters with blanks between them; any other text fails with the
// swizzle error alone. The raw bytes go to the layout's parser as they are:
// more than eight of them never parse.
#include "core/foundation/base/Exception.h"
#include "core/foundation/values/RawValueLayout.h"
#include "core/foundation/values/Swizzle.h"

#include <string_view>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    try {
        const std::uint64_t raw = korr::RawValueLayout::parseSwizzle(std::string_view(bytes, size));
        if (size > 8 || korr::RawValueLayout::parseSwizzle(
                            korr::RawValueLayout::swizzleText(raw, false)) != raw)
            std::abort();
    } catch (const korr::Exception&) {
    }
    const korr::String text = korr::String::fromUtf8(bytes, bytes + size);
    korr::Swizzle swizzle;
    try {
        swizzle = korr::swizzleFromText(text);
    } catch (const korr::Exception&) {
        return 0;
    }
    const korr::String written = korr::swizzleToText(swizzle);
    if (written.length() > 8 || korr::swizzleFromText(written) != swizzle)
        std::abort();
    korr::String unspaced = korr::swizzleToSpacedText(swizzle);
    unspaced.Replace(L" ", L"");
    if (unspaced != written)
        std::abort();
    return 0;
}
