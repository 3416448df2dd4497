#include "core/foundation/base/StringAlgorithms.h"

#include <cwctype>

namespace korr {

int replaceAll(String& text, const String& from, const String& to)
{
    if (from.empty())
        return -1;
    std::size_t pos = text.find(from);
    if (pos == wxString::npos)
        return -1;
    wxString out;
    out.reserve(text.length());
    std::size_t done = 0;
    int count = 0;
    while (pos != wxString::npos) {
        out.append(text, done, pos - done);
        out.append(to);
        done = pos + from.length();
        ++count;
        pos = text.find(from, done);
    }
    out.append(text, done, wxString::npos);
    text = String(std::move(out));
    return count;
}

void collapseSpaces(String& text)
{
    wxString out;
    out.reserve(text.length());
    wchar_t previous = 0;
    for (const wxUniChar c : text) {
        const wchar_t w = static_cast<wchar_t>(c.GetValue());
        if (!(w == L' ' && previous == L' '))
            out.append(1, w);
        previous = w;
    }
    text = String(std::move(out));
}

} // namespace korr

namespace korr {
namespace {

bool isTrimBlank(char32_t c)
{
    return c == 0x200B || (c != 0 && std::iswspace(static_cast<wint_t>(c)));
}

template <class View>
View trimmedView(View text)
{
    std::size_t begin = 0;
    while (begin < text.size() && isTrimBlank(static_cast<char32_t>(text[begin])))
        ++begin;
    View rest = text.substr(begin);
    if (const std::size_t nul = rest.find(typename View::value_type(0)); nul != View::npos)
        rest = rest.substr(0, nul);
    std::size_t end = rest.size();
    while (end > 0 && isTrimBlank(static_cast<char32_t>(rest[end - 1])))
        --end;
    return rest.substr(0, end);
}

} // namespace

std::wstring_view trimmed(std::wstring_view text)
{
    return trimmedView(text);
}

std::u16string_view trimmed(std::u16string_view text)
{
    return trimmedView(text);
}

} // namespace korr
