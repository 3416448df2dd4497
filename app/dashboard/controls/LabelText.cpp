#include "app/dashboard/controls/LabelText.h"

#include "app/dashboard/controls/LabelPlaceholderParser.h"

#include <cwctype>
#include <string_view>

namespace txcore {

using korr::String;

String boundLabelText(const String& text)
{
    if (text.length() <= kMaxLabelTextLength)
        return text;
    return String(text.Left(kMaxLabelTextLength));
}

String escapeLabelText(const String& text)
{
    String out;
    out.reserve(text.length());
    for (const wchar_t c : text.toStdWString()) {
        switch (c) {
        case L'\t':
            out += L"\\t";
            break;
        case L'\n':
            out += L"\\n";
            break;
        case L'\\':
            out += L"\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

String unescapeLabelText(const String& text)
{
    const std::wstring in = text.toStdWString();
    std::wstring out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != L'\\') {
            out += in[i];
            continue;
        }
        // A trailing backslash is dropped; an unknown pair drops both.
        if (++i == in.size())
            break;
        switch (in[i]) {
        case L'n':
            out += L'\n';
            break;
        case L't':
            out += L'\t';
            break;
        case L'\\':
            out += L'\\';
            break;
        default:
            break;
        }
    }
    return String(out);
}

String expandLabelText(const String& text, const LabelUnitsLookup& lookup)
{
    const std::wstring in = text.toStdWString();
    LabelPlaceholderRecorder recorder;
    scanLabelPlaceholders(std::wstring_view(in), recorder);
    std::wstring out;
    out.reserve(in.size());
    std::size_t at = 0;
    for (const LabelPlaceholder& record : recorder.records()) {
        out.append(in, at, record.begin - at);
        if (record.dollarEscape) {
            out += L'$';
        } else if (record.nameEnd > record.nameBegin && lookup) {
            const String name(in.substr(record.nameBegin, record.nameEnd - record.nameBegin));
            out += lookup(name).toStdWString();
        }
        at = record.end;
    }
    out.append(in, at, std::wstring::npos);
    return String(out);
}

bool sameLabelName(const String& a, const String& b)
{
    if (a.length() != b.length())
        return false;
    for (std::size_t i = 0; i < a.length(); ++i)
        if (std::towupper(wint_t(wchar_t(a[i]))) != std::towupper(wint_t(wchar_t(b[i]))))
            return false;
    return true;
}

} // namespace txcore
