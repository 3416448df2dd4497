// The demo's windows with the application object as txv4 runs it,
// connected to the built-in simulator (a value typed, undone and redone, so
// the undo history has a step): Configure > Units / Scaling... lists the
// demo's quantities; each view kind of a work page's add commands that the
// program can make is added to a page, closed with the close box of its
// docked window (a real click) and added again; each tool panel the frame
// has a command for is opened through its menu item, closed the same way
// and opened again; then the program exits with all of them docked.
// Nothing may crash or touch freed memory on the way (run it in the
// sanitizer build too). A view added over a window of the demo's page takes
// the clicks where it covers that window. On a first start (light and dark)
// Log Playback docks the log transport above the work area.
#include "app/calibration_tools/UserScalarConfigDialog.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/docking/DockButton.h"
#include "app/docking/DockCaption.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/StatusBar.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid2.h"
#include "app/logging/windows/LogTransportPanel.h"
#include "app/mediator/EcuMediator.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/scripting/JSPlatform.h"
#include "app/session/Session.h"
#include "app/settings/ThemeSettings.h"
#include "app/settings/UserSettings.h"
#include "app/simulator/EcuSimulation.h"
#include "app/startup/App.h"
#include "app/startup/tests/RunProgram.h"
#include "app/startup/tests/walk/DemoHome.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/views/IWorkPage.h"
#include "app/workspace/AddViews.h"
#include "app/workspace/ViewKinds.h"
#include "app/workspace/Views.h"
#include "app/workspace/WorkPage.h"
#include "app/workspace/WorkPageViews.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/SplashFrame.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dockedpanelswalktest {

namespace fs = std::filesystem;
using korr::String;
using txcore::App;
namespace gw = korr::gui::wx;

struct PutBack
{
    void operator()(App* app) const
    {
        wxAppConsole* previous = wxAppConsole::GetInstance();
        delete app;
        wxAppConsole::SetInstance(previous);
    }
};
using AppPtr = std::unique_ptr<App, PutBack>;

// The caption of the docked window that shows the view.
txcore::DockCaption* captionOf(txcore::DockComponent* component)
{
    auto* window = dynamic_cast<txcore::DockedWindow*>(component);
    txcore::IDockCaption* caption = window ? window->caption() : nullptr;
    return caption ? dynamic_cast<txcore::DockCaption*>(caption->captionWindow()) : nullptr;
}

class DockedPanelsWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string prepared = home.prepare();
        ASSERT_TRUE(prepared.empty()) << prepared;
        prepareHome(home.folder() / "data" / "KORR" / "TXv4");
        if (!mainJavaScriptIsolate())
            initJavaScriptPlatform();
        // The first connect's safety warning (and any other box) accepted.
        runner.emplace([](wxDialog&) { return int(wxID_OK); });
        txcore::StartupHooks hooks;
        hooks.showError = [this](const String& text) { errors.push_back(text.ToStdString()); };
        hooks.loadUserSettings = &demowalk::DemoHome::walkSettings;
        startupHooks.emplace(hooks);
        wxAppConsole* previous = wxAppConsole::GetInstance();
        app.reset(new App);
        wxAppConsole::SetInstance(previous);
        ASSERT_TRUE(app->runGuardedStartup()) << (errors.empty() ? "" : errors.front());
        frame = dynamic_cast<txcore::AppMainFrame*>(app->mainFrame());
        ASSERT_NE(frame, nullptr);
        // The display, and no more, so that every docked window's close box
        // lies on the screen where a click reaches it; but for a strip at
        // its right and bottom edges, where the pointer rests between the
        // clicks.
        const wxRect display = wxDisplay(frame).GetClientArea();
        frame->SetSize(wxRect(display.GetTopLeft(), display.GetSize() - wxSize(8, 8)));
        korr::testing::pumpEvents();
    }
    // What a test changes in the user data folder before the program starts.
    virtual void prepareHome(const fs::path& /*dataFolder*/) {}
    void TearDown() override
    {
        exitProgram();
        if (app)
            app->destroySplash();
        app.reset();
        EcuSimulation::shutdown();
        startupHooks.reset();
        runner.reset();
    }
    // The frame closes as at the user's exit (nothing left to save).
    void exitProgram()
    {
        if (!frame)
            return;
        if (vellora::Ecu* ecu = frame->ecu())
            ecu->commsApi().destroyProtocol();
        frame->mediator()->setModified(false);
        frame->Close(true);
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return !app->mainFrame();
        });
        frame = nullptr;
    }
    // The menu item of the command, chosen as a click does once the
    // command states' refresh has enabled it.
    bool choose(std::string_view command)
    {
        gw::Action* action = frame->actions()->find(std::string(command));
        wxMenuBar* bar = frame->GetMenuBar();
        if (!action || !bar)
            return false;
        wxMenu* menu = nullptr;
        wxMenuItem* item = bar->FindItem(action->id(), &menu);
        if (!item || !menu)
            return false;
        if (!korr::testing::pumpUntil(
                [&] {
                    wxTheApp->ProcessIdle();
                    return item->IsEnabled();
                },
                std::chrono::seconds(30)))
            return false;
        menu->SendEvent(action->id());
        korr::testing::pumpEvents();
        return true;
    }
    // The tool bar's Connect: the simulator on the demo unit, online.
    bool connect()
    {
        gw::Action* action = frame->actions()->find("actions/connect");
        if (!action)
            return false;
        wxCommandEvent click(wxEVT_TOOL, action->id());
        click.SetEventObject(frame->toolBar());
        frame->toolBar()->ProcessWindowEvent(click);
        return korr::testing::pumpUntil(
            [&] {
                return frame->session() && frame->session()->isConnected() &&
                       frame->session()->vdf() && frame->statusBar()->commsPane()->paneState() == 2;
            },
            std::chrono::seconds(60));
    }
    // A click on the close box of the docked window.
    bool closeByItsBox(txcore::DockComponent* component)
    {
        txcore::DockCaption* caption = captionOf(component);
        if (!caption || caption->buttons().empty())
            return false;
        // Above the program's other windows (the simulator's among them).
        frame->Raise();
        // The caption places its buttons as it paints: the close box is
        // where a click finds it once the caption has painted at the size it
        // has (a window that has just docked may not have painted yet, or
        // may still take its size).
        wxSize paintedAt;
        const auto painted = [&](wxPaintEvent& event) {
            paintedAt = caption->GetClientSize();
            event.Skip();
        };
        caption->Bind(wxEVT_PAINT, painted);
        caption->Refresh();
        caption->Update();
        const bool shown = korr::testing::settleUntil(
            [&] { return caption->IsShownOnScreen() && paintedAt == caption->GetClientSize(); },
            std::chrono::seconds(10));
        caption->Unbind(wxEVT_PAINT, painted);
        if (!shown) {
            ADD_FAILURE() << "the caption did not paint";
            return false;
        }
        txcore::DockButton* close = caption->buttons().front().get();
        if (close->tooltip() != String("Close"))
            return false;
        const wxRect box = close->rect();
        const wxPoint point =
            caption->ClientToScreen(box.GetPosition() + wxPoint(box.width / 2, box.height / 2));
        if (!wxRect(wxGetDisplaySize()).Contains(point)) {
            ADD_FAILURE() << "the close box lies off the screen, at " << point.x << "," << point.y;
            return false;
        }
        wxUIActionSimulator simulator;
        simulator.MouseMove(point);
        korr::testing::settle(1);
        simulator.MouseClick();
        korr::testing::settle(3, korr::testing::Round::YieldPendingIdle);
        // The pointer leaves the frame, so that no later step gets its
        // hover.
        const wxSize screen = wxGetDisplaySize();
        simulator.MouseMove(screen.x - 1, screen.y - 1);
        korr::testing::settle(1);
        return true;
    }

    korr::testing::ThemeScope theme;
    demowalk::DemoHome home;
    std::optional<gw::ModalRunnerHook::Scope> runner;
    std::optional<txcore::StartupHooksHook::Scope> startupHooks;
    std::vector<std::string> errors;
    AppPtr app;
    txcore::AppMainFrame* frame = nullptr;
};

TEST_F(DockedPanelsWalkTest, TheDemosWindowsOpenCloseAndStayDockedThroughTheExit)
{
    ASSERT_TRUE(connect()) << (errors.empty() ? "" : errors.front());
    // A value changed in the fuel map, undone and redone: the undo history
    // has a step, and its panel a row besides the original state.
    vellora::Map* fuel = frame->ecu()->vdf()->findMap(String("Fuel Map"));
    ASSERT_NE(fuel, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    korr::MapGridPanel* grid = nullptr;
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] {
            txcore::IWorkPage* page = documents->currentWorkPage();
            grid = page ? dynamic_cast<korr::MapGridPanel*>(
                              txcore::Views::findView(String("MapGridPanel"), fuel, page))
                        : nullptr;
            korr::IMetaObjectModel* m = grid ? grid->objectModel() : nullptr;
            // The calibration has been read: the demo's fuel is never 0.
            return m && m->getScaled(m->makeIndex(2, 3), nullptr).toDouble() > 0.0;
        },
        std::chrono::seconds(30)));
    korr::SiteSelection& selection = grid->siteSelection();
    selection.clear();
    selection.select(grid->displayModel()->mapFromSource(korr::ModelIndex(2, 3)));
    grid->propagateSelection();
    wxWindow* window = nullptr;
    ASSERT_TRUE(grid->grid()->startEdit("9", &window));
    auto* popup = dynamic_cast<korr::SetValuePopupWindow*>(window);
    ASSERT_NE(popup, nullptr);
    popup->edit()->ChangeValue("9.5");
    popup->apply();
    korr::testing::pumpEvents();
    ASSERT_TRUE(choose("actions/undo"));
    ASSERT_TRUE(choose("actions/redo"));

    // Configure > Units / Scaling...: the demo's quantities, each in the
    // unit its values are given in.
    ASSERT_TRUE(choose("actions/units"));
    txcore::UserScalarConfigDialog* units = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* found = dynamic_cast<txcore::UserScalarConfigDialog*>(top))
            units = found;
    ASSERT_NE(units, nullptr) << "Units / Scaling... opened no dialog";
    std::vector<std::string> listed;
    for (int row = 0; row < units->model().rowCount(); ++row)
        listed.push_back(
            units->model().text(units->model().index(row, 0), korr::DisplayRole).toUtf8() + " = " +
            units->model().text(units->model().index(row, 1), korr::DisplayRole).toUtf8());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed,
              (std::vector<std::string>{"Angle = Default [\u00B0]", "Engine Speed = Default [rpm]",
                                        "Pressure = Default [kPa]", "Ratio = Default [%]",
                                        "Temperature = Default [\u00B0C]", "Time = Default [ms]",
                                        "Voltage = Default [V]"}));
    units->Close();
    korr::testing::pumpEvents();

    // Every view kind of the work page's add commands that the program can
    // make, each on a page of its own (so that its window lies in sight):
    // added, closed with its close box, added again.
    txcore::WorkPage* page = nullptr;
    const auto newPage = [&](const std::string& title) {
        page = nullptr;
        if (!documents->addWorkPage(String::fromUtf8(title)))
            return false;
        documents->selectPage(documents->findPage(korr::Variant(String::fromUtf8(title))));
        korr::testing::pumpEvents();
        page = dynamic_cast<txcore::WorkPage*>(documents->currentWorkPage());
        if (!page || page->isLocked())
            return false;
        // Title bars on the page's windows, for their close boxes.
        page->setShowTitles(true);
        return true;
    };
    // The pickers take the fuel map, the warm-up table and the engine speed
    // (the pickers' own dialogs are not this walk's).
    vellora::Vdf* definition = frame->ecu()->vdf();
    vellora::MetaObject* fuelMap = definition->findMap(String("Fuel Map"));
    vellora::MetaObject* warmUp = definition->findItem(String("Warm-up Enrichment"));
    ASSERT_NE(warmUp, nullptr);
    vellora::Parameter* speed = frame->ecu()->vdf()->findParameter(String("Engine Speed"));
    ASSERT_NE(speed, nullptr);
    // The frame's pickers, which its pages share, answer so for this walk.
    struct WalkPickers
    {
        std::shared_ptr<txcore::ViewPickers> pickers;
        const txcore::ViewPickers dialogs = *pickers;
        ~WalkPickers() { *pickers = dialogs; }
    } walkPickers{frame->viewPickers()};
    frame->viewPickers()->objects = [&](txcore::ObjectViewKind kind, txcore::IViewSession*,
                                        wxWindow*) {
        std::vector<vellora::MetaObject*> picked;
        switch (txcore::pickedObjects(kind)) {
        case txcore::PickedObjects::Maps:
            picked.push_back(fuelMap);
            break;
        case txcore::PickedObjects::Tables:
        case txcore::PickedObjects::Table:
            picked.push_back(warmUp);
            break;
        default: // the demo has no channel tables or log maps
            break;
        }
        return picked;
    };
    frame->viewPickers()->channels = [speed](txcore::IViewSession*, wxWindow*) {
        return std::vector<vellora::Parameter*>{speed};
    };
    // What an operation added to the page, as the views of its windows.
    const auto added = [&](std::string_view operation) {
        const std::vector<txcore::DockComponent*> before = page->windows();
        korr::String why;
        txcore::runAddView(*page, operation, &why);
        korr::testing::pumpEvents();
        std::vector<std::pair<txcore::DockComponent*, wxWeakRef<wxWindow>>> views;
        for (txcore::DockComponent* component : page->windows())
            if (std::find(before.begin(), before.end(), component) == before.end())
                if (wxWindow* view = component->window())
                    views.emplace_back(component, view);
        return views;
    };
    int made = 0;
    for (std::string_view operation : txcore::addViewOperations()) {
        if (!txcore::isAddViewAvailable(operation, *walkPickers.pickers))
            continue;
        SCOPED_TRACE(std::string(operation));
        ASSERT_TRUE(newPage(std::string(operation)));
        const auto first = added(operation);
        if (first.empty())
            continue; // it needs what the demo has not (a log map, a wizard)
        ++made;
        for (const auto& shown : first) {
            const wxWeakRef<wxWindow>& watched = shown.second;
            ASSERT_TRUE(closeByItsBox(shown.first)) << "the view's window has no close box";
            EXPECT_TRUE(
                korr::testing::settleUntil([&] { return !watched; }, std::chrono::seconds(10)))
                << "the close box left the view";
        }
        EXPECT_FALSE(added(operation).empty()) << "added once, not again";
    }
    EXPECT_GT(made, 10);

    // The panels a command docks (the A2L messages' panel comes with its
    // messages, from no menu).
    std::vector<std::string_view> available;
    for (std::string_view command : txcore::AppMainFrame::toolPanelCommands())
        if (command.starts_with("actions/") && txcore::AppMainFrame::toolPanelAvailable(command))
            available.push_back(command);
    // The panels the program always has.
    for (std::string_view command :
         {"actions/undoHistory", "actions/viewProperties", "actions/commsMonitor"})
        EXPECT_NE(std::find(available.begin(), available.end(), command), available.end())
            << command;

    // The widths of the other panels in sight: a panel that docks takes its
    // room from the work area, not from the panels docked before it, and
    // gives it back when it closes. View Explorer and Properties dock into
    // one column, which takes the width the one docking asks for.
    const auto shareColumn = [](std::string_view a, std::string_view b) {
        const auto column = [](std::string_view c) {
            return c == "actions/viewSelector" || c == "actions/viewProperties";
        };
        return column(a) && column(b);
    };
    // Calibration Checker, Calibration Notes and ECU Status dock below the
    // work area, across it: their width is the work area's.
    const auto across = [](std::string_view c) {
        return c == "actions/calibrationChecker" || c == "actions/calibrationNotes" ||
               c == "actions/ecuStatus";
    };
    const auto otherWidths = [&](std::string_view command) {
        std::vector<std::pair<std::string, int>> widths;
        for (std::string_view other : available)
            if (wxWindow* shown = other == command || shareColumn(other, command) || across(other)
                                      ? nullptr
                                      : frame->toolPanel(other))
                if (shown->IsShownOnScreen())
                    widths.emplace_back(std::string(other), shown->GetSize().x);
        return widths;
    };
    for (std::string_view command : available) {
        SCOPED_TRACE(std::string(command));
        korr::testing::settle(2);
        const auto widths = otherWidths(command);
        ASSERT_TRUE(choose(command)) << "no enabled menu item";
        wxWeakRef<wxWindow> panel(frame->toolPanel(command));
        ASSERT_TRUE(panel) << "the command docked no panel";
        EXPECT_TRUE(korr::testing::settleUntil([&] { return panel && panel->IsShownOnScreen(); }));
        // The layout hierarchy floats (its window has no dock caption).
        if (txcore::DockComponent* placed = frame->dockArea()->findByWindow(panel.get());
            placed && placed->state() == txcore::DockState::Floating)
            continue;
        EXPECT_EQ(otherWidths(command), widths) << "docked beside the others";
        ASSERT_TRUE(closeByItsBox(frame->dockArea()->findByWindow(panel.get())))
            << "the docked window has no close box";
        EXPECT_TRUE(korr::testing::settleUntil([&] { return !panel; }, std::chrono::seconds(10)))
            << "the close box left the panel";
        EXPECT_EQ(otherWidths(command), widths) << "closed";
        // Opened again, it stays docked for the exit.
        ASSERT_TRUE(choose(command));
        ASSERT_NE(frame->toolPanel(command), nullptr);
        EXPECT_TRUE(korr::testing::settleUntil([&] {
            wxWindow* again = frame->toolPanel(command);
            return again && again->IsShownOnScreen();
        }));
    }
    for (std::string_view command : available)
        EXPECT_NE(frame->toolPanel(command), nullptr) << command;

    exitProgram();
    EXPECT_EQ(app->mainFrame(), nullptr);
}

// A view added to a work page goes over the window already in the first
// place of the page's cascade, and is drawn over it. A click where it covers
// that window reaches the new view, also once the frame, active again, has
// given the focus back to the window below (which brings its window
// forward), and after a click into the part of that window left in sight.
TEST_F(DockedPanelsWalkTest, AViewAddedOverAWindowOfThePageTakesTheClicksWhereItCoversIt)
{
    ASSERT_TRUE(connect()) << (errors.empty() ? "" : errors.front());
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return documents->currentWorkPage() != nullptr; }));
    auto* page = dynamic_cast<txcore::WorkPage*>(documents->currentWorkPage());
    ASSERT_TRUE(page && !page->isLocked());
    // The demo's page, as its layout placed it: its first window lies in the
    // page's top left corner.
    txcore::DockComponent* below = nullptr;
    for (txcore::DockComponent* c : page->windows())
        if (!below && c->window() && c->window()->IsShownOnScreen())
            below = c;
    ASSERT_NE(below, nullptr) << "the demo's page shows no window";
    const std::vector<txcore::DockComponent*> before = page->windows();
    ASSERT_TRUE(txcore::runAddView(*page, "addNotes"));
    txcore::DockComponent* added = nullptr;
    for (txcore::DockComponent* c : page->windows())
        if (std::find(before.begin(), before.end(), c) == before.end())
            added = c;
    ASSERT_TRUE(added && added->window()) << "Notes added no window";
    wxWeakRef<wxWindow> belowWindow(below->window());
    wxWeakRef<wxWindow> addedWindow(added->window());

    // The window a left click at the point reaches, sent as the pointer's.
    const auto clickReaches = [&](const wxPoint& point) -> wxWindow* {
        struct Downs : wxEventFilter
        {
            wxWeakRef<wxWindow> first;
            bool seen = false;
            int FilterEvent(wxEvent& event) override
            {
                if (!seen && event.GetEventType() == wxEVT_LEFT_DOWN) {
                    seen = true;
                    first = dynamic_cast<wxWindow*>(event.GetEventObject());
                }
                return Event_Skip;
            }
        } downs;
        wxEvtHandler::AddFilter(&downs);
        wxUIActionSimulator simulator;
        simulator.MouseMove(point);
        korr::testing::settle(1);
        simulator.MouseClick();
        korr::testing::settleUntil([&] { return downs.seen; }, std::chrono::seconds(10));
        wxEvtHandler::RemoveFilter(&downs);
        const wxSize screen = wxGetDisplaySize();
        simulator.MouseMove(screen.x - 1, screen.y - 1);
        korr::testing::settle(2, korr::testing::Round::YieldPendingIdle);
        return downs.first.get();
    };
    // The frame comes forward and active: the focus goes back to where it
    // was, in the window below.
    frame->Raise();
    ASSERT_TRUE(korr::testing::settleUntil([&] {
        return belowWindow && addedWindow && belowWindow->IsShownOnScreen() &&
               addedWindow->IsShownOnScreen();
    }));
    korr::testing::settle(3, korr::testing::Round::YieldPendingIdle);
    const wxRect belowRect = belowWindow->GetScreenRect();
    const wxRect addedRect = addedWindow->GetScreenRect();
    const wxRect covered = belowRect.Intersect(addedRect);
    ASSERT_FALSE(covered.IsEmpty()) << "Notes went beside the page's window";
    const wxPoint inCovered(covered.x + covered.width / 2, covered.y + covered.height / 2);
    // A point of the window below that the new one leaves in sight.
    const wxPoint inSight(std::min(belowRect.GetRight(), addedRect.GetRight() + 20),
                          std::min(belowRect.GetBottom(), addedRect.GetBottom() + 20));
    ASSERT_FALSE(addedRect.Contains(inSight));
    ASSERT_TRUE(belowRect.Contains(inSight));

    struct Click
    {
        const char* what;
        wxPoint at;
        bool onAdded;
    };
    const Click clicks[] = {
        {"where Notes covers the window", inCovered, true},
        {"on the window beside Notes", inSight, false},
        {"where Notes covers the window, again", inCovered, true},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.what);
        wxWindow* reached = clickReaches(click.at);
        ASSERT_NE(reached, nullptr) << "the click reached no window";
        ASSERT_TRUE(belowWindow && addedWindow);
        EXPECT_EQ(gw::isSameOrInside(addedWindow.get(), reached), click.onAdded);
        EXPECT_EQ(gw::isSameOrInside(belowWindow.get(), reached), !click.onAdded);
    }
}

// The first start, light and dark: the default tool windows around the work
// area, and Logging > Log Playback docks the log transport above the work
// area, across its width and 300 pixels high, the work area keeping the
// rest. A picture of the frame.
class FirstStartWalkTest : public DockedPanelsWalkTest, public ::testing::WithParamInterface<int>
{
protected:
    // No workspace yet, and the theme the user chose.
    void prepareHome(const fs::path& dataFolder) override
    {
        std::error_code error;
        fs::remove(dataFolder / "workspace.xml", error);
        korr::ThemeSettings(String((dataFolder / "theme.xml").string())).setDark(GetParam() != 0);
    }
};

TEST_P(FirstStartWalkTest, LogPlaybackDocksTheTransportAboveTheWorkArea)
{
    for (std::string_view command : {"actions/viewSelector", "actions/viewProperties",
                                     "actions/calibrationChecker", "actions/descriptions"}) {
        wxWindow* panel = frame->toolPanel(command);
        EXPECT_TRUE(panel && frame->dockArea()->findByWindow(panel)) << command;
    }
    wxWindow* work = frame->documentPanel();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return work->IsShownOnScreen(); }));
    korr::testing::settle(3, korr::testing::Round::YieldPendingIdle);
    const wxRect workBefore = work->GetScreenRect();
    ASSERT_EQ(txcore::LogTransportPanel::instance(), nullptr);

    ASSERT_TRUE(choose("actions/playbackLog"));
    txcore::LogTransportPanel* transport = txcore::LogTransportPanel::instance();
    ASSERT_NE(transport, nullptr) << "Log Playback showed no transport";
    txcore::DockComponent* docked = frame->dockArea()->findByWindow(transport);
    ASSERT_TRUE(docked && docked->window());
    EXPECT_EQ(docked->title(), String("Log Transport"));
    ASSERT_TRUE(korr::testing::settleUntil([&] { return transport->IsShownOnScreen(); }));
    korr::testing::settle(3, korr::testing::Round::YieldPendingIdle);
    const wxRect placed = docked->window()->GetScreenRect();
    const wxRect workAfter = work->GetScreenRect();
    const int slack = frame->FromDIP(8);
    EXPECT_LE(std::abs(placed.GetTop() - workBefore.GetTop()), slack) << "at the work area's top";
    EXPECT_LE(std::abs(placed.GetLeft() - workBefore.GetLeft()), slack);
    EXPECT_LE(std::abs(placed.GetRight() - workBefore.GetRight()), slack);
    EXPECT_LT(placed.GetBottom(), workAfter.GetTop()) << "above the work area";
    EXPECT_LE(std::abs(placed.height - frame->FromDIP(300)), frame->FromDIP(24));
    EXPECT_LE(std::abs(workAfter.GetBottom() - workBefore.GetBottom()), slack);
    EXPECT_GE(workAfter.height, frame->FromDIP(150)) << "the work area keeps the rest";

    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxBitmap picture;
    gw::renderWindowToBitmap(frame, picture, 24);
    const std::string name =
        std::string("first-start-log-transport-") + (GetParam() ? "dark" : "light") + ".png";
    EXPECT_TRUE(picture.ConvertToImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                                  wxBITMAP_TYPE_PNG));
}

INSTANTIATE_TEST_SUITE_P(Themes, FirstStartWalkTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "Dark" : "Light");
                         });

} // namespace dockedpanelswalktest
