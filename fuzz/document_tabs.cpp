// Untrusted text as the tabs of a layout file (a "tabs" element with its
// groups and tabs, or the bare "tab" elements of a current-tab file) read
// into the document panel's plain record: reading never crashes, hangs or
// allocates without bound. It gives a record, or a korr exception (the XML
// reader's, the UUID parser's, an icon reader's). A record holds at most the
// bounded numbers of groups and tabs, no group without an identifier, and
// written back it reads back as the same record (the icons once they are in
// their own form, as the icon target checks them).
#include "app/frame/TabLayout.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "fuzz/WxFuzzSetup.h"
#include "gui/graphics/AppGraphics.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <wx/log.h>

namespace {

using namespace txcore;
using fuzzwx::require;
using korr::String;

// Layout files are small; a larger input only repeats what these reach.
constexpr std::size_t kMaxInput = 64 * 1024;

TabLayout readLayout(const String& text)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(text);
    korr::ArchiveElement root(L"template", archive);
    return readTabLayout(archive);
}

// The record as the panel writes it, each page an empty element of its kind.
String writeLayout(const TabLayout& layout)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", archive);
        auto page = [&layout](korr::Archive& out, std::size_t index) {
            if (const wchar_t* name = tabPageElementName(layout.tabs[index].page))
                korr::ArchiveElement element(name, out);
        };
        if (layout.hasTabsElement) {
            writeTabLayout(archive, layout, {{}, page});
        } else {
            for (std::size_t i = 0; i < layout.tabs.size(); ++i)
                writeTabLayoutTab(archive, layout.tabs[i],
                                  [&](korr::Archive& out) { page(out, i); });
        }
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

bool sameGroups(const TabLayout& a, const TabLayout& b)
{
    if (a.groups.size() != b.groups.size())
        return false;
    for (std::size_t i = 0; i < a.groups.size(); ++i)
        if (a.groups[i].name != b.groups[i].name || a.groups[i].id != b.groups[i].id)
            return false;
    return true;
}

// Everything but the icons' content.
bool sameRecord(const TabLayout& a, const TabLayout& b, bool iconsToo)
{
    if (a.hasTabsElement != b.hasTabsElement || a.locked != b.locked ||
        a.selectedGroup != b.selectedGroup || !sameGroups(a, b) || a.tabs.size() != b.tabs.size())
        return false;
    for (std::size_t i = 0; i < a.tabs.size(); ++i) {
        const TabLayoutTab& x = a.tabs[i];
        const TabLayoutTab& y = b.tabs[i];
        if (x.name != y.name || x.group != y.group || x.current != y.current ||
            x.enableIf != y.enableIf || x.page != y.page)
            return false;
        if (iconsToo && x.icon.isEmpty() != y.icon.isEmpty())
            return false;
    }
    return true;
}

void check(const TabLayout& layout)
{
    require(layout.groups.size() <= TabLayout::kMaxGroups);
    require(layout.tabs.size() <= TabLayout::kMaxTabs);
    if (!layout.hasTabsElement) {
        require(!layout.locked && layout.groups.empty() && !layout.selectedGroup);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Icons need the GUI library initialised, not a display.
    fuzzwx::initialiseGuiLibrary();
    wxLog::EnableLogging(false);
    static korr::gui::wx::ProgramGraphicsScope graphics;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput)
        return 0;
    const String text = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    TabLayout layout;
    try {
        layout = readLayout(text);
    } catch (const std::exception&) {
        return 0;
    }
    check(layout);

    // What was read writes, and reads back the same.
    const String written = writeLayout(layout);
    TabLayout again;
    try {
        again = readLayout(written);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "written:\n%s\ndoes not read: %s\n", written.toUtf8().c_str(),
                     e.what());
        std::abort();
    }
    if (!sameRecord(layout, again, false)) {
        std::fprintf(stderr, "written:\n%s\nreads back as another record\n",
                     written.toUtf8().c_str());
        std::abort();
    }
    const TabLayout third = readLayout(writeLayout(again));
    require(sameRecord(again, third, true));
    return 0;
}
