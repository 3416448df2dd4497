/*
 * Tests the slider, which reports changes both as a value and as a fraction of its range, and the
 * row that ties a slider, an edit field and a units label together. The helpers stand in for the
 * user: they put a control into its new state and then send it the matching wx event, so no event
 * loop is needed. The frame owns the windows, which matters for the last test, where they outlive
 * the row object.
 */
#include "gui/widgets/Slider.h"
#include "gui/widgets/IntEdit.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SliderWithValueAndUnits.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <climits>
#include <memory>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class SliderTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "sliders"); }
    void TearDown() override { frame->Destroy(); }

    // The qualified call moves the thumb without going through Slider's own code, and sends no
    // event. The event that follows is then what Slider learns of the move from, as in a drag.
    static void scroll(Slider* slider, int position)
    {
        slider->wxSlider::SetValue(position);
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), position);
        event.SetEventObject(slider);
        slider->ProcessWindowEvent(event);
    }
    // ChangeValue clears the field without a text event, WriteText enters the text at the cursor,
    // and the Enter event commits it.
    static void commit(IntEdit* edit, const String& text)
    {
        edit->ChangeValue(String());
        edit->WriteText(text);
        wxCommandEvent event(wxEVT_TEXT_ENTER, edit->GetId());
        event.SetEventObject(edit);
        edit->ProcessWindowEvent(event);
    }

    wxFrame* frame = nullptr;
};

} // namespace

TEST_F(SliderTest, ReportsEveryChangeAsValueAndFraction)
{
    auto* slider = new Slider(frame, 25, 0, 100);
    EXPECT_EQ(slider->GetName(), "slider");
    std::vector<int> values;
    std::vector<double> fractions;
    slider->valueChanged.connect([&](int v) { values.push_back(v); });
    slider->fractionChanged.connect([&](double f) { fractions.push_back(f); });
    slider->setValue(25);
    slider->setValue(50);
    slider->setValue(500);
    // Clamped to where it already stands: still reported.
    slider->setValue(400);
    scroll(slider, 10);
    scroll(slider, 10);
    // Setting 25 again is silent, as is the second scroll to 10. 500 and 400 are both cut to 100
    // and both reported, because the value asked for differs from the current one.
    EXPECT_EQ(values, (std::vector<int>{50, 100, 100, 10}));
    EXPECT_EQ(fractions, (std::vector<double>{0.5, 1, 1, 0.1}));
}

TEST_F(SliderTest, RangeAndFractionOfTheGivenLimits)
{
    struct Case
    {
        int value, minimum, maximum;
        int range;
        double fraction;
    };
    // The fraction is the distance from the minimum over the whole span: for -50 in -100 to 100
    // that is 50 / 200 = 0.25.
    const Case cases[] = {
        // An empty range has fraction 0.
        {5, 5, 5, 0, 0},
        {-50, -100, 100, 200, 0.25},
        // Wider than an int: the range saturates, the fraction still holds.
        {0, INT_MIN, INT_MAX, INT_MAX, 2147483648.0 / 4294967295.0},
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum);
        auto* slider = new Slider(frame, c.value, c.minimum, c.maximum);
        EXPECT_EQ(slider->range(), c.range);
        EXPECT_DOUBLE_EQ(slider->fraction(), c.fraction);
        slider->Destroy();
    }
}

TEST_F(SliderTest, RowKeepsSliderAndEditInStep)
{
    SliderWithValueAndUnits row;
    wxSizer* sizer = row.create(frame, 20, 0, 100, "px", -1);
    frame->SetSizer(sizer);
    ASSERT_EQ(sizer->GetItemCount(), 3u);
    EXPECT_EQ(row.label()->GetLabel(), "px");
    std::vector<int> values;
    row.slider()->valueChanged.connect([&](int v) { values.push_back(v); });

    commit(row.edit(), "500");
    // The edit keeps what was typed although the slider stops at its maximum of 100.
    EXPECT_EQ(row.edit()->text(), "500");
    EXPECT_EQ(row.slider()->GetValue(), 100);
    scroll(row.slider(), 40);
    EXPECT_EQ(row.edit()->text(), "40");
    row.setValue(70);
    EXPECT_EQ(row.slider()->GetValue(), 70);
    EXPECT_EQ(row.edit()->text(), "70");
    // The slider moving back to where it was reported from is a change.
    scroll(row.slider(), 40);
    // The 100 comes from the typed 500. Setting the row to 70 moves both controls without a
    // report, and the second 40 counts because the slider stood at 70 before it.
    EXPECT_EQ(values, (std::vector<int>{100, 40, 40}));
}

TEST_F(SliderTest, TheUnitsLabelTakesItsMinimumWidth)
{
    SliderWithValueAndUnits row;
    frame->SetSizer(row.create(frame, 0, 0, 10, "ms", 120));
    EXPECT_EQ(row.label()->GetMinSize().x, 120);
}

TEST_F(SliderTest, TheWindowsOutliveTheRowObject)
{
    IntEdit* edit = nullptr;
    Slider* slider = nullptr;
    {
        auto row = std::make_unique<SliderWithValueAndUnits>();
        frame->SetSizer(row->create(frame, 5, 0, 10, "V", -1));
        edit = row->edit();
        slider = row->slider();
    }
    // The link between the edit and the slider must not depend on the row object, which is gone
    // here.
    commit(edit, "8");
    EXPECT_EQ(slider->GetValue(), 8);
    slider->Destroy();
    // With the slider destroyed, committing must neither reach for it nor lose the text.
    commit(edit, "3");
    EXPECT_EQ(edit->text(), "3");
}
