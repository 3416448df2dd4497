// The soft selection range pop-up: its slider's positions for ranges and the
// ranges it reports as the slider moves.
#include "app/object_views/SelectRangePopup.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Slider.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>
#include <wx/frame.h>

namespace korr::select_range_popup_test {

namespace gw = korr::gui::wx;

TEST(SelectRangePopupTest, SliderPositionsAndRanges)
{
    struct Case
    {
        double range;
        int position;
    };
    // The slider maps ranges from 0 to 16 onto 0 to 1000, so 8 gives 500. Fractions are cut off:
    // 0.01 comes to 0.625 and lands on 0. Ranges outside, such as 40 and -2, are held at the ends.
    for (const Case& c : {Case{16, 1000}, Case{8, 500}, Case{0.01, 0}, Case{40, 1000}, Case{-2, 0}})
        EXPECT_EQ(SelectRangePopup::positionOfRange(c.range), c.position) << c.range;
    gw::ProgramGraphicsScope graphics;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "popup");
    auto* popup = new SelectRangePopup(frame);
    std::vector<double> reported;
    popup->rangeChanged.connect([&](double r) { reported.push_back(r); });
    // Setting the range from code moves the slider without reporting, so a caller that shows its
    // current range does not get it back as a change.
    popup->setRange(8);
    EXPECT_EQ(popup->slider()->value(), 500);
    EXPECT_TRUE(reported.empty());
    popup->slider()->setValue(1);
    popup->slider()->setValue(1000);
    // Each slider move reports position * 16 / 1000, so position 1 gives 0.016 and position 1000
    // the full 16.
    EXPECT_EQ(reported, (std::vector<double>{0.016, 16.0}));
    EXPECT_GE(popup->slider()->GetMinSize().x, 250);
    delete frame;
    korr::testing::pumpEvents();
}

} // namespace korr::select_range_popup_test
