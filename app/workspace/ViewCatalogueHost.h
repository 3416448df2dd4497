#pragma once
// txcore::ViewCatalogueHost: the view catalogue's host over the work pages'
// view openers (Views): every catalogue kind made on a page and docked
// there, the current page and session from the functions given (the main
// frame's). Start-up installs one for the program's life. Main thread only.
#include "app/view_catalogue/IViewCatalogueHost.h"

#include <functional>

namespace txcore {

// The registered view class a kind makes and its default title; empty for
// kinds whose class the object decides (the graph and grid).
struct CatalogueViewClass
{
    const char* viewClass;
    const char* caption;
};
CatalogueViewClass catalogueViewClass(CatalogueViewKind kind);

class ViewCatalogueHost final : public IViewCatalogueHost
{
public:
    ViewCatalogueHost(std::function<IWorkPage*()> currentPage,
                      std::function<korr::ISession*()> currentSession);

    IWorkPage* currentPage() override;
    void dockNewWindow(IWorkPage* page, DockComponent* window) override;
    DockComponent* createView(CatalogueViewKind kind, const CatalogueViewArgs& args) override;
    DockComponent* createChannelList(korr::ISession* session, IWorkPage* page,
                                     const korr::String& title,
                                     const std::vector<vellora::Parameter*>& parameters) override;
    DockComponent* createOptionList(korr::ISession* session, IWorkPage* page,
                                    const korr::String& title,
                                    const std::vector<vellora::Option*>& options) override;
    bool addAsTab(DockComponent* window, DockComponent* tab) override;
    korr::ISession* currentSession() override;
    CatalogueCommandText commandText(CatalogueEditCommand command) override;
    bool hasDialog(CatalogueDialog dialog) override;
    void openDialog(CatalogueDialog dialog) override;

private:
    std::function<IWorkPage*()> currentPage_;
    std::function<korr::ISession*()> currentSession_;
};

} // namespace txcore
