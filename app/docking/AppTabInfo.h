#pragma once
// The tab information of an application page: the sidebar's own tab
// information plus the "Enable If" formula whose result enables or disables
// the page's tab. Pages create it with std::make_shared; the tab item that
// holds it (its description's appObject) and the code that reads it share
// it.
//
// The accessors work on a tab of a tab sidebar, named by the sidebar and the
// tab's page. ensureAppTabInfo creates the information on first need: it is
// stored in the tab's item (written back, so the sidebar repaints), its
// formula is bound to the session's formula context of the host it is
// given (ITabDialogHost.h; none: unbound) and every result of the formula enables or disables that
// tab while the sidebar lives. A page the sidebar does not hold keeps nothing: the new information
// is then the caller's alone. Main thread only.
#include "ecu/formula/EnablerFormula.h"
#include "gui/windows/ClientTabInfo.h"

#include <memory>

namespace korr::gui::wx {
class TabPage;
class TabSidebarItemModel;
class TabSidebarView;
} // namespace korr::gui::wx

namespace txcore {

class ITabDialogHost;

class AppTabInfo : public korr::gui::wx::ClientTabInfo
{
public:
    AppTabInfo();
    ~AppTabInfo() override;

    vellora::EnablerFormula& formula() { return formula_; }
    const vellora::EnablerFormula& formula() const { return formula_; }

private:
    vellora::EnablerFormula formula_;
};

// The tab's information when it is an AppTabInfo; null otherwise (also for a
// page the sidebar or model does not hold).
std::shared_ptr<AppTabInfo> appTabInfo(korr::gui::wx::TabSidebarView& sidebar,
                                       const korr::gui::wx::TabPage& page);
std::shared_ptr<AppTabInfo> appTabInfo(korr::gui::wx::TabSidebarItemModel& model,
                                       const korr::gui::wx::TabPage& page);
// The tab's AppTabInfo, created first when it has none (its formula bound
// to the host's formula context); never null.
std::shared_ptr<AppTabInfo> ensureAppTabInfo(korr::gui::wx::TabSidebarView& sidebar,
                                             const korr::gui::wx::TabPage& page,
                                             ITabDialogHost* host);
// ensureAppTabInfo, then the formula's text (the formula evaluates again).
void setEnableIf(korr::gui::wx::TabSidebarView& sidebar, const korr::gui::wx::TabPage& page,
                 const korr::String& text, ITabDialogHost* host);

} // namespace txcore
