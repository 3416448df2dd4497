/*
 * Exercises the tab sidebar from its item model up to live windows: rows, the current page,
 * sliding out, reordering by drag, lazy pages and teardown. The fixtures build on each other: the
 * first attaches the graphics and shows a frame laid out by a TabSidebarWidget, the next adds
 * three pages, a pinned clock and an injected pointer, and the last puts a theme around that.
 * Slide tests call onHover() and then at(), which sets the time and fires one timer tick. Drag
 * tests either move the real mouse or call the drag methods in order; the former share
 * DragEventHandler::instance() with the whole process.
 */
#include "gui/windows/TabSidebarWidget.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourScheme.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/PageContainerSizer.h"
#include "gui/windows/TabSidebar.h"
#include "gui/windows/TabSidebarItemModel.h"
#include "gui/windows/TabSidebarItemRenderer.h"
#include "platform/clock/Clock.h"

#include "gui/graphics/testsupport/GuiTestSupport.h"

#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// The screenshot test tells the layers apart by colour: the points it samples on the overlay are
// orange or black, so blue there means that the icon shows through.
const wxColour kIconBlue(0, 0, 255);
const wxColour kOverlayOrange(255, 128, 0);

Icon solidIcon(const wxColour& colour)
{
    return Icon(std::make_shared<korr::testing::SolidIconSource>(colour));
}

ClientTabInfo info(const char* caption, Icon icon = {}, bool warning = false)
{
    ClientTabInfo result(caption, std::move(icon));
    result.warning = warning;
    return result;
}

TEST(TabSidebarItemModel, RowsGiveCaptionFlagsIconAndWarning)
{
    TabSidebarItemModel model;
    // These addresses are only identities and point at no window. They work as long as the calls
    // made here compare pages without dereferencing them, so nothing that shows, hides or enables
    // a page may be added to this test.
    wxWindow* pageA = reinterpret_cast<wxWindow*>(0x1000);
    wxWindow* pageB = reinterpret_cast<wxWindow*>(0x2000);
    const Icon icon = solidIcon(kIconBlue);
    model.append(TabSidebarItem(info("Alpha", icon, true), TabPage::ofWindow(pageA)));
    model.append(TabSidebarItem(info("Beta"), TabPage::ofWindow(pageB)));
    // Written straight into the item. It is the cause of Beta's other flag value below: 5 is 4 + 1
    // and 65 is 64 + 1, so a disabled row loses the 4, gains the 64 and keeps the 1.
    model.at(1).enabled = false;

    struct Case
    {
        int row;
        const char* text;
        unsigned flags;
        bool warning;
        bool hasIcon;
    };
    for (const Case& c : {Case{0, "Alpha", 5, true, true}, Case{1, "Beta", 65, false, false}}) {
        SCOPED_TRACE(c.row);
        const ModelIndex index(c.row, 0);
        EXPECT_EQ(model.text(index, DisplayRole), c.text);
        EXPECT_EQ(model.flags(index).bits(), c.flags);
        // Role 9 answers the warning flag and role 10 the icon.
        EXPECT_EQ(model.data(index, 9).toBool(), c.warning);
        const Variant image = model.data(index, 10);
        // Beta was given no icon and still answers with an icon variant, so the variant's type
        // does not tell whether a row has one; comparing the icon itself does.
        EXPECT_TRUE(image.isIcon());
        EXPECT_EQ(Icon(image.toIcon()) == icon, c.hasIcon);
    }
    EXPECT_EQ(model.indexOf(TabPage::ofWindow(pageB)), 1);
    // The same address wrapped as a sizer is a different page: the kind is part of the identity.
    EXPECT_EQ(model.indexOf(TabPage::ofSizer(reinterpret_cast<wxSizer*>(pageB))), -1);
    // The last argument asks for matching case, so "beta" finds "Beta" only without it. A failed
    // search gives an invalid index.
    EXPECT_EQ(model.findText("beta", DisplayRole, false).row(), 1);
    EXPECT_FALSE(model.findText("beta", DisplayRole, true).isValid());
}

TEST(TabSidebarItem, CopiesShareTheApplicationObject)
{
    ClientTabInfo tab("Page");
    tab.appObject = std::make_shared<ClientTabInfo>("app");
    const TabSidebarItem item(tab, TabPage());
    TabSidebarItem copy = item;
    EXPECT_EQ(copy.info.appObject, tab.appObject);
    EXPECT_TRUE(copy.enabled);
    TabSidebarItem moved = std::move(copy);
    // The three owners are tab, item and moved. The move took the pointer over from copy; had it
    // copied instead, copy would still hold a fourth reference.
    EXPECT_EQ(moved.info.appObject.use_count(), 3);
}

class TabSidebarTest : public ::testing::Test
{
protected:
    // The images are filled and the graphics attached before any window exists, and TearDown()
    // detaches them after the frame is gone, so the windows have them for their whole life.
    void SetUp() override
    {
        wxInitAllImageHandlers();
        graphics.images.fill();
        attached.emplace(&graphics);
        frame = new wxFrame(nullptr, wxID_ANY, "sidebar", wxPoint(10, 10), wxSize(420, 260));
        view = new TabSidebarWidget(frame);
        // The view is itself a sizer, and the frame owns it from here on. Destroying the frame
        // therefore takes the view along, and no test deletes it.
        frame->SetSizer(view);
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        korr::testing::runPendingCalls(1);
        attached.reset();
    }

    // Declared before the scope that points at it: members go in reverse order, so the scope is
    // closed first even if TearDown() did not reset it.
    AppGraphics graphics;
    std::optional<AppGraphicsHook::Scope> attached;
    wxFrame* frame = nullptr;
    TabSidebarWidget* view = nullptr;
};

TEST_F(TabSidebarTest, RowsAreTwiceTheTextHeightAndChoosingOneShowsItsPage)
{
    auto* a = new wxPanel(frame);
    auto* b = new wxPanel(frame);
    view->addPage(info("One"), TabPage::ofWindow(a));
    view->addPage(info("Two"), TabPage::ofWindow(b));
    TabSidebar* sidebar = view->sidebar();
    EXPECT_EQ(static_cast<int>(sidebar->grid()->rowAxis().cellSize(0)),
              2 * sidebar->GetTextExtent("Tp").y);
    EXPECT_EQ(TabSidebarItemRenderer::rowHeight(*sidebar), 2 * sidebar->GetTextExtent("Tp").y);
    EXPECT_EQ(view->currentPage(), TabPage::ofWindow(a));
    EXPECT_TRUE(a->IsShown());
    EXPECT_FALSE(b->IsShown());

    // Connected after both pages were added, so the list holds just the choice made below and not
    // the selection of the first page.
    std::vector<TabPage> selected;
    view->pageSelected.connect([&](const TabPage& p) { selected.push_back(p); });
    sidebar->grid()->selectRow(1); // as a click on the row does
    EXPECT_EQ(view->currentPage(), TabPage::ofWindow(b));
    EXPECT_TRUE(b->IsShown());
    EXPECT_FALSE(a->IsShown());
    EXPECT_EQ(selected, std::vector<TabPage>{TabPage::ofWindow(b)});

    // Removing a page hands its window back instead of destroying it: b is hidden, stays a child
    // of the frame, and is destroyed by the test at the end.
    view->removePage(TabPage::ofWindow(b));
    EXPECT_EQ(view->currentPage(), TabPage::ofWindow(a));
    EXPECT_EQ(view->itemModel().count(), 1);
    // The page handed back does not stay over the one shown now.
    EXPECT_TRUE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
    EXPECT_EQ(b->GetParent(), frame);
    b->Destroy();
}

TEST_F(TabSidebarTest, DisabledPagesCannotBeChosenAndReachTheirWindowOrSizer)
{
    auto* a = new wxPanel(frame);
    auto* b = new wxPanel(frame);
    auto* nested = new PageContainerSizer;
    view->addPage(info("One"), TabPage::ofWindow(a));
    view->addPage(info("Two"), TabPage::ofWindow(b));
    view->addPage(info("Three"), TabPage::ofSizer(nested));

    view->setPageEnabled(false, TabPage::ofWindow(b));
    view->setPageEnabled(false, TabPage::ofSizer(nested));
    // IsThisEnabled() reads the window's own state and ignores its parents, so this shows that the
    // page itself was disabled. A sizer has no such state in wxWidgets; PageContainerSizer answers
    // for itself.
    EXPECT_FALSE(b->IsThisEnabled());
    EXPECT_FALSE(nested->isEnabled());
    EXPECT_EQ(view->itemModel().flags(ModelIndex(1, 0)).bits(), 65u);
    // Selecting a disabled row leaves the current page as it was.
    view->sidebar()->grid()->selectRow(1);
    EXPECT_EQ(view->currentPage(), TabPage::ofWindow(a));

    view->setPageEnabled(true, TabPage::ofWindow(b));
    EXPECT_TRUE(b->IsThisEnabled());
    EXPECT_EQ(view->itemModel().flags(ModelIndex(1, 0)).bits(), 5u);

    // Disabling the view reaches both the sidebar and the page window a, again in their own state.
    view->setEnabled(false);
    EXPECT_FALSE(view->isEnabled());
    EXPECT_FALSE(view->sidebar()->IsThisEnabled());
    EXPECT_FALSE(a->IsThisEnabled());
}

TEST_F(TabSidebarTest, ARendererOutlivingItsModelDrawsOnlyTheCell)
{
    auto model = std::make_unique<TabSidebarItemModel>();
    RCPtr<ui::IGridCellRenderer> renderer = model->createRenderer();
    // A plain pointer into the object that renderer keeps alive; it stays usable after the model
    // has gone because the renderer is counted on its own.
    auto* own = dynamic_cast<TabSidebarItemRenderer*>(renderer.get());
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->overlay().isEmpty()); // "warning-overlay.png" is built in
    model.reset();
    // The renderer has let go of the model instead of keeping a dangling pointer, so it can still
    // be asked to draw afterwards.
    EXPECT_EQ(own->model(), nullptr);
}

// Row 0: a blue icon with the warning mark; row 1: no icon, no warning;
// row 2: the warning mark alone.
TEST_F(TabSidebarTest, ScreenshotOfARowWithItsWarningOverlay)
{
    auto* a = new wxPanel(frame);
    auto* b = new wxPanel(frame);
    view->addPage(info("Warned", solidIcon(kIconBlue), true), TabPage::ofWindow(a));
    view->addPage(info("MMMMMMMM"), TabPage::ofWindow(b));
    auto* c = new wxPanel(frame);
    view->addPage(info("No icon", {}, true), TabPage::ofWindow(c));
    view->sidebar()->setPinned(true); // the captions show at full width
    frame->Layout();
    frame->Refresh();
    frame->Update();
    korr::testing::runPendingCalls(1);

    ModelGrid* grid = view->sidebar()->grid();
    wxWindow* cells = grid->viewport();
    const int side = static_cast<int>(grid->rowAxis().cellSize(0));
    // A 16 pixel icon is centred in a square as wide as the row is high: with a row of 36 pixels
    // it starts at (10, 10).
    const wxPoint icon((side - 16) / 2, (side - 16) / 2);
    using korr::testing::nearColour;
    using korr::testing::pixelAt;
    // The display shows the rows a little later.
    wxImage shot;
    // Each round captures again into shot, and the checks below all read the last capture. The
    // wait looks for the blue point of row 0, so if the rows never appear the same check further
    // down reports it.
    korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        shot = korr::testing::captureWindow(frame);
        return nearColour(pixelAt(shot, frame, cells, icon + wxPoint(1, 2)), kIconBlue);
    });
    // The overlay covers the icon where it is opaque and lets it show elsewhere.
    EXPECT_TRUE(nearColour(pixelAt(shot, frame, cells, icon + wxPoint(3, 13)), kOverlayOrange));
    EXPECT_TRUE(nearColour(pixelAt(shot, frame, cells, icon + wxPoint(8, 8)), *wxBLACK));
    EXPECT_TRUE(nearColour(pixelAt(shot, frame, cells, icon + wxPoint(1, 2)), kIconBlue));

    // Row 1 has no icon: its square is background and its text starts one
    // row height in.
    const wxColour background = pixelAt(shot, frame, cells, wxPoint(1, side + 1));
    int firstText = -1;
    // Scans row 1 column by column from the left for the first pixel that differs from the
    // background. The top and bottom two pixel lines are left out so that a row border is not
    // taken for text: with 36 pixel rows y runs from 38 to 69. The break leaves only the inner
    // loop; the outer one stops because firstText is no longer negative. If nothing is found it
    // stays -1 and the check below fails.
    for (int x = 0; x < 3 * side && firstText < 0; ++x)
        for (int y = side + 2; y < 2 * side - 2; ++y)
            if (!nearColour(pixelAt(shot, frame, cells, wxPoint(x, y)), background, 40)) {
                firstText = x;
                break;
            }
    EXPECT_GE(firstText, side);
    EXPECT_LT(firstText, side + 10);

    // Row 2 warns without an icon: the mark still shows, centred in the
    // icon's square.
    const wxPoint mark((side - 16) / 2, 2 * side + (side - 16) / 2);
    EXPECT_TRUE(nearColour(pixelAt(shot, frame, cells, mark + wxPoint(3, 13)), kOverlayOrange));
}

// The slide-out on an injected clock and pointer.
TEST_F(TabSidebarTest, HelpTextsAndThePreferenceBackgroundFollowTheirChanges)
{
    SmartColour setting(ColourRgba{10, 20, 30, 255});
    // Registered under its name before the sidebar is built, so the very first backgrounds already
    // come from this setting.
    ColourSourcePreference* entry = addPreferenceColour(setting, String("VerticalTabBackground"));
    TabSidebarItemModel model;
    // A second sidebar beside the one in the view. It works on the local model, so it has to be
    // destroyed before the test returns.
    auto* sidebar = new TabSidebar(frame, &model);
    BitmapButton* lock = sidebar->lockButton();
    BitmapButton* expand = sidebar->expandButton();
    // The order is grid, viewport, lock button, expand button; the expected lists below rely on
    // it, and the third entry is the lock button's colour.
    const auto backgrounds = [&] {
        return std::vector<wxColour>{sidebar->grid()->GetBackgroundColour(),
                                     sidebar->grid()->viewport()->GetBackgroundColour(),
                                     lock->GetBackgroundColour(), expand->GetBackgroundColour()};
    };
    const wxColour first(10, 20, 30);
    EXPECT_EQ(backgrounds(), std::vector<wxColour>(4, first));

    // The user changes the colour: the grid and both buttons follow; a
    // locked lock button keeps its own colour.
    const wxColour second(200, 100, 50);
    setting.setColour(ColourRgba{200, 100, 50, 255});
    EXPECT_EQ(backgrounds(), std::vector<wxColour>(4, second));
    sidebar->setLocked(true);
    setting.setColour(ColourRgba{1, 2, 3, 255});
    const wxColour third(1, 2, 3);
    EXPECT_EQ(backgrounds(), (std::vector<wxColour>{third, third, systemColour(16), third}));

    // Help texts loaded later reach the buttons.
    HelpIdData& lockHelp = defineHelpId("TabSidebar/lock");
    // The help entry is shared by the whole process. A copy is kept so that the text can be put
    // back at the end, followed by the change signal so that listeners read it again.
    const HelpIdData saved = lockHelp;
    const std::string xml = "<resources translate='false'><item id='TabSidebar/lock'>"
                            "<tip>Stop sliding out</tip></item></resources>";
    loadHelpXml(xml.data(), xml.size());
    EXPECT_EQ(lock->GetToolTipText(), "Stop sliding out");
    EXPECT_EQ(helpIdOf(lock), "TabSidebar/lock");

    sidebar->Destroy();
    // A change after the sidebar went reaches nobody.
    setting.setColour(ColourRgba{4, 5, 6, 255});
    // The preferences outlive this test while setting is a local, so the entry made for it is
    // taken out before setting goes.
    ColourGroupPreferences::instance().remove(entry);
    lockHelp = saved;
    helpTextsChanged().emit();
}

TEST_F(TabSidebarTest, RealMouseDragsDropBeforeOrAfterTheRowUnderTheRelease)
{
    std::vector<TabPage> pages;
    for (const char* caption : {"One", "Two", "Three"}) {
        pages.push_back(TabPage::ofWindow(new wxPanel(frame)));
        view->addPage(info(caption), pages.back());
    }
    TabSidebar* sidebar = view->sidebar();
    // Pinning also keeps the rows at one place and width for the whole test, so the screen points
    // computed from them stay right.
    sidebar->setPinned(true); // wide, and never sliding out under the pointer
    // Away from where other tests leave their windows, on top.
    frame->Move(700, 560);
    frame->Raise();
    frame->Layout();
    korr::testing::runPendingCalls(1);
    // The tracking follows the mouse through the application's top window.
    wxWindow* top = wxTheApp->GetTopWindow();
    // The former top window is put back at the end, since the application is shared with the other
    // tests.
    wxTheApp->SetTopWindow(frame);

    wxWindow* cells = sidebar->grid()->viewport();
    const int h = sidebar->rowHeight();
    const wxPoint origin = cells->GetScreenPosition();
    // A point in the row's upper or lower quarter.
    const auto inRow = [&](int row, bool upper) {
        return origin + wxPoint(20, row * h + (upper ? h / 4 : h * 3 / 4));
    };
    const auto captions = [&] {
        std::vector<String> result;
        for (int row = 0; row < view->model()->count(); ++row)
            result.push_back(view->model()->at(row).info.caption);
        return result;
    };
    wxUIActionSimulator mouse;
    // Performs one whole drag with the real pointer. Each stage waits until its effect can be
    // seen, because the simulated input arrives through the system's queue and not within the
    // call.
    const auto drag = [&](const wxPoint& from, const wxPoint& to) {
        mouse.MouseMove(from);
        korr::testing::pumpUntil([&] {
            wxYield();
            return wxGetMousePosition() == from;
        });
        mouse.MouseDown();
        // The press must have made the sidebar the handler before the pointer moves, otherwise the
        // moves would belong to no drag.
        EXPECT_TRUE(korr::testing::pumpUntil([&] {
            wxYield();
            return DragEventHandler::instance().handler() == sidebar;
        }));
        // The drag starts once its delay has passed since the press and the
        // pointer moved: the first step of the path starts it.
        const auto pressed = std::chrono::steady_clock::now();
        const auto delay = std::chrono::milliseconds(DragEventHandler::kStartDelayMs);
        korr::testing::settleUntil(
            [&] { return std::chrono::steady_clock::now() - pressed > delay; },
            korr::testing::kEventWait, korr::testing::Round::Yield);
        for (int step = 1; step <= 12; ++step) {
            // Multiplying before dividing keeps the rounding small and makes the last step land
            // exactly on the target: over 100 pixels the first step is at 8 and the twelfth at
            // 100.
            const wxPoint point = from + (to - from) * step / 12;
            mouse.MouseMove(point);
            korr::testing::settleUntil([&] { return wxGetMousePosition() == point; },
                                       korr::testing::kEventWait, korr::testing::Round::Yield);
        }
        EXPECT_TRUE(
            korr::testing::settleUntil([] { return DragEventHandler::instance().info().started; },
                                       korr::testing::kEventWait, korr::testing::Round::Yield));
        // The release drops where the button comes up: the display may hold
        // back the last move until the release follows it.
        mouse.MouseUp();
        // The handler is cleared once the release has been processed. Waiting for it keeps a late
        // release from running into the next case.
        EXPECT_TRUE(korr::testing::pumpUntil([&] {
            wxYield();
            return DragEventHandler::instance().handler() == nullptr;
        }));
        korr::testing::runPendingCalls(1);
    };

    // Left of the window below the rows: the path crosses the middle row's
    // lower half on its way out.
    const wxPoint outside(frame->GetScreenRect().x - 40, origin.y + 4 * h);
    struct Case
    {
        const char* name;
        wxPoint from, to;
        std::vector<String> order;
    };
    // Each order is traced from One, Two, Three. Dropping One on the lower half of Three puts it
    // after Three, on the upper half between Two and Three; Three on the upper half of One goes to
    // the front. A release outside keeps the order even though the path went over a row.
    const Case cases[] = {
        {"lower half of the last row", inRow(0, false), inRow(2, false), {"Two", "Three", "One"}},
        {"upper half of the last row", inRow(0, true), inRow(2, true), {"Two", "One", "Three"}},
        {"upper half of the first row", inRow(2, false), inRow(0, true), {"Three", "One", "Two"}},
        // Over a row on the way, released outside the window.
        {"outside", inRow(0, false), outside, {"One", "Two", "Three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null target means the end, so moving all pages there in their first order restores
        // One, Two, Three whatever the previous case did.
        view->moveItems(pages, TabPage());
        ASSERT_EQ(captions(), (std::vector<String>{"One", "Two", "Three"}));
        drag(c.from, c.to);
        EXPECT_EQ(captions(), c.order);
    }
    // The pointer goes where no test puts its windows.
    const wxSize screen = wxGetDisplaySize();
    // Parks the real pointer in the last corner of the screen, so that it does not rest over a
    // later test's window and start a hover there.
    mouse.MouseMove(screen.x - 1, screen.y - 1);
    korr::testing::runPendingCalls(1);
    wxTheApp->SetTopWindow(top);
}

// The tracking of a press on a row holds the sidebar: a sidebar that goes
// while it runs ends it, and a later release reaches nothing freed.
TEST_F(TabSidebarTest, ASidebarDestroyedDuringThePressOfARowEndsTheTracking)
{
    for (const char* caption : {"One", "Two"})
        view->addPage(info(caption), TabPage::ofWindow(new wxPanel(frame)));
    TabSidebar* sidebar = view->sidebar();
    sidebar->setPinned(true);
    frame->Layout();
    korr::testing::runPendingCalls(1);
    wxWindow* top = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(frame);
    wxWindow* cells = sidebar->grid()->viewport();
    // A made-up event sent straight to the viewport, so no real button is held down. The position
    // is in the viewport's own coordinates, halfway down row 0.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(20, sidebar->rowHeight() / 2));
    down.SetEventObject(cells);
    cells->GetEventHandler()->ProcessEvent(down);
    ASSERT_EQ(DragEventHandler::instance().handler(), sidebar);
    // Clearing the sizer with its windows destroys the sidebar while it is still the handler of
    // the running press. The handler has to be gone right after the call, not at the next event.
    view->Clear(true);
    EXPECT_EQ(DragEventHandler::instance().handler(), nullptr);
    wxMouseEvent up(wxEVT_LEFT_UP);
    // The release that would have ended the press arrives when there is no handler any more, and
    // must change nothing.
    DragEventHandler::instance().ProcessEvent(up);
    EXPECT_EQ(DragEventHandler::instance().handler(), nullptr);
    wxTheApp->SetTopWindow(top);
}

// Sliding out depends on time and on where the pointer is, so this fixture replaces both: tests
// assign pointer and step the clock with at(), and no real waiting or mouse is involved.
class TabSidebarSlideTest : public TabSidebarTest
{
protected:
    korr::platform::PinnedTick pinnedTick;
    void SetUp() override
    {
        TabSidebarTest::SetUp();
        for (const char* caption : {"One", "A much longer caption", "Three"}) {
            auto* page = new wxPanel(frame);
            pages.push_back(TabPage::ofWindow(page));
            view->addPage(info(caption), pages.back());
        }
        sidebar = view->sidebar();
        // Pinned before any hover, so a slide starts at 1000 and the times in the tests read as
        // 1000 plus the milliseconds passed.
        pinnedTick.set(static_cast<std::uint32_t>(now));
        // The function reads the member on each call, so a test moves the pointer just by
        // assigning to it.
        sidebar->setPointerSource([this] { return pointer; });
        frame->Layout();
        korr::testing::runPendingCalls(1);
        // Set after the layout has run, because the sidebar has its final place on the screen only
        // then. Two pixels in from the corner is over the strip.
        pointer = sidebar->GetScreenRect().GetPosition() + wxPoint(2, 2);
    }
    // The windows go first and the clock is released after them, so nothing in the sidebar sees
    // real time during its teardown.
    void TearDown() override
    {
        TabSidebarTest::TearDown();
        pinnedTick.release();
    }
    // Moves the pinned millisecond timer to `ms` and emits one tick of the
    // shared animation timer.
    void at(std::int64_t ms)
    {
        now = ms;
        // The time is set before the tick is emitted, since whoever reacts to the tick reads the
        // clock. A slide therefore moves only when a test calls this.
        pinnedTick.set(static_cast<std::uint32_t>(ms));
        AnimTimer::shared()->tick.emit();
    }
    int overlayWidth() const { return sidebar->overlay()->GetSize().x; }
    void screenshotExpanded(const std::string& name);

    std::vector<TabPage> pages;
    TabSidebar* sidebar = nullptr;
    std::int64_t now = 1000;
    wxPoint pointer;
};

TEST_F(TabSidebarSlideTest, CollapsedStripIsOneRowWideAndTheFullWidthFitsTheWidestCaption)
{
    const int h = sidebar->rowHeight();
    // The text width never falls below that of "Tab Sidebar Item", however short the captions are.
    // Here the longer caption competes with it, and one and a half row heights are added: 130
    // pixels of text and 36 pixel rows give 130 + 54 = 184.
    const int widest = std::max(sidebar->grid()->GetTextExtent("Tab Sidebar Item").x,
                                sidebar->grid()->GetTextExtent("A much longer caption").x);
    EXPECT_EQ(sidebar->fullWidth(), widest + h * 3 / 2);
    EXPECT_EQ(sidebar->GetSize().x, h + 1);
    // While collapsed, the overlay lies exactly over the strip.
    EXPECT_EQ(sidebar->overlay()->GetRect(), sidebar->GetRect());

    sidebar->setPinned(true);
    frame->Layout();
    EXPECT_EQ(sidebar->GetSize().x, sidebar->fullWidth() + 1);
    // A pinned sidebar already has its full width, so a hover starts nothing.
    sidebar->onHover();
    EXPECT_FALSE(sidebar->slidingOut());
}

TEST_F(TabSidebarSlideTest, RestingPointerSlidesOutAfterTheDelayByTheSquareOfTheProgress)
{
    // The slide starts one pixel wider than the strip and ends one wider than fullWidth(). At half
    // the progress, 0.5 * 0.5 = 0.25 of the way is done: from 38 to 185 that is 38 + 36 = 74, the
    // fraction of 36.75 being cut off just as in the check below.
    const int start = sidebar->GetSize().x + 1;
    const int end = sidebar->fullWidth() + 1;
    sidebar->onHover();
    EXPECT_TRUE(sidebar->slidingOut());
    at(1050);
    EXPECT_FALSE(sidebar->expanded());
    // Still within the delay: the slide is under way but the overlay has not grown.
    EXPECT_EQ(overlayWidth(), sidebar->GetSize().x);
    at(1125); // half-way through the part after the delay: a quarter of the way
    EXPECT_TRUE(sidebar->expanded());
    EXPECT_TRUE(sidebar->filterRegistered());
    EXPECT_EQ(overlayWidth(), start + static_cast<int>((end - start) * 0.25));
    at(1200);
    EXPECT_EQ(overlayWidth(), end);
    EXPECT_FALSE(sidebar->slidingOut());

    // The pointer leaves the overlay: the next event collapses it.
    pointer = sidebar->overlay()->GetScreenRect().GetTopRight() + wxPoint(20, 0);
    wxMouseEvent motion(wxEVT_MOTION);
    // The event is given no position; that the pointer has left is learned from the injected
    // source. An expanded sidebar watches events through its filter, and collapsing takes the
    // filter out again.
    sidebar->filterEvent(motion);
    EXPECT_FALSE(sidebar->expanded());
    EXPECT_FALSE(sidebar->filterRegistered());
    EXPECT_EQ(overlayWidth(), sidebar->GetSize().x);
}

TEST_F(TabSidebarSlideTest, APassShorterThanTheDelayNeverExpands)
{
    sidebar->onHover();
    at(1060);
    // The pointer leaves between two ticks, so the tick at 1090 is the first to notice and calls
    // the slide off. The later tick at 1200 shows that it was ended and not merely late.
    pointer = sidebar->GetScreenRect().GetTopRight() + wxPoint(40, 0);
    at(1090);
    EXPECT_FALSE(sidebar->slidingOut());
    at(1200);
    EXPECT_FALSE(sidebar->expanded());
    EXPECT_FALSE(sidebar->filterRegistered());
    EXPECT_EQ(overlayWidth(), sidebar->GetSize().x);
}

TEST_F(TabSidebarSlideTest, LockStopsTheSlideOutAndCollapsesAnExpandedOverlay)
{
    sidebar->onHover();
    at(1150);
    ASSERT_TRUE(sidebar->expanded());
    // Locking closes an overlay that is already out and also refuses later hovers, which the next
    // hover and a tick far beyond the delay confirm.
    sidebar->setLocked(true);
    EXPECT_FALSE(sidebar->expanded());
    EXPECT_FALSE(sidebar->filterRegistered());
    sidebar->onHover();
    at(1400);
    EXPECT_FALSE(sidebar->slidingOut());
    EXPECT_FALSE(sidebar->expanded());

    // Unlocked first, so that only the disabled state can be what refuses this hover.
    sidebar->setLocked(false);
    sidebar->Enable(false);
    sidebar->onHover();
    EXPECT_FALSE(sidebar->slidingOut());
}

TEST_F(TabSidebarSlideTest, OutsidePressesAndDeactivationCollapse)
{
    auto* elsewhere = new wxPanel(frame, wxID_ANY, wxPoint(300, 10), wxSize(50, 50));
    struct Case
    {
        const char* what;
        std::function<void()> send;
        bool collapses;
    };
    // Each case hands one event to the filter by hand. A press counts as outside by the window it
    // was sent to, so the press on the grid's viewport leaves the overlay open. Of the activation
    // events, the one that reports losing activation collapses.
    const std::vector<Case> cases = {
        {"press outside",
         [&] {
             wxMouseEvent press(wxEVT_LEFT_DOWN);
             press.SetEventObject(elsewhere);
             press.SetPosition(wxPoint(5, 5));
             sidebar->filterEvent(press);
         },
         true},
        {"press on a row",
         [&] {
             wxMouseEvent press(wxEVT_RIGHT_DOWN);
             press.SetEventObject(sidebar->grid()->viewport());
             press.SetPosition(wxPoint(5, 5));
             sidebar->filterEvent(press);
         },
         false},
        {"deactivation",
         [&] {
             wxActivateEvent off(wxEVT_ACTIVATE_APP, false);
             sidebar->filterEvent(off);
         },
         true},
        {"activation",
         [&] {
             wxActivateEvent on(wxEVT_ACTIVATE, true);
             sidebar->filterEvent(on);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Some cases leave the overlay open, so each one starts from a collapsed sidebar. The
        // clock goes back to 1000 before the hover; without that the hover would start at the 1150
        // left by the previous case and the next tick would find no time passed.
        sidebar->collapse();
        at(1000);
        sidebar->onHover();
        at(1150);
        ASSERT_TRUE(sidebar->expanded());
        c.send();
        EXPECT_EQ(sidebar->expanded(), !c.collapses);
    }
}

// The collapse runs inside the application's event filter chain; the chain
// goes on with the next filter afterwards, and the sidebar expands again.
TEST_F(TabSidebarSlideTest, APressDeliveredElsewhereCollapsesThroughTheEventFilter)
{
    auto* elsewhere = new wxPanel(frame, wxID_ANY, wxPoint(300, 10), wxSize(50, 50));
    // Registered before the sidebar's, so it comes after it in the chain.
    struct Counting : wxEventFilter
    {
        int presses = 0;
        int FilterEvent(wxEvent& event) override
        {
            if (event.GetEventType() == wxEVT_LEFT_DOWN)
                ++presses;
            // Lets the event go on to its normal handling, so counting does not change what is
            // tested.
            return Event_Skip;
        }
    } later;
    wxEvtHandler::AddFilter(&later);
    // The second round shows that the sidebar can put its filter in again after taking it out in
    // the middle of the chain.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // at() stores its argument in now, so the clock goes 2000, 2150 in the first round and
        // 3150, 3300 in the second; it never runs backwards.
        now += 1000;
        at(now);
        sidebar->onHover();
        at(now + 150);
        ASSERT_TRUE(sidebar->expanded());
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(elsewhere);
        press.SetPosition(wxPoint(5, 5));
        elsewhere->GetEventHandler()->ProcessEvent(press);
        EXPECT_FALSE(sidebar->expanded());
        EXPECT_FALSE(sidebar->filterRegistered());
        // One count per press: the sidebar's filter left the chain during the press, and this one
        // was neither passed over nor called twice.
        EXPECT_EQ(later.presses, round + 1);
        korr::testing::runPendingCalls(1);
    }
    // The filter is a local object, so it has to leave the application's chain before it goes out
    // of scope.
    wxEvtHandler::RemoveFilter(&later);
}

TEST_F(TabSidebarSlideTest, ChoosingARowWithThePointerAwayEmitsAndCollapses)
{
    sidebar->onHover();
    at(1150);
    ASSERT_TRUE(sidebar->expanded());
    std::vector<TabSidebarItem*> activated;
    sidebar->itemActivated.connect([&](TabSidebarItem* item) { activated.push_back(item); });

    // Choosing a row reports the item in either case; whether the overlay closes depends on the
    // pointer being over it.
    sidebar->grid()->selectRow(1); // the pointer still over the overlay
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0]->page, pages[1]);
    EXPECT_TRUE(sidebar->expanded());

    // Off the sidebar altogether, so the same kind of choice now also collapses it.
    pointer = wxPoint(-100, -100);
    sidebar->grid()->selectRow(2);
    EXPECT_EQ(activated.size(), 2u);
    EXPECT_FALSE(sidebar->expanded());
    EXPECT_EQ(view->currentPage(), pages[2]);
}

TEST(TabSidebarDrop, UpperHalfGoesBeforeLowerHalfAfter)
{
    struct Case
    {
        int y;
        bool before;
    };
    // A row from 20 to 39 (20 pixels): before up to y = 28.
    for (const Case c : {Case{20, true}, Case{28, true}, Case{29, false}, Case{39, false}})
        EXPECT_EQ(TabSidebar::isBeforeRow(c.y, 20, 20), c.before) << c.y;
}

TEST_F(TabSidebarSlideTest, DroppingARowMovesItBeforeOrAfterTheTarget)
{
    sidebar->setPinned(true);
    frame->Layout();
    korr::testing::runPendingCalls(1);
    ModelGrid* grid = sidebar->grid();
    // The row's rectangle is in the grid's scrolled contents. Subtracting the view start gives
    // viewport coordinates, and updateDropTarget() is handed screen coordinates. The points lie
    // just inside the top or bottom edge, well within their half.
    const auto rowPoint = [&](int row, bool upper) {
        const wxRect rect = grid->rowRect(row);
        const int y = rect.y + (upper ? 1 : rect.height - 2) - grid->viewStart().y;
        return grid->viewport()->ClientToScreen(wxPoint(5, y));
    };
    const auto order = [&] {
        std::vector<TabPage> result;
        for (int row = 0; row < view->itemModel().count(); ++row)
            result.push_back(view->itemModel().at(row).page);
        return result;
    };
    struct Case
    {
        int dragged;
        int target;
        bool upper;
        std::vector<int> expected;
        bool moved;
    };
    // The numbers in expected are first positions, so {1, 0, 2} reads second, first, third.
    // Dropping on the row itself, or on the near half of a neighbour, gives the place the row
    // already has, and onDragEnd() then answers false.
    const std::vector<Case> cases = {
        {0, 2, true, {1, 0, 2}, true},   // before the last row
        {0, 2, false, {1, 2, 0}, true},  // after it
        {2, 0, true, {2, 0, 1}, true},   // to the front
        {1, 1, false, {0, 1, 2}, false}, // onto itself
        {1, 2, true, {0, 1, 2}, false},  // before its neighbour below: no move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dragged << "->" << c.target << c.upper);
        // Start from the original order.
        for (int row = 0; row < 3; ++row)
            view->itemModel().moveItem(view->itemModel().indexOf(pages[row]), row);
        // The drag takes the selected row, so the selection has to come before onDragStart().
        // After it come the target and then the end, which carries out the move.
        grid->selectRow(c.dragged);
        sidebar->onDragStart(nullptr);
        ASSERT_TRUE(sidebar->updateDropTarget(rowPoint(c.target, c.upper)));
        EXPECT_EQ(sidebar->dragTarget(), pages[c.target]);
        EXPECT_EQ(sidebar->dropBefore(), c.upper);
        EXPECT_EQ(sidebar->onDragEnd(false, nullptr), c.moved);
        std::vector<TabPage> expected;
        for (int index : c.expected)
            expected.push_back(pages[index]);
        EXPECT_EQ(order(), expected);
        // After a real move the current row follows the moved item to its new place.
        if (c.moved) {
            EXPECT_EQ(grid->currentRow(), view->itemModel().indexOf(pages[c.dragged]));
        }
    }
    // Cancelled, or nothing dragged: nothing moves.
    grid->selectRow(0);
    // The first argument of onDragEnd() cancels: the target found before is dropped and nothing
    // moves. The drag is over after that, so a further target is refused.
    sidebar->onDragStart(nullptr);
    sidebar->updateDropTarget(rowPoint(2, false));
    EXPECT_FALSE(sidebar->onDragEnd(true, nullptr));
    EXPECT_FALSE(sidebar->updateDropTarget(rowPoint(2, false)));
}

TEST_F(TabSidebarSlideTest, RemovingTheCurrentPageShowsThePlaceholderUntilTheNextIsChosen)
{
    wxWindow* placeholder = view->placeholder();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->IsShown());
    // Notes the placeholder's state at the moment of each signal, which a check after the call
    // could not see.
    std::vector<bool> placeholderShown;
    view->pageSelected.connect(
        [&](const TabPage&) { placeholderShown.push_back(placeholder->IsShown()); });
    view->selectPage(pages[2]);
    // Forgets the entry left by the selection, so the list covers the removal alone.
    placeholderShown.clear();

    view->removePage(pages[2]); // the last row: the one before it follows
    // One entry that is false: the next page was announced once, and the placeholder was not
    // visible at that moment.
    EXPECT_EQ(placeholderShown, std::vector<bool>{false});
    EXPECT_EQ(view->currentPage(), pages[1]);
    // The view gives removed windows back, so the test destroys each one itself, after the view
    // has let go of it.
    pages[2].window()->Destroy();
    view->removePage(pages[0]); // not current: nothing changes
    EXPECT_EQ(view->currentPage(), pages[1]);
    pages[0].window()->Destroy();
    // With no page left to follow, the current page becomes null and the placeholder takes its
    // place.
    view->removePage(pages[1]);
    EXPECT_TRUE(view->currentPage().isNull());
    EXPECT_TRUE(placeholder->IsShown());
    pages[1].window()->Destroy();
}

TEST_F(TabSidebarSlideTest, ButtonsToggleLockAndPinAtTheBottomOfTheStrip)
{
    BitmapButton* lock = sidebar->lockButton();
    BitmapButton* expand = sidebar->expandButton();
    const int h = sidebar->rowHeight();
    EXPECT_EQ(lock->GetSize(), wxSize(h, h));
    EXPECT_EQ(expand->GetSize(), wxSize(h, h));
    const wxSize cells = sidebar->grid()->viewport()->GetClientSize();
    // The buttons are stacked up from the bottom edge: with 240 pixels of height and 36 pixel
    // rows, expand starts at 204 and lock at 168.
    EXPECT_EQ(expand->GetPosition().y + h, cells.y);
    EXPECT_EQ(lock->GetPosition().y + h, expand->GetPosition().y);
    EXPECT_FALSE(lock->icon().isEmpty());

    sidebar->onHover();
    at(1150);
    ASSERT_TRUE(sidebar->expanded());
    lock->clicked();
    EXPECT_TRUE(sidebar->locked());
    EXPECT_FALSE(sidebar->expanded());
    // A locked lock button is drawn in a system colour; unlocked it goes back to the grid's
    // background.
    EXPECT_EQ(lock->GetBackgroundColour(), systemColour(16));
    lock->clicked();
    EXPECT_FALSE(sidebar->locked());
    EXPECT_EQ(lock->GetBackgroundColour(), sidebar->grid()->GetBackgroundColour());

    const Icon unpinned = expand->icon();
    expand->clicked();
    EXPECT_TRUE(sidebar->pinned());
    EXPECT_FALSE(expand->icon() == unpinned);
    // Pinning changes the width but leaves the layout to a pending call, so the new width can be
    // checked only once that call has run.
    EXPECT_TRUE(sidebar->layoutPending());
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(sidebar->layoutPending());
    EXPECT_EQ(sidebar->GetSize().x, sidebar->fullWidth() + 1);
}

// The sidebar made in the dark theme, applied as the program applies it.
class TabSidebarDarkSlideTest : public TabSidebarSlideTest
{
protected:
    // The theme has to be in force before the base builds the windows, because the sidebar takes
    // its colours while it is made.
    void SetUp() override
    {
        // The theme goes with the fixture's graphics (attached again by the
        // base's SetUp).
        attached.emplace(&graphics);
        theme.emplace(1);
        TabSidebarSlideTest::SetUp();
    }
    // The theme is lifted after the windows have gone, in the reverse order of SetUp().
    void TearDown() override
    {
        TabSidebarSlideTest::TearDown();
        theme.reset();
    }
    std::optional<korr::testing::ThemeScope> theme;
};

// The expanded sidebar for a reviewer; every caption reads on its row, the
// selected one's included, and the buttons below lie on the strip's ground.
void TabSidebarSlideTest::screenshotExpanded(const std::string& name)
{
    sidebar->onHover();
    at(1150);
    // Ends this helper on failure but not the test that called it; nothing follows the call in
    // either test.
    ASSERT_TRUE(sidebar->expanded());
    frame->Refresh();
    frame->Update();
    wxImage shot;
    korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        shot = korr::testing::captureWindow(frame);
        return shot.IsOk();
    });
    // The first valid capture may still show an unfinished paint, so a few more rounds of events
    // run and the picture is taken again.
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    shot = korr::testing::captureWindow(frame);
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    ModelGrid* grid = sidebar->grid();
    wxWindow* cells = grid->viewport();
    // Captured pixels count from the frame's corner, while the row rectangles count from the
    // viewport's; this offset carries one over to the other.
    const wxPoint origin = cells->GetScreenPosition() - frame->GetScreenPosition();
    for (int row = 0; row < grid->rowCount(); ++row) {
        SCOPED_TRACE(row);
        wxRect rect = grid->visibleRowRect(row);
        ASSERT_FALSE(rect.IsEmpty());
        rect.Offset(origin);
        // Shrunk by one pixel on each side, so that a row border is not judged as part of the
        // caption.
        EXPECT_TRUE(korr::testing::readsOnItsGround(shot, rect.Deflate(1)));
    }
    const wxColour ground = grid->GetBackgroundColour();
    for (wxWindow* button : {static_cast<wxWindow*>(sidebar->lockButton()),
                             static_cast<wxWindow*>(sidebar->expandButton())}) {
        // One pixel in from the button's corner is clear of its icon, so the button's ground is
        // what gets compared.
        const wxPoint corner = button->GetScreenPosition() - frame->GetScreenPosition();
        EXPECT_TRUE(korr::testing::nearColour(
            korr::testing::pixelAt(shot, frame, frame, corner + wxPoint(1, 1)), ground))
            << button->GetBackgroundColour().GetAsString(wxC2S_HTML_SYNTAX) << " beside "
            << ground.GetAsString(wxC2S_HTML_SYNTAX);
    }
}

TEST_F(TabSidebarSlideTest, ScreenshotExpanded)
{
    screenshotExpanded("tab-sidebar-expanded-light.png");
}

TEST_F(TabSidebarDarkSlideTest, ScreenshotExpanded)
{
    EXPECT_TRUE(isDarkTheme());
    screenshotExpanded("tab-sidebar-expanded-dark.png");
}

TEST_F(TabSidebarSlideTest, HiddenItemsTakeNoRowAndAreNeverTargets)
{
    sidebar->setPinned(true);
    view->itemModel().at(1).hidden = true;
    // Setting hidden on the item tells nobody; the reset makes the grid build its rows again.
    view->itemModel().emitReset();
    frame->Layout();
    korr::testing::runPendingCalls(1);
    ModelGrid* grid = sidebar->grid();
    EXPECT_EQ(grid->rowCount(), 2);
    // With the middle item hidden, model rows 0 and 2 are grid rows 0 and 1. The two functions
    // translate between them, and a hidden item answers -1.
    EXPECT_EQ(sidebar->gridRowOf(1), -1);
    EXPECT_EQ(sidebar->gridRowOf(2), 1);
    EXPECT_EQ(sidebar->modelRowOf(1), 2);

    // Choosing grid row 1 activates the third page.
    grid->selectRow(1);
    EXPECT_EQ(view->currentPage(), pages[2]);

    // Drag the first row onto the lower half of grid row 1 (the third item).
    grid->selectRow(0);
    sidebar->onDragStart(nullptr);
    const wxRect rect = grid->rowRect(1);
    const wxPoint lower = grid->viewport()->ClientToScreen(
        wxPoint(5, rect.y + rect.height - 2 - grid->viewStart().y));
    ASSERT_TRUE(sidebar->updateDropTarget(lower));
    EXPECT_EQ(sidebar->dragTarget(), pages[2]);
    EXPECT_TRUE(sidebar->onDragEnd(false, nullptr));
    // The model keeps the hidden item in its order: first, hidden, third becomes hidden, third,
    // first. The dragged page ends in model row 2, which is grid row 1.
    EXPECT_EQ(view->itemModel().at(2).page, pages[0]);
    EXPECT_EQ(grid->currentRow(), sidebar->gridRowOf(2));
}

TEST_F(TabSidebarTest, LazyPagesAreMadeOnFirstChoiceAndIndexesPlaceRows)
{
    auto* a = new wxPanel(frame);
    auto* b = new wxPanel(frame);
    // In this overload the last argument is the position: -1 appends and 0 goes to the front.
    // Inserting B before A moves the current page to index 1 without changing which page it is.
    view->addPage(TabPage::ofWindow(a), info("A"), -1);
    view->addPage(TabPage::ofWindow(b), info("B"), 0); // before A
    EXPECT_EQ(view->pageAt(0), TabPage::ofWindow(b));
    EXPECT_EQ(view->currentPage(), TabPage::ofWindow(a)); // the first added
    EXPECT_EQ(view->currentIndex(), 1);

    int made = 0;
    wxPanel* lazy = nullptr;
    // Only the function is stored. The row exists with a null page until it is first chosen, and
    // it captures locals by reference, so it may run only within this test.
    view->addLazyPage(info("Lazy"), [&] {
        ++made;
        lazy = new wxPanel(frame);
        return TabPage::ofWindow(lazy);
    });
    EXPECT_EQ(view->count(), 3);
    EXPECT_TRUE(view->pageAt(2).isNull());
    EXPECT_EQ(made, 0);

    view->sidebar()->grid()->selectRow(2); // as a click does
    EXPECT_EQ(made, 1);
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(view->currentPage(), TabPage::ofWindow(lazy));
    EXPECT_TRUE(lazy->IsShown());
    EXPECT_FALSE(a->IsShown());
    // Leaves the lazy page and returns to it: the page made the first time is kept and the
    // function is not called again.
    view->selectIndex(0);
    view->selectIndex(2);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(view->currentIndex(), 2);

    view->setCaption("Renamed", TabPage::ofWindow(b));
    EXPECT_EQ(view->itemModel().text(ModelIndex(0, 0), DisplayRole), "Renamed");
}

// A provider may add rows while it runs, and a lazy row that follows a
// removed current page is made like a chosen one.
TEST_F(TabSidebarTest, LazyRowsSurviveAGrowingModelAndFollowARemovedPage)
{
    auto* a = new wxPanel(frame);
    view->addPage(TabPage::ofWindow(a), info("A"), -1);
    wxPanel* grown = nullptr;
    wxPanel* next = nullptr;
    // Adds 32 rows while the view is in the middle of choosing this one, so the list may have to
    // move its items in memory. An item looked up before the call cannot be relied on after it,
    // and the page returned must still end up in this row.
    view->addLazyPage(info("Grows"), [&] {
        for (int i = 0; i < 32; ++i)
            view->addLazyPage(info("More"), [] { return TabPage(); });
        grown = new wxPanel(frame);
        return TabPage::ofWindow(grown);
    });
    view->addLazyPage(info("Next"), [&] {
        next = new wxPanel(frame);
        return TabPage::ofWindow(next);
    });

    ASSERT_TRUE(view->selectIndex(1));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(view->currentPage(), TabPage::ofWindow(grown));
    // A, Grows and Next, plus the 32 rows added during the call.
    EXPECT_EQ(view->count(), 35);

    // Removing row 1 moves Next up into its place. Next has no page yet, so following the removal
    // means running its function, and the current index stays 1.
    view->removePage(TabPage::ofWindow(grown));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(view->currentPage(), TabPage::ofWindow(next));
    EXPECT_EQ(view->currentIndex(), 1);
    grown->Destroy();
}

TEST_F(TabSidebarTest, ClosingDestroysWindowAndSizerPages)
{
    // A weak reference turns null when its window is destroyed, so it can be asked afterwards
    // where a plain pointer could not.
    wxWeakRef<wxWindow> window = new wxPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxWeakRef<wxWindow> inSizer = new wxPanel(frame);
    sizer->Add(inSizer.get());
    view->addPage(info("Window"), TabPage::ofWindow(window.get()));
    view->addPage(info("Sizer"), TabPage::ofSizer(sizer));

    // Closing destroys what removing would hand back. The window inside the sizer is gone as soon
    // as the call returns, and the sizer must not be used again.
    view->closePage(TabPage::ofSizer(sizer));
    EXPECT_EQ(view->count(), 1);
    EXPECT_FALSE(inSizer);
    view->closePage(TabPage::ofWindow(window.get()));
    EXPECT_EQ(view->count(), 0);
    EXPECT_TRUE(view->placeholder()->IsShown());
    // The window page is checked after pending calls have run, since its destruction need not be
    // finished when closePage() returns.
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(window);

    view->addPage(info("Again"), TabPage::ofWindow(new wxPanel(frame)));
    // Emptying the view in one call, with a page selected, has to end in the same state as closing
    // the pages one by one.
    view->clear();
    EXPECT_EQ(view->count(), 0);
    EXPECT_TRUE(view->currentPage().isNull());
    EXPECT_TRUE(view->placeholder()->IsShown());
}

TEST_F(TabSidebarSlideTest, ContextMenuMakesTheRowUnderItCurrentAndGoesToItsSlots)
{
    sidebar->setPinned(true);
    frame->Layout();
    korr::testing::runPendingCalls(1);
    ModelGrid* grid = sidebar->grid();
    int asked = 0;
    sidebar->contextMenuRequested.connect([&](wxContextMenuEvent&) { ++asked; });
    const wxRect row1 = grid->rowRect(1);
    // The position of a context menu event is in screen coordinates, so the point two pixels into
    // row 1 is converted from the viewport.
    wxContextMenuEvent onRow(
        wxEVT_CONTEXT_MENU, grid->GetId(),
        grid->viewport()->ClientToScreen(wxPoint(5, row1.y + 2 - grid->viewStart().y)));
    sidebar->onContextMenu(onRow);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(grid->currentRow(), 1);
    // Not skipped, so the event counts as handled and is not passed on to the parent windows.
    EXPECT_FALSE(onRow.GetSkipped());

    // Ten row heights down is far below the three rows. The menu is still asked for, but the
    // selection is cleared so that it does not seem to belong to a row.
    wxContextMenuEvent below(wxEVT_CONTEXT_MENU, grid->GetId(),
                             grid->viewport()->ClientToScreen(wxPoint(5, 10 * row1.height)));
    sidebar->onContextMenu(below);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(grid->selection().isEmpty());

    EXPECT_EQ(helpIdOf(sidebar->lockButton()), "TabSidebar/lock");
    EXPECT_EQ(helpIdOf(sidebar->expandButton()), "TabSidebar/expand");
}

TEST_F(TabSidebarTest, MovingItemsPlacesThemInOrderBeforeATarget)
{
    std::vector<TabPage> p;
    for (const char* caption : {"A", "B", "C", "D"}) {
        p.push_back(TabPage::ofWindow(new wxPanel(frame)));
        view->addPage(info(caption), p.back());
    }
    struct Case
    {
        std::vector<int> moved;
        int before; // -1: to the end
        std::string expected;
    };
    // The moved pages land in the order of the list, not that of their rows: D and A before B
    // gives DABC. In the last case the target is itself the page being moved, and the order stays.
    for (const Case& c : std::vector<Case>{
             {{0}, 3, "BCAD"}, {{3, 0}, 1, "DABC"}, {{1}, -1, "ACDB"}, {{2}, 2, "ABCD"}}) {
        // Back to A, B, C, D.
        view->moveItems(p, TabPage());
        std::vector<TabPage> moved;
        for (int index : c.moved)
            moved.push_back(p[index]);
        view->moveItems(moved, c.before < 0 ? TabPage() : p[c.before]);
        std::string order;
        for (int row = 0; row < view->count(); ++row)
            order += view->itemModel().text(ModelIndex(row, 0), DisplayRole).ToStdString();
        EXPECT_EQ(order, c.expected);
    }
    view->setItemInfo(info("Z"), p[0]);
    EXPECT_EQ(view->itemModel().itemOf(p[0])->info.caption, "Z");
}

TEST_F(TabSidebarSlideTest, HidingOrDisablingReachesTheOverlayAndTheGrid)
{
    sidebar->onHover();
    at(1150);
    ASSERT_TRUE(sidebar->expanded());
    // The overlay is a window of its own, so the sidebar has to pass on being hidden and shown.
    // Hiding also collapses it.
    sidebar->Show(false);
    EXPECT_FALSE(sidebar->overlay()->IsShown());
    EXPECT_FALSE(sidebar->expanded());
    sidebar->Show(true);
    EXPECT_TRUE(sidebar->overlay()->IsShown());
    sidebar->Enable(false);
    EXPECT_FALSE(sidebar->grid()->IsThisEnabled());
    sidebar->setButtonsShown(false);
    EXPECT_FALSE(sidebar->lockButton()->IsShown());
    EXPECT_FALSE(sidebar->expandButton()->IsShown());
}

TEST_F(TabSidebarTest, TakingPartsOutOfTheViewMakesItForgetThem)
{
    auto* a = new wxPanel(frame);
    view->addPage(info("A"), TabPage::ofWindow(a));
    PageContainerSizer* container = view->pages();
    // Detaching takes the container out of the sizer without deleting it, so the test owns it now.
    // The view must have dropped its pointer by then, or the calls below would use the deleted
    // object.
    ASSERT_TRUE(view->Detach(container));
    EXPECT_EQ(view->pages(), nullptr);
    delete container;
    // Without a container the rows still follow.
    auto* b = new wxPanel(frame);
    view->addPage(info("B"), TabPage::ofWindow(b));
    view->selectPage(TabPage::ofWindow(b));
    view->removePage(TabPage::ofWindow(b));
    // Page A is still counted: its row lives in the model and did not go with the container.
    EXPECT_EQ(view->count(), 1);
    b->Destroy();

    wxWeakRef<wxWindow> sidebar = view->sidebar();
    // Unlike the detached container, the sidebar is not handed back: it is destroyed, at the
    // latest once pending calls have run.
    view->Clear();
    EXPECT_EQ(view->sidebar(), nullptr);
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(sidebar);
    // With both parts gone there is nothing to disable, yet the view still keeps the state it was
    // given.
    view->setEnabled(false);
    EXPECT_FALSE(view->isEnabled());
}

} // namespace
