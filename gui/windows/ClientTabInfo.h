#pragma once
// The information an application keeps per tab page. The tab control only
// holds it; what it carries is the application's.
namespace korr::gui::wx {

class ClientTabInfo
{
public:
    virtual ~ClientTabInfo() = default;
};

} // namespace korr::gui::wx
