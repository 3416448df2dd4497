#pragma once
// txcore::ViewCatalogueHost: the view catalogue's host over the work pages'
// view openers (Views): every catalogue kind made on a page and docked
// there, the current page and session, the edit commands' texts and the
// user objects' dialogs and editors from the functions given (the main
// frame's). Start-up installs one for the
// program's life. Main thread only.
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
    // What the frame gives of its commands: the texts of its edit commands
    // and the user objects' dialogs it has. Missing functions, or an empty
    // label, give the frame's usual texts and no dialogs.
    struct FrameCommands
    {
        std::function<CatalogueCommandText(CatalogueEditCommand)> text;
        std::function<bool(CatalogueDialog)> hasDialog;
        std::function<void(CatalogueDialog)> openDialog;
        // The editors of existing user objects.
        std::function<bool(const vellora::MetaObject*)> canEditObject;
        std::function<bool(vellora::MetaObject*)> editObject;
        // The main document area's tabs.
        std::function<bool()> documentLocked;
        std::function<IWorkPage*(const korr::String& title, const korr::String& icon)> newTab;
        std::function<void(IWorkPage*)> showPage;
        std::function<wxWindow*()> documentArea;
    };

    ViewCatalogueHost(std::function<IWorkPage*()> currentPage,
                      std::function<korr::ISession*()> currentSession, FrameCommands commands = {});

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
    bool canEditObject(const vellora::MetaObject* object) override;
    bool editObject(vellora::MetaObject* object) override;
    bool isDocumentLayoutLocked() override;
    IWorkPage* newTab(const korr::String& title, const korr::String& icon) override;
    void showPage(IWorkPage* page) override;
    wxWindow* documentArea() override;

private:
    std::function<IWorkPage*()> currentPage_;
    std::function<korr::ISession*()> currentSession_;
    FrameCommands commands_;
};

} // namespace txcore
