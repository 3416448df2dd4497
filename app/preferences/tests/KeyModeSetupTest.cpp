// The key modes: the setup file (its name, form and bounded reading), the
// actions over a real session (the switch, the press on line and off line,
// the file read in part and the failed save) and the configuration dialog
// driven through its buttons, with its pictures.
#include "app/preferences/KeyModeConfigDialog.h"
#include "app/preferences/KeyModeSetup.h"
#include "app/preferences/ShortcutKeyPrompt.h"

#include "app/calmodel/ModelManager.h"
#include "app/object_select/MetaObjectSelector.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/settings/KeyModeConfig.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/paths/Paths.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

namespace txcore::keymode_setup_test {

using korr::String;
namespace gw = korr::gui::wx;

// Pretty printing with one tab for each level fixes the layout of the text. The layout checks in
// RecordsWrittenInTheirOrderReadBack, such as "\n\t<actions>", rest on these three settings.
String write(const std::vector<KeyModeRecord>& records)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    archive.setPretty(true);
    archive.setIndentWithTabs(true);
    archive.setIndentStep(1);
    writeKeyModeSetup(archive, records);
    String text;
    archive.writeToString(text, true);
    return text;
}

// An empty name or version drops out together with its dot. A slash, backslash or colon becomes an
// underscore while dots stay, so "../../etc" turns into ".._.._etc" and, after the
// "keymode_setup." prefix, can no longer lead out of the folder.
TEST(KeyModeFileTest, TheFileNameComesFromTheDefinitionMadeSafe)
{
    struct Case
    {
        const char* name;
        const char* version;
        const char* expected;
    };
    for (const Case& c : {Case{"DEMO", "1.00", "keymode_setup.DEMO.1.00.txkms"},
                          Case{"", "1.00", "keymode_setup.1.00.txkms"},
                          Case{"DEMO", "", "keymode_setup.DEMO.txkms"},
                          Case{"../../etc", "1/2", "keymode_setup..._.._etc.1_2.txkms"},
                          Case{"a\\b:c", "v", "keymode_setup.a_b_c.v.txkms"}}) {
        SCOPED_TRACE(c.expected);
        vellora::Vdf definition;
        definition.setName(String(c.name));
        definition.setVersion(String(c.version));
        EXPECT_EQ(keyModeSetupFileName(definition), String(c.expected));
    }
}

TEST(KeyModeFileTest, RecordsWrittenInTheirOrderReadBack)
{
    // The first and third records share a shortcut, and the second has no shortcut, type or name.
    // A reader that merged by key or skipped empty entries would fail the comparison below.
    const std::vector<KeyModeRecord> records = {
        {String("Ctrl+F5"), String("Option"), String("Idle Target"), 10.0, false},
        {String(), String(), String(), 1.0, true},
        {String("Ctrl+F5"), String("Map"), String("fuel"), -0.5, true},
    };
    const String text = write(records);
    EXPECT_NE(text.find(String("\n\t<actions>")), wxString::npos) << text;
    // The expected text stops at the opening quote of change, so the way the number is written is
    // left open. The read-back below checks its value instead.
    EXPECT_NE(text.find(String("\n\t\t<action accel=\"Ctrl+F5\" otype=\"Option\" oname=\"Idle "
                               "Target\" change=\"")),
              wxString::npos)
        << text;
    const KeyModeSetupRead read = parseKeyModeSetup(text);
    EXPECT_TRUE(read.complete);
    EXPECT_TRUE(read.hasActions);
    // The vectors are compared whole, so order counts as well as content. The amounts 10, 1 and
    // -0.5 are exact in binary, which lets plain equality hold.
    EXPECT_EQ(read.records, records) << "duplicates and empty shortcuts are kept";
}

// The two flags answer different questions: complete tells whether the reading met no fault or
// limit, hasActions whether an actions element was found. A document of another kind is complete
// without actions, while a bad number leaves hasActions true and complete false.
TEST(KeyModeFileTest, ReadingStopsAtFaultsAndBoundsKeepingWhatCameBefore)
{
    std::string many = "<keymode_setup><actions>";
    // Five entries beyond the limit: the reader has to stop at kMaxKeyModeActions, keep the
    // entries up to there and report the reading as incomplete.
    for (std::size_t i = 0; i < kMaxKeyModeActions + 5; ++i)
        many += "<action oname=\"x\"/>";
    many += "</actions></keymode_setup>";
    struct Case
    {
        const char* name;
        std::string text;
        std::size_t records;
        bool complete;
        bool hasActions;
    };
    // The document cut off inside an attribute gives no record at all, not even a partial one with
    // its "F5". In the case with change="many" the first action is kept and the faulty one is
    // dropped, hence one record.
    const Case cases[] = {
        {"no actions element", "<keymode_setup/>", 0, true, false},
        {"another document", "<other><actions><action/></actions></other>", 0, true, false},
        {"absent attributes keep the defaults", "<keymode_setup><actions><action/></actions></keymode_setup>",
         1, true, true},
        {"not XML", "<keymode_setup><actions><action accel=\"F5\"", 0, false, false},
        {"a change that is no number", "<keymode_setup><actions><action oname=\"a\"/><action "
         "change=\"many\"/></actions></keymode_setup>", 1, false, true},
        {"more actions than taken", many, kMaxKeyModeActions, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyModeSetupRead read = parseKeyModeSetup(String::fromUtf8(c.text));
        EXPECT_EQ(read.records.size(), c.records);
        EXPECT_EQ(read.complete, c.complete);
        EXPECT_EQ(read.hasActions, c.hasActions);
    }
    // The table only counts records, so the bare action is read once more here to compare its
    // fields with a default-made record.
    const KeyModeSetupRead defaults = parseKeyModeSetup(
        String("<keymode_setup><actions><action/></actions></keymode_setup>"));
    // The size has to be asserted first, since the next line indexes the list.
    ASSERT_EQ(defaults.records.size(), 1u);
    EXPECT_EQ(defaults.records[0], KeyModeRecord{});
}

TEST(KeyModeFileTest, ShortcutTextsParseOrGiveNone)
{
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(parseKeyModeShortcut(String("Ctrl+F5")), (KeyModeShortcut{wxACCEL_CTRL, WXK_F5}));
    EXPECT_EQ(parseKeyModeShortcut(String("Shift+A")), (KeyModeShortcut{wxACCEL_SHIFT, 'A'}));
    EXPECT_EQ(parseKeyModeShortcut(String()), KeyModeShortcut{});
    // A known modifier with an unknown key gives no shortcut at all, rather than Ctrl with an
    // empty key.
    EXPECT_EQ(parseKeyModeShortcut(String("Ctrl+NoSuchKey")), KeyModeShortcut{});
    // A NUL key would trip the toolkit's parser; control characters name no key.
    EXPECT_EQ(parseKeyModeShortcut(String(std::wstring(1, L'\0'))), KeyModeShortcut{});
    EXPECT_EQ(parseKeyModeShortcut(String(L"Ctrl+\x01")), KeyModeShortcut{});
    const KeyModeShortcut f5{wxACCEL_CTRL, WXK_F5};
    // Text and shortcut have to convert both ways, because the setup file stores the text and the
    // actions work with the parsed form.
    EXPECT_EQ(parseKeyModeShortcut(keyModeShortcutText(f5)), f5);
    EXPECT_EQ(keyModeShortcutText(KeyModeShortcut{}), String());
}

// The session's frame as the host: presses on line are recorded.
String typeOf(vellora::MetaObject* object)
{
    // The tests ask the object for its type name instead of spelling it out, so their expected
    // records and lookups use the same text as the actions under test.
    return object->text(vellora::MetaObject::TextKind::TypeName);
}

// Stands in for the frame. The tests set the public fields directly, and a KeyModeActions made
// earlier sees the change at its next press because it works through this object. The pointers are
// borrowed: nothing here deletes the session or the window.
class RecordingHost : public IKeyModeHost
{
public:
    Session* session() const override { return current; }
    wxWindow* shortcutWindow() const override { return window; }
    bool online() const override { return connected; }
    // Notes the request and changes no value, so a test can tell a press handed on from one that
    // wrote to the calibration itself.
    void program(vellora::MetaObject& object, bool r, double c) override
    {
        programmed.push_back({&object, r, c});
    }
    void warn(const String& text) override { warnings.push_back(text); }

    struct Programmed
    {
        vellora::MetaObject* object;
        bool raw;
        double change;
    };
    // With no session set the host answers null. SetUp fills this in before a test makes its
    // KeyModeActions.
    Session* current = nullptr;
    wxWindow* window = nullptr;
    bool connected = false;
    std::vector<Programmed> programmed;
    std::vector<String> warnings;
};

// Gives each test a definition with one option and one map, a session over it, a window for the
// shortcuts and the recording host. The tests make their KeyModeActions as locals, so these are
// gone before TearDown and before the host and config they refer to.
class KeyModeActionsTest : public sessiontest::SessionTest
{
protected:
    // The option and the map are put into the definition first, so they are there when the base
    // class sets up and the session is made. The switch goes on last, and an action that is
    // switched off would ignore its press.
    void SetUp() override
    {
        idle = vdf->createOption();
        idle->setName(String("Idle Target"));
        idle->setDataType(11);
        idle->setAddress(sessiontest::kCalStart + 0x30, 1);
        fuel = addMap("fuel", sessiontest::kCalStart + 0x40, 2, 2);
        sessiontest::SessionTest::SetUp();
        session = makeSession();
        window = new wxFrame(nullptr, wxID_ANY, "key modes");
        host.window = window;
        host.current = session.get();
        config.setEnabled(true);
    }
    void TearDown() override
    {
        // The toolkit deletes a top-level window later, from its event loop. Pumping here lets the
        // frame and the dialogs under it go while the session and the definition still exist.
        window->Destroy();
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    double idleValue() { return idle->readScaled(vellora::SiteIndex(), ecu).toDouble(); }
    void setIdle(double value)
    {
        idle->writeScaled(vellora::Var::ofDouble(value), vellora::SiteIndex(), 2, ecu);
    }
    // Makes an action that is in no list yet. It can be run directly, or moved into a list for
    // replaceActions. The object is stored by type and name, not by pointer, so it has to be found
    // again when the key is pressed.
    std::unique_ptr<KeyModeAction> action(KeyModeActions& actions, vellora::MetaObject* object,
                                          double change, bool raw, int key = WXK_F5)
    {
        auto a = actions.makeAction();
        a->setShortcut({wxACCEL_CTRL, key});
        a->objectType = object->text(vellora::MetaObject::TextKind::TypeName);
        a->objectName = object->text(vellora::MetaObject::TextKind::Name);
        a->change = change;
        a->raw = raw;
        return a;
    }

    vellora::Option* idle = nullptr;
    vellora::Map* fuel = nullptr;
    wxFrame* window = nullptr;
    RecordingHost host;
    korr::KeyModeConfig config{settings};
};

// Follows one list through save, loss of the session and reload. The two actions differ in amount
// and raw flag but share shortcut and object, so both must survive the file.
TEST_F(KeyModeActionsTest, TheFileOfTheDefinitionIsSavedAndReloadedForEachSession)
{
    KeyModeActions actions(host, config);
    EXPECT_TRUE(actions.actions().empty());
    const String path = actions.setupPath();
    EXPECT_EQ(path, korr::userDataFolder() + String("/keymode/keymode_setup.SESSTEST.1.00.txkms"));
    // A missing file makes load answer false. The constructor has met the same case just before
    // and left the list empty.
    EXPECT_FALSE(actions.load(path)) << "no file yet";

    KeyModeActions::List list;
    list.push_back(action(actions, idle, 10.0, false));
    list.push_back(action(actions, idle, 1.0, true));
    // The list is moved in, and the answer tells whether the file was written.
    EXPECT_TRUE(actions.replaceActions(std::move(list)));
    ASSERT_TRUE(korr::isRegularFile(path));

    // Losing the session empties the list and the path but leaves the file on disk. The
    // replacement with an empty list that follows must not touch it either: the two actions read
    // back at the next onSession prove that.
    actions.onSession(nullptr);
    EXPECT_TRUE(actions.actions().empty());
    EXPECT_TRUE(actions.setupPath().empty());
    EXPECT_TRUE(actions.replaceActions({})) << "nothing to save without a session";

    actions.onSession(session.get());
    ASSERT_EQ(actions.actions().size(), 2u);
    EXPECT_EQ(actions.actions()[0]->record(),
              (KeyModeRecord{String("Ctrl+F5"), typeOf(idle), String("Idle Target"), 10.0, false}));
    EXPECT_TRUE(actions.actions()[1]->raw);
    EXPECT_EQ(actions.findObject(typeOf(idle), String("Idle Target")), idle);
    EXPECT_EQ(actions.findObject(typeOf(fuel), String("fuel")), fuel);
    // Type and name both have to match, and the name with its case: the option's name under the
    // map's type finds nothing, and neither does "idle target".
    EXPECT_EQ(actions.findObject(typeOf(fuel), String("Idle Target")), nullptr);
    EXPECT_EQ(actions.findObject(typeOf(idle), String("idle target")), nullptr);
}

TEST_F(KeyModeActionsTest, TheSwitchTurnsTheActionsOffAndOnWithoutReloading)
{
    KeyModeActions actions(host, config);
    KeyModeActions::List list;
    list.push_back(action(actions, idle, 1.0, false));
    actions.replaceActions(std::move(list));
    // The address is remembered to show later that the switch keeps the same action object and
    // does not make an equal one anew.
    KeyModeAction* first = actions.actions().front().get();
    config.setEnabled(false);
    EXPECT_FALSE(first->action().isEnabled());
    setIdle(5);
    // The press is made directly, not through the window's key table, so the action itself has to
    // refuse while it is disabled.
    first->run();
    EXPECT_EQ(idleValue(), 5) << "a disabled action does nothing";

    // A file changed meanwhile is not read again by the switch.
    korr::deleteFile(actions.setupPath());
    // With the file gone, a reload would leave the list empty. One action at the old address
    // therefore shows that nothing was read again.
    config.setEnabled(true);
    ASSERT_EQ(actions.actions().size(), 1u);
    EXPECT_EQ(actions.actions().front().get(), first);
    EXPECT_TRUE(first->action().isEnabled());
}

TEST_F(KeyModeActionsTest, OfTwoActionsWithOneShortcutTheFirstInTheListComesFirst)
{
    KeyModeActions actions(host, config);
    KeyModeActions::List list;
    list.push_back(action(actions, idle, 1.0, false));
    list.push_back(action(actions, idle, 5.0, false));
    EXPECT_TRUE(actions.replaceActions(std::move(list)));
    ASSERT_EQ(actions.actions().size(), 2u) << "both kept";
    gw::ActionHandler::refreshAll();
    // The toolkit takes the first entry of a key from the window's table.
    const std::vector<wxAcceleratorEntry> table = gw::ActionHandler::instance().accelerators(window);
    std::vector<int> commands;
    // Entries for other keys are passed over, so the comparison concerns Ctrl+F5 alone. The ids
    // are collected in table order, which is the order that decides which action gets the key.
    for (const wxAcceleratorEntry& entry : table)
        if (entry.GetFlags() == wxACCEL_CTRL && entry.GetKeyCode() == WXK_F5)
            commands.push_back(entry.GetCommand());
    EXPECT_EQ(commands, (std::vector<int>{actions.actions()[0]->action().id(),
                                          actions.actions()[1]->action().id()}));
}

// Off line an option is changed in place, on line the request goes to the host. Each case starts
// from 10, where one raw step of this option is worth 1.
TEST_F(KeyModeActionsTest, APressChangesTheValueOffLineOrHandsItToTheEcuOnLine)
{
    KeyModeActions actions(host, config);
    struct Case
    {
        const char* name;
        double change;
        bool raw;
        double expected;
    };
    // A raw amount is cut towards zero before it is added: 0.9 becomes 0 and leaves 10, while -1.7
    // becomes -1 and gives 9. Rounding would give 11 and 8 instead.
    for (const Case& c : {Case{"scaled", 3.0, false, 13.0}, Case{"raw steps", 2.0, true, 12.0},
                          Case{"raw 0.9 adds nothing", 0.9, true, 10.0},
                          Case{"raw -1.7 takes one", -1.7, true, 9.0},
                          Case{"a change of 0", 0.0, false, 10.0}}) {
        SCOPED_TRACE(c.name);
        setIdle(10);
        action(actions, idle, c.change, c.raw)->run();
        EXPECT_DOUBLE_EQ(idleValue(), c.expected);
    }
    // None of the five off-line presses may have reached the host.
    EXPECT_TRUE(host.programmed.empty());

    // A map off line: the warning, nothing changed.
    const double before = fuel->readScaled(vellora::SiteIndex(), ecu).toDouble();
    action(actions, fuel, 1.0, true)->run();
    // Comparing the whole list also shows that the presses on the option before gave no warning.
    EXPECT_EQ(host.warnings, std::vector<String>{String(KeyModeActions::kMapWarning)});
    EXPECT_EQ(fuel->readScaled(vellora::SiteIndex(), ecu).toDouble(), before);

    // On line the amount goes on unchanged; an object not found or no
    // shortcut does nothing.
    host.connected = true;
    setIdle(10);
    // The same 0.9 that adds nothing off line reaches the host as 0.9, because cutting it to whole
    // steps is no longer done here. The value stays at 10, as the recording host writes nothing.
    action(actions, idle, 0.9, true)->run();
    ASSERT_EQ(host.programmed.size(), 1u);
    EXPECT_EQ(host.programmed[0].object, idle);
    EXPECT_TRUE(host.programmed[0].raw);
    EXPECT_EQ(host.programmed[0].change, 0.9);
    EXPECT_EQ(idleValue(), 10);
    auto lost = action(actions, idle, 1.0, false);
    // The name is changed after the action was made, so the lookup at the press finds no object.
    lost->objectName = String("gone");
    lost->run();
    auto silent = action(actions, idle, 1.0, false);
    silent->setShortcut({});
    silent->run();
    // The count is still that of the first on-line press, which covers both the lost object and
    // the action without a shortcut.
    EXPECT_EQ(host.programmed.size(), 1u);
}

TEST_F(KeyModeActionsTest, AFileReadInPartIsKeptAsideBeforeTheNextSave)
{
    // Used for its path alone. It is made before the file exists, so it has read nothing and has
    // no partial reading to remember.
    KeyModeActions first(host, config);
    const String path = first.setupPath();
    // Nothing has been saved yet, so the folder has to be made by hand.
    ASSERT_TRUE(korr::createDirectories(korr::folderOf(path)));
    // The first action is whole, the second has a change that is no number. Reading therefore
    // keeps one record and is incomplete.
    const std::string broken = "<keymode_setup><actions><action accel=\"Ctrl+F6\" otype=\"Option\" "
                               "oname=\"Idle Target\" change=\"2\"/><action change=\"x\"/>";
    const std::string text = broken + "</actions></keymode_setup>";
    ASSERT_TRUE(korr::writeFile(path, text.data(), text.size()));
    // Made after the file was written, so its constructor reads the damaged text.
    KeyModeActions actions(host, config);
    ASSERT_EQ(actions.actions().size(), 1u) << "what came before the fault stays";
    EXPECT_EQ(actions.actions()[0]->shortcut(), (KeyModeShortcut{wxACCEL_CTRL, WXK_F6}));

    KeyModeActions::List list;
    list.push_back(action(actions, idle, 1.0, false));
    EXPECT_TRUE(actions.replaceActions(std::move(list)));
    // The old text is kept unchanged beside the new file, including the part that could not be
    // read, and the new file reads completely.
    EXPECT_EQ(korr::readTextFile(path + String(".bad")), text);
    EXPECT_TRUE(parseKeyModeSetup(korr::readUtf8File(path)).complete);
    // Only once: the next save replaces the file as usual.
    korr::deleteFile(path + String(".bad"));
    // The copy was removed first, so it would reappear if this second save put the file aside
    // again.
    EXPECT_TRUE(actions.replaceActions({}));
    EXPECT_FALSE(korr::isRegularFile(path + String(".bad")));
}

TEST_F(KeyModeActionsTest, ASaveThatFailsAnswersFalseAndKeepsTheActions)
{
    KeyModeActions actions(host, config);
    // A file where the folder should be.
    const String folder = korr::folderOf(actions.setupPath());
    // With a plain file in the folder's place, the folder cannot be made and the save has to fail.
    ASSERT_TRUE(korr::writeFile(folder, "x", 1));
    KeyModeActions::List list;
    list.push_back(action(actions, idle, 1.0, false));
    EXPECT_FALSE(actions.replaceActions(std::move(list)));
    // The new list is in effect for the session although it was not written.
    EXPECT_EQ(actions.actions().size(), 1u);
}

class KeyModeDialogTest : public KeyModeActionsTest
{
protected:
    gw::ProgramGraphicsScope graphics;
    // Sends the button's event straight to its handlers, which have finished when the call
    // returns. No pointer, focus or visible window is needed. The event names its sender, as one
    // from a real click would.
    void click(wxWindow* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
};

TEST_F(KeyModeDialogTest, RowsShowTheActionsAndOkMakesTheRowsTheActions)
{
    KeyModeActions actions(host, config);
    KeyModeActions::List list;
    list.push_back(action(actions, idle, 2.5, true));
    actions.replaceActions(std::move(list));

    // Made with new because the toolkit deletes its windows itself. After OK or Cancel the tests
    // pump the events and leave the dialog and its rows alone.
    auto* dialog = new KeyModeConfigDialog(window, &actions);
    EXPECT_EQ(dialog->GetTitle(), "Key Mode Configuration");
    ASSERT_EQ(dialog->rows().size(), 1u);
    KeyModeConfigRowPanel* row = dialog->rows()[0];
    // The button shows the shortcut in capitals, while the record and the file keep the form
    // "Ctrl+F5".
    EXPECT_EQ(row->shortcutButton()->GetLabel(), "CTRL+F5");
    EXPECT_EQ(row->changeEdit()->value(), 2.5);
    EXPECT_TRUE(row->rawCheck()->GetValue());
    EXPECT_EQ(row->objectSelector()->currentObject(), idle);
    EXPECT_FALSE(dialog->emptyLabel()->IsShown());

    click(dialog->addButton());
    ASSERT_EQ(dialog->rows().size(), 2u);
    KeyModeConfigRowPanel* added = dialog->rows()[1];
    // A new row has no shortcut, so its button shows this placeholder text.
    EXPECT_EQ(added->shortcutButton()->GetLabel(), "{shortcut}");
    EXPECT_EQ(added->changeEdit()->value(), 1.0);
    EXPECT_FALSE(added->selected());
    added->setShortcut({wxACCEL_SHIFT, WXK_F7});
    added->objectSelector()->setObject(fuel);

    click(dialog->okButton());
    korr::testing::pumpEvents();
    ASSERT_EQ(actions.actions().size(), 2u);
    EXPECT_EQ(actions.actions()[1]->record(),
              (KeyModeRecord{String("Shift+F7"), typeOf(fuel), String("fuel"), 1.0, false}));
    // Reads the file again in place of the list in memory, so two actions here mean that both rows
    // were written.
    actions.reload();
    EXPECT_EQ(actions.actions().size(), 2u) << "saved";
}

TEST_F(KeyModeDialogTest, ClicksSelectRowsAndDeleteRemovesTheSelected)
{
    KeyModeActions actions(host, config);
    auto* dialog = new KeyModeConfigDialog(window, &actions);
    EXPECT_TRUE(dialog->emptyLabel()->IsShown());
    // The amounts 0, 1 and 2 serve as marks that tell later which row is left.
    for (int i = 0; i < 3; ++i)
        dialog->addRow()->changeEdit()->setValue(i);
    // A copy of the list, so the indexes keep their meaning while the dialog's own list shrinks.
    // After the delete its pointers are not used again.
    const std::vector<KeyModeConfigRowPanel*> rows = dialog->rows();
    dialog->onRowClicked(rows[0], false, false);
    dialog->onRowClicked(rows[2], false, true);
    EXPECT_TRUE(rows[0]->selected());
    EXPECT_TRUE(rows[2]->selected());
    dialog->onRowClicked(rows[1], true, false);
    EXPECT_FALSE(rows[0]->selected()) << "without Ctrl a click selects its row alone";
    EXPECT_TRUE(rows[1]->selected());
    // With Ctrl the row joins the selection, which is then rows 0 and 1. Delete removes both, and
    // the row with the amount 2 remains.
    dialog->onRowClicked(rows[0], false, true);
    click(dialog->deleteButton());
    ASSERT_EQ(dialog->rows().size(), 1u);
    EXPECT_EQ(dialog->rows()[0]->changeEdit()->value(), 2.0);

    // Cancel leaves the actions alone.
    click(dialog->cancelButton());
    korr::testing::pumpEvents();
    // One row was still in the dialog at Cancel, so an empty list shows that it was not taken
    // over.
    EXPECT_TRUE(actions.actions().empty());
}

TEST_F(KeyModeDialogTest, AFailedSaveOnOkIsShownAndTheActionsStay)
{
    KeyModeActions actions(host, config);
    ASSERT_TRUE(korr::writeFile(korr::folderOf(actions.setupPath()), "x", 1));
    auto* dialog = new KeyModeConfigDialog(window, &actions);
    dialog->addRow()->setShortcut({wxACCEL_CTRL, 'K'});
    std::vector<String> shown;
    // Answers message boxes in place of a user, who would otherwise be waited for, and notes their
    // titles. It works as long as this object lives, so it has to be in place before OK is
    // clicked.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& box) {
        shown.push_back(box.GetTitle());
        return int(wxID_OK);
    });
    click(dialog->okButton());
    korr::testing::pumpEvents();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(actions.actions().size(), 1u);
}

// The cases share one row and build on each other. The plain slash is refused with one warning and
// leaves the placeholder, Ctrl+J is taken, and Escape then leaves "CTRL+J" as it was without a
// warning.
TEST_F(KeyModeDialogTest, TheShortcutButtonTakesAnAcceptedKeyOnly)
{
    KeyModeActions actions(host, config);
    auto* dialog = new KeyModeConfigDialog(window, &actions);
    KeyModeConfigRowPanel* row = dialog->addRow();
    struct Case
    {
        int key;
        bool ctrl;
        const char* label;
        int warnings;
    };
    int boxes = 0;
    for (const Case& c : {Case{'/', false, "{shortcut}", 1}, Case{'J', true, "CTRL+J", 0},
                          Case{WXK_ESCAPE, false, "CTRL+J", 0}}) {
        SCOPED_TRACE(c.key);
        boxes = 0;
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
            // The hook gets the key prompt as well as the warnings. The title tells them apart,
            // and the cast below relies on this check.
            if (shown.GetTitle() != "Waiting For Key Sequence") {
                ++boxes;
                // The returns of this lambda need one common type, so the toolkit's id constants
                // are turned into int to match GetReturnCode.
                return int(wxID_OK);
            }
            // Escape closes the prompt through the dialog's own keys; any
            // other key reaches the prompt's filter.
            auto& prompt = static_cast<ShortcutKeyPrompt&>(shown);
            wxKeyEvent key(c.key == WXK_ESCAPE ? wxEVT_CHAR_HOOK : wxEVT_KEY_DOWN);
            key.m_keyCode = c.key;
            key.m_controlDown = c.ctrl;
            if (c.key == WXK_ESCAPE) {
                prompt.onCharHook(key);
                return int(wxID_CANCEL);
            }
            prompt.filterEvent(key);
            // The filter has handled the key by now, and the code it left in the prompt becomes
            // the answer of the modal call.
            return shown.GetReturnCode();
        });
        dialog->askShortcut(row);
        EXPECT_EQ(row->shortcutButton()->GetLabel(), c.label);
        EXPECT_EQ(boxes, c.warnings);
    }
}

// Takes eight pictures: the empty dialog and one with two rows, in each of the four pairs of theme
// and scale.
TEST(KeyModeDialogPictures, TheDialogInBothThemesAndScales)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* theme;
        int themeIndex;
        int scale;
    };
    for (const Shot& shot : {Shot{"light", 0, 100}, Shot{"dark", 1, 100}, Shot{"light", 0, 150},
                             Shot{"dark", 1, 150}}) {
        // The three scopes come before the windows, so the windows are built with the theme and
        // scale of the shot. They end in reverse order at the close of the loop body.
        gw::ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(shot.themeIndex);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "key modes");
        for (int rows : {0, 2}) {
            // The dialog also works without actions behind it. Its rows then come from addRow
            // alone.
            auto* dialog = new KeyModeConfigDialog(frame, nullptr);
            for (int i = 0; i < rows; ++i) {
                KeyModeConfigRowPanel* row = dialog->addRow();
                // The first row gets Ctrl+F5 with 10, the second Shift+F6 with 0.5 and the raw
                // mark, so the picture shows both states of the check box.
                row->setShortcut({i ? wxACCEL_SHIFT : wxACCEL_CTRL, WXK_F5 + i});
                row->changeEdit()->setValue(i ? 0.5 : 10);
                row->rawCheck()->SetValue(i == 1);
            }
            // Shows the second row as selected. The empty dialog has no such row to index.
            if (rows)
                dialog->onRowClicked(dialog->rows()[1], false, false);
            dialog->Show();
            korr::testing::pumpEvents();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(dialog, bitmap, 24);
            ASSERT_TRUE(bitmap.IsOk());
            const std::string file = std::string("keymode-dialog-") + (rows ? "rows-" : "empty-") +
                                     shot.theme + "-" + std::to_string(shot.scale) + ".png";
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(file).string(), wxBITMAP_TYPE_PNG));
            dialog->Destroy();
        }
        frame->Destroy();
        // Lets the deferred deletion of the windows happen while the theme and scale they were
        // made for are still in force.
        korr::testing::pumpEvents();
    }
}

} // namespace txcore::keymode_setup_test
