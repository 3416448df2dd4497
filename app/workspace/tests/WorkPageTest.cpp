// The work page on a real frame: its defaults and switches, the place a new
// window gets, groups, the archive form with its attributes and script, the
// kept layout of a lazy page and its unloading, copy and paste as text, the
// posted property update and the view lookups.
#include "app/workspace/WorkPage.h"

#include "app/workspace/AddButtonDialog.h"
#include "app/workspace/AddViews.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/ViewKinds.h"

#include "app/docking/DockedWindowPanel.h"
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/DockingKinds.h"
#include "app/views/DockingViewClasses.h"
#include "app/views/GroupPanel.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/model/StandardItemModel.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/TestImages.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/ModelPickerDialog.h"
#include "gui/windows/PropertyForm.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace workpagetest {

using korr::String;
using namespace txcore;
namespace gw = korr::gui::wx;

// Gives each test a shown wxFrame, settings held in memory, a fake session and host, and the
// ViewServices that pages are built with. Tests make pages with makePage, put windows on them with
// addView, and send layouts through archive text with write and read. The pages are children of
// the frame, so the frame's end is also theirs. Settings and hooks have to stand before a page is
// made, because a page takes its defaults from the settings, and they are taken down only after
// the frame has gone.
class WorkPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs before each test and TearDown undoes none of the three registrations, so they
        // are repeated through a run and have to bear being made again. A test that needs a
        // further view kind registers it itself before asking a page or the registry for it.
        registerDockingKinds();
        registerDockingViewClasses();
        korr::ViewRegistry::instance().registerView<txcore::testing::TestView>(String("TestView"));
        archiver.emplace(korr::archiveViewWindow);
        // The accessor hands out the address of the fixture's own settings member. A test can
        // therefore change settings.values at any point and later reads see the new value, but the
        // hook must not outlive the fixture.
        settingsAccessor.emplace([this] { return static_cast<korr::ISettings*>(&settings); });
        host.currentSession = &session;
        services = txcore::testing::hostServices(host);
        // This has to follow the hostServices line, since that assignment replaces the whole
        // ViewServices and would drop the factory. The factory gets the same shared pickers as
        // makePage, so pages made by the services and pages made by the test ask through one
        // object.
        services.pageFactory = workPageFactory({}, pickers);
        frame = new wxFrame(nullptr, wxID_ANY, "work", wxPoint(10, 10), wxSize(800, 600));
        frame->Show();
    }
    // Destroying a top-level wx window only queues it, and the queued frame is deleted during idle
    // processing. ProcessIdle is therefore called by hand, as no event loop runs here. The hooks
    // are released after that, so that pages being torn down can still reach the settings and the
    // archiver.
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        archiver.reset();
        settingsAccessor.reset();
    }
    // The frame owns the page, so a test need not delete it, though it may Destroy it early. The
    // default size of 400 by 300 is what the expected rectangles in several tests are worked out
    // from; changing it breaks those numbers. A wx child window starts out shown, which matters to
    // the tests about lazy pages.
    WorkPage* makePage(wxSize size = wxSize(400, 300))
    {
        auto* page = new WorkPage(frame, services, {}, pickers);
        page->SetSize(size);
        return page;
    }
    // A test view titled `title` in a new docked window of that size on the
    // page, placed by the page.
    DockedWindow* addView(WorkPage& page, int width, int height, const char* title = "Boost")
    {
        // The view is first a child of the page and is then handed to the docked window as its
        // content. Its title is given to the docked window, not to the view.
        auto* view = new txcore::testing::TestView(&page);
        auto* docked = new DockedWindow(view, String(title), gw::Icon());
        // keep holds the window while addWindow runs and lets go when the helper returns. The raw
        // pointer handed back is good from then on because the page has taken the window. A
        // refused window is reported here but does not stop the test, as EXPECT_TRUE is not fatal.
        const DockComponentPtr keep(docked);
        EXPECT_TRUE(page.addWindow(docked, width, height));
        return docked;
    }
    // Gives the page's archive form as text, under the root element name that read expects. The
    // page's state is not meant to change by it, so tests write one page several times and
    // compare.
    static String write(WorkPage& page)
    {
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            // The root element closes when this variable goes out of scope. The inner block makes
            // that happen before writeToString, so the text has its end tag.
            korr::ArchiveElement root(L"workpage", out);
            page.serializePage(out, false);
        }
        String text;
        out.writeToString(text, false);
        return text;
    }
    // With deferred false the windows are made during the call. With deferred true the page only
    // keeps the layout and makes its windows when it is next shown. The root name has to be the
    // one that write uses.
    static void read(WorkPage& page, const String& text, bool deferred)
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"workpage", in);
        page.serializePage(in, deferred);
    }
    // Replaces the selection instead of adding to it: the old one is cleared first, so afterwards
    // just the given windows are selected. An empty list leaves nothing selected.
    static void select(WorkPage& page, const std::vector<DockComponent*>& windows)
    {
        page.placedArea()->deselectAll();
        DockComponentRawList list(windows.begin(), windows.end());
        page.placedArea()->selectComponents(list);
    }

    // Members are built in this order and destroyed in reverse, so the graphics scope opens before
    // the settings, host and pickers and closes after them.
    gw::ProgramGraphicsScope graphics;
    korr::MemorySettings settings;
    // Optional, because the scope is to begin in SetUp and end at a chosen point in TearDown, not
    // with the fixture's own construction and destruction. The same holds for the archiver.
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    std::optional<txcore::WindowArchiverHook::Scope> archiver;
    txcore::testing::FakeSession session;
    txcore::testing::FakeHost host;
    ViewServices services;
    // What the pages' add operations ask with (none until a test gives it).
    std::shared_ptr<ViewPickers> pickers = std::make_shared<ViewPickers>();
    // Owned by wx: it is ended with Destroy in TearDown and never with delete.
    wxFrame* frame = nullptr;
};

TEST_F(WorkPageTest, TheDefaultsComeFromTheSettingsAndTheSwitchesMarkTheLayout)
{
    // Has to be set before makePage, since the page reads its border default when it is made. The
    // title default is left unset, and the page then shows titles, so the two switches are seen to
    // be read separately.
    settings.values[String("font/default_show_border")] = korr::Variant(false);
    WorkPage* page = makePage();
    EXPECT_FALSE(page->showBorders());
    EXPECT_TRUE(page->showTitles());
    // Making the page marks the layout (its border and title switches).
    EXPECT_GE(host.layoutModifiedCount, 1);
    // A window added by the page takes over the page's two switches: no border, but a title bar.
    DockedWindow* window = addView(*page, 100, 80);
    EXPECT_FALSE(window->showBorder());
    EXPECT_TRUE(window->showTitleBar());

    // The counter only grows, so it is read again before each step and compared with that reading.
    // The setters differ in what counts as a change: the lock and the horizontal scroll switch
    // ignore a value they already have, while the border switch marks the layout even then.
    int marks = host.layoutModifiedCount;
    page->setLocked(false);
    EXPECT_EQ(host.layoutModifiedCount, marks) << "the same lock sets nothing";
    page->setLocked(true);
    EXPECT_GT(host.layoutModifiedCount, marks);
    EXPECT_FALSE(page->placedArea()->allowMove());
    page->setLocked(false);
    marks = host.layoutModifiedCount;
    page->setShowBorders(false);
    EXPECT_GT(host.layoutModifiedCount, marks) << "the same border value still marks";
    marks = host.layoutModifiedCount;
    page->setScrollX(true);
    EXPECT_EQ(host.layoutModifiedCount, marks);
    page->setScrollX(false);
    EXPECT_GT(host.layoutModifiedCount, marks);

    // The document area's lock locks the page.
    EXPECT_FALSE(page->isLocked());
    // The page's own lock is off at this point, so isLocked has to take the host's lock into
    // account as well. Code that asks whether a page may be changed should go by isLocked and not
    // by the page's own switch.
    host.documentLocked = true;
    EXPECT_TRUE(page->isLocked());
}

TEST_F(WorkPageTest, NewWindowsGoToTheFirstFreeRectangleAndKeepTheirSizes)
{
    WorkPage* page = makePage();
    // The positions below hold for a client area of exactly 400 by 300. A border or scroll bar
    // that took some of it would shift the free pieces, so the test stops here if the size is
    // different.
    ASSERT_EQ(page->placedArea()->clientSize(), wxSize(400, 300));
    DockedWindow* first = addView(*page, 200, 100);
    EXPECT_EQ(first->rect(), (DockRect{0, 0, 200, 100}));
    // After the first window the free pieces are (199, 0, 200, 300) on the right and (0, 99, 400,
    // 200) below. Neighbours share one pixel column or row, so the right piece starts at 0 + 200 -
    // 1 = 199, and a width of 201 is an exact fit for a piece 200 wide. An exact fit is preferred
    // to the piece further left.
    DockedWindow* wide = addView(*page, 201, 100);
    EXPECT_EQ(wide->rect(), (DockRect{199, 0, 201, 100}));
    // The top strip is now taken up, and the piece below starts at 0 + 100 - 1 = 99.
    DockedWindow* small = addView(*page, 150, 50);
    EXPECT_EQ(small->rect(), (DockRect{0, 99, 150, 50}));
    // No free piece can hold 900 by 900. The window is still added, at the fixed place (20, 20)
    // over the others and in its full size, not cut down to the page.
    DockedWindow* huge = addView(*page, 900, 900);
    EXPECT_EQ(huge->rect(), (DockRect{20, 20, 900, 900}));
}

TEST_F(WorkPageTest, GroupingKeepsEachWindowsChromeAndPlacesTheGroupAtTheBox)
{
    WorkPage* page = makePage(wxSize(600, 400));
    DockedWindow* a = addView(*page, 100, 80, "a");
    DockedWindow* b = addView(*page, 100, 80, "b");
    // The addresses of the windows on the page are set by hand so that the box around them is
    // known. Window a covers x 1 to 101 and y 1 to 81, b covers x 150 to 250 and y 40 to 120. The
    // box is thus (1, 1, 249, 119), which the sizes below are derived from.
    a->setRect(1, 1, 100, 80, DockLayoutMode::RecordFractions);
    b->setRect(150, 40, 100, 80, DockLayoutMode::RecordFractions);
    a->setShowBorder(false);
    b->setShowBorder(false);
    b->setShowTitleBar(false);
    select(*page, {a, b});
    DockedWindow* group = page->groupSelection();
    ASSERT_NE(group, nullptr);
    auto* panel = dynamic_cast<GroupPanel*>(group->tabs().entries().front()->window());
    ASSERT_NE(panel, nullptr);
    auto* inner = dynamic_cast<WorkPage*>(panel->innerPage());
    ASSERT_NE(inner, nullptr);
    // The inner page's switches come from the grouped windows. Neither has a border, so borders
    // are off; a has a title bar although b has none, and one is enough to turn titles on.
    EXPECT_FALSE(inner->showBorders()) << "no grouped window showed its border";
    EXPECT_TRUE(inner->showTitles());
    EXPECT_EQ(panel->windowCount(), 2);
    // Switching borders or titles for a whole page also changes the windows already on it.
    // Grouping must set the inner page's switches without that effect, or b would get a title bar
    // back here.
    EXPECT_FALSE(a->showBorder());
    EXPECT_TRUE(a->showTitleBar());
    EXPECT_FALSE(b->showTitleBar());
    // Inside the group the windows are moved by the corner of the box, (1, 1). So a goes from (1,
    // 1) to (0, 0) and b from (150, 40) to (149, 39), while their distance and sizes stay.
    EXPECT_EQ(a->rect(), (DockRect{0, 0, 100, 80}));
    EXPECT_EQ(b->rect(), (DockRect{149, 39, 100, 80}));
    // The box starts at (1, 1): the group window is clamped at the corner.
    EXPECT_EQ(group->rect().x, 0);
    EXPECT_EQ(group->rect().y, 0);
    const DockRect decoration = group->decorationSize();
    // The group window is the box plus its own frame and title bar plus two pixels, so that the
    // inner page has room for the whole box. The decoration is asked of the window because it
    // depends on the theme and the scale.
    EXPECT_EQ(group->rect().width, 249 + decoration.width + 2);
    EXPECT_EQ(group->rect().height, 119 + decoration.height + 2);
    // Both windows have left the page for the group, which is now its one window.
    EXPECT_EQ(page->windows().size(), 1u);

    // Nothing selected: an empty group at the corner, showing both.
    page->deselectAll();
    // With nothing selected the box is empty, so the size is the decoration plus the two pixels.
    // There are no windows to take the switches from, and both are then on. That differs from a
    // group whose windows show neither.
    DockedWindow* empty = page->groupSelection();
    ASSERT_NE(empty, nullptr);
    const DockRect d = empty->decorationSize();
    EXPECT_EQ(empty->rect(), (DockRect{0, 0, d.width + 2, d.height + 2}));
    auto* emptyPanel = dynamic_cast<GroupPanel*>(empty->tabs().entries().front()->window());
    auto* emptyInner = dynamic_cast<WorkPage*>(emptyPanel->innerPage());
    EXPECT_TRUE(emptyInner->showBorders());
    EXPECT_TRUE(emptyInner->showTitles());
}

TEST_F(WorkPageTest, TheArchiveKeepsTheAttributesAndTheScript)
{
    WorkPage* page = makePage();
    addView(*page, 120, 90);
    // Three of the five switches are moved away from their defaults, so that the archive has to
    // carry both ones and zeros. Borders and horizontal scrolling stay on.
    page->setLocked(true);
    page->setScrollY(false);
    page->setShowTitles(false);
    String text = write(*page);
    std::string xml = text.toUtf8();
    for (const char* attribute :
         {"tab_layout_locked=\"1\"", "show_borders=\"1\"", "show_title_bars=\"0\"",
          "enable_scroll_x=\"1\"", "enable_scroll_y=\"0\""})
        EXPECT_NE(xml.find(attribute), std::string::npos) << attribute << "\n" << xml;
    EXPECT_LT(xml.find("tab_layout_locked"), xml.find("enable_scroll_y"));
    EXPECT_EQ(xml.find("<script"), std::string::npos) << "an empty script is not written";

    // The copy is read at once, not deferred, so its windows and switches can be checked straight
    // after the call. It starts with the defaults, and the values found can only have come from
    // the text.
    WorkPage* copy = makePage();
    read(*copy, text, false);
    EXPECT_TRUE(copy->isLayoutLocked());
    EXPECT_FALSE(copy->scrollY());
    EXPECT_FALSE(copy->showTitles());
    EXPECT_EQ(copy->windows().size(), 1u);

    // A missing attribute keeps its field; a script goes both ways.
    page->setScript(String("window.title = 1;"));
    text = write(*page);
    EXPECT_NE(text.find(L"<script>window.title = 1;</script>"), String::npos);
    xml = text.toUtf8();
    // One attribute is cut out of otherwise valid text to stand for a layout that does not have
    // it. The search has to succeed first, as erasing at npos would throw.
    const std::size_t at = xml.find("enable_scroll_y=\"0\"");
    ASSERT_NE(at, std::string::npos);
    xml.erase(at, std::string("enable_scroll_y=\"0\"").size());
    WorkPage* third = makePage();
    // Set explicitly before the read. The written value was 0, so finding true afterwards shows
    // that a missing attribute leaves the field as it was instead of resetting it.
    third->setScrollY(true);
    read(*third, String::fromUtf8(xml), false);
    EXPECT_TRUE(third->scrollY());
    EXPECT_EQ(third->script(), String("window.title = 1;"));
    // Read without a script, the page has none.
    read(*third, write(*copy), false);
    EXPECT_TRUE(third->script().empty());
}

TEST_F(WorkPageTest, ALazyPageSavesItsKeptLayoutUnchangedAndReadsItWhenShown)
{
    WorkPage* page = makePage();
    addView(*page, 120, 90, "Fuel");
    String text = write(*page);
    // An element this page does not know travels along.
    const std::size_t close = text.rfind(L"</workpage>");
    ASSERT_NE(close, String::npos);
    text.insert(close, L"<future a=\"1\"/>");
    WorkPage* lazy = makePage();
    // The page has to be hidden before the later Show can be a change, and that change is what
    // makes it load. Show on a window that is already shown does nothing in wx.
    lazy->Hide();
    read(*lazy, text, true);
    EXPECT_FALSE(lazy->isLoaded());
    EXPECT_TRUE(lazy->windows().empty());
    // The titles are taken from the kept layout, without making windows. That allows a caller to
    // name a page's windows while it is still unloaded.
    EXPECT_EQ(lazy->listWindowTitles(), (std::vector<String>{String("Fuel")}));
    // An unloaded page writes back the layout it was given and does not build one from its empty
    // window list. Without this, saving before the page was ever shown would lose the windows.
    EXPECT_NE(write(*lazy).find(L"<future a=\"1\"/>"), String::npos);
    lazy->Show();
    EXPECT_TRUE(lazy->isLoaded());
    EXPECT_EQ(lazy->windows().size(), 1u);
    // A page read at once lists no titles.
    EXPECT_TRUE(page->listWindowTitles().empty());
}

// A page whose first read fails after its windows were made.
class FailingOncePage : public WorkPage
{
public:
    using WorkPage::WorkPage;
    // True until the first load has failed. It is public so that it can be changed from outside,
    // and it does not affect saving.
    bool fail = true;

protected:
    void transferContent(korr::Archive& archive) override
    {
        // The base class goes first, so the windows already exist when the exception comes. This
        // is the hard case for the caller, which then has to take down a layout that is half in
        // place.
        WorkPage::transferContent(archive);
        if (archive.loading() && fail) {
            // Cleared before the throw, as nothing after the throw runs. The next load therefore
            // passes.
            fail = false;
            throw korr::Exception(String("cut short"));
        }
    }
};

TEST_F(WorkPageTest, AFailedReadLeavesNoWindowsAndIsTriedAgain)
{
    WorkPage* page = makePage();
    addView(*page, 120, 90, "one");
    addView(*page, 120, 90, "two");
    const String text = write(*page);
    auto* lazy = new FailingOncePage(frame, services);
    lazy->Hide();
    read(*lazy, text, true);
    // Showing the page starts the read that fails. The exception must not leave Show: the page has
    // to catch it, remove the windows made so far and keep the text for another try. The test goes
    // on only if that holds.
    lazy->Show();
    EXPECT_TRUE(lazy->windows().empty()) << "a failed read leaves no half layout";
    EXPECT_FALSE(lazy->isLoaded());
    // Saved meanwhile, the page writes what it was given.
    EXPECT_NE(write(*lazy).find(L"\"two\""), String::npos);
    // A second change from hidden to shown gives the second try. Two windows and not four show
    // that those of the failed try were removed.
    lazy->Hide();
    lazy->Show();
    EXPECT_TRUE(lazy->isLoaded());
    EXPECT_EQ(lazy->windows().size(), 2u) << "the retry reads the whole layout once";
}

TEST_F(WorkPageTest, BeyondTwelveHiddenPagesTheLongestHiddenUnloads)
{
    // Unloading needs both settings. They are on before the pages are hidden, since hiding is the
    // moment at which the page's list of hidden pages is checked.
    settings.values[String("lazy_tab_loading")] = korr::Variant(true);
    settings.values[String("allow_tab_unloading")] = korr::Variant(true);
    std::vector<WorkPage*> pages;
    for (int i = 0; i < 13; ++i) {
        WorkPage* page = makePage();
        addView(*page, 100, 80, "view");
        pages.push_back(page);
    }
    // An empty page is not listed.
    WorkPage* empty = makePage();
    empty->Hide();
    for (int i = 0; i < 12; ++i)
        pages[i]->Hide();
    // Twelve listed pages are still within the limit, so the first one keeps its windows.
    EXPECT_EQ(WorkPage::hiddenPages().size(), 12u);
    EXPECT_TRUE(pages[0]->isLoaded());
    // Taken now because the window is destroyed by the unloading. A plain rectangle can be
    // compared after the page has been loaded again; a pointer to the window could not be used.
    const DockRect before = pages[0]->windows().front()->rect();
    // This is the thirteenth hidden page. The one hidden first, pages[0], gives up its windows and
    // leaves the list, which brings the count back to twelve. Its layout is kept as with a lazy
    // read, so the title can still be listed and Show brings the window back at its old place.
    pages[12]->Hide();
    EXPECT_FALSE(pages[0]->isLoaded()) << "the page hidden longest ago unloads";
    EXPECT_TRUE(pages[0]->windows().empty());
    EXPECT_TRUE(pages[1]->isLoaded());
    EXPECT_EQ(WorkPage::hiddenPages().size(), 12u);
    EXPECT_EQ(pages[0]->listWindowTitles(), (std::vector<String>{String("view")}));
    pages[0]->Show();
    EXPECT_TRUE(pages[0]->isLoaded());
    ASSERT_EQ(pages[0]->windows().size(), 1u);
    EXPECT_EQ(pages[0]->windows().front()->rect(), before);

    // Lazy loading off: nothing unloads.
    settings.values[String("lazy_tab_loading")] = korr::Variant(false);
    WorkPage* more = makePage();
    addView(*more, 100, 80);
    pages[0]->Hide();
    more->Hide();
    for (WorkPage* page : pages)
        EXPECT_TRUE(page->isLoaded());
}

TEST_F(WorkPageTest, CopiedWindowsPasteAtTheirRectanglesSelectedAlone)
{
    WorkPage* page = makePage();
    DockedWindow* a = addView(*page, 100, 80, "a");
    DockedWindow* b = addView(*page, 100, 80, "b");
    addView(*page, 60, 60, "c");
    select(*page, {a, b});
    // Only the selected windows go into the text, so c is left out. Copying leaves the windows on
    // the page, and their rectangles can be compared further down.
    const String text = page->selectionText();
    EXPECT_NE(text.find(L"<components"), String::npos);

    // The target already has a selected window. That shows that pasting adds to what is there,
    // appends the new windows in order, and moves the selection to them.
    WorkPage* target = makePage();
    DockedWindow* there = addView(*target, 50, 50, "there");
    select(*target, {there});
    String error;
    ASSERT_TRUE(target->pasteText(text, &error)) << error.toUtf8();
    ASSERT_EQ(target->windows().size(), 3u);
    // Pasted windows keep the rectangles from the text. The search for a free place, which
    // addWindow does, must not run for them, or the layout of the copied windows to each other
    // would be lost.
    EXPECT_EQ(target->windows()[1]->rect(), a->rect());
    EXPECT_EQ(target->windows()[2]->rect(), b->rect());
    EXPECT_FALSE(there->isSelected());
    EXPECT_TRUE(target->windows()[1]->isSelected());
    EXPECT_TRUE(target->windows()[2]->isSelected());
    // Twice: two copies of each.
    ASSERT_TRUE(target->pasteText(text));
    EXPECT_EQ(target->windows().size(), 5u);
    EXPECT_EQ(target->windows()[3]->rect(), a->rect());

    // Text of another program: an error, nothing added.
    for (const char* foreign : {"hello", "<other/>", "<components><component class="})
        EXPECT_FALSE(target->pasteText(String(foreign), &error)) << foreign;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(target->windows().size(), 5u);
}

TEST_F(WorkPageTest, SelectionChangesInOneTurnUpdateThePropertiesOnce)
{
    WorkPage* page = makePage();
    DockedWindow* a = addView(*page, 100, 80, "a");
    DockedWindow* b = addView(*page, 100, 80, "b");
    DockedWindow* c = addView(*page, 100, 80, "c");
    ASSERT_NE(page->propertyModel(), nullptr);
    // Adding the windows may have posted updates of its own. They are run first, so that the count
    // below starts from a settled state.
    wxTheApp->ProcessPendingEvents();
    const int before = page->propertyUpdateCount();
    // Each selection change only asks for an update that runs later, so the count stays the same
    // until the posted events are handled. Two changes then cost one update, and it sees the last
    // selection, which is b alone.
    select(*page, {a, b, c});
    select(*page, {b});
    EXPECT_EQ(page->propertyUpdateCount(), before);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(page->propertyUpdateCount(), before + 1);
    auto* view = dynamic_cast<AppView*>(b->tabs().entries().front()->window());
    EXPECT_EQ(page->selectionProvider(), static_cast<korr::IPropertyProvider*>(view));
    EXPECT_TRUE(page->hasProperties());
}

TEST_F(WorkPageTest, LookupsByIdIgnoreCaseAndByTitleCompareExactly)
{
    WorkPage* page = makePage();
    DockedWindow* docked = addView(*page, 100, 80, "Boost Map");
    auto* view = dynamic_cast<AppView*>(docked->tabs().entries().front()->window());
    ASSERT_NE(view, nullptr);
    // Mixed case on purpose: the lookup by id below uses capitals throughout and still has to find
    // the view. Titles are shown to users and compared as they stand, so the same words in small
    // letters find nothing.
    view->setScriptId("boostGrid");
    EXPECT_EQ(page->findViewByID(String("BOOSTGRID")), view);
    EXPECT_EQ(page->findViewByTitle(String("Boost Map")), view);
    EXPECT_EQ(page->findViewByTitle(String("boost map")), nullptr);
    EXPECT_EQ(page->findViewByID(String("other")), nullptr);
    // Both ways back to the page are checked, from the view's window and from the docked window
    // around it.
    EXPECT_EQ(WorkPage::fromWindow(docked->tabs().entries().front()->window()), page);
    EXPECT_EQ(WorkPage::fromComponent(docked), page);
}

} // namespace workpagetest

namespace workpagetest {

// A button view as the dashboard controls will register it.
class TestButton : public txcore::testing::TestView, public ILabelledView, public ICommandView
{
public:
    using TestView::TestView;
    // The setters only record what they are given. A test can then tell by which of the two ways a
    // button was filled: label for a caption, command for a command id.
    void setViewLabel(const String& text) override { label = text; }
    void setViewCommand(const std::string& text) override { command = text; }
    String label;
    std::string command;
};

// Both functions put an underscore for a character that cannot stand at its place in a name;
// toScriptId also makes the letters small. In "1st gear" the leading digit and the space are
// replaced, giving "_st_gear". The first character is judged more strictly than the rest: the dash
// in "$a-1.b" stays, the one in "-x" does not. Two different texts can therefore give the same id.
TEST(ViewKindsTest, ScriptIdsReplaceWhatIsNoNameCharacter)
{
    EXPECT_EQ(Views::makeScriptId(String("1st gear")), "_st_gear");
    EXPECT_EQ(Views::makeScriptId(String("my box")), "my_box");
    EXPECT_EQ(Views::makeScriptId(String("Start Pump 1")), "Start_Pump_1");
    EXPECT_EQ(Views::toScriptId(String("Start Pump 1")), "start_pump_1");
    EXPECT_EQ(Views::toScriptId(String("1st $Gear")), "_st_$gear");
    EXPECT_EQ(Views::makeScriptId(String("$a-1.b")), "$a-1.b");
    EXPECT_EQ(Views::makeScriptId(String("-x")), "_x");
}

// A host whose command table holds one command.
class CommandHost : public txcore::testing::FakeHost
{
public:
    // The label carries a mnemonic mark and, after the tab, a shortcut. Views::commandLabel has to
    // drop both, so that a button reads "Connect".
    CommandHost() { connect.setLabel(String("&Connect\tCtrl+K")); }
    // Answers null for ids other than the one it knows. The pointer it returns is to a member and
    // is valid as long as the host.
    gw::Action* commandByHelpId(std::string_view id) override
    {
        return id == "actions/connect" ? &connect : nullptr;
    }
    gw::Action connect;
};

// The prefix decides where a label comes from: ids beginning with "wizard/" are looked up among
// the host's wizard names, the others in its command table. An unknown id and a missing host both
// give an empty label and no error, so callers have to check for empty.
TEST(ViewKindsTest, CommandLabelsComeFromTheWizardsAndTheCommandTable)
{
    CommandHost host;
    EXPECT_EQ(Views::commandLabel("actions/connect", &host), String("Connect"));
    EXPECT_TRUE(Views::commandLabel("actions/unknown", &host).empty());
    EXPECT_TRUE(Views::commandLabel("actions/connect", nullptr).empty());
    // No one names wizards: every wizard is unknown.
    EXPECT_TRUE(Views::commandLabel("wizard/Setup", &host).empty());
    host.wizardNames["Setup"] = String("Set up the unit");
    EXPECT_EQ(Views::commandLabel("wizard/Setup", &host), String("Set up the unit"));
    EXPECT_TRUE(Views::commandLabel("wizard/Other", &host).empty());
}

TEST_F(WorkPageTest, TheAddButtonDialogChoosesLabelOrCommand)
{
    AddButtonDialog dialog(frame, {"zeta", "Alpha", "beta"}, {"actions/connect", "actions/undo"});
    gw::ComboBox* combo = dialog.commandCombo();
    // The two lists become one: the wizards first, in sorted order and with "wizard/" put in
    // front, then the commands. So three wizards and two commands give five entries, with the
    // first command at index 3.
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(0), String("wizard/Alpha"));
    EXPECT_EQ(combo->itemText(1), String("wizard/beta"));
    EXPECT_EQ(combo->itemText(2), String("wizard/zeta"));
    EXPECT_EQ(combo->itemText(3), String("actions/connect"));
    EXPECT_TRUE(dialog.labelChosen());
    // The dialog opens with Label chosen and OK on, although the label is still empty. The check
    // for an empty text starts only with the first change, as the cleared label further down
    // shows.
    EXPECT_TRUE(dialog.okEnabled()) << "OK starts on";
    dialog.commandRadio()->SetValue(true);
    // A wx radio button set by code sends no event, so the test asks for the update itself.
    dialog.updateOkButton();
    EXPECT_FALSE(dialog.okEnabled()) << "Action with an empty command";
    // Setting the text of a wx text control does send a text event, as typing would. The dialog
    // reacts by switching the choice back to Label, and the user need not click the radio button
    // first.
    dialog.labelEdit()->SetValue("Go");
    EXPECT_TRUE(dialog.labelChosen()) << "typing a label chooses Label";
    EXPECT_TRUE(dialog.okEnabled());
    dialog.labelEdit()->SetValue("");
    EXPECT_FALSE(dialog.okEnabled());
    // Giving the combo box a text chooses the command side in the same way, even though the label
    // was the side in use just before.
    combo->setText(String("actions/undo"));
    EXPECT_TRUE(dialog.commandChosen());
    EXPECT_TRUE(dialog.okEnabled());
    EXPECT_EQ(dialog.command(), String("actions/undo"));
    // A command typed into the field, not chosen from the list, counts too.
    dialog.labelEdit()->SetValue("Go");
    ASSERT_TRUE(dialog.labelChosen());
    ASSERT_NE(combo->GetTextCtrl(), nullptr);
    // The text goes straight into the combo box's inner edit field, past its own setText, as typed
    // input does. Label is chosen first, so that the switch to the command side can be seen.
    combo->GetTextCtrl()->SetValue("actions/connect");
    EXPECT_TRUE(dialog.commandChosen());
    EXPECT_TRUE(dialog.okEnabled());
    EXPECT_EQ(dialog.command(), String("actions/connect"));
}

TEST_F(WorkPageTest, AddButtonMakesALabelOrCommandButtonOnThePage)
{
    WorkPage* page = makePage();
    String why;
    // No button view registered: nothing, and why.
    {
        // The scope replaces the modal loop until the end of its block: the function is called
        // with the dialog and its result is taken as the button pressed. Without it the test would
        // stand waiting for a user.
        const gw::ModalRunnerHook::Scope ok([](wxDialog&) { return int(wxID_OK); });
        EXPECT_FALSE(page->addButton({}, {}, &why));
        EXPECT_FALSE(why.empty());
    }
    // The part above needs this kind to be still unknown, so the registration cannot move up to
    // the start of the test.
    korr::ViewRegistry::instance().registerView<TestButton>(String("ButtonView"));
    // OK at once: a button captioned "Button", no script id.
    {
        const gw::ModalRunnerHook::Scope ok([](wxDialog&) { return int(wxID_OK); });
        // OK with an untouched dialog means an empty label. The button then gets a fixed caption,
        // and no script id is made from it, as many such buttons would share one id.
        EXPECT_TRUE(page->addButton({}, {}));
    }
    ASSERT_EQ(page->windows().size(), 1u);
    auto* first = dynamic_cast<TestButton*>(
        static_cast<DockedWindow*>(page->windows()[0])->tabs().entries().front()->window());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title(), String("Button"));
    EXPECT_TRUE(first->scriptId().empty());
    // A command.
    {
        const gw::ModalRunnerHook::Scope command([](wxDialog& d) {
            static_cast<AddButtonDialog&>(d).commandCombo()->setText(String("wizard/Setup"));
            return int(wxID_OK);
        });
        // The button's title comes from the host's name for the wizard, so the name has to be
        // there before addButton runs.
        host.wizardNames["Setup"] = String("Setup");
        EXPECT_TRUE(page->addButton({"Setup"}, {}));
    }
    ASSERT_EQ(page->windows().size(), 2u);
    auto* second = dynamic_cast<TestButton*>(
        static_cast<DockedWindow*>(page->windows()[1])->tabs().entries().front()->window());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->command, "wizard/Setup");
    EXPECT_EQ(second->title(), String("Setup"));
    // The script id is a fixed prefix followed by the name. Label and wizard id are both "Setup"
    // here, so this check does not tell the two apart.
    EXPECT_EQ(second->scriptId(), "button_Setup");
    // Run from the page's Add View entries: the dialog offers the host's
    // commands.
    {
        // This time the commands are not passed by the caller; runAddView takes them from the
        // host. The offered list is exactly these two, even though the host still names the wizard
        // "Setup": naming a wizard does not offer it.
        host.commands = {"actions/connect", "actions/undo"};
        std::vector<String> offered;
        const gw::ModalRunnerHook::Scope command([&offered](wxDialog& d) {
            gw::ComboBox* combo = static_cast<AddButtonDialog&>(d).commandCombo();
            for (int i = 0; i < combo->count(); ++i)
                offered.push_back(combo->itemText(i));
            combo->setText(String("actions/undo"));
            return int(wxID_OK);
        });
        EXPECT_TRUE(runAddView(*page, "addButton"));
        EXPECT_EQ(offered,
                  (std::vector<String>{String("actions/connect"), String("actions/undo")}));
    }
    ASSERT_EQ(page->windows().size(), 3u);
    auto* third = dynamic_cast<TestButton*>(
        static_cast<DockedWindow*>(page->windows()[2])->tabs().entries().front()->window());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->command, "actions/undo");
    // Cancel, and a locked page, add nothing.
    {
        const gw::ModalRunnerHook::Scope cancel([](wxDialog&) { return int(wxID_CANCEL); });
        EXPECT_FALSE(page->addButton({}, {}));
    }
    page->setLocked(true);
    // Counts how often a dialog is opened. Zero shows that the lock is checked before the user is
    // asked, and not only when the button is to be added.
    int asked = 0;
    {
        const gw::ModalRunnerHook::Scope count([&](wxDialog&) {
            ++asked;
            return int(wxID_OK);
        });
        EXPECT_FALSE(page->addButton({}, {}));
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(page->windows().size(), 3u);
}

} // namespace workpagetest

namespace workpagetest {

// The properties panel beside a work page.
TEST_F(WorkPageTest, ThePropertiesPanelShowsFollowsAndForgetsItsProvider)
{
    // With the windows' chrome a closed window takes its view with it.
    installDockedWindowChrome(services.dockHooks);
    // Made after the chrome was installed, as the page is given the services, and the hooks in
    // them, when it is constructed.
    WorkPage* page = makePage();
    DockedWindow* docked = addView(*page, 200, 120, "Boost");
    auto* view = dynamic_cast<AppView*>(docked->tabs().entries().front()->window());
    ASSERT_NE(view, nullptr);
    auto* panel = PropertiesPanel::obtain(frame);
    panel->SetSize(wxSize(280, 400));
    EXPECT_EQ(PropertiesPanel::obtain(frame), panel) << "one panel";
    int shown = 0;
    // Counts the announcements that a provider is shown. The second argument of showProvider
    // forces a new build: without it, a provider that is already shown is left alone and nothing
    // is announced.
    PropertiesPanel::propertiesShown().connect(panel, [&] { ++shown; });
    panel->showProvider(view, false);
    EXPECT_EQ(panel->provider(), static_cast<korr::IPropertyProvider*>(view));
    EXPECT_EQ(shown, 1);
    panel->showProvider(view, false);
    EXPECT_EQ(shown, 1) << "the same provider without force: nothing";
    panel->showProvider(view, true);
    EXPECT_EQ(shown, 2);
    ASSERT_NE(panel->form()->model(), nullptr);

    // A property change of a view on the page marks the workspace; one of a
    // view outside it does not.
    int marks = host.layoutModifiedCount;
    // Emitted by hand in place of a real edit; the panel listens to the form's model. It marks the
    // layout only if the shown view lies on a page, which it does here.
    panel->form()->model()->propertyChangedSignal.emit(nullptr);
    EXPECT_GT(host.layoutModifiedCount, marks);
    auto* outside = new txcore::testing::TestView(frame);
    panel->showProvider(outside, false);
    marks = host.layoutModifiedCount;
    // The model is asked for again, since the form now shows another provider. The counter was
    // read after showProvider, so only the property change itself is measured.
    panel->form()->model()->propertyChangedSignal.emit(nullptr);
    EXPECT_EQ(host.layoutModifiedCount, marks);

    // Focus changes: into the panel, nothing; two outside, one update.
    panel->onFocusChanged(nullptr, panel->form());
    EXPECT_FALSE(panel->updatePending());
    panel->onFocusChanged(nullptr, docked->tabs().entries().front()->window());
    EXPECT_TRUE(panel->updatePending());
    // A second change while an update is pending does not post another. The flag is cleared once
    // the events have run.
    panel->onFocusChanged(nullptr, page);
    EXPECT_TRUE(panel->updatePending());
    korr::testing::pumpEvents();
    EXPECT_FALSE(panel->updatePending());

    // A shown view that dies leaves the panel empty.
    panel->showProvider(view, false);
    // The weak reference becomes null when the window is destroyed. It is needed because the
    // view's raw pointer must not be used to find out whether the view still exists.
    const wxWeakRef<wxWindow> viewWindow(docked->tabs().entries().front()->window());
    select(*page, {docked});
    page->closeSelection();
    EXPECT_TRUE(page->windows().empty());
    // Closing removes the window from the page at once, but the view itself is destroyed later.
    // Idle processing is therefore run on each round until the weak reference is empty. Only then
    // does the provider have to be null: the panel holds a plain pointer to it and must drop it
    // when the view goes.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !viewWindow.get();
    });
    EXPECT_EQ(viewWindow.get(), nullptr);
    EXPECT_EQ(panel->provider(), nullptr);
    outside->Destroy();
}

} // namespace workpagetest

namespace workpagetest {

// The labelled controls as their view libraries will register them.
class TestCheckBox : public TestButton
{
public:
    using TestButton::TestButton;
};
class TestComboBox : public txcore::testing::TestView
{
public:
    using TestView::TestView;
    // The base class is told first. Calls without a tab are passed on but not recorded, so
    // heardTabs holds only real tabs, in the order heard and with repeats.
    void setDockedWindow(DockedWindow* window, DockedWindowInfo* tab) override
    {
        TestView::setDockedWindow(window, tab);
        if (tab)
            heardTabs.push_back(tab);
    }
    std::vector<DockedWindowInfo*> heardTabs;
};

// Gives the labels as they were set, with their mnemonic marks, so the expected lists have to
// contain the ampersands too.
std::vector<String> menuLabels(wxMenu& menu)
{
    std::vector<String> out;
    for (wxMenuItem* item : menu.GetMenuItems())
        out.emplace_back(item->GetItemLabel());
    return out;
}

// Looks only at the top level of the menu and compares the raw label, mnemonic mark included. Null
// means that no entry has the label or that the entry is not a gw::MenuItem; callers that use the
// result directly rely on the entry being there.
gw::MenuItem* menuEntry(wxMenu& menu, const char* label)
{
    for (wxMenuItem* item : menu.GetMenuItems())
        if (item->GetItemLabel() == label)
            return dynamic_cast<gw::MenuItem*>(item);
    return nullptr;
}

// Answers a text prompt with the text (OK), or cancels it.
gw::ModalRunner answerPrompt(const char* text, int* asked = nullptr)
{
    // Text and counter are captured as pointers, so both have to live as long as the runner. The
    // counter goes up on cancelled prompts as well.
    return [text, asked](wxDialog& dialog) {
        if (asked)
            ++*asked;
        if (!text)
            return int(wxID_CANCEL);
        // The edit field may sit at any depth of the dialog, so the window tree is walked with a
        // list of windows still to visit. Each text edit found gets the text; a dialog with two
        // would have both filled.
        std::vector<wxWindow*> todo{&dialog};
        while (!todo.empty()) {
            wxWindow* w = todo.back();
            todo.pop_back();
            if (auto* edit = dynamic_cast<gw::TextEdit*>(w))
                edit->SetValue(text);
            for (wxWindow* child : w->GetChildren())
                todo.push_back(child);
        }
        return int(wxID_OK);
    };
}

TEST_F(WorkPageTest, TheAddViewMenusListTheirEntriesInOrderAndNothingWhenLocked)
{
    // The images have to exist before the menu is filled, as the entries get their icons at that
    // time. The names are compared further down.
    korr::testing::TestImages images;
    for (const char* icon : {"gauge-group.png", "ecu.png", "table-graph.png"})
        images.add(icon, 100, *wxRED);
    WorkPage* page = makePage();
    gw::MenuPopup menu;
    addAddViewMenuItems(*page, menu);
    const std::vector<String> expected = {"Aspect Selector",
                                          "Audit",
                                          "Bar Gauge...",
                                          "Button",
                                          "CAN Telemetry",
                                          "CAN Rx",
                                          "&Channel List",
                                          "&Check Box",
                                          "&Combo Box",
                                          "Dial",
                                          "Group",
                                          "Image",
                                          "Label",
                                          "&Log Map (Automapping)",
                                          "&Map",
                                          "Notes",
                                          "Number Edit",
                                          "Number Gauge...",
                                          "&Option Editor",
                                          "Option &Full List",
                                          "&Option Selection List",
                                          "Pinout View",
                                          "Radio Button",
                                          "Sensor Calibration",
                                          "Sequencer",
                                          "Scope...",
                                          "Signal Generator",
                                          "&Table",
                                          "Tacho...",
                                          "Toggle Button",
                                          "Unit Selector",
                                          "Unit Preference",
                                          "Wizard List",
                                          "Wizard"};
    EXPECT_EQ(menuLabels(menu), expected);
    struct Sub
    {
        const char* label;
        std::vector<String> entries;
    };
    for (const Sub& sub :
         {Sub{"&Log Map (Automapping)",
              {"Controller...", "Graph...", "Grid...", "Slice...", "Site Target...",
               "Target Graph...", "Target Grid...", "Target Slice..."}},
          Sub{"&Map", {"Graph...", "Grid...", "Slice...", "Site Target..."}},
          Sub{"&Table", {"Graph...", "Grid..."}}}) {
        // The entry must both exist and have a submenu; the check comes first because the next
        // line follows the pointer.
        gw::MenuItem* item = menuEntry(menu, sub.label);
        ASSERT_TRUE(item && item->GetSubMenu()) << sub.label;
        EXPECT_EQ(menuLabels(*item->GetSubMenu()), sub.entries) << sub.label;
    }
    EXPECT_EQ(menuEntry(menu, "Group")->icon().name(), String("gauge-group.png"));
    EXPECT_EQ(menuEntry(menu, "Pinout View")->icon().name(), String("ecu.png"));
    EXPECT_EQ(menuEntry(menu, "&Table")->icon().name(), String("table-graph.png"));
    // What cannot be made here is offered disabled; a registered kind is not.
    EXPECT_FALSE(menuEntry(menu, "Notes")->IsEnabled());
    EXPECT_FALSE(menuEntry(menu, "Bar Gauge...")->IsEnabled());
    EXPECT_TRUE(menuEntry(menu, "Group")->IsEnabled());

    gw::MenuPopup common;
    addAddCommonViewMenuItems(*page, common);
    EXPECT_EQ(menuLabels(common),
              (std::vector<String>{"Add &Channel List", "Add Option &Full List",
                                   "Add &Option Selection List", "Add Table Graph...",
                                   "Add Table Grid...", "Add Map Graph...", "Add Map Grid..."}));

    // Both fillers write into the same menu here, and it has to stay empty. On a locked page the
    // entries are left out altogether, unlike the disabled ones above.
    page->setLocked(true);
    gw::MenuPopup locked;
    addAddViewMenuItems(*page, locked);
    addAddCommonViewMenuItems(*page, locked);
    EXPECT_EQ(locked.GetMenuItemCount(), 0u);
}

TEST_F(WorkPageTest, ALockedPageRefusesEveryAddWithoutAsking)
{
    WorkPage* page = makePage();
    page->setLocked(true);
    int asked = 0;
    const gw::ModalRunnerHook::Scope count(answerPrompt("x", &asked));
    // Goes through the list of operations itself, so a newly added operation is covered without a
    // change here. Each has to check the lock before it opens a dialog or a picker.
    for (std::string_view operation : addViewOperations())
        EXPECT_FALSE(runAddView(*page, operation)) << operation;
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(page->windows().empty());
    // An operation name that is not known is refused with false and does not throw.
    EXPECT_FALSE(runAddView(*page, "addNothing"));
}

// Whether the page builds the windows' chrome or not, a view a command adds
// hears of the tab it was put in, and its tab's title and id are the view's.
TEST_F(WorkPageTest, AViewAddedByACommandHearsOfItsTab)
{
    korr::ViewRegistry::instance().registerView<TestComboBox>(String("ComboBoxView"));
    // The order matters: installing the chrome changes the fixture's services for the rest of the
    // test, so the round without it has to come first.
    for (const bool chrome : {false, true}) {
        SCOPED_TRACE(chrome);
        if (chrome)
            installDockedWindowChrome(services.dockHooks);
        WorkPage* page = makePage();
        {
            const gw::ModalRunnerHook::Scope prompt(answerPrompt("gear"));
            ASSERT_TRUE(runAddView(*page, "addComboBox"));
        }
        ASSERT_EQ(page->windows().size(), 1u);
        auto* docked = static_cast<DockedWindow*>(page->windows()[0]);
        DockedWindowInfo* tab = docked->tabs().activeTab();
        auto* combo = dynamic_cast<TestComboBox*>(tab->window());
        ASSERT_NE(combo, nullptr);
        ASSERT_FALSE(combo->heardTabs.empty());
        // The view may hear of its tab more than once, but it must be the tab it ends up in each
        // time. A view told of a tab that was later replaced would keep a stale pointer.
        for (DockedWindowInfo* heard : combo->heardTabs)
            EXPECT_EQ(heard, tab);
        EXPECT_EQ(tab->title, String("gear"));
        // The script id is given to the view, and the tab has to take it over; the two must not
        // drift apart.
        EXPECT_EQ(tab->id, combo->scriptId());
        page->Destroy();
        wxTheApp->ProcessIdle();
    }
}

TEST_F(WorkPageTest, LabelledControlsAskForTheirLabelAndAreAdopted)
{
    korr::ViewRegistry::instance().registerView<TestCheckBox>(String("CheckBoxView"));
    korr::ViewRegistry::instance().registerView<TestComboBox>(String("ComboBoxView"));
    settings.values[String("font/default_show_border")] = korr::Variant(false);
    WorkPage* page = makePage();
    EXPECT_TRUE(isAddViewAvailable("addCheckBox", *pickers));
    // Cancel, or an empty label: no check box.
    for (const char* answer : {static_cast<const char*>(nullptr), ""}) {
        const gw::ModalRunnerHook::Scope prompt(answerPrompt(answer));
        EXPECT_FALSE(runAddView(*page, "addCheckBox"));
    }
    EXPECT_TRUE(page->windows().empty());
    {
        const gw::ModalRunnerHook::Scope prompt(answerPrompt("1st gear"));
        EXPECT_TRUE(runAddView(*page, "addCheckBox"));
    }
    ASSERT_EQ(page->windows().size(), 1u);
    auto* docked = static_cast<DockedWindow*>(page->windows()[0]);
    auto* box = dynamic_cast<TestCheckBox*>(docked->tabs().entries().front()->window());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->label, String("1st gear"));
    // The id is "checkbox_" followed by the script form of the label, "_st_gear". The two
    // underscores come from the prefix and from the digit that was replaced.
    EXPECT_EQ(box->scriptId(), "checkbox__st_gear");
    EXPECT_FALSE(docked->showBorder()) << "adopted: the page's border default";
    {
        const gw::ModalRunnerHook::Scope prompt(answerPrompt("my box"));
        EXPECT_TRUE(runAddView(*page, "addComboBox"));
    }
    ASSERT_EQ(page->windows().size(), 2u);
    auto* combo = dynamic_cast<TestComboBox*>(
        static_cast<DockedWindow*>(page->windows()[1])->tabs().entries().front()->window());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->title(), String("my box"));
    EXPECT_EQ(combo->scriptId(), "cbox_my_box");
    // Only x is compared: the second window goes to the right of the first and not over it.
    EXPECT_NE(page->windows()[1]->rect().x, page->windows()[0]->rect().x)
        << "placed beside the first";
}

TEST_F(WorkPageTest, ANewWindowHoldsItsViewsBestSizeInsideItsTitleBarAndBorder)
{
    // A one-line view (a label, an edit): the window sized from the view
    // gives the view its best size below the title bar, with and without
    // the page's title bars and borders.
    struct Case
    {
        bool titles;
        bool borders;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, false}}) {
        settings.values[String("font/default_show_title")] = korr::Variant(c.titles);
        settings.values[String("font/default_show_border")] = korr::Variant(c.borders);
        WorkPage* page = makePage(wxSize(600, 400));
        auto* view = new txcore::testing::TestView(page);
        // Sets the size the view asks for. The height of 24 is so small that a window sized
        // without regard to its title bar would leave almost nothing of the view.
        view->SetInitialSize(wxSize(150, 24));
        auto* docked = new DockedWindow(view, String("Label"), gw::Icon());
        ASSERT_EQ(Views::adoptOnPage(page, docked), docked);
        // Lets calls put off during the adoption run, so the rectangle read next is the settled
        // one.
        korr::testing::runPendingCalls(1);
        const DockRect outer = docked->rect();
        const DockRect chrome = docked->decorationSize();
        const std::string what = std::string(c.titles ? "titles" : "no titles") +
                                 (c.borders ? ", borders" : ", no borders");
        // What is left of the window after its own frame and title bar has to hold the view. The
        // chrome is taken from the window, so one check serves the three combinations: with no
        // title bar and no border little or nothing is subtracted.
        EXPECT_GE(outer.width - chrome.width, 150) << what;
        EXPECT_GE(outer.height - chrome.height, 24) << what;
        if (docked->showTitleBar())
            EXPECT_GT(outer.height, 24 + 10) << what << ": a title bar above the view";
        // Each round reads its defaults when its page is made, so the old page goes before the
        // next one is built.
        page->Destroy();
        korr::testing::runPendingCalls(1);
    }
}

TEST_F(WorkPageTest, AnAttachedWindowKeepsItsBorderAndWhatCannotBeMadeSaysWhy)
{
    settings.values[String("font/default_show_border")] = korr::Variant(false);
    WorkPage* page = makePage();
    // The two ways of putting a window on a page differ in the border: attachToPage leaves the
    // window's own setting, adoptOnPage applies the page's default, which is off here. Both look
    // for a free place and return the window they were given.
    auto* attached =
        new DockedWindow(new txcore::testing::TestView(page), String("Map"), gw::Icon());
    EXPECT_EQ(Views::attachToPage(page, attached), attached);
    EXPECT_TRUE(attached->showBorder());
    auto* adopted =
        new DockedWindow(new txcore::testing::TestView(page), String("Bar"), gw::Icon());
    EXPECT_EQ(Views::adoptOnPage(page, adopted), adopted);
    EXPECT_FALSE(adopted->showBorder());
    // Two windows side by side share y, and two below each other share x. Only if both are equal
    // do they lie on the same spot.
    EXPECT_FALSE(attached->rect().x == adopted->rect().x && attached->rect().y == adopted->rect().y)
        << "each placed at a free rectangle";

    // An unregistered kind: true, nothing made, a reason; a view whose
    // content cannot be chosen yet: false, a reason.
    String why;
    EXPECT_FALSE(isAddViewAvailable("addNotes", *pickers));
    // True here does not mean that a window was added. Callers have to look at the reason, or at
    // the page, to learn whether one was made.
    EXPECT_TRUE(runAddView(*page, "addNotes", &why));
    EXPECT_FALSE(why.empty());
    // Cleared so that the next check cannot pass on the reason left from the call before.
    why.clear();
    EXPECT_FALSE(runAddView(*page, "addBarGauge", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(page->windows().size(), 2u);
    // Given no page the window goes.
    const korr::GuardedPtr<DockComponent> orphan(
        new DockedWindow(new txcore::testing::TestView(frame), String("x"), gw::Icon()));
    EXPECT_EQ(Views::attachToPage(nullptr, orphan.get()), nullptr);
    EXPECT_FALSE(orphan);
}

} // namespace workpagetest

namespace workpagetest {

// A wizard view as the user wizards will register it.
class TestWizardView : public txcore::testing::TestView, public IWizardView
{
public:
    using TestView::TestView;
    void setWizard(const std::string& id) override { wizard = id; }
    std::string wizard;
};

TEST_F(WorkPageTest, TheWizardChooserAnswersTheChosenWizardAndKeepsItsGeometryOnOk)
{
    const String key(Views::kSelectWizardGeometryKey);
    int shown = 0;
    {
        // Without a wizard tree the chooser must answer with an empty id and not open at all. The
        // counter shows that, since this runner would have answered OK.
        const gw::ModalRunnerHook::Scope count([&](wxDialog&) {
            ++shown;
            return int(wxID_OK);
        });
        EXPECT_TRUE(Views::selectWizard(frame, *pickers).empty())
            << "no wizards: nothing to choose";
        EXPECT_FALSE(isAddViewAvailable("addWizardView", *pickers));
    }
    EXPECT_EQ(shown, 0);

    // Row 0 stands for a folder and row 1 for a wizard. What tells them apart is the function
    // below, which gives an empty id for row 0.
    auto model = korr::makeRC<korr::StandardItemModel>();
    model->append(korr::makeRC<korr::StandardModelItem>(String("Engine"), 7));
    model->append(korr::makeRC<korr::StandardModelItem>(String("Setup"), 7));
    // Filled only now, after the check with no wizards. The function refers to the local model, so
    // it is good for as long as this test's body runs.
    pickers->wizardTree = [&] {
        return Views::WizardTree{model.get(), [](const korr::ModelIndex& row) {
                                     return row.row() == 1 ? std::string("setup") : std::string();
                                 }};
    };

    // The picker: OK only with a selection; activating a row accepts.
    {
        gw::ModelPickerDialog dialog(frame, String("Pick"));
        dialog.grid()->setModel(model.get());
        EXPECT_EQ(dialog.GetTitle(), wxString(gw::appName()));
        EXPECT_FALSE(dialog.okButton()->IsEnabled());
        // Selecting a row by code turns OK on, and activating one, as a double click does, signals
        // acceptance without going through the button.
        dialog.grid()->setRootSelection(korr::ModelSelection(model->index(1, 0)));
        EXPECT_TRUE(dialog.okButton()->IsEnabled());
        int accepted = 0;
        dialog.accepted.connect([&] { ++accepted; });
        dialog.grid()->activated.emit(model->index(1, 0));
        EXPECT_EQ(accepted, 1);
    }

    // Choosing a row: the wizard's id, a folder's none; the geometry is
    // stored on OK only.
    const auto choose = [&](int row, int answer) {
        // The scope is returned to the caller's block and stays in force until that block ends.
        // Row and answer are therefore captured by value, as the parameters are gone by the time a
        // dialog is opened.
        return gw::ModalRunnerHook::Scope([row, answer, &model](wxDialog& d) {
            auto& picker = static_cast<gw::ModelPickerDialog&>(d);
            EXPECT_EQ(picker.promptLabel()->GetLabel(), "Select Wizard");
            // A size of its own makes sure that there is a geometry worth storing when the dialog
            // is closed.
            picker.SetSize(wxSize(333, 444));
            picker.grid()->setRootSelection(korr::ModelSelection(model->index(row, 0)));
            return answer;
        });
    };
    {
        // Cancel is tried first, while nothing is stored yet; after any OK the missing key could
        // no longer show that Cancel stores nothing. The row chosen is the wizard, so the empty
        // answer comes from Cancel alone.
        const auto cancel = choose(1, wxID_CANCEL);
        EXPECT_TRUE(Views::selectWizard(frame, *pickers).empty());
    }
    EXPECT_EQ(settings.values.count(key), 0u) << "Cancel stores nothing";
    {
        // OK on a folder gives no wizard but still stores the geometry, since storing depends on
        // the button and not on the row. An empty answer can thus mean Cancel, a folder or no
        // wizards, and callers treat these alike.
        const auto folder = choose(0, wxID_OK);
        EXPECT_TRUE(Views::selectWizard(frame, *pickers).empty());
    }
    EXPECT_EQ(settings.values.count(key), 1u);
    {
        const auto wizard = choose(1, wxID_OK);
        EXPECT_EQ(Views::selectWizard(frame, *pickers), "setup");
    }

    // On a page: a wizard view of the chosen wizard; nothing for a folder.
    korr::ViewRegistry::instance().registerView<TestWizardView>(String("WizardView"));
    WorkPage* page = makePage();
    EXPECT_TRUE(isAddViewAvailable("addWizardView", *pickers));
    {
        const auto folder = choose(0, wxID_OK);
        EXPECT_FALSE(runAddView(*page, "addWizardView"));
    }
    EXPECT_TRUE(page->windows().empty());
    {
        const auto wizard = choose(1, wxID_OK);
        EXPECT_TRUE(runAddView(*page, "addWizardView"));
    }
    ASSERT_EQ(page->windows().size(), 1u);
    auto* view = dynamic_cast<TestWizardView*>(
        static_cast<DockedWindow*>(page->windows()[0])->tabs().entries().front()->window());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->wizard, "setup");
}

} // namespace workpagetest

namespace workpagetest {

// A gauge as the gauges will register it: titled after its channel.
class TestGauge : public txcore::testing::TestView, public IGaugeView
{
public:
    using TestView::TestView;
    void setParameter(vellora::Parameter* p) override
    {
        // The parameter is used for the title, so it must not be null.
        parameter = p;
        setTitle(String("Gauge of ") + p->displayName());
    }
    vellora::Parameter* parameter = nullptr;
};

// One command can add several views. The picker gives a list of channels, and each channel gets
// its own gauge in its own window, in the order of the list. An empty list counts as a cancelled
// pick, so the command answers false and adds nothing.
TEST_F(WorkPageTest, PickedChannelsMakeOneAdoptedGaugeEachPlacedInTurn)
{
    korr::ViewRegistry::instance().registerView<TestGauge>(String("BarView"));
    settings.values[String("font/default_show_border")] = korr::Variant(false);
    WorkPage* page = makePage(wxSize(600, 400));
    vellora::Vdf vdf;
    std::vector<vellora::Parameter*> channels;
    for (const char* name : {"RPM", "MAP", "TPS"}) {
        channels.push_back(vdf.createParameter());
        channels.back()->setName(String(name));
    }
    bool cancel = true;
    // Reads the flag on each call, so the same picker can first cancel and then answer with the
    // three channels.
    pickers->channels = [&](IViewSession*, wxWindow*) {
        return cancel ? std::vector<vellora::Parameter*>() : channels;
    };
    EXPECT_TRUE(isAddViewAvailable("addBarGauge", *pickers));
    EXPECT_FALSE(runAddView(*page, "addBarGauge")) << "a cancelled pick";
    EXPECT_TRUE(page->windows().empty());
    cancel = false;
    EXPECT_TRUE(runAddView(*page, "addBarGauge"));
    const std::vector<DockComponent*> windows = page->windows();
    ASSERT_EQ(windows.size(), 3u);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        auto* docked = static_cast<DockedWindow*>(windows[i]);
        auto* gauge = dynamic_cast<TestGauge*>(docked->tabs().entries().front()->window());
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->parameter, channels[i]);
        // setParameter changes the view's title, and the docked window has to show that title and
        // not the one it had before the channel was known.
        EXPECT_EQ(docked->title(), String("Gauge of ") + channels[i]->displayName());
        EXPECT_FALSE(docked->showBorder()) << "adopted";
        for (std::size_t j = 0; j < i; ++j) {
            const DockRect a = windows[i]->rect();
            const DockRect b = windows[j]->rect();
            // Windows placed next to each other share one pixel, hence the minus one. A window
            // from x 0 with width 200 and its neighbour at x 199 are apart, because 199 >= 0 + 200
            // - 1. Being apart along one axis is enough. The inner loop runs to i, so each pair is
            // compared once.
            const bool apart = a.x >= b.x + b.width - 1 || b.x >= a.x + a.width - 1 ||
                               a.y >= b.y + b.height - 1 || b.y >= a.y + a.height - 1;
            EXPECT_TRUE(apart) << i << " over " << j;
        }
    }
}

} // namespace workpagetest

namespace workpagetest {

TEST_F(WorkPageTest, TheRegistryMakesTheOnePropertiesPanel)
{
    registerPropertiesPanel();
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    wxWindow* first = registry.makeView(String("PropertiesPanel"), frame);
    ASSERT_NE(dynamic_cast<PropertiesPanel*>(first), nullptr);
    EXPECT_EQ(PropertiesPanel::instance(), first);
    // The registry's maker returns the panel that exists and does not construct a second. Callers
    // must not assume that they got a new window or that they are its only user.
    EXPECT_EQ(registry.makeView(String("PropertiesPanel"), frame), first) << "one panel";
    EXPECT_EQ(registry.nameOf(first), String("PropertiesPanel"));
    // Asked for under another parent: the same panel, moved there.
    auto* other = new wxPanel(frame);
    EXPECT_EQ(registry.makeView(String("PropertiesPanel"), other), first);
    EXPECT_EQ(first->GetParent(), other);
    // The panel is shared beyond this test through PropertiesPanel::instance, so it is destroyed
    // here instead of being left to the frame.
    first->Destroy();
    wxTheApp->ProcessIdle();
}

} // namespace workpagetest

namespace workpagetest {

// The dialog's look once painting has settled (two equal renderings).
wxImage settledPicture(wxWindow* dialog)
{
    // Starts out invalid, so the first round can never count as settled and at least two
    // renderings are made.
    wxImage shot;
    korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        wxBitmap bitmap;
        gw::renderWindowToBitmap(dialog, bitmap, 24);
        const wxImage now = bitmap.ConvertToImage();
        // The sizes are compared before the pixels, because std::equal reads as many bytes from
        // the old image as the new one has. wxImage stores three bytes for each pixel, which gives
        // the length.
        const bool same =
            shot.IsOk() && now.GetSize() == shot.GetSize() &&
            std::equal(now.GetData(), now.GetData() + 3 * now.GetWidth() * now.GetHeight(),
                       shot.GetData());
        shot = now;
        return same;
    });
    return shot;
}

// Every shown control lies inside its parent and is at least as wide and as
// tall as its text needs.
void expectNothingClipped(wxWindow* window)
{
    // Walks the tree below the window. A hidden child is passed over together with its own
    // children, as nothing of it is seen.
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown())
            continue;
        const wxRect rect = child->GetRect();
        const wxSize room = window->GetClientSize();
        const std::string name = wxString(child->GetClassInfo()->GetClassName()).ToStdString() +
                                 " \"" + child->GetLabel().ToStdString() + "\"";
        EXPECT_GE(rect.x, 0) << name;
        EXPECT_GE(rect.y, 0) << name;
        // GetRight and GetBottom name the last pixel inside the rectangle, so they are held
        // against the size minus one. In a parent 100 wide, a child at x 10 with width 90 ends at
        // pixel 99 and just fits.
        EXPECT_LE(rect.GetRight(), room.x - 1) << name;
        EXPECT_LE(rect.GetBottom(), room.y - 1) << name;
        // Only a control with a label and no children is measured. The best size of a container is
        // about its children, which the recursion checks one by one.
        if (child->GetChildren().empty() && !child->GetLabel().empty()) {
            const wxSize best = child->GetBestSize();
            EXPECT_GE(rect.width, best.x) << name;
            EXPECT_GE(rect.height, best.y) << name;
        }
        expectNothingClipped(child);
    }
}

// The page's dialogs as the user sees them, both themes at 100 % and 150 %:
// the Add Button dialog with a label typed, the wizard chooser with a wizard
// chosen.
TEST_F(WorkPageTest, PicturesOfTheAddButtonDialogAndTheWizardChooser)
{
    // Shared by the four rounds, so it is made once and outside the loops. The choosers only show
    // it.
    auto model = korr::makeRC<korr::StandardItemModel>();
    model->setColumnTitles({String("Wizard")});
    for (const char* name : {"Engine", "Setup", "Idle tuning"})
        model->append(korr::makeRC<korr::StandardModelItem>(String(name), 7));
    // wxImage keeps the handlers it is given and owns them, so the PNG handler is added only if
    // there is none yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int scale : {100, 150})
        for (const bool dark : {false, true}) {
            const std::string look =
                std::string(dark ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            // Scale and theme have to be set before a dialog is made, as it lays itself out with
            // them. Both scopes end with the round, and the dialogs are destroyed before that.
            korr::testing::DisplayScale display(scale);
            korr::testing::ThemeScope theme(dark ? 1 : 0);

            auto* button =
                new AddButtonDialog(frame, {"Setup"}, {"actions/connect", "actions/disconnect"});
            button->labelEdit()->SetValue("Start Pump 1");
            // Shown without a modal loop, so the test goes on and can take the picture itself.
            button->Show();
            korr::testing::pumpEvents();
            const wxImage buttonShot = settledPicture(button);
            ASSERT_TRUE(buttonShot.IsOk());
            // Both rows and the buttons fit.
            EXPECT_GE(buttonShot.GetWidth(), 300 * scale / 100);
            expectNothingClipped(button);
            buttonShot.SaveFile(
                korr::testing::screenshotPath("add-button-dialog-" + look + ".png").string(),
                wxBITMAP_TYPE_PNG);
            button->Destroy();
            wxTheApp->ProcessIdle();

            auto* chooser = new gw::ModelPickerDialog(frame, String("Select Wizard"));
            chooser->SetSize(gw::scaleByDpi(chooser, 400, 500));
            chooser->grid()->setModel(model.get());
            chooser->grid()->setRootSelection(korr::ModelSelection(model->index(1, 0)));
            chooser->Show();
            korr::testing::pumpEvents();
            const wxImage chooserShot = settledPicture(chooser);
            ASSERT_TRUE(chooserShot.IsOk());
            EXPECT_TRUE(chooser->okButton()->IsEnabled());
            // The chooser was asked to be 400 wide before scaling. With an allowance of 40 pixels
            // the picture has to be at least 360 wide at 100 % and 560 at 150 %; a dialog that
            // ignored the scale would fail the second.
            EXPECT_GE(chooserShot.GetWidth(), 400 * scale / 100 - 40) << "scaled with the display";
            expectNothingClipped(chooser);
            chooserShot.SaveFile(
                korr::testing::screenshotPath("select-wizard-dialog-" + look + ".png").string(),
                wxBITMAP_TYPE_PNG);
            chooser->Destroy();
            wxTheApp->ProcessIdle();
        }
}

} // namespace workpagetest

namespace workpagetest {

// A view that shows some objects and has others worth logging.
class ChannelView : public txcore::testing::TestView
{
public:
    using TestView::TestView;
    void collectObjects(ViewObjectList& list) override
    {
        // Appends and does not clear, as the page hands one list to its views in turn. The
        // referenced objects are collected in the same way.
        list.insert(list.end(), shown.begin(), shown.end());
    }
    void collectReferencedObjects(ViewObjectList& list) override
    {
        list.insert(list.end(), logged.begin(), logged.end());
    }
    ViewObjectList shown;
    ViewObjectList logged;
};

TEST_F(WorkPageTest, ThePageListsTheChannelsOfItsViewsGroupsIncluded)
{
    // The parameters are compared by address only. vdf created them, and it is declared first so
    // that it outlives the list of pointers.
    vellora::Vdf vdf;
    std::vector<vellora::Parameter*> p;
    for (int i = 0; i < 5; ++i)
        p.push_back(vdf.createParameter());
    korr::ViewRegistry::instance().registerView<ChannelView>(String("ChannelView"));
    WorkPage* page = makePage(wxSize(600, 400));
    // Does the work of addView for a view of this test's own type, which is filled before it goes
    // on the page.
    auto add = [&](ViewObjectList shown, ViewObjectList logged) {
        auto* view = new ChannelView(page);
        view->shown = std::move(shown);
        view->logged = std::move(logged);
        auto* docked = new DockedWindow(view, String("v"), gw::Icon());
        const DockComponentPtr keep(docked);
        EXPECT_TRUE(page->addWindow(docked, 100, 80));
        return docked;
    };
    // p[1] is referenced by this view and again by the third one, to show whether the page removes
    // repeats.
    add({p[0]}, {p[1]});
    DockedWindow* b = add({p[2]}, {p[3]});
    DockedWindow* c = add({}, {p[4], p[1]});
    // A view that lists nothing, beside them.
    addView(*page, 100, 80);
    select(*page, {b, c});
    ASSERT_NE(page->groupSelection(), nullptr);
    // Four windows were on the page; two went into the group and the group itself was added, which
    // leaves three.
    ASSERT_EQ(page->windows().size(), 3u) << "b and c now in a group";

    // Every view's, the grouped ones included (in the page's order of its
    // views, which this does not fix).
    auto sorted = [](ViewObjectList list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    ViewObjectList shown;
    page->collectViewChannels(shown);
    EXPECT_EQ(sorted(shown), sorted({p[0], p[2]}));
    // The list is not empty to begin with. One entry held plus p[1], p[3], p[4] and p[1] again
    // make five: the page appends and keeps repeats, so a caller that needs each channel once has
    // to sort that out itself.
    ViewObjectList logged{p[0]};
    page->collectLogChannels(logged);
    ASSERT_EQ(logged.size(), 5u);
    EXPECT_EQ(logged.front(), p[0]) << "appended to what the list held";
    EXPECT_EQ(sorted(logged), sorted({p[0], p[1], p[3], p[4], p[1]}));

    // Read lazily and not shown yet: no views, no channels.
    const String text = write(*page);
    WorkPage* lazy = makePage();
    // The page was never hidden, yet a deferred read alone does not load it. Collecting must not
    // load it either: it simply finds no views.
    read(*lazy, text, true);
    ViewObjectList none;
    lazy->collectViewChannels(none);
    lazy->collectLogChannels(none);
    EXPECT_TRUE(none.empty());
}

// ---- context menus ---------------------------------------------------------------

namespace {

// The item of that label (mnemonics dropped) in the menu or its submenus.
wxMenuItem* findItem(wxMenu& menu, const char* label)
{
    // Searches depth first: an entry is compared before its submenu is entered, and the first
    // match wins. Separators have no label worth comparing. Null means that the label is nowhere
    // in the tree.
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (!item->IsSeparator() && item->GetItemLabelText() == wxString::FromUTF8(label))
            return item;
        if (wxMenu* sub = item->GetSubMenu())
            if (wxMenuItem* found = findItem(*sub, label))
                return found;
    }
    return nullptr;
}

void choose(wxMenuItem* item)
{
    // A null entry ends only this helper, with a failure on record; the calling test goes on.
    ASSERT_NE(item, nullptr);
    // Sends the event that a click would. For an entry with a check mark the event carries the
    // state after the click, so the opposite of the present one; -1 says that the entry cannot be
    // checked.
    item->GetMenu()->SendEvent(item->GetId(), item->IsCheckable() ? !item->IsChecked() : -1);
}

} // namespace

TEST_F(WorkPageTest, ThePageMenuFollowsTheLocks)
{
    struct Case
    {
        const char* name;
        bool pageLock;
        bool globalLock;
        const char* lockLabel;
        bool lockEnabled;
        bool addView;
    };
    // The global lock is shown with the page's own lock off. The entry then reads as unlocking but
    // is disabled, because the lock of the whole document cannot be lifted from one page.
    const Case cases[] = {
        {"unlocked", false, false, "Lock layout (this tab)", true, true},
        {"page locked", true, false, "Unlock layout (this tab)", true, false},
        {"global lock", false, true, "Unlock layout (this tab)", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.documentLocked = c.globalLock;
        WorkPage* page = makePage();
        page->setLocked(c.pageLock);
        gw::MenuPopup menu;
        page->showContextMenu(menu, MenuStyle::View, nullptr);
        wxMenuItem* lock = findItem(menu, c.lockLabel);
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->IsEnabled(), c.lockEnabled);
        EXPECT_EQ(findItem(menu, "Add View") != nullptr, c.addView);
        // There is one entry for stretching, and its label names what a click would do, so the
        // label to expect depends on the page's present state.
        EXPECT_NE(findItem(menu, page->isStretchable() ? "Disable stretchable layout"
                                                       : "Enable stretchable layout"),
                  nullptr);
        for (const char* always :
             {"Show Borders", "Show Titles", "Enable Scrolling X", "Enable Scrolling Y",
              "Edit Script...", "Layout", "Paste", "Add All Channels to PC Logging"})
            EXPECT_NE(findItem(menu, always), nullptr) << always;
        // Choosing the entry flips the page's own lock, so the result is the opposite of what the
        // case set up. A disabled entry is not tried, as the event would be sent regardless.
        if (c.lockEnabled) {
            choose(lock);
            EXPECT_EQ(page->isLocked(), !c.pageLock);
        }
        page->Destroy();
    }
    host.documentLocked = false;
}

// A right click on the page makes the place of the next window added, once;
// a click near the far edges (or a menu without a click) forgets it.
TEST_F(WorkPageTest, TheRightClickPointIsWhereTheNextWindowGoes)
{
    WorkPage* page = makePage();
    PlacedDockArea* placed = page->placedArea();
    wxWindow* host = placed->hostWindow();
    ASSERT_NE(host, nullptr);
    // The event carries screen coordinates, as a real context menu event does, so the point is
    // converted from the area's own. Without an event the page gets null, as when the menu is
    // asked for by other means than a click.
    const auto rightClick = [&](wxPoint at, bool withEvent = true) {
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, host->GetId(), host->ClientToScreen(at));
        gw::MenuPopup menu;
        page->showContextMenu(menu, MenuStyle::View, withEvent ? &event : nullptr);
    };
    rightClick(wxPoint(120, 80));
    EXPECT_EQ(placed->insertPoint(), std::optional<wxPoint>(wxPoint(120, 80)));
    // The remembered point is taken as the window's corner without a search for free space.
    DockedWindow* first = addView(*page, 100, 50);
    EXPECT_EQ(first->rect(), (DockRect{120, 80, 100, 50}));
    // The point has been used up, so the search decides again. The first window begins at y 80,
    // which leaves a strip above it high enough for 50 pixels, and that strip starts at (0, 0).
    DockedWindow* second = addView(*page, 100, 50);
    EXPECT_EQ(second->rect(), (DockRect{0, 0, 100, 50})) << "used once";

    rightClick(wxPoint(60, 40));
    // In an area 400 wide this point is 5 pixels from the right edge, where a new window would
    // hardly be visible. The click also drops the earlier point (60, 40); it does not leave it in
    // force.
    rightClick(wxPoint(395, 100));
    EXPECT_EQ(placed->insertPoint(), std::nullopt) << "too close to the right edge";
    rightClick(wxPoint(60, 40));
    rightClick(wxPoint(10, 10), false);
    EXPECT_EQ(placed->insertPoint(), std::optional<wxPoint>(wxPoint(60, 40)))
        << "a menu without a click keeps the point";
    page->Destroy();
}

TEST_F(WorkPageTest, ShowBordersIsPageWideHideBorderTheSelectionOnly)
{
    WorkPage* page = makePage(wxSize(600, 400));
    DockedWindow* a = addView(*page, 100, 80, "a");
    DockedWindow* b = addView(*page, 100, 80, "b");
    ASSERT_TRUE(page->showBorders());

    select(*page, {a});
    {
        gw::MenuPopup menu;
        page->fillSelectionContextMenu(menu);
        // Hiding the border from the selection menu works on the selected windows one by one and
        // leaves the page's switch as it is, so windows added afterwards still get a border.
        choose(findItem(menu, "Hide Border"));
    }
    EXPECT_FALSE(a->showBorder());
    EXPECT_TRUE(b->showBorder());
    EXPECT_TRUE(page->showBorders()) << "the page default stays";

    page->deselectAll();
    {
        gw::MenuPopup menu;
        page->showContextMenu(menu, MenuStyle::View, nullptr);
        wxMenuItem* borders = findItem(menu, "Show Borders");
        ASSERT_NE(borders, nullptr);
        EXPECT_TRUE(borders->IsChecked());
        // The entry is checked, so the event asks for borders off. The page's switch then reaches
        // each window on the page, whatever is selected. Window a had its border hidden already
        // and simply stays so.
        choose(borders);
    }
    EXPECT_FALSE(page->showBorders());
    EXPECT_FALSE(a->showBorder());
    EXPECT_FALSE(b->showBorder()) << "unselected windows too";
    DockedWindow* later = addView(*page, 100, 80, "later");
    EXPECT_FALSE(later->showBorder()) << "and windows added later";
}

TEST_F(WorkPageTest, TheSelectionMenuAndItsPopUp)
{
    WorkPage* page = makePage(wxSize(600, 400));
    DockedWindow* a = addView(*page, 100, 80, "a");
    addView(*page, 100, 80, "b");
    std::vector<std::string> labels;
    // Takes the place of the real pop-up, which would wait for the user. The menu is valid only
    // during this call, so the labels are copied out and the entry is chosen from within.
    page->setMenuShower([&](gw::MenuPopup& menu) {
        for (wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator())
                labels.push_back(item->GetItemLabelText().utf8_string());
        // The selection is made while the menu is already up. The entry works on the selection at
        // the time it is chosen, so a is closed and b stays.
        select(*page, {a});
        choose(findItem(menu, "Close Selected Windows"));
    });
    // The area's own right click asks the page.
    page->placedArea()->showContextMenu();
    EXPECT_EQ(labels, (std::vector<std::string>{"Copy", "Deselect", "Layout", "Frames",
                                                "Group in sub-panel", "Close Selected Windows"}));
    EXPECT_EQ(page->windows().size(), 1u);
}

TEST_F(WorkPageTest, StretchIsSwitchedFromTheMenu)
{
    WorkPage* page = makePage();
    DockedWindow* window = addView(*page, 100, 80);
    page->setStretchable(true);
    // The rectangle is read after stretching was switched on, so that the comparison shows the
    // effect of switching it off and nothing else.
    const DockRect placed = window->rect();
    const int marks = host.layoutModifiedCount;
    {
        gw::MenuPopup menu;
        page->showContextMenu(menu, MenuStyle::View, nullptr);
        choose(findItem(menu, "Disable stretchable layout"));
    }
    EXPECT_FALSE(page->isStretchable());
    EXPECT_GT(host.layoutModifiedCount, marks);
    EXPECT_EQ(window->rect(), placed) << "the windows stay until the next layout";
    // A new menu is filled for the second change, since the label was settled when the first was
    // built and would still offer to disable.
    gw::MenuPopup menu;
    page->showContextMenu(menu, MenuStyle::View, nullptr);
    choose(findItem(menu, "Enable stretchable layout"));
    EXPECT_TRUE(page->isStretchable());
}

TEST_F(WorkPageTest, APageWithoutChannelsAddsNothingToPcLogging)
{
    WorkPage* page = makePage();
    addView(*page, 100, 80);
    gw::MenuPopup menu;
    page->showContextMenu(menu, MenuStyle::View, nullptr);
    // The entry is present and can be chosen even when the page's views list no channels. The host
    // must then be given nothing to log.
    choose(findItem(menu, "Add All Channels to PC Logging"));
    EXPECT_TRUE(host.pcLoggingNames.empty());
}

} // namespace workpagetest
