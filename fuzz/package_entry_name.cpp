// Entry names of a package as they come from its archive, and the tab file
// names converted from them: any bytes (read as UTF-8) give an answer. A
// name taken as safe must give a disk path that is relative, has no empty,
// "." or ".." part and no control character; a refused one gives none. The
// input split at its first NUL also feeds the conversion of a tab file name,
// which must end with the extension it was given.
#include "app/installation/PackageEntryName.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkDiskPath(const korr::String& name)
{
    const korr::String disk = txcore::packageEntryDiskPath(name);
    if (!txcore::isSafePackageEntryName(name)) {
        require(disk.empty());
        return;
    }
    const std::wstring text = disk.ToStdWstring();
    require(!text.empty() && text[0] != L'/');
    require(text.find(L'\\') == std::wstring::npos);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != L'/') {
            require(text[i] >= 0x20 && text[i] != 0x7F);
            continue;
        }
        const std::wstring part = text.substr(start, i - start);
        require(!part.empty() && part != L"." && part != L"..");
        start = i + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkDiskPath(korr::String::fromUtf8(bytes));
    const std::size_t nul = bytes.find('\0');
    const std::string path = bytes.substr(0, nul);
    const std::string rest = nul == std::string::npos ? std::string() : bytes.substr(nul + 1);
    for (const wchar_t* extension : {L".qxt", L".qtb"}) {
        const korr::String converted = txcore::convertTabFileName(
            korr::String::fromUtf8(path), korr::String::fromUtf8(rest), L"1.0", extension);
        require(converted.EndsWith(extension));
    }
    return 0;
}
