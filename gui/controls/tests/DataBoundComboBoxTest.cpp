// The data-bound combos on both bases: items carrying values of whole
// numbers, enumerations and pointers, selecting by value, the current value
// and the value signal after the base's signals.
#include "gui/controls/DataBoundComboBox.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

using namespace korr;
using namespace korr::gui::wx;

namespace data_bound_combo_test {

// No enumerator is 0, so the Rate{} that value() answers for a missing item cannot be mistaken for
// a value some item carries.
enum class Rate : unsigned
{
    Slow = 125,
    Fast = 500,
    Faster = 1000,
};

struct FrameFixture
{
    FrameFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "data bound", wxPoint(40, 40), wxSize(320, 200));
        panel = new wxPanel(frame);
        frame->Show();
    }
    // Deletes the frame at once, with the panel and any combo still on it, instead of leaving that
    // to a later turn of the event loop.
    ~FrameFixture() { delete frame; }
    wxFrame* frame;
    wxPanel* panel;
};

template <class Combo>
class DataBoundComboTest : public ::testing::Test
{};

using Combos = ::testing::Types<DataBoundComboBox<Rate>, DataBoundComboBoxNative<Rate>>;
TYPED_TEST_SUITE(DataBoundComboTest, Combos);

TYPED_TEST(DataBoundComboTest, SelectsByValueAndTellsTheValueAfterTheBaseSignals)
{
    FrameFixture f;
    auto* combo = new TypeParam(f.panel);
    EXPECT_TRUE(combo->isReadOnly());
    combo->append({{"125 kbit/s", Rate::Slow}, {"500 kbit/s", Rate::Fast}});
    combo->append("1 Mbit/s", Rate::Faster);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->value(1), Rate::Fast);
    // Index 3 is one past the last item and answers a value-initialised Rate. Appending has
    // selected nothing, so there is no current value either.
    EXPECT_EQ(combo->value(3), Rate{});
    EXPECT_FALSE(combo->currentValue());

    std::vector<std::string> log;
    // The data-bound combo's own selectionChanged carries the value and hides the base's signal of
    // the same name, which carries the index. The cast is what reaches the base's.
    static_cast<typename TypeParam::BaseCombo*>(combo)->selectionChanged.connect(
        [&](int index) { log.push_back("index " + std::to_string(index)); });
    combo->textChanged.connect(
        [&](const String& text) { log.push_back("text " + text.toStdString()); });
    combo->selectionChanged.connect(
        [&](const Rate& rate) { log.push_back("value " + std::to_string(unsigned(rate))); });

    EXPECT_TRUE(combo->selectData(Rate::Faster));
    EXPECT_EQ(combo->selection(), 2);
    EXPECT_EQ(combo->currentValue(), Rate::Faster);
    // The value already chosen: true, nothing told.
    EXPECT_TRUE(combo->selectData(Rate::Faster));
    // A value no item carries: false, the selection stays.
    EXPECT_FALSE(combo->selectData(Rate(42)));
    EXPECT_EQ(combo->selection(), 2);
    // Selecting none tells the base's signals but no value.
    combo->setSelection(-1);
    EXPECT_FALSE(combo->currentValue());
    EXPECT_EQ(combo->text(), "");
    const std::vector<std::string> expected = {"index 2", "text 1 Mbit/s", "value 1000",
                                               "index -1", "text "};
    EXPECT_EQ(log, expected);
}

TYPED_TEST(DataBoundComboTest, ASlotThatDestroysTheComboEndsTheRound)
{
    FrameFixture f;
    auto* combo = new TypeParam(f.panel);
    combo->append({{"slow", Rate::Slow}, {"fast", Rate::Fast}});
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(combo));
    int values = 0;
    // textChanged is told after the index and before the value, so the combo dies in the middle of
    // the round. The value signal, next in turn, must then not run on the destroyed object.
    combo->textChanged.connect([&](const String&) { delete combo; });
    combo->selectionChanged.connect([&](const Rate&) { ++values; });
    combo->selectData(Rate::Fast);
    EXPECT_FALSE(alive);
    EXPECT_EQ(values, 0);
}

TEST(DataBoundComboBox, PointerAndSignedValuesComeBackUnchanged)
{
    FrameFixture f;
    // This combo lives on the stack and is declared after the fixture, so it is destroyed first
    // and leaves the panel. In the other order the frame would delete it as a child, and the end
    // of the scope would destroy it again.
    DataBoundComboBox<wxWindow*> pages(f.panel);
    pages.append({{"frame", f.frame}, {"panel", f.panel}});
    wxWindow* told = nullptr;
    pages.selectionChanged.connect([&](wxWindow* const& page) { told = page; });
    EXPECT_TRUE(pages.selectData(f.panel));
    EXPECT_EQ(told, f.panel);
    EXPECT_EQ(pages.currentValue(), f.panel);

    DataBoundComboBox<int> offsets(f.panel);
    offsets.append({{"default", -2}, {"none", -1}, {"zero", 0}});
    EXPECT_EQ(offsets.value(0), -2);
    // find() takes a value and answers an index: the value -1 is carried by item 1, and is not
    // read as "no item".
    EXPECT_EQ(offsets.find(-1), 1);
    EXPECT_TRUE(offsets.selectData(-2));
    EXPECT_EQ(offsets.text(), "default");
    // Texts appended without values carry none: they read back as 0.
    offsets.append(std::vector<String>{"plain"});
    // Item 2 carries a real 0, so a value of 0 alone does not tell whether the item was given one.
    EXPECT_EQ(offsets.value(3), 0);
}

} // namespace data_bound_combo_test
