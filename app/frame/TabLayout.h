#pragma once
// TabLayout: the tabs of the document panel as a layout file keeps them, as a
// plain record: the lock, the tab groups with the one shown, and per tab its
// name, group, current mark, icon, "Enable If" text and the kind of its page.
// The pages' own content is not part of it: the document panel reads it from
// the archive once the record has been read and checked.
//
// The element, as written and read:
//
//   <tabs locked="0">
//     <groups selected="<uuid>">
//       <group name="Ungrouped" id="00000000-0000-0000-0000-000000000001"/>
//       <group name="..." id="<uuid>"/>                one per group, in order
//     </groups>
//     <gauge_tacho>...</gauge_tacho>                   the tachometer style
//     <tab name="..." group_id="<uuid>" current_tab="current_tab">
//       <bitmap>...</bitmap>                            only with an icon
//       <enable_if><script>...</script></enable_if>     only with a text
//       <workpage>...</workpage> | <panel>...</panel> | <tabs>...</tabs>
//     </tab>
//   </tabs>
//
// "group_id" is written only for a tab outside the default group and
// "current_tab" only on the current tab. A current-tab file holds one "tab"
// element without the "tabs" around it: the record then has no lock and no
// groups (hasTabsElement false) and its tabs are read at the archive's level.
//
// Reading takes what a layout file may hold, and no more:
//   - at most kMaxGroups "group" elements and kMaxTabs "tab" elements; the
//     rest are left out and reported through the archive (Archive::report);
//   - a "group" without "id" (or with an empty one) is skipped;
//   - every identifier ("id", "selected", "group_id") goes through the core's
//     UUID parser (korr::Uuid::fromString, after conversion to the narrow
//     code page): a malformed one raises its korr::Exception "Could not
//     create UUID", and nothing of the record is kept;
//   - a "tab" with none of the three page elements is kept with the page
//     kind None (the panel passes it over).
// Names and texts are taken as they are; the archive's own limits bound them.
//
// Writing gives the same element back, in the order above; the caller writes
// the tachometer style's element and each page's element through the
// callbacks. Reading leaves the tachometer element to the caller.
// A plain value; any thread (the icon is drawn by the GUI library only on
// the main thread).
#include "core/foundation/base/String.h"
#include "core/foundation/values/Uuid.h"
#include "gui/graphics/Icon.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace korr {
class Archive;
}

namespace txcore {

// What a tab holds.
enum class TabPageKind
{
    None,     // no page element: the tab is passed over
    WorkPage, // "workpage": a work page of views
    Panel,    // "panel": one view window, through the view registry
    Tabs,     // "tabs": a nested tabs view
};

struct TabLayoutGroup
{
    korr::String name;
    korr::Uuid id;
};

struct TabLayoutTab
{
    korr::String name;
    // The group holding the tab; none for the default group.
    std::optional<korr::Uuid> group;
    bool current = false;
    // Empty: the tab has no icon.
    korr::gui::wx::Icon icon;
    korr::String enableIf;
    TabPageKind page = TabPageKind::None;
};

struct TabLayout
{
    // The most groups and tabs a layout brings in (a user makes tens).
    static constexpr std::size_t kMaxGroups = 256;
    static constexpr std::size_t kMaxTabs = 1024;

    // Whether the tabs stood in a "tabs" element (whole layouts), or
    // directly at the archive's level (current-tab files, layout texts).
    bool hasTabsElement = false;
    bool locked = false;
    // The group shown after reading; none when "selected" is missing or
    // empty.
    std::optional<korr::Uuid> selectedGroup;
    // In order, the default group among them when the file names it.
    std::vector<TabLayoutGroup> groups;
    std::vector<TabLayoutTab> tabs;
};

// Reads the record at the archive's current level: the "tabs" element when
// it exists, else the "tab" elements found there. A reading archive is
// required (korr::Exception "Inavlid archive mode (read expected)").
TabLayout readTabLayout(korr::Archive& archive);
// One "tab" element's fields, the archive inside it.
TabLayoutTab readTabLayoutTab(korr::Archive& archive);
// An identifier of the layout: the text in the narrow code page through the
// core's UUID parser (korr::Exception when it is malformed).
korr::Uuid parseTabGroupId(const korr::String& text);

struct TabLayoutWriters
{
    // Writes the tachometer style's element ("gauge_tacho") between the
    // groups and the tabs; empty: none.
    std::function<void(korr::Archive&)> tacho;
    // Writes the page of tab `index` (its "workpage", "panel" or "tabs"
    // element); throws for a page that cannot be written.
    std::function<void(korr::Archive&, std::size_t index)> page;
};

// Writes the "tabs" element (hasTabsElement is not looked at). A writing
// archive is required (korr::Exception "Invalid archive mode (write
// expected)").
void writeTabLayout(korr::Archive& archive, const TabLayout& layout,
                    const TabLayoutWriters& writers);
// Writes one "tab" element; its page through `page` (index 0). A writing
// archive is required ("Inavlid archive mode (write expected)").
void writeTabLayoutTab(korr::Archive& archive, const TabLayoutTab& tab,
                       const std::function<void(korr::Archive&)>& page);

// The element name of a page kind; null for None.
const wchar_t* tabPageElementName(TabPageKind kind);

} // namespace txcore
