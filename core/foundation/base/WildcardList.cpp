#include "core/foundation/base/WildcardList.h"

#include <list>

namespace korr {

namespace {

wchar_t upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c;
}

} // namespace

void WildcardList::setPatterns(const String& text)
{
    patterns_.clear();
    std::list<String> parts;
    split(parts, text, L';', false);
    for (String& part : parts)
        if (!part.empty())
            patterns_.push_back(std::move(part));
}

bool WildcardList::matches(const String& name) const
{
    for (const String& pattern : patterns_)
        if (matchWildcard(name.wc_str(), pattern.wc_str()))
            return true;
    return false;
}

bool WildcardList::matchWildcard(const wchar_t* name, const wchar_t* pattern)
{
    // Greedy with a single back-track point: a later "*" supersedes an
    // earlier one, so the time stays proportional to name × pattern instead
    // of growing exponentially with the number of stars.
    const wchar_t* starPattern = nullptr;
    const wchar_t* starName = nullptr;
    while (*name) {
        if (*pattern == L'*') {
            starPattern = ++pattern;
            starName = name;
            continue;
        }
        if (*pattern && (*pattern == L'?' || upper(*pattern) == upper(*name))) {
            ++pattern;
            ++name;
            continue;
        }
        if (!starPattern)
            return false;
        pattern = starPattern;
        name = ++starName;
    }
    while (*pattern == L'*')
        ++pattern;
    return *pattern == 0;
}

} // namespace korr
