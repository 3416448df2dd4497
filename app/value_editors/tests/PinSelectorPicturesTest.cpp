// Pictures of the pin selector for a reviewer: the picker with its invert
// toggle pressed and its dialog, in the light and the dark theme at 100 %
// and 150 %.
#include "app/value_editors/ComTypeEditor.h"
#include "app/value_editors/PinSelector.h"
#include "app/value_editors/PinSelectorDialog.h"
#include "ecu/pins/testsupport/PinTestFixture.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/AbstractGrid.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

using namespace korr;

namespace pin_selector_pictures_test {

// An ASSERT leaves only this function, so when the bitmap is not valid the file is not written and
// the calling test goes on with its next step.
void save(wxWindow* window, const std::string& name)
{
    wxBitmap bitmap;
    gui::wx::renderWindowToBitmap(window, bitmap, 24);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
        korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG));
}

TEST(PinSelectorPicturesTest, ThePickerAndItsDialog)
{
    // SaveFile needs a registered PNG handler. The check avoids a second registration when another
    // test in the same program has already added one; wxImage owns the handler from here on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    gui::wx::ProgramGraphicsScope graphics;
    vellora::testing::PinFixture pins;
    // The negative code is pin 12 inverted, which is why the toggle is expected to be pressed in
    // the picker and in the dialog.
    vellora::Option* fan = pins.option("Fan Relay", 0x40, -12, "out_pin");

    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Theme and scale are set before the frame is made, so the controls are created and
        // measured under them. Both end with the loop body, after the frame is deleted.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "pins", wxPoint(0, 0), wxSize(100, 60));
        auto* selector = dynamic_cast<PinSelector*>(
            CreateComTypeEditor(fan, frame, {}, nullptr, 0, String(), wxBORDER_THEME, &pins.cal));
        ASSERT_NE(selector, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(selector, 0, wxEXPAND | wxALL, frame->FromDIP(6));
        frame->SetSizer(sizer);
        frame->SetClientSize(frame->FromDIP(wxSize(240, 40)));
        frame->Show();
        korr::testing::settle();
        EXPECT_TRUE(selector->invertPressed());
        save(frame, std::string("pin-selector-") + shot.name);

        selector->openPopup();
        PinSelectorDialog* dialog = selector->dialog();
        ASSERT_NE(dialog, nullptr);
        dialog->SetPosition(wxPoint(0, 0));
        korr::testing::settle();
        ASSERT_NE(dialog->invertButton(), nullptr);
        // The dialog opens on the row of the held code, looked up by the inverted code itself.
        EXPECT_EQ(dialog->selectedRow(), selector->pinModel()->indexOfId(-12));
        EXPECT_TRUE(dialog->invertButton()->GetValue());
        // With -1 left in place, the check on the last visible row fails for a selected row of 0
        // or more.
        int first = -1;
        int last = -1;
        dialog->grid()->visibleRows(first, last);
        EXPECT_LE(first, dialog->selectedRow());
        EXPECT_GE(last, dialog->selectedRow()) << "the chosen row is shown";
        save(dialog, std::string("pin-selector-dialog-") + shot.name);
        // Rejecting leaves the option at -12, which the next shot relies on because the four shots
        // share one option.
        dialog->reject();
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace pin_selector_pictures_test
