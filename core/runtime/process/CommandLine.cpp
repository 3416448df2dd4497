#include "core/runtime/process/CommandLine.h"

namespace korr {

namespace {

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

} // namespace

std::vector<String> splitCommandLine(const String& commandLine)
{
    const std::wstring text = commandLine.ToStdWstring();
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::vector<String> arguments;

    while (i < n && isBlank(text[i]))
        ++i;
    if (i == n)
        return arguments;

    // The program: quotes only group, backslashes are path separators.
    {
        std::wstring program;
        bool quoted = false;
        for (; i < n; ++i) {
            wchar_t c = text[i];
            if (c == L'"')
                quoted = !quoted;
            else if (!quoted && isBlank(c))
                break;
            else
                program.push_back(c);
        }
        arguments.emplace_back(program);
    }

    for (;;) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i == n)
            break;
        std::wstring argument;
        bool quoted = false;
        while (i < n) {
            std::size_t slashes = 0;
            while (i < n && text[i] == L'\\') {
                ++slashes;
                ++i;
            }
            if (i < n && text[i] == L'"') {
                argument.append(slashes / 2, L'\\');
                if (slashes % 2 == 1) {
                    argument.push_back(L'"');
                    ++i;
                } else if (quoted && i + 1 < n && text[i + 1] == L'"') {
                    argument.push_back(L'"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            argument.append(slashes, L'\\');
            if (i == n || (!quoted && isBlank(text[i])))
                break;
            argument.push_back(text[i]);
            ++i;
        }
        arguments.emplace_back(argument);
    }
    return arguments;
}

} // namespace korr
