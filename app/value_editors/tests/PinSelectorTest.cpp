// The pin selectors over a definition and calibration held in memory: the
// factory's choice among the four kinds, the bound pin shown, a chosen or
// typed pin written (inverted after "!"), and calibration changes of the
// object shown again.
#include "app/value_editors/PinSelector.h"

#include "app/value_editors/ComTypeEditor.h"
#include "app/value_editors/PinSelectorDialog.h"
#include "core/models/model/ModelSelection.h"
#include "ecu/objects/Parameter.h"
#include "ecu/pins/testsupport/PinTestFixture.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/BitmapToggleButton.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IntEdit.h"
#include "gui/widgets/TextEdit.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/tglbtn.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace pin_selector_test {

// Holds one frame as the parent of the editors under test. The destructor body deletes the frame
// before the members go, so the editors are gone while the calibration and definition in the
// fixture still exist.
class PinSelectorTest : public ::testing::Test
{
protected:
    PinSelectorTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "pins", wxPoint(40, 40), wxSize(320, 120));
        frame->Show();
    }
    // Deleting the frame destroys its child editors at once; the calls still queued are then run
    // here and do not spill into the next test.
    ~PinSelectorTest() override
    {
        delete frame;
        korr::testing::runPendingCalls();
    }
    // The frame is the parent and therefore owns the returned window. The result may be any kind
    // of editor, so callers cast it and check for null.
    wxWindow* edit(vellora::ComType* object, const String& text = String())
    {
        return CreateComTypeEditor(object, frame, {}, nullptr, 0, text, 0, &pins.cal);
    }
    // The stored byte is read as signed, since inverted pins are negative codes: the byte 0xF4
    // comes back as -12.
    std::int8_t value(std::uint32_t address) { return std::int8_t(pins.cal.peek(address, 1)[0]); }
    // A pin name typed and committed, as the field's Enter does.
    static void type(PinSelector& selector, const char* text)
    {
        // ChangeValue sets the text without a text event in wxWidgets, so the write comes from the
        // selectByText call that follows.
        selector.textField()->ChangeValue(text);
        selector.selectByText(String(text));
    }

    gw::ProgramGraphicsScope graphics;
    vellora::testing::PinFixture pins;
    wxFrame* frame = nullptr;
};

// The single kinds each get their own selector. The pairs then fix the precedence when an option
// carries two kinds: a switch wins over an output, a PWM pin over an A/D input, and an A/D input
// over an output.
TEST_F(PinSelectorTest, ThePinKindChoosesTheSelectorSwitchFirst)
{
    pins.channel("Out PWM1", 0x200);
    // The first kind is given when the option is made and the second is added as an attribute; an
    // empty second string means there is none. The lambdas capture nothing, so they convert to the
    // plain function pointer.
    struct Case
    {
        const char* kinds[2];
        bool (*is)(wxWindow*);
    };
    const Case cases[] = {
        {{"out_pin", ""}, [](wxWindow* w) { return dynamic_cast<OutPinSelector*>(w) != nullptr; }},
        {{"a2d_in", ""}, [](wxWindow* w) { return dynamic_cast<A2DPinSelector*>(w) != nullptr; }},
        {{"pwm_sel", ""}, [](wxWindow* w) { return dynamic_cast<PwmPinSelector*>(w) != nullptr; }},
        {{"swt_in", ""}, [](wxWindow* w) { return dynamic_cast<SwitchSelector*>(w) != nullptr; }},
        {{"out_pin", "swt_in"},
         [](wxWindow* w) { return dynamic_cast<SwitchSelector*>(w) != nullptr; }},
        {{"a2d_in", "pwm_sel"},
         [](wxWindow* w) { return dynamic_cast<PwmPinSelector*>(w) != nullptr; }},
        {{"out_pin", "a2d_in"},
         [](wxWindow* w) { return dynamic_cast<A2DPinSelector*>(w) != nullptr; }},
    };
    // Each case takes the next address, 0x10 to 0x16 for the seven cases, so no two options share
    // a byte.
    std::uint32_t address = 0x10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kinds[0]) + " " + c.kinds[1]);
        vellora::Option* o = pins.option("Pin", address++, 1, c.kinds[0]);
        if (*c.kinds[1])
            o->setAttribute(c.kinds[1], "1");
        // The expectation does not stop the loop, so one wrong kind still lets the other cases run
        // under their own trace.
        EXPECT_TRUE(c.is(edit(o)));
    }
    // Not a pin: the knob.
    EXPECT_EQ(dynamic_cast<PinSelector*>(edit(pins.option("Plain", 0x30, 4))), nullptr);
}

TEST_F(PinSelectorTest, ShowsTheBoundPinAndWritesTheChosenRow)
{
    vellora::Option* fan = pins.option("Fan", 0x40, 5, "out_pin");
    auto* selector = dynamic_cast<OutPinSelector*>(edit(fan));
    ASSERT_NE(selector, nullptr);
    vellora::PinModel& model = *selector->pinModel();
    // The title is built from the model's first column heading, so the expected text is composed
    // the same way and not fixed here.
    EXPECT_EQ(selector->title(), String("Select ") + model.columnTitle(0));
    EXPECT_EQ(selector->textField()->GetValue(), "O5");
    EXPECT_EQ(selector->GetToolTipText(), "O5");
    EXPECT_EQ(selector->currentIndex().row(), model.indexOfId(5));

    // Rows and pin codes are different numbers: indexOfId turns code 9 into its row, and select
    // writes the code of that row, not the row number.
    EXPECT_TRUE(selector->select(model.index(model.indexOfId(9), 0)));
    EXPECT_EQ(value(0x40), 9);
    EXPECT_EQ(selector->textField()->GetValue(), "O9");

    // A change of the object's memory is shown, one elsewhere is not.
    pins.setValue(0x40, 12);
    // Memory already holds 12 at this point. That O9 still shows proves the selector does not
    // reread on every signal; it refreshes when the changed range covers its own address.
    pins.cal.changed.emit({{0x80, 1, 0}});
    EXPECT_EQ(selector->textField()->GetValue(), "O9");
    pins.cal.changed.emit({{0x40, 1, 0}});
    EXPECT_EQ(selector->textField()->GetValue(), "O12");
    EXPECT_EQ(selector->currentIndex().row(), model.indexOfId(12));
}

// Text is resolved to a pin by name, and a leading exclamation mark negates the code. The shown
// text is then made anew from the stored code, so it can differ from what was typed.
TEST_F(PinSelectorTest, ATypedNameAfterAnExclamationMarkWritesTheInvertedCode)
{
    vellora::Option* fan = pins.option("Fan", 0x40, 0, "out_pin");
    auto* selector = dynamic_cast<OutPinSelector*>(edit(fan));
    ASSERT_NE(selector, nullptr);
    // "!O12" finds code 12 and writes -12; the field then gains the suffix that marks an inverted
    // pin.
    type(*selector, "!O12");
    EXPECT_EQ(value(0x40), -12);
    EXPECT_EQ(selector->textField()->GetValue(), "!O12 (Inverted)");
    // Starting from -12, the plain name must give 12: the earlier inversion does not stick to a
    // typed name.
    type(*selector, "O12");
    EXPECT_EQ(value(0x40), 12);
    type(*selector, "O3");
    EXPECT_EQ(value(0x40), 3);

    // The A/D inputs have no inverted codes (no row is selectable).
    pins.channel("A00: %1", 0x100);
    pins.channel("A01: %1", 0x101);
    vellora::Option* sensor = pins.option("Sensor", 0x41, 0, "a2d_in");
    auto* analogue = dynamic_cast<A2DPinSelector*>(edit(sensor));
    ASSERT_NE(analogue, nullptr);
    // Column 0 of row 1 stands for code 1 here, and it is written without a sign.
    EXPECT_TRUE(analogue->select(analogue->pinModel()->index(1, 0)));
    EXPECT_EQ(value(0x41), 1);
}

TEST_F(PinSelectorTest, TheInitialTextIsInTheFieldAndAnUnboundSelectorWritesNothing)
{
    vellora::Option* fan = pins.option("Fan", 0x40, 5, "out_pin");
    // The initial text takes the place of the held pin's name, as when an editor is opened by
    // typing a letter: the field shows "O" and not "O5".
    auto* selector = dynamic_cast<OutPinSelector*>(edit(fan, String("O")));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->textField()->GetValue(), "O");

    // Unbinding empties the field but keeps the pin model, so a row can still be chosen. Without
    // an object there is nowhere to write, and the byte stays at 5.
    selector->setObject(nullptr);
    EXPECT_EQ(selector->textField()->GetValue(), "");
    vellora::PinModel& model = *selector->pinModel();
    selector->select(model.index(model.indexOfId(7), 0));
    EXPECT_EQ(value(0x40), 5);
}

TEST_F(PinSelectorTest, TheInvertToggleFollowsAndWritesTheInvertedCode)
{
    vellora::Option* fan = pins.option("Fan", 0x40, 5, "out_pin");
    auto* selector = dynamic_cast<OutPinSelector*>(edit(fan));
    ASSERT_NE(selector, nullptr);
    gw::BitmapToggleButton* invert = selector->invertButton();
    ASSERT_NE(invert, nullptr) << "output pins have inverted codes";
    EXPECT_EQ(String(invert->GetToolTipText()), String("Invert Logic"));
    EXPECT_FALSE(selector->invertPressed());

    // The handler is called directly, without a click. It negates the held code, 5 to -5 and back,
    // and the button's state follows the written code.
    selector->invertToggled(true);
    EXPECT_EQ(value(0x40), -5);
    EXPECT_TRUE(selector->invertPressed());
    selector->invertToggled(false);
    EXPECT_EQ(value(0x40), 5);
    EXPECT_FALSE(selector->invertPressed());

    // A row picked while the toggle is pressed is written inverted.
    selector->invertToggled(true);
    vellora::PinModel& model = *selector->pinModel();
    // The row stands for code 9, and the pressed toggle decides the sign, so -9 is written.
    EXPECT_TRUE(selector->select(model.index(model.indexOfId(9), 0)));
    EXPECT_EQ(value(0x40), -9);

    // A held code that is inverted presses the toggle.
    pins.setValue(0x40, 7);
    // The held code goes from -9 to 7 outside the selector, and its positive sign must release the
    // toggle.
    pins.cal.changed.emit({{0x40, 1, 0}});
    EXPECT_FALSE(selector->invertPressed());

    pins.channel("A00: %1", 0x100);
    auto* analogue = dynamic_cast<A2DPinSelector*>(edit(pins.option("Sensor", 0x41, 0, "a2d_in")));
    ASSERT_NE(analogue, nullptr);
    // The button does not exist at all for a pin kind without inverted codes, so code using
    // invertButton has to allow for null. The dialog follows the same rule.
    EXPECT_EQ(analogue->invertButton(), nullptr) << "no negative codes, no toggle";
    analogue->openPopup();
    ASSERT_NE(analogue->dialog(), nullptr);
    EXPECT_EQ(analogue->dialog()->invertButton(), nullptr);
}

// Follows one dialog through its life: it loads the held code, filters rows, keeps code, row and
// toggle in step, and writes on accept. The code is the dialog's real state; the selected row and
// the toggle are derived from it.
TEST_F(PinSelectorTest, BrowseOpensOneDialogThatSearchesAndWritesTheCode)
{
    vellora::Option* fan = pins.option("Fan", 0x40, 12, "out_pin");
    auto* selector = dynamic_cast<OutPinSelector*>(edit(fan));
    ASSERT_NE(selector, nullptr);
    selector->openPopup();
    PinSelectorDialog* dialog = selector->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(selector->isPopupShown()) << "the dialog replaces the drop-down";
    EXPECT_EQ(String(dialog->GetTitle()), selector->title());
    EXPECT_EQ(helpIdOf(dialog->codeField()), "PinSelectorDialog/pinCode");
    EXPECT_EQ(helpIdOf(dialog->searchField()), "PinSelectorDialog/search");
    vellora::PinModel& model = *selector->pinModel();

    // It takes the held code.
    EXPECT_EQ(dialog->code(), 12);
    EXPECT_FALSE(dialog->inverted());
    EXPECT_EQ(dialog->selectedRow(), model.indexOfId(12));
    EXPECT_EQ(dialog->valueText(), String("O12"));

    // Search patterns: the text in stars, a ";" between patterns.
    struct Case
    {
        const char* text;
        std::vector<String> patterns;
    };
    // The trimmed text is wrapped in stars as a whole and then split, so "a;b" becomes "*a;b*" and
    // gives "*a" and "b*", not two patterns with stars at both ends. Stars already present are not
    // doubled, and empty text gives no pattern, which shows all rows.
    const Case cases[] = {
        {"O12", {String("*O12*")}},
        {"  *O1*  ", {String("*O1*")}},
        {"a;b", {String("*a"), String("b*")}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialog->setSearchText(String(c.text));
        EXPECT_EQ(dialog->patterns(), c.patterns);
    }
    dialog->setSearchText(String("o12"));
    // That is one row for O12 and seven for O120 to O126; the lower-case "o" matches too.
    EXPECT_EQ(dialog->shownRows().size(), 8u) << "O12 and O120 to O126, in any case";
    EXPECT_EQ(dialog->selectedRow(), model.indexOfId(12)) << "the code's row chosen again";
    // The patterns are "*gned" and "O3*": the first matches the end of a name, the second the
    // beginning, so O13 stays hidden. The count is 1 for Unassigned, 1 for O3 and 10 for O30 to
    // O39.
    dialog->setSearchText(String("gned;O3"));
    EXPECT_EQ(dialog->shownRows().size(), 12u) << "Unassigned, O3 and O30 to O39";
    // The shown rows are row numbers of the model, not positions in the filtered list, so they
    // index the model directly.
    for (int row : dialog->shownRows()) {
        const String& name = model.row(row)->name;
        EXPECT_TRUE(name == String("Unassigned") || name.startsWith(String("O3"))) << name;
    }
    // Filtering drops the selection when the row of code 12 is hidden; -1 stands for no row.
    EXPECT_EQ(dialog->selectedRow(), -1) << "the code's row is hidden";
    dialog->clearSearch();
    EXPECT_TRUE(dialog->patterns().empty());
    EXPECT_EQ(dialog->shownRows().size(), std::size_t(model.rowCount()));

    // The code field chooses the row; a negative code presses the toggle;
    // the toggle inverts the code; a row chosen in the grid follows it.
    dialog->setCode(20);
    EXPECT_EQ(dialog->selectedRow(), model.indexOfId(20));
    EXPECT_FALSE(dialog->inverted());
    dialog->setCode(-20);
    EXPECT_TRUE(dialog->inverted());
    // Changing the toggle changes the sign and keeps the pin, here -20 to 20.
    dialog->setInverted(false);
    EXPECT_EQ(dialog->code(), 20);
    dialog->setInverted(true);
    EXPECT_EQ(dialog->code(), -20);
    // The selection is set through the grid as a user's choice would be. The toggle is still
    // pressed from the step before, so the row of code 33 gives -33.
    dialog->grid()->setRootSelection(ModelSelection(model.index(model.indexOfId(33), 0)));
    EXPECT_EQ(dialog->code(), -33);

    // Cancel writes nothing; OK writes the field's code.
    dialog->reject();
    // The dialog held -33 when it was rejected, so 12 in memory shows that its edits stay in the
    // dialog until it is accepted.
    EXPECT_EQ(value(0x40), 12);
    selector->openPopup();
    EXPECT_EQ(selector->dialog(), dialog) << "made once";
    // The same dialog object is reused, and opening it loads the code from memory again; the
    // rejected -33 must not come back.
    EXPECT_EQ(dialog->code(), 12);
    dialog->setCode(-7);
    dialog->accept();
    EXPECT_EQ(value(0x40), -7);
    // The selector shows the option's own text for the stored value, so both ways of displaying it
    // agree after the dialog has written.
    EXPECT_EQ(String(selector->textField()->GetValue()), fan->valueText({}, &pins.cal));
    EXPECT_TRUE(selector->invertPressed());

    // A code of no pin selects no row and is written all the same.
    selector->openPopup();
    dialog->setCode(127);
    // 127 lies above the last named output, so no row and no value text belong to it. It still
    // fits a signed byte and is written unchanged.
    EXPECT_EQ(dialog->selectedRow(), -1);
    EXPECT_EQ(dialog->valueText(), String());
    dialog->accept();
    EXPECT_EQ(value(0x40), 127);
}

// The value text of a switch pin is read from the calibration and turned round for a negative
// code. It must change both when memory changes and when the code changes, while the dialog stays
// open.
TEST_F(PinSelectorTest, TheDialogShowsTheLiveStateOfASwitch)
{
    vellora::Parameter* word = pins.channel("Switches#1", 0x300);
    (void)word;
    // Both channels share address 0x300, and the mask picks the third bit. That is the switch that
    // code 3 reads below.
    pins.channel("Brake", 0x300)->setMask(0x04);
    pins.vdf.objectsChanged();
    vellora::Option* input = pins.option("Input", 0x42, 3, "swt_in");
    auto* selector = dynamic_cast<SwitchSelector*>(edit(input));
    ASSERT_NE(selector, nullptr);
    vellora::PinModel& model = *selector->pinModel();
    ASSERT_GE(model.indexOfId(3), 0);
    // An object behind the row is required here, because the ON and OFF text comes from it; a
    // plain pin row would have no state to show.
    ASSERT_NE(model.row(model.indexOfId(3))->object, nullptr);
    selector->openPopup();
    PinSelectorDialog* dialog = selector->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->valueText(), String("OFF"));
    // The poke alone only alters the byte. The changed signal for 0x300, which is not the option's
    // own address 0x42, makes the dialog read the switch again.
    pins.cal.poke(0x300, {0x04});
    pins.cal.changed.emit({{0x300, 1, 0}});
    EXPECT_EQ(dialog->valueText(), String("ON"));
    // Code -3 reads the same bit with the opposite sense: the set bit 0x04 now gives OFF, and
    // clearing it below gives ON.
    dialog->setCode(-3);
    EXPECT_EQ(dialog->valueText(), String("OFF")) << "an inverted switch reads the other way";
    pins.cal.poke(0x300, {0x00});
    pins.cal.changed.emit({{0x300, 1, 0}});
    EXPECT_EQ(dialog->valueText(), String("ON"));
}

} // namespace pin_selector_test
