/*
 * Describes a sidebar row to the grid as a single column whose text, flags and extra roles are
 * computed from the item each time they are asked for.
 */
#include "gui/windows/TabSidebarItemModel.h"

#include "gui/windows/TabSidebarItemRenderer.h"

namespace korr::gui::wx {

TabSidebarItemTraits::TabSidebarItemTraits()
{
    Field& field = addField(String());
    field.displayTextFunction = [](const TabSidebarItem& item) { return item.info.caption; };
    field.flagsFunction = [](const TabSidebarItem& item) {
        return ModelFlags::fromBits(item.enabled ? 5u : 65u);
    };
    field.dataFunctions[kTabSidebarIconRole] = [](const TabSidebarItem& item) {
        return Variant(static_cast<const ui::Icon&>(item.info.icon));
    };
    field.dataFunctions[kTabSidebarWarningRole] = [](const TabSidebarItem& item) {
        return Variant(item.info.warning);
    };
}

int TabSidebarItemModel::indexOf(const TabPage& page) const
{
    for (int row = 0; row < count(); ++row)
        if (at(row).page == page)
            return row;
    return -1;
}

// The pointer leads into the model's own storage, so it is good only until rows are added, removed
// or moved.
TabSidebarItem* TabSidebarItemModel::itemOf(const TabPage& page)
{
    const int row = indexOf(page);
    return row < 0 ? nullptr : &at(row);
}

RCPtr<ui::IGridCellRenderer> TabSidebarItemModel::createRenderer()
{
    return RCPtr<ui::IGridCellRenderer>(new TabSidebarItemRenderer(this));
}

void TabSidebarItemModel::moveItem(int from, int to)
{
    if (!isValidRow(from) || !isValidRow(to) || from == to)
        return;
    // `to` is the row's final place, not a gap between rows: with A, B, C, moving 0 to 2 gives B,
    // C, A.
    moveRecord(from, to);
    emitReset();
}

} // namespace korr::gui::wx
