// The editors of the compare panel's object lists over a real session: the
// destination's lists edit a single value in place and a map or table
// through the button that opens its grid; the source's lists edit nothing.
#include "app/file_operations/CompareListModels.h"

#include "app/file_operations/ComparePanel.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MapOrTableEditor.h"
#include "app/session/testsupport/SessionFixture.h"
#include "core/foundation/base/Exception.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace txcore {
namespace compare_object_list_editors_test {

// Adds a map, an option and a shown compare panel to the session fixture. The tests ask a list
// model for its editor directly, without a grid around it.
class CompareObjectListEditorsTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since the definition that the map and the option are added to is
        // its work. The session is made after both objects are in place.
        sessiontest::SessionTest::SetUp();
        map = addMap("boost", sessiontest::kCalStart + 0x20, 4, 3);
        option = vdf->createOption();
        option->setName(korr::String("idle"));
        option->setDataType(11);
        option->setAddress(sessiontest::kCalStart + 0x70, 1);
        session = makeSession();
        window = new wxFrame(nullptr, wxID_ANY, "lists", wxDefaultPosition, wxSize(900, 600));
        panel = new ComparePanel(window);
        panel->setSession(session.get());
        window->Show();
        korr::registerGridPanels();
    }
    void TearDown() override
    {
        // Deleting the frame deletes the panel, its child, while the session the panel points to
        // still exists. The events left over are then run before the base takes its part down.
        delete window;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    // Makes the object the list's sole entry and asks for the editor of row 0, by default in the
    // value column. The items are changed behind the model's back, so emitReset() has to tell its
    // observers. A null result means that the cell is not edited; otherwise the caller destroys
    // the window.
    wxWindow* edit(EcuObjectListModel& list, vellora::MetaObject* object, int column = 1)
    {
        list.items().clear();
        list.items().push_back(object);
        list.emitReset();
        return list.createEditor(window, list, korr::ModelIndex(0, column), {}, nullptr);
    }

    // As a member it is set up before SetUp() and outlives TearDown(), so the windows live
    // entirely inside it.
    korr::gui::wx::ProgramGraphicsScope graphics;
    vellora::Map* map = nullptr;
    vellora::Option* option = nullptr;
    wxFrame* window = nullptr;
    ComparePanel* panel = nullptr;
};

TEST_F(CompareObjectListEditorsTest, TheDestinationsListsEditTheirValues)
{
    for (EcuObjectListModel* list : {&panel->added(), &panel->ignoredDestination()}) {
        SCOPED_TRACE(list == &panel->added() ? "added" : "ignored in destination");
        auto* button = dynamic_cast<korr::MapOrTableEditorButton*>(edit(*list, map));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->object(), map);
        EXPECT_EQ(button->session(), session.get());
        korr::MapOrTableEditorDialog* dialog = button->openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->object(), map);
        button->Destroy();

        wxWindow* editor = edit(*list, option);
        EXPECT_NE(editor, nullptr);
        // The cast also gives null for a null editor, so the check above is needed to tell an
        // in-place editor from none.
        EXPECT_EQ(dynamic_cast<korr::MapOrTableEditorButton*>(editor), nullptr);
        if (editor)
            editor->Destroy();
        // The list still holds the option from the last edit(). Flags and createEditor() have to
        // agree: the value column is editable, and the name column gives neither flag nor editor.
        EXPECT_TRUE(list->flags(korr::ModelIndex(0, 1)).test(korr::ModelFlag::Editable));
        EXPECT_FALSE(list->flags(korr::ModelIndex(0, 0)).test(korr::ModelFlag::Editable));
        EXPECT_EQ(edit(*list, option, 0), nullptr);
    }
    korr::testing::pumpEvents();
}

TEST_F(CompareObjectListEditorsTest, TheSourcesListsEditNothing)
{
    // No editor comes into being here, so there is nothing to destroy.
    for (EcuObjectListModel* list : {&panel->removed(), &panel->ignoredSource()}) {
        EXPECT_EQ(edit(*list, map), nullptr);
        EXPECT_EQ(edit(*list, option), nullptr);
        EXPECT_FALSE(list->flags(korr::ModelIndex(0, 1)).test(korr::ModelFlag::Editable));
    }
}

TEST_F(CompareObjectListEditorsTest, AMapWithoutASessionIsRefused)
{
    panel->setSession(nullptr);
    try {
        edit(panel->added(), map);
        // Reached when edit() returns normally, which would mean that a map's button was made with
        // no session to open its grid on.
        ADD_FAILURE() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message().toStdString(), "No session set");
    }
}

} // namespace compare_object_list_editors_test
} // namespace txcore
