#include "core/foundation/base/StringAlgorithms.h"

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
