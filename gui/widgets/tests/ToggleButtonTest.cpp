// The toggle button: the order of what a user toggle sends, what setting the
// value emits, the command and update-UI paths, and the pressed look of a
// checked button.
#include "gui/widgets/ToggleButton.h"
#include "core/foundation/base/String.h"
#include "gui/widgets/tests/TestIcons.h"
#include "testing/KeyEvents.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/tglbtn.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class ToggleButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "toggle buttons");
        frame->SetSize(300, 200);
        frame->Show();
        button = new ToggleButton(frame, String("Toggle"));
        button->SetSize(80, 30);
        button->valueChanged.connect(
            [this](bool on) { log.push_back(std::string("valueChanged ") + (on ? "1" : "0")); });
        button->toggled.connect(
            [this](bool on) { log.push_back(std::string("toggled ") + (on ? "1" : "0")); });
        button->clicked.connect([this] { log.push_back("clicked"); });
        frame->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& event) {
            EXPECT_EQ(event.GetEventObject(), button);
            EXPECT_EQ(event.GetId(), button->GetId());
            log.push_back("command " + std::to_string(event.GetInt()));
        });
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { log.push_back("button"); });
    }
    void TearDown() override { frame->Destroy(); }

    void mouse(wxEventType type)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(5, 5));
        event.SetEventObject(button);
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        button->ProcessWindowEvent(event);
    }
    void key(wxEventType type, int code)
    {
        wxKeyEvent event = korr::testing::keyEvent(type);
        event.m_keyCode = code;
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }

    wxFrame* frame = nullptr;
    ToggleButton* button = nullptr;
    std::vector<std::string> log;
};

} // namespace

TEST_F(ToggleButtonTest, UserToggleEmitsValueThenCommandThenToggled)
{
    EXPECT_FALSE(button->GetValue());
    mouse(wxEVT_LEFT_DOWN);
    mouse(wxEVT_LEFT_UP);
    EXPECT_TRUE(button->GetValue());
    EXPECT_EQ(log, (std::vector<std::string>{"valueChanged 1", "command 1", "toggled 1"}));

    // Space toggles back, on key up; no button command, no clicked.
    log.clear();
    key(wxEVT_KEY_DOWN, WXK_SPACE);
    EXPECT_TRUE(log.empty());
    key(wxEVT_KEY_UP, WXK_SPACE);
    EXPECT_FALSE(button->GetValue());
    EXPECT_EQ(log, (std::vector<std::string>{"valueChanged 0", "command 0", "toggled 0"}));
}

TEST_F(ToggleButtonTest, SetValueEmitsOnlyChanges)
{
    button->SetValue(false);
    EXPECT_TRUE(log.empty());
    button->SetValue(true);
    button->SetValue(true);
    EXPECT_EQ(log, (std::vector<std::string>{"valueChanged 1"}));

    // Command sets the value from the event's integer, then processes it.
    log.clear();
    wxCommandEvent command(wxEVT_TOGGLEBUTTON, button->GetId());
    command.SetInt(0);
    command.SetEventObject(button);
    button->Command(command);
    EXPECT_FALSE(button->GetValue());
    EXPECT_EQ(log, (std::vector<std::string>{"valueChanged 0", "command 0"}));
}

TEST_F(ToggleButtonTest, AReceiverOfTheNewValueMayDestroyTheButton)
{
    for (const bool byCommand : {false, true}) {
        SCOPED_TRACE(byCommand);
        auto* doomed = new ToggleButton(frame, String("Doomed"));
        GuardedPtr<ToggleButton> alive(doomed);
        doomed->valueChanged.connect([doomed](bool) { doomed->Destroy(); });
        if (byCommand) {
            wxCommandEvent command(wxEVT_TOGGLEBUTTON, doomed->GetId());
            command.SetInt(1);
            command.SetEventObject(doomed);
            doomed->Command(command);
        } else {
            doomed->SetValue(true);
        }
        EXPECT_FALSE(alive);
    }
    // The command of a destroyed button reaches nobody.
    EXPECT_TRUE(log.empty());
}

TEST_F(ToggleButtonTest, UpdateUiHandlerSetsTheCheckState)
{
    bool check = true;
    frame->Bind(
        wxEVT_UPDATE_UI, [&](wxUpdateUIEvent& event) { event.Check(check); }, button->GetId());
    button->UpdateWindowUI();
    EXPECT_TRUE(button->GetValue());
    check = false;
    button->UpdateWindowUI();
    EXPECT_FALSE(button->GetValue());
    EXPECT_EQ(log, (std::vector<std::string>{"valueChanged 1", "valueChanged 0"}));

    // A hidden button is left alone.
    check = true;
    button->Hide();
    button->UpdateWindowUI();
    EXPECT_FALSE(button->GetValue());
}

TEST_F(ToggleButtonTest, CheckedButtonLooksPushed)
{
    auto* icon = new ToggleButton(frame, test::squareIcon(10), String("Icon"));
    for (ToggleButton* b : {button, icon}) {
        EXPECT_FALSE(b->isPushed());
        EXPECT_EQ(b->buttonState(), State_Normal);
        b->SetValue(true);
        EXPECT_TRUE(b->isPushed());
        EXPECT_EQ(b->buttonState(), State_Pressed);
    }
    EXPECT_TRUE(icon->GetBitmapLabel().IsOk());
    // Disabled wins over the checked look.
    icon->Disable();
    EXPECT_EQ(icon->buttonState(), State_Disabled);
}

TEST_F(ToggleButtonTest, CheckedButtonShowsItsPressedBitmap)
{
    auto* icon = new ToggleButton(frame, test::squareIcon(10), String());
    icon->SetBitmapPressed(test::squareIcon(60).bundle());
    icon->SetSize(40, 40);
    const auto shownRed = [icon] {
        wxBitmap bitmap(40, 40, 24);
        {
            wxMemoryDC dc(bitmap);
            icon->paint(dc);
        }
        // The icon-only button centres its 16 x 16 icon.
        return bitmap.ConvertToImage().GetRed(20, 20);
    };
    EXPECT_EQ(shownRed(), 10);
    icon->SetValue(true);
    EXPECT_EQ(shownRed(), 60);
}

TEST_F(ToggleButtonTest, AlignmentStylesMoveTheLabel)
{
    // The bounding box of the label's ink in a 120 x 40 face: centred by
    // default, at the side each style names.
    button->SetLabel("WW");
    button->SetSize(120, 40);
    const auto inkBox = [this] {
        wxBitmap bitmap(120, 40, 24);
        {
            wxMemoryDC dc(bitmap);
            button->paint(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        // The face's colour at a spot no label reaches in any alignment.
        const unsigned char faceR = image.GetRed(60, 6);
        const unsigned char faceG = image.GetGreen(60, 6);
        const unsigned char faceB = image.GetBlue(60, 6);
        wxRect box;
        // Inside the frame only (which is drawn in other colours).
        for (int y = 8; y < 32; ++y)
            for (int x = 8; x < 112; ++x) {
                const int d = std::abs(image.GetRed(x, y) - faceR) +
                              std::abs(image.GetGreen(x, y) - faceG) +
                              std::abs(image.GetBlue(x, y) - faceB);
                if (d > 120)
                    box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
            }
        return box;
    };
    const wxRect centred = inkBox();
    ASSERT_FALSE(centred.IsEmpty());
    EXPECT_NEAR(centred.x + centred.width / 2, 60, 3);

    struct Case
    {
        long style;
        int dx; // sign of the move across
        int dy; // sign of the move up or down
    };
    const Case cases[] = {
        {wxBU_LEFT, -1, 0},
        {wxBU_RIGHT, 1, 0},
        {wxBU_TOP, 0, -1},
        {wxBU_BOTTOM, 0, 1},
        {wxBU_LEFT | wxBU_BOTTOM, -1, 1},
    };
    const auto sign = [](int v) { return v < -5 ? -1 : v > 5 ? 1 : 0; };
    const auto signY = [](int v) { return v < -2 ? -1 : v > 2 ? 1 : 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        button->SetWindowStyleFlag(c.style);
        const wxRect box = inkBox();
        ASSERT_FALSE(box.IsEmpty());
        EXPECT_EQ(sign(box.x - centred.x), c.dx);
        EXPECT_EQ(signY(box.y - centred.y), c.dy);
    }
}
