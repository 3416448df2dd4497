#include "app/views/AppView.h"

#include "app/views/tests/ViewTestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

using namespace txcore;
using namespace txcore::testing;

namespace {

TEST(AppViewLink, Constructs)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "views");
    auto* view = new TestView(frame);
    EXPECT_EQ(AppView::lastCreated(), view);
    frame->Destroy();
}

} // namespace
