// Arbitrary bytes as what is typed into the pin browser's search field (the
// first line) and pin names to match (the lines after it): the patterns
// never hold a run of "*", an empty or blank text gives none, and matching
// ends whatever the wildcards.
#include "app/value_editors/PinSelectorDialog.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const korr::String typed = korr::String::fromUtf8(std::string(input.substr(0, newline)));
    const korr::WildcardList patterns = korr::pinSearchPatterns(typed);
    if (typed.trimmed().empty())
        require(patterns.patterns().empty());
    for (const korr::String& pattern : patterns.patterns())
        require(!pattern.empty() && pattern.Find(wxString("**")) == wxNOT_FOUND);
    if (newline == std::string_view::npos)
        return 0;
    std::size_t start = newline + 1;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        patterns.matches(korr::String::fromUtf8(std::string(input.substr(start, end - start))));
        start = end + 1;
    }
    return 0;
}
