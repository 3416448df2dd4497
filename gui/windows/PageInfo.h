#pragma once
// korr::gui::wx::PageInfo: the description of a page that an owner hands to
// the tab control, the tab bar or the tab sidebar when it adds the page: the
// caption, the icon and the further presentation settings of the page's tab,
// each with a fixed default. Copies are member-wise (the callback is copied,
// the application's object is shared).
//
// The fields, in order, with the value a description made from a caption
// alone takes:
//   caption       the caption given
//   icon          none
//   iconText      ""     the icon's text, shown where the icon is not
//                        drawn (a list of pages in text only)
//   closable      false  a close request of the user closes the page
//   toolTipTitle  ""     the bold first line of the tab's tooltip
//   toolTip       ""     the tooltip text
//   warning       false  the tab shows the warning overlay on its icon
//   badge         0      a count the owner shows beside the caption (0: none)
//   enabled       true   the tab starts enabled
//   activated     empty  called by the owner when the page becomes current
//   pinned        false  the owner keeps the tab in front of unpinned ones
//   visible       true   the tab starts shown (a hidden tab takes no width)
//   helpContext   0      the page's help topic number (0: none)
//   helpText      ""     the page's help line
//   appObject     none   the application's object of the page (its own
//                        ClientTabInfo, for instance its AppTabInfo)
// The tab bar and the sidebar read the caption, the icon, the tooltip texts,
// the closable and warning flags and the application's object; the other
// fields travel with the description for the owners that use them.
//
// A plain value; main thread only (the icon draws with the GUI library).
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <functional>
#include <memory>

namespace korr::gui::wx {

class ClientTabInfo;

class PageInfo
{
public:
    PageInfo() = default;
    explicit PageInfo(String caption) : caption(std::move(caption)) {}
    PageInfo(String caption, Icon icon) : caption(std::move(caption)), icon(std::move(icon)) {}
    PageInfo(const PageInfo&) = default;
    PageInfo& operator=(const PageInfo&) = default;
    PageInfo(PageInfo&&) = default;
    PageInfo& operator=(PageInfo&&) = default;
    ~PageInfo() = default;

    String caption;
    Icon icon;
    String iconText;
    bool closable = false;
    String toolTipTitle;
    String toolTip;
    bool warning = false;
    int badge = 0;
    bool enabled = true;
    std::function<void()> activated;
    bool pinned = false;
    bool visible = true;
    int helpContext = 0;
    String helpText;
    std::shared_ptr<ClientTabInfo> appObject;
};

} // namespace korr::gui::wx
