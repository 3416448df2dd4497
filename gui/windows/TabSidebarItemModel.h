#pragma once
// korr::gui::wx::TabSidebarItemModel: the rows of a tab sidebar, one item per
// row in vector order, one column. The column's text is the caption; its
// flags are 5 for an enabled item and 65 (the highlighted bit added) for a
// disabled one; role 10 (ImageRole) gives the icon as an Icon variant, role 9
// (CheckStateRole) the warning flag as a bool variant. The grid draws the
// rows with a TabSidebarItemRenderer.
//
// Main thread only.
#include "core/models/model/RandomAccessModel.h"
#include "gui/windows/TabSidebarItem.h"

namespace korr::gui::wx {

inline constexpr int kTabSidebarIconRole = ImageRole;         // 10
inline constexpr int kTabSidebarWarningRole = CheckStateRole; // 9

struct TabSidebarItemTraits : FieldTraits<TabSidebarItem>
{
    TabSidebarItemTraits();
};

class TabSidebarItemModel : public VectorModel<TabSidebarItem, TabSidebarItemTraits>
{
public:
    // The row of the page, or -1.
    int indexOf(const TabPage& page) const;
    TabSidebarItem* itemOf(const TabPage& page);
    // Moves the row at `from` to `to` (both valid rows; the rows between
    // shift by one) and resets.
    void moveItem(int from, int to);

    // A TabSidebarItemRenderer over this model.
    RCPtr<ui::IGridCellRenderer> createRenderer() override;
};

} // namespace korr::gui::wx
