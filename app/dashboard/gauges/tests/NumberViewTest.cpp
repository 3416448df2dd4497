// The number gauge over the real session: its title and value texts, the
// alarm colours and texts, the fitted font (and none for a box or text of no
// extent), the limits dialog, its property table, no repaint while hidden,
// and its stored form through the view registry.
#include "app/dashboard/gauges/NumberView.h"

#include "app/dashboard/gauges/TachoView.h"
#include "app/item_lists/LimitsDialog.h"
#include "app/session/Session.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <string>
#include <vector>

namespace number_view_test {

using korr::String;
using txcore::NumberView;

// Runs a real NumberView in a shown frame over the session fixture. Readings are injected straight
// into its handler and painting goes to a bitmap, so a test controls when a value arrives and when
// it is drawn.
class NumberViewTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Needs the base set-up above, and has to come before the view is given its session.
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "number", wxPoint(40, 40), wxSize(320, 160));
        view = new NumberView(frame);
        frame->Show();
        view->setSession(session.get());
        // A first paint without an input, so that every test starts from a gauge that has already
        // been drawn once.
        paint();
    }
    void TearDown() override
    {
        // Deletes the view with its parent, before the base class takes down the session the view
        // uses.
        delete frame;
        SessionTest::TearDown();
    }
    vellora::Parameter* trim() { return vdf->findParameter(String("trim")); }
    // What a paint event does, on a bitmap of the view's size.
    wxImage paint()
    {
        // Queued events, such as those from showing or resizing, are handled before the size is
        // read.
        korr::testing::pumpEvents();
        const wxSize size = view->GetClientSize();
        // A bitmap cannot have a side of 0, so each is at least 1.
        wxBitmap target(std::max(size.x, 1), std::max(size.y, 1), 24);
        {
            // The scope ends the memory DC, which releases the bitmap before it is converted.
            wxMemoryDC dc(target);
            // The canvas decides whether there is anything to draw again, so a call here need not
            // raise the view's draw count.
            view->canvas().paint(dc, false);
        }
        return target.ConvertToImage();
    }
    // A reading of the parameter, told at the next tick.
    void reading(std::uint8_t byte)
    {
        // The record carries the parameter's own base address, which is what ties the byte to the
        // gauge's input. It only points at the local byte, so it is good for this call alone.
        vellora::DataListenerRecord record;
        record.address = trim()->baseAddress();
        record.size = 1;
        record.data = &byte;
        view->handler().onLiveData(record, 0, 0);
        // The data alone does not reach the view; the tick passes it on. Without this line the
        // value would stay pending.
        view->handler().onTick();
    }
    static wxColour pixel(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    static wxColour rgb(const korr::gui::wx::SmartColour& colour)
    {
        // Drops the alpha channel, which the pixels read from a painted image do not have, so the
        // two can be compared.
        const wxColour c = colour.toWxColour();
        return wxColour(c.Red(), c.Green(), c.Blue());
    }
    void setAlarmMaximum(double maximum)
    {
        // The entry is changed in place and then handed back through setLimits, so the view takes
        // over the new range. The lower bound stays as it is.
        korr::ParamEntry* entry = view->limits();
        entry->alarmRange.upperEnabled = true;
        entry->alarmRange.upper = vellora::Var::ofDouble(maximum);
        view->setLimits(entry);
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    NumberView* view = nullptr;
};

TEST_F(NumberViewTest, ANewGaugeShowsTheValueWithItsUnits)
{
    EXPECT_EQ(view->GetName(), "NumberView");
    EXPECT_EQ(view->defaultTitle(), String("Number Gauge"));
    // The natural size is 300 by 110 at 100 % and grows with the display scale.
    EXPECT_EQ(view->GetBestSize(), korr::gui::wx::scaleByDpi(view, 300, 110));
    // Units are set before the parameter becomes the input, so the first text drawn already has
    // them.
    trim()->setUnits(korr::units::UnitRef(String("degC")));
    view->setInputObject(trim());
    EXPECT_EQ(view->defaultTitle(), String("trim"));
    EXPECT_EQ(view->limits()->object, trim()) << "the limits follow the input";
    reading(87);
    paint();
    // The texts recorded by the last paint. Changing a setting does not show here until the next
    // paint, which is why each change below is followed by one.
    const txcore::NumberGaugeTexts& texts = view->drawnTexts();
    EXPECT_EQ(texts.label, String());
    EXPECT_EQ(texts.value, String("87 degC"));
    // The number part of the template depends on the parameter's range, so only the units are
    // checked.
    EXPECT_NE(texts.fitTemplate.find(String(" degC")), String::npos) << texts.fitTemplate.toUtf8();
    // In wxWidgets' flags 512 is right and 2048 is vertically centred.
    EXPECT_EQ(view->settings().valueAlign(), 512);
    EXPECT_EQ(view->settings().valueVAlign(), 2048);

    // No label text is set, so the label falls back to the parameter's name, "trim", with the
    // units in brackets.
    view->setShowLabel(true);
    view->setUnitsAfterLabel(true);
    paint();
    EXPECT_EQ(view->drawnTexts().label, String("trim [degC]"));

    txcore::ViewObjectList objects;
    view->collectObjects(objects);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0], trim());
}

TEST_F(NumberViewTest, AboveTheAlarmMaximumItTurnsToTheAlarmColours)
{
    view->setInputObject(trim());
    // Set after the input, because the limits belong to the current input object.
    setAlarmMaximum(100);
    // The bound itself is still in range: 100 against a maximum of 100 raises no alarm, 101 does.
    // The last row checks that the alarm text goes away once the value is back in range.
    const struct
    {
        std::uint8_t value;
        const char* highText;
        int alarm;
        const char* shown;
    } cases[] = {
        {100, "", 0, "100"},
        {101, "", 2, "101"},
        {101, "HOT", 2, "HOT"},
        {100, "HOT", 0, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + c.highText);
        view->setHighLimitText(String(c.highText));
        reading(c.value);
        const wxImage image = paint();
        EXPECT_EQ(view->drawnTexts().alarm, c.alarm);
        EXPECT_EQ(view->drawnTexts().value, String(c.shown));
        // The corner pixel lies in the margin outside the label and value boxes, so it shows pure
        // background whatever text is drawn.
        EXPECT_EQ(pixel(image, 0, 0),
                  rgb(c.alarm ? view->alarmHighBackground() : view->background()));
    }
}

TEST_F(NumberViewTest, AHiddenGaugeIsNotRepaintedAndGetsThePendingValueOnShow)
{
    view->setInputObject(trim());
    reading(1);
    paint();
    view->Show(false);
    // Taken after hiding, so a draw caused by hiding itself would not be counted against the
    // reading.
    const int draws = view->draws();
    reading(2);
    paint();
    EXPECT_EQ(view->draws(), draws) << "hidden: not repainted";
    // The new value is not lost while hidden; it waits in the handler for a tick after the view is
    // shown again.
    EXPECT_TRUE(view->handler().isPending());
    view->Show(true);
    // Showing alone is not relied on to bring the value: this tick delivers the waiting 2, and no
    // new reading is sent.
    view->handler().onTick();
    paint();
    EXPECT_GT(view->draws(), draws);
    EXPECT_EQ(view->drawnTexts().value, String("2"));
}

TEST_F(NumberViewTest, TheFittedFontFillsItsBoxAndNoExtentMakesNoFont)
{
    wxBitmap bitmap(400, 200, 24);
    wxMemoryDC dc(bitmap);
    const wxFont original = view->GetFont();
    // Empty text, a box without height and one without width. Each returns false and leaves the
    // font as it was, so the caller has to draw nothing rather than use that font.
    for (const auto& [text, box] : {std::pair{"", wxRect(0, 0, 200, 60)},
                                    {"123", wxRect(0, 0, 200, 0)},
                                    {"123", wxRect(0, 0, 0, 60)}}) {
        wxFont font = original;
        EXPECT_FALSE(NumberView::fitFont(dc, String(text), font, box));
        EXPECT_EQ(font.GetFractionalPointSize(), original.GetFractionalPointSize());
    }
    // In the wide, low box the height limits the font; in the narrow, tall one the width does.
    for (const wxRect& box : {wxRect(0, 0, 300, 60), wxRect(0, 0, 60, 150)}) {
        wxFont font = original;
        ASSERT_TRUE(NumberView::fitFont(dc, String("1234.5"), font, box));
        // On success the DC is left with the fitted font selected, and the measurement below
        // relies on that.
        EXPECT_TRUE(font.IsSameAs(dc.GetFont()));
        wxCoord w = 0, h = 0;
        dc.GetTextExtent("1234.5", &w, &h);
        // Inside the box (a pixel of rounding), and filling it one way.
        EXPECT_LE(w, box.width + 2);
        EXPECT_LE(h, box.height + 2);
        // At least one side has to reach 80 % of the box: for 300 by 60 that is a width of 240 or
        // a height of 48. This catches a font that fits but is far too small.
        EXPECT_TRUE(w >= box.width * 8 / 10 || h >= box.height * 8 / 10) << w << "x" << h;
    }
}

TEST_F(NumberViewTest, TheLimitsDialogEditsTheAlarmRange)
{
    int shown = 0;
    int answer = korr::LimitsDialog::kCancelId;
    // Each run sets an upper bound of 50 before answering, so the cancelled run shows that an edit
    // made in the dialog is dropped. The answer is read by reference and switched to OK later.
    const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        ++shown;
        // A cast to a reference throws for any other kind of dialog, so the test fails instead of
        // going on with a wrong one.
        auto& limits = dynamic_cast<korr::LimitsDialog&>(dialog);
        EXPECT_EQ(limits.zeroAtCenterBox(), nullptr) << "only the alarm range is offered";
        korr::LimitRange range;
        range.upperEnabled = true;
        range.upper = vellora::Var::ofDouble(50);
        limits.setAlarmRange(range);
        return answer;
    });
    view->editLimits();
    EXPECT_EQ(shown, 0) << "no input object: no dialog";

    view->setInputObject(trim());
    view->editLimits();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(view->limits()->alarmRange.upperEnabled) << "Cancel changes nothing";

    answer = korr::LimitsDialog::kOkId;
    korr::gui::wx::ActionEventArgs args;
    // The command takes the same route to the dialog as editLimits and returns true for having
    // handled it.
    EXPECT_TRUE(view->onSetLimits(false, args));
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(view->limits()->alarmRange.upperEnabled);
    EXPECT_DOUBLE_EQ(view->limits()->alarmRange.upper.toDouble(), 50);
    // 51 is just above the new bound of 50, so the range accepted in the dialog is already in
    // force for the next reading.
    reading(51);
    paint();
    EXPECT_EQ(view->drawnTexts().alarm, 2);

    // The context menu's entry opens the same dialog.
    korr::gui::wx::MenuPopup menu;
    view->addContextMenuItems(menu, txcore::MenuStyle(), nullptr);
    bool found = false;
    for (std::size_t i = 0; i < menu.GetMenuItemCount(); ++i) {
        const wxMenuItem* item = menu.FindItemByPosition(i);
        // The label text is compared without mnemonics or shortcut, so adding either would not
        // break the match.
        if (String(item->GetItemLabelText()) == String("Limits...")) {
            found = true;
            EXPECT_EQ(String(item->GetHelp()), String("Set input limits for the selected view."));
        }
    }
    EXPECT_TRUE(found);
}

// The rows of a category (or the root's own rows), in order.
std::vector<const korr::Property*> rowsOf(const korr::PropertyNode& node)
{
    // The pointers are borrowed from the model's nodes, so the model has to outlive the returned
    // rows.
    std::vector<const korr::Property*> rows;
    for (const auto& child : node.children)
        rows.push_back(child->property.get());
    return rows;
}

TEST_F(NumberViewTest, ItsPropertiesAreTheTableInOrder)
{
    // Held for the whole test, as the nodes, rows and properties used below all live in it.
    std::shared_ptr<korr::PropertyModel> model = view->propertyModel();
    const korr::PropertyNode* root = model->root();
    ASSERT_GE(root->children.size(), 5u);
    // The two categories come first, so the common rows land under this title.
    EXPECT_EQ(root->children[0]->property->id(), String("appearance"));
    EXPECT_EQ(root->children[0]->property->name(), String("Apprearance"));
    EXPECT_EQ(root->children[1]->property->id(), String("colours"));
    EXPECT_EQ(root->children[1]->property->name(), String("Colours"));

    const struct Row
    {
        int category; // 0 root, 1 appearance, 2 colours
        const char* key;
        const char* label;
        const char* help;
    } table[] = {
        {0, "parameter", "Input Value",
         "The source of the value that will be displayed by the gauge."},
        {0, "update_rate", "Update Rate",
         "Rate at which the input value is requested from the ECU."},
        {0, "decimal_places", "Decimal Places", "Set to -1 for auto"},
        {1, "display_units_text", "Display Units", "Show units after the number on the view."},
        {1, "display_units_label", "Display Units (Label)",
         "Show units after the label on the view."},
        {1, "prefix_text", "Prefix Text", "Text to display before the value."},
        {1, "postfix_text", "Postfix Text", "Text to display after the value."},
        {1, "limits", "Limits", "Set up alarm limits for this gauge."},
        {1, "show_value", "Show Value", ""},
        {1, "show_label", "Show Label", ""},
        {1, "label_font", "Label Font", ""},
        {1, "value_font", "Value Font", ""},
        {1, "value_height_percent", "Value Height %",
         "A value of zero disables auto font size fitting if Value Height Max is set"},
        {1, "value_height_max_dp", "Value Height Max [dp]",
         "Maximum font height of the value text, in device pixels"},
        {1, "label_height_percent", "Label Height %", ""},
        {1, "label_height_max_dp", "Label Height Max [dp]",
         "Maximum font height of the label, in device pixels"},
        {1, "label_text", "Label Text", ""},
        {1, "label_align", "Label Align", ""},
        {1, "label_valign", "Label Vertical Align", ""},
        {1, "value_align", "Value Align", ""},
        {1, "value_valign", "Value Vertical Align", ""},
        {1, "low_limit_text", "Low Limit Text", ""},
        {1, "high_limit_text", "High Limit Text", ""},
        {1, "value_text", "Value Override Text", ""},
        {1, "max_length_text", "Max length Text", "Leave blank for auto"},
        {2, "bg_colour", "Background", "Background colour"},
        {2, "text_colour", "Text", "Text colour"},
        {2, "alarm_low_bg_colour", "Alarm Low Background", "Alarm Lower Limit Background colour"},
        {2, "alarm_low_text_colour", "Alarm Low Text", "Alarm Lower Limit Text colour"},
        {2, "alarm_high_bg_colour", "Alarm High Background", "Alarm Upper Limit Background colour"},
        {2, "alarm_high_text_colour", "Alarm High Text", "Alarm Upper Limit Text colour"},
    };
    // The category number of a table row is the index into this array.
    const std::vector<const korr::Property*> rows[] = {rowsOf(*root), rowsOf(*root->children[0]),
                                                       rowsOf(*root->children[1])};
    // Each category's rows of the table, in the table's order (the common
    // view rows sit among the appearance rows before them).
    std::size_t next[3] = {2, 0, 0};
    // The search for a row starts just after the previous match in its category and skips rows the
    // table does not list. Extra rows are therefore allowed, but a listed row that comes too early
    // is never found. The root's search starts at 2, past the two categories.
    for (const Row& row : table) {
        SCOPED_TRACE(row.key);
        const auto& list = rows[row.category];
        std::size_t i = next[row.category];
        while (i < list.size() && list[i]->id() != String(row.key))
            ++i;
        // Stops the test here, since the row is used straight after and an index past the end
        // would read outside the list.
        ASSERT_LT(i, list.size()) << "missing, or out of order";
        EXPECT_EQ(list[i]->name(), String(row.label));
        EXPECT_EQ(list[i]->hint(), String(row.help));
        next[row.category] = i + 1;
    }

    // The limits show one text whatever they are; the font its description.
    EXPECT_EQ(model->findNode(String("Limits"))->property->valueText(), String("{limits}"));
    // The font's description depends on the system, so it only has to be there.
    EXPECT_FALSE(model->findNode(String("Value Font"))->property->valueText().empty());

    // The alignments by their names; the decimal places held to -1..14.
    korr::Property* align = model->findNode(String("Value Align"))->property.get();
    EXPECT_EQ(align->valueText(), String("Right"));
    // Left has no flag of its own in wxWidgets and is 0. Each name is set as text and read back
    // from the view's settings, which shows that the property writes through to them.
    for (const auto& [name, flags] : {std::pair{"Center", 256}, {"Left", 0}, {"Right", 512}}) {
        align->setValueText(String(name));
        EXPECT_EQ(view->settings().valueAlign(), flags) << name;
    }
    korr::Property* valign = model->findNode(String("Label Vertical Align"))->property.get();
    // Top is likewise 0, the value without any vertical flag.
    for (const auto& [name, flags] : {std::pair{"Bottom", 1024}, {"Top", 0}, {"VCenter", 2048}}) {
        valign->setValueText(String(name));
        EXPECT_EQ(view->settings().labelVAlign(), flags) << name;
    }
    korr::Property* decimals = model->findNode(String("Decimal Places"))->property.get();
    // Typed text is held to the same range as a call to the setter: "20" becomes 14 and "-5"
    // becomes -1.
    for (const auto& [text, held] : {std::pair{"20", 14}, {"-5", -1}, {"-1", -1}, {"2", 2}}) {
        decimals->setValueText(String(text));
        EXPECT_EQ(view->settings().decimals(), held) << text;
    }
}

TEST_F(NumberViewTest, ItsSettingsSurviveTheLayout)
{
    // The registry creates views by class name, so the dashboard's classes have to be registered
    // before any window is archived.
    txcore::registerDashboardViews();
    ASSERT_TRUE(korr::ViewRegistry::instance().isRegistered(String("NumberView")));
    view->setInputObject(trim());
    setAlarmMaximum(100);
    view->setShowLabel(true);
    view->setLabelText(String("Water"));
    view->setPrefixText(String("T="));
    // The values here differ from a new gauge's, for instance 2 decimals instead of -1 and a value
    // height cap of 40 instead of 0, so a setting lost on the way would show up as its default.
    view->setDecimals(2);
    view->setValueHeightMax(40);
    view->setValueAlign(256);
    view->setLabelVAlign(1024);
    view->setHighLimitText(String("HOT"));
    view->alarmHighBackground().parse(String("Named/Blue"));
    // The selection is changed as a whole and set back. The default style is switched off along
    // with setting the weight, and both have to come back from the layout.
    korr::gui::wx::FontSelection bold = view->valueFont();
    bold.useDefaultStyle = false;
    bold.weight = 700;
    view->setValueFont(bold);

    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The scope closes the window element before the text is taken from the archive.
        korr::ArchiveElement element(L"window", out);
        // The registry takes the window by reference, because the same call serves both
        // directions: here it stores this one, when reading it fills in a new one.
        wxWindow* window = view;
        korr::ViewRegistry::instance().archiveWindow(out, window, frame);
    }
    String xml;
    out.writeToString(xml, false);
    EXPECT_NE(xml.find(String("class=\"NumberView\"")), String::npos) << xml.toUtf8();

    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    korr::ArchiveElement element(L"window", in);
    // Starts as null and is set by the registry to a view of the stored class, with the frame as
    // its parent and so its owner.
    wxWindow* window = nullptr;
    korr::ViewRegistry::instance().archiveWindow(in, window, frame);
    auto* copy = dynamic_cast<NumberView*>(window);
    ASSERT_NE(copy, nullptr) << xml.toUtf8();
    // The copy is loaded without a session; with it there is a definition in which the stored
    // input can be found.
    copy->setSession(session.get());
    EXPECT_EQ(copy->handler().parameter(), trim());
    EXPECT_EQ(copy->limits()->object, trim());
    EXPECT_TRUE(copy->limits()->alarmRange.upperEnabled);
    EXPECT_DOUBLE_EQ(copy->limits()->alarmRange.upper.toDouble(), 100);
    const txcore::NumberGaugeSettings& s = copy->settings();
    EXPECT_TRUE(s.showLabel());
    EXPECT_EQ(s.labelText(), String("Water"));
    EXPECT_EQ(s.prefixText(), String("T="));
    EXPECT_EQ(s.decimals(), 2);
    EXPECT_EQ(s.valueHeightMax(), 40.0);
    EXPECT_EQ(s.valueAlign(), 256);
    EXPECT_EQ(s.labelVAlign(), 1024);
    EXPECT_EQ(s.highLimitText(), String("HOT"));
    EXPECT_EQ(copy->alarmHighBackground().qualifiedName(), String("Named/Blue"));
    EXPECT_FALSE(copy->valueFont().useDefaultStyle);
    EXPECT_EQ(copy->valueFont().weight, 700);
    // Only the value font was changed, so the label font must still be the default.
    EXPECT_TRUE(copy->labelFont().useDefaultStyle);
}

TEST_F(NumberViewTest, ALayoutOutOfRangeKeepsOrHoldsTheSettings)
{
    txcore::registerDashboardViews();
    // Holds one fault per setting: a number too large, an infinity, a NaN, an unknown alignment
    // name. The alarm bounds are stored as the bit pattern of a double written as an integer,
    // which is how a NaN can be given there.
    const String xml(
        L"<window class=\"NumberView\"><properties>"
        L"<decimal_places value=\"20\"/>"
        L"<appearance><value_height_percent value=\"inf\"/><label_height_max_dp value=\"nan\"/>"
        L"<value_height_max_dp value=\"9000\"/><label_align value=\"Sideways\"/></appearance>"
        L"</properties>"
        // An upper alarm bound of NaN, a lower one of 5.
        L"<limits><alarm_range>"
        L"<max><enabled>1</enabled><value_t>72</value_t><value>9221120237041090560</value></max>"
        L"<min><enabled>1</enabled><value_t>72</value_t><value>4617315517961601024</value></min>"
        L"</alarm_range></limits></window>");
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    korr::ArchiveElement element(L"window", in);
    wxWindow* window = nullptr;
    korr::ViewRegistry::instance().archiveWindow(in, window, frame);
    auto* copy = dynamic_cast<NumberView*>(window);
    ASSERT_NE(copy, nullptr);
    const txcore::NumberGaugeSettings& s = copy->settings();
    // Finite numbers are clamped, 20 to 14 here and 9000 to 500 below; the infinity and the NaN
    // leave the initial 100 and 200 alone.
    EXPECT_EQ(s.decimals(), 14);
    EXPECT_EQ(s.valueHeightPercent(), 100.0);
    EXPECT_EQ(s.labelHeightMax(), 200.0);
    EXPECT_EQ(s.valueHeightMax(), 500.0);
    // An unknown alignment name changes nothing and does not stop the rest from loading.
    EXPECT_EQ(s.labelAlign(), 0);
    const korr::LimitRange& alarm = copy->limits()->alarmRange;
    EXPECT_FALSE(alarm.upperEnabled) << "a bound that is not finite is kept as it was";
    // The two bounds are judged separately: the lower one is taken over although the upper one was
    // refused, enabled flag included.
    EXPECT_TRUE(alarm.lowerEnabled);
    EXPECT_DOUBLE_EQ(alarm.lower.toDouble(), 5.0);
}

// Keeps the test's ECU live, as an ECU is while connected.
class BusyObserver : public vellora::DataListenerObserver
{
public:
    void attachDataListeners(vellora::DataListenerRegistry*) override {}
    void dataListenersChanged() override {}
    // One busy observer on the ECU is enough for the view to count as live.
    bool isBusy() const override { return true; }
};

TEST_F(NumberViewTest, LooksWithLabelAndAlarmInBothThemesAtBothScales)
{
    // Saving as PNG needs this handler, which may already have been added by another test in the
    // same process.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    trim()->setUnits(korr::units::UnitRef(String("degC")));
    BusyObserver busy;
    // Added before the check below, which confirms that the observer really makes a view live. The
    // observer is a local, so it has to be removed before the test ends.
    ecu->commsApi().addObserver(&busy);
    ASSERT_TRUE(view->isLive());
    for (const int percent : {100, 150}) {
        // Set before any gauge is made, since the best size and the fonts depend on it.
        korr::testing::DisplayScale scale(percent);
        for (const int dark : {0, 1}) {
            korr::testing::ThemeScope theme(dark);
            // Live with its label; in alarm with its number; in alarm with
            // its text; disconnected, its text dimmed.
            struct Shown
            {
                // When empty, the gauge shows the parameter's name, as Show Label is on for each
                // of them.
                const char* label;
                std::uint8_t value;
                const char* highText;
                // False takes the ECU's observer away for the time of the drawing.
                bool live;
            } const shown[] = {{"", 87, "", true},
                               {"Coolant", 112, "", true},
                               {"Coolant", 112, "HOT", true},
                               {"", 87, "", false}};
            std::vector<wxImage> pictures;
            for (const Shown& g : shown) {
                // A new gauge for each picture, so nothing carries over from the one before or
                // from another theme or scale.
                auto* gauge = new NumberView(frame);
                gauge->setSession(session.get());
                gauge->SetClientSize(gauge->GetBestSize());
                gauge->setInputObject(trim());
                gauge->setShowLabel(true);
                gauge->setUnitsAfterLabel(true);
                gauge->setDecimals(1);
                gauge->setLabelText(String(g.label));
                gauge->setHighLimitText(String(g.highText));
                korr::ParamEntry* entry = gauge->limits();
                entry->alarmRange.upperEnabled = true;
                // Of the two readings used, 87 stays under this bound and 112 goes over it.
                entry->alarmRange.upper = vellora::Var::ofDouble(100);
                gauge->setLimits(entry);
                // The record below points at this local, which lasts until the handler has taken
                // the data.
                std::uint8_t byte = g.value;
                vellora::DataListenerRecord record;
                record.address = trim()->baseAddress();
                record.size = 1;
                record.data = &byte;
                gauge->handler().onLiveData(record, 0, 0);
                gauge->handler().onTick();
                // Disconnected only after the reading has been delivered, so the gauge still has a
                // value to show, now dimmed.
                if (!g.live)
                    ecu->commsApi().removeObserver(&busy);
                korr::testing::pumpEvents();
                const wxSize size = gauge->GetClientSize();
                wxBitmap target(size.x, size.y, 24);
                {
                    wxMemoryDC dc(target);
                    // Marks the canvas as out of date, so the paint that follows draws it in full
                    // in any case.
                    gauge->canvas().invalidate(false);
                    gauge->canvas().paint(dc, false);
                }
                // Restored at once, so that the next gauge starts out live.
                if (!g.live)
                    ecu->commsApi().addObserver(&busy);
                pictures.push_back(target.ConvertToImage());
                // The picture has already been copied into an image, so the gauge can go.
                gauge->Destroy();
            }
            // Two by two, with a gap of the window's colour.
            const int w = pictures[0].GetWidth();
            // The first picture's size serves for all four, since each gauge was given its best
            // size at the same scale.
            const int h = pictures[0].GetHeight();
            const int gap = 8;
            // Three gaps each way: before, between and after the two pictures.
            wxBitmap sheet(2 * w + 3 * gap, 2 * h + 3 * gap, 24);
            {
                wxMemoryDC dc(sheet);
                // Asked for while the theme is still set, so the dark sheet gets the dark window
                // colour.
                dc.SetBackground(wxBrush(korr::gui::wx::systemColour(wxSYS_COLOUR_WINDOW)));
                dc.Clear();
                // The remainder gives the column and the quotient the row: picture 3 goes to
                // column 1, row 1, at gap + 1 * (w + gap) from the left.
                for (std::size_t i = 0; i < pictures.size(); ++i)
                    dc.DrawBitmap(wxBitmap(pictures[i]), gap + int(i % 2) * (w + gap),
                                  gap + int(i / 2) * (h + gap));
            }
            // Theme and scale are both part of the name, so the four sheets do not overwrite one
            // another.
            const std::string name = std::string("number-gauge-") + (dark ? "dark-" : "light-") +
                                     std::to_string(percent) + ".png";
            EXPECT_TRUE(sheet.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG));
        }
    }
    ecu->commsApi().removeObserver(&busy);
}

} // namespace number_view_test
