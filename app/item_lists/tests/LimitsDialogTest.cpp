// The limits dialog over one and several entries: what it shows, which
// limits OK writes, and which sections and boxes it has.
#include "app/item_lists/LimitsDialog.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace korr::limits_dialog_test {

namespace gw = korr::gui::wx;
using vellora::Var;

ParamEntry entryWith(double viewLower, bool lowerEnabled, double viewUpper, bool centerZero)
{
    ParamEntry entry;
    entry.viewRange = {lowerEnabled, Var::ofDouble(viewLower), true, Var::ofDouble(viewUpper)};
    entry.alarmRange = {false, Var::ofDouble(1), true, Var::ofDouble(90)};
    entry.centerZero = centerZero;
    return entry;
}

class LimitsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "limits"); }
    void TearDown() override
    {
        delete frame;
        korr::testing::pumpEvents();
    }

    // What the user does when typing into an edit and committing it.
    static void type(gw::SpinKnobEdit* edit, const char* text)
    {
        edit->field()->setText(String(text));
        edit->onText(String(text));
    }

    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
};

TEST_F(LimitsDialogTest, DifferingValuesShowMultiAndAreKeptUntilChanged)
{
    ParamEntry a = entryWith(0, true, 50, false);
    ParamEntry b = entryWith(10, false, 50, true);
    LimitsDialog dialog(frame, 7);
    dialog.loadEntries({&a, nullptr, &b});
    EXPECT_TRUE(dialog.multiple());
    const LimitsDialog::RangeControls& view = dialog.viewControls();
    EXPECT_EQ(view.lower.value->field()->text(), "{multi}");
    EXPECT_EQ(view.upper.value->field()->text(), "50");
    EXPECT_EQ(view.lower.enabled->Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_EQ(view.upper.enabled->Get3StateValue(), wxCHK_CHECKED);
    EXPECT_EQ(dialog.zeroAtCenterBox()->Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_TRUE(view.lower.setOnAll->IsShown());
    EXPECT_FALSE(view.lower.setOnAll->GetValue());

    // OK untouched: every entry keeps its own limits and flag.
    dialog.saveEntries({&a, &b});
    EXPECT_EQ(a.viewRange.lower.toDouble(), 0.0);
    EXPECT_TRUE(a.viewRange.lowerEnabled);
    EXPECT_EQ(b.viewRange.lower.toDouble(), 10.0);
    EXPECT_FALSE(b.viewRange.lowerEnabled);
    EXPECT_FALSE(a.centerZero);
    EXPECT_TRUE(b.centerZero);

    // Typing ticks "Enabled" and "Set on all"; OK writes the value to both.
    type(view.lower.value, "5");
    EXPECT_EQ(view.lower.enabled->Get3StateValue(), wxCHK_CHECKED);
    EXPECT_TRUE(view.lower.setOnAll->GetValue());
    dialog.saveEntries({&a, &b});
    for (const ParamEntry* entry : {&a, &b}) {
        EXPECT_EQ(entry->viewRange.lower.toDouble(), 5.0);
        EXPECT_EQ(entry->viewRange.lower.code(), vellora::VarType::Double);
        EXPECT_TRUE(entry->viewRange.lowerEnabled);
    }
}

TEST_F(LimitsDialogTest, AnUncheckedSetOnAllKeepsEachEntrysLimit)
{
    ParamEntry a = entryWith(0, true, 40, false);
    ParamEntry b = entryWith(0, true, 60, false);
    LimitsDialog dialog(frame, 7);
    dialog.loadEntries({&a, &b});
    const LimitsDialog::RangeControls& view = dialog.viewControls();
    EXPECT_EQ(view.upper.value->field()->text(), "{multi}");
    type(view.upper.value, "70");
    view.upper.setOnAll->SetValue(false);
    // A shown value without "{multi}": the lower limit is the same in both,
    // and its box unticked keeps it too.
    type(view.lower.value, "3");
    view.lower.setOnAll->SetValue(false);
    dialog.saveEntries({&a, &b});
    EXPECT_EQ(a.viewRange.upper.toDouble(), 40.0);
    EXPECT_EQ(b.viewRange.upper.toDouble(), 60.0);
    EXPECT_EQ(a.viewRange.lower.toDouble(), 0.0);

    // Clicking an "Enabled" box sets it on all and replaces "{multi}".
    LimitsDialog again(frame, 7);
    again.loadEntries({&a, &b});
    wxCheckBox* enabled = again.viewControls().upper.enabled;
    enabled->Set3StateValue(wxCHK_UNCHECKED);
    wxCommandEvent click(wxEVT_CHECKBOX, enabled->GetId());
    click.SetEventObject(enabled);
    enabled->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(again.viewControls().upper.setOnAll->GetValue());
    EXPECT_NE(again.viewControls().upper.value->field()->text(), "{multi}");
}

TEST_F(LimitsDialogTest, OneEntryWritesEveryShownLimit)
{
    ParamEntry entry = entryWith(-20, false, 80, false);
    LimitsDialog dialog(frame, 7);
    dialog.loadEntry(entry);
    EXPECT_FALSE(dialog.multiple());
    const LimitsDialog::RangeControls& view = dialog.viewControls();
    EXPECT_FALSE(view.lower.setOnAll->IsShown());
    EXPECT_EQ(view.lower.value->field()->text(), "-20");
    EXPECT_EQ(dialog.alarmControls().upper.value->field()->text(), "90");

    type(view.upper.value, "120");
    dialog.zeroAtCenterBox()->Set3StateValue(wxCHK_CHECKED);
    dialog.saveEntry(entry);
    EXPECT_EQ(entry.viewRange.upper.toDouble(), 120.0) << "beyond the knob's bounds";
    EXPECT_TRUE(entry.viewRange.upperEnabled);
    EXPECT_EQ(entry.viewRange.lower.toDouble(), -20.0);
    EXPECT_FALSE(entry.viewRange.lowerEnabled);
    EXPECT_TRUE(entry.centerZero);
    EXPECT_EQ(entry.alarmRange.upper.toDouble(), 90.0);

    // Through the multi-entry path with a single entry: the same.
    ParamEntry other = entryWith(1, true, 2, false);
    LimitsDialog single(frame, 7);
    single.loadEntries({&other});
    EXPECT_FALSE(single.multiple());
    type(single.viewControls().lower.value, "-4");
    single.saveEntries({&other});
    EXPECT_EQ(other.viewRange.lower.toDouble(), -4.0);

    // A range record of another type is shown as a double.
    LimitRange typed{true, Var::ofInt32(-7), false, Var::ofUInt32(300)};
    single.setAlarmRange(typed);
    const LimitRange read = single.alarmRange();
    EXPECT_EQ(read.lower.code(), vellora::VarType::Double);
    EXPECT_EQ(read.lower.asDouble(), -7.0);
    EXPECT_EQ(read.upper.asDouble(), 300.0);
    EXPECT_TRUE(read.lowerEnabled);
    EXPECT_FALSE(read.upperEnabled);
}

TEST_F(LimitsDialogTest, TheFlagsChooseSectionsAndBoxes)
{
    const struct
    {
        unsigned flags;
        bool zero, view, viewEnabled, alarm;
    } cases[] = {
        {7, true, true, true, true},
        {2, false, true, true, false},
        {2 | 8, false, true, false, false},
        {4, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        LimitsDialog dialog(frame, c.flags);
        EXPECT_EQ(dialog.zeroAtCenterBox() != nullptr, c.zero);
        EXPECT_EQ(dialog.viewControls().lower.value != nullptr, c.view);
        EXPECT_EQ(dialog.viewControls().lower.enabled != nullptr, c.viewEnabled);
        EXPECT_EQ(dialog.alarmControls().upper.value != nullptr, c.alarm);
        EXPECT_EQ(dialog.GetTitle(), "Limits");
        EXPECT_NE(dialog.FindWindow(LimitsDialog::kOkId), nullptr);
        EXPECT_NE(dialog.FindWindow(LimitsDialog::kCancelId), nullptr);
    }

    // Without "Enabled" boxes the view limits are always on; an entry
    // without the alarm section keeps its alarm range.
    ParamEntry entry = entryWith(0, false, 10, true);
    LimitsDialog dialog(frame, 2 | 8);
    dialog.loadEntry(entry);
    dialog.saveEntry(entry);
    EXPECT_TRUE(entry.viewRange.lowerEnabled);
    EXPECT_EQ(entry.alarmRange.upper.toDouble(), 90.0);
    EXPECT_FALSE(entry.centerZero) << "no box: the flag goes off";
}

TEST(LimitsDialogPictures, MultiInBothThemesAndScales)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot :
         {Shot{"limits-dialog-light-100", 0, 100}, Shot{"limits-dialog-dark-100", 1, 100},
          Shot{"limits-dialog-light-150", 0, 150}, Shot{"limits-dialog-dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        gw::ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "limits");
        {
            ParamEntry a = entryWith(0, true, 50, false);
            ParamEntry b = entryWith(10, false, 50, true);
            LimitsDialog dialog(frame, 7);
            dialog.loadEntries({&a, &b});
            dialog.Show();
            korr::testing::pumpEvents();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(&dialog, bitmap, 24);
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(std::string(shot.name) + ".png").string(),
                wxBITMAP_TYPE_PNG));
        }
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace korr::limits_dialog_test
