#include "app/object_select/WildcardPatterns.h"

#include <cwctype>

namespace korr {

namespace {

char32_t fold(char32_t c)
{
    return char32_t(std::towlower(wint_t(c)));
}

std::u32string folded(const String& text, std::size_t limit)
{
    std::u32string out;
    const std::wstring wide = text.toStdWString();
    for (wchar_t c : wide) {
        if (out.size() >= limit)
            break;
        out.push_back(fold(char32_t(c)));
    }
    return out;
}

} // namespace

WildcardPatterns WildcardPatterns::fromSearchText(const String& text)
{
    WildcardPatterns patterns;
    if (text.empty())
        return patterns;
    std::wstring wide = L"*" + text.toStdWString() + L"*";
    std::wstring squeezed;
    for (wchar_t c : wide)
        if (!(c == L'*' && !squeezed.empty() && squeezed.back() == L'*'))
            squeezed.push_back(c);
    std::size_t start = 0;
    while (start <= squeezed.size() && patterns.count() < kMaxPatterns) {
        const std::size_t end = squeezed.find(L';', start);
        const std::wstring part =
            squeezed.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!part.empty())
            patterns.add(String(part));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return patterns;
}

void WildcardPatterns::add(const String& pattern)
{
    if (patterns_.size() < kMaxPatterns)
        patterns_.push_back(folded(pattern, kMaxPatternLength));
}

bool WildcardPatterns::matchOne(const std::u32string& pattern, const std::u32string& name)
{
    // Greedy matching with one back-track point: linear in practice,
    // pattern x name at worst.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::u32string::npos;
    std::size_t mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            mark = n;
        } else if (star != std::u32string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

std::u32string WildcardPatterns::fold(const String& name)
{
    return folded(name, std::u32string::npos);
}

bool WildcardPatterns::matches(const String& name) const
{
    return matchesFolded(fold(name));
}

bool WildcardPatterns::matchesFolded(const std::u32string& name) const
{
    for (const std::u32string& pattern : patterns_)
        if (matchOne(pattern, name))
            return true;
    return false;
}

} // namespace korr
