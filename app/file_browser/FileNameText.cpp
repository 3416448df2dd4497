/*
 * Splits the text of a name field into folder and filter, matches and completes file names, quotes
 * them for display, and turns ECU texts into folder names. The functions share no state and do not
 * call each other. They work on wide-string copies and leave their arguments unchanged.
 */
#include "app/file_browser/FileNameText.h"

#include <cwctype>
#include <string>

namespace txcore {

using korr::String;

std::optional<NameFilter> nameFilterOf(const String& text)
{
    const std::wstring s = text.ToStdWstring();
    if (s.find_first_of(L"*?") == std::wstring::npos)
        return std::nullopt;
    const std::size_t slash = s.rfind(L'/');
    NameFilter filter;
    if (slash == std::wstring::npos) {
        filter.pattern = text;
    } else {
        filter.pattern = String(s.substr(slash + 1));
        // "/x*" keeps the root as its folder.
        filter.folder = String(slash == 0 ? std::wstring(L"/") : s.substr(0, slash));
    }
    if (filter.pattern.empty() ||
        filter.pattern.ToStdWstring().find_first_of(L"*?") == std::wstring::npos)
        return std::nullopt;
    return filter;
}

bool matchesWildcard(const String& name, const String& pattern)
{
    const std::wstring n = name.ToStdWstring();
    const std::wstring p = pattern.ToStdWstring();
    const auto same = [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); };
    // Greedy matching with one back-track point: linear in practice and
    // never worse than the product of the lengths.
    std::size_t i = 0, j = 0, star = std::wstring::npos, mark = 0;
    while (i < n.size()) {
        if (j < p.size() && (p[j] == L'?' || (p[j] != L'*' && same(p[j], n[i])))) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == L'*') {
            star = j++;
            mark = i;
        } else if (star != std::wstring::npos) {
            // The last '*' takes one more character and matching resumes behind it. "aab" against
            // "*ab" fails at the second 'a', restarts there, and then matches.
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "a*" accepts "a".
    while (j < p.size() && p[j] == L'*')
        ++j;
    return j == p.size();
}

String completedName(const String& name, const String& suffix)
{
    if (suffix.empty() || name.empty())
        return name;
    const std::wstring n = name.ToStdWstring();
    const std::wstring s = suffix.ToStdWstring();
    const auto endsWith = [&](const std::wstring& tail) {
        return n.size() >= tail.size() &&
               String(n.substr(n.size() - tail.size())).IsSameAs(String(tail), false);
    };
    if (endsWith(s))
        return name;
    const std::size_t dot = s.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : s.substr(dot);
    // With ".ECU1.v2.cal", "map.cal" becomes "map.ECU1.v2.cal". The last test keeps a bare ".cal"
    // from losing its whole name; it gets the suffix appended instead.
    if (extension.size() > 1 && extension.size() < s.size() && endsWith(extension) &&
        n.size() > extension.size())
        return String(n.substr(0, n.size() - extension.size()) + s);
    return String(n + s);
}

String quotedNames(const std::vector<String>& names)
{
    std::wstring out;
    for (const String& name : names) {
        if (!out.empty())
            out += L' ';
        out += L'"';
        out += name.ToStdWstring();
        out += L'"';
    }
    return String(out);
}

String ecuFolderName(const String& text, bool trim)
{
    std::wstring s = (trim ? text.trimmed() : text).ToStdWstring();
    for (wchar_t& c : s)
        if (c == L'/' || c == L'\\')
            c = L'_';
    // Tested after the replacement, so "/" has become "_" and still names a folder.
    if (s.empty() || s == L"." || s == L"..")
        return String();
    return String(s);
}

} // namespace txcore
