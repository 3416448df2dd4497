/*
 * Converts the tree's saved rows to XML and back, and builds the path of the file that holds them.
 * writeItems and readItems are mirror-image recursions, and the text and file functions wrap them
 * in the same two outer elements. Reading a file loads its bytes first and then goes through
 * readExpandStateText. No state is kept between calls.
 */
#include "app/workspace/panels/ViewsExpandState.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"

#include <fstream>
#include <string>

namespace txcore {

namespace {

using korr::String;

bool isSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

void writeItems(korr::Archive& archive, const ExpandState& items)
{
    for (const ExpandStateItem& item : items) {
        korr::ArchiveElement element(L"item", archive);
        // transferElement takes its value by reference for reading as well as writing, so the
        // const item's name is copied first.
        String name = item.name;
        korr::transferElement(archive, L"name", name);
        if (item.selected) {
            bool selected = true;
            korr::transferElement(archive, L"selected", selected);
        }
        // An expanded row gets no "expanded" element, even when it has no children; a collapsed
        // row's children are not written.
        if (item.expanded) {
            writeItems(archive, item.children);
        } else {
            bool expanded = false;
            korr::transferElement(archive, L"expanded", expanded);
        }
    }
}

// `count` is shared by the whole recursion, so the item limit covers the entire tree, not one
// level. Once it is reached, the rows still being read are kept with the children they have so
// far.
void readItems(korr::Archive& archive, ExpandState& items, int depth, int& count)
{
    for (korr::ArchiveElementIterator it(L"item", archive); it.next();) {
        if (count >= kMaxExpandStateItems)
            return;
        ++count;
        ExpandStateItem item;
        korr::transferElement(archive, L"name", item.name);
        // Presence alone decides; the element's value is not looked at.
        item.selected = archive.hasElement(L"selected");
        // Must be set before the transfer, because the writer leaves the element out for expanded
        // rows.
        item.expanded = true;
        // Top rows have depth 0, so rows at depth 63 are kept, still marked expanded, but their
        // children are not read.
        korr::transferElement(archive, L"expanded", item.expanded);
        // Deeper levels than any catalogue has are left out.
        if (item.expanded && depth + 1 < kMaxExpandStateDepth)
            readItems(archive, item.children, depth + 1, count);
        items.push_back(std::move(item));
    }
}

} // namespace

// Example: "a/../b\c" splits into "a", "..", "b" and "c" and gives "a_b_c". Control characters
// inside a part become "_" too.
String mendedFileNamePart(const String& text)
{
    const std::wstring whole = text.ToStdWstring();
    std::wstring mended;
    std::size_t start = 0;
    while (start <= whole.size()) {
        std::size_t end = start;
        while (end < whole.size() && !isSeparator(whole[end]))
            ++end;
        std::wstring part = whole.substr(start, end - start);
        if (!part.empty() && part != L"." && part != L"..") {
            for (wchar_t& c : part)
                if (c < 0x20)
                    c = L'_';
            if (!mended.empty())
                mended += L'_';
            mended += part;
        }
        start = end + 1;
    }
    return String(mended);
}

String expandStateFileName(const String& definitionName, const String& version)
{
    const String name = mendedFileNamePart(definitionName);
    if (name.empty())
        return String();
    String file = name;
    if (!version.empty()) {
        // Mended apart from the name: "Main" with "2/1" gives "Main.2_1.xml", while a version of
        // ".." gives "Main.xml".
        const String mendedVersion = mendedFileNamePart(version);
        if (!mendedVersion.empty())
            file += String(".") + mendedVersion;
    }
    return file + String(".xml");
}

String expandStateFilePath(const String& definitionName, const String& version, bool create)
{
    const String file = expandStateFileName(definitionName, version);
    // Checked before any folder is created.
    if (file.empty())
        return String();
    const String folder = korr::combinePath(korr::specialFolderPath(1, create), String("views_state"));
    if (create)
        korr::createDirectories(folder);
    return korr::combinePath(folder, file);
}

String writeExpandStateText(const ExpandState& state)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement views(L"views", archive);
        korr::ArchiveElement expand(L"expand_state", archive);
        writeItems(archive, state);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

ExpandState readExpandStateText(const String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    ExpandState state;
    korr::ArchiveElement views(L"views", archive);
    // A missing outer element yields an empty state, not an exception.
    if (!views)
        return state;
    korr::ArchiveElement expand(L"expand_state", archive);
    if (!expand)
        return state;
    int count = 0;
    readItems(archive, state, 0, count);
    return state;
}

ExpandState readExpandStateFile(const String& path)
{
    std::ifstream in(path.toUtf8(), std::ios::binary);
    if (!in)
        throw korr::Exception(String("Cannot open \"%1\"").arg(path));
    // The one extra byte reveals an oversized file: 4194304 bytes pass, 4194305 are refused.
    std::string bytes(kMaxExpandStateBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A shorter file ends the read early, so gcount gives the real length.
    const std::size_t read = static_cast<std::size_t>(in.gcount());
    if (read > kMaxExpandStateBytes)
        throw korr::Exception(String("\"%1\" is too large").arg(path));
    bytes.resize(read);
    return readExpandStateText(String::fromUtf8(bytes));
}

void writeExpandStateFile(const String& path, const ExpandState& state)
{
    korr::ArchiveXml archive(path, korr::ArchiveWrite);
    {
        korr::ArchiveElement views(L"views", archive);
        korr::ArchiveElement expand(L"expand_state", archive);
        writeItems(archive, state);
    }
    // Comes after the inner scope, so both elements are closed before the commit.
    archive.commit();
}

} // namespace txcore
