/*
 * Exercises a sizer that stacks its pages in one area and shows at most one of them, using real
 * windows in a wxFrame. The fixture hands each test a shown frame with a fresh sizer installed and
 * three child windows that the sizer does not know yet. The tests then add, choose, hide, measure,
 * detach and disable pages, and some of them use a nested sizer as a page.
 */
#include "gui/widgets/PageContainerSizer.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/window.h>

using namespace korr::gui::wx;

namespace {

class PageContainerSizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(10, 10), wxSize(300, 200));
        sizer = new PageContainerSizer;
        frame->SetSizer(sizer);
        for (wxWindow*& page : pages)
            page = new wxWindow(frame, wxID_ANY);
        frame->Show();
    }
    // Deleting the frame also deletes its child windows and the sizer set on it, so neither needs
    // a delete of its own.
    void TearDown() override { delete frame; }

    wxFrame* frame = nullptr;
    PageContainerSizer* sizer = nullptr;
    wxWindow* pages[3] = {};
};

TEST_F(PageContainerSizerTest, OnlyTheShownPageIsVisible)
{
    for (wxWindow* page : pages)
        sizer->addPage(page);
    // Added pages wait hidden until one is shown.
    for (wxWindow* page : pages)
        EXPECT_FALSE(page->IsShown());
    EXPECT_FALSE(sizer->AreAnyItemsShown());

    struct Case
    {
        wxWindow* show;
        int shown; // index into pages, -1 for none
    };
    // The order matters, as each choice starts from the one before: pages[1] twice checks that
    // repeating a choice changes nothing, the frame stands for a window that was never added and
    // clears the choice just as null does, and pages[0] shows that a page can be chosen again
    // afterwards.
    for (const Case& c : {Case{pages[1], 1}, Case{pages[1], 1}, Case{pages[2], 2}, Case{frame, -1},
                          Case{nullptr, -1}, Case{pages[0], 0}}) {
        SCOPED_TRACE(c.shown);
        sizer->setCurrentPage(c.show);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pages[i]->IsShown(), i == c.shown) << i;
        EXPECT_EQ(sizer->AreAnyItemsShown(), c.shown >= 0);
    }
    // Every page covers the whole area.
    frame->Layout();
    // pages[2] is hidden by now, so equal rectangles mean that hidden pages are laid out too.
    EXPECT_EQ(pages[0]->GetRect(), pages[2]->GetRect());
    EXPECT_EQ(pages[0]->GetSize(), frame->GetClientSize());
}

TEST_F(PageContainerSizerTest, HidingTheItemsKeepsTheChoiceForLater)
{
    sizer->addPage(pages[0]);
    sizer->addPage(pages[1]);
    sizer->setCurrentPage(pages[0]);
    sizer->ShowItems(false);
    // Choosing a page while the items are hidden is only remembered; ShowItems(true) then shows
    // pages[1] and not the page that was visible before.
    sizer->setCurrentPage(pages[1]);
    EXPECT_FALSE(pages[0]->IsShown());
    EXPECT_FALSE(pages[1]->IsShown());
    sizer->ShowItems(true);
    EXPECT_FALSE(pages[0]->IsShown());
    EXPECT_TRUE(pages[1]->IsShown());
}

TEST_F(PageContainerSizerTest, TheMinimumIsTheLargestPageHiddenOnesIncluded)
{
    EXPECT_EQ(sizer->CalcMin(), wxSize(0, 0));
    pages[0]->SetMinSize(wxSize(40, 90));
    pages[1]->SetMinSize(wxSize(120, 10));
    sizer->addPage(pages[0]);
    sizer->addPage(pages[1]);
    sizer->setCurrentPage(pages[0]);
    // Each axis is taken on its own: the width 120 comes from the hidden pages[1], the height 90
    // from the shown pages[0].
    EXPECT_EQ(sizer->CalcMin(), wxSize(120, 90));
}

TEST_F(PageContainerSizerTest, RemovingTheShownPageLeavesNone)
{
    sizer->addPage(pages[0]);
    auto* nested = new PageContainerSizer;
    sizer->addPage(nested);
    sizer->setCurrentPage(pages[0]);
    EXPECT_TRUE(sizer->Detach(pages[0]));
    EXPECT_EQ(sizer->currentItem(), nullptr);
    sizer->setCurrentPage(nested);
    EXPECT_NE(sizer->currentItem(), nullptr);
    // Detaching pages[0] left the nested sizer as the only item, hence index 0.
    EXPECT_TRUE(sizer->Remove(0)); // deletes the nested sizer
    EXPECT_EQ(sizer->currentItem(), nullptr);
    EXPECT_FALSE(sizer->AreAnyItemsShown());
}

TEST_F(PageContainerSizerTest, EnablingReachesWindowsAndNestedContainers)
{
    auto* nested = new PageContainerSizer;
    nested->addPage(pages[2]);
    sizer->addPage(pages[0]);
    sizer->addPage(nested);
    sizer->setEnabled(false);
    EXPECT_FALSE(sizer->isEnabled());
    // IsThisEnabled() reads the window's own flag and ignores its parents, so it proves that the
    // sizer reached this very window.
    EXPECT_FALSE(pages[0]->IsThisEnabled());
    EXPECT_FALSE(nested->isEnabled());
    EXPECT_FALSE(pages[2]->IsThisEnabled());
    // A page added to a disabled container starts disabled.
    sizer->addPage(pages[1]);
    EXPECT_FALSE(pages[1]->IsThisEnabled());
    auto* later = new PageContainerSizer;
    sizer->addPage(later);
    EXPECT_FALSE(later->isEnabled());
    sizer->setEnabled(true);
    EXPECT_TRUE(pages[1]->IsThisEnabled());
    EXPECT_TRUE(pages[2]->IsThisEnabled());
}

} // namespace
