// Turns an untrusted name pattern (the first line) into a regular expression,
// compiles it as function templates do and matches the rest of the input
// against it as a whole text. Raw "${...}" blocks put any expression here:
// compiling may fail, but matching must stay linear in the subject.
#include "ecu/objects/extensions/NamePattern.h"

#include <re2/re2.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view pattern = input.substr(0, newline);
    const std::string_view subject =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    const std::string regex = vellora::wildcardToRegex(pattern);
    if (regex.size() > 3 * pattern.size())
        std::abort(); // "$N" (two characters) gives five, nothing gives more
    re2::RE2::Options options;
    options.set_encoding(re2::RE2::Options::EncodingLatin1);
    options.set_log_errors(false);
    const re2::RE2 re(regex, options);
    if (!re.ok())
        return 0;
    const int groups = re.NumberOfCapturingGroups() + 1;
    if (groups > 1000)
        return 0;
    std::vector<re2::StringPiece> found(static_cast<std::size_t>(groups));
    (void)re.Match(re2::StringPiece(subject.data(), subject.size()), 0, subject.size(),
                   re2::RE2::ANCHOR_BOTH, found.data(), groups);
    return 0;
}
