/*
 * Tests a themed panel together with a gap-keeping box sizer, a process-wide event handler, a
 * radio button and an HTML view. Tests that need windows build their own frame, create the widgets
 * as its children and end with Destroy(), which takes the children along. Colours are checked in
 * two ways, by what the panel reports after a change and by pixels drawn into a bitmap, so nothing
 * has to appear on the screen. Layout requests are deferred, so their tests run the event loop
 * before they look at the outcome.
 */
#include "gui/widgets/Panel.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/ui/SystemColour.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/BoxSizer.h"
#include "gui/widgets/EventProxy.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/RadioButton.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

using namespace korr::gui::wx;

namespace {

TEST(PanelTest, FollowsTheSystemColoursAndIsGuarded)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "panel");
    auto* panel = new Panel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
    EXPECT_EQ(panel->GetName(), "korrpanel");
    EXPECT_TRUE(panel->HasFlag(wxBORDER_SIMPLE));
    EXPECT_EQ(panel->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(panel->GetForegroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));

    // A colour change puts the followed colours back (a colour set on the
    // window behind the panel's back; one given to the panel itself is kept).
    panel->wxPanel::SetBackgroundColour(*wxRED);
    // The observer method is called directly, so this step needs no real theme change.
    static_cast<IColourObserver*>(panel)->onColourChanged(nullptr);
    EXPECT_EQ(panel->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    // The panel follows the smart colours it is given: here one that follows
    // another colour, and a system entry as the theme changes it.
    SmartColour leader(korr::RgbaColour{10, 20, 30, 255});
    SmartColour follower;
    follower.setSource(&leader);
    panel->setBackgroundSmartColour(follower);
    EXPECT_EQ(panel->GetBackgroundColour(), wxColour(10, 20, 30));
    // Just the leader is changed here: the new colour has to travel through the follower to the
    // panel without another call on the panel.
    leader.setColour(korr::RgbaColour{40, 50, 60, 255});
    EXPECT_EQ(panel->GetBackgroundColour(), wxColour(40, 50, 60));
    EXPECT_EQ(panel->backgroundColour(), wxColour(40, 50, 60));
    // The text entry gets a colour of its own and all other entries black, so a panel that read
    // the wrong entry would be noticed.
    korr::testing::SystemColourScope colours([](int entry) {
        return entry == wxSYS_COLOUR_BTNTEXT ? korr::RgbaColour{200, 201, 202, 255}
                                             : korr::RgbaColour{0, 0, 0, 255};
    });
    notifySystemColourChange();
    EXPECT_EQ(panel->GetForegroundColour(), wxColour(200, 201, 202));
    // Restoring must bring the panel's text colour back by itself; the test sends no second
    // notification.
    colours.restore();
    EXPECT_EQ(panel->GetForegroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));

    korr::GuardedPtr<Panel> guard(panel);
    EXPECT_TRUE(guard.isValid());
    // A child window takes itself off its parent's list when deleted, so the frame does not delete
    // the panel again. The guard has to notice the deletion without being told.
    delete panel;
    EXPECT_FALSE(guard.isValid());
    frame->Destroy();
}

} // namespace

namespace {

// Counts the layouts while still performing them. Layout() is virtual, so a deferred layout passes
// through this override just as a direct call does.
class CountedLayout : public Panel
{
public:
    using Panel::Panel;
    bool Layout() override
    {
        ++layouts;
        return Panel::Layout();
    }
    int layouts = 0;
};

} // namespace

TEST(PanelTest, LayoutLaterLaysOutOnceAndNeverAfterDestruction)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "panel");
    auto* panel = new CountedLayout(frame);
    // Just the difference is checked, so layouts that ran before the requests do not disturb the
    // count.
    const int before = panel->layouts;
    for (int i = 0; i < 3; ++i)
        panel->layoutLater();
    // The three requests have merged into one pending layout, which stays pending until the event
    // loop runs.
    EXPECT_TRUE(panel->layoutPending());
    korr::testing::pumpEvents();
    EXPECT_EQ(panel->layouts, before + 1);
    EXPECT_FALSE(panel->layoutPending());

    auto* gone = new CountedLayout(frame);
    gone->layoutLater();
    delete gone;
    // The deleted panel's request was still waiting. Pumping gives a leftover callback its chance
    // to run, and the test passes by getting through this without touching the dead panel.
    korr::testing::pumpEvents();
    frame->Destroy();
}

TEST(PanelTest, ConstructorsNamesFocusModesAndColours)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "panel");
    auto* plain = new Panel(frame);
    // The default name depends on the constructor: the one taking an id, position and size names
    // the panel "korrpanel", this short one "panel".
    EXPECT_EQ(plain->GetName(), "panel");
    auto* named = new Panel(frame, "view", wxBORDER_THEME);
    EXPECT_EQ(named->GetName(), "view");
    // Light theme: the theme border stays.
    EXPECT_TRUE(named->HasFlag(wxBORDER_THEME));

    // Focus mode 1: never focused, skipped by keyboard navigation even with a
    // focusable child.
    auto* skipped = new Panel(frame);
    new wxButton(skipped, wxID_ANY, "child");
    // Checked before the mode changes, to show that the button makes the panel reachable by
    // keyboard. The refusals below are then due to the mode and not to a missing child.
    EXPECT_TRUE(skipped->AcceptsFocusFromKeyboard());
    skipped->setFocusMode(1);
    EXPECT_FALSE(skipped->AcceptsFocusFromKeyboard());
    EXPECT_FALSE(skipped->AcceptsFocusRecursively());
    skipped->setFocusMode(0);
    EXPECT_TRUE(skipped->AcceptsFocus());

    // A fixed colour is kept through a colour change; the inherited
    // background is the parent's.
    plain->SetBackgroundColour(*wxRED);
    static_cast<IColourObserver*>(plain)->onColourChanged(nullptr);
    EXPECT_EQ(plain->GetBackgroundColour(), *wxRED);
    EXPECT_EQ(plain->backgroundColour(), *wxRED);
    // Giving the panel a smart colour ends the hold of the fixed red, and the panel shows the
    // system's face colour again.
    plain->setBackgroundSmartColour(SmartColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(plain->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    frame->SetBackgroundColour(*wxBLUE);
    auto* inherits = new Panel(frame);
    inherits->setInheritBackground();
    EXPECT_TRUE(inherits->HasTransparentBackground());
    EXPECT_EQ(inherits->backgroundColour(), *wxBLUE);
    frame->Destroy();
}

TEST(PanelTest, ErasesWithItsBackgroundUnlessItPaintsItself)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "panel");
    auto* panel = new Panel(frame);
    panel->SetBackgroundColour(wxColour(10, 200, 30));
    // The order of the two passes matters: the paint style is set on the same panel and stays, so
    // the erasing case has to run first.
    for (bool paintStyle : {false, true}) {
        SCOPED_TRACE(paintStyle);
        if (paintStyle)
            panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
        wxBitmap bitmap(8, 8, 24);
        wxMemoryDC dc(bitmap);
        // White is neither the panel's colour nor left to chance, so a pixel that is still white
        // proves that the handler drew nothing.
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // The event carries the memory DC, so the handler erases into the bitmap and the frame
        // need not be shown.
        wxEraseEvent erase(panel->GetId(), &dc);
        erase.SetEventObject(panel);
        panel->ProcessWindowEvent(erase);
        wxColour pixel;
        dc.GetPixel(4, 4, &pixel);
        EXPECT_EQ(pixel, paintStyle ? *wxWHITE : wxColour(10, 200, 30));
    }
    frame->Destroy();
}

TEST(PanelTest, PaintsTheThemedBorderOverItsDrawingWhenSwitchedOn)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    // The dark mode is on before the panel is created, so the constructor already sees it when it
    // gets the themed border flag.
    setThemeMode(1);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "panel");
    // A themed border becomes a simple one in the dark theme.
    auto* panel = new Panel(frame, wxBORDER_THEME);
    panel->SetSize(40, 30);
    ASSERT_EQ(panel->GetWindowStyleFlag() & wxBORDER_MASK, long(wxBORDER_SIMPLE));
    const wxColour fill(10, 200, 30);
    // The colour travels through an untyped context pointer, hence the const_cast; the callback
    // just reads it. The pointer refers to a local, which has to live as long as the panel may
    // render.
    panel->setPaintCallback(
        [](void* colour, wxDC& dc) {
            dc.SetBackground(wxBrush(*static_cast<wxColour*>(colour)));
            dc.Clear();
        },
        const_cast<wxColour*>(&fill));
    const wxSize size = panel->GetClientSize();
    // The panel must be wide enough for the edge and the centre to be clearly different pixels.
    ASSERT_GT(size.x, 4);
    const auto rendered = [&] {
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The inner block ends the memory DC before the conversion, so the bitmap is no longer
            // selected into a DC when its pixels are read.
            wxMemoryDC dc(bitmap);
            panel->render(dc);
        }
        return bitmap.ConvertToImage();
    };
    const auto at = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };

    EXPECT_FALSE(panel->themedBorder().enabled);
    EXPECT_EQ(at(rendered(), 0, 0), fill);
    panel->themedBorder().enabled = true;
    // The callback clears the whole area with the fill, so border pixels can survive only if the
    // border is drawn after it. The left edge and the far corner are sampled for the border, the
    // centre for the untouched fill.
    const wxImage dark = rendered();
    EXPECT_EQ(at(dark, 0, size.y / 2), systemColour(16));
    EXPECT_EQ(at(dark, size.x - 1, size.y - 1), systemColour(16));
    EXPECT_EQ(at(dark, size.x / 2, size.y / 2), fill);
    // The border is still enabled here, yet the light mode draws none. The call also puts the mode
    // back to 0 for the tests that follow.
    setThemeMode(0);
    EXPECT_EQ(at(rendered(), 0, 0), fill);
    frame->Destroy();
}

namespace {

// The sizes of the items of a sizer, as "item" and "gap" entries, shown ones only.
std::vector<std::string> shownItems(BoxSizer& sizer)
{
    std::vector<std::string> items;
    for (wxSizerItem* item : sizer.GetChildren()) {
        if (!item->IsShown())
            continue;
        // Gaps sit among the sizer's children like any other item; being listed in gapItems() is
        // what tells them apart.
        const bool gap = std::find(sizer.gapItems().begin(), sizer.gapItems().end(), item) !=
                         sizer.gapItems().end();
        items.push_back(gap ? "gap" : "item");
    }
    return items;
}

} // namespace

TEST(BoxSizerTest, GapsBetweenShownItemsOnly)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "sizer");
    auto* sizer = new BoxSizer(wxHORIZONTAL, 7);
    frame->SetSizer(sizer);
    auto* a = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(10, 10));
    sizer->Add(a);
    // The shown items are read after CalcMin() here and below, so the gaps are seen as they stand
    // once the sizer has measured itself.
    sizer->CalcMin();
    EXPECT_EQ(shownItems(*sizer), std::vector<std::string>{"item"});

    auto* b = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(10, 10));
    auto* c = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(10, 10));
    sizer->Add(b);
    sizer->Add(c);
    EXPECT_EQ(sizer->CalcMin().GetWidth(), 10 + 7 + 10 + 7 + 10);
    EXPECT_EQ(shownItems(*sizer), (std::vector<std::string>{"item", "gap", "item", "gap", "item"}));

    // The hidden middle item takes its gap away: one gap shows.
    b->Hide();
    EXPECT_EQ(sizer->CalcMin().GetWidth(), 10 + 7 + 10);
    EXPECT_EQ(shownItems(*sizer), (std::vector<std::string>{"item", "gap", "item"}));
    b->Show();

    // Detaching and adding again leaves no stale gap.
    EXPECT_TRUE(sizer->Detach(b));
    // Three windows and two gaps made five items. Detaching takes just the window away and leaves
    // both gap items, so four remain.
    EXPECT_EQ(sizer->GetItemCount(), 4u);
    sizer->Add(b);
    sizer->Layout();
    EXPECT_EQ(sizer->GetItemCount(), 5u);
    EXPECT_EQ(sizer->gapItems().size(), 2u);
    // The windows now come in the order a, c, b with a gap between neighbours, which puts b at
    // index 4.
    EXPECT_EQ(sizer->GetItem(size_t(4))->GetWindow(), b);
    EXPECT_EQ(sizer->CalcMin().GetWidth(), 10 + 7 + 10 + 7 + 10);

    // Removing by index and a vertical sizer's gap.
    EXPECT_TRUE(sizer->Detach(0));
    EXPECT_EQ(sizer->CalcMin().GetWidth(), 10 + 7 + 10);
    auto* column = new BoxSizer(wxVERTICAL, 4);
    sizer->Add(column);
    column->Add(20, 5);
    column->Add(20, 5);
    // Along the column the gap is added to the heights, 5 + 4 + 5 = 14; across it the width stays
    // that of the widest item, 20.
    EXPECT_EQ(column->CalcMin(), wxSize(20, 5 + 4 + 5));
    // With false the windows are kept, as the frame owns them. The gap list has to be emptied as
    // well, since the items it points to are gone.
    sizer->Clear(false);
    EXPECT_TRUE(sizer->gapItems().empty());
    frame->Destroy();
}

TEST(EventProxyTest, OneProcessWideHandler)
{
    EXPECT_EQ(&EventProxy::instance(), &EventProxy::instance());
    int calls = 0;
    EventProxy::instance().Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++calls; });
    wxCommandEvent event(wxEVT_MENU);
    // ProcessEvent() runs the handler before it returns, so the count can be read at once without
    // an event loop.
    EventProxy::instance().ProcessEvent(event);
    EXPECT_EQ(calls, 1);
    EventProxy::instance().Unbind(wxEVT_MENU, [](wxCommandEvent&) {});
}

TEST(RadioButtonTest, SignalsForClicksAndChanges)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "radio");
    auto* first = new RadioButton(frame, "First", wxRB_GROUP);
    auto* second = new RadioButton(frame, "Second");
    EXPECT_EQ(second->GetName(), "radioButton");
    // All three signals write into one log, so their order can be checked along with their number.
    std::vector<std::string> log;
    second->clicked.connect([&] { log.push_back("clicked"); });
    second->valueChangedByUser.connect(
        [&](bool value) { log.push_back(value ? "user true" : "user false"); });
    second->valueChanged.connect([&](bool value) { log.push_back(value ? "true" : "false"); });

    second->SetValue(true);
    // The second call changes nothing and must stay silent. Neither call counts as the user's, so
    // the log holds a single "true".
    second->SetValue(true);
    EXPECT_EQ(log, std::vector<std::string>{"true"});
    log.clear();
    // A made-up click runs the handlers without touching the native button, which is already on.
    // The value therefore does not change, and just the click and the user's signal are logged, in
    // that order.
    wxCommandEvent click(wxEVT_RADIOBUTTON, second->GetId());
    click.SetEventObject(second);
    second->ProcessWindowEvent(click);
    EXPECT_EQ(log, (std::vector<std::string>{"clicked", "user true"}));
    EXPECT_TRUE(second->Enable(false));
    // Enable() returns whether the state changed, so repeating the call gives false.
    EXPECT_FALSE(second->Enable(false));
    EXPECT_TRUE(first->IsEnabled());
    frame->Destroy();
}

TEST(HtmlViewTest, IsAnHtmlWindow)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "html");
    auto* view = new HtmlView(frame);
    EXPECT_TRUE(view->SetPage("<p>text</p>"));
    // The text conversion may put white space around the paragraph; the two Trim() calls cut it
    // from the left and then from the right.
    EXPECT_EQ(wxString(view->ToText()).Trim(false).Trim(true), "text");
    frame->Destroy();
}
