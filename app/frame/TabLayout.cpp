/*
 * Converts the document panel's tabs between an archive and a plain record. Reading picks the
 * whole-layout form or the bare "tab" form by looking for a "tabs" element, then collects groups
 * and tabs up to fixed limits. Page content is never entered here: reading notes just its kind,
 * and writing hands over to callbacks at the right place in the element. Archive elements are
 * scoped objects, so the nesting of the C++ blocks is the nesting of the XML.
 */
#include "app/frame/TabLayout.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"

#include <string>

namespace txcore {

using korr::String;
using korr::translate;

namespace {

// The order is tied to the indexes used in tabPageElementName.
const wchar_t* const kPageElements[] = {L"workpage", L"panel", L"tabs"};

// The "id" of a group, or none for a group without one.
std::optional<korr::Uuid> readGroupId(korr::Archive& archive)
{
    String text;
    korr::transferAttribute(archive, L"id", text);
    if (text.empty())
        return std::nullopt;
    return parseTabGroupId(text);
}

void readGroups(korr::Archive& archive, TabLayout& layout)
{
    korr::ArchiveElement groups(L"groups", archive);
    if (!groups)
        return;
    String selected;
    korr::transferAttribute(archive, L"selected", selected);
    std::size_t read = 0;
    for (korr::ArchiveElementIterator it(L"group", archive); it.next();) {
        // Counts the elements met, including those skipped for lack of an id. With 257 groups of
        // which the first has no id, the loop stops at the last one and 255 are kept.
        if (read == TabLayout::kMaxGroups) {
            archive.report(
                String(translate(
                           String("A layout holds at most %1 tab groups: the rest are left out")))
                    .arg(static_cast<int>(TabLayout::kMaxGroups)));
            break;
        }
        ++read;
        TabLayoutGroup group;
        korr::transferAttribute(archive, L"name", group.name);
        const std::optional<korr::Uuid> id = readGroupId(archive);
        if (!id)
            continue;
        group.id = *id;
        layout.groups.push_back(std::move(group));
    }
    // Stored as read, without looking it up among the groups; a caller can't assume that a group
    // with this id exists.
    if (!selected.empty())
        layout.selectedGroup = parseTabGroupId(selected);
}

void readTabs(korr::Archive& archive, TabLayout& layout)
{
    for (korr::ArchiveElementIterator it(L"tab", archive); it.next();) {
        // Checked before the tab is read, so tab 1025 costs one report and ends the loop with 1024
        // tabs kept.
        if (layout.tabs.size() == TabLayout::kMaxTabs) {
            archive.report(
                String(translate(String("A layout holds at most %1 tabs: the rest are left out")))
                    .arg(static_cast<int>(TabLayout::kMaxTabs)));
            break;
        }
        layout.tabs.push_back(readTabLayoutTab(archive));
    }
}

} // namespace

korr::Uuid parseTabGroupId(const String& text)
{
    // The named string keeps the buffer behind c_str() alive during the parse.
    const std::string narrow = text.toStdString();
    return korr::Uuid::fromString(narrow.c_str());
}

const wchar_t* tabPageElementName(TabPageKind kind)
{
    switch (kind) {
    case TabPageKind::WorkPage:
        return kPageElements[0];
    case TabPageKind::Panel:
        return kPageElements[1];
    case TabPageKind::Tabs:
        return kPageElements[2];
    case TabPageKind::None:
        break;
    }
    return nullptr;
}

// The archive must already stand inside the "tab" element, as it does in the iterator loop of
// readTabs.
TabLayoutTab readTabLayoutTab(korr::Archive& archive)
{
    if (!archive.loading())
        throw korr::Exception(translate(String("Inavlid archive mode (read expected)")));
    TabLayoutTab tab;
    korr::transferAttribute(archive, L"name", tab.name);
    String group;
    korr::transferAttribute(archive, L"group_id", group);
    // Its presence marks the current tab; the value is not read.
    tab.current = archive.hasAttribute(L"current_tab");
    if (archive.hasElement(L"bitmap")) {
        korr::ArchiveElement bitmap(L"bitmap", archive);
        if (bitmap)
            tab.icon.serialize(archive);
    }
    if (korr::ArchiveElement enableIf(L"enable_if", archive); enableIf) {
        if (korr::ArchiveElement script(L"script", archive); script) {
            // The script text is stored as a CDATA section, so it is transferred only once that
            // section could be opened; otherwise enableIf stays empty.
            if (archive.beginCData()) {
                korr::transfer(archive, tab.enableIf);
                archive.endCData();
            }
        }
    }
    // Only presence is tested, leaving the page element for the caller to read. If several are
    // there, the order of the tests decides: "workpage" before "panel" before "tabs".
    if (archive.hasElement(L"workpage"))
        tab.page = TabPageKind::WorkPage;
    else if (archive.hasElement(L"panel"))
        tab.page = TabPageKind::Panel;
    else if (archive.hasElement(L"tabs"))
        tab.page = TabPageKind::Tabs;
    if (!group.empty())
        tab.group = parseTabGroupId(group);
    return tab;
}

TabLayout readTabLayout(korr::Archive& archive)
{
    if (!archive.loading())
        throw korr::Exception(translate(String("Inavlid archive mode (read expected)")));
    TabLayout layout;
    // Looks at the current level only. In a current-tab file a nested "tabs" page lies inside its
    // "tab" element, so it isn't mistaken for the outer one.
    if (!archive.hasElement(L"tabs")) {
        readTabs(archive, layout);
        return layout;
    }
    korr::ArchiveElement tabs(L"tabs", archive);
    layout.hasTabsElement = true;
    korr::transferAttribute(archive, L"locked", layout.locked);
    readGroups(archive, layout);
    readTabs(archive, layout);
    return layout;
}

void writeTabLayoutTab(korr::Archive& archive, const TabLayoutTab& tab,
                       const std::function<void(korr::Archive&)>& page)
{
    if (archive.loading())
        throw korr::Exception(translate(String("Inavlid archive mode (write expected)")));
    korr::ArchiveElement element(L"tab", archive);
    // The transfer functions serve reading as well and take a variable they could change, so
    // values from the const record are copied into locals first. The same holds for the other
    // locals here.
    String name = tab.name;
    korr::transferAttribute(archive, L"name", name);
    if (tab.group) {
        String group = tab.group->toString();
        korr::transferAttribute(archive, L"group_id", group);
    }
    if (tab.current) {
        // Any text would do, since reading tests only that the attribute exists.
        String mark("current_tab");
        korr::transferAttribute(archive, L"current_tab", mark);
    }
    if (!tab.icon.isEmpty()) {
        korr::ArchiveElement bitmap(L"bitmap", archive);
        korr::gui::wx::Icon icon = tab.icon;
        icon.serialize(archive);
    }
    if (!tab.enableIf.empty()) {
        korr::ArchiveElement enableIf(L"enable_if", archive);
        korr::ArchiveElement script(L"script", archive);
        String text = tab.enableIf;
        if (archive.beginCData()) {
            korr::transfer(archive, text);
            archive.endCData();
        }
    }
    // Called while the "tab" element is still open, which puts the page inside it. An empty
    // function is skipped because calling one throws std::bad_function_call.
    if (page)
        page(archive);
}

void writeTabLayout(korr::Archive& archive, const TabLayout& layout,
                    const TabLayoutWriters& writers)
{
    if (archive.loading())
        throw korr::Exception(translate(String("Invalid archive mode (write expected)")));
    korr::ArchiveElement tabs(L"tabs", archive);
    bool locked = layout.locked;
    korr::transferAttribute(archive, L"locked", locked);
    {
        // The extra block closes "groups" before the tachometer element and the tabs are written;
        // without it they would end up nested inside.
        korr::ArchiveElement groups(L"groups", archive);
        if (layout.selectedGroup) {
            String selected = layout.selectedGroup->toString();
            korr::transferAttribute(archive, L"selected", selected);
        }
        for (const TabLayoutGroup& group : layout.groups) {
            korr::ArchiveElement element(L"group", archive);
            String name = group.name;
            korr::transferAttribute(archive, L"name", name);
            String id = group.id.toString();
            korr::transferAttribute(archive, L"id", id);
        }
    }
    if (writers.tacho)
        writers.tacho(archive);
    // The lambda passed on is never empty, so the test in writeTabLayoutTab can't tell whether a
    // page writer was given; it is tested again inside. Capturing the index by reference works
    // because the call happens before the loop advances.
    for (std::size_t i = 0; i < layout.tabs.size(); ++i)
        writeTabLayoutTab(archive, layout.tabs[i], [&](korr::Archive& out) {
            if (writers.page)
                writers.page(out, i);
        });
}

} // namespace txcore
