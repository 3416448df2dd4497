#pragma once
// korr::gui::wx::ClientTabInfo: what tab bars, tab controls and tab sidebars
// keep per page, and the polymorphic base of the application's own per-page
// information (its AppTabInfo, held in a description's appObject). It is a
// PageInfo (PageInfo.h) with a virtual destructor: a description handed in
// as a PageInfo is kept whole, every field copied and the application's
// object shared. Main thread only (the icon draws with the GUI library).
#include "gui/windows/PageInfo.h"

namespace korr::gui::wx {

class ClientTabInfo : public PageInfo
{
public:
    ClientTabInfo() = default;
    explicit ClientTabInfo(String caption, Icon icon = {})
        : PageInfo(std::move(caption), std::move(icon))
    {}
    // A page's description as the tab components keep it.
    ClientTabInfo(const PageInfo& info) : PageInfo(info) {} // NOLINT(google-explicit-constructor)
    ClientTabInfo(const ClientTabInfo&) = default;
    ClientTabInfo& operator=(const ClientTabInfo&) = default;
    ClientTabInfo(ClientTabInfo&&) = default;
    ClientTabInfo& operator=(ClientTabInfo&&) = default;
    virtual ~ClientTabInfo() = default;
};

} // namespace korr::gui::wx
