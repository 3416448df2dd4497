// The automapping view over a session's log map and its handler: the shown
// texts, the sections the appearance flags hide, the settings the edits and
// the toggle hand to the handler, opening through the view openers, and
// pictures of a live run in both themes at 100 % and 150 %.
#include "app/tools/LogMapControlView.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/LogMapHandler.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/UserLogMap.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/views/ViewRegistry.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/ToggleButton.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace korr::log_map_control_view_test {

namespace gw = korr::gui::wx;

// These texts come from static functions, so neither a session nor a window is needed.
TEST(LogMapControlViewTexts, ShownValues)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Small errors keep their sign even when they round to zero, so 0.0004 reads "+0.000" and
    // stays distinct from an exact zero, "0.0". The number of decimals varies with the value:
    // 12.3456 is cut to one, 1234.56789 keeps three.
    for (const Case c :
         {Case{0.0004, "+0.000"}, Case{-0.0004, "-0.000"}, Case{0.0, "0.0"}, Case{12.3456, "12.3"},
          Case{-0.012345, "-0.0123"}, Case{1234.56789, "1234.568"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LogMapControlView::targetErrorText(c.value).utf8_string(), c.text);
    }
    // The gathered weight is shown as a share of the required one, capped at 100 and cut down
    // rather than rounded: 37.9 of 100 gives 37. A required weight of zero gives 0 % instead of a
    // division by zero.
    EXPECT_EQ(LogMapControlView::capturingText(250, 100).utf8_string(), "100 %");
    EXPECT_EQ(LogMapControlView::capturingText(37.9, 100).utf8_string(), "37 %");
    EXPECT_EQ(LogMapControlView::capturingText(50, 0).utf8_string(), "0 %");
    EXPECT_EQ(LogMapControlView::mapAdjustmentText(4.99999, 12.3456).utf8_string(),
              "5 (12.3% raw)");
}

// A session with a 4 by 3 base map, two parameters as its axis inputs and a log map that records a
// third. The view and the session's handler for that log map are tested together: edits go in
// through the view's controls, and their effect is read from the handler.
class LogMapControlViewTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        sessiontest::SessionTest::SetUp();
        base = addMap("fuel", sessiontest::kCalStart + 0x20, 4, 3);
        logged = vdf->createParameter();
        logged->setName(String("lambda"));
        logged->setDataType(11);
        logged->setAddress(sessiontest::kCalStart + 0x80, 1);
        for (int axis = 0; axis < 2; ++axis) {
            vellora::Parameter* input = vdf->createParameter();
            input->setName(String(axis == 0 ? "rpm" : "load"));
            input->setDataType(11);
            input->setAddress(sessiontest::kCalStart + 0x81 + std::uint32_t(axis), 1);
            // Ties the axis to the parameter that drives it by that parameter's index, the first
            // axis to "rpm" and the second to "load".
            base->axisObject(axis).setChannelIndex(input->vdfIndex());
        }
        logMap = vdf->createLogMap();
        logMap->setName(String("lambda log"));
        logMap->setBaseMap(base);
        logMap->setLoggedParameter(logged);
        session = makeSession();
        // Every site starts at raw 100. The index takes the column first and then the row, and its
        // third entry is not used, as count says.
        for (std::uint32_t x = 0; x < 4; ++x)
            for (std::uint32_t y = 0; y < 3; ++y) {
                vellora::SiteIndex sites;
                sites.count = 2;
                sites.index = {x, y, 0};
                base->writeRaw(vellora::Var::ofUInt32(100), sites, 2, ecu);
            }
        // Registered before any test asks for the view by name: the registry test depends on it.
        registerLogMapControlView();
        window = new wxFrame(nullptr, wxID_ANY, "automapping", wxPoint(0, 0), wxSize(360, 460));
        window->Show();
        view = new LogMapControlView(window);
        view->setViewObject(session.get(), logMap);
        view->SetSize(window->GetClientSize());
    }
    void TearDown() override
    {
        // The view is a child of the frame and is deleted with it, while the session and the
        // handler it shows still exist.
        delete window;
        korr::testing::pumpEvents();
        sessiontest::SessionTest::TearDown();
    }
    // SetValue sends a text event, which ChangeValue would not, so the view reacts as it does to
    // typing.
    void type(wxTextCtrl* edit, const char* text) { edit->SetValue(wxString(text)); }

    gw::ProgramGraphicsScope graphics;
    vellora::Map* base = nullptr;
    vellora::Parameter* logged = nullptr;
    vellora::LogMap* logMap = nullptr;
    wxFrame* window = nullptr;
    LogMapControlView* view = nullptr;
};

TEST_F(LogMapControlViewTest, ShowsTheHandlerOfItsLogMap)
{
    LogMapHandler* handler = view->handler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(view->logMap(), logMap);
    EXPECT_EQ(view->viewObject(), logMap);
    // No setting has been touched yet, so these are the handler's starting values as the view
    // displays them.
    EXPECT_EQ(view->targetAccuracyEdit()->GetValue(), "0.1");
    EXPECT_EQ(view->weightBeforeChangeEdit()->GetValue(), "100");
    EXPECT_EQ(view->maxPercentPositiveEdit()->GetValue(), "50");
    EXPECT_EQ(view->methodChoice()->GetStringSelection(), "Percentage");
    EXPECT_EQ(view->toggleButton()->GetLabel(), "Start Auto Mapping");
}

TEST_F(LogMapControlViewTest, ARemovedUserLogMapLeavesTheViewWithoutObject)
{
    ModelManager* manager = session->modelManager();
    ASSERT_NE(manager, nullptr);
    // No model has this name yet, so one is created, together with a user log map behind it.
    IMetaObjectModel* model = manager->findOrCreateModel(String("LogMap 1"), typeid(UserLogMap));
    ASSERT_NE(model, nullptr);
    // The view is given the model this time, not the object, and finds the log map through it.
    view->setViewModel(session.get(), model);
    ASSERT_NE(view->logMap(), nullptr);
    manager->removeUserModel(model);
    // The log map is deleted with its model: the view keeps no pointer to it.
    EXPECT_EQ(view->logMap(), nullptr);
    EXPECT_EQ(view->viewObject(), nullptr);
    EXPECT_EQ(view->handler(), nullptr);
    EXPECT_EQ(view->objectModel(), nullptr);
}

// The log map by name first, then the handler's settings, then the
// properties of every view; "object" once.
TEST_F(LogMapControlViewTest, PropertiesStartWithTheLogMapThenTheHandlersSettings)
{
    RCPtr<PropertyModel> model(new PropertyModel);
    view->defineProperties(*model);
    std::vector<std::string> keys;
    for (int row = 0; row < model->rowCount(); ++row)
        if (Property* p = model->propertyAt(model->index(row, 0)))
            keys.push_back(p->id().toStdString());
    const std::vector<std::string> leading = {"object",
                                              "enable_automapping",
                                              "target_accuracy",
                                              "weight_before_change",
                                              "mod_method",
                                              "mod_multiplier",
                                              "mod_offset",
                                              "max_value_change_positive",
                                              "max_value_change_negative",
                                              "max_percent_change_positive",
                                              "max_percent_change_negative"};
    // The size is checked first because the comparison below steps that many entries into the
    // list, which would run past the end of a shorter one. Only the beginning is compared, so
    // properties that follow can change freely.
    ASSERT_GE(keys.size(), leading.size());
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + leading.size()), leading);
    // The object is a property of the leading group and must not turn up a second time among those
    // common to every view.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "object"), 1);
    Property* object = model->propertyAt(model->index(0, 0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->valueText(), String("lambda log"));
}

TEST_F(LogMapControlViewTest, EditsReachTheHandlerOnlyWhenTheyParse)
{
    LogMapHandler* handler = view->handler();
    ASSERT_NE(handler, nullptr);
    type(view->weightBeforeChangeEdit(), "40");
    EXPECT_EQ(handler->weightBeforeChange(), 40);
    type(view->weightBeforeChangeEdit(), "forty");
    EXPECT_EQ(handler->weightBeforeChange(), 40) << "text that is no number changes nothing";
    // A negative offset is taken as typed, sign included, whereas the negative limit below is
    // entered as a plain positive number.
    type(view->offsetEdit(), "-1.5");
    type(view->maxAbsoluteNegativeEdit(), "3");
    EXPECT_EQ(handler->modOffset(), -1.5);
    EXPECT_EQ(handler->maxValueChangeNegative(), 3);
    // Setting the selection from code sends no event in wxWidgets, so the choice event is built
    // and processed by hand. Without it the handler would keep the percentage method.
    view->methodChoice()->SetSelection(1);
    wxCommandEvent choice(wxEVT_CHOICE, view->methodChoice()->GetId());
    choice.SetEventObject(view->methodChoice());
    view->methodChoice()->GetEventHandler()->ProcessEvent(choice);
    EXPECT_EQ(handler->modMethod(), LogMapModMethod::Additive);

    // Here the log map has a base map, so the handler follows the button both ways. The test after
    // this one covers the case without one.
    view->setAutomapping(true);
    EXPECT_TRUE(handler->isAutomappingEnabled());
    EXPECT_EQ(view->toggleButton()->GetLabel(), "Stop Auto Mapping");
    view->setAutomapping(false);
    EXPECT_FALSE(handler->isAutomappingEnabled());
}

TEST_F(LogMapControlViewTest, WithoutABaseMapOnlyTheButtonChanges)
{
    vellora::LogMap* bare = vdf->createLogMap();
    bare->setName(String("bare"));
    // An index of -1 stands for no base map.
    bare->setBaseMapIndex(-1);
    view->setViewObject(session.get(), bare);
    LogMapHandler* handler = view->handler();
    ASSERT_NE(handler, nullptr);
    view->setAutomapping(true);
    // The button takes the pressed state and the new label although the handler, with no map to
    // change, stays off. The button alone therefore does not tell whether automapping runs.
    EXPECT_TRUE(view->automappingPressed());
    EXPECT_EQ(view->toggleButton()->GetLabel(), "Stop Auto Mapping");
    EXPECT_FALSE(handler->isAutomappingEnabled());
}

TEST_F(LogMapControlViewTest, AdvancedControlsOffHidesEverySettingSection)
{
    EXPECT_TRUE(view->targetingShown());
    view->setShowTargetControls(false);
    EXPECT_FALSE(view->targetingShown());
    EXPECT_TRUE(view->modificationsShown());
    // The targeting section is switched back on first, so that its disappearance below can only
    // come from the advanced flag.
    view->setShowTargetControls(true);
    view->setShowAdvancedControls(false);
    EXPECT_FALSE(view->targetingShown());
    EXPECT_FALSE(view->modificationsShown());
    EXPECT_FALSE(view->limitsShown());
    // IsShownOnScreen also takes the parents into account, so this holds whether the edit itself
    // or the section around it is hidden.
    EXPECT_FALSE(view->targetAccuracyEdit()->IsShownOnScreen());
    EXPECT_TRUE(view->toggleButton()->IsShownOnScreen());
}

TEST_F(LogMapControlViewTest, RefreshShowsTheLastSampleOnlyAfterAnUpdate)
{
    LogMapHandler* handler = view->handler();
    ASSERT_NE(handler, nullptr);
    // A refresh with no news leaves the view clean. Only updated() marks it dirty, and the labels
    // are read after the next refresh.
    view->refreshValues();
    EXPECT_FALSE(view->isDirty());
    handler->updated();
    EXPECT_TRUE(view->isDirty());
    view->refreshValues();
    // No sample has been fed, so the capture stands at zero and the error shows as an exact zero,
    // without a sign.
    EXPECT_EQ(view->capturingLabel()->GetLabel(), "0 %");
    EXPECT_EQ(view->targetErrorLabel()->GetLabel(), "0.0");
}

TEST_F(LogMapControlViewTest, OpensThroughTheViewRegistry)
{
    // The registry finds the view by its class name as text, so renaming the class or its
    // registration breaks this lookup.
    wxWindow* made = ViewRegistry::instance().makeView(String("LogMapControlView"), window);
    ASSERT_NE(dynamic_cast<LogMapControlView*>(made), nullptr);
    made->Destroy();
}

// A live run: the operating point on a site of the base map, half of the
// weight gathered, and the error and change the handler proposes.
TEST_F(LogMapControlViewTest, PicturesOfALiveRun)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // Every shot creates its own frame. The fixture's view goes with this one, and window is
    // cleared so that TearDown does not delete it a second time.
    delete window;
    window = nullptr;
    korr::testing::runPendingCalls(2);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    // One clock for every run: the handler is the session's, kept between
    // the runs.
    std::int64_t now = 0;
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        gw::ProgramGraphicsScope shotGraphics;
        // The frame's size is scaled by hand, so that the view has the same room at each scale:
        // 370 by 520 becomes 555 by 780 at 150 %.
        window = new wxFrame(nullptr, wxID_ANY, "automapping", wxPoint(0, 0),
                             wxSize(370 * shot.scale / 100, 520 * shot.scale / 100));
        window->Show();
        view = new LogMapControlView(window);
        view->setViewObject(session.get(), logMap);
        view->SetSize(window->GetClientSize());
        LogMapHandler* handler = view->handler();
        ASSERT_NE(handler, nullptr);
        // The settings go in through the edits, so the picture and the handler agree. The two
        // checks below stop the shot if the events did not arrive.
        type(view->weightBeforeChangeEdit(), "10");
        view->methodChoice()->SetSelection(1);
        type(view->offsetEdit(), "0");
        ASSERT_EQ(handler->weightBeforeChange(), 10);
        ASSERT_EQ(handler->modMethod(), LogMapModMethod::Additive);
        // Automapping runs only in the dark shots, so the pictures cover both labels of the
        // button.
        view->setAutomapping(shot.theme == 1);
        // The handler's own clock is replaced, so the time between samples is fixed and does not
        // depend on how fast the test runs.
        handler->setClock([&now](std::uint64_t) { return now; });
        const std::uint8_t x = 11, y = 10;
        // Both inputs are fed before the first logged sample, so that each sample already has an
        // operating point to be counted at.
        handler->feed(LogMapHandler::Feed::x, &x, 1, 0);
        handler->feed(LogMapHandler::Feed::y, &y, 1, 0);
        // The cells live in the session's calibration: each run starts
        // from no weight, later than the last.
        handler->resetCapture();
        for (int i = 0; i < 5; ++i) {
            // The first sample of a run comes 1000 after the last one of the run before, the
            // others 100 apart. Together the five gather half of the required weight of 10, which
            // is the 50 % checked below.
            now += i == 0 ? 1000 : 100;
            const std::uint8_t lambda = 3;
            handler->feed(LogMapHandler::Feed::log, &lambda, 1, 0);
        }
        // Feeding only changes the handler: the labels take the new values with this call.
        view->refreshValues();
        EXPECT_EQ(view->capturingLabel()->GetLabel(), "50 %");
        korr::testing::runPendingCalls(2);
        // Yielding a few times lets queued layout and paint events finish before the view is drawn
        // into the bitmap.
        for (int i = 0; i < 3; ++i)
            wxTheApp->Yield(true);
        view->Refresh();
        view->Update();
        wxBitmap bitmap;
        gw::renderWindowToBitmap(view, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(std::string("log-map-control-") + shot.name + ".png")
                .string(),
            wxBITMAP_TYPE_PNG));
        // The frame goes while the shot's theme, scale and graphics are still in force, since
        // those are undone at the end of the loop body.
        delete window;
        window = nullptr;
        korr::testing::runPendingCalls(2);
    }
}

} // namespace korr::log_map_control_view_test
