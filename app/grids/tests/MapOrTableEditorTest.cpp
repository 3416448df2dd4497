// The map/table editor of the value editor factory over a real session: the
// factory's button for a whole map or table (none without the editors'
// registration or a session), one dialog per button however often it is
// clicked, its grid panel over the session's model, its size, the frame's
// commands reaching it through its keys, and the object types it refuses.
#include "app/grids/MapOrTableEditor.h"

#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid2.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/value_editors/ComTypeEditor.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/base/Exception.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <wx/image.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace map_or_table_editor_test {

// A view host that holds a few of the frame's commands.
class CommandHost : public txcore::testing::FakeHost
{
public:
    // Looks a command up by its exact help id. An id missing from the map gives null, so a test
    // makes a command unknown to the frame by not adding it.
    gw::Action* commandByHelpId(std::string_view id) override
    {
        const auto found = commands.find(std::string(id));
        return found == commands.end() ? nullptr : found->second;
    }
    // Raw pointers to actions that the tests own; the host neither creates nor frees them.
    std::map<std::string, gw::Action*> commands;
};

// Each test gets a session over one map, one table and one option, with a frame whose services
// lead to the host and through it to that session. The editors are made as children of the frame,
// so they are freed with it.
class MapOrTableEditorTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        sessiontest::SessionTest::SetUp();
        // The objects lie apart in the calibration: the map's 4 x 3 = 12 cells have 0x40 bytes
        // before the table begins, and the table's 4 cells have 0x10 before the option.
        map = addMap("boost", sessiontest::kCalStart + 0x20, 4, 3);
        table = addTable("trim table", sessiontest::kCalStart + 0x60, 4);
        option = vdf->createOption();
        option->setName(String("idle"));
        option->setDataType(11);
        option->setAddress(sessiontest::kCalStart + 0x70, 1);
        session = makeSession();
        // The host keeps a plain pointer to a session that the fixture owns, so it is set only
        // once the session exists. A test can null it to act as a program with no session.
        host.currentSession = session.get();
        txcore::ViewServices services;
        services.host = &host;
        frame = new txcore::testing::ServicesFrame(services, "editors", wxPoint(0, 0),
                                                   wxSize(480, 200));
        frame->Show();
        registerGridPanels();
    }
    void TearDown() override
    {
        // The frame goes first and takes the buttons, panels and dialogs with it, because they
        // point into the session that the base fixture's TearDown clears up. Pumping in between
        // lets windows that are only queued for deletion go while the session is still there.
        delete frame;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    // Asks the factory for an editor with the frame as parent, which is how the factory finds the
    // host's current session. The default site index stands for the whole object; the window
    // returned belongs to the frame.
    wxWindow* edit(vellora::ComType* object, const vellora::SiteIndex& sites = {})
    {
        return CreateComTypeEditor(object, frame, sites, nullptr, 0, String(), 0);
    }

    // Declared before the fixture's other members, so it is destroyed after them.
    gw::ProgramGraphicsScope graphics;
    CommandHost host;
    vellora::Map* map = nullptr;
    vellora::Table* table = nullptr;
    vellora::Option* option = nullptr;
    txcore::testing::ServicesFrame* frame = nullptr;
};

TEST_F(MapOrTableEditorTest, TheFactoryGivesAWholeMapOrTableTheButton)
{
    // The cast is the real check: the factory returns a plain window, and other kinds of editor
    // may be returned for the same call with other arguments.
    auto* mapButton = dynamic_cast<MapOrTableEditorButton*>(edit(map));
    ASSERT_NE(mapButton, nullptr);
    EXPECT_EQ(mapButton->object(), map);
    EXPECT_EQ(mapButton->session(), session.get());
    EXPECT_EQ(String(mapButton->GetLabel()), String("Edit"));
    EXPECT_NE(dynamic_cast<MapOrTableEditorButton*>(edit(table)), nullptr);

    vellora::SiteIndex cell;
    // Two coordinates name a single cell of the map, whereas the empty index that edit() passes by
    // default names all of it.
    cell.count = 2;
    EXPECT_EQ(dynamic_cast<MapOrTableEditorButton*>(edit(map, cell)), nullptr)
        << "one element of a map is edited in place";
    EXPECT_EQ(dynamic_cast<MapOrTableEditorButton*>(edit(option)), nullptr);

    host.currentSession = nullptr;
    EXPECT_EQ(edit(map), nullptr) << "no session, no button";
    // Put back before the next check, which must get null because of the missing maker and not
    // because of the missing session.
    host.currentSession = session.get();

    // The maker is not tied to this fixture, so an empty one would stay in force for later tests.
    // The check after it is an EXPECT, which goes on after a failure, so the registration below
    // still runs.
    installMapOrTableEditorMaker({});
    EXPECT_EQ(edit(map), nullptr) << "without the editors' maker a map gets no editor";
    registerMapOrTableEditors();
    EXPECT_NE(edit(map), nullptr);
}

TEST_F(MapOrTableEditorTest, OneDialogPerButtonWithTheObjectsGrid)
{
    // Built directly instead of through the factory, so that the test can call openDialog() and
    // dialog() without a cast.
    auto* button = new MapOrTableEditorButton(frame, map, session.get());
    MapOrTableEditorDialog* first = button->openDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(String(first->GetTitle()), String("boost"));
    EXPECT_TRUE(first->GetWindowStyle() & wxRESIZE_BORDER);
    auto* panel = dynamic_cast<MapGridPanel*>(first->gridPanel());
    ASSERT_NE(panel, nullptr);
    // Comparing pointers shows that the panel takes the session's own model for the map and does
    // not make a second one.
    EXPECT_EQ(panel->objectModel(), session->metaObjectModel(map));

    // A click through the button's own event shows the same dialog.
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    // The event is built by hand and processed at once, so the handler has finished when the next
    // line asks for the dialog.
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(button->dialog(), first) << "Edit twice: one dialog";

    // Closing hides it; the button opens it again.
    first->Close();
    korr::testing::pumpEvents();
    // From here the test asks the button for its dialog and no longer uses the pointer from before
    // the close.
    EXPECT_EQ(button->openDialog(), button->dialog());
    EXPECT_TRUE(button->dialog()->IsShown());

    // The weak reference turns null by itself when the dialog is destroyed, so it can be tested
    // after the button, and with it button->dialog(), is gone.
    wxWeakRef<MapOrTableEditorDialog> open(button->dialog());
    button->Destroy();
    // Destroy() on a top-level window only queues it; the dialog is really deleted when events are
    // processed.
    korr::testing::pumpEvents();
    EXPECT_FALSE(open) << "the button takes its open dialog with it";

    auto* tableButton = new MapOrTableEditorButton(frame, table, session.get());
    EXPECT_NE(dynamic_cast<TableGridPanel*>(tableButton->openDialog()->gridPanel()), nullptr);
}

TEST_F(MapOrTableEditorTest, TheDialogIsThePanelsBestSizeAndAMargin)
{
    // The best size of a panel of the same map that has not been sized yet.
    auto* alone = new MapGridPanel(frame);
    // The panel is prepared as the dialog's own one is, without a toolbar and with the same map,
    // so that the two best sizes can be compared.
    alone->setToolbarVisible(false);
    alone->setViewObject(session.get(), map);
    // Laid out at once, so that the best size below is worked out from this map's cells and not
    // from a layout still to come.
    alone->grid()->layoutNow();
    alone->updateBestSize();
    const wxSize best = alone->GetBestSize();
    auto* dialog = new MapOrTableEditorDialog(frame, map, session.get());
    // The margin is 30 pixels at 100 % and grows with the display: 150 * 30 / 100 = 45 at 150 %.
    // It is the total added to each dimension, not the margin per side.
    const int extra = gw::dpiPercent(dialog) * 30 / 100;
    EXPECT_EQ(dialog->GetClientSize(), wxSize(best.x + extra, best.y + extra));
    // Without this, two empty panels would also pass the comparison above, with the margin as the
    // whole size.
    EXPECT_GT(best.x, 0);
    EXPECT_FALSE(dialog->gridPanel()->toolbarVisible()) << "the dialog shows the grid alone";
    dialog->Destroy();
}

TEST_F(MapOrTableEditorTest, AnObjectThatIsNeitherMapNorTableIsRefused)
{
    try {
        // The refusal comes from the constructor, so the dialog never exists and nothing has to be
        // destroyed. If it does not throw, FAIL() records the failure and returns from the test.
        MapOrTableEditorDialog dialog(frame, option, session.get());
        FAIL() << "an option has no grid";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), String("Invalid Object Type"));
    }
}

TEST_F(MapOrTableEditorTest, TheFramesCommandsReachTheDialogByTheirKeys)
{
    gw::Action undo;
    // The part of the text after the tab is the shortcut, as in a menu label.
    undo.set(frame, String("&Undo\tCtrl+Z"), String(), gw::Icon());
    gw::Action interpolate;
    interpolate.set(frame, String("&Interpolate\tI"), String(), gw::Icon());
    gw::Action unrelated;
    unrelated.set(frame, String("E&xit\tAlt+F4"), String(), gw::Icon());
    host.commands["actions/undo"] = &undo;
    host.commands["actions/context/interpolate"] = &interpolate;
    // Known to the host but not among the dialog's commands. It shows that being available in the
    // frame is not enough to get a proxy, so three entries here give two proxies below.
    host.commands["actions/exit"] = &unrelated;
    int undone = 0;
    int interpolated = 0;
    undo.triggered.connect([&](bool, gw::ActionEventArgs&) { ++undone; });
    interpolate.triggered.connect([&](bool, gw::ActionEventArgs&) { ++interpolated; });

    auto* button = new MapOrTableEditorButton(frame, map, session.get());
    MapOrTableEditorDialog* dialog = button->openDialog();
    ASSERT_EQ(dialog->proxies().size(), 2u)
        << "only the commands of the list, when the table has them";

    // A key of the dialog's table comes as a menu command of the command's id.
    wxCommandEvent key(wxEVT_MENU, interpolate.id());
    // Handing the event straight to the dialog leaves out the keyboard and the focus, which a test
    // run cannot rely on.
    dialog->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(interpolated, 1);
    // The same event is sent again and only the enabled state has changed, so the count staying at
    // 1 is due to that state.
    interpolate.setEnabled(false);
    dialog->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(interpolated, 1) << "a disabled command does not run";
    wxCommandEvent undoKey(wxEVT_MENU, undo.id());
    dialog->GetEventHandler()->ProcessEvent(undoKey);
    EXPECT_EQ(undone, 1);

    // Paste is looked up in the list itself, because this host has no paste command from which a
    // proxy could be made.
    const std::span<const txcore::CommandId> ids = mapOrTableEditorCommandIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), txcore::cmd::editPaste), ids.end());
}

// The button and its dialog as the user sees them, light and dark, at 100 %
// and 150 %.
TEST_F(MapOrTableEditorTest, PicturesOfTheButtonAndItsDialog)
{
    // Image handlers are global to the process, and another test may have added this one already.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot :
         {Shot{"map-table-editor-light-100", 0, 100}, Shot{"map-table-editor-dark-100", 1, 100},
          Shot{"map-table-editor-light-150", 0, 150}, Shot{"map-table-editor-dark-150", 1, 150}}) {
        // Names the picture in the message of any check that fails inside the loop.
        SCOPED_TRACE(shot.name);
        // Theme and scale are in force before a window is made and end after the windows are
        // deleted at the bottom of the loop, so each picture is built and drawn under one setting.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        // The size follows the scale: 160 x 60 at 100 % and 240 x 90 at 150 %.
        auto* holder = new wxFrame(frame, wxID_ANY, "button", wxPoint(0, 0),
                                   wxSize(160 * shot.scale / 100, 60 * shot.scale / 100));
        auto* button = new MapOrTableEditorButton(holder, map, session.get());
        holder->Show();
        // Done after Show(), since a frame stretches its only child over its client area when it
        // is sized.
        button->SetSize(button->GetBestSize());
        MapOrTableEditorDialog* dialog = button->openDialog();
        korr::testing::settle();
        for (const auto& [window, suffix] :
             {std::pair<wxWindow*, const char*>{holder, "-button"}, {dialog, "-dialog"}}) {
            wxBitmap bitmap;
            gw::renderWindowToBitmap(window, bitmap, 24);
            // A failure leaves the test here without reaching the delete below; the holder is a
            // child of the fixture's frame and goes with it in TearDown.
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(std::string(shot.name) + suffix + ".png").string(),
                wxBITMAP_TYPE_PNG));
        }
        // The holder takes the button with it, and the button its dialog. Pumping finishes the
        // queued deletion before the next pass changes theme and scale.
        delete holder;
        korr::testing::pumpEvents();
    }
}

} // namespace map_or_table_editor_test
