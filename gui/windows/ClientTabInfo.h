#pragma once
// korr::gui::wx::ClientTabInfo: what tab bars, tab controls and tab sidebars
// keep per page: the caption, the icon, the tooltip title and text, whether
// the user may close the page, whether it shows a warning, and an optional
// object of the application's (for instance its AppTabInfo). Copies share
// that object; everything else is copied.
//
// The class stays the polymorphic base of the application's own per-page
// information; owners that hand a page to the tab control know it as
// PageInfo, a description made from a caption alone. Main thread only (the
// icon draws with the GUI library).
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <memory>

namespace korr::gui::wx {

class ClientTabInfo
{
public:
    ClientTabInfo() = default;
    explicit ClientTabInfo(String caption, Icon icon = {})
        : caption(std::move(caption)), icon(std::move(icon))
    {}
    ClientTabInfo(const ClientTabInfo&) = default;
    ClientTabInfo& operator=(const ClientTabInfo&) = default;
    ClientTabInfo(ClientTabInfo&&) = default;
    ClientTabInfo& operator=(ClientTabInfo&&) = default;
    virtual ~ClientTabInfo() = default;

    String caption;
    Icon icon;
    String toolTipTitle;
    String toolTip;
    // A close request of the user closes the page only when it is set.
    bool closable = false;
    // The sidebar draws the warning overlay on the icon.
    bool warning = false;
    // The application's object of the page, shared by every copy.
    std::shared_ptr<ClientTabInfo> appObject;
};

using PageInfo = ClientTabInfo;

} // namespace korr::gui::wx
