// The toolkit-drawn button as a window: its class, presses by mouse and
// keyboard (synthetic events), where its clicks go, the default item that
// follows the focus, its images and margins, the theme's colours, colours
// that follow their source, the makers and what a paint shows.
#include "gui/widgets/Button.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/ButtonBase.h"
#include "gui/widgets/tests/TestIcons.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/popupwin.h>
#include <wx/textctrl.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// The messages of the GUI library's assertions while the scope lives.
class AssertMessages
{
public:
    AssertMessages() : previous_(wxSetAssertHandler(&AssertMessages::handler)) { current() = this; }
    ~AssertMessages()
    {
        wxSetAssertHandler(previous_);
        current() = nullptr;
    }
    std::vector<std::string> messages;

private:
    static AssertMessages*& current()
    {
        static AssertMessages* scope = nullptr;
        return scope;
    }
    static void handler(const wxString&, int, const wxString&, const wxString&,
                        const wxString& message)
    {
        if (current())
            current()->messages.push_back(message.ToStdString());
    }
    wxAssertHandler_t previous_;
};

wxBitmapBundle square(int size, unsigned char red)
{
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), red, 20, 30);
    return wxBitmapBundle::FromBitmap(wxBitmap(image));
}

class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "buttons");
        frame->SetSize(400, 300);
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    static void mouse(ButtonBase* button, wxEventType type, wxPoint at = wxPoint(5, 5))
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(button);
        event.m_leftDown =
            type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK || type == wxEVT_MOTION;
        button->ProcessWindowEvent(event);
    }
    static void key(ButtonBase* button, wxEventType type, int code)
    {
        wxKeyEvent event = korr::testing::keyEvent(type);
        event.m_keyCode = code;
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    static void focus(wxWindow* window, wxEventType type)
    {
        wxFocusEvent event(type, window->GetId());
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
    }

    wxFrame* frame = nullptr;
};

} // namespace

TEST_F(ButtonTest, IsAButtonBaseButNoWxButton)
{
    auto* button = new Button(frame, String("&Go"));
    wxObject* object = button;
    EXPECT_FALSE(object->IsKindOf(wxCLASSINFO(wxButton)));
    EXPECT_EQ(wxDynamicCast(button, ButtonBase), button);
    EXPECT_EQ(button->GetClassInfo()->GetClassName(), wxString("Button"));
    EXPECT_EQ(wxString(button->GetClassInfo()->GetBaseClassName1()), wxString("ButtonBase"));
    EXPECT_TRUE(wxCLASSINFO(ButtonBase)->IsDynamic());
    EXPECT_EQ(button->GetName(), "button");
    EXPECT_TRUE(button->AcceptsFocus());
    // Each button keeps its own answer.
    auto* other = new Button(frame, String("&Stay"));
    other->setAcceptsFocus(false);
    EXPECT_FALSE(other->AcceptsFocus());
    EXPECT_TRUE(button->AcceptsFocus());

    // An empty label of a stock id takes the stock label; OK, Cancel and
    // Close without mnemonic.
    EXPECT_EQ((new ButtonBase(frame, wxID_OK, String()))->GetLabel(), "OK");
    EXPECT_EQ((new ButtonBase(frame, wxID_SAVE, String()))->GetLabel(), "&Save");
}

TEST_F(ButtonTest, BothClassesAreMadeByName)
{
    struct Case
    {
        const char* name;
        const char* base;
    };
    int parentSaw = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++parentSaw; });
    // ButtonBase draws itself: its base is the plain control, not wxButton.
    for (const Case& c : {Case{"Button", "ButtonBase"}, Case{"ButtonBase", "wxControl"}}) {
        SCOPED_TRACE(c.name);
        const wxClassInfo* info = wxClassInfo::FindClass(c.name);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(wxString(info->GetBaseClassName1()).utf8_str(), c.base);
        wxObject* object = wxCreateDynamicObject(c.name);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(wxString(object->GetClassInfo()->GetClassName()).utf8_str(), c.name);
        EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(ButtonBase)));
        auto* made = dynamic_cast<ButtonBase*>(object);
        ASSERT_NE(made, nullptr);
        // The two-step form: the window comes with Create and clicks as usual.
        ASSERT_TRUE(made->Create(frame, wxID_ANY, String("Made")));
        parentSaw = 0;
        EXPECT_TRUE(made->SendClickEvent());
        EXPECT_EQ(parentSaw, 1);
        if (auto* button = dynamic_cast<Button*>(made)) {
            int slotSaw = 0;
            button->clicked.connect([&] { ++slotSaw; });
            button->SendClickEvent();
            EXPECT_EQ(slotSaw, 1);
            EXPECT_EQ(parentSaw, 1);
        }
        made->Destroy();
    }
    EXPECT_EQ(wxCreateDynamicObject("korr::gui::wx::Button"), nullptr);
}

TEST_F(ButtonTest, MouseAndKeysPressAndClick)
{
    auto* button = new ButtonBase(frame, wxID_ANY, String("Press"));
    button->SetSize(80, 30);
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        EXPECT_EQ(event.GetEventObject(), button);
        EXPECT_EQ(event.GetId(), button->GetId());
        ++clicks;
    });

    mouse(button, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(button->buttonState(), State_Pressed);
    // Dragged out the press ends, back in it comes again.
    mouse(button, wxEVT_MOTION, wxPoint(200, 5));
    EXPECT_FALSE(button->isPressed());
    mouse(button, wxEVT_MOTION, wxPoint(10, 10));
    EXPECT_TRUE(button->isPressed());
    mouse(button, wxEVT_LEFT_UP);
    EXPECT_FALSE(button->isPressed());
    EXPECT_FALSE(button->HasCapture());
    EXPECT_EQ(clicks, 1);

    // Released outside: no click.
    mouse(button, wxEVT_LEFT_DOWN);
    mouse(button, wxEVT_LEFT_UP, wxPoint(200, 5));
    EXPECT_EQ(clicks, 1);

    // The second press of a double click presses again.
    mouse(button, wxEVT_LEFT_DOWN);
    mouse(button, wxEVT_LEFT_UP);
    mouse(button, wxEVT_LEFT_DCLICK);
    EXPECT_TRUE(button->isPressed());
    mouse(button, wxEVT_LEFT_UP);
    EXPECT_EQ(clicks, 3);

    // A lost capture ends the press without a click.
    mouse(button, wxEVT_LEFT_DOWN);
    button->ReleaseMouse();
    wxMouseCaptureLostEvent lost(button->GetId());
    lost.SetEventObject(button);
    button->ProcessWindowEvent(lost);
    EXPECT_FALSE(button->isPressed());
    mouse(button, wxEVT_LEFT_UP);
    EXPECT_EQ(clicks, 3);

    // Space presses on key down and clicks on key up; Enter clicks.
    key(button, wxEVT_KEY_DOWN, WXK_SPACE);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(clicks, 3);
    key(button, wxEVT_KEY_UP, WXK_SPACE);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(clicks, 4);
    key(button, wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_EQ(clicks, 5);

    // Disabled it takes no press, and a press in progress ends.
    key(button, wxEVT_KEY_DOWN, WXK_SPACE);
    button->Disable();
    EXPECT_FALSE(button->isPressed());
    key(button, wxEVT_KEY_UP, WXK_SPACE);
    mouse(button, wxEVT_LEFT_DOWN);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(button->buttonState(), State_Disabled);
    EXPECT_EQ(clicks, 5);
}

TEST_F(ButtonTest, HoverFollowsEnterAndLeave)
{
    auto* button = new ButtonBase(frame, wxID_ANY, String("Hover"));
    EXPECT_EQ(button->buttonState(), State_Normal);
    mouse(button, wxEVT_ENTER_WINDOW);
    EXPECT_TRUE(button->isMouseInside());
    EXPECT_EQ(button->buttonState(), State_Current);
    mouse(button, wxEVT_LEAVE_WINDOW);
    EXPECT_FALSE(button->isMouseInside());
}

TEST_F(ButtonTest, ClickedSlotEndsTheEventElseTheParentGetsIt)
{
    int parentSaw = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        ++parentSaw;
        event.Skip();
    });
    auto* button = new Button(frame, String("Click"));
    EXPECT_FALSE(button->SendClickEvent());
    EXPECT_EQ(parentSaw, 1);

    int slotSaw = 0;
    button->clicked.connect([&] { ++slotSaw; });
    EXPECT_TRUE(button->SendClickEvent());
    EXPECT_EQ(slotSaw, 1);
    EXPECT_EQ(parentSaw, 1);

    // Command takes the same way.
    wxCommandEvent command(wxEVT_BUTTON, button->GetId());
    command.SetEventObject(button);
    button->Command(command);
    EXPECT_EQ(slotSaw, 2);
}

TEST_F(ButtonTest, AClickedSlotMayDestroyTheButton)
{
    // A "remove" button that takes its own row with it, clicked by the
    // mouse, by Space and by Enter.
    for (const char* by : {"mouse", "Space", "Enter"}) {
        SCOPED_TRACE(by);
        auto* button = new Button(frame, String("Remove"));
        button->SetSize(80, 30);
        wxWeakRef<wxWindow> alive(button);
        button->clicked.connect([button] { button->Destroy(); });
        if (by == std::string("mouse")) {
            mouse(button, wxEVT_LEFT_DOWN);
            mouse(button, wxEVT_LEFT_UP);
        } else if (by == std::string("Space")) {
            key(button, wxEVT_KEY_DOWN, WXK_SPACE);
            key(button, wxEVT_KEY_UP, WXK_SPACE);
        } else {
            key(button, wxEVT_KEY_DOWN, WXK_RETURN);
        }
        EXPECT_FALSE(alive);
    }
}

TEST_F(ButtonTest, FocusMakesTheTemporaryDefaultItem)
{
    // The default look follows only while the application is active.
    const bool wasActive = wxTheApp->IsActive();
    wxTheApp->SetActive(true, nullptr);
    auto* first = new Button(frame, String("First"));
    auto* second = new Button(frame, String("Second"));
    EXPECT_EQ(first->SetDefault(), nullptr);
    EXPECT_EQ(frame->GetDefaultItem(), first);
    EXPECT_TRUE(first->hasDefaultLook());
    EXPECT_EQ(second->SetDefault(), first);
    EXPECT_FALSE(first->hasDefaultLook());
    EXPECT_EQ(first->SetDefault(), second);

    focus(second, wxEVT_SET_FOCUS);
    EXPECT_EQ(frame->GetTmpDefaultItem(), second);
    EXPECT_EQ(frame->GetDefaultItem(), second);
    EXPECT_TRUE(second->hasDefaultLook());
    EXPECT_FALSE(first->hasDefaultLook());

    focus(second, wxEVT_KILL_FOCUS);
    EXPECT_EQ(frame->GetTmpDefaultItem(), nullptr);
    EXPECT_EQ(frame->GetDefaultItem(), first);
    EXPECT_TRUE(first->hasDefaultLook());
    EXPECT_FALSE(second->hasDefaultLook());

    // Destroyed while the temporary default, it gives the default back.
    focus(second, wxEVT_SET_FOCUS);
    delete second;
    EXPECT_EQ(frame->GetTmpDefaultItem(), nullptr);
    EXPECT_TRUE(first->hasDefaultLook());

    // An inactive application shows no new default look (it only clears).
    auto* third = new Button(frame, String("Third"));
    wxTheApp->SetActive(false, nullptr);
    EXPECT_EQ(third->SetDefault(), first);
    EXPECT_FALSE(first->hasDefaultLook());
    EXPECT_FALSE(third->hasDefaultLook());
    wxTheApp->SetActive(wasActive, nullptr);
}

TEST_F(ButtonTest, ImagesAndMargins)
{
    AssertMessages asserts;
    auto* button = new ButtonBase(frame, wxID_ANY, String("OK"));
    // Margins and position need a bitmap first.
    button->SetBitmapMargins(2, 2);
    button->SetBitmapPosition(wxRIGHT);
    EXPECT_EQ(asserts.messages, (std::vector<std::string>{"SetBitmap() must be called first",
                                                          "SetBitmap() must be called first"}));
    EXPECT_EQ(button->GetBitmapMargins(), wxSize(0, 0));

    // The first bitmap is the normal one, whatever state it was given for;
    // beside a label its margin is (char width, char height / 2).
    button->SetBitmapPressed(square(16, 1));
    ASSERT_TRUE(button->hasImageData());
    EXPECT_EQ(button->GetBitmapLabel().ConvertToImage().GetRed(0, 0), 1);
    EXPECT_FALSE(button->GetBitmapPressed().IsOk());
    EXPECT_EQ(button->GetBitmapMargins(),
              wxSize(button->GetCharWidth(), button->GetCharHeight() / 2));
    EXPECT_EQ(button->bitmapPosition(), wxLEFT);
    button->SetBitmapPressed(square(16, 2));
    EXPECT_EQ(button->GetBitmapPressed().ConvertToImage().GetRed(0, 0), 2);
    EXPECT_EQ(button->GetBitmapLabel().ConvertToImage().GetRed(0, 0), 1);
    button->SetBitmapPosition(wxBOTTOM);
    EXPECT_EQ(button->bitmapPosition(), wxBOTTOM);
    // Any other side is reported when painted, and painted as the left.
    button->SetBitmapPosition(wxALL);
    button->SetSize(80, 30);
    wxBitmap canvas(80, 30, 24);
    {
        wxMemoryDC dc(canvas);
        button->paint(dc);
    }
    ASSERT_EQ(asserts.messages.size(), 3u);
    EXPECT_EQ(asserts.messages[2], "invalid direction");
    asserts.messages.pop_back();

    // An invalid bitmap for any state removes every image.
    button->SetBitmapCurrent(wxBitmapBundle());
    EXPECT_FALSE(button->hasImageData());
    EXPECT_FALSE(button->GetBitmapLabel().IsOk());
    EXPECT_FALSE(button->GetBitmapPressed().IsOk());

    // Without a label the margin is none.
    auto* bare = new ButtonBase(frame, wxID_ANY, String());
    bare->SetBitmap(square(16, 3), wxTOP);
    EXPECT_EQ(bare->GetBitmapMargins(), wxSize(0, 0));
    EXPECT_EQ(bare->bitmapPosition(), wxTOP);
    EXPECT_EQ(asserts.messages.size(), 2u);
}

TEST_F(ButtonTest, IconButtonsMarginsAndStyle)
{
    AssertMessages asserts;
    const Icon icon = test::translucentSquareIcon(40);
    enum Made
    {
        WithIcon,
        WithEmptyIcon,
        TextOnly,
    };
    struct Case
    {
        const char* name;
        Made made;
        const char* label;
        bool image;
        bool noText;
        bool closer;
    };
    const Case cases[] = {
        {"icon and label", WithIcon, "OK", true, false, true},
        {"icon alone", WithIcon, "", true, true, false},
        {"label alone", TextOnly, "OK", false, false, false},
        // No image, so no margins to move.
        {"empty icon", WithEmptyIcon, "OK", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = c.made == TextOnly
                           ? new Button(frame, String(c.label))
                           : new Button(frame, c.made == WithIcon ? icon : Icon(), String(c.label));
        EXPECT_EQ(button->hasImageData(), c.image);
        EXPECT_EQ(button->HasFlag(wxBU_NOTEXT), c.noText);
        EXPECT_EQ(button->GetBitmapMargins(), c.closer ? wxSize(-3, -3) : wxSize(0, 0));
        if (c.image) {
            EXPECT_EQ(button->bitmapPosition(), wxLEFT);
            EXPECT_TRUE(button->isOwnerDrawn());
            // The disabled state shows the icon's disabled look.
            EXPECT_TRUE(button->GetBitmapDisabled().IsOk());
            EXPECT_NE(button->GetBitmapDisabled().ConvertToImage().GetRed(8, 8),
                      button->GetBitmapLabel().ConvertToImage().GetRed(8, 8));
        }
        EXPECT_EQ(button->icon().isEmpty(), c.made != WithIcon);
    }

    // An empty icon removes the images and keeps the position.
    auto* button = new Button(frame, icon, String("Go"));
    button->SetBitmapPosition(wxRIGHT);
    button->setIcon(Icon());
    EXPECT_FALSE(button->hasImageData());
    button->setIcon(icon);
    EXPECT_EQ(button->bitmapPosition(), wxLEFT);
    EXPECT_TRUE(asserts.messages.empty());
}

TEST_F(ButtonTest, DarkThemeTakesButtonTextAndFace)
{
    ProgramGraphicsScope graphics;
    korr::testing::SystemColourScope colours([](int entry) {
        return RgbaColour{static_cast<unsigned char>(entry * 8), 50, 60, 255};
    });
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        graphics.graphics().themeMode = mode;
        auto* button = new Button(frame, String("Dark"));
        if (mode == 1) {
            EXPECT_EQ(button->GetForegroundColour(), systemColour(18));
            EXPECT_EQ(button->GetBackgroundColour(), systemColour(15));
            EXPECT_EQ(ButtonBase::look(), ButtonLook::Dark);
        } else {
            // The light theme leaves the window's colours alone.
            EXPECT_FALSE(button->UseBgCol());
            EXPECT_FALSE(button->UseForegroundColour());
            EXPECT_EQ(ButtonBase::look(), ButtonLook::Native);
        }
    }
    graphics.graphics().themeMode = 2;
    EXPECT_EQ(ButtonBase::look(), ButtonLook::Classic);
}

TEST_F(ButtonTest, NormalColoursFollowTheirSource)
{
    auto* button = new ButtonBase(frame, wxID_ANY, String("Colours"));
    SmartColour face(ColourRgba{10, 20, 30, 255});
    SmartColour text(ColourRgba{200, 210, 220, 255});
    button->setBackgroundNormal(SmartColour(&face));
    button->setForegroundNormal(SmartColour(&text));
    face.setColour(ColourRgba{11, 22, 33, 255});
    EXPECT_EQ(button->GetBackgroundColour(), wxColour(11, 22, 33));
    text.setColour(ColourRgba{1, 2, 3, 255});
    EXPECT_EQ(button->GetForegroundColour(), wxColour(1, 2, 3));

    // A hover colour's change keeps a face set on the window directly.
    auto* themed = new ButtonBase(frame, wxID_ANY, String("Themed"));
    themed->SetBackgroundColour(wxColour(90, 90, 90));
    SmartColour hover(ColourRgba{1, 1, 1, 255});
    themed->setBackgroundHover(SmartColour(&hover));
    hover.setColour(ColourRgba{2, 2, 2, 255});
    EXPECT_EQ(themed->GetBackgroundColour(), wxColour(90, 90, 90));
}

TEST_F(ButtonTest, MakersUseTheTranslationAndTheStandardIcons)
{
    Button* ok = nullptr;
    Button* cancel = nullptr;
    {
        const TranslationDelegateHook::Scope brackets(
            [](const String& text) { return String("[") + text + "]"; });
        ok = makeOkButton(frame);
        cancel = makeCancelButton(frame);
    }
    EXPECT_EQ(ok->GetId(), 5100);
    EXPECT_EQ(ok->GetLabel(), "[&Ok]");
    EXPECT_FALSE(ok->hasImageData());
    EXPECT_EQ(cancel->GetId(), 5101);
    EXPECT_EQ(cancel->GetLabel(), "[&Cancel]");
    EXPECT_FALSE(cancel->HasFlag(wxBU_EXACTFIT));

    // The icon first, else the bitmap.
    std::optional<StandardButtonImagesScope> images(std::in_place, test::squareIcon(50), Icon(),
                                                    wxBitmap(),
                                                    square(16, 60).GetBitmap(wxSize(16, 16)));
    Button* withIcon = makeLabelledOkButton(frame, String("Save"));
    Button* withBitmap = makeLabelledCancelButton(frame, String("Stop"));
    images.reset();
    EXPECT_EQ(withIcon->GetLabel(), "Save");
    ASSERT_TRUE(withIcon->hasImageData());
    EXPECT_EQ(withIcon->GetBitmapLabel().ConvertToImage().GetRed(8, 8), 50);
    ASSERT_TRUE(withBitmap->hasImageData());
    EXPECT_EQ(withBitmap->GetId(), wxID_CANCEL);
    EXPECT_EQ(withBitmap->GetBitmapLabel().ConvertToImage().GetRed(8, 8), 60);
    EXPECT_EQ(withBitmap->GetBitmapMargins(), wxSize(-3, -3));
}

TEST_F(ButtonTest, BestSizeFromLabelBitmapAndStyle)
{
    ProgramGraphicsScope graphics;
    graphics.graphics().themeMode = 2;
    auto* standard = new ButtonBase(frame, wxID_ANY, String("Go"));
    auto* exact = new ButtonBase(frame, wxID_ANY, String("Go"), wxBU_EXACTFIT);
    const wxSize standardSize = ButtonBase::defaultSize() + wxSize(4, 4);
    EXPECT_EQ(standard->GetBestSize(), standardSize);
    EXPECT_LT(exact->GetBestSize().x, standardSize.x);
    // Every line of a label counts.
    auto* twoLines = new ButtonBase(frame, wxID_ANY, String("Go\nGo"), wxBU_EXACTFIT);
    EXPECT_GT(twoLines->GetBestSize().y, exact->GetBestSize().y);

    // A bitmap alone: the bitmap and the classic frame's 4; the native look
    // adds its content margins instead.
    auto* image = new Button(frame, square(16, 1));
    EXPECT_EQ(image->GetBestSize(), wxSize(20, 20));
    graphics.graphics().themeMode = 0;
    image->InvalidateBestSize();
    EXPECT_EQ(image->GetBestSize(), wxSize(24, 24));
    auto* borderless = new Button(frame, square(16, 1), wxID_ANY, wxBORDER_NONE);
    EXPECT_EQ(borderless->GetBestSize(), wxSize(16, 16));
}

TEST_F(ButtonTest, PaintShowsTheStateColours)
{
    ProgramGraphicsScope graphics;
    korr::testing::SystemColourScope colours([](int entry) {
        return RgbaColour{static_cast<unsigned char>(entry * 8), 50, 60, 255};
    });
    const auto paintedAt = [](ButtonBase* button, wxPoint at) {
        wxBitmap bitmap(button->GetClientSize(), 24);
        {
            wxMemoryDC dc(bitmap);
            button->paint(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        return wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y),
                        image.GetBlue(at.x, at.y));
    };
    const wxColour hover(200, 100, 0);
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        graphics.graphics().themeMode = mode;
        auto* button = new ButtonBase(frame, wxID_ANY, String());
        button->SetSize(60, 30);
        button->SetBackgroundColour(wxColour(30, 40, 50));
        button->setBackgroundHover(toSmartColour(hover));
        const wxPoint centre(30, 15);
        if (mode == 0) {
            // The native face stays the platform's.
            mouse(button, wxEVT_ENTER_WINDOW);
            EXPECT_FALSE(korr::testing::nearColour(paintedAt(button, centre), hover, 0));
            continue;
        }
        EXPECT_EQ(paintedAt(button, centre), wxColour(30, 40, 50));
        // The frame's corner: the highlight of the classic raised frame, the
        // dark look's shadow ring.
        EXPECT_EQ(paintedAt(button, wxPoint(0, 0)), systemColour(mode == 1 ? 16 : 20));
        mouse(button, wxEVT_ENTER_WINDOW);
        EXPECT_EQ(paintedAt(button, centre), hover);
        // The default item's dark frame is the highlight.
        button->SetDefault();
        EXPECT_EQ(paintedAt(button, wxPoint(0, 0)), systemColour(mode == 1 ? 20 : 21));
        mouse(button, wxEVT_LEAVE_WINDOW);
        // A borderless button is all face.
        button->setBorderless(true);
        EXPECT_EQ(paintedAt(button, wxPoint(0, 0)), wxColour(30, 40, 50));
    }
}

namespace {

wxImage paintedImage(ButtonBase* button)
{
    wxBitmap bitmap(button->GetClientSize(), 24);
    {
        wxMemoryDC dc(bitmap);
        button->paint(dc);
    }
    return bitmap.ConvertToImage();
}

// Whether any pixel of the rows differs from the colour.
bool rowsDiffer(const wxImage& image, int firstRow, int lastRow, const wxColour& colour)
{
    for (int y = firstRow; y <= lastRow; ++y)
        for (int x = 8; x < image.GetWidth() - 8; ++x)
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != colour)
                return true;
    return false;
}

} // namespace

TEST_F(ButtonTest, AcceleratorFlagsDropTheFocusRectangle)
{
    ProgramGraphicsScope graphics;
    graphics.graphics().themeMode = 2;
    auto* button = new ButtonBase(frame, wxID_ANY, String("&Wide"));
    button->SetSize(120, 40);
    const wxColour face(200, 200, 200);
    button->SetBackgroundColour(face);
    button->SetFocus();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return wxWindow::FindFocus() == button; }));

    const wxImage plain = paintedImage(button);
    wxImage shown;
    wxImage hidden;
    {
        const ButtonBase::AlwaysShowAcceleratorsScope show(true);
        shown = paintedImage(button);
        const ButtonBase::AlwaysHideAcceleratorsScope hide(true);
        hidden = paintedImage(button);
    }

    // The focus rectangle runs around the label, in the rows above its
    // text (the label is centred in the frame's inside).
    const int textTop = 5 + 16 - button->GetTextExtent("Wide").y / 2;
    EXPECT_TRUE(rowsDiffer(plain, 3, textTop - 1, face));
    EXPECT_FALSE(rowsDiffer(shown, 3, textTop - 1, face));
    EXPECT_FALSE(rowsDiffer(hidden, 3, textTop - 1, face));
    // Shown, the mnemonic is underlined; hidden (the flag wins) it is not.
    EXPECT_NE(std::vector<unsigned char>(shown.GetData(), shown.GetData() + 120 * 40 * 3),
              std::vector<unsigned char>(hidden.GetData(), hidden.GetData() + 120 * 40 * 3));
}

// A focused button with a near-black icon, painted by itself at 100 % and
// 150 % in the light and the dark theme: on the dark face the icon shows in
// its light form, and in both the dotted focus rectangle goes around the
// icon, one pixel clear of it at least, never through it.
TEST_F(ButtonTest, TheIconReadsOnTheFaceAndTheFocusGoesAroundIt)
{
    ProgramGraphicsScope graphics;
    for (int scale : {100, 150})
        for (bool dark : {false, true}) {
            SCOPED_TRACE(std::to_string(scale) + (dark ? " dark" : " light"));
            korr::testing::FixedDpi dpi(96 * scale / 100);
            const DpiSourceHook::Scope fixedDpi(&dpi);
            std::optional<korr::testing::ThemeScope> theme;
            if (dark)
                theme.emplace(1);
            auto* button = new Button(frame, test::translucentSquareIcon(0), String("&Focused"));
            button->SetFont(button->GetFont().Scaled(scale / 100.0f));
            button->InvalidateBestSize();
            button->SetSize(button->GetBestSize());
            button->SetFocus();
            ASSERT_TRUE(korr::testing::pumpUntil([&] { return wxWindow::FindFocus() == button; }));
            const wxImage image = paintedImage(button);
            const wxColour face = dark ? systemColour(wxSYS_COLOUR_BTNFACE) : wxNullColour;
            const wxColour text = button->GetForegroundColour();
            const auto at = [&](int x, int y) {
                return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            };

            // The icon: the pixels of its bluish colour (the text is grey),
            // the light form on the dark face, the icon itself otherwise.
            const auto iconPixel = [&](const wxColour& c) {
                return dark ? c.Blue() > 200 && c.Blue() - c.Red() > 20
                            : c.Red() < 20 && c.Blue() > 20 && c.Blue() < 50;
            };
            wxRect square;
            for (int y = 0; y < image.GetHeight(); ++y)
                for (int x = 0; x < image.GetWidth(); ++x)
                    if (iconPixel(at(x, y)))
                        square = square.IsEmpty() ? wxRect(x, y, 1, 1)
                                                  : square.Union(wxRect(x, y, 1, 1));
            EXPECT_EQ(square.GetSize(), wxSize(16, 16) * scale / 100);
            ASSERT_GT(square.width, 4);
            const wxColour shown = at(square.x + square.width / 2, square.y + square.height / 2);
            if (dark) {
                EXPECT_GE(korr::testing::contrastRatio(shown, face), 3.0);
            } else {
                // As it is (resampled at 150 %).
                EXPECT_TRUE(korr::testing::nearColour(shown, wxColour(0, 20, 30), 3))
                    << shown.GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
            }
            // Not a dot on the icon: every pixel of the square is its colour.
            int others = 0;
            for (int y = square.y; y <= square.GetBottom(); ++y)
                for (int x = square.x; x <= square.GetRight(); ++x)
                    others += !iconPixel(at(x, y));
            EXPECT_EQ(others, 0);
            // The rectangle's dots in the label's colour: above the icon, in
            // its columns, a row of them, but none just above it; likewise
            // left of it, in its rows.
            int above = 0;
            int justAbove = 0;
            for (int x = square.x; x <= square.GetRight(); ++x) {
                for (int y = 0; y < square.y - 1; ++y)
                    above += at(x, y) == text;
                justAbove += at(x, square.y - 1) == text;
            }
            EXPECT_GE(above, square.width / 2 - 1);
            EXPECT_EQ(justAbove, 0);
            int before = 0;
            int justBefore = 0;
            for (int y = square.y; y <= square.GetBottom(); ++y) {
                for (int x = 0; x < square.x - 1; ++x)
                    before += at(x, y) == text;
                justBefore += at(square.x - 1, y) == text;
            }
            EXPECT_GE(before, square.height / 2 - 1);
            EXPECT_EQ(justBefore, 0);
            button->Destroy();
            theme.reset();
        }
}

TEST_F(ButtonTest, NativeLookAppliesOnlyTheTextColours)
{
    ProgramGraphicsScope graphics;
    graphics.graphics().themeMode = 0;
    auto* button = new ButtonBase(frame, wxID_ANY, String("WWWW"));
    button->SetSize(140, 40);
    button->SetFont(button->GetFont().Scaled(1.6f).Bold());
    button->setForegroundHover(toSmartColour(wxColour(255, 0, 0)));
    button->setBackgroundHover(toSmartColour(wxColour(0, 0, 255)));
    const auto count = [](const wxImage& image, auto test) {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                n += test(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        return n;
    };
    const auto red = [](int r, int g, int b) { return r > 200 && g < 80 && b < 80; };
    const auto blue = [](int r, int g, int b) { return r < 40 && g < 40 && b > 200; };
    EXPECT_EQ(count(paintedImage(button), red), 0);
    mouse(button, wxEVT_ENTER_WINDOW);
    const wxImage hovered = paintedImage(button);
    EXPECT_GT(count(hovered, red), 0);
    EXPECT_EQ(count(hovered, blue), 0);
}

TEST_F(ButtonTest, EnterInATextFieldClicksTheDefaultButton)
{
    auto* text = new wxTextCtrl(frame, wxID_ANY, "plain", wxPoint(0, 0));
    auto* entered = new wxTextCtrl(frame, wxID_ANY, "own Enter", wxPoint(0, 40), wxDefaultSize,
                                   wxTE_PROCESS_ENTER);
    auto* button = new Button(frame, String("OK"));
    button->Move(0, 80);
    int clicks = 0;
    button->clicked.connect([&] { ++clicks; });
    button->SetDefault();
    const auto enter = [&](wxWindow* focus) {
        focus->SetFocus();
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return wxWindow::FindFocus() == focus; }));
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
        event.m_keyCode = WXK_RETURN;
        event.SetEventObject(focus);
        frame->ProcessWindowEvent(event);
    };
    enter(text);
    EXPECT_EQ(clicks, 1);
    // A field that takes Enter itself keeps it.
    enter(entered);
    EXPECT_EQ(clicks, 1);
    button->Disable();
    enter(text);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, AWindowThatIsNoTopLevelFrameHasNoDefaultItem)
{
    AssertMessages asserts;
    // A popup is top-level but no wxTopLevelWindow.
    auto* popup = new wxPopupWindow(frame);
    auto* button = new Button(popup, String("Popup"));
    EXPECT_EQ(button->SetDefault(), nullptr);
    focus(button, wxEVT_SET_FOCUS);
    EXPECT_EQ(asserts.messages,
              (std::vector<std::string>{"button without top level window?",
                                        "logic error in GetTLWParentIfNotBeingDeleted()"}));
    popup->Destroy();
}
