// Passing something to every view of a placed page leaves the page as it
// was: a second pass finds the same views, in the same order, still held by
// their docked windows.
#include "app/views/PlacedViewPage.h"

#include "app/docking/model/DockedWindow.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "gui/graphics/AppGraphics.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <vector>

namespace placedviewpagevisittest {

using korr::String;
using namespace txcore;

TEST(PlacedViewPageVisit, EveryPassFindsTheSameViews)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    txcore::testing::FakeHost host;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "visit", wxPoint(10, 10), wxSize(500, 400));
    auto* page = new PlacedViewPage(frame, txcore::testing::hostServices(host));
    std::vector<wxWindow*> made;
    for (int i = 0; i < 2; ++i) {
        auto* view = new txcore::testing::TestView(page);
        korr::RefCountedGuardedPtr<DockedWindow> docked(
            new DockedWindow(view, String("View"), korr::gui::wx::Icon()));
        ASSERT_TRUE(page->takeWindow(docked.get(), 10 + 150 * i, 10, 120, 80));
        made.push_back(view);
    }
    std::vector<wxWindow*> first;
    page->forEachView([&first](wxWindow* window) { first.push_back(window); });
    std::vector<wxWindow*> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(sorted, made);
    for (int pass = 1; pass < 3; ++pass) {
        std::vector<wxWindow*> seen;
        page->forEachView([&seen](wxWindow* window) { seen.push_back(window); });
        EXPECT_EQ(seen, first) << "pass " << pass;
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

} // namespace placedviewpagevisittest
