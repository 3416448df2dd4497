// Work pages read by the document panel to the first paint of the frame:
// 40 tabs of 25 views each, with "lazy_tab_loading" on (the current tab
// reads its views, the other 39 keep their content until first shown)
// beside off (every tab reads its views at once); and one loaded tab
// unloaded (its content kept as an archived element, its windows gone) and
// read again. The pages are the frame's work pages, made by the page
// factory the frame hands in, on the real panel in a frame; the layout is
// written by the panel itself. The main prints the ratio lazy to eager (aim
// <= 0.1) and the unload and reload time (aim <= 100 ms).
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
#include "app/workspace/WorkPage.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Label.h"

#include "bench/RatioReporter.h"
#include "bench/WxBenchmarkMain.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

using korr::String;
namespace gw = korr::gui::wx;

constexpr int kPages = 40;
constexpr int kViewsPerPage = 25;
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
    gw::Action* commandByHelpId(std::string_view) override { return nullptr; }
    void showProperties(korr::IPropertyProvider*, bool) override {}
    void forgetProperties(korr::IPropertyProvider*) override {}
    String windowDescription(wxWindow*) override { return String(); }

    txcore::IViewSession* current = nullptr;
    korr::Signal<txcore::IViewSession*> changed;
};

// The panel in a frame over a session with a definition, and the layout of
// its pages as the panel wrote it.
struct PanelFixture
{
    PanelFixture()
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
        services.pageFactory = txcore::workPageFactory();
        panel = new txcore::MainDocumentPanel(frame, services, &panelHost);
        frame->Show();
        frame->Layout();
        wxTheApp->ProcessIdle();

        for (int p = 0; p < kPages; ++p) {
            txcore::IWorkPage* work = panel->createWorkPage(
                String("Page ") + String(std::to_string(p)), gw::Icon(), p == 0, false);
            for (int v = 0; v < kViewsPerPage; ++v) {
                auto* view = new LabelsView(work->pageWindow());
                view->caption = String("View ") + String(std::to_string(p * kViewsPerPage + v));
                korr::RefCountedGuardedPtr<txcore::DockedWindow> docked(
                    new txcore::DockedWindow(view, view->caption, gw::Icon()));
                work->takeWindow(docked.get(), 10 + (v % 5) * 240, 10 + (v / 5) * 150, 230, 140);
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

PanelFixture* fixture = nullptr;

void BM_LoadTabs(benchmark::State& state)
{
    fixture->panelHost.lazy = state.range(0) != 0;
    for (auto _ : state) {
        fixture->loadAndPaint();
        state.PauseTiming();
        if (fixture->panel->pageCount() != kPages)
            state.SkipWithError("the layout did not read back");
        fixture->clear();
        state.ResumeTiming();
    }
}
// 0: every page reads at once; 1: lazy loading.
BENCHMARK(BM_LoadTabs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// A loaded tab that is not shown: unloaded, then read again.
void BM_UnloadAndReload(benchmark::State& state)
{
    fixture->panelHost.lazy = false;
    fixture->loadAndPaint();
    auto* page = dynamic_cast<txcore::WorkPage*>(
        txcore::IWorkPage::fromWindow(fixture->panel->pageAt(1).window()));
    if (!page || !page->isLoaded()) {
        state.SkipWithError("the second tab is no loaded work page");
        fixture->clear();
        return;
    }
    for (auto _ : state) {
        page->unload();
        page->loadLayout();
        state.PauseTiming();
        if (page->windows().size() != std::size_t(kViewsPerPage))
            state.SkipWithError("the tab did not read back");
        state.ResumeTiming();
    }
    fixture->clear();
}
BENCHMARK(BM_UnloadAndReload)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "workpage_loading", [] {
        PanelFixture shared;
        fixture = &shared;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        fixture = nullptr;
        const double eager = reporter.seconds["BM_LoadTabs/0/iterations:5"];
        const double lazy = reporter.seconds["BM_LoadTabs/1/iterations:5"];
        const double reload = reporter.seconds["BM_UnloadAndReload/iterations:10"];
        if (eager > 0 && lazy > 0)
            std::printf("workpage_loading_ratio: %.3f (40 tabs of 25 views, lazy %.1f ms, all at "
                        "once %.1f ms; aim <= 0.1 and <= 300 ms)\n",
                        lazy / eager, lazy * 1e3, eager * 1e3);
        if (reload > 0)
            std::printf("workpage_unload_reload: %.1f ms (aim <= 100 ms)\n", reload * 1e3);
    });
}
