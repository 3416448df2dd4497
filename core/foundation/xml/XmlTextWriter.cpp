#include "core/foundation/xml/XmlTextWriter.h"

namespace korr {

String XmlTextWriter::escapeHtmlText(const String& text)
{
    const std::wstring in = text.toStdWString();
    const std::size_t n = in.size();
    std::wstring out;
    out.reserve(n + n / 4);
    // Whether the character before was a blank written as a plain blank, so
    // that the next blank of the run becomes "&nbsp;".
    bool plainBlankBefore = false;
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t c = in[i];
        if (c == L' ') {
            const bool edge = i == 0 || (i + 1 == n && n > 1);
            if (edge || plainBlankBefore) {
                out += L"&nbsp;";
                plainBlankBefore = false;
            } else {
                out += L' ';
                plainBlankBefore = true;
            }
            continue;
        }
        plainBlankBefore = false;
        switch (c) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'\'':
            out += L"&apos;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        case L'\r':
            out += L"&#xD;";
            break;
        case L'\n':
            out += L"&#xA;";
            break;
        default:
            out += c;
            break;
        }
    }
    return String(out);
}

} // namespace korr
