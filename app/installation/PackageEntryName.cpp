#include "app/installation/PackageEntryName.h"

namespace txcore {

using korr::String;

namespace {

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

} // namespace

bool isSafePackageEntryName(const String& name)
{
    const std::wstring text = name.ToStdWstring();
    if (text.empty() || isSeparator(text[0]))
        return false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator(text[i])) {
            const wchar_t c = text[i];
            if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == L':')
                return false;
            continue;
        }
        const std::wstring part = text.substr(start, i - start);
        if (part.empty() || part == L"." || part == L".." || part.back() == L' ' ||
            part.back() == L'.')
            return false;
        start = i + 1;
    }
    return true;
}

String packageEntryDiskPath(const String& name)
{
    if (!isSafePackageEntryName(name))
        return String();
    std::wstring text = name.ToStdWstring();
    for (wchar_t& c : text)
        if (c == L'\\')
            c = L'/';
    return String(text);
}

String convertTabFileName(const String& path, const String& name, const String& version,
                          const String& extension)
{
    String n = name;
    String v = version;
    if (extension.CmpNoCase(L".qtb") == 0) {
        n = n.trimmed();
        v = v.trimmed();
    }
    const std::size_t length = path.length();
    const std::size_t extLength = extension.length();
    String base;
    if (length > extLength + 15 && path[length - extLength - 15] == L'.') {
        base = String(path.Left(length - extLength - 15));
    } else {
        const std::size_t dot = path.rfind(L'.');
        if (dot == String::npos || path.Mid(dot).CmpNoCase(extension) != 0)
            base = path;
        else
            base = String(path.Left(dot));
    }
    return base + L"." + n + L"." + v + extension;
}

} // namespace txcore
