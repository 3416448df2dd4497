// Command lines typed by people (the test sequencer's run-process item, tool
// settings): splitting never fails, and quoting the arguments it gives by the
// same rules splits back into the same arguments.
#include "core/runtime/process/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// The program may hold no quote once split; it is quoted as a whole.
std::wstring quoteProgram(const std::wstring& program)
{
    return L"\"" + program + L"\"";
}

// Quotes an argument so that it splits back unchanged: backslashes before a
// quote, and before the closing quote, are doubled, and quotes are escaped.
std::wstring quoteArgument(const std::wstring& argument)
{
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        if (c == L'"') {
            out.append(slashes * 2 + 1, L'\\');
            out.push_back(L'"');
        } else {
            out.append(slashes, L'\\');
            out.push_back(c);
        }
        slashes = 0;
    }
    out.append(slashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text = korr::String::fromUtf8(reinterpret_cast<const char*>(data),
                                                     reinterpret_cast<const char*>(data) + size);
    const std::vector<korr::String> arguments = korr::splitCommandLine(text);
    if (arguments.size() > text.length())
        __builtin_trap();
    if (arguments.empty())
        return 0;

    std::wstring program = arguments[0].ToStdWstring();
    if (program.find(L'"') != std::wstring::npos)
        __builtin_trap();
    std::wstring line = quoteProgram(program);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        line += i % 2 ? L" " : L"\t";
        line += quoteArgument(arguments[i].ToStdWstring());
    }
    const std::vector<korr::String> again = korr::splitCommandLine(korr::String(line));
    if (again != arguments)
        __builtin_trap();
    for (wchar_t c : program)
        if (isBlank(c) && text.Find(L'"') == wxNOT_FOUND)
            __builtin_trap();
    return 0;
}
