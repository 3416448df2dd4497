// Pictures of the number edit, the option editor (a drop-down with units
// and a check box) and the combo box, in the light and the dark theme at
// 100 and 150 %.
#include "app/dashboard/controls/ComboBoxView.h"
#include "app/dashboard/controls/NumberEditView.h"
#include "app/dashboard/controls/OptionEditorView.h"
#include "app/dashboard/controls/tests/EditViewsFixture.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <wx/image.h>
#include <wx/panel.h>

namespace editviewstest {
namespace {

namespace gw = korr::gui::wx;

// Puts a number edit, a combo box and two option editors on one panel and saves a picture of it
// for each theme and scale. The option values are written once, before the loops, so each pass
// shows the same data. A pass sets the theme and the scale, gives each new view its session, size
// and content, then lays out, settles and renders, and destroys the panel while both scopes still
// hold. The picture test checks the saving, not the look.
TEST_F(EditViewsTest, Pictures)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(idleStep->writeScaled(vellora::Var::ofDouble(25), vellora::SiteIndex(), 0, ecu));
    // Sets bit 0, the one bit in Launch Control's mask of 0x01, so the check box is drawn for an
    // option that is on.
    setSwitchByte(0x01);
    for (const int scale : {100, 150})
        for (const int mode : {0, 1}) {
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            // Scales from 100 % positions: at 150 % the combo box's x of 160 becomes 240 and its
            // width of 150 becomes 225.
            const auto place = [&](int x, int y, int w, int h) {
                return wxRect(wxPoint(gw::scaleByDpiValue(frame, x), gw::scaleByDpiValue(frame, y)),
                              gw::scaleByDpi(frame, w, h));
            };
            frame->SetClientSize(gw::scaleByDpi(frame, 330, 120));
            auto* panel =
                new wxPanel(frame, wxID_ANY, wxPoint(0, 0), gw::scaleByDpi(frame, 320, 110));
            auto* number = new txcore::NumberEditView(panel);
            number->setSession(session.get());
            number->SetSize(place(0, 0, 150, 30));
            number->setValue(1234.5);
            auto* combo = new txcore::ComboBoxView(panel);
            combo->setSession(session.get());
            combo->SetSize(place(160, 0, 150, 34));
            combo->setItems({String("First gear"), String("Second gear")});
            // Has to follow setItems, since a row written to a view without items is not kept. Row
            // 1 is "Second gear".
            combo->setCurrentRow(1);
            auto* dropDown = new txcore::OptionEditorView(panel);
            dropDown->setSession(session.get());
            dropDown->SetSize(place(0, 40, 200, 30));
            dropDown->setObject(idleStep);
            auto* box = new txcore::OptionEditorView(panel);
            box->setSession(session.get());
            box->SetSize(place(0, 76, 200, 26));
            // The same class draws both forms: the editor above, without this flag, stays a
            // drop-down.
            box->setShowCheckbox(true);
            box->setObject(launch);
            // The casts give the braced list a single element type; with three different pointer
            // types the loop would not compile.
            for (wxWindow* view : {static_cast<wxWindow*>(number), static_cast<wxWindow*>(combo),
                                   static_cast<wxWindow*>(dropDown), static_cast<wxWindow*>(box)})
                view->Layout();
            korr::testing::settle();
            wxBitmap shot;
            gw::renderWindowToBitmap(panel, shot, 24);
            // Mode 0 at 100 % gives "edit_views_light_100.png", so the four pictures have names of
            // their own.
            const std::string name = std::string("edit_views_") + (mode ? "dark_" : "light_") +
                                     std::to_string(scale) + ".png";
            EXPECT_TRUE(shot.ConvertToImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                                       wxBITMAP_TYPE_PNG));
            panel->Destroy();
            korr::testing::settle();
        }
}

} // namespace
} // namespace editviewstest
