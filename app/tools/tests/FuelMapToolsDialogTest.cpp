// The fuel map commands of a map view opened through its menu: the injector
// resize dialog (its layout, its refusal of a zero rating and the change it
// makes) and the rescale, optimise and un-optimise with their messages, each
// one undo step; and pictures of the dialog.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/tools/EditingTools.h"
#include "app/tools/ResizeInjectorsDialog.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>

namespace korr::fuel_map_dialog_test {

namespace gw = korr::gui::wx;
using vellora::Var;

// Each object has its own bytes: the 2 by 2 map takes four from 0x20, the options take one each
// from 0x30 to 0x32, and the tables three each from 0x40 and 0x48. A stray write would therefore
// not be hidden by an overlap.
constexpr std::uint32_t kMap = sessiontest::kCalStart + 0x20;
constexpr std::uint32_t kMspb = sessiontest::kCalStart + 0x30;
constexpr std::uint32_t kCompression = sessiontest::kCalStart + 0x31;
constexpr std::uint32_t kSecondary = sessiontest::kCalStart + 0x32;
constexpr std::uint32_t kCrankFuel = sessiontest::kCalStart + 0x40;
constexpr std::uint32_t kCrankPulse = sessiontest::kCalStart + 0x48;

// Searches depth first and compares the label without mnemonic or accelerator. An item is tested
// before its own submenu, the first match wins, and null means that no item has the label.
wxMenuItem* findLabel(wxMenu& menu, const std::string& label)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetItemLabelText().utf8_string() == label)
            return item;
        if (wxMenu* sub = item->GetSubMenu())
            if (wxMenuItem* found = findLabel(*sub, label))
                return found;
    }
    return nullptr;
}

// Sets the text and then commits it, since the dialog is driven without the focus changes of a
// real user.
void type(gw::DoubleEdit* edit, const char* text)
{
    edit->SetValue(String(text));
    edit->commit();
}

// Holds a session with a 2 by 2 fuel map and the options and crank tables its commands change
// along with it. Tests put raw bytes in with poke(), run a command through the view's context
// menu, answer the dialogs from a modal runner and read the bytes back with peek().
class FuelMapDialogTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        sessiontest::SessionTest::SetUp();
        // "fuel": the view offers the fuel map commands.
        addMap("fuel", kMap, 2, 2);
        // The names matter, not just the addresses: renaming "crank fuel", as one test does, is
        // enough to have the resize skip that table.
        option("mspb", kMspb);
        option("LD0MPC", kCompression);
        option("secondary", kSecondary);
        addTable("crank fuel", kCrankFuel, 3);
        addTable("crank pulse", kCrankPulse, 3);
        session = makeSession();
        ecu->setCommandHistory(&history);
        window = new wxFrame(nullptr, wxID_ANY, "fuel", wxPoint(0, 0), wxSize(640, 400));
        window->Show();
        registerCalibrationViews();
        panel = new MapGridPanel(window);
        panel->setViewObject(session.get(), vdf->findMap(String("fuel")));
        ASSERT_NE(panel->objectModel(), nullptr);
    }
    void TearDown() override
    {
        // The panel is a child of the frame and goes with it, before the session it shows. The
        // history, a member here, is detached before the base class takes its part down.
        delete window;
        korr::testing::pumpEvents();
        ecu->setCommandHistory(nullptr);
        sessiontest::SessionTest::TearDown();
    }
    void option(const char* name, std::uint32_t address)
    {
        vellora::Option* o = vdf->createOption();
        o->setName(String(name));
        o->setDataType(11);
        o->setAddress(address, 1);
    }
    // Writes raw bytes past the scaling of the objects. It leaves no undo step, so tests can count
    // history positions from 0 after it. A failed write ends only this helper: the test itself
    // goes on.
    void poke(std::uint32_t address, std::vector<std::uint8_t> bytes)
    {
        ASSERT_TRUE(ecu->writeBytes({address, std::uint32_t(bytes.size()), 0}, bytes.data(), 0, 0));
    }
    std::vector<int> peek(std::uint32_t address, std::uint32_t count)
    {
        std::vector<std::uint8_t> bytes(count);
        EXPECT_TRUE(ecu->readBytes({address, count, 0}, bytes.data()));
        // The bytes are widened to int, so that they compare with plain lists of numbers and a
        // failure prints numbers instead of characters.
        return {bytes.begin(), bytes.end()};
    }
    // Runs the menu item of the view's context menu with that label.
    bool choose(const std::string& label)
    {
        // The menu is built afresh for each call, so an item's enabled state reflects the openers
        // installed at that moment.
        gw::MenuPopup menu;
        panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        wxMenuItem* item = findLabel(menu, label);
        // A missing item and a disabled one both give false, so a test that expects false does not
        // tell them apart.
        if (!item || !item->IsEnabled())
            return false;
        // The event is sent from the menu that holds the item, which may be a submenu. It is
        // handled within this call, so any modal dialog it opened has ended when choose() returns.
        item->GetMenu()->SendEvent(item->GetId(), -1);
        return true;
    }
    // Answers every message box with OK and keeps its text.
    int answerBox(wxDialog& dialog)
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog)) {
            messages.push_back(box->GetMessage().utf8_string());
            return wxID_OK;
        }
        // A dialog that is no message box, such as a resize dialog the test did not expect, is
        // cancelled and so changes nothing.
        return wxID_CANCEL;
    }

    gw::ProgramGraphicsScope graphics;
    CommandHistory history;
    wxFrame* window = nullptr;
    MapGridPanel* panel = nullptr;
    std::vector<std::string> messages;
};

TEST_F(FuelMapDialogTest, TheDialogShowsBothRatingsWithTheirUnits)
{
    // The dialog is only constructed, never run, so these are the values and choices it starts
    // with.
    ResizeInjectorsDialog dialog(window, panel->objectModel());
    EXPECT_EQ(dialog.GetTitle(), "Resize Injectors / Change Pressure");
    for (gw::DoubleEdit* edit : {dialog.oldFlowEdit(), dialog.oldPressureEdit(),
                                 dialog.newFlowEdit(), dialog.newPressureEdit()}) {
        EXPECT_EQ(edit->GetValue(), "0");
        EXPECT_EQ(edit->minimum(), 0.0);
    }
    const auto labels = [](wxChoice* list) {
        std::vector<std::string> out;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetString(i).utf8_string());
        EXPECT_EQ(list->GetSelection(), 0);
        EXPECT_GE(list->GetSize().x, list->FromDIP(80));
        return out;
    };
    // The order is part of the check: other tests choose units by position, where 1 is psi among
    // the pressures and 2 is lb/h among the flows.
    const std::vector<std::string> flows = {"cc/min", "fl. oz/min", "lb/h"};
    const std::vector<std::string> pressures = {"bar", "psi", "lb/ft2", "kPa"};
    EXPECT_EQ(labels(dialog.oldFlowUnits()), flows);
    EXPECT_EQ(labels(dialog.newFlowUnits()), flows);
    EXPECT_EQ(labels(dialog.oldPressureUnits()), pressures);
    EXPECT_EQ(labels(dialog.newPressureUnits()), pressures);
    EXPECT_EQ(dialog.infoLine()->label()->GetLabel(),
              "Injector throughput/pressure changes will cause changes to the base fuel map,\n"
              "crank/start fuel table, crank/start pulse table and secondary options.");
    // The edits are children of their group's static box, so the parent leads to the title. The
    // cast gives null if the layout stops nesting them that way.
    auto* oldGroup = dynamic_cast<wxStaticBox*>(dialog.oldFlowEdit()->GetParent());
    auto* newGroup = dynamic_cast<wxStaticBox*>(dialog.newFlowEdit()->GetParent());
    ASSERT_TRUE(oldGroup && newGroup);
    EXPECT_EQ(oldGroup->GetLabel(), "Old injectors rated at");
    EXPECT_EQ(newGroup->GetLabel(), "New injectors rated at");
    // The old rating's group lies above the new one's, both above OK.
    EXPECT_LT(oldGroup->GetRect().GetBottom(), newGroup->GetRect().GetTop());
    EXPECT_LT(newGroup->GetRect().GetBottom(), dialog.okButton()->GetRect().GetTop());
}

TEST_F(FuelMapDialogTest, TheMenuOpensTheResizeWhichRefusesAZeroRatingAndThenChanges)
{
    poke(kMap, {40, 80, 120, 160});
    poke(kSecondary, {30});
    poke(kCrankFuel, {100, 50, 20});
    poke(kCrankPulse, {200, 10, 4});
    // Each change notification notes how many messages had been shown by then, which fixes its
    // place among them: 1 means after the warning and before the closing message.
    std::vector<std::uint32_t> announced;
    ecu->changed.connect([&](const std::vector<vellora::ChangeDetail>&) {
        announced.push_back(std::uint32_t(messages.size()));
    });
    // The fixture installs no editing tools, so until the scope below exists the command has
    // nothing to open.
    EXPECT_FALSE(choose("Change Injectors/Pressure")) << "no opener yet: the item is off";
    const EditorToolOpenersHook::Scope tools(withEditingTools({}));

    int returned = -1;
    bool refusedStayedOpen = false;
    // Stands in for the modal loop of every dialog. accept() shows message boxes of its own, so
    // this function is entered again while the resize dialog is still being handled, and the cast
    // tells the two cases apart.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        auto* resize = dynamic_cast<ResizeInjectorsDialog*>(&dialog);
        if (!resize)
            return answerBox(dialog);
        // OK with the zeros it starts with: a warning, the dialog stays.
        resize->accept();
        // Both halves are needed: the return code must not be OK, and the dialog must not be on
        // its way to closing either.
        refusedStayedOpen = resize->GetReturnCode() != wxID_OK && !resize->ending();
        type(resize->oldFlowEdit(), "220");
        type(resize->oldPressureEdit(), "3");
        type(resize->newFlowEdit(), "440");
        // 43.51131 psi is the same 3 bar.
        type(resize->newPressureEdit(), "43.51131");
        // Only the unit of the new pressure changes, so the two ratings differ in unit but not in
        // pressure: 43.51131 / 14.50377 = 3 bar. The ratio is then 440 / 220 x sqrt(3 / 3) = 2.
        resize->newPressureUnits()->SetSelection(1);
        resize->accept();
        returned = resize->GetReturnCode();
        return returned;
    });
    announced.clear();
    ASSERT_TRUE(choose("Change Injectors/Pressure"));
    EXPECT_TRUE(refusedStayedOpen);
    EXPECT_EQ(returned, wxID_OK);
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "Both new and old injector throughputs and pressures must be non-zero",
                  "You will now need to set up the battery offset curve for your injector."}));
    // R = 2: the fuel halves, the secondary ratio doubles.
    EXPECT_EQ(peek(kMap, 4), (std::vector<int>{20, 40, 60, 80}));
    EXPECT_EQ(peek(kCrankFuel, 3), (std::vector<int>{50, 25, 10}));
    EXPECT_EQ(peek(kCrankPulse, 3), (std::vector<int>{100, 5, 2}));
    EXPECT_EQ(peek(kSecondary, 1), (std::vector<int>{60}));
    // The refusal held nothing back: the change was announced once, before
    // the last message, as one batch.
    EXPECT_EQ(announced, (std::vector<std::uint32_t>{1}));
    // Map, tables and ratio all change within one step, so the single undo below has to restore
    // the first and the last of them.
    EXPECT_EQ(history.position(), 1);
    history.undo();
    EXPECT_EQ(peek(kMap, 4), (std::vector<int>{40, 80, 120, 160}));
    EXPECT_EQ(peek(kSecondary, 1), (std::vector<int>{30}));
}

TEST_F(FuelMapDialogTest, MissingCrankTablesAreToldAndCancelChangesNothing)
{
    poke(kMap, {40, 80, 120, 160});
    // The table stays in place under another name, so the resize finds nothing called "crank
    // fuel".
    vdf->findTable(String("crank fuel"))->setName(String("other"));
    vdf->reindex(vdf->findTable(String("other")));
    const EditorToolOpenersHook::Scope tools(withEditingTools({}));
    {
        // This runner lasts only for the block, and the one further down takes over for the second
        // run. The cancelled run must show no message either, because messages is not cleared
        // before the comparison at the end.
        const gw::ModalRunnerHook::Scope cancel([&](wxDialog& dialog) {
            if (auto* resize = dynamic_cast<ResizeInjectorsDialog*>(&dialog)) {
                // A rating is typed before cancelling, so that there is input to throw away.
                type(resize->oldFlowEdit(), "220");
                resize->reject();
                return resize->GetReturnCode();
            }
            return answerBox(dialog);
        });
        ASSERT_TRUE(choose("Change Injectors/Pressure"));
    }
    EXPECT_EQ(peek(kMap, 4), (std::vector<int>{40, 80, 120, 160}));
    EXPECT_EQ(history.position(), 0);
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        auto* resize = dynamic_cast<ResizeInjectorsDialog*>(&dialog);
        if (!resize)
            return answerBox(dialog);
        // Same injectors, 3 to 4 bar: R = sqrt(4 / 3).
        for (auto [edit, text] :
             {std::pair{resize->oldFlowEdit(), "440"}, std::pair{resize->oldPressureEdit(), "3"},
              std::pair{resize->newFlowEdit(), "440"}, std::pair{resize->newPressureEdit(), "4"}})
            type(edit, text);
        resize->accept();
        return resize->GetReturnCode();
    });
    ASSERT_TRUE(choose("Change Injectors/Pressure"));
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "Cannot find the crank fuel table - it will not be re-calibrated.",
                  "You will now need to set up the battery offset curve for your injector."}));
    // 120 / 1.1547 = 103.9: the object rounds to its nearest raw step.
    const std::vector<int> sites = peek(kMap, 4);
    // The tolerance of one raw step allows for rounding in either direction: 120 / 1.1547 = 103.9
    // and 160 / 1.1547 = 138.6.
    EXPECT_NEAR(sites[2], 120 / 1.1547, 1.0);
    EXPECT_NEAR(sites[3], 160 / 1.1547, 1.0);
}

TEST_F(FuelMapDialogTest, TheMapCommandsRescaleOptimiseAndUnoptimiseEachAsOneUndoStep)
{
    poke(kMap, {30, 60, 90, 120});
    poke(kMspb, {10});
    poke(kCompression, {255});
    const EditorToolOpenersHook::Scope tools(withEditingTools({}));
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) { return answerBox(dialog); });

    ASSERT_TRUE(choose("Rescale Fuel Map"));
    // The map doubles while the option halves, so their product stays the same: 30 x 10 = 60 x 5 =
    // 300. The largest site, 240, still fits a byte.
    EXPECT_EQ(peek(kMap, 4), (std::vector<int>{60, 120, 180, 240}));
    EXPECT_EQ(peek(kMspb, 1), (std::vector<int>{5}));
    // The second run finds nothing to gain: taking the option from 5 to 4 would need 240 x 5 / 4 =
    // 300, more than a byte holds. It reports this and adds no undo step, so the position stays at
    // 1.
    ASSERT_TRUE(choose("Rescale Fuel Map"));
    EXPECT_EQ(messages, (std::vector<std::string>{"The map was successfully rescaled.",
                                                  "The map is already optimal."}));
    EXPECT_EQ(history.position(), 1);

    messages.clear();
    ASSERT_TRUE(choose("Optimize Fuel Map"));
    ASSERT_EQ(messages.size(), 1u);
    // Searching backwards from position 0 matches only at the start, so this checks the beginning
    // of the message and leaves the figure after it open.
    EXPECT_EQ(messages[0].rfind("Increase in lowest fuelling resolution is ", 0), 0u)
        << messages[0];
    EXPECT_NE(peek(kCompression, 1), (std::vector<int>{255}));
    EXPECT_EQ(history.position(), 2);

    messages.clear();
    ASSERT_TRUE(choose("Un-Optimize Fuel Map"));
    EXPECT_TRUE(messages.empty()) << "the rescale after it is quiet";
    // The option is back at its value from before the optimisation, and the quiet rescale shares
    // the same undo step, so the position grows by one and not by two.
    EXPECT_EQ(peek(kCompression, 1), (std::vector<int>{255}));
    EXPECT_EQ(history.position(), 3);
    // Three commands took effect, so three undos have to lead back to the bytes written at the
    // start.
    history.undo();
    history.undo();
    history.undo();
    EXPECT_EQ(peek(kMap, 4), (std::vector<int>{30, 60, 90, 120}));
    EXPECT_EQ(peek(kMspb, 1), (std::vector<int>{10}));
}

TEST_F(FuelMapDialogTest, AReadOnlyMapIsRefusedWithAWarning)
{
    // The flag blocks the command but not poke(), which writes through the ecu. The menu item
    // stays enabled as well: the refusal comes as a message once it is chosen.
    vdf->findMap(String("fuel"))->setFlag(vellora::EcuObject::kReadOnly, true);
    poke(kMap, {30, 60, 90, 120});
    poke(kMspb, {10});
    const EditorToolOpenersHook::Scope tools(withEditingTools({}));
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) { return answerBox(dialog); });
    ASSERT_TRUE(choose("Rescale Fuel Map"));
    EXPECT_EQ(messages, std::vector<std::string>{"The map is read-only and cannot be modified."});
    EXPECT_EQ(peek(kMap, 4), (std::vector<int>{30, 60, 90, 120}));
    EXPECT_EQ(history.position(), 0);
}

TEST_F(FuelMapDialogTest, Pictures)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot :
         {Shot{"resize-injectors-light-100", 0, 100}, Shot{"resize-injectors-dark-100", 1, 100},
          Shot{"resize-injectors-light-150", 0, 150}, Shot{"resize-injectors-dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "fuel");
        {
            // The dialog lives on the stack, and the inner block destroys it before its parent
            // frame. The other way round, the frame would delete a child that was never allocated
            // with new.
            ResizeInjectorsDialog dialog(frame, panel->objectModel());
            type(dialog.oldFlowEdit(), "440");
            type(dialog.oldPressureEdit(), "3");
            dialog.newFlowUnits()->SetSelection(2);
            dialog.newPressureUnits()->SetSelection(1);
            // Shown without a modal loop, so the test keeps control and can paint and capture it.
            dialog.Show();
            korr::testing::pumpEvents();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(&dialog, bitmap, 24);
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(std::string(shot.name) + ".png").string(),
                wxBITMAP_TYPE_PNG));
        }
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace korr::fuel_map_dialog_test
