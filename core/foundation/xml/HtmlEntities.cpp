#include "core/foundation/xml/HtmlEntities.h"

#include "core/foundation/xml/XmlCharRefs.h"

#include <string_view>

namespace korr {
namespace {

bool isHighSurrogate(long c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(long c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The code of an entity body (the text between '&' and ';'), or -1.
long entityCode(std::wstring_view body)
{
    if (!body.empty() && body[0] == L'#')
        return xml::numericReferenceCode(body);
    const char32_t code = xml::referenceCode(body);
    return code ? static_cast<long>(code) : -1;
}

} // namespace

String decodeEntities(const String& text)
{
    const std::wstring_view in(text.wc_str(), text.length());
    std::wstring out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const std::size_t amp = in.find(L'&', i);
        if (amp == std::wstring_view::npos) {
            out.append(in.substr(i));
            break;
        }
        out.append(in.substr(i, amp - i));
        const std::size_t semi = in.find(L';', amp + 1);
        if (semi == std::wstring_view::npos) {
            out.append(in.substr(amp));
            break;
        }
        long code = entityCode(in.substr(amp + 1, semi - amp - 1));
        std::size_t end = semi + 1;
        if (isHighSurrogate(code) && end < in.size() && in[end] == L'&') {
            // Text written for UTF-16 gives characters above the 16-bit range
            // as two entities; they make one character here.
            const std::size_t semi2 = in.find(L';', end + 1);
            if (semi2 != std::wstring_view::npos) {
                const long low = xml::numericReferenceCode(in.substr(end + 1, semi2 - end - 1));
                if (isLowSurrogate(low)) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    end = semi2 + 1;
                }
            }
        }
        if (code < 0)
            out.append(in.substr(amp, end - amp));
        else
            out.push_back(static_cast<wchar_t>(code));
        i = end;
    }
    return String(out);
}

String encodeEntities(const String& text, const String& keep)
{
    String out;
    out.reserve(text.length());
    for (wchar_t ch : text) {
        const unsigned code = static_cast<unsigned>(ch);
        const bool special = ch == L'"' || ch == L'&' || ch == L'\'' || ch == L'<' || ch == L'>' ||
                             (code < 32 && ch != L'\t' && ch != L'\n' && ch != L'\r') || code > 127;
        if (!special || keep.find(ch) != wxString::npos) {
            out += ch;
            continue;
        }
        const std::string_view name = xml::referenceName(code);
        if (!name.empty()) {
            out += L'&';
            for (const char c : name)
                out += static_cast<wchar_t>(c);
            out += L';';
        } else {
            out += String("&#x%0;").arg(code, 0, 16, '0');
        }
    }
    return out;
}

} // namespace korr
