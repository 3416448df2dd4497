// Log file names from a typed pattern and the unit's texts: the input's
// lines are the pattern, then the ECU name, version and serial (each cut to
// 256 characters). The name always comes; each ECU text as it goes into the
// path holds no "/", NUL or control character and is never "." or "..".
#include "app/logging/LogFileNameFormatter.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool safeForAPath(const korr::String& text)
{
    if (text == L"." || text == L"..")
        return false;
    for (const wchar_t c : text.ToStdWstring())
        if (c == L'/' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<korr::String> parts;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? bytes.find('\n', from) : std::string::npos;
        std::string part = bytes.substr(from, end == std::string::npos ? std::string::npos
                                                                        : end - from);
        if (i > 0 && part.size() > 256)
            part.resize(256);
        parts.push_back(korr::String::fromUtf8(part));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    parts.resize(4);

    txcore::LogFileNameFormatter formatter;
    formatter.setClock([](std::tm& tm) {
        tm = {};
        tm.tm_year = 126;
        tm.tm_mon = 2;
        tm.tm_mday = 5;
        tm.tm_hour = 9;
        tm.tm_min = 7;
        tm.tm_sec = 3;
        return true;
    });
    formatter.setEcuInfo(parts[1], parts[2], parts[3]);
    for (const korr::String* text :
         {&formatter.ecuName(), &formatter.ecuVersion(), &formatter.ecuSerial()})
        if (!safeForAPath(*text))
            std::abort();
    if (!formatter.captureDateTime())
        std::abort();
    const korr::String name = formatter.applyReplacements(parts[0]);
    (void)name.size();
    return 0;
}
