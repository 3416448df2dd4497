#include "app/workspace/ViewCatalogueHost.h"

#include "app/calmodel/ISession.h"
#include "app/docking/model/DockedWindow.h"
#include "app/views/AppView.h"
#include "app/views/IViewSession.h"
#include "app/views/IWorkPage.h"
#include "app/workspace/ViewKinds.h"
#include "app/workspace/Views.h"
#include "ecu/objects/MetaObject.h"

#include <utility>

namespace txcore {

namespace {

using korr::String;

IViewSession* viewSessionOf(korr::ISession* session)
{
    return dynamic_cast<IViewSession*>(session);
}

// The docked window of a view the openers made and docked.
DockComponent* windowOf(wxWindow* view)
{
    AppView* appView = view ? AppView::fromWindow(view) : nullptr;
    return appView ? appView->dockedWindow() : nullptr;
}

} // namespace

ViewCatalogueHost::ViewCatalogueHost(std::function<IWorkPage*()> currentPage,
                                     std::function<korr::ISession*()> currentSession)
    : currentPage_(std::move(currentPage)), currentSession_(std::move(currentSession))
{}

IWorkPage* ViewCatalogueHost::currentPage()
{
    return currentPage_ ? currentPage_() : nullptr;
}

void ViewCatalogueHost::dockNewWindow(IWorkPage* page, DockComponent* window)
{
    Views::attachToPage(page, window);
}

DockComponent* ViewCatalogueHost::createView(CatalogueViewKind kind, const CatalogueViewArgs& args)
{
    IViewSession* session = viewSessionOf(args.session);
    IWorkPage* page = args.page;
    if (!page)
        return nullptr;
    vellora::Parameter* parameter = args.object ? args.object->asParameter() : nullptr;
    wxWindow* view = nullptr;
    switch (kind) {
    case CatalogueViewKind::Button:
        view = Views::createButton(session, page, String());
        break;
    case CatalogueViewKind::CheckBox:
        view = Views::createCheckBox(session, page, String());
        break;
    case CatalogueViewKind::RadioButton:
        view = Views::createRadioButton(session, page, String());
        break;
    case CatalogueViewKind::ToggleButton:
        view = Views::createToggleButton(session, page, String());
        break;
    case CatalogueViewKind::BarGauge:
        view = Views::createBarGauge(session, page, parameter);
        break;
    case CatalogueViewKind::TachoGauge:
        view = Views::createTacho(session, page, parameter);
        break;
    case CatalogueViewKind::NumberGauge:
        view = Views::createNumberGauge(session, page, parameter);
        break;
    case CatalogueViewKind::Scope:
        view = Views::createScope(session, page, parameter);
        break;
    case CatalogueViewKind::Graph:
        view = Views::addGraphForModel(session, args.model, page);
        break;
    case CatalogueViewKind::Grid:
        view = Views::addGridForModel(session, args.model, page);
        break;
    case CatalogueViewKind::SiteTarget:
        view = Views::addSiteTargetForModel(session, args.model, page);
        break;
    case CatalogueViewKind::Slice:
        view = Views::addSliceForModel(session, args.model, page, args.sliceAxis, 0);
        break;
    case CatalogueViewKind::LogMapControl:
        if (args.object && args.object->asLogMap())
            view = Views::addLogMapControlView(session, args.object->asLogMap(), page);
        break;
    default:
        // The other kinds have no opener on the pages yet.
        break;
    }
    return windowOf(view);
}

DockComponent* ViewCatalogueHost::createChannelList(korr::ISession*, IWorkPage*, const String&,
                                                    const std::vector<vellora::Parameter*>&)
{
    return nullptr;
}

DockComponent* ViewCatalogueHost::createOptionList(korr::ISession*, IWorkPage*, const String&,
                                                   const std::vector<vellora::Option*>&)
{
    return nullptr;
}

bool ViewCatalogueHost::addAsTab(DockComponent*, DockComponent*)
{
    return false;
}

korr::ISession* ViewCatalogueHost::currentSession()
{
    return currentSession_ ? currentSession_() : nullptr;
}

CatalogueCommandText ViewCatalogueHost::commandText(CatalogueEditCommand command)
{
    switch (command) {
    case CatalogueEditCommand::Cut:
        return {korr::translate(String("Cu&t")), String("Ctrl+X")};
    case CatalogueEditCommand::Copy:
        return {korr::translate(String("&Copy")), String("Ctrl+C")};
    case CatalogueEditCommand::Paste:
        return {korr::translate(String("&Paste")), String("Ctrl+V")};
    case CatalogueEditCommand::Delete:
        return {korr::translate(String("&Delete")), String("Del")};
    }
    return {};
}

bool ViewCatalogueHost::hasDialog(CatalogueDialog)
{
    return false;
}

void ViewCatalogueHost::openDialog(CatalogueDialog) {}

} // namespace txcore
