#pragma once
// The parts of a URL: "Scheme://HOST/A/b?x=1" gives "scheme", "host", "/A/b"
// and "x=1". Scheme and host are lower case; missing parts are empty.
#include <string>

namespace korr {

struct UrlParts
{
    // Without "://" the whole text is the scheme.
    explicit UrlParts(const std::string& url);
    UrlParts() = default;

    std::string scheme;
    std::string host;
    std::string path;  // from the '/' after the host up to '?'
    std::string query; // after the '?'
};

} // namespace korr
