// The dashboard's registered names, and gauges added to a work page by its
// add commands hearing of their tab: the docked window's caption shows their
// buttons, and the tachometer's opens its configuration dialog.
#include "app/dashboard/gauges/ScopeConfigDialog.h"
#include "app/dashboard/gauges/ScopePanel.h"
#include "app/dashboard/gauges/TachoConfigDialog.h"
#include "app/dashboard/gauges/TachoView.h"
#include "app/docking/DockButton.h"
#include "app/docking/DockCaption.h"
#include "app/docking/DockedWindowPanel.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/docking/model/DockingKinds.h"
#include "app/session/Session.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/DockingViewClasses.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "app/workspace/AddViews.h"
#include "app/workspace/WorkPage.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/PresetGradients.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <memory>
#include <optional>
#include <string>

namespace added_gauge_tab_test {

using korr::String;
using namespace txcore;

// Builds a work page in a shown frame over a fake host and a real session, so the add commands run
// as they do in the program, but without a user. The registrations come first because making and
// docking a view by name depends on them.
class AddedGaugeTabTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // An optional, so that the hook can start here, after the base set-up. It then lasts until
        // the fixture is destroyed.
        accessor.emplace([this]() -> korr::ISettings* { return &settings; });
        korr::gui::wx::addPresetGradients();
        registerDockingKinds();
        registerDockingViewClasses();
        registerDashboardViews();
        session = makeSession();
        auto pickers = std::make_shared<ViewPickers>();
        // Stands in for the user's choice of a channel: the answer is "trim" at once, so the add
        // commands can finish unattended.
        pickers->channels = [this](IViewSession*, wxWindow*) {
            return std::vector<vellora::Parameter*>{vdf->findParameter(String("trim"))};
        };
        // The host holds a bare pointer; the fixture keeps owning the session.
        host.currentSession = session.get();
        ViewServices services = txcore::testing::hostServices(host);
        // The hooks go into the services before the frame and the page are built from them.
        installDockedWindowChrome(services.dockHooks);
        frame = new txcore::testing::ServicesFrame(services, "page", wxPoint(20, 20),
                                                   wxSize(700, 500));
        page = new WorkPage(frame, services, {}, pickers);
        page->SetSize(wxSize(700, 500));
        frame->Show();
    }
    void TearDown() override
    {
        // Destroying a top-level window is deferred in wxWidgets. The idle pass carries it out, so
        // page and views are gone before the base class tears down what they refer to.
        frame->Destroy();
        wxTheApp->ProcessIdle();
        korr::testing::pumpEvents();
        SessionTest::TearDown();
    }
    // The caption of the window the last command added.
    DockCaption* lastCaption()
    {
        // Null when the page has no window, or when its caption is not a DockCaption; the tests
        // assert on that before using it.
        if (page->windows().empty())
            return nullptr;
        auto* docked = static_cast<DockedWindow*>(page->windows().back());
        return dynamic_cast<DockCaption*>(docked->caption());
    }

    std::optional<korr::UserSettingsAccessorHook::Scope> accessor;
    txcore::testing::FakeHost host;
    korr::gui::wx::ProgramGraphicsScope graphics;
    txcore::testing::ServicesFrame* frame = nullptr;
    WorkPage* page = nullptr;
};

TEST_F(AddedGaugeTabTest, TheDashboardsNamesMakeTheirViewsAndMapBack)
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    for (const char* name : {"TachoView", "BarView", "NumberView", "ScopePanel"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(registry.isRegistered(String(name)));
        // Names are checked in both directions: the registry makes a view from the name, then
        // finds the name again from the view.
        wxWindow* made = registry.makeView(String(name), page);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetName(), name);
        EXPECT_EQ(registry.nameOf(made), String(name));
        made->Destroy();
    }
}

TEST_F(AddedGaugeTabTest, EachAddedGaugeShowsItsCaptionButtons)
{
    const struct
    {
        const char* operation;
        const char* viewName;
        // The tachometer has two, "Pick Channel" and "Configure..."; the other gauges have one
        // each.
        std::size_t buttons;
    } cases[] = {{"addTacho", "TachoView", 2},
                 {"addBarGauge", "BarView", 1},
                 {"addNumberGauge", "NumberView", 1},
                 {"addScope", "ScopePanel", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        ASSERT_TRUE(runAddView(*page, c.operation));
        // The command has just appended its window, so the last window on the page belongs to this
        // case, even though earlier cases' windows are still there.
        DockCaption* caption = lastCaption();
        ASSERT_NE(caption, nullptr);
        auto* docked = static_cast<DockedWindow*>(page->windows().back());
        DockedWindowInfo* tab = docked->tabs().activeTab();
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->window()->GetName(), c.viewName);
        // The count is checked on the tab and again on the caption, because the buttons have to
        // travel from the view's tab to the caption that shows them.
        EXPECT_EQ(tab->buttons.size(), c.buttons);
        EXPECT_EQ(caption->extraButtons().size(), c.buttons);
    }
}

TEST_F(AddedGaugeTabTest, TheConfigureButtonsOfAddedViewsOpenTheirDialogs)
{
    // The tachometer's "Configure..." follows its "Pick Channel".
    for (const char* operation : {"addTacho", "addScope"}) {
        SCOPED_TRACE(operation);
        ASSERT_TRUE(runAddView(*page, operation));
        DockCaption* caption = lastCaption();
        ASSERT_NE(caption, nullptr);
        ASSERT_FALSE(caption->extraButtons().empty());
        // The configure button is the last one for both views: second of two for the tachometer,
        // the only one for the scope.
        DockButton* configure = caption->extraButtons().back().get();
        EXPECT_EQ(configure->tooltip(), String("Configure..."));
        // The button gets a rectangle of its own, so the click does not depend on the caption's
        // layout. The release at (4, 4) falls inside the 16 by 16 square and therefore counts as a
        // click.
        configure->setRect(wxRect(0, 0, 16, 16));
        configure->press();
        configure->release(wxPoint(4, 4));
        wxWindow* view =
            static_cast<DockedWindow*>(page->windows().back())->tabs().activeTab()->window();
        // The two view classes share no accessor used here for the dialog, so the view's type
        // decides which one is asked.
        if (auto* tacho = dynamic_cast<TachoView*>(view)) {
            ASSERT_NE(tacho->configDialog(), nullptr);
            EXPECT_EQ(tacho->configDialog()->GetTitle(), "Tachometer Configuration");
        } else {
            auto* scope = dynamic_cast<ScopePanel*>(view);
            ASSERT_NE(scope, nullptr);
            ASSERT_NE(scope->configDialog(), nullptr);
            EXPECT_EQ(scope->configDialog()->GetTitle(), "Scope Configuration");
        }
    }
}

} // namespace added_gauge_tab_test
