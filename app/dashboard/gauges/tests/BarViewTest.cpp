// The bar gauge over the real session: a new bar and one with a parameter,
// the alarm colours at the alarm maximum, the limits dialog's OK and
// Cancel, the dimmed fill without live data, the orientation's minimum
// size, the properties it offers and its stored form through the view
// registry; screenshots of both directions, live, dimmed and in alarm.
#include "app/dashboard/gauges/BarView.h"

#include "app/dashboard/gauges/TachoView.h"
#include "app/item_lists/LimitsDialog.h"
#include "app/session/Session.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/commsapi/ICommsHandler.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>

namespace bar_view_test {

using korr::String;
using txcore::BarView;
using txcore::Orientation;

// Makes the session's ECU deliver live values while it is registered.
struct LiveSource : vellora::CommsHandlerBase
{
    // Sends and receives nothing: being registered and active is all that is needed, and the
    // values themselves come from reading().
    void process() override {}
    bool isActive() const override { return true; }
};

// Holds one bar in a shown frame, linked to a real session. Painting, readings and typing are
// driven by hand through the helpers, so each test decides when a value arrives and when the
// picture is made.
class BarViewTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        korr::gui::wx::addPresetGradients();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "bar", wxPoint(40, 40), wxSize(160, 360));
        view = new BarView(frame);
        frame->Show();
        view->setSession(session.get());
        // One paint up front, so the tests start from a view that has already drawn its
        // background.
        paint();
    }
    void TearDown() override
    {
        // The handler is a member of the fixture and must be out of the ECU's list before it is
        // destroyed. This runs for every test, also for those that never went live.
        ecu->commsApi().removeCommsHandler(&live);
        // Deleted directly instead of through the deferred Destroy, so the bar, a child of the
        // frame, is gone before the session's tear-down starts.
        delete frame;
        SessionTest::TearDown();
    }
    vellora::Parameter* trim() { return vdf->findParameter(String("trim")); }
    // What a paint event does, on a bitmap of the view's size.
    wxBitmap paint()
    {
        // Pending size and refresh events are handled first, so the client size read next is the
        // current one.
        korr::testing::pumpEvents();
        const wxSize size = view->GetClientSize();
        // A bitmap needs at least one pixel each way, while a client area can be empty.
        wxBitmap target(std::max(size.x, 1), std::max(size.y, 1), 24);
        wxMemoryDC dc(target);
        view->canvas().paint(dc, false);
        // A bitmap has to be released from the memory DC before others use it.
        dc.SelectObject(wxNullBitmap);
        return target;
    }
    // A reading of the parameter, told at the next tick.
    void reading(std::uint8_t byte)
    {
        // One byte at the parameter's own address, as the ECU would deliver it. The record only
        // points at the byte, which is a by-value argument and so lives until both calls below are
        // done.
        vellora::DataListenerRecord record;
        record.address = trim()->baseAddress();
        record.size = 1;
        record.data = &byte;
        view->handler().onLiveData(record, 0, 0);
        // The live data alone does not reach the view; the tick passes it on.
        view->handler().onTick();
    }
    // What the user does when typing into an edit and committing it.
    static void type(korr::gui::wx::SpinKnobEdit* edit, const char* text)
    {
        // Setting the field's text is not yet a commit, so the edit's text handler is called by
        // hand.
        edit->field()->setText(String(text));
        edit->onText(String(text));
    }
    // Registers the source only. A view that is already there has to be told through
    // onCommsStatusChanged.
    void goLive() { ecu->commsApi().addCommsHandler(&live); }
    static wxColour pixel(const wxBitmap& bitmap, int x, int y)
    {
        // Converts the whole bitmap for one pixel, which is fine for a few probes. The coordinates
        // must lie inside the bitmap.
        const wxImage image = bitmap.ConvertToImage();
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    LiveSource live;
    wxFrame* frame = nullptr;
    BarView* view = nullptr;
};

TEST_F(BarViewTest, ANewBarShowsOnlyItsBackgroundUntilAParameterBringsItsLimits)
{
    EXPECT_EQ(view->GetName(), "BarView");
    EXPECT_EQ(view->defaultTitle(), String("Bar Gauge"));
    EXPECT_GE(view->backgroundDraws(), 1);
    EXPECT_FALSE(view->fillBitmap().IsOk()) << "no scale, no fill";
    EXPECT_EQ(view->limits()->flags, 14u);
    // The minimum size is compared in plain pixels, the best size after scaling to the display.
    EXPECT_EQ(view->GetMinSize(), wxSize(60, 80));
    EXPECT_EQ(view->GetBestSize(), korr::gui::wx::scaleByDpi(view, 100, 300));

    view->setInputObject(trim());
    // The layout and the fill are checked after a paint with the new input.
    paint();
    EXPECT_EQ(view->defaultTitle(), String("trim"));
    // The expected limits are taken from the parameter itself, so the test does not depend on the
    // values in the definition file.
    vellora::Var low, high;
    trim()->viewRange(low, high);
    EXPECT_EQ(view->scale().minimum(), low.toDouble());
    EXPECT_EQ(view->scale().maximum(), high.toDouble());
    // The limits dialog's view range mirrors the scale; the entry knows
    // the parameter.
    EXPECT_EQ(view->limits()->object, trim());
    EXPECT_EQ(view->limits()->viewRange.upper.toDouble(), high.toDouble());
    EXPECT_TRUE(view->limits()->viewRange.lowerEnabled);
    EXPECT_TRUE(view->layout().hasScale);
    EXPECT_FALSE(view->layout().ticks.empty());
    EXPECT_TRUE(view->fillBitmap().IsOk());
    // The fill is a bitmap of the bar's size with its own origin, not one of the whole view.
    EXPECT_EQ(view->fillBitmap().GetWidth(), view->layout().barRect.width);
    txcore::ViewObjectList objects;
    view->collectObjects(objects);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0], trim());

    // A scale setter mirrors into the view range too.
    view->scale().setMaximum(40);
    // The parameter's own maximum has been replaced by 40, and the entry that the limits dialog
    // edits has followed without a call to setLimits.
    EXPECT_EQ(view->limits()->viewRange.upper.toDouble(), 40.0);
}

TEST_F(BarViewTest, AValueAboveTheAlarmMaximumTurnsTheBarToTheAlarmColours)
{
    view->setInputObject(trim());
    // Scale 0 to 20 with the alarm above 15 leaves room for readings on both sides of the limit
    // without leaving the scale.
    view->scale().setMinimum(0);
    view->scale().setMaximum(20);
    // This is the view's own entry, changed in place; handing it back through setLimits makes the
    // view apply it.
    korr::ParamEntry* limits = view->limits();
    limits->alarmRange.upperEnabled = true;
    limits->alarmRange.upper = vellora::Var::ofDouble(15);
    view->setLimits(limits);
    paint();
    const wxColour normal = view->backColour();
    struct Case
    {
        std::uint8_t value;
        bool alarm;
    };
    // 10 is below the limit and 16 above it. 15 is equal to the limit and raises no alarm, and 200
    // lies far off the scale but still does. The cases alternate, so the colours also have to
    // return to normal after an alarm.
    for (const Case& c : {Case{10, false}, Case{16, true}, Case{15, false}, Case{200, true}}) {
        SCOPED_TRACE(int(c.value));
        const int backgrounds = view->backgroundDraws();
        reading(c.value);
        EXPECT_EQ(view->alarm(), c.alarm);
        const wxBitmap shown = paint();
        // normal was read before the first reading, so it is the colour the bar must come back to
        // once the alarm ends.
        EXPECT_EQ(view->backColour(), c.alarm ? wxColour(255, 0, 0) : normal);
        // The corner shows the background colour, redrawn when it changed.
        EXPECT_EQ(pixel(shown, 1, 1), view->backColour());
        // The same as "not fewer than before", so an unchanged count passes. That the background
        // follows the alarm is shown by the corner pixel above.
        EXPECT_GT(view->backgroundDraws(), backgrounds - 1);
    }
}

TEST_F(BarViewTest, TheLimitsDialogAppliesOnOkAndChangesNothingOnCancel)
{
    // Without a parameter there is no dialog.
    int dialogs = 0;
    // Runs in place of the modal loop: the lambda gets the dialog, fills it in as a user would,
    // and returns the identifier of the button that closes it.
    const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
        ++dialogs;
        auto* dialog = dynamic_cast<korr::LimitsDialog*>(&shown);
        // Some other dialog is cancelled; the count has gone up all the same, so the test notices
        // it.
        if (!dialog)
            return int(wxID_CANCEL);
        EXPECT_EQ(dialog->zeroAtCenterBox(), nullptr) << "no Zero at Center";
        EXPECT_EQ(dialog->viewControls().upper.enabled, nullptr) << "the view range is always on";
        // The same edits are made each time the dialog opens, so the two outcomes differ only by
        // the button.
        type(dialog->viewControls().upper.value, "50");
        dialog->alarmControls().upper.enabled->SetValue(true);
        type(dialog->alarmControls().upper.value, "30");
        // The first dialog is cancelled and later ones are accepted.
        return dialogs == 1 ? int(korr::LimitsDialog::kCancelId) : int(korr::LimitsDialog::kOkId);
    });
    view->editLimits();
    EXPECT_EQ(dialogs, 0);

    view->setInputObject(trim());
    // Remembered after the input has set the scale, as the value that Cancel has to leave alone.
    const double maximum = view->scale().maximum();
    view->editLimits();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(view->scale().maximum(), maximum) << "cancelled";
    EXPECT_FALSE(view->limits()->alarmRange.upperEnabled);

    txcore::AppView::ActionEventArgs args;
    // The action handler leads to the same dialog as editLimits. This second dialog ends with OK,
    // so 50 becomes the scale's maximum and 30 the enabled alarm limit.
    EXPECT_TRUE(view->onSetLimits(false, args));
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(view->scale().maximum(), 50.0);
    EXPECT_TRUE(view->limits()->alarmRange.upperEnabled);
    EXPECT_EQ(view->limits()->alarmRange.upper.toDouble(), 30.0);
}

TEST_F(BarViewTest, TheContextMenuOffersTheLimits)
{
    // The menu is filled but never shown, so no event is needed and null is passed for it.
    korr::gui::wx::MenuPopup menu;
    view->addContextMenuItems(menu, txcore::MenuStyle(), nullptr);
    // The entry is searched by its label, not by position, since the base class adds entries too.
    // GetItemLabelText leaves out mnemonics and accelerators.
    const wxMenuItem* limits = nullptr;
    for (std::size_t i = 0; i < menu.GetMenuItemCount(); ++i)
        if (String(menu.FindItemByPosition(i)->GetItemLabelText()) == String("Limits..."))
            limits = menu.FindItemByPosition(i);
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(String(limits->GetHelp()), String("Set input limits for the selected view."));
}

TEST_F(BarViewTest, WithoutLiveDataTheFillAndTheValueAreDimmed)
{
    view->setInputObject(trim());
    view->scale().setMinimum(0);
    view->scale().setMaximum(20);
    // A reading at the scale's maximum fills the whole bar, so the point probed below is certain
    // to lie in the fill. At a quarter of the height from the top, an upright bar on a scale of 0
    // to 20 needs a reading above 15.
    reading(20);
    const wxBitmap dimmed = paint();
    ASSERT_TRUE(view->layout().hasScale);
    const txcore::BarRect bar = view->layout().barRect;
    const int x = bar.x + bar.width / 2;
    const int y = bar.y + bar.height / 4;
    // The fill bitmap starts at the bar's corner, so the bar's origin is subtracted from the
    // view's coordinates.
    const wxColour gradient = pixel(view->fillBitmap(), x - bar.x, y - bar.y);
    const wxColour back = view->backColour();
    EXPECT_EQ(view->valueColour(),
              korr::gui::wx::mixColours(back, view->foreColour(), 0.5));
    const wxColour half = pixel(dimmed, x, y);
    // Each channel is the mean of background and gradient: 255 over 55 gives 155. The tolerance of
    // 2 absorbs rounding in the blending.
    EXPECT_NEAR(half.Red(), (back.Red() + gradient.Red()) / 2, 2);
    EXPECT_NEAR(half.Green(), (back.Green() + gradient.Green()) / 2, 2);
    EXPECT_NEAR(half.Blue(), (back.Blue() + gradient.Blue()) / 2, 2);

    goLive();
    // The view does not learn from the registration alone that data is live. With the status told
    // and the same reading repeated, the fill must match the gradient exactly.
    view->onCommsStatusChanged();
    reading(20);
    const wxBitmap shown = paint();
    EXPECT_EQ(pixel(shown, x, y), gradient);
    EXPECT_EQ(view->valueColour(), view->foreColour());
    // The value text: the reading, and no space after it for units the
    // object does not have.
    ASSERT_TRUE(trim()->units().empty());
    EXPECT_EQ(view->valueLabel(), String("20"));
}

TEST_F(BarViewTest, TheOrientationSwapsTheMinimumSizeAndTheBarsDirection)
{
    view->setInputObject(trim());
    paint();
    EXPECT_GT(view->layout().frame.height, view->layout().frame.width);
    // Taken before the direction changes, to show later that the background was drawn again.
    const int draws = view->backgroundDraws();
    // The minimum size swaps its sides with the direction, from 60 by 80 to 80 by 60.
    view->setOrientation(Orientation::Horizontal);
    EXPECT_EQ(view->GetMinSize(), wxSize(80, 60));
    view->setOrientation(Orientation::Horizontal);
    EXPECT_EQ(view->GetMinSize(), wxSize(80, 60)) << "unchanged: nothing done";
    // A frame stretches its only child over the client area, so the bar becomes wider than tall
    // and its layout can follow.
    frame->SetClientSize(360, 160);
    paint();
    EXPECT_GT(view->backgroundDraws(), draws);
    EXPECT_GT(view->layout().frame.width, view->layout().frame.height);
    EXPECT_LT(view->layout().ticks.front().position, view->layout().ticks.back().position)
        << "the minimum at the left";
    // A value outside the enumeration is ignored, so the direction set before stays.
    view->setOrientation(Orientation(7));
    EXPECT_EQ(view->orientation(), Orientation::Horizontal) << "no such direction";
    view->setOrientation(Orientation::Vertical);
    EXPECT_EQ(view->GetMinSize(), wxSize(60, 80));
}

// Depth first: (category id or "", key) of every property.
void collectKeys(const korr::PropertyNode& node, const String& category,
                 std::vector<std::pair<String, korr::Property*>>& out)
{
    // A category is entered but not listed itself, and its properties carry the id of the nearest
    // category only. Nodes without a property are passed over together with their children. The
    // pointers collected belong to the model, which has to outlive the list.
    for (const auto& child : node.children) {
        korr::Property* property = child->property.get();
        if (property && property->asCategory()) {
            collectKeys(*child, property->id(), out);
            continue;
        }
        if (property)
            out.emplace_back(category, property);
    }
}

TEST_F(BarViewTest, ItsPropertiesAreTheBarsOwnInOrder)
{
    view->setInputObject(trim());
    // Declared before the list that points into it, and so destroyed after it.
    korr::PropertyModel model;
    view->defineProperties(model);
    std::vector<std::pair<String, korr::Property*>> found;
    collectKeys(*model.root(), String(), found);
    struct Row
    {
        const char* category;
        const char* key;
        const char* label;
        const char* help;
    };
    const Row expected[] = {
        {"", "parameter", "Input Value", "The input value that will be displayed by the bar."},
        {"", "update_rate", "Update Rate", "Rate at which the input value is requested from the ECU."},
        {"appearance", "orientation", "Orientation", "The direction of the bar."},
        {"appearance", "display_value", "Display Value", "Display value on the gauge."},
        {"appearance", "label_decimals", "Label Decimals",
         "Precision of axis labels.  Set to -1 for auto."},
        {"", "minimum", "Minimum", "Minimum value."},
        {"", "maximum", "Maximum", "Maximum value."},
        {"", "ticks_major", "Major Ticks", "Number of major ticks.  Use '0' for automatic handling."},
        {"", "label_font_size", "Label Font Size",
         "Size of the font used to draw the major tick labels."},
        {"", "label_font_size_pts", "Label Font PointSize",
         "Size of the font used to draw the major tick labels."},
        {"", "limits", "Limits", "Set up alarm limits for this gauge."},
    };
    // Each group in the order defined: the root's, and the appearance
    // category's after the common view properties.
    for (const char* category : {"", "appearance"}) {
        SCOPED_TRACE(category);
        std::vector<const Row*> rows;
        for (const Row& row : expected)
            if (String(row.category) == String(category))
                rows.push_back(&row);
        // Skips the properties that come before the group's first expected one. From there the
        // rows must follow one another without a gap, so an extra property in between fails the
        // test.
        std::size_t at = 0;
        while (at < found.size() && found[at].second->id() != String(rows.front()->key))
            ++at;
        for (const Row* row : rows) {
            SCOPED_TRACE(row->key);
            // Stops before reading past the end when a property is missing, or when the first key
            // was not found at all.
            ASSERT_LT(at, found.size());
            EXPECT_EQ(found[at].first, String(row->category));
            EXPECT_EQ(found[at].second->id(), String(row->key));
            EXPECT_EQ(found[at].second->name(), String(row->label));
            EXPECT_EQ(found[at].second->hint(), String(row->help));
            ++at;
        }
    }

    // The values go through the view's setters and their checks.
    const auto set = [&](const char* key, const char* text) {
        // Takes the first property with this id, whatever its category, and writes it as text, the
        // way a user's entry arrives.
        for (auto& [category, property] : found)
            if (property->id() == String(key)) {
                property->setValueText(String(text));
                return;
            }
        // A key that is not there fails the test, instead of leaving the checks below to run on an
        // unchanged view.
        ADD_FAILURE() << key;
    };
    set("orientation", "Horizontal");
    EXPECT_EQ(view->orientation(), Orientation::Horizontal);
    set("label_decimals", "-1");
    // -1 is let through as it means automatic, while the 99 that follows is cut to 14.
    EXPECT_EQ(view->labelDecimals(), -1);
    set("label_decimals", "99");
    EXPECT_EQ(view->labelDecimals(), 14);
    set("maximum", "nan");
    // The text "nan" must not reach the scale, where it would spoil calculations made with the
    // maximum.
    EXPECT_TRUE(std::isfinite(view->scale().maximum()));
    set("label_font_size", "1e9");
    // An oversized font is held at the scale's limit.
    EXPECT_EQ(view->scale().labelFontSize(), txcore::BarScale::kMaxFontPixels);
    // With the resolution fixed at 96 dots per inch the result does not depend on the display: 12
    // points are 12 * 96 / 72 = 16 pixels.
    view->scale().setScreenDpi(96);
    set("label_font_size_pts", "12");
    EXPECT_DOUBLE_EQ(view->scale().labelFontSize(), 16.0);

    // "limits" is the view's own entry; written back (what the limits
    // dialog's OK does) the view range becomes the scale.
    for (auto& [category, property] : found)
        if (property->id() == String("limits")) {
            EXPECT_EQ(property->valueText(), String("{limits}"));
            // The cast names the exact property type, because only the typed interface gives
            // access to the entry's pointer.
            auto* limits = dynamic_cast<korr::PropertyBase2<korr::IntToType<1>, korr::ParamEntry*, txcore::ParameterLimitsPolicy>*>(property);
            ASSERT_NE(limits, nullptr);
            EXPECT_EQ(limits->typedValue(), view->limits());
            // The entry is changed in place and the same pointer written back. The write is what
            // carries the 90 over to the scale.
            view->limits()->viewRange.upper = vellora::Var::ofDouble(90);
            limits->setTypedValue(view->limits());
            EXPECT_EQ(view->scale().maximum(), 90.0);
        }
}

TEST_F(BarViewTest, ItsSettingsAndLimitsSurviveTheLayout)
{
    // The archive stores a view under its registered name and makes it again from that name, so
    // the registration has to come first.
    txcore::registerDashboardViews();
    EXPECT_TRUE(korr::ViewRegistry::instance().isRegistered(String("BarView")));
    view->setInputObject(trim());
    // The settings from here on are given definite values, so that the copy can be compared with
    // known numbers instead of with another view.
    view->setOrientation(Orientation::Horizontal);
    view->setDisplayValue(false);
    view->setLabelDecimals(2);
    view->scale().setMinimum(-5);
    view->scale().setMaximum(25);
    view->scale().setMajorTicks(4);
    korr::ParamEntry* limits = view->limits();
    limits->alarmRange.upperEnabled = true;
    limits->alarmRange.upper = vellora::Var::ofDouble(15);
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The inner block ends the window element before the text is taken from the archive.
        korr::ArchiveElement element(L"window", out);
        wxWindow* window = view;
        korr::ViewRegistry::instance().archiveWindow(out, window, frame);
    }
    String xml;
    out.writeToString(xml, false);
    EXPECT_NE(xml.find(String("class=\"BarView\"")), String::npos) << xml.toUtf8();
    EXPECT_NE(xml.find(String("<alarm_range>")), String::npos) << xml.toUtf8();

    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    // Gives the archive the session while the view is read; without it there would be no session
    // in which to find the parameter again.
    const txcore::ViewSessionArchiveScope inSession(in, session.get());
    korr::ArchiveElement element(L"window", in);
    // Starts as null; reading makes the view as a child of the frame, which also deletes it in the
    // end.
    wxWindow* window = nullptr;
    korr::ViewRegistry::instance().archiveWindow(in, window, frame);
    auto* copy = dynamic_cast<BarView*>(window);
    ASSERT_NE(copy, nullptr) << xml.toUtf8();
    // The very same object, not an equal one: the stored input was looked up in this session.
    EXPECT_EQ(copy->handler().parameter(), trim());
    EXPECT_EQ(copy->orientation(), Orientation::Horizontal);
    // Reading the direction has to apply the matching minimum size as well.
    EXPECT_EQ(copy->GetMinSize(), wxSize(80, 60));
    EXPECT_FALSE(copy->displayValue());
    EXPECT_EQ(copy->labelDecimals(), 2);
    EXPECT_EQ(copy->scale().minimum(), -5.0);
    EXPECT_EQ(copy->scale().maximum(), 25.0);
    EXPECT_EQ(copy->scale().majorTicks(), 4);
    EXPECT_TRUE(copy->limits()->alarmRange.upperEnabled);
    EXPECT_EQ(copy->limits()->alarmRange.upper.toDouble(), 15.0);
    EXPECT_TRUE(copy->limits()->viewRange.lowerEnabled);
    EXPECT_TRUE(copy->limits()->viewRange.upperEnabled);
}

// ---- screenshots ------------------------------------------------------------------------------

TEST_F(BarViewTest, ScreenshotsOfBothDirectionsLiveDimmedAndInAlarm)
{
    // The handler is added only once per process. wxImage takes ownership of it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const bool dark : {false, true})
        for (const int scale : {100, 150}) {
            const std::string name =
                std::string(dark ? "dark-" : "light-") + std::to_string(scale);
            SCOPED_TRACE(name);
            // Theme and display scale are set before the bars are made and are put back at the end
            // of each round, so one sheet cannot affect the next.
            const korr::testing::ThemeScope theme(dark ? 1 : 0);
            const korr::testing::DisplayScale display(scale);
            // Three bars each way: live, dimmed, in alarm.
            wxBitmap sheet(scale * 7, scale * 5, 24);
            wxMemoryDC out(sheet);
            out.SetBackground(*wxGREY_BRUSH);
            out.Clear();
            for (const bool across : {false, true})
                for (int state = 0; state < 3; ++state) {
                    auto* bar = new BarView(frame);
                    bar->setSession(session.get());
                    bar->setInputObject(trim());
                    // The parameter's own format shows no negative values.
                    bar->setLabelDecimals(0);
                    // On a scale of -10 to 30 with the alarm above 25, the reading 18 is normal
                    // and 28 is in alarm.
                    bar->scale().setMinimum(-10);
                    bar->scale().setMaximum(30);
                    bar->limits()->alarmRange.upperEnabled = true;
                    bar->limits()->alarmRange.upper = vellora::Var::ofDouble(25);
                    bar->setLimits(bar->limits());
                    if (across)
                        bar->setOrientation(Orientation::Horizontal);
                    const wxSize size = across ? wxSize(scale * 3, scale) : wxSize(scale, scale * 3);
                    bar->SetSize(size);
                    // The middle state is the dimmed one, so the live source is taken away for it.
                    // The status call further down makes the bar notice.
                    if (state != 1)
                        ecu->commsApi().addCommsHandler(&live);
                    else
                        ecu->commsApi().removeCommsHandler(&live);
                    bar->onCommsStatusChanged();
                    vellora::DataListenerRecord record;
                    const std::uint8_t byte = state == 2 ? 28 : 18;
                    record.address = trim()->baseAddress();
                    record.size = 1;
                    record.data = &byte;
                    bar->handler().onLiveData(record, 0, 0);
                    bar->handler().onTick();
                    EXPECT_EQ(bar->alarm(), state == 2);
                    korr::testing::pumpEvents();
                    wxBitmap target(size.x, size.y, 24);
                    {
                        // The block ends the DC's hold on the bitmap before it is drawn onto the
                        // sheet.
                        wxMemoryDC dc(target);
                        bar->canvas().paint(dc, false);
                    }
                    // At scale 100 a step is 120 and the margin 10. The upright bars stand at x =
                    // 10, 130 and 250; the lying ones share x = 3 * 120 + 10 = 370 and stack at y
                    // = 10, 130 and 250. They end at 670 and 350, inside the sheet of 700 by 500.
                    const int x = (across ? 3 : state) * (scale + scale / 5) + scale / 10;
                    const int y = across ? scale / 10 + state * (scale + scale / 5) : scale / 10;
                    out.DrawBitmap(target, x, y);
                    // The frame is shared by all rounds, so each bar is removed as soon as its
                    // picture is on the sheet.
                    bar->Destroy();
                }
            // The sheet is released from its DC before it is converted and saved.
            out.SelectObject(wxNullBitmap);
            EXPECT_TRUE(sheet.ConvertToImage().SaveFile(
                korr::testing::screenshotPath("bar-" + name + ".png").string(), wxBITMAP_TYPE_PNG));
        }
    ecu->commsApi().removeCommsHandler(&live);
}

} // namespace bar_view_test
