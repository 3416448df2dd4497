// The caption as a window under a display: mouse presses and releases on its
// buttons, the owner's presses and drags, the focus, the font setting, what
// it paints (read back as pixel values) and a screenshot for a reviewer.
#include "app/docking/DockCaption.h"

#include "app/docking/DockCaptionLayout.h"
#include "app/docking/IDockCaptionOwner.h"
#include "app/docking/tests/ColourPrinting.h"
#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourScheme.h"
#include "core/runtime/settings/FontSettings.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/FilterApp.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace txcore;
using korr::RCPtr;
using korr::String;
using korr::Variant;
using korr::gui::wx::Icon;

namespace {

// Every window and context at 96 DPI, whatever the display says.
class FixedDpi : public korr::gui::wx::DpiSource
{
public:
    // The three overrides read the same field, so a test that changes ppi moves the screen, the
    // windows and the contexts together.
    int screenDpi() override { return ppi; }
    int windowDpi(const wxWindow&) override { return ppi; }
    wxSize dcDpi(const wxDC&) override { return wxSize(ppi, ppi); }
    // Public and changeable: the scaling test sets 144 and 192 here before it makes the caption
    // that is to be measured.
    int ppi = 96;
};

// Settings held in memory, so the font size the tests see doesn't depend on what the user of the
// machine has stored. Tests write straight into the map, which tells nobody about the change.
class MapSettings : public korr::ISettings
{
public:
    bool setValue(const String& key, const Variant& value) override
    {
        values[key] = value;
        return true;
    }
    // A missing key gives the caller's default. A stored value is handed back as it is, whatever
    // its type, which is how the font test gets the text "large" to a caller that wants a number.
    Variant value(const String& key, const Variant& defaultValue) const override
    {
        auto it = values.find(key);
        return it == values.end() ? defaultValue : it->second;
    }
    void remove(const String& key) override { values.erase(key); }
    std::map<String, Variant> values;
};

// Stands in for the docked window: it fills the caption the way the window
// does (title, icon, close button first, then the pin toggle) and records
// what the caption asks of it.
class FakeOwner : public IDockCaptionOwner
{
public:
    void selectForLayoutEditor() override { calls.push_back("layout"); }
    void select() override { calls.push_back("select"); }
    // Records the drag and returns at once. No drag loop runs, so a test can send the matching
    // release itself.
    void startDrag(int button, const wxPoint& screen) override
    {
        calls.push_back("drag");
        dragButton = button;
        dragPoint = screen;
    }

    // The order of the two add calls is what the layout test checks: the button added first stands
    // furthest right. Filling a second caption replaces the references kept here, so close and pin
    // belong to the caption made last.
    void fill(DockCaption& caption)
    {
        caption.setTitle(String("Ignition timing"));
        caption.setIcon(korr::gui::wx::svgIcon(String("M 2,2 H 14 V 14 H 2 Z")));
        // The returned reference is kept beside the caption's own, so a test can still look at the
        // button after the caption is gone. The callback captures this object, which therefore has
        // to outlive the buttons' clicks.
        close = caption.addButton(
            korr::gui::wx::svgIcon(String("M 4,3 L 13,12 L 12,13 L 3,4 Z M 12,3 L 13,4 L 4,13 "
                                          "L 3,12 Z")),
            [this] {
                // Counted before onClose runs, because onClose may destroy the caption and the
                // click must still show up in the count.
                ++closes;
                if (onClose)
                    onClose();
            },
            String("Close"));
        // The callback is given the new state, so pins holds the history of the toggles: on and
        // then off gives {true, false}.
        pin = caption.addToggleButton(
            korr::gui::wx::svgIcon(String("M 6,2 H 10 V 9 H 12 V 10 H 4 V 9 H 6 Z M 7,10 H 9 "
                                          "V 14 H 7 Z")),
            korr::gui::wx::svgIcon(String("M 2,6 H 9 V 4 H 10 V 12 H 9 V 10 H 2 Z M 10,7 H 14 "
                                          "V 9 H 10 Z")),
            [this](bool on) { pins.push_back(on); }, String("Pin / Auto Hide"));
    }

    std::vector<std::string> calls;
    int dragButton = -1;
    wxPoint dragPoint;
    RCPtr<DockButton> close;
    RCPtr<DockButton> pin;
    int closes = 0;
    std::vector<bool> pins;
    // Empty unless a test sets it. It lets a test do something drastic in the middle of a click.
    std::function<void()> onClose;
};

// The fixture's windows are made in SetUp and destroyed in TearDown, while the members they lean
// on (the app, the DPI source, the settings, the owner) live from before the first to after the
// second.
class DockCaptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs for each test in the same process, so the handlers are added just when the
        // PNG one is missing. The screenshot test needs it to save its images.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        // Both hooks go in before the first window, so that no window is measured with the
        // display's own DPI or reads the user's real settings.
        fixedDpi.emplace(&dpi);
        settingsAccessor.emplace([this] { return &settings; });
        frame = new wxFrame(nullptr, wxID_ANY, "caption", wxPoint(20, 30), wxSize(320, 120));
        host = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 60));
        other = new wxTextCtrl(frame, wxID_ANY, String(), wxPoint(0, 70), wxSize(100, 24));
        frame->Show();
    }
    void TearDown() override
    {
        // A frame is deleted with a delay: Destroy() puts it on the pending list and the idle
        // processing deletes it. Doing both here means the windows die while the hooks are still
        // in place.
        frame->Destroy();
        wxTheApp->ProcessIdle();
        settingsAccessor.reset();
        fixedDpi.reset();
    }

    // Makes a caption that is ready for mouse events. The host panel owns it, and the width is the
    // caller's while the height is the minimum the caption asked for.
    DockCaption* makeCaption(int width = 240)
    {
        auto* caption = new DockCaption(host, String(), &owner);
        owner.fill(*caption);
        caption->SetSize(0, 0, width, caption->GetMinSize().y);
        // Painting gives the buttons their rectangles. Without it centre() would aim at a button
        // that has no place yet.
        paint(*caption);
        return caption;
    }

    // What the caption paints, at its client size; the buttons' rectangles
    // are set on the way, as on screen.
    static wxImage paint(DockCaption& caption)
    {
        wxBitmap bitmap(caption.GetClientSize(), 24);
        {
            // The inner block ends the memory context before the bitmap is read, since a bitmap
            // still selected into a context shouldn't be converted.
            wxMemoryDC dc(bitmap);
            caption.paintCaption(dc);
        }
        return bitmap.ConvertToImage();
    }
    // The point is in image coordinates and has to lie inside the image.
    static wxColour pixel(const wxImage& image, const wxPoint& at)
    {
        return wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y),
                        image.GetBlue(at.x, at.y));
    }

    // Hands the event straight to the caption's handler, so its effects are complete when this
    // returns. The real pointer doesn't move, and positions are in the caption's client
    // coordinates.
    void mouse(DockCaption& caption, wxEventType type, const wxPoint& at, bool control = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetControlDown(control);
        event.SetEventObject(&caption);
        caption.GetEventHandler()->ProcessEvent(event);
    }
    // Half of a 16 pixel button, so this is the centre at 96 DPI: a button at x 221 gives x 229.
    // The button must have been painted first.
    static wxPoint centre(const DockButton& button)
    {
        return button.rect().GetTopLeft() + wxSize(8, 8);
    }

    // Declared first so that it is built before and destroyed after the other members, as the
    // windows need a running application.
    korr::gui::wx::filtertest::ScopedFilterApp app{"dock-caption"};
    FixedDpi dpi;
    // Optional, because the hook has to be installed and removed at set times in SetUp and
    // TearDown and not with the fixture object.
    std::optional<korr::gui::wx::DpiSourceHook::Scope> fixedDpi;
    MapSettings settings;
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    FakeOwner owner;
    wxFrame* frame = nullptr;
    wxPanel* host = nullptr;
    // Lies outside the host panel, so giving it the focus makes the captions in the host inactive.
    wxTextCtrl* other = nullptr;
};

TEST_F(DockCaptionTest, CloseFirstThenPinThenTheTabsButtonsAndInvisibleOnesTakeNoSpace)
{
    DockCaption* caption = makeCaption();
    // A button with an empty icon and a callback that does nothing is enough here, as just its
    // place and its connection are looked at.
    RCPtr<DockButton> extra = korr::makeRC<DockButton>(Icon(), [] {});
    caption->setExtraButtons({extra});
    paint(*caption);
    EXPECT_EQ(caption->visibleButtons(),
              (std::vector<DockButton*>{owner.close.get(), owner.pin.get(), extra.get()}));
    const int y = (caption->GetClientSize().y - 16) / 2;
    // In a width of 240 the right edge keeps one pixel and a gap of 2: 239 - 16 - 2 = 221. The
    // next ones follow at steps of 16 + 2, so 203 and 185.
    EXPECT_EQ(owner.close->rect(), wxRect(221, y, 16, 16));
    EXPECT_EQ(owner.pin->rect(), wxRect(203, y, 16, 16));
    EXPECT_EQ(extra->rect(), wxRect(185, y, 16, 16));

    // Hiding the pin moves the tab's button right into its place.
    owner.pin->setVisible(false);
    // The list is rebuilt first and the paint then hands out the rectangles from it, so the test
    // needs both steps before it reads the new place.
    caption->rebuildVisibleButtons();
    paint(*caption);
    EXPECT_EQ(caption->visibleButtons(),
              (std::vector<DockButton*>{owner.close.get(), extra.get()}));
    EXPECT_EQ(extra->rect(), wxRect(203, y, 16, 16));

    // New extra buttons replace the old ones; the old one's changes no
    // longer concern the caption.
    caption->setExtraButtons({});
    EXPECT_EQ(caption->visibleButtons(), (std::vector<DockButton*>{owner.close.get()}));
    // The test still holds the button, so a connection left behind would let a later change of it
    // call into a caption that no longer shows it.
    EXPECT_FALSE(extra->changed.hasReceiver(caption));
    EXPECT_TRUE(owner.close->changed.hasReceiver(caption));
}

TEST_F(DockCaptionTest, HeightButtonsAndGapScaleWithTheResolution)
{
    struct Case
    {
        int ppi;
        int side;
        int gap;
    };
    // Side and gap are 16 and 2 scaled by ppi / 96: at 144 that is 16 * 1.5 = 24 and 2 * 1.5 = 3.
    for (const Case& c : {Case{96, 16, 2}, Case{144, 24, 3}, Case{192, 32, 4}}) {
        SCOPED_TRACE(c.ppi);
        dpi.ppi = c.ppi;
        DockCaption* caption = makeCaption(300);
        // The text is measured with the caption's own font, because its height differs between
        // systems and may be what decides the caption's height instead of the button.
        wxClientDC dc(caption);
        dc.SetFont(caption->GetFont());
        const int textHeight = dc.GetTextExtent(captionHeightSample()).y;
        EXPECT_EQ(caption->GetMinSize().y, std::max(c.side, textHeight + 4));
        const int top = (caption->GetClientSize().y - c.side) / 2;
        // With a width of 300 the last column is 299, so at 144 DPI the close button starts at 299
        // - 24 - 3 = 272.
        EXPECT_EQ(owner.close->rect(), wxRect(299 - c.side - c.gap, top, c.side, c.side));
        // GetRight() is the last column inside the rectangle. One more is the first column after
        // the pin, and the gap then leads to the close button.
        EXPECT_EQ(owner.pin->rect().GetRight() + 1 + c.gap, owner.close->rect().x);
        // Removed before the next resolution, so that one caption at a time stands in the host.
        caption->Destroy();
    }
}

TEST_F(DockCaptionTest, AClickRunsTheCallbackOnceAndTogglesThePin)
{
    DockCaption* caption = makeCaption();
    mouse(*caption, wxEVT_MOTION, centre(*owner.close));
    EXPECT_EQ(caption->hotButton(), owner.close.get());
    EXPECT_TRUE(owner.close->isHover());
    mouse(*caption, wxEVT_LEFT_DOWN, centre(*owner.close));
    EXPECT_TRUE(owner.close->isPressed());
    EXPECT_TRUE(caption->HasCapture());
    mouse(*caption, wxEVT_LEFT_UP, centre(*owner.close));
    EXPECT_EQ(owner.closes, 1);
    EXPECT_FALSE(owner.close->isPressed());
    // After the release no button is hot although the pointer is still over one. The next motion
    // makes it hot again.
    EXPECT_EQ(caption->hotButton(), nullptr);
    EXPECT_FALSE(caption->HasCapture());
    // The press selected the window and started no drag.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"select"}));

    // No motion comes before these presses: the press itself finds the button under the pointer.
    // The first click turns the pin on and the second turns it off.
    for (const bool expected : {true, false}) {
        mouse(*caption, wxEVT_LEFT_DOWN, centre(*owner.pin));
        mouse(*caption, wxEVT_LEFT_UP, centre(*owner.pin));
        EXPECT_EQ(owner.pin->isToggled(), expected);
    }
    EXPECT_EQ(owner.pins, (std::vector<bool>{true, false}));
}

TEST_F(DockCaptionTest, BothClicksOfADoubleClickCount)
{
    // The display reports the second press of a quick pair as a double
    // click, without a press of its own.
    DockCaption* caption = makeCaption();
    for (const auto& button : {owner.close, owner.pin}) {
        mouse(*caption, wxEVT_MOTION, centre(*button));
        mouse(*caption, wxEVT_LEFT_DOWN, centre(*button));
        mouse(*caption, wxEVT_LEFT_UP, centre(*button));
        // Sent in place of a second press. If the caption ignored it, the release below would have
        // no press to finish and the count of closes would stay at 1.
        mouse(*caption, wxEVT_LEFT_DCLICK, centre(*button));
        EXPECT_TRUE(button->isPressed());
        mouse(*caption, wxEVT_LEFT_UP, centre(*button));
        EXPECT_FALSE(button->isPressed());
    }
    EXPECT_EQ(owner.closes, 2);
    EXPECT_EQ(owner.pins, (std::vector<bool>{true, false}));
    EXPECT_FALSE(caption->HasCapture());
}

TEST_F(DockCaptionTest, APressedButtonKeepsTheMouseUntilTheReleaseAndClicksOnlyInside)
{
    DockCaption* caption = makeCaption();
    const wxPoint on = centre(*owner.close);
    // Inside the caption, in the title's part, far left of the buttons, whose leftmost one starts
    // at x 203.
    const wxPoint off(40, 8);
    // The top left pixel shows the button's face: the close icon's outline starts at (3,3) of its
    // 16 by 16 box and leaves the corner free.
    const wxPoint corner = owner.close->rect().GetTopLeft();
    // The caption is asked whether it is active, as the test doesn't set the focus and the colours
    // depend on it.
    const CaptionColours colours =
        captionColours(DockCaption::palette(), caption->isActive(), true);
    const wxColour hover = korr::gui::wx::mixColours(colours.background, colours.icon, 0.2);

    mouse(*caption, wxEVT_MOTION, on);
    mouse(*caption, wxEVT_LEFT_DOWN, on);
    EXPECT_EQ(pixel(paint(*caption), corner), dockButtonPressedColour());
    // Off the button (and out of the caption), it stays the hot button with
    // the capture; only its look changes.
    mouse(*caption, wxEVT_MOTION, off);
    // A window that holds the capture can still be told that the pointer left. That must not end
    // the press, or coming back before the release could no longer click.
    mouse(*caption, wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    EXPECT_EQ(caption->hotButton(), owner.close.get());
    EXPECT_TRUE(owner.close->isPressed());
    EXPECT_FALSE(owner.close->isHover());
    EXPECT_TRUE(caption->HasCapture());
    // A held button with the pointer elsewhere is painted in the hover colour although isHover()
    // is false.
    EXPECT_EQ(pixel(paint(*caption), corner), hover);
    // Back on before the release: pressed again.
    mouse(*caption, wxEVT_MOTION, on);
    EXPECT_EQ(pixel(paint(*caption), corner), dockButtonPressedColour());

    // Released outside: nothing runs, and the press is over.
    mouse(*caption, wxEVT_MOTION, off);
    mouse(*caption, wxEVT_LEFT_UP, off);
    EXPECT_EQ(owner.closes, 0);
    EXPECT_FALSE(owner.close->isPressed());
    EXPECT_EQ(caption->hotButton(), nullptr);
    EXPECT_FALSE(caption->HasCapture());
    // A later release over it (a drag that ends there) clicks nothing.
    mouse(*caption, wxEVT_MOTION, on);
    // The motion made the button hot, but no press came before this release. It runs nothing and
    // also clears the hover look, which the background colour at the corner shows.
    mouse(*caption, wxEVT_LEFT_UP, on);
    EXPECT_EQ(owner.closes, 0);
    EXPECT_EQ(pixel(paint(*caption), corner), colours.background);

    // Losing the mouse ends a press without a click as well.
    mouse(*caption, wxEVT_LEFT_DOWN, on);
    // The loss is played by an event of the test's own, so the system may still regard the caption
    // as the holder. That is why the capture is given back by hand below if it is still there.
    wxMouseCaptureLostEvent lost(caption->GetId());
    caption->GetEventHandler()->ProcessEvent(lost);
    EXPECT_EQ(caption->hotButton(), nullptr);
    EXPECT_FALSE(owner.close->isPressed());
    if (caption->HasCapture())
        caption->ReleaseMouse();
    // The press ended with the loss, so this release finds nothing to finish.
    mouse(*caption, wxEVT_LEFT_UP, on);
    EXPECT_EQ(owner.closes, 0);
}

TEST_F(DockCaptionTest, HoverFollowsThePointerAndGivesTheTooltip)
{
    DockCaption* caption = makeCaption();
    mouse(*caption, wxEVT_MOTION, centre(*owner.pin));
    EXPECT_EQ(caption->hotButton(), owner.pin.get());
    ASSERT_NE(caption->GetToolTip(), nullptr);
    EXPECT_EQ(caption->GetToolTipText(), wxString("Pin / Auto Hide"));
    mouse(*caption, wxEVT_MOTION, centre(*owner.close));
    EXPECT_EQ(caption->hotButton(), owner.close.get());
    EXPECT_FALSE(owner.pin->isHover());
    EXPECT_EQ(caption->GetToolTipText(), wxString("Close"));
    // Over the title the tooltip is taken away altogether and not just left with the last button's
    // text.
    mouse(*caption, wxEVT_MOTION, wxPoint(40, 8));
    EXPECT_EQ(caption->hotButton(), nullptr);
    EXPECT_FALSE(owner.close->isHover());
    EXPECT_EQ(caption->GetToolTip(), nullptr);
    mouse(*caption, wxEVT_MOTION, centre(*owner.close));
    // Leaving without a press held clears the hot button, unlike the leave event during a press,
    // which keeps it.
    mouse(*caption, wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    EXPECT_EQ(caption->hotButton(), nullptr);
    EXPECT_FALSE(owner.close->isHover());
}

TEST_F(DockCaptionTest, PressesBesideTheButtonsGoToTheOwner)
{
    struct Case
    {
        const char* what;
        bool control;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"plain press: select, then a drag", false, {"select", "drag"}},
        {"Ctrl: the layout editor's selection only", true, {"layout"}},
    };
    DockCaption* caption = makeCaption();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases use the same caption and owner, so the record is emptied before each.
        owner.calls.clear();
        // The point lies left of the buttons, so no button takes the press. Ctrl is down for the
        // press alone, which is where the choice between the two cases is made.
        mouse(*caption, wxEVT_LEFT_DOWN, wxPoint(30, 5), c.control);
        mouse(*caption, wxEVT_LEFT_UP, wxPoint(30, 5));
        EXPECT_EQ(owner.calls, c.calls);
        EXPECT_EQ(caption->hotButton(), nullptr);
    }
    // These values come from the plain press in the first case. The Ctrl case starts no drag and
    // leaves them as they were, so they can be read after the loop.
    EXPECT_EQ(owner.dragButton, wxMOUSE_BTN_LEFT);
    EXPECT_EQ(owner.dragPoint, caption->ClientToScreen(wxPoint(30, 5)));
    // A caption without owner starts nothing and lets its buttons work.
    auto* lone = new DockCaption(host, String("Dragged"), nullptr);
    lone->SetSize(0, 30, 200, 20);
    mouse(*lone, wxEVT_LEFT_DOWN, wxPoint(30, 5));
    mouse(*lone, wxEVT_LEFT_UP, wxPoint(30, 5));
    EXPECT_EQ(lone->hotButton(), nullptr);
}

TEST_F(DockCaptionTest, AClickThatDestroysTheCaptionIsSafe)
{
    DockCaption* caption = makeCaption();
    wxPanel* window = host;
    // Deletes the caption's parent, and the caption with it, while the caption is still handling
    // the release. The pointer is copied to a local first, and host is cleared so that it doesn't
    // point at a dead panel.
    owner.onClose = [&] {
        delete window;
        host = nullptr;
    };
    const wxPoint on = centre(*owner.close);
    mouse(*caption, wxEVT_LEFT_DOWN, on);
    // Turns invalid when the caption is destroyed, so the test can ask about the caption without
    // touching it.
    korr::GuardedPtr<DockCaption> watched(caption);
    mouse(*caption, wxEVT_LEFT_UP, on);
    EXPECT_FALSE(watched.isValid());
    EXPECT_EQ(owner.closes, 1);
    // The owner's reference keeps the button; the caption's are gone.
    EXPECT_EQ(owner.close->refCount(), 1);
    EXPECT_FALSE(owner.close->isPressed());
}

// A tab's button outlives the caption it was pressed in: the press ends
// there, the mouse is let go, and no later release clicks it.
TEST_F(DockCaptionTest, APressedTabButtonThatLeavesItsCaptionLetsGoOfThePress)
{
    struct Case
    {
        const char* what;
        bool destroyCaption;
    };
    for (const Case& c : {Case{"the caption is destroyed", true},
                          Case{"the tab's buttons are replaced", false}}) {
        SCOPED_TRACE(c.what);
        int clicks = 0;
        // The test's own reference keeps the button alive across captions, as a tab does. The
        // counter it writes to is declared before it and so outlives it.
        RCPtr<DockButton> extra = korr::makeRC<DockButton>(Icon(), [&] { ++clicks; });
        DockCaption* caption = makeCaption();
        caption->setExtraButtons({extra});
        paint(*caption);
        const wxPoint on = centre(*extra);
        mouse(*caption, wxEVT_LEFT_DOWN, on);
        ASSERT_TRUE(extra->isPressed());
        ASSERT_TRUE(caption->HasCapture());
        if (c.destroyCaption) {
            // A child window is deleted at once, unlike a frame, so the capture and the button can
            // be checked right after this.
            caption->Destroy();
            caption = nullptr;
        } else {
            caption->setExtraButtons({});
            // The hot button is dropped with the replacement itself, without waiting for another
            // mouse event. Otherwise the caption would keep pointing at a button it no longer
            // shows.
            EXPECT_EQ(caption->hotButton(), nullptr);
        }
        EXPECT_EQ(wxWindow::GetCapture(), nullptr);
        EXPECT_FALSE(extra->isPressed());
        // The next caption of the tab shows it unpressed and a release over
        // it clicks nothing.
        DockCaption* next = caption ? caption : makeCaption();
        next->setExtraButtons({extra});
        paint(*next);
        mouse(*next, wxEVT_MOTION, centre(*extra));
        mouse(*next, wxEVT_LEFT_UP, centre(*extra));
        EXPECT_EQ(clicks, 0);
        EXPECT_FALSE(extra->isPressed());
        next->Destroy();
    }
}

TEST_F(DockCaptionTest, ActiveWhileTheFocusIsInsideTheParentAndPaintedSo)
{
    DockCaption* caption = makeCaption();
    auto* inside = new wxTextCtrl(host, wxID_ANY, String(), wxPoint(0, 30));
    struct Step
    {
        wxWindow* focused;
        bool active;
    };
    // The steps run in order on one caption. Losing the focus to nothing leaves it active, a
    // window outside the parent makes it inactive, and the parent itself counts as inside.
    const Step steps[] = {{inside, true}, {nullptr, true}, {other, false}, {host, true}};
    wxWindow* previous = nullptr;
    for (const Step& step : steps) {
        // The signal is sent by hand, so the outcome doesn't depend on whether the display really
        // grants the focus.
        app->focusChanged.emit(previous, step.focused);
        EXPECT_EQ(caption->isActive(), step.active);
        const CaptionColours colours = captionColours(DockCaption::palette(), step.active, true);
        // The paint also sets the icons' colour, so it has to come before iconColour() is read.
        EXPECT_EQ(pixel(paint(*caption), wxPoint(60, 1)), colours.background);
        EXPECT_EQ(owner.close->iconColour(), colours.icon);
        previous = step.focused;
    }
    // Disabled, the icons are grey.
    caption->Disable();
    paint(*caption);
    EXPECT_EQ(owner.close->iconColour(), DockCaption::palette().greyText);
    caption->Enable();
    // A new caption takes its state from the focus at hand.
    inside->SetFocus();
    wxYield();
    if (wxWindow::FindFocus() == inside) {
        auto* second = new DockCaption(host, String("Second"), nullptr);
        EXPECT_TRUE(second->isActive());
    }
}

TEST_F(DockCaptionTest, TheColoursFollowTheSchemeEntriesOnceTheyAreDefined)
{
    using korr::gui::wx::SmartColour;
    // Pairs a scheme entry's name with the palette field it should fill, so that a mix-up between
    // two entries shows as a wrong colour.
    struct Entry
    {
        const char* name;
        wxColour CaptionPalette::*field;
        wxColour value;
    };
    const Entry entries[] = {
        {"FrameCaptionText", &CaptionPalette::activeText, wxColour(1, 2, 3)},
        {"FrameCaptionTextInactive", &CaptionPalette::inactiveText, wxColour(4, 5, 6)},
        {"FrameCaptionBackground", &CaptionPalette::activeBackground, wxColour(7, 8, 9)},
        {"FrameCaptionBackgroundInactive", &CaptionPalette::inactiveBackground,
         wxColour(10, 11, 12)},
    };
    // Defined after a first caption was made: the next caption binds them.
    makeCaption();
    // Held by pointer so that the colours keep their address while the vector grows. The palette
    // follows them, as the later change through setColour() shows.
    std::vector<std::unique_ptr<SmartColour>> settingsColours;
    std::vector<korr::gui::wx::IColourSource*> published;
    for (const Entry& entry : entries) {
        settingsColours.push_back(std::make_unique<SmartColour>(entry.value));
        published.push_back(
            korr::gui::wx::addPreferenceColour(*settingsColours.back(), String(entry.name)));
    }
    DockCaption* caption = makeCaption();
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(DockCaption::palette().*entry.field, entry.value);
    }
    // The user changes a scheme colour: captions paint with it.
    settingsColours[2]->setColour(korr::ColourRgba{70, 80, 90, 255});
    // Makes the caption active, because an inactive one would paint the other background entry and
    // hide the change.
    app->focusChanged.emit(nullptr, host);
    EXPECT_EQ(pixel(paint(*caption), wxPoint(60, 1)), wxColour(70, 80, 90));
    // The preferences are one shared instance, so entries left in it would colour the captions of
    // later tests, and their colour objects end with this one.
    for (korr::gui::wx::IColourSource* entry : published)
        korr::gui::wx::ColourGroupPreferences::instance().remove(entry);
}

TEST_F(DockCaptionTest, TheFontFollowsTheMinimumSizeSettingOnTheSettingsChangedEvent)
{
    // The default size differs between systems, so the expected sizes are counted from it.
    const int guiPoints = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize();
    DockCaption* caption = makeCaption();
    EXPECT_EQ(caption->GetFont().GetPointSize(), guiPoints);
    const int oldHeight = caption->GetMinSize().y;
    // The width is left free and the height is fixed, as minimum and maximum height are the same.
    EXPECT_EQ(caption->GetMaxSize(), wxSize(-1, oldHeight));

    struct Case
    {
        Variant stored;
        int points;
    };
    // With a default of 9 points, a stored 19 gives 19, text gives 9 and a stored 7 gives 9: the
    // setting can raise the size but not lower it.
    const Case cases[] = {
        {Variant(guiPoints + 10), guiPoints + 10},
        {Variant(String("large")), guiPoints},
        {Variant(guiPoints - 2), guiPoints},
    };
    // The cases share one caption, so the second one also shows that the size comes back down from
    // the raised one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString());
        settings.values[korr::minFontSizeKey()] = c.stored;
        // Writing to the map tells the caption nothing. This event is what makes it read the
        // setting again.
        korr::gui::wx::SettingsChangedEvent event;
        event.SetEventObject(caption);
        caption->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(caption->GetFont().GetPointSize(), c.points);
        wxClientDC dc(caption);
        dc.SetFont(caption->GetFont());
        const int height = captionHeight(100, dc.GetTextExtent(captionHeightSample()).y);
        EXPECT_EQ(caption->GetMinSize(), wxSize(-1, height));
        EXPECT_EQ(caption->GetMaxSize(), wxSize(-1, height));
    }
    // fitWidthToTitle widens the minimum to the title, never narrows it.
    caption->setTitle(String("A title of some length"));
    caption->fitWidthToTitle();
    const int fitted = caption->GetMinSize().x;
    EXPECT_GT(fitted, 4);
    // The shorter title would need less room, yet the minimum stays at the width of the longer
    // one.
    caption->setTitle(String("A"));
    caption->fitWidthToTitle();
    EXPECT_EQ(caption->GetMinSize().x, fitted);
}

// What a reader sees: in the light and the dark theme, as the program
// applies them, the title of an active, an inactive and a disabled caption
// stands out from the caption's background at body-text contrast. The
// theme's own pairs are read, and a scheme whose pair does not read.
TEST_F(DockCaptionTest, TheTitleReadsInEveryStateInBothThemes)
{
    enum class State
    {
        Active,
        Inactive,
        Disabled,
    };
    const std::pair<State, const char*> states[] = {
        {State::Active, "active"}, {State::Inactive, "inactive"}, {State::Disabled, "disabled"}};
    // Checks the three states under whatever theme and scheme are in force when it is called. A
    // failed ASSERT leaves just this lambda, so the caller goes on.
    const auto readTitle = [&](const char* what) {
        for (const auto& [state, name] : states) {
            SCOPED_TRACE(name);
            DockCaption* caption = makeCaption(300);
            caption->setTitle(String("Ignition timing"));
            // A disabled caption gets the focus inside its parent, so it is active and disabled at
            // once. The cast gives both branches the same pointer type.
            app->focusChanged.emit(nullptr,
                                   state == State::Inactive ? static_cast<wxWindow*>(other) : host);
            caption->Enable(state != State::Disabled);
            ASSERT_EQ(caption->isActive(), state != State::Inactive);
            const wxImage image = paint(*caption);
            const CaptionColours colours =
                captionColours(DockCaption::palette(), caption->isActive(), caption->IsEnabled());
            // The top row is the caption's background.
            const wxColour background = pixel(image, wxPoint(image.GetWidth() / 2, 0));
            EXPECT_EQ(background, colours.background) << what;
            wxClientDC dc(caption);
            dc.SetFont(caption->GetFont());
            const wxSize title = dc.GetTextExtent(caption->title());
            const int start = captionTitleStart(16);
            // The search is limited to the measured title, so that the icon and the buttons can't
            // supply the contrast.
            const wxRect area(start, 0, title.x, image.GetHeight());
            // The edges of smoothed letters are blended with the background, so the colour that
            // differs most stands for the text.
            const wxColour seen = korr::testing::strongestAgainst(image, area, background);
            EXPECT_GE(korr::testing::contrastRatio(seen, background), kCaptionTitleContrast)
                << what << ": " << seen.GetAsString(wxC2S_HTML_SYNTAX) << " on "
                << background.GetAsString(wxC2S_HTML_SYNTAX);
            caption->Destroy();
        }
    };
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "dark" : "light");
        // Lives for one pass of the loop and is set before the captions are made, so they are
        // built and painted under it.
        korr::testing::ThemeScope theme(mode);
        EXPECT_EQ(korr::gui::wx::isDarkTheme(), mode == 1);
        readTitle("the theme's pairs");

        // A scheme that gives each state one colour for text and background.
        using korr::gui::wx::SmartColour;
        // A pair of equal colours has a contrast of 1, so a caption that painted the scheme's text
        // colour as given would fail the check.
        const wxColour same = mode ? wxColour(40, 40, 40) : wxColour(235, 235, 235);
        std::vector<std::unique_ptr<SmartColour>> scheme;
        std::vector<korr::gui::wx::IColourSource*> published;
        for (const char* name : {"FrameCaptionText", "FrameCaptionTextInactive",
                                 "FrameCaptionBackground", "FrameCaptionBackgroundInactive"}) {
            scheme.push_back(std::make_unique<SmartColour>(same));
            published.push_back(korr::gui::wx::addPreferenceColour(*scheme.back(), String(name)));
        }
        readTitle("a scheme's unreadable pairs");
        // Taken out before the next pass. Otherwise the dark theme's own pairs would be hidden
        // behind the light pass's scheme.
        for (korr::gui::wx::IColourSource* entry : published)
            korr::gui::wx::ColourGroupPreferences::instance().remove(entry);
    }
}

TEST_F(DockCaptionTest, Screenshot)
{
    // Three docked windows' title bars, in the light and the dark theme: the
    // focus in the first, its close button hovered; the second inactive,
    // auto-hidden (the pin toggled) and with a title too long for it; the
    // third disabled.
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "dark" : "light");
        korr::testing::ThemeScope theme(mode);
        auto* shown = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(260, 84));
        auto* column = new wxBoxSizer(wxVERTICAL);
        // One owner for each caption, since fill() keeps a single pair of buttons. They are
        // declared outside the panel's tree and outlive the captions, which go with
        // shown->Destroy().
        FakeOwner owners[3];
        DockCaption* captions[3] = {};
        for (int i = 0; i < 3; ++i) {
            // A caption is active while the focus is inside its parent, so each gets a parent of
            // its own. In a shared one the three would be active together.
            auto* window = new wxPanel(shown);
            captions[i] = new DockCaption(window, String(), &owners[i]);
            owners[i].fill(*captions[i]);
            auto* inner = new wxBoxSizer(wxVERTICAL);
            inner->Add(captions[i], 0, wxEXPAND);
            window->SetSizer(inner);
            column->Add(window, 0, wxEXPAND | wxALL, 4);
        }
        captions[0]->setTitle(String("Ignition timing"));
        captions[1]->setTitle(String("Fuel table with a title far too long for its caption"));
        owners[1].pin->setToggled(true);
        captions[2]->setTitle(String("Disabled"));
        captions[2]->Disable();
        shown->SetSizer(column);
        shown->SetSize(260, 84);
        // Gives the captions their final widths, on which the places of the buttons depend.
        shown->Layout();
        app->focusChanged.emit(nullptr, captions[0]->GetParent());
        EXPECT_TRUE(captions[0]->isActive());
        EXPECT_FALSE(captions[1]->isActive());
        // Sets the button rectangles that the hover on the next line aims at.
        paint(*captions[0]);
        mouse(*captions[0], wxEVT_MOTION, centre(*owners[0].close));
        // Lets waiting layout and paint events run before the picture is taken.
        for (int i = 0; i < 5; ++i)
            wxYield();

        wxBitmap shot;
        korr::gui::wx::renderWindowToBitmap(shown, shot, 24);
        const wxImage image = shot.ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        const std::string name = mode ? "dock_caption-dark.png" : "dock_caption-light.png";
        image.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
        shown->Destroy();
        for (int i = 0; i < 3; ++i)
            wxYield();
    }
}

} // namespace
