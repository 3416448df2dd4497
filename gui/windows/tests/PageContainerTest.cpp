/*
 * Checks a container that shows one of its pages at a time, on a real frame whose sizer stretches
 * the container over the whole client area. The pages are made as children of the frame and move
 * into the container when added, after which the container shows, hides, fits and destroys them.
 * Refitting after a resize is partly done by a queued look at the size, so those tests run the
 * pending calls first.
 */
#include "gui/windows/PageContainer.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class PageContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(20, 20), wxSize(400, 300));
        container = new PageContainer(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(container, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        korr::testing::runPendingCalls(1);
    }
    void TearDown() override
    {
        frame->Destroy();
        korr::testing::runPendingCalls(1);
    }
    wxWindow* page(const wxSize& best = wxSize(10, 10))
    {
        auto* p = new wxWindow(frame, wxID_ANY);
        // Sets the minimum size too, which makes the given size the one the page asks for.
        p->SetInitialSize(best);
        return p;
    }

    wxFrame* frame = nullptr;
    PageContainer* container = nullptr;
};

TEST_F(PageContainerTest, AsksForTheLargestPageAnd16By16WhenEmpty)
{
    EXPECT_EQ(container->GetBestSize(), wxSize(16, 16));
    EXPECT_EQ(container->firstPage(), nullptr);
    container->addPage(page(wxSize(50, 20)));
    container->addPage(page(wxSize(30, 70)));
    // Width and height are maximised separately: 50 by 20 and 30 by 70 give 50 by 70, which is the
    // size of neither page.
    EXPECT_EQ(container->GetBestSize(), wxSize(50, 70));
}

TEST_F(PageContainerTest, FirstPageIsShownAndFittedLaterOnesHidden)
{
    wxWindow* a = page();
    wxWindow* b = page();
    container->addPage(a);
    container->addPage(b);
    EXPECT_EQ(a->GetParent(), container);
    EXPECT_EQ(container->currentPage(), a);
    EXPECT_EQ(container->firstPage(), a);
    EXPECT_TRUE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
    EXPECT_EQ(a->GetSize(), container->GetClientSize());
    EXPECT_EQ(container->indexOf(b), 1);
    EXPECT_EQ(container->indexOf(frame), -1);
}

TEST_F(PageContainerTest, IndexesChooseThePageOrNone)
{
    wxWindow* a = page();
    wxWindow* b = page();
    container->addPage(a);
    container->addPage(b);
    struct Case
    {
        int index;
        int result;
        wxWindow* current;
    };
    // The order matters, as each step starts from the page the last one left. With two pages, 2
    // and 7 are out of range: they return the page count and keep the current page. A negative
    // index shows no page and returns 0, like a valid one.
    for (const Case& c : {Case{1, 0, b}, Case{2, 2, b}, Case{7, 2, b}, Case{0, 0, a},
                          Case{-1, 0, nullptr}, Case{1, 0, b}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(container->setCurrentIndex(c.index), c.result);
        EXPECT_EQ(container->currentPage(), c.current);
        EXPECT_EQ(a->IsShown(), c.current == a);
        EXPECT_EQ(b->IsShown(), c.current == b);
    }
    EXPECT_EQ(b->GetSize(), container->GetClientSize());
    // A window that is not a page changes nothing.
    container->setCurrentPage(frame);
    EXPECT_EQ(container->currentPage(), b);
}

TEST_F(PageContainerTest, ALaterLookRefitsTheShownPageAfterAResize)
{
    wxWindow* a = page();
    int sizeEvents = 0;
    a->Bind(wxEVT_SIZE, [&](wxSizeEvent& e) {
        ++sizeEvents;
        // Lets the other handlers of the event run as well; this one only counts.
        e.Skip();
    });
    container->addPage(a);
    frame->SetSize(wxSize(450, 330));
    frame->Layout();
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(container->lastSeenSize(), container->GetClientSize());
    EXPECT_EQ(a->GetSize(), container->GetClientSize());
    EXPECT_GT(sizeEvents, 0);
}

TEST_F(PageContainerTest, ALookPostedForADestroyedContainerDoesNothing)
{
    container->addPage(page());
    container->resizeWorkaround();
    // A child window is deleted at once, so the look queued just before runs when its container is
    // already gone.
    container->Destroy();
    korr::testing::runPendingCalls(1); // ASan would report a use after free
    container = nullptr;
}

TEST_F(PageContainerTest, DestroyPagesDestroysEveryPage)
{
    // A weak reference turns null when its window is destroyed, so the end of the pages can be
    // checked without touching freed memory.
    wxWeakRef<wxWindow> a = page();
    wxWeakRef<wxWindow> b = page();
    container->addPage(a);
    container->addPage(b);
    container->destroyPages();
    EXPECT_EQ(container->pageCount(), 0);
    EXPECT_EQ(container->currentPage(), nullptr);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(PageContainerTest, APageDestroyedElsewhereLeavesTheList)
{
    wxWindow* a = page();
    container->addPage(a);
    // Bypasses the container, which has to notice the destruction itself and drop both its entry
    // and the current page.
    delete a;
    EXPECT_EQ(container->pageCount(), 0);
    EXPECT_EQ(container->currentPage(), nullptr);
}

} // namespace
