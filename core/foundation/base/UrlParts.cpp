#include "core/foundation/base/UrlParts.h"

#include "core/foundation/base/String.h"

namespace korr {

UrlParts::UrlParts(const std::string& url)
{
    const std::size_t separator = url.find("://");
    scheme = toLower(url.substr(0, separator));
    if (separator == std::string::npos)
        return;
    const std::size_t hostStart = separator + 3;
    const std::size_t slash = url.find('/', hostStart);
    host = toLower(url.substr(hostStart, slash - hostStart));
    if (slash == std::string::npos)
        return;
    const std::size_t question = url.find('?', slash);
    path = url.substr(slash, question - slash);
    if (question != std::string::npos)
        query = url.substr(question + 1);
}

} // namespace korr
