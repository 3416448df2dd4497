#pragma once
// File-name patterns given as one text with ";" between them, such as
// "*.cal;*.bin". "*" matches any run of characters (none too), "?" exactly
// one, other characters match without regard to ASCII case.
#include "core/foundation/base/String.h"

#include <vector>

namespace korr {

class WildcardList
{
public:
    WildcardList() = default;
    explicit WildcardList(const String& text) { setPatterns(text); }

    // Empties the list and takes the non-empty parts between ";" in order.
    // Parts are not trimmed: a blank belongs to its pattern.
    void setPatterns(const String& text);
    // True when any pattern matches the whole name; an empty list matches
    // nothing.
    bool matches(const String& name) const;
    const std::vector<String>& patterns() const { return patterns_; }

    static bool matchWildcard(const wchar_t* name, const wchar_t* pattern);

private:
    std::vector<String> patterns_;
};

} // namespace korr
