// Compiles untrusted name patterns into both forms of NamePatternSet and
// matches untrusted names against them. The input holds patterns, one a
// line, then an empty line, then names. Refused patterns must raise
// korr::Exception; matching must end quickly whatever the wildcards.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "ecu/objects/extensions/NamePattern.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    vellora::NarrowNamePatternSet narrow;
    vellora::NamePatternSet wide;
    std::vector<vellora::NarrowNamePatternSet::State> terminals;
    bool names = false;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        if (!names) {
            if (line.empty()) {
                names = true;
                continue;
            }
            try {
                terminals.push_back(narrow.add(line));
            } catch (const korr::Exception&) {
            }
            try {
                const std::wstring w = korr::String::fromUtf8(line).ToStdWstring();
                wide.add(w);
            } catch (const korr::Exception&) {
            }
            continue;
        }
        const auto found = narrow.match(line);
        if (found && *found >= narrow.stateCount())
            std::abort();
        (void)wide.match(korr::String::fromUtf8(line).ToStdWstring());
    }
    return 0;
}
