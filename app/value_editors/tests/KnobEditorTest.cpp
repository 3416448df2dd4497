// The knob editor of an ECU value over a definition held in memory: the
// target's reading and writing, the step keys in the Fine and Coarse modes
// with their undo grouping, typed minus signs, and following the
// calibration.
#include "app/value_editors/KnobEditor.h"

#include "app/settings/UserSettings.h"

#include "app/value_editors/ControllerLinkMenu.h"
#include "app/value_editors/EditMode.h"
#include "app/value_editors/IEditorChangeNotify.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/widgets/AbstractKnobEdit.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/KnobEdit.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/windows/BalloonTip.h"
#include "testing/TestSupport.h"

#include <functional>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace knob_editor_test {

// Keeps the endings in order, so a test can check both how often editing ended and how: false for
// accepted, true for cancelled.
struct Notify : IEditorChangeNotify
{
    void editorFinished(bool cancelled) override { finished.push_back(cancelled); }
    std::vector<bool> finished;
};

class KnobEditorTest : public ::testing::Test
{
protected:
    // Each test starts from a one-byte option at 0x10 holding 12. The calibration has to be
    // attached before the option's value can be read or written through the definition.
    KnobEditorTest()
    {
        vdf.attachCalibration(&cal);
        option = vdf.createOption();
        option->setName("Idle target");
        option->setDataType(11);
        option->setAddress(0x10, 1);
        cal.poke(0x10, {12});
        frame = new wxFrame(nullptr, wxID_ANY, "knob", wxPoint(40, 40), wxSize(320, 120));
        frame->Show();
    }
    ~KnobEditorTest() override
    {
        // Deletes the editors with the frame while the definition, calibration and notifier are
        // still alive, since members are destroyed only after this body.
        delete frame;
        korr::testing::runPendingCalls();
    }

    KnobElement element() { return {option, {}, nullptr}; }
    // Reads the stored byte straight from memory, past the editor, so a test sees what was really
    // written and not what the field shows.
    int value() { return cal.peek(0x10, 1)[0]; }
    gw::AbstractKnobEdit* editor(unsigned flags = 0, const String& text = String())
    {
        return createKnobEditor(frame, element(), &notify, flags, text, 0);
    }
    // Sends a press and, unless `up` is false, its release. Leaving out the release imitates a key
    // being held, which several calls in a row turn into auto-repeat.
    static void key(gw::TextEdit& field, int code, bool ctrl = false, bool shift = false,
                    bool up = true)
    {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = code;
        down.m_uniChar = code;
        down.SetControlDown(ctrl);
        down.SetShiftDown(shift);
        down.SetEventObject(&field);
        field.GetEventHandler()->ProcessEvent(down);
        if (!up)
            return;
        wxKeyEvent release(wxEVT_KEY_UP);
        release.m_keyCode = code;
        release.SetEventObject(&field);
        field.GetEventHandler()->ProcessEvent(release);
    }

    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x100, &vdf};
    vellora::Option* option = nullptr;
    Notify notify;
    wxFrame* frame = nullptr;
    bool coarse = false;
    // The hook reads `coarse` each time the mode is asked for, so a test switches between Fine and
    // Coarse by assigning the flag, even with an editor already open.
    EditModeQueryHook::Scope mode{[this] { return coarse; }};
};

TEST_F(KnobEditorTest, TheTargetReadsAndWritesTheElement)
{
    // The target is used without any window, which separates reading, parsing and stepping from
    // the key handling tested below.
    KnobEditorTarget target(element());
    EXPECT_EQ(target.text(), String("12"));
    EXPECT_DOUBLE_EQ(target.value(), 12.0);
    EXPECT_DOUBLE_EQ(target.range().step, 1.0);
    const std::uint32_t before = cal.changeCount();
    // 12 is already stored, and the text below does not parse. Either one writing would raise the
    // change count and leave a pointless undo step.
    target.setValue(12.0);
    target.setText(String("not a number"));
    EXPECT_EQ(cal.changeCount(), before) << "the same value or a bad text writes nothing";
    target.setText(String("40"));
    EXPECT_EQ(value(), 40);
    // Fine mode steps by the range's step: 40 + 1 = 41.
    target.step(1);
    EXPECT_EQ(value(), 41);
    coarse = true;
    // The option has no large_inc, so Coarse uses a step of 16 here: 41 + 16 = 57.
    target.step(1);
    EXPECT_EQ(value(), 57);
    EXPECT_GT(target.position(), 0.0);

    // Equal limits leave the knob at its start whatever the value.
    option->setViewRange({vellora::Var::ofDouble(30.0), true},
                         {vellora::Var::ofDouble(30.0), true});
    // With both limits at 30 the span is 0, and a position worked out as a share of it would
    // divide by zero. The position must be 0 although the stored value is 57.
    KnobEditorTarget flat(element());
    EXPECT_EQ(flat.minimum(), flat.maximum());
    EXPECT_EQ(flat.position(), 0.0);
}

TEST_F(KnobEditorTest, StepKeysFollowTheModeAndTheObjectsIncrements)
{
    // Replaces the default coarse step of 16, so the cases below can tell an increment read from
    // the option from a built-in one.
    option->setAttribute(String("large_inc"), String("5"));
    gw::AbstractKnobEdit* edit = editor();
    // Without flags the factory gives the variant with spin buttons. The text-only flags used in a
    // later test give the other class.
    ASSERT_NE(dynamic_cast<gw::SpinKnobEdit*>(edit), nullptr);
    gw::TextEdit& field = *edit->field();
    EXPECT_EQ(field.text(), String("12"));
    struct Case
    {
        bool coarse, ctrl, shift;
        int code;
        int change;
    };
    const Case cases[] = {
        {false, false, false, ']', 1}, // small_inc absent: 1
        {false, false, true, ']', 5},  // Shift: large_inc
        {false, true, false, ']', 1},  // Ctrl: finest
        {true, false, false, ']', 5},  // Coarse: large_inc
        {true, true, false, ']', 1},   // Coarse Ctrl: small_inc
        {false, false, false, '[', -1}, {true, false, false, '{', -5},
    };
    for (const Case& c : cases) {
        coarse = c.coarse;
        // The cases build on one another, so each is measured from the value the one before left:
        // 12, 13, 18, 19, 24, 25, 24, 19.
        const int before = value();
        key(field, c.code, c.ctrl, c.shift);
        EXPECT_EQ(value(), before + c.change) << char(c.code) << c.coarse << c.ctrl << c.shift;
        // The field must be up to date as soon as the key is handled, without pumping events.
        EXPECT_EQ(field.text(), toString(value()));
    }
}

TEST_F(KnobEditorTest, MinusStepsWithTheTextSelectedOrTheCaretAfterItAndTypesOtherwise)
{
    gw::AbstractKnobEdit* edit = editor();
    gw::TextEdit& field = *edit->field();
    field.SelectAll();
    key(field, '-');
    EXPECT_EQ(value(), 11);
    // An empty selection at 2 puts the caret behind the two digits of 11. There a minus could not
    // begin a number, so it steps to 10.
    field.SetSelection(2, 2);
    key(field, '-');
    EXPECT_EQ(value(), 10);
    // In front of the digits a minus may begin a negative number, so it has to reach the field as
    // text.
    field.SetInsertionPoint(0);
    key(field, '-');
    EXPECT_EQ(value(), 10) << "at the start a minus is typed";
    // An empty field: the key goes on to the field to be typed.
    field.Clear();
    // Built here and not through key(), because the test must look at the event afterwards. A
    // skipped event goes on to the field's normal handling, which types the character.
    wxKeyEvent minus(wxEVT_KEY_DOWN);
    minus.m_keyCode = '-';
    minus.m_uniChar = '-';
    minus.SetEventObject(&field);
    field.GetEventHandler()->ProcessEvent(minus);
    EXPECT_TRUE(minus.GetSkipped()) << "an empty field takes the minus";
    EXPECT_EQ(value(), 10);
}

// The balloons shown on the frame, in order.
std::vector<gw::BalloonTip*> balloons(wxWindow* root)
{
    // Gathers every shown balloon, a parent before its children, so that tests can check that
    // there is exactly one or none.
    std::vector<gw::BalloonTip*> out;
    std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
        if (auto* b = dynamic_cast<gw::BalloonTip*>(w); b && b->shown())
            out.push_back(b);
        for (wxWindow* child : w->GetChildren())
            walk(child);
    };
    walk(root);
    return out;
}

TEST_F(KnobEditorTest, TheFirstTypedStepShowsOneTipAndBracketsNone)
{
    gw::AbstractKnobEdit* edit = editor();
    gw::TextEdit& field = *edit->field();
    // The bracket still steps the value. It only leaves the tip for the first key that could also
    // have been meant as text.
    key(field, ']');
    EXPECT_TRUE(balloons(frame).empty()) << "a bracket key is never typed: no tip";
    field.SelectAll();
    key(field, '-');
    // The text is selected again so that the plus is a step as well. It is the second typed step
    // and must not add a second balloon.
    field.SelectAll();
    key(field, '+');
    const std::vector<gw::BalloonTip*> shown = balloons(frame);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), String(kKnobEditTipsHeading));
    EXPECT_EQ(shown[0]->text(), String(kKnobEditTipsText));
    korr::testing::pumpEvents();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxBitmap shot;
    gw::renderWindowToBitmap(shown[0], shot, 24);
    shot.ConvertToImage().SaveFile(korr::testing::screenshotPath("knob-editor-tip.png").string(),
                                   wxBITMAP_TYPE_PNG);
}

// One tip per editor while it is open; none with the preference off.
TEST_F(KnobEditorTest, TheTipShowsOncePerEditorAndOnlyWithBalloonTips)
{
    gw::AbstractKnobEdit* first = editor();
    gw::TextEdit& field = *first->field();
    // Three separate presses, each with its release, take 12 to 15. The tip from the first is
    // still open, so the others add none.
    for (int press = 0; press < 3; ++press) {
        field.SelectAll();
        key(field, '+');
    }
    EXPECT_EQ(value(), 15);
    EXPECT_EQ(balloons(frame).size(), 1u) << "at most one tip per editor";
    // The balloon is in the frame's tree, which lives on, so the editor itself has to take it
    // away.
    delete first;
    korr::testing::pumpEvents();
    EXPECT_TRUE(balloons(frame).empty()) << "the tip goes with its editor";

    // A reference into the settings shared by the whole process, so the old value is kept and put
    // back.
    bool& tips = UserSettings::instance().options().balloonTipsEnabled;
    const bool before = tips;
    tips = false;
    gw::AbstractKnobEdit* quiet = editor();
    quiet->field()->SelectAll();
    key(*quiet->field(), '-');
    // Restored right after the key press, before the checks, so the preference does not leak into
    // other tests.
    tips = before;
    EXPECT_EQ(value(), 14) << "the step still happens";
    EXPECT_TRUE(balloons(frame).empty()) << "balloon tips are off";
}

TEST_F(KnobEditorTest, AHeldKeyIsOneMacroClosedByItsReleaseOrItsEditorsEnd)
{
    UndoHandler& history = CommandHistory::instance();
    gw::AbstractKnobEdit* edit = editor();
    gw::TextEdit& field = *edit->field();
    // Presses without releases, as auto-repeat sends them. All three steps, 12 to 15, go into the
    // one macro that the first press opened.
    for (int repeat = 0; repeat < 3; ++repeat)
        key(field, ']', false, false, false);
    EXPECT_EQ(value(), 15);
    // Asked of the class and not of this editor: the held key is shared state, so whatever ends it
    // must clear it for all editors.
    EXPECT_TRUE(KnobKeyEventHandler::keyHeld());
    EXPECT_TRUE(history.isMacroOpen());
    wxKeyEvent release(wxEVT_KEY_UP);
    release.m_keyCode = ']';
    // The release closes the macro, which makes the whole hold a single undo step.
    field.GetEventHandler()->ProcessEvent(release);
    EXPECT_FALSE(KnobKeyEventHandler::keyHeld());
    EXPECT_FALSE(history.isMacroOpen());

    key(field, ']', false, false, false);
    EXPECT_TRUE(history.isMacroOpen());
    // The window goes while the key is down, so its release will not reach the editor. Were the
    // macro left open, later unrelated commands would be grouped into it. A child window is
    // deleted at once by Destroy, so the checks can follow directly.
    edit->Destroy();
    EXPECT_FALSE(KnobKeyEventHandler::keyHeld());
    EXPECT_FALSE(history.isMacroOpen());
}

TEST_F(KnobEditorTest, EnterAndEscapeTellTheNotifier)
{
    gw::AbstractKnobEdit* edit = editor();
    gw::TextEdit& field = *edit->field();
    field.SelectAll();
    field.WriteText("30");
    // Enter writes the typed 30 and reports false. Escape then reports true, and the notifier must
    // hold both in that order.
    key(field, WXK_RETURN);
    EXPECT_EQ(value(), 30);
    key(field, WXK_ESCAPE);
    EXPECT_EQ(notify.finished, (std::vector<bool>{false, true}));
}

TEST_F(KnobEditorTest, TheEditorFollowsTheCalibrationUnlessBeingEdited)
{
    gw::AbstractKnobEdit* edit = editor(kKnobWithoutSpin | kKnobTextOnly);
    ASSERT_NE(dynamic_cast<gw::KnobEdit*>(edit), nullptr);
    // The knob still exists in the text-only form and is merely hidden, so code that asks for it
    // gets a valid pointer.
    EXPECT_FALSE(edit->knob()->IsShown());
    // The memory calibration stores without telling: the test tells.
    cal.poke(0x10, {20});
    // Emitted with an empty list, which names no particular address, and the editor reads its
    // value again.
    cal.calChanged.emit({});
    EXPECT_EQ(edit->field()->text(), String("20"));

    // An editor opened with a starting text counts as being edited from the start, as if its first
    // character had been typed.
    gw::AbstractKnobEdit* typing = editor(0, String("7"));
    EXPECT_EQ(typing->field()->text(), String("7"));
    cal.poke(0x10, {21});
    cal.calChanged.emit({});
    EXPECT_EQ(typing->field()->text(), String("7")) << "a typed text stays";
    // The same signal reached both editors. Each decides for itself, so the idle one follows while
    // the other keeps its text.
    EXPECT_EQ(edit->field()->text(), String("21"));
}

TEST_F(KnobEditorTest, VolatileChangesOfItsMemoryRefreshItKeepingCaretAndSelection)
{
    // The definition has no regions: the option lies in live memory.
    ASSERT_FALSE(option->isInRegionA());
    gw::AbstractKnobEdit* edit = editor();
    gw::TextEdit& field = *edit->field();
    field.SetSelection(0, 1);
    cal.poke(0x10, {34});
    // Two bytes from 0x50 do not touch 0x10. Memory already holds 34, so a field still showing 12
    // proves that the editor did not read again.
    cal.volatileChanged.emit({{0x50, 2, 0}});
    EXPECT_EQ(field.text(), String("12")) << "a change elsewhere leaves the editor";

    // Covers 0x0F and 0x10, so the change meets the option only at its last byte. An overlap is
    // enough; the start need not match.
    cal.volatileChanged.emit({{0x0F, 2, 0}});
    EXPECT_EQ(field.text(), String("34"));
    long from = -1;
    long to = -1;
    field.GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 1) << "the selection stays";

    // A bare caret is tested apart from a selection, since setting new text would normally move
    // it.
    field.SetInsertionPoint(1);
    cal.poke(0x10, {56});
    // An empty list stands for a change anywhere, so the editor refreshes without an overlap test.
    cal.volatileChanged.emit({});
    EXPECT_EQ(field.text(), String("56"));
    EXPECT_EQ(field.GetInsertionPoint(), 1) << "the caret stays";

    // Marks the field as changed by the user. From here a refresh would throw away typing, so 56
    // stays although memory holds 78.
    field.MarkDirty();
    cal.poke(0x10, {78});
    cal.volatileChanged.emit({});
    EXPECT_EQ(field.text(), String("56")) << "a text being edited stays";

    // An object in one of the definition's regions follows its calibration
    // only.
    vellora::Region* region = vdf.createRegion();
    // The region takes in 0x10, which moves the option from live memory to the definition's own
    // data and changes which signal it follows.
    region->setRange(0x00, 0x40);
    ASSERT_TRUE(option->isInRegionA());
    // A new editor is made once the region exists. It starts with the 78 then in memory, and the
    // volatile signal after the write of 90 must leave that alone.
    gw::AbstractKnobEdit* inRegion = editor();
    cal.poke(0x10, {90});
    cal.volatileChanged.emit({});
    EXPECT_EQ(inRegion->field()->text(), String("78"));
}

TEST_F(KnobEditorTest, TheDialsContextMenuLinksTheObjectToAController)
{
    std::vector<std::string> items;
    std::vector<bool> enabled;
    int linkId = 0;
    // Takes the place of showing the menu, which would wait for the user. It notes the labels and
    // states, then plays the choice itself.
    const ControllerLinkMenuShowerHook::Scope shower([&](wxWindow&, gw::MenuPopup& menu) {
        items.clear();
        enabled.clear();
        for (wxMenuItem* item : menu.GetMenuItems()) {
            items.push_back(item->GetItemLabel().utf8_string());
            enabled.push_back(item->IsEnabled());
            linkId = item->GetId();
        }
        // The handler runs only for an enabled item, as a user could not pick a disabled one. The
        // first click below therefore just records the menu.
        if (!enabled.empty() && enabled.front())
            runMenuItemHandler(menu, linkId);
    });
    gw::AbstractKnobEdit* edit = editor();
    wxContextMenuEvent click(wxEVT_CONTEXT_MENU, edit->knob()->GetId());
    click.SetEventObject(edit->knob());
    edit->knob()->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(items, (std::vector<std::string>{"&Link to controller..."}));
    EXPECT_EQ(linkId, kLinkToControllerId);
    EXPECT_FALSE(enabled.front()) << "no controllers, no link";

    std::vector<vellora::MetaObject*> linked;
    // Receives the object in place of a real dialog. With it installed, the same click finds the
    // item enabled and runs it.
    const ControllerLinkDialogHook::Scope dialog(
        [&](wxWindow*, vellora::MetaObject& object) { linked.push_back(&object); });
    edit->knob()->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(enabled.front());
    // Exactly one entry: the disabled item of the first click started nothing, and the second
    // passed on the option behind the dial.
    EXPECT_EQ(linked, (std::vector<vellora::MetaObject*>{option}));
}

} // namespace knob_editor_test
