// Arbitrary bytes, read as UTF-8 text, through the readers of text that users
// and devices hand the program: colours, HTML entities, URLs and firmware
// versions. None may crash or hang; each keeps the promises checked below.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/values/FirmwareVersion.h"
#include "core/foundation/xml/HtmlEntities.h"
#include "core/foundation/base/UrlParts.h"

#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string raw(bytes, size);
    const korr::String text = korr::String::fromUtf8(bytes, bytes + size);

    // A colour that parses writes texts that read back to it.
    korr::RgbaColour colour{1, 2, 3, 4};
    const korr::RgbaColour before = colour;
    if (korr::parseColour(text, colour)) {
        korr::RgbaColour again{9, 9, 9, 9};
        require(korr::parseColour(korr::colourHexText(colour), again) && again == colour);
        again = colour;
        require(korr::parseColour(korr::colourDecimalText(colour), again) && again == colour);
    } else {
        require(colour == before);
    }

    // Decoding never grows the text; encoded text decodes to what it was.
    const korr::String decoded = korr::decodeEntities(text);
    require(decoded.length() <= text.length());
    require(korr::decodeEntities(korr::encodeEntities(text)) == text);
    korr::encodeEntities(text, text.mid(0, 8));

    const korr::UrlParts url(raw);
    for (const std::string* part : {&url.scheme, &url.host})
        for (char c : *part)
            require(!isAsciiUpper(c));
    require(url.scheme.size() + url.host.size() + url.path.size() + url.query.size() <= size);

    korr::FirmwareVersion version;
    if (version.parse(raw)) {
        require(version.major >= 0 && version.minor >= 0 && version.text == raw);
        require(version.separator < '0' || version.separator > '9');
    } else {
        require(version.major == -1 && version.minor == -1 && version.text.empty());
    }
    return 0;
}
