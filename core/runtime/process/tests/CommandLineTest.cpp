#include "core/runtime/process/CommandLine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace korr;

namespace {

struct SplitCase
{
    const wchar_t* line;
    std::vector<std::wstring> arguments;
};

std::vector<std::wstring> split(const wchar_t* line)
{
    std::vector<std::wstring> out;
    for (const String& a : splitCommandLine(String(line)))
        out.push_back(a.toStdWString());
    return out;
}

} // namespace

TEST(CommandLine, SplitsAsProgramsReadTheirOwnCommandLine)
{
    const SplitCase cases[] = {
        {L"", {}},
        {L" \t ", {}},
        {L"prog", {L"prog"}},
        {L"  prog  a\tb  ", {L"prog", L"a", L"b"}},
        // The program keeps its backslashes and loses its quotes.
        {LR"("C:\Program Files\tool.exe" -v)", {LR"(C:\Program Files\tool.exe)", L"-v"}},
        {LR"(C:\dir\a"b c"d x)", {LR"(C:\dir\ab cd)", L"x"}},
        {LR"(p "a b" c)", {L"p", L"a b", L"c"}},
        {LR"(p a"b c"d)", {L"p", L"ab cd"}},
        {LR"(p "" "")", {L"p", L"", L""}},
        // Backslashes before a quote: 2n give n and a quote that groups...
        {LR"(p \\"a b")", {L"p", LR"(\a b)"}},
        {LR"(p a\\\\"b c")", {L"p", LR"(a\\b c)"}},
        // ... 2n+1 give n and a literal quote.
        {LR"(p \"a)", {L"p", LR"("a)"}},
        {LR"(p \\\"a b)", {L"p", LR"(\"a)", L"b"}},
        // Elsewhere backslashes stay as they are.
        {LR"(p a\\b c\ d\)", {L"p", LR"(a\\b)", LR"(c\)", LR"(d\)"}},
        // Two quotes inside a quoted part give one and the part goes on.
        {LR"(p "a""b c")", {L"p", LR"(a"b c)"}},
        {LR"(p "a""")", {L"p", LR"(a")"}},
        // An open quote runs to the end.
        {LR"(p "a b\")", {L"p", LR"(a b")"}},
        {L"p \u00e4\u20ac \U0001F600", {L"p", L"\u00e4\u20ac", L"\U0001F600"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(split(c.line), c.arguments) << String(c.line).toUtf8();
}
