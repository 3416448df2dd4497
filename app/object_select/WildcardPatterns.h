#pragma once
// WildcardPatterns: the name patterns of the object search. "*" matches any
// run of characters, "?" one character, every other character compares
// without regard to case; a name matches a pattern only as a whole, and the
// patterns when any one matches. fromSearchText turns a typed search into
// patterns: a "*" in front and at the end, "**" folded to "*", split at
// ";". Typed text is bounded: at most kMaxPatterns patterns of at most
// kMaxPatternLength characters each are kept (the rest is ignored), and
// matching takes time proportional to pattern x name length at worst.
#include "core/foundation/base/String.h"

#include <vector>

namespace korr {

class WildcardPatterns
{
public:
    static constexpr std::size_t kMaxPatterns = 64;
    static constexpr std::size_t kMaxPatternLength = 256;

    WildcardPatterns() = default;
    static WildcardPatterns fromSearchText(const String& text);

    void add(const String& pattern);
    void clear() { patterns_.clear(); }
    bool isEmpty() const { return patterns_.empty(); }
    std::size_t count() const { return patterns_.size(); }
    const std::vector<std::u32string>& patterns() const { return patterns_; }
    bool matches(const String& name) const;
    // The same for a name already folded with fold().
    bool matchesFolded(const std::u32string& name) const;
    // The name as patterns compare it (lower case).
    static std::u32string fold(const String& name);
    static bool matchOne(const std::u32string& pattern, const std::u32string& name);

private:
    std::vector<std::u32string> patterns_;
};

} // namespace korr
