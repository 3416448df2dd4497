/*
 * Runs korr::UrlParts over a table of URLs and compares the four parts it yields. Scheme and host
 * are expected in lower case, path and query exactly as written.
 */
#include "core/foundation/base/UrlParts.h"

#include <gtest/gtest.h>

TEST(UrlParts, SplitsSchemeHostPathAndQuery)
{
    const struct
    {
        const char* url;
        const char* scheme;
        const char* host;
        const char* path;
        // The first question mark after the path starts the query, so "a=1?b=2" keeps its second
        // one.
        const char* query;
    } cases[] = {
        {"Scheme://HOST/A/b?x=1", "scheme", "host", "/A/b", "x=1"},
        {"https://Example.com", "https", "example.com", "", ""},
        {"https://example.com/", "https", "example.com", "/", ""},
        {"http://h/p?a=1?b=2", "http", "h", "/p", "a=1?b=2"},
        {"http://h/p?", "http", "h", "/p", ""},
        {"http://h?q=1", "http", "h?q=1", "", ""}, // no path: the host runs to the end
        {"MAILTO:Someone", "mailto:someone", "", "", ""},
        {"://x/y", "", "x", "/y", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const korr::UrlParts parts(c.url);
        EXPECT_EQ(parts.scheme, c.scheme);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.path, c.path);
        EXPECT_EQ(parts.query, c.query);
    }
}
