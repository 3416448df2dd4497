#include "gui/windows/PageContainer.h"

#include "core/foundation/base/GuardedObject.h"
#include "gui/windows/tests/WindowTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// A page that asks for a given best size.
class SizedPage : public wxWindow
{
public:
    SizedPage(wxWindow* parent, wxSize best) : wxWindow(parent, wxID_ANY), best_(best) {}

protected:
    wxSize DoGetBestSize() const override { return best_; }

private:
    wxSize best_;
};

struct PageContainerFixture : ::testing::Test
{
    PageContainerFixture()
        : frame(new wxFrame(nullptr, wxID_ANY, "pages", wxDefaultPosition, wxSize(300, 200))),
          container(new PageContainer(frame))
    {}
    ~PageContainerFixture() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxWindow* page(wxSize best = wxSize(10, 10)) { return new SizedPage(frame, best); }

    wxFrame* frame;
    PageContainer* container;
};

} // namespace

TEST_F(PageContainerFixture, BestSizeIs16By16EmptyElseTheLargestOfThePages)
{
    EXPECT_EQ(container->GetBestSize(), wxSize(16, 16));
    container->addPage(page(wxSize(40, 10)));
    container->addPage(page(wxSize(20, 70)));
    EXPECT_EQ(container->GetBestSize(), wxSize(40, 70));
}

TEST_F(PageContainerFixture, TheFirstPageShowsAndLaterOnesWaitHidden)
{
    wxWindow* first = page();
    wxWindow* second = page();
    container->addPage(first);
    container->addPage(second);
    EXPECT_EQ(first->GetParent(), container);
    EXPECT_EQ(second->GetParent(), container);
    EXPECT_EQ(container->currentPage(), first);
    EXPECT_TRUE(first->IsShown());
    EXPECT_FALSE(second->IsShown());

    container->SetSize(200, 120);
    container->setCurrentPage(second);
    EXPECT_FALSE(first->IsShown());
    EXPECT_TRUE(second->IsShown());
    EXPECT_EQ(second->GetSize(), container->GetClientSize());

    // A window that is not a page changes nothing.
    container->setCurrentPage(frame);
    EXPECT_EQ(container->currentPage(), second);
}

TEST_F(PageContainerFixture, SelectingByIndex)
{
    wxWindow* first = page();
    wxWindow* second = page();
    container->addPage(first);
    container->addPage(second);

    EXPECT_EQ(container->setCurrentIndex(1), 0);
    EXPECT_EQ(container->currentPage(), second);
    // At the count: nothing changes, the count comes back.
    EXPECT_EQ(container->setCurrentIndex(2), 2);
    EXPECT_EQ(container->currentPage(), second);
    EXPECT_TRUE(second->IsShown());
    // Negative: no page shows.
    EXPECT_EQ(container->setCurrentIndex(-1), 0);
    EXPECT_EQ(container->currentPage(), nullptr);
    EXPECT_FALSE(first->IsShown());
    EXPECT_FALSE(second->IsShown());
    EXPECT_EQ(container->indexOf(second), 1);
    EXPECT_EQ(container->indexOf(frame), -1);
}

TEST_F(PageContainerFixture, PagesDestroyedElsewhereOrAllAtOnceLeaveTheList)
{
    wxWindow* first = page();
    wxWindow* second = page();
    container->addPage(first);
    container->addPage(second);
    delete first;
    EXPECT_EQ(container->pageCount(), 1);
    EXPECT_EQ(container->currentPage(), nullptr);
    EXPECT_EQ(container->firstPage(), second);

    container->destroyPages();
    EXPECT_EQ(container->pageCount(), 0);
    EXPECT_EQ(container->GetBestSize(), wxSize(16, 16));
}

TEST_F(PageContainerFixture, ALaterFitGivesTheShownPageTheNewSizeOrNothingOnceDestroyed)
{
    wxWindow* first = page();
    container->addPage(first);
    int sizeEvents = 0;
    first->Bind(wxEVT_SIZE, [&](wxSizeEvent& e) {
        ++sizeEvents;
        e.Skip();
    });
    container->SetSize(180, 90);
    EXPECT_TRUE(container->sized());
    korr::testing::settleWindows();
    EXPECT_EQ(first->GetSize(), container->GetClientSize());
    EXPECT_GT(sizeEvents, 0);

    // The delegate posted by this resize finds the container gone.
    container->SetSize(150, 80);
    delete container;
    korr::testing::settleWindows();
}
