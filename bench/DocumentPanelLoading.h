#pragma once
// The document panel of the benchmarks that read work pages: a main document
// panel in a frame over a session with a definition, a layout of pages of
// simple views (a few labels each, the caption kept in the layout) written
// by the panel itself, and the reading of that layout to the first paint.
// For benchmark programs only: one fixture at a time, on the GUI thread.
#include "app/docking/DockingViews.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/DockingKinds.h"
#include "app/frame/IDocumentPanelHost.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/mediator/testsupport/MediatorFakes.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/views/AppViewPanel.h"
#include "app/views/IViewHost.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Label.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace panelbench {

using korr::String;
namespace gw = korr::gui::wx;

constexpr int kLabelsPerView = 4;

// A view of a few labels, its caption kept in the layout.
class LabelsView : public txcore::AppViewPanel
{
public:
    explicit LabelsView(wxWindow* parent) : AppViewPanel(parent, "labelsview")
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        for (int i = 0; i < kLabelsPerView; ++i) {
            labels_[i] = new gw::Label(this, String("Channel ") + String(std::to_string(i)));
            sizer->Add(labels_[i], 0, wxEXPAND);
        }
        SetSizer(sizer);
    }
    void serialize(korr::Archive& archive) override
    {
        txcore::AppView::serialize(archive);
        korr::transferAttribute(archive, L"caption", caption);
        if (archive.loading())
            labels_[0]->SetLabel(caption);
    }
    void collectObjects(txcore::ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}

    String caption;

private:
    gw::Label* labels_[kLabelsPerView] = {};
};

class PanelHost : public txcore::IDocumentPanelHost
{
public:
    txcore::WorkspaceDockArea* workspace() override { return area; }
    void setLayoutChanged() override {}
    void showLayoutHierarchy() override {}
    wxWindow* frameWindow() override { return frame; }
    bool lazyTabLoading() override { return lazy; }
    bool loadingOverlayEnabled() override { return false; }

    txcore::WorkspaceDockArea* area = nullptr;
    wxWindow* frame = nullptr;
    bool lazy = true;
};

class ViewHost : public txcore::IViewHost
{
public:
    void setLayoutModified() override {}
    txcore::IViewSession* session() override { return current; }
    korr::Signal<txcore::IViewSession*>& sessionChanged() override { return changed; }
    txcore::IViewPage* currentWorkPage() override { return nullptr; }
    bool isDocumentLayoutLocked() override { return false; }
    gw::Action* command(txcore::CommandId) override { return nullptr; }
    gw::Action* commandByHelpId(std::string_view) override { return nullptr; }
    void showProperties(korr::IPropertyProvider*, bool) override {}
    void forgetProperties(korr::IPropertyProvider*) override {}
    String windowDescription(wxWindow*) override { return String(); }

    txcore::IViewSession* current = nullptr;
    korr::Signal<txcore::IViewSession*> changed;
};

// How many pages the layout holds and how their views are placed: in rows
// of `columns` cells of `width` × `height` with a 10-pixel margin.
struct Shape
{
    int pages = 0;
    int viewsPerPage = 0;
    int columns = 1;
    int width = 0;
    int height = 0;
};

// The panel in a frame over a session with a definition, and the layout of
// its pages as the panel wrote it. Without a page factory the panel makes
// its own plain pages.
struct PanelFixture
{
    explicit PanelFixture(const Shape& shape, txcore::WorkPageFactory pageFactory = {})
        : shape(shape)
    {
        txcore::registerDockingKinds();
        txcore::registerDockingViews();
        korr::ViewRegistry::instance().registerView<LabelsView>(String("LabelsView"));
        txcore::MainDocumentPanel::registerView();
        archiver.emplace(korr::archiveViewWindow);

        frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(0, 0), wxSize(1280, 800));
        area = new txcore::WorkspaceDockArea(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(area, 1, wxEXPAND);
        frame->SetSizer(sizer);
        panelHost.area = area;
        panelHost.frame = frame;

        mediator = std::make_unique<EcuMediator>(mediatorHost.appServices(), mediatorHost,
                                                 mediatorHost, mediatorDialogs);
        mediator->ecu()->setDefinition(&vdf);
        session = std::make_unique<txcore::Session>(mediator->ecu(), mediator.get(), 0,
                                                    txcore::SessionServices(userSettings));
        viewHost.current = session.get();
        services.host = &viewHost;
        if (pageFactory)
            services.pageFactory = std::move(pageFactory);
        panel = new txcore::MainDocumentPanel(frame, services, &panelHost);
        frame->Show();
        frame->Layout();
        wxTheApp->ProcessIdle();

        for (int p = 0; p < shape.pages; ++p) {
            txcore::IWorkPage* work = panel->createWorkPage(
                String("Page ") + String(std::to_string(p)), gw::Icon(), p == 0, false);
            for (int v = 0; v < shape.viewsPerPage; ++v) {
                auto* view = new LabelsView(work->pageWindow());
                view->caption =
                    String("View ") + String(std::to_string(p * shape.viewsPerPage + v));
                korr::RefCountedGuardedPtr<txcore::DockedWindow> docked(
                    new txcore::DockedWindow(view, view->caption, gw::Icon()));
                const int column = v % shape.columns;
                const int row = v / shape.columns;
                work->takeWindow(docked.get(), 10 + column * (shape.width + 10),
                                 10 + row * (shape.height + 10), shape.width, shape.height);
            }
        }
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            korr::ArchiveElement root(L"template", out);
            panel->save(out);
        }
        out.writeToString(layout, false);
        clear();
    }
    ~PanelFixture()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        session.reset();
        mediator->ecu()->setDefinition(nullptr);
        mediator.reset();
    }
    void clear()
    {
        panel->clearPages();
        wxTheApp->ProcessIdle();
    }
    // Reads the layout and paints the frame once.
    void loadAndPaint()
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(layout);
        {
            korr::ArchiveElement root(L"template", in);
            panel->load(in);
        }
        frame->Layout();
        frame->Refresh();
        frame->Update();
    }

    Shape shape;
    gw::ProgramGraphicsScope graphics;
    std::optional<txcore::WindowArchiverHook::Scope> archiver;
    vellora::Vdf vdf;
    mediatortest::FakeHost mediatorHost;
    mediatortest::FakeDialogs mediatorDialogs;
    std::unique_ptr<EcuMediator> mediator;
    korr::UserSettings userSettings;
    std::unique_ptr<txcore::Session> session;
    PanelHost panelHost;
    ViewHost viewHost;
    txcore::ViewServices services;
    wxFrame* frame = nullptr;
    txcore::WorkspaceDockArea* area = nullptr;
    txcore::MainDocumentPanel* panel = nullptr;
    String layout;
};

} // namespace panelbench
