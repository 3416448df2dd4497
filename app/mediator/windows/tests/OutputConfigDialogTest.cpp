// The "Configure Outputs" window over an ECU whose definition and
// calibration live in memory: the deferred reload, the usage marks, the
// boxes and buttons that write the options, and its pictures.
#include "app/mediator/windows/OutputConfigDialog.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"
#include "core/foundation/base/GuardedObject.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/dcmemory.h>

#include <cstdint>
#include <string>

namespace txcore {
namespace {

using korr::String;

// Raw -3 in the idle output's option: it uses pin 2.
const char* const kPinConfig =
    "<pin_config><outputs><alt_func><alt base=\"RPM\" name=\"Engine Speed\"/>"
    "<alt base=\"TPS\" hi=\"no\"/></alt_func>"
    "<pins><pin base=\"Out1\" name=\"Fan\" pin=\"1\"/><pin base=\"Out2\" name=\"Pump\" "
    "pin=\"2\"/></pins><options><option name=\"Idle Output\"/></options></outputs>"
    "<functions><function name=\"Launch\" option_postfix=\"Launch\"><option name=\"Launch "
    "RPM\"/></function><function name=\"Shift Light\" option_postfix=\"Shift\"/></functions>"
    "</pin_config>";

// Builds an ECU from options of one byte each, whose names join an output's base from kPinConfig
// with a suffix, such as "Out1" and "Alt". The dialog finds its options by these names, so a
// renamed option here changes what the window shows.
class OutputConfigDialogTest : public ::testing::Test
{
protected:
    OutputConfigDialogTest()
    {
        // The cast stores -3 as 253 (0xFD), and the signed flag makes the option read it as -3
        // again.
        option("Idle Output", std::uint8_t(-3), true);
        option("Out1 Alt", 1);
        option("Out1 AltSwt", 0);
        option("Out1 Func Status", 1);
        option("Out1 RPM", 40);
        // "Out1 RPM" has a Hi option and "Out1 TPS" has none. The direction test needs both kinds,
        // so adding one for TPS would take away its disabled button.
        option("Out1 RPM Hi", 1);
        option("Out1 TPS", 10);
        option("Out1 Launch", 1);
        option("Out1 Shift", 0);
        option("Out2 Alt", 0);
        option("Launch RPM", 30);
        // The configuration is in the definition before the ECU receives it, and the definition is
        // set before the calibration that belongs to it.
        vdf->addSystemConstant({"pin_config", kPinConfig});
        ecu.setDefinition(vdf.get());
        ecu.setCalibration(&cal);
    }
    ~OutputConfigDialogTest() override
    {
        // The guarded pointer is empty when a test's window has already gone. Otherwise the
        // deferred destruction is carried out by the idle call, before the calibration and
        // definition it may still look at are taken from the ECU.
        if (korr::gui::wx::Dialog* open = dialog.get())
            open->Destroy();
        wxTheApp->ProcessIdle();
        ecu.setCalibration(nullptr);
        ecu.setDefinition(nullptr);
    }
    // Places the option at the next free address, stores its raw value there and remembers the
    // address by name. "Idle Output" gets 0x10, "Out1 Alt" 0x11, and so on up to "Launch RPM" at
    // 0x1A. A name used twice would leave the first address out of byteOf's reach.
    vellora::Option* option(const char* name, std::uint8_t value, bool isSigned = false)
    {
        vellora::Option* o = vdf->createOption();
        o->setName(name);
        o->setDataType(isSigned ? 10 : 11);
        o->setAddress(next_, 1);
        cal.poke(next_, {value});
        addresses_[name] = next_;
        ++next_;
        return o;
    }
    // Gives the raw unsigned byte, not the option's scaled value. An unknown name throws, so a
    // misspelt one fails the test instead of reading another option.
    std::uint8_t byteOf(const char* name) { return cal.peek(addresses_.at(name), 1).at(0); }
    // Setting the session merely queues the reload, so the pending calls must run before the
    // outputs can be used. The window is not shown. Only the latest dialog is remembered, so an
    // earlier one must be destroyed before this is called again.
    OutputConfigDialog* open()
    {
        auto* made = new OutputConfigDialog(nullptr);
        dialog = made;
        made->setSession(&session);
        korr::testing::runPendingCalls();
        return made;
    }
    void select(int row)
    {
        // The handler is called directly after the index is set, so the tests do not depend on the
        // combo box reporting a change made from code.
        dialog->outputSelect()->setCurrentIndex(dialog->outputs().index(row, 0));
        dialog->onOutputSelected();
    }

    // The order matters: cal is initialised with vdf.get() and session with the address of ecu, so
    // each needs the member before it.
    std::shared_ptr<vellora::Vdf> vdf = std::make_shared<vellora::Vdf>();
    vellora::test::MemoryCalibration cal{0, 0x100, vdf.get()};
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session{&ecu};
    korr::GuardedPtr<OutputConfigDialog> dialog;
    std::map<std::string, std::uint32_t> addresses_;
    std::uint32_t next_ = 0x10;
};

TEST(OutputPinCellLayoutTest, UsedByTextSitsRightButNeverOverTheName)
{
    struct Case
    {
        wxRect cell;
        int displayWidth;
        int usedByWidth;
        OutputPinCellLayout expected;
    };
    // The vertical position centres a text 13 high: 20 + (21 - 13) / 2 = 24, and 7 / 2 rounds down
    // to 3 in the second case. The name starts 5 pixels in. Right-aligned, the used-by text starts
    // at 310 - 80 - 6 = 224; in the narrow cell that would be 14, inside the name, so it moves to
    // 5 + 60 + 5 = 70.
    for (const Case& c : {
             // Room enough: right-aligned 6 pixels in.
             Case{wxRect(10, 20, 300, 21), 50, 80, {24, 15, 224}},
             // Too narrow: just after the name and its gap.
             Case{wxRect(0, 0, 100, 20), 60, 80, {3, 5, 70}},
         }) {
        const OutputPinCellLayout got =
            outputPinCellLayout(c.cell, 13, c.displayWidth, c.usedByWidth);
        EXPECT_EQ(got.textY, c.expected.textY);
        EXPECT_EQ(got.displayX, c.expected.displayX);
        EXPECT_EQ(got.usedByX, c.expected.usedByX);
    }
}

TEST(OutputPinCellPainterTest, UsedByTextIsDrawnInRed)
{
    wxBitmap bitmap(300, 24);
    wxMemoryDC dc(bitmap);
    dc.SetFont(*wxNORMAL_FONT);
    OutputPinModelNode node;
    node.displayText = String("Pump");
    node.usedByText = String("Used by 'Idle Output'");
    paintOutputPinCell(dc, wxRect(0, 0, 300, 24), *wxWHITE, *wxBLACK, node);
    // The bitmap has to be released from the drawing context before it is converted, as wxWidgets
    // does not allow other use of it while it is selected.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    int red = 0;
    int dark = 0;
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 24; ++y) {
            // Limits rather than exact colours, because smoothed letter edges blend with the white
            // background.
            const bool isRed =
                image.GetRed(x, y) > 150 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100;
            // Each colour is counted just in the part of the cell where its text belongs, so red
            // text at the left or a name at the right would not pass. Red text cannot count as
            // dark, since its red value is above 150.
            red += isRed && x > 150;
            dark += image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && x < 60;
        }
    EXPECT_GT(red, 10) << "the used-by text at the right, in red";
    EXPECT_GT(dark, 10) << "the name at the left, in the text colour";
}

TEST_F(OutputConfigDialogTest, LoadsOnceLaterAndMarksThePinAnOptionUses)
{
    // Made by hand instead of through open(), which would run the queue and hide the state between
    // the clearing and the reload.
    auto* shown = new OutputConfigDialog(nullptr);
    dialog = shown;
    EXPECT_EQ(String(shown->GetTitle()), String("Configure Outputs"));
    shown->setSession(&session);
    // Two more notifications before the queue runs: still one reload.
    ecu.calibrationReset();
    ecu.definitionReset();
    EXPECT_EQ(shown->outputs().count(), 0) << "cleared at once, loaded later";
    korr::testing::runPendingCalls();
    // The session and the two resets each ask for a reload, yet the three requests must end in
    // one.
    EXPECT_EQ(shown->reloadCount(), 1);
    ASSERT_EQ(shown->outputs().count(), 2);
    EXPECT_EQ(shown->outputs().at(0).displayText, String("Fan"));
    EXPECT_EQ(shown->outputs().at(0).usedByText, String());
    EXPECT_EQ(shown->outputs().at(1).usedByText, String("Used by 'Idle Output'"));

    // Row 1 is "Pump", the pin that "Idle Output" uses; row 0 is "Fan", which is free and shows
    // the values of its "Out1" options.
    select(1);
    EXPECT_FALSE(shown->conditionsEnable()->IsEnabled()) << "a used pin has no alternate mode";
    select(0);
    EXPECT_TRUE(shown->conditionsEnable()->IsEnabled());
    EXPECT_TRUE(shown->conditionsEnable()->GetValue());
    EXPECT_FALSE(shown->switchedInputEnable()->GetValue());
    EXPECT_TRUE(shown->functionsEnable()->GetValue());
    // One row for each function in the configuration, in its order: "Launch" is ticked from "Out1
    // Launch" = 1, "Shift Light" is not, from "Out1 Shift" = 0.
    ASSERT_EQ(shown->functionsCheckList()->GetCount(), 2u);
    EXPECT_TRUE(shown->functionsCheckList()->IsChecked(0));
    EXPECT_FALSE(shown->functionsCheckList()->IsChecked(1));

    // The selection survives a reload by its text.
    ecu.calibrationReset();
    korr::testing::runPendingCalls();
    ASSERT_NE(shown->selectedPin(), nullptr);
    EXPECT_EQ(shown->selectedPin()->name, String("Fan"));
}

TEST_F(OutputConfigDialogTest, DirectionButtonsFollowTheirHiOptionOrTheDefault)
{
    open();
    select(0);
    // The index follows the order of the alternates in the configuration, RPM before TPS.
    korr::gui::wx::Button* rpm = dialog->directionButton(0);
    korr::gui::wx::Button* tps = dialog->directionButton(1);
    ASSERT_NE(rpm, nullptr);
    ASSERT_NE(tps, nullptr);
    EXPECT_EQ(rpm->GetLabel(), ">=");
    EXPECT_TRUE(rpm->IsEnabled());
    // hi="no" and no Hi option: a disabled "<".
    EXPECT_EQ(tps->GetLabel(), "<");
    EXPECT_FALSE(tps->IsEnabled());

    // The option starts at 1, which shows as ">=" just as 255 does. Two clicks therefore restore
    // the label but not the byte: 1 becomes 0, then 255.
    testing::click(rpm);
    EXPECT_EQ(byteOf("Out1 RPM Hi"), 0);
    EXPECT_EQ(rpm->GetLabel(), "<");
    testing::click(rpm);
    EXPECT_EQ(byteOf("Out1 RPM Hi"), 255) << "back to the option's maximum";
    EXPECT_EQ(rpm->GetLabel(), ">=");
}

TEST_F(OutputConfigDialogTest, BoxesAndChecksWriteTheirOptions)
{
    open();
    select(0);
    dialog->conditionsEnable()->SetValue(false);
    // The handler takes the state of the boxes as it stands, so it is called by hand once they are
    // set.
    dialog->onEnableToggled();
    EXPECT_EQ(byteOf("Out1 Alt"), 0);
    // With the conditions off, the controls that depend on them are disabled, but their options
    // keep their values, as the check of "Out1 Func Status" further down shows.
    EXPECT_FALSE(dialog->functionsEnable()->IsEnabled());
    EXPECT_FALSE(dialog->conditionsPanel()->IsEnabled());
    dialog->conditionsEnable()->SetValue(true);
    dialog->switchedInputEnable()->SetValue(true);
    dialog->onEnableToggled();
    EXPECT_EQ(byteOf("Out1 Alt"), 1);
    EXPECT_EQ(byteOf("Out1 AltSwt"), 1);
    EXPECT_EQ(byteOf("Out1 Func Status"), 1) << "every box is written on any toggle";

    dialog->functionsCheckList()->Check(1, true);
    dialog->onFunctionChecked(1);
    // A ticked function stores the option's maximum, whereas the enable boxes above store 1. The
    // option is found by the function's postfix: "Shift Light" writes "Out1 Shift".
    EXPECT_EQ(byteOf("Out1 Shift"), 255);
    dialog->functionsCheckList()->Check(0, false);
    dialog->onFunctionChecked(0);
    EXPECT_EQ(byteOf("Out1 Launch"), 0);

    // A change of the output options from elsewhere moves the marks.
    cal.poke(addresses_.at("Idle Output"), {2});
    // The poke changes the memory directly, so the dialog is told by hand. The raw value 2 stands
    // for pin 1, as -3 stood for pin 2, and the mark moves from "Pump" to "Fan".
    dialog->onCalibrationChanged({});
    EXPECT_EQ(dialog->outputs().at(0).usedByText, String("Used by 'Idle Output'"));
    EXPECT_EQ(dialog->outputs().at(1).usedByText, String());
}

TEST_F(OutputConfigDialogTest, SummaryListsTheOutputsWithTheirConditions)
{
    open();
    const std::string html = dialog->buildSummaryHtml().toStdString();
    // The third cell names the option that uses the pin: empty for "Fan", "Idle Output" for
    // "Pump". Comparison signs arrive escaped, so ">=" is looked for as "&gt;=".
    EXPECT_NE(html.find("<tr><td>1</td><td>Fan</td><td><br />Active. Function: Out1 Launch"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("Engine Speed &gt;= 40"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>2</td><td>Pump</td><td>Idle Output</td>"), std::string::npos) << html;
    // Nothing is checked after this; showing the summary and running its events just has to
    // succeed.
    dialog->showSummary();
    korr::testing::pumpEvents();
}

TEST_F(OutputConfigDialogTest, BadOrMissingConfigurationClosesTheWindow)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // A configuration without its functions element closes the window with a message, while a
    // definition with no configuration at all closes it without one. The second case expects an
    // empty text right after the first left one, so messages must not carry over between rounds.
    for (const Case& c : {
             Case{"<pin_config><outputs/></pin_config>",
                  "Invalid output pin configuration XML data in ECU definition file: Missing "
                  "<pin_config><functions> element"},
             Case{nullptr, ""},
         }) {
        SCOPED_TRACE(c.message);
        auto other = std::make_shared<vellora::Vdf>();
        if (c.text)
            other->addSystemConstant({"pin_config", c.text});
        ecu.setDefinition(other.get());
        const korr::gui::wx::SilentModeScope silent;
        auto* shown = new OutputConfigDialog(nullptr);
        // Lets closing destroy the window as well, so the guarded pointer may be empty after the
        // idle call. The check below therefore accepts a window that is gone or one that is
        // hidden.
        shown->destroyOnClose = true;
        dialog = shown;
        shown->Show();
        shown->setSession(&session);
        korr::testing::runPendingCalls();
        EXPECT_EQ(korr::lastMessage(), String(c.message));
        wxTheApp->ProcessIdle();
        EXPECT_TRUE(!dialog || !dialog->IsShown()) << "the window closes";
        if (dialog)
            dialog->Destroy();
        wxTheApp->ProcessIdle();
        // The ECU was given a bare pointer to this round's definition, which is freed at the end
        // of the round, so the fixture's own must be put back first.
        ecu.setDefinition(vdf.get());
    }
}

TEST_F(OutputConfigDialogTest, Screenshots)
{
    for (const auto& [darkMode, percent] : {std::pair(false, 100), std::pair(true, 100),
                                            std::pair(false, 150), std::pair(true, 150)}) {
        // Scale and theme are set before the window is made, so that it is built under them, and
        // they stay until it is destroyed at the end of the round. The suffix keeps the four pairs
        // of pictures apart, for example "output-config-dark-150.png".
        korr::testing::DisplayScale scale(percent);
        korr::testing::ThemeScope theme(darkMode ? 1 : 0);
        const std::string suffix =
            std::string(darkMode ? "-dark" : "") + (percent == 150 ? "-150" : "");
        open();
        select(0);
        dialog->Move(0, 0);
        dialog->Show();
        korr::testing::settle(20);
        testing::screenshot(dialog.get(), "output-config" + suffix + ".png");
        // The second picture shows the used pin selected with the list open, so the red used-by
        // text can be seen in the drop-down.
        select(1);
        dialog->outputSelect()->ShowPopup();
        korr::testing::settle(20);
        testing::screenshot(dialog.get(), "output-config-used" + suffix + ".png");
        dialog->outputSelect()->HidePopup();
        // Each round must remove its own window, because the next open() replaces the pointer and
        // the fixture would clean up only the last one.
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
}

} // namespace
} // namespace txcore
