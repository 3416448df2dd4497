/*
 * Turns a bit set of definition file kinds into the filter text of a file dialog. The name and
 * pattern functions each handle one bit, and the filter builder walks the kinds table and joins
 * their results. The archive pattern reads the shared extension text at each call, so a changed
 * extension shows up in the next filter built.
 */
#include "app/installation/EcuFileType.h"

namespace txcore {

namespace {

korr::String& extensionText()
{
    static korr::String text(L"ecudef");
    return text;
}

// This order fixes the order of patterns and entries in the filter.
constexpr unsigned kKinds[] = {EcuFileArchive, EcuFileVdf, EcuFileA2l};

} // namespace

const korr::String& archiveExtension()
{
    return extensionText();
}

void setArchiveExtension(const korr::String& extension)
{
    extensionText() = extension;
}

korr::String ecuFileTypeName(unsigned kind)
{
    switch (kind) {
    case EcuFileArchive:
        return korr::String(L"Ecudef Files");
    case EcuFileVdf:
        return korr::String(L"VDF Files");
    case EcuFileA2l:
        return korr::String(L"A2L Files");
    default:
        return korr::String();
    }
}

korr::String ecuFileTypePattern(unsigned kind)
{
    switch (kind) {
    case EcuFileArchive:
        return korr::String(L"*.") + archiveExtension();
    case EcuFileVdf:
        return korr::String(L"*.vdf");
    case EcuFileA2l:
        return korr::String(L"*.a2l");
    default:
        return korr::String();
    }
}

korr::String EcuDefinitionFileFilter(unsigned kinds)
{
    korr::String patterns;
    int count = 0;
    for (unsigned kind : kKinds)
        if (kinds & kind) {
            if (count++ != 0)
                patterns += L";";
            patterns += ecuFileTypePattern(kind);
        }
    korr::String filter =
        korr::String(L"ECU Definition Files (") + patterns + korr::String(L")|") + patterns;
    // A single kind needs no entries of its own, as the combined one already covers it: 2 gives
    // "ECU Definition Files (*.vdf)|*.vdf", while 6 adds the VDF and A2L entries.
    if (count > 1)
        for (unsigned kind : kKinds)
            if (kinds & kind) {
                const korr::String pattern = ecuFileTypePattern(kind);
                filter += korr::String(L"|") + ecuFileTypeName(kind) + korr::String(L" (") +
                          pattern + korr::String(L")|") + pattern;
            }
    return filter;
}

} // namespace txcore
