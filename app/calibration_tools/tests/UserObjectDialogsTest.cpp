// The user objects' dialogs over a real session: the user log map dialog's
// rows, limits, filter rows, checks and editor registry; the new function
// object dialog; the manager's list, deletion, renames and editors.
#include "app/calibration_tools/CreateFxObjectDialog.h"
#include "app/calibration_tools/EditMetaObjectVisitor.h"
#include "app/calibration_tools/ManageUserObjectsDialog.h"
#include "app/calibration_tools/UserLogMapDialog.h"
#include "app/calmodel/FxObject.h"
#include "app/calmodel/MetaObjectListModel.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/UserLogMap.h"
#include "app/script_tools/CodeEditor.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/session/testsupport/SessionFixture.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/proxies/ModelProxyHide.h"
#include "ecu/objects/LogMap.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace gw = korr::gui::wx;
using korr::String;
using korr::UserLogMap;
using korr::UserLogMapDialog;

// The text a message box showed.
String boxText(wxDialog& dialog)
{
    // A custom dialog without a body label falls through to the later cases, so the result is then
    // its title.
    if (auto* box = dynamic_cast<gw::CustomDialog*>(&dialog))
        if (box->bodyLabel)
            return String(box->bodyLabel->GetLabel());
    if (auto* message = dynamic_cast<wxMessageDialog*>(&dialog))
        return String(message->GetMessage());
    return String(dialog.GetTitle());
}

// Sets up a definition with two maps, two parameters and one log map, and a session over it. The
// helpers work on the log map dialog's rows by their visible names and go through text, as typing
// in the grid would. Objects added through the helpers belong to the model manager, and dialogs
// left open by a test are destroyed in TearDown.
class UserObjectDialogsTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The order matters: a new log map takes the first map as its base, and the tests expect
        // Fuel Map there.
        addMap("Fuel Map", sessiontest::kCalStart + 0x20, 2, 2);
        addMap("Spark Map", sessiontest::kCalStart + 0x40, 2, 2);
        for (const char* name : {"rpm", "lambda"})
            vdf->createParameter()->setName(String(name));
        // A log map of the definition, not a user object. The name check on OK is tested against
        // it with different letter case.
        vellora::LogMap* defined = vdf->createLogMap();
        defined->setName(String("Fuel_Log"));
        session = makeSession();
        manager = session->modelManager();
        ASSERT_NE(manager, nullptr);
        top = new wxFrame(nullptr, wxID_ANY, "user objects", wxPoint(40, 40), wxSize(400, 300));
        top->Show();
    }
    void TearDown() override
    {
        // The dialogs go before the session they are bound to.
        for (wxWindow* window : wxTopLevelWindows)
            if (window != top)
                window->Destroy();
        // Destroying a top-level window only queues it, so the loop above does not change the list
        // it walks. The pending calls then run while the session still exists.
        top->Destroy();
        korr::testing::runPendingCalls(2);
        SessionTest::TearDown();
    }

    // The property row of that name.
    static korr::Property* row(UserLogMapDialog& dialog, const char* name)
    {
        // The node may be missing, as when the dialog has no definition and so no rows. The result
        // is then null.
        korr::PropertyNode* node = dialog.properties().findNode(String(name));
        return node ? node->property.get() : nullptr;
    }
    static std::string value(UserLogMapDialog& dialog, const char* name)
    {
        korr::Property* property = row(dialog, name);
        // A missing row gives a text no row holds, so a comparison fails with a readable message
        // instead of crashing on null.
        return property ? property->valueText().toUtf8() : std::string("<no row>");
    }
    static void set(UserLogMapDialog& dialog, const char* name, const char* text)
    {
        korr::Property* property = row(dialog, name);
        // This returns from the helper only. The test goes on, and its next expectation on the row
        // shows the old value.
        ASSERT_NE(property, nullptr) << name;
        property->setValueText(String(text));
    }
    UserLogMapDialog* creatingDialog()
    {
        // Not deleted by the tests: TearDown destroys each top-level window that is left.
        auto* dialog = new UserLogMapDialog(top);
        dialog->setSession(session.get());
        return dialog;
    }
    std::vector<String> userNames() const
    {
        std::vector<vellora::MetaObject*> objects;
        manager->userObjects(objects);
        std::vector<String> names;
        for (vellora::MetaObject* object : objects)
            names.push_back(object->name());
        return names;
    }
    UserLogMap* addUserLogMap(const char* name)
    {
        auto logMap = std::make_unique<UserLogMap>(*session);
        logMap->setName(String(name));
        // The manager takes ownership, so the plain pointer is taken before the move. It holds
        // until the object is removed or the session goes.
        UserLogMap* kept = logMap.get();
        manager->addUserObject(std::move(logMap));
        return kept;
    }
    korr::FxObject* addFunction(const char* name)
    {
        auto function = std::make_unique<korr::FxObject>(*session);
        function->setName(String(name));
        korr::FxObject* kept = function.get();
        manager->addUserObject(std::move(function));
        return kept;
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    // Owned by the session. A test that resets the session must clear this too.
    korr::ModelManager* manager = nullptr;
    wxFrame* top = nullptr;
};

// ---- the user log map dialog --------------------------------------------------

TEST_F(UserObjectDialogsTest, CreatingShowsTheRowsInOrderWithTheDefaults)
{
    UserLogMapDialog* dialog = creatingDialog();
    EXPECT_EQ(String(dialog->GetTitle()), String("Create Log Map"));
    EXPECT_NE(dialog->cancelButton(), nullptr);
    // Until OK succeeds the dialog itself owns the new log map, and the manager knows nothing of
    // it.
    ASSERT_NE(dialog->ownedLogMap(), nullptr);

    struct Row
    {
        const char* name;
        const char* value;
    };
    const Row rows[] = {
        {"Name", "LogMap 1"},
        {"Map Base", "Fuel Map"},
        {"Logged Value", ""},
        {"Remove Time (ms)", "200"},
        {"Weight Time (ms)", "400"},
        {"Filter Limits (%)", "10"},
        {"Site Accuracy (%)", "75"},
        {"100% Weighting", "25"},
        {"Filter Type", "Proportional"},
        {"Use Secondary Filtering", "No"},
        {"Secondary Filter", ""},
        {"Secondary Min", "0"},
        {"Secondary Max", "0"},
        {"Use Tertiary Filtering", "No"},
        {"Tertiary Filter", ""},
        {"Tertiary Min", "0"},
        {"Tertiary Max", "0"},
        {"Max +ve Absolute Change", "10"},
        {"Max +ve % Change", "50"},
        {"Max -ve Absolute Change", "10"},
        {"Max -ve % Change", "50"},
    };
    korr::PropertyModel& properties = dialog->properties();
    // Fatal on purpose, because the loop below indexes the rows by position.
    ASSERT_EQ(properties.rowCount(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].name);
        korr::Property* property = properties.propertyAt(properties.index(i, 0));
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->name(), String(rows[i].name));
        EXPECT_EQ(property->valueText(), String(rows[i].value));
    }
    // The combo box lists the filter types by text.
    const auto types = korr::EnumRegistry<vellora::LogMapFilterType>::instance().sortedEntries();
    // Sorted by text, Bell Shaped comes before Proportional, whatever the order of the enum
    // values.
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types.front().first, String("Bell Shaped"));
    // The next new log map takes the first name no user log map has.
    addUserLogMap("LogMap 1");
    UserLogMapDialog* second = creatingDialog();
    EXPECT_EQ(value(*second, "Name"), "LogMap 2");
}

TEST_F(UserObjectDialogsTest, ValuesAreHeldToTheirRanges)
{
    UserLogMapDialog* dialog = creatingDialog();
    struct Case
    {
        const char* row;
        const char* typed;
        const char* stored;
    };
    // Out of range input is clamped to the nearest limit, not refused: 150 becomes 100 and -5
    // becomes 0. The 100 for the weighting is the limit itself and stays as typed.
    const Case cases[] = {
        {"Site Accuracy (%)", "150", "100"}, {"Remove Time (ms)", "-5", "0"},
        {"Weight Time (ms)", "-1", "0"},     {"Filter Limits (%)", "101", "100"},
        {"100% Weighting", "100", "100"},    {"Filter Type", "Bell Shaped", "Bell Shaped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        set(*dialog, c.row, c.typed);
        EXPECT_EQ(value(*dialog, c.row), c.stored);
    }
    // The object is read directly as well, to show that the clamped value is stored and not merely
    // displayed.
    UserLogMap* logMap = dialog->editedLogMap();
    ASSERT_NE(logMap, nullptr);
    EXPECT_EQ(logMap->siteAccuracy(), 100);
    EXPECT_EQ(logMap->removeTime(), 0);
    EXPECT_EQ(logMap->filterType(), vellora::LogMapFilterType::BellShaped);
}

TEST_F(UserObjectDialogsTest, AFilterParameterSetsItsUseRowAndNoReadsEmpty)
{
    UserLogMapDialog* dialog = creatingDialog();
    UserLogMap* logMap = dialog->editedLogMap();
    ASSERT_NE(logMap, nullptr);
    struct Filter
    {
        const char* use;
        const char* parameter;
        // A pointer to the getter lets the same steps run for the secondary and the tertiary
        // filter.
        std::int32_t (vellora::LogMap::*index)() const;
    };
    for (const Filter& f : {Filter{"Use Secondary Filtering", "Secondary Filter",
                                   &vellora::LogMap::secondaryParameterIndex},
                            Filter{"Use Tertiary Filtering", "Tertiary Filter",
                                   &vellora::LogMap::tertiaryParameterIndex}}) {
        SCOPED_TRACE(f.parameter);
        set(*dialog, f.parameter, "lambda");
        // Choosing a parameter switches the filter on by itself.
        EXPECT_EQ(value(*dialog, f.use), "Yes");
        EXPECT_EQ(value(*dialog, f.parameter), "lambda");
        // Remembered here to show that switching the filter off hides the parameter without
        // forgetting it; -1 would mean none.
        const std::int32_t stored = (logMap->*f.index)();
        EXPECT_NE(stored, -1);
        set(*dialog, f.use, "No");
        EXPECT_EQ(value(*dialog, f.parameter), "") << "a filter not in use reads as none";
        EXPECT_EQ((logMap->*f.index)(), stored) << "the index is kept";
        set(*dialog, f.use, "Yes");
        // Switching the filter on again brings the parameter back from the kept index, without
        // choosing it anew.
        EXPECT_EQ(value(*dialog, f.parameter), "lambda");
        set(*dialog, f.parameter, "");
        // The link works both ways: an emptied parameter switches the filter off.
        EXPECT_EQ(value(*dialog, f.use), "No");
    }
}

TEST_F(UserObjectDialogsTest, OkChecksInOrderKeepsTheDialogAndHandsTheLogMapOver)
{
    addUserLogMap("Mine");
    std::vector<String> shown;
    // Stands in for the modal loop, which would otherwise wait for a user. It records the text of
    // each box and answers OK.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& box) {
        shown.push_back(boxText(box));
        return int(wxID_OK);
    });
    UserLogMapDialog* dialog = creatingDialog();
    UserLogMap* made = dialog->ownedLogMap();
    ASSERT_NE(made, nullptr);
    // The first map passes the base map's check untouched; the logged
    // value is missing until one is chosen.
    struct Step
    {
        std::function<void()> change;
        const char* message;
    };
    // The steps build on each other. The first takes the base map away; the second puts one back,
    // so the check passes it and stops at the logged value.
    const Step steps[] = {
        {[&] { made->setBaseMapIndex(-1); }, "Invalid \"Base Map\"."},
        {[&] { set(*dialog, "Map Base", "Spark Map"); }, "Invalid \"Logged Value\" input."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message);
        step.change();
        shown.clear();
        // Each refused OK shows a single box, so the checks stop at the first problem.
        dialog->onOk();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front(), String(step.message));
        EXPECT_EQ(dialog->ownedLogMap(), made) << "nothing is handed over";
    }
    set(*dialog, "Logged Value", "rpm");
    struct Name
    {
        const char* name;
        const char* message;
    };
    // The names are checked last, once the base map and the logged value are valid. fuel_LOG
    // differs from the definition's Fuel_Log only in case and is still refused, and the message
    // quotes the name as typed.
    const Name names[] = {
        {"", "You must provide a name for the Log Map."},
        {"fuel_LOG", "A Log Map called \"fuel_LOG\" already exists in the ECU definition file."},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.name);
        set(*dialog, "Name", n.name);
        shown.clear();
        dialog->onOk();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front(), String(n.message));
        EXPECT_EQ(dialog->ownedLogMap(), made);
    }
    // Another user log map's name is no definition log map's.
    set(*dialog, "Name", "Mine");
    shown.clear();
    dialog->onOk();
    EXPECT_TRUE(shown.empty());
    // The manager owns the object now, so the dialog must not delete it. It keeps only a plain
    // pointer for its rows.
    EXPECT_EQ(dialog->ownedLogMap(), nullptr);
    EXPECT_EQ(dialog->editedLogMap(), made) << "the rows still show the handed object";
    // Two user log maps may share a name; only the definition's log maps are checked on OK.
    EXPECT_EQ(userNames(), (std::vector<String>{String("Mine"), String("Mine")}));
}

TEST_F(UserObjectDialogsTest, WithoutADefinitionTheGridIsEmptyAndOkSaysSo)
{
    std::vector<String> shown;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& box) {
        shown.push_back(boxText(box));
        return int(wxID_OK);
    });
    auto* dialog = new UserLogMapDialog(top);
    // A null session is allowed: the dialog shows no rows, and OK reports the reason.
    dialog->setSession(nullptr);
    EXPECT_EQ(dialog->properties().rowCount(), 0);
    dialog->onOk();
    EXPECT_EQ(shown, std::vector<String>{String("No ECU definition file loaded.")});

    // A definition change that leaves none deletes the new log map; one
    // back makes a new one for its rows.
    UserLogMapDialog* bound = creatingDialog();
    ASSERT_NE(bound->ownedLogMap(), nullptr);
    // The dialog follows the ECU's definition changes at once; no events are pumped before the
    // checks. Pointers taken from the old log map are dead after this.
    ecu->setDefinition(nullptr);
    EXPECT_EQ(bound->ownedLogMap(), nullptr);
    EXPECT_EQ(bound->properties().rowCount(), 0);
    ecu->setDefinition(vdf.get());
    EXPECT_NE(bound->ownedLogMap(), nullptr);
    // The same 21 rows that the first test lists.
    EXPECT_EQ(bound->properties().rowCount(), 21);
}

TEST_F(UserObjectDialogsTest, OneEditorPerLogMapThatClosesWhenTheLogMapGoes)
{
    UserLogMap* logMap = addUserLogMap("Edited");
    // True before an editor is open: it tells whether this kind of object can be edited, not
    // whether it is being edited.
    EXPECT_TRUE(korr::hasUserObjectEditor(logMap));
    ASSERT_TRUE(korr::editUserObject(logMap));
    UserLogMapDialog* dialog = UserLogMapDialog::findForLogMap(logMap);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(String(dialog->GetTitle()), String("Edit Log Map"));
    // There is nothing to cancel, because edits go into the object as they are made.
    EXPECT_EQ(dialog->cancelButton(), nullptr);
    EXPECT_EQ(value(*dialog, "Name"), "Edited");
    // Edits go straight into the object.
    set(*dialog, "Remove Time (ms)", "321");
    EXPECT_EQ(logMap->removeTime(), 321);
    ASSERT_TRUE(korr::editUserObject(logMap));
    EXPECT_EQ(UserLogMapDialog::findForLogMap(logMap), dialog) << "a second open shows the first";

    // The weak reference turns null when the window is deleted, so the check below does not touch
    // a dead dialog.
    const wxWeakRef<UserLogMapDialog> alive(dialog);
    // From here on the test uses the log map pointer only as a key for the lookup.
    manager->removeUserObject(logMap);
    // The rows go at once, while the window itself closes through the event loop.
    EXPECT_EQ(dialog->properties().rowCount(), 0);
    korr::testing::pumpEvents();
    // Either outcome counts as closed: already deleted, or waiting in the toolkit's list of
    // windows to delete.
    EXPECT_TRUE(!alive || wxPendingDelete.Member(alive.get()))
        << "removing the object closes its editor";
    EXPECT_EQ(UserLogMapDialog::findForLogMap(logMap), nullptr);
}

TEST_F(UserObjectDialogsTest, AnEditorWhoseSessionWentClosesAtTheNextDefinitionChange)
{
    UserLogMap* logMap = addUserLogMap("Edited");
    ASSERT_TRUE(korr::editUserObject(logMap));
    const wxWeakRef<UserLogMapDialog> alive(UserLogMapDialog::findForLogMap(logMap));
    ASSERT_TRUE(alive);
    // A second dialog that creates a log map. Unlike the editor it stays open, but with no rows.
    auto* creating = creatingDialog();
    // The session goes with its model manager and user objects; the ECU
    // stays and changes its definition.
    session.reset();
    // The manager went with the session, and the pointer must not be left dangling.
    manager = nullptr;
    ecu->setDefinition(nullptr);
    korr::testing::runPendingCalls(2);
    EXPECT_TRUE(!alive || wxPendingDelete.Member(alive.get()));
    EXPECT_EQ(creating->ownedLogMap(), nullptr) << "no new log map without a session";
    EXPECT_EQ(creating->properties().rowCount(), 0);
    // With a session a returning definition brings the rows back; without one it does not.
    ecu->setDefinition(vdf.get());
    EXPECT_EQ(creating->properties().rowCount(), 0);
}

// ---- the new function object dialog -------------------------------------------

TEST_F(UserObjectDialogsTest, NewFunctionObjectTakesTheFirstFreeNameOrReportsADuplicate)
{
    addFunction("Function 1");
    std::vector<String> shown;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& box) {
        shown.push_back(boxText(box));
        return int(wxID_OK);
    });
    {
        // Cancel: the object goes with the dialog.
        auto* dialog = new korr::CreateFxObjectDialog(top);
        // The new function object is made for this session but reaches the manager only through
        // OK, so destroying the dialog leaves the list as it was.
        dialog->setSession(session.get());
        dialog->Destroy();
        korr::testing::pumpEvents();
        EXPECT_EQ(userNames(), std::vector<String>{String("Function 1")});
    }
    auto* dialog = new korr::CreateFxObjectDialog(top);
    dialog->setSession(session.get());
    // Function 1 is taken, so the next number is offered. The object dropped with the cancelled
    // dialog does not use up a name.
    EXPECT_EQ(dialog->nameEdit()->text(), String("Function 2"));
    EXPECT_EQ(dialog->codeEditor()->text(), korr::FxObject::defaultScript());

    dialog->nameEdit()->setText(String("Function 1"));
    dialog->onOk();
    EXPECT_EQ(shown, std::vector<String>{
                         String("A function object with the name 'Function 1' already exists.")});
    EXPECT_EQ(userNames(), std::vector<String>{String("Function 1")}) << "nothing added";
    ASSERT_NE(dialog->newObject(), nullptr);
    // The typed name goes into the object only after the check has passed. A refused OK leaves the
    // object as it was, still owned by the dialog.
    EXPECT_EQ(dialog->newObject()->name(), String("Function 2")) << "the name is kept";

    dialog->nameEdit()->setText(String("Function 2"));
    dialog->codeEditor()->setText(String("function getAxes() { return []; }"));
    dialog->onOk();
    EXPECT_EQ(dialog->newObject(), nullptr);
    // Fatal on purpose: the lookup below uses its result without a null check, and this proves the
    // object is there.
    ASSERT_EQ(userNames(), (std::vector<String>{String("Function 1"), String("Function 2")}));
    auto* added = dynamic_cast<korr::FxObject*>(
        manager->findUserObjectByName(String("Function 2"), typeid(korr::FxObject))->getObject());
    ASSERT_NE(added, nullptr);
    // The script text is taken over on OK together with the name.
    EXPECT_EQ(added->script(), String("function getAxes() { return []; }"));
}

// ---- the manager --------------------------------------------------------------

class ManageUserObjectsTest : public UserObjectDialogsTest
{
protected:
    void SetUp() override
    {
        UserObjectDialogsTest::SetUp();
        // Made without a session, so each test can add its objects first and then bind the dialog.
        // The base TearDown destroys it.
        dialog = new korr::ManageUserObjectsDialog(top);
        dialog->Show();
    }
    std::vector<String> listed() const
    {
        std::vector<String> names;
        // Read through the proxy that hides rows, so the result is what the list shows and not
        // what the model holds.
        korr::ModelProxyHide& proxy = dialog->proxy();
        for (int row = 0; row < proxy.rowCount(); ++row)
            names.push_back(proxy.text(proxy.index(row, 0), 0));
        return names;
    }
    void selectRows(const std::vector<int>& rows)
    {
        // Rows are given as shown. The selection is kept in root model indexes, which can differ
        // because the root has a hidden row, so each is mapped first.
        korr::ModelSelection selection;
        for (int row : rows)
            selection.add(dialog->proxy().mapToRoot(dialog->proxy().index(row, 0)));
        dialog->list()->setRootSelection(selection);
    }

    korr::ManageUserObjectsDialog* dialog = nullptr;
};

TEST_F(ManageUserObjectsTest, ListsTheUserObjectsWithoutTheNoneRow)
{
    dialog->setSession(session.get());
    EXPECT_TRUE(listed().empty());
    // The row for no object does exist in the model, which shows that the empty list above comes
    // from the proxy hiding it.
    ASSERT_TRUE(manager->userModel()->hasNoneRow());
    std::vector<String> shown;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& box) {
        shown.push_back(boxText(box));
        return int(wxID_YES);
    });
    dialog->onEdit();
    dialog->onDelete();
    EXPECT_TRUE(shown.empty()) << "nothing selected: nothing asked";

    addFunction("Fx");
    addUserLogMap("Logged");
    // The objects were added after the session was set, so the proxy is refreshed before its rows
    // are read.
    dialog->proxy().refresh();
    EXPECT_EQ(listed(), (std::vector<String>{String("Fx"), String("Logged")}));
    dialog->setSession(nullptr);
    EXPECT_TRUE(listed().empty());
}

TEST_F(ManageUserObjectsTest, DeleteAsksThenRemovesEverySelectedObject)
{
    addFunction("A");
    addUserLogMap("B");
    addFunction("C");
    dialog->setSession(session.get());
    std::vector<String> shown;
    // Captured by reference, so the same hook can answer No first and Yes later.
    int answer = wxID_NO;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& box) {
        shown.push_back(boxText(box));
        return answer;
    });
    // Rows 2 and 0 are C and A, given out of order and with B between them. Removing one shifts
    // the rows after it, and B must still be the one that stays.
    selectRows({2, 0});
    dialog->onDelete();
    // One question covers the whole selection, not one for each object.
    EXPECT_EQ(shown, std::vector<String>{String("Are you sure you want to delete the selected "
                                                "object(s)? This canot be undone.")});
    EXPECT_EQ(userNames().size(), 3u) << "No removes nothing";
    answer = wxID_YES;
    selectRows({2, 0});
    dialog->onDelete();
    EXPECT_EQ(userNames(), std::vector<String>{String("B")});
    dialog->proxy().refresh();
    EXPECT_EQ(listed(), std::vector<String>{String("B")});
}

TEST_F(ManageUserObjectsTest, RenamesInPlaceAndKeepsARefusedName)
{
    korr::FxObject* first = addFunction("One");
    addFunction("Two");
    UserLogMap* logMap = addUserLogMap("Three");
    dialog->setSession(session.get());
    std::vector<String> shown;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& box) {
        shown.push_back(boxText(box));
        return int(wxID_OK);
    });
    struct Case
    {
        vellora::MetaObject* object;
        const char* typed;
        const char* kept;
        const char* error;
    };
    // The cases run in sequence, each starting from the name the last one left. One becomes Uno,
    // and the two refused names leave Uno in place. The last case shows that the ban on an empty
    // name holds for function objects but not for log maps.
    const Case cases[] = {
        {first, "Uno", "Uno", nullptr},
        {first, "Two", "Uno", "A function object with the name 'Two' already exists."},
        {first, "", "Uno", "You must give the object a name."},
        {logMap, "", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        shown.clear();
        dialog->setObjectName(c.object, String(c.typed));
        EXPECT_EQ(c.object->name(), String(c.kept));
        // A null error means the rename must go through without a box.
        if (c.error)
            EXPECT_EQ(shown, std::vector<String>{String(c.error)});
        else
            EXPECT_TRUE(shown.empty());
    }
    // The "User" list, and every view of it, shows the new name.
    EXPECT_EQ(manager->userModel()->indexOfName(String("Uno")), 0);

    // The in-place editor commits through the rename.
    const korr::ModelIndex index = dialog->proxy().index(0, 0);
    // Called directly, as the list would call it for a cell edit, so no mouse or key events are
    // needed.
    wxWindow* editor = dialog->createEditor(dialog->list(), dialog->proxy(), index, {}, nullptr);
    auto* edit = dynamic_cast<gw::TextEdit*>(editor);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), String("Uno"));
    // With everything selected the written text replaces the old name instead of being added to
    // it. The object is renamed once the edit is committed.
    edit->SelectAll();
    edit->WriteText("Eins");
    edit->commit();
    EXPECT_EQ(first->name(), String("Eins"));
    editor->Destroy();
}

TEST_F(ManageUserObjectsTest, EditOpensTheObjectsEditorOnce)
{
    korr::FxObject* function = addFunction("Scripted");
    UserLogMap* logMap = addUserLogMap("Mapped");
    dialog->setSession(session.get());
    // Rows follow the order in which the objects were added: 0 is the function, 1 the log map.
    selectRows({1});
    dialog->onEdit();
    UserLogMapDialog* editor = UserLogMapDialog::findForLogMap(logMap);
    ASSERT_NE(editor, nullptr);
    dialog->onEdit();
    EXPECT_EQ(UserLogMapDialog::findForLogMap(logMap), editor);
    // Finding the same dialog again would not rule out a second one, so the open windows are
    // counted too, leaving out those waiting to be deleted.
    int editors = 0;
    for (wxWindow* window : wxTopLevelWindows)
        editors += dynamic_cast<UserLogMapDialog*>(window) && !wxPendingDelete.Member(window);
    EXPECT_EQ(editors, 1);

    selectRows({0});
    dialog->onEdit();
    // Script editors are found by the scriptable of the function object, not by the object itself.
    txcore::IScriptable* script = korr::functionObjectScript(*function);
    txcore::ScriptEditorFrame* frame = txcore::ScriptEditorFrame::find(script);
    ASSERT_NE(frame, nullptr);
    // The second request finds the open frame again, as with the log map dialog.
    dialog->onEdit();
    EXPECT_EQ(txcore::ScriptEditorFrame::find(script), frame);
}

} // namespace
