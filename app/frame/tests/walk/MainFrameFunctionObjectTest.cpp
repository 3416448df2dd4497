// A function object on a real main frame connected through its tool bar to
// the in-process simulator: made through the kind registry in the frame's
// session (which hands it the frame's script engine), it shows the unit's
// map "fuel" doubled. User Objects > Function 1 > Grid opens its grid panel
// on the work page; a value typed there goes through the script's setRaw
// into the map, reaches the unit's memory, and the frame's history undoes it.
#include "app/calmodel/FxObject.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid2.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/scripting/JSPlatform.h"
#include "app/scripting/JsMessageDialog.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/views/IWorkPage.h"
#include "app/workspace/Views.h"
#include "gui/widgets/TextEdit.h"

#include <gtest/gtest.h>

#include <memory>

namespace mainframefxtest {

using korr::String;
using simtest::Bytes;
using walkframe::itemLabelled;
using walkframe::kMap;

// The engine for the whole program, as start-up starts it once.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initJavaScriptPlatform(); }
    void TearDown() override { shutdownJavaScriptPlatform(); }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

// The map "fuel" doubled; an edit writes half of it back.
constexpr const char* kScript = R"(
var m = ecu.map("fuel");
function getAxes() { return m.axes; }
function getRaw(axes) { return m.getRaw(axes) * 2; }
function setRaw(raw, axes) { m.setRaw(raw / 2, axes); }
function realFromRaw(raw, axes) { return raw; }
function rawFromReal(real, axes) { return real; }
)";

class MainFrameFunctionObjectTest : public walkframe::SimulatedFrameTest
{};

TEST_F(MainFrameFunctionObjectTest, AFunctionObjectsEditReachesTheMapItsScriptWrites)
{
    korr::registerCalibrationViews();
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(front->running.load(), nullptr);
    txcore::Session* session = frame->session();
    txcore::takeQueuedScriptErrors();

    // A new function object of the session, as the create dialog makes one.
    std::unique_ptr<vellora::MetaObject> made(korr::createObject(String("FxObject"), *session));
    auto* function = dynamic_cast<korr::FxObject*>(made.get());
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->name(), "Function 1");
    ASSERT_NE(function->scriptState(), nullptr) << "the frame's session gives no script engine";
    function->setScript(String(kScript));
    session->modelManager()->addUserObject(std::move(made));
    ASSERT_EQ(function->axisCount(), 2);
    EXPECT_TRUE(function->isWritable());

    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Walk"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Walk"))));

    // User Objects > Function 1 > Grid.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return itemLabelled(*frame->menus().userObjects, "Function 1") != nullptr;
    });
    wxMenuItem* functionItem = itemLabelled(*frame->menus().userObjects, "Function 1");
    ASSERT_NE(functionItem, nullptr);
    ASSERT_NE(functionItem->GetSubMenu(), nullptr);
    wxMenuItem* gridItem = itemLabelled(*functionItem->GetSubMenu(), "Grid");
    ASSERT_NE(gridItem, nullptr);
    ASSERT_TRUE(gridItem->IsEnabled());
    functionItem->GetSubMenu()->SendEvent(gridItem->GetId());
    korr::testing::pumpEvents();
    auto* panel = dynamic_cast<korr::MapGridPanel*>(
        txcore::Views::findView(txcore::Views::gridClass(function), function, page));
    ASSERT_NE(panel, nullptr) << "no grid panel of the function object on the page";
    korr::IMetaObjectModel* model = panel->objectModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getObject(), function);
    korr::MetaGrid2* grid = panel->grid();
    panel->SetSize(wxSize(420, 200));
    grid->layoutNow();

    // Site (row 1, column 2) is the map's byte 5, 6: the object shows 12.
    ASSERT_EQ(unitBytes(kMap + 5, 1), Bytes{6});
    EXPECT_EQ(model->getScaled(model->makeIndex(1, 2), nullptr).toDouble(), 12.0);

    // A value typed into the grid goes through setRaw into the map.
    // The panel shows the rows upside down: site (1, 2) is the top row's
    // third cell.
    grid->setFollowMode(korr::FollowMode::Off);
    grid->moveCursorToEdge(-1, -1);
    grid->moveCursor(2, 0);
    ASSERT_EQ(grid->selection().count(), 1);
    ASSERT_EQ(grid->selection().at(0), korr::ModelIndex(0, 2));
    wxWindow* window = nullptr;
    ASSERT_TRUE(grid->startEdit("2", &window));
    auto* popup = dynamic_cast<korr::SetValuePopupWindow*>(window);
    ASSERT_NE(popup, nullptr);
    popup->edit()->ChangeValue("20");
    popup->apply();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kMap + 5, 1) == Bytes{10}; },
                                         std::chrono::seconds(30)));
    EXPECT_EQ(model->getScaled(model->makeIndex(1, 2), nullptr).toDouble(), 20.0);
    EXPECT_TRUE(txcore::takeQueuedScriptErrors().empty());

    // The frame's history undoes the map's write.
    ASSERT_TRUE(history.canUndo());
    history.undo();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kMap + 5, 1) == Bytes{6}; },
                                         std::chrono::seconds(30)));
    EXPECT_EQ(model->getScaled(model->makeIndex(1, 2), nullptr).toDouble(), 12.0);
}

} // namespace mainframefxtest

namespace mainframefxtest {

// The function object's script runs with the frame as its script host: its
// trace reaches the frame's status text, its print the script message
// dialog over the frame, and its "app" is the frame's.
TEST_F(MainFrameFunctionObjectTest, AFunctionObjectsScriptTracesIntoTheFrame)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    txcore::takeQueuedScriptErrors();
    std::unique_ptr<vellora::MetaObject> made(korr::createObject(String("FxObject"), *session));
    auto* function = dynamic_cast<korr::FxObject*>(made.get());
    ASSERT_NE(function, nullptr);
    function->setScript(String(std::string(kScript) +
                               "trace('Function sees frozen ' + app.isFreezeChannels);\n"
                               "print('Function printed');\n"));
    session->modelManager()->addUserObject(std::move(made));
    ASSERT_EQ(function->axisCount(), 2) << "the script ran";
    // The trace: a status message (the ECU Status pane lists them).
    const StatusMessage* traced = frame->mediator()->statusMessages().lastMessage();
    ASSERT_NE(traced, nullptr);
    EXPECT_EQ(traced->text.toUtf8(), "Function sees frozen false");
    // print: the script message dialog over the frame.
    txcore::JsMessageDialog* printed = txcore::JsMessageDialog::instance();
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->GetParent(), frame);
    EXPECT_EQ(printed->text().utf8_string(), "\nFunction printed");
    printed->Destroy();
    korr::testing::pumpEvents();
    EXPECT_TRUE(txcore::takeQueuedScriptErrors().empty());
}

} // namespace mainframefxtest
