// Pictures of the knob editor for a reviewer: the factory's editor of a
// numeric option with the tip its first typed step shows, in the light and
// the dark theme at 100 % and 150 %.
#include "app/value_editors/ComTypeEditor.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/AbstractKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/BalloonTip.h"
#include "testing/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace knob_editor_pictures_test {

// The balloon shown in the window's tree, if any.
gw::BalloonTip* shownBalloon(wxWindow* root)
{
    // Stays null when no balloon is showing. If there were several, the last one met in the
    // depth-first walk would win.
    gw::BalloonTip* found = nullptr;
    // A std::function, because the lambda calls itself and a plain auto variable cannot be used
    // inside its own initializer.
    std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
        // A balloon can remain in the tree while hidden, so the type alone is not enough. The
        // children are walked whether or not the window matched.
        if (auto* b = dynamic_cast<gw::BalloonTip*>(w); b && b->shown())
            found = b;
        for (wxWindow* child : w->GetChildren())
            walk(child);
    };
    walk(root);
    return found;
}

TEST(KnobEditorPicturesTest, TheEditorWithItsTip)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // Must exist before the first window is made, and spans all four pictures.
    gw::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x100, &vdf};
    vdf.attachCalibration(&cal);
    vellora::Option* option = vdf.createOption();
    option->setName("Idle target");
    option->setDataType(11);
    option->setAddress(0x10, 1);

    // The name serves both as the trace label and as part of the file name. The theme is 0 for
    // light and 1 for dark, and the scale is in percent.
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Written anew for each picture, since the step further down leaves 119 in memory. Without
        // this the second round would start at 119 and its expectations would fail.
        cal.poke(0x10, {120});
        // Theme and scale are set before the frame is created, so its windows are built and
        // measured under them. Both scopes end only after the frame is deleted at the bottom of
        // the loop.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "knob", wxPoint(40, 40), wxSize(100, 60));
        // The factory is called as the program would call it, and the cast checks that a numeric
        // option really gets a knob editor. The frame owns the result.
        auto* editor = dynamic_cast<gw::AbstractKnobEdit*>(
            CreateComTypeEditor(option, frame, {}, nullptr, 0, String(), wxBORDER_THEME));
        ASSERT_NE(editor, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(editor, 0, wxEXPAND | wxALL, frame->FromDIP(6));
        frame->SetSizer(sizer);
        // As wide as a property row, as high as the editor asks.
        sizer->SetMinSize(wxSize(gw::scaleByDpiValue(frame, 160), -1));
        // The sizer's minimum fixes the width only. The -1 leaves the height to the editor, so the
        // frame wraps tightly around it.
        frame->SetClientSize(sizer->ComputeFittingClientSize(frame));
        frame->Show();
        korr::testing::settle();

        // The first typed step: "-" over the selected text steps down and
        // shows the tip at the field.
        gw::TextEdit& field = *editor->field();
        field.SetFocus();
        // A minus steps the value only with the text selected or the caret behind it. Otherwise it
        // is typed, and no tip would appear.
        field.SelectAll();
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = '-';
        down.m_uniChar = '-';
        down.SetEventObject(&field);
        field.GetEventHandler()->ProcessEvent(down);
        // The release ends the held key. Without it the undo macro opened by the key press would
        // stay open into the next round.
        wxKeyEvent up(wxEVT_KEY_UP);
        up.m_keyCode = '-';
        up.SetEventObject(&field);
        field.GetEventHandler()->ProcessEvent(up);
        // Memory and field are checked separately: the step must be written, 120 - 1 = 119, and
        // also shown.
        EXPECT_EQ(cal.peek(0x10, 1)[0], 119);
        EXPECT_EQ(field.text(), String("119"));
        gw::BalloonTip* tip = shownBalloon(frame);
        // An assertion that ends the test, because the tip is dereferenced from here on.
        ASSERT_NE(tip, nullptr) << "the first typed step shows the tip";
        frame->Refresh();
        frame->Update();
        korr::testing::settle(3);

        // The tip can reach beyond the frame, so the captured area is the smallest rectangle
        // holding both.
        const wxRect shown = frame->GetScreenRect().Union(tip->GetScreenRect());
        wxImage image;
        // A capture can fail at first, so it is repeated until it gives a valid image. The image
        // of the last attempt is the one used below.
        ASSERT_TRUE(korr::testing::pumpUntil([&] {
            wxYield();
            image = gw::captureScreen(shown);
            return image.IsOk();
        }));
        // Each round writes its own file, for example knob-editor-with-tip-dark-150.png.
        EXPECT_TRUE(image.SaveFile(
            korr::testing::screenshotPath(std::string("knob-editor-with-tip-") + shot.name + ".png")
                .string(),
            wxBITMAP_TYPE_PNG));
        // The tip's texts read on its body, the field's value on the field.
        wxRect body = tip->geometry().body;
        // Moves the body from the tip's coordinates to the picture's. With the tip at screen (60,
        // 90) and the picture starting at (40, 40), the shift is (20, 50).
        body.Offset(tip->GetScreenPosition() - shown.GetPosition());
        EXPECT_TRUE(korr::testing::readsOnItsGround(image, body.Deflate(tip->FromDIP(4))));
        wxRect fieldRect(field.GetScreenPosition() - shown.GetPosition(), field.GetSize());
        // The rectangle is shrunk so that the field's border does not count as text on its ground.
        EXPECT_TRUE(korr::testing::readsOnItsGround(image, fieldRect.Deflate(2), 3.0));
        EXPECT_TRUE(tip->GetScreenRect().Intersects(shown)) << "the tip is on the picture";
        // Takes the editor and its tip along, as both are in its window tree. The events this
        // leaves are handled while theme and scale are still in force.
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace knob_editor_pictures_test
