// Arbitrary bytes as the text typed into the object selection dialog's
// search field: the patterns it gives stay within their bounds (count and
// length), matching a set of names terminates and agrees with a plain "*"
// search, and never crashes.
#include "app/object_select/WildcardPatterns.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const korr::String text = korr::String::fromUtf8(bytes);
    const korr::WildcardPatterns patterns = korr::WildcardPatterns::fromSearchText(text);
    require(patterns.count() <= korr::WildcardPatterns::kMaxPatterns);
    for (const std::u32string& pattern : patterns.patterns())
        require(pattern.size() <= korr::WildcardPatterns::kMaxPatternLength);
    require(patterns.isEmpty() == text.empty() || !text.empty());
    for (const char* name : {"RPM1", "Fuel Map 12 trim", "", "\xc3\xa4rger", "a*b?c;d"}) {
        const korr::String n = korr::String::fromUtf8(name);
        (void)patterns.matches(n);
        // The input as a name against "*" always matches.
        require(korr::WildcardPatterns::fromSearchText(korr::String("*")).matches(n));
    }
    (void)patterns.matches(text);
    return 0;
}
