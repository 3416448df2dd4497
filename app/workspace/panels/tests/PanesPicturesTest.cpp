// Pictures of the workspace panels for a reviewer, in the light and the dark
// theme at 100 % and 150 %: a notes pad, the calibration notes, the status
// pane with information, warning and error rows, the calibration checker
// with a valid and two invalid rows, and the layout hierarchy of a small
// main frame.
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockBoxSizer.h"
#include "app/docking/model/DockedWindow.h"
#include "app/layout_model/ILayoutModelHost.h"
#include "app/layout_model/ILayoutPage.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/views/IViewPage.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "app/workspace/panels/LayoutHierarchyPanel.h"
#include "app/workspace/panels/NotesView.h"
#include "app/workspace/panels/StatusPane.h"
#include "app/workspace/panels/ValidateCalPane.h"
#include "app/workspace/panels/tests/PanelsFixture.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/ObjectKindNames.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/TabControl.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <memory>
#include <vector>

namespace panelstest {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

class PicturePageArea : public txcore::DockArea
{
public:
    explicit PicturePageArea(wxWindow* window) : DockArea(1), window_(window) {}
    wxWindow* areaWindow() override { return window_; }
    txcore::DockRect areaClientRect() override { return txcore::DockRect{0, 0, 400, 300}; }
    bool dockComponents(txcore::IDragDockSource* source, txcore::DockComponent* target,
                        int position) override
    {
        return dockIntoTree(source, target, position);
    }

protected:
    void postLater(std::function<void()>) override {}

private:
    wxWindow* window_;
};

class PicturePage : public wxPanel, public txcore::IViewPage, public txcore::ILayoutPage
{
public:
    explicit PicturePage(wxWindow* parent)
        : wxPanel(parent), area(new PicturePageArea(this)), box(new txcore::DockVBoxSizer)
    {
        area->setContent(box.get());
    }
    ~PicturePage() override { area->setContent(nullptr); }
    void addWindow(const char* title)
    {
        korr::RefCountedGuardedPtr<txcore::DockedWindow> window(new txcore::DockedWindow(
            new txcore::testing::TestView(this), String(title), gw::Icon()));
        box->insertChild(window.get(), box->childCount());
    }
    wxWindow* pageWindow() override { return this; }
    bool isLayoutLocked() override { return false; }
    korr::Signal<>& modified() override { return modifiedSignal; }
    void addContextItems(gw::MenuPopup&, txcore::MenuStyle, wxContextMenuEvent*) override {}
    bool isLayoutLoaded() override { return true; }
    void loadLayout() override {}

    korr::RefCountedGuardedPtr<PicturePageArea> area;
    korr::RefCountedGuardedPtr<txcore::DockVBoxSizer> box;
    korr::Signal<> modifiedSignal;
};

class PictureHost : public txcore::ILayoutModelHost
{
public:
    gw::TabControl* tabControl() override { return control; }
    wxWindow* rightSidebar() override { return nullptr; }
    wxWindow* bottomSidebar() override { return nullptr; }
    std::vector<txcore::ILayoutUserWizard*> userWizards() override { return {}; }
    gw::TabControl* control = nullptr;
};

void save(wxWindow* window, const std::string& name)
{
    wxBitmap bitmap;
    gw::renderWindowToBitmap(window, bitmap, 24);
    ASSERT_TRUE(bitmap.IsOk()) << name;
    EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
        korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG))
        << name;
}

} // namespace

class PanesPicturesTest : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        // The objects' kind names, as the program has them.
        vellora::registerObjectKindNames();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        const struct
        {
            const char* name;
            std::uint32_t offset;
            double value;
        } limited[] = {{"Idle Target", 0x30, 5}, {"Rev Limit", 0x31, 20}, {"Boost Cut", 0x32, 30}};
        for (const auto& row : limited) {
            vellora::Parameter* p = vdf->createParameter();
            p->setName(String(row.name));
            p->setDataType(11);
            p->setAddress(sessiontest::kCalStart + row.offset, 1);
            p->setExtendedRawRange(0, 10);
            p->setRaw(vellora::Var::ofDouble(row.value), 0, ecu);
        }
        session = makeSession();
        calibration()->setNotes(String("Idle raised by 50 rpm for the cold start.\n"
                                       "Boost cut checked on the dyno."));
        StatusMessageModel& messages = mediator->statusMessages();
        messages.add(String("Reading Calibration..."), vellora::CommsMsgInfo);
        messages.add(String("Read calibration completed."), vellora::CommsMsgInfo);
        messages.add(String("No reply to the version request: retrying"), vellora::CommsMsgWarning);
        messages.add(String("Error: the unit refused the write"), vellora::CommsMsgError);
    }
    vellora::Calibration* calibration() { return vellora::fileCalibration(*ecu->calibration()); }
    const gw::CoreHooks hooks;
};

TEST_F(PanesPicturesTest, EveryPanelInBothThemesAtTwoScales)
{
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    korr::ViewRegistry& views = korr::ViewRegistry::instance();
    // The hierarchies' main frames, outliving the pictures' windows.
    std::vector<std::unique_ptr<PictureHost>> hosts;
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        const int s = shot.scale;
        const auto sized = [s](int w, int h) { return wxSize(w * s / 100, h * s / 100); };

        const auto picture = [&](const char* name, const wxSize& size, auto make) {
            auto* holder = new wxFrame(nullptr, wxID_ANY, name, wxPoint(0, 0), size);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            wxWindow* panel = make(holder);
            ASSERT_NE(panel, nullptr) << name;
            sizer->Add(panel, 1, wxEXPAND);
            holder->SetSizer(sizer);
            holder->Show();
            holder->Layout();
            korr::testing::settle();
            save(panel, std::string("workspace-panes-") + name + "-" + shot.name);
            holder->Destroy();
            korr::testing::pumpEvents();
        };

        picture("notes", sized(320, 160), [&](wxWindow* parent) {
            auto* notes = dynamic_cast<txcore::NotesView*>(views.makeView(String("NotesView"), parent));
            notes->setText(String("Things to check after the next run:\n- idle stability\n- "
                                  "lambda on overrun"));
            return static_cast<wxWindow*>(notes);
        });
        picture("calibration-notes", sized(320, 160), [&](wxWindow* parent) {
            wxWindow* panel = views.makeView(String("CalibrationNotesPanel"), parent);
            static_cast<txcore::CalibrationNotesPanel*>(panel)->setSession(session.get());
            return panel;
        });
        picture("status", sized(360, 140), [&](wxWindow* parent) {
            auto* pane = dynamic_cast<txcore::StatusPane*>(views.makeView(String("StatusPane"), parent));
            pane->setSession(session.get());
            return static_cast<wxWindow*>(pane);
        });
        picture("checker", sized(420, 140), [&](wxWindow* parent) {
            auto* pane = dynamic_cast<txcore::ValidateCalPane*>(
                views.makeView(String("ValidateCalPane"), parent));
            pane->setSession(session.get());
            pane->setHideValid(false);
            return static_cast<wxWindow*>(pane);
        });
        picture("hierarchy", sized(300, 220), [&](wxWindow* parent) {
            hosts.push_back(std::make_unique<PictureHost>());
            PictureHost* host = hosts.back().get();
            host->control = new gw::TabControl(parent);
            host->control->Hide();
            for (const char* caption : {"Fuel", "Ignition"}) {
                auto* page = new PicturePage(host->control->contentPanel());
                page->addWindow("Fuel Map Grid");
                page->addWindow("Engine Speed");
                host->control->addPage(page, gw::ClientTabInfo(String(caption)));
            }
            auto* tree = dynamic_cast<txcore::LayoutHierarchyPanel*>(
                views.makeView(String("LayoutHierarchy"), parent));
            tree->setModelHost(host);
            tree->treeGrid()->expandAll(true);
            return static_cast<wxWindow*>(tree);
        });
    }
}

} // namespace panelstest
