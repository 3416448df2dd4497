#include "core/runtime/http/ResponseText.h"

#include "core/foundation/base/Logger.h"
#include "core/foundation/base/String.h"
#include "platform/codepage/CodePage.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace korr::winhttp {

namespace {

char lowerChar(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool sameCharsetName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerChar(x) == lowerChar(y);
           });
}

String fromCodePage(unsigned codePage, std::string_view bytes)
{
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    return String(platform::multiByteToWide(codePage, bytes.data(), end));
}

String fromUtf16(std::string_view bytes)
{
    // Up to the first zero unit; an odd last byte is no unit.
    std::size_t end = 0;
    while (end + 1 < bytes.size() && (bytes[end] != 0 || bytes[end + 1] != 0))
        end += 2;
    String text;
    DecodeString(reinterpret_cast<const std::uint8_t*>(bytes.data()), end, text,
                 platform::CP_UTF16LE);
    return text;
}

} // namespace

std::string charsetOf(std::string_view contentType)
{
    static constexpr std::string_view kKey = "charset=";
    std::size_t at = std::string_view::npos;
    for (std::size_t i = 0; i + kKey.size() <= contentType.size(); ++i)
        if (sameCharsetName(contentType.substr(i, kKey.size()), kKey)) {
            at = i + kKey.size();
            break;
        }
    if (at == std::string_view::npos)
        return {};
    std::string_view name = contentType.substr(at);
    name = name.substr(0, name.find(';'));
    auto blankOrQuote = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; };
    while (!name.empty() && blankOrQuote(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && blankOrQuote(name.back()))
        name.remove_suffix(1);
    return std::string(name);
}

String decodeResponseText(std::string_view contentType, std::string_view bytes)
{
    const std::string charset = charsetOf(contentType);
    if (charset.empty())
        return fromCodePage(platform::CP_UTF8, bytes);
    logging::logInfo("resultAsString: charset: ", charset);
    if (sameCharsetName(charset, "utf-8")) {
        logging::logInfo("utf8 conversion");
        return fromCodePage(platform::CP_UTF8, bytes);
    }
    if (sameCharsetName(charset, "utf-16")) {
        logging::logInfo("utf16 conversion");
        return fromUtf16(bytes);
    }
    logging::logInfo("ansi conversion");
    // The program's ANSI code page was 1252 where these labels were written;
    // here it is UTF-8, so the labels of 1252 text decode with that page.
    if (sameCharsetName(charset, "windows-1252") || sameCharsetName(charset, "iso-8859-1"))
        return fromCodePage(platform::CP_1252, bytes);
    return fromCodePage(platform::CP_ACP, bytes);
}

} // namespace korr::winhttp
