// Automapping on a real main frame connected to the in-process simulator: a
// log map over the unit's map "fuel" logs the unit's live "LAMBDA". Its
// automapping view, opened on a work page through the view openers, starts
// automapping while the unit runs through a short log of operating points;
// the unit's map changes at the visited site by no more than the log map's
// limit, and the frame's history undoes the change in the unit. Pictures of
// the view in the live run, in both themes at 100 % and 150 %.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/LogMapHandler.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/session/Session.h"
#include "app/simulator/EcuSimulation.h"
#include "app/tools/LogMapControlView.h"
#include "app/views/IWorkPage.h"
#include "app/workspace/Views.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/ToggleButton.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include <chrono>
#include <string>

namespace mainframeautomappingtest {

using korr::String;
using simtest::Bytes;
using walkframe::kLoad;
using walkframe::kMap;
using walkframe::kRpm;
namespace gw = korr::gui::wx;

constexpr std::uint32_t kLambda = 0x6304;

class MainFrameAutomappingTest : public walkframe::SimulatedFrameTest
{
protected:
    void addObjects(vellora::Parameter&, vellora::Parameter&) override
    {
        vellora::Parameter* lambda = simtest::addParameter(*unit, "LAMBDA", kLambda, 1);
        auto* fuel = dynamic_cast<vellora::Map*>(unit->findItem(String("fuel")));
        ASSERT_NE(fuel, nullptr);
        vellora::LogMap* logMap = unit->createLogMap();
        logMap->setName(String("fuel log"));
        logMap->setBaseMap(fuel);
        logMap->setLoggedParameter(lambda);
        logMap->setMaxAbsoluteChange(2.0);
        pokes.emplace_back(kLambda, Bytes{0});
    }

    // Opens the automapping view of the log map on a new work page.
    korr::LogMapControlView* openView(const char* pageName)
    {
        txcore::Session* session = frame->session();
        auto* logMap = dynamic_cast<vellora::LogMap*>(session->vdf()->findItem(String("fuel log")));
        if (!logMap)
            return nullptr;
        txcore::MainDocumentPanel* documents = frame->documentPanel();
        txcore::IWorkPage* page = documents->addWorkPage(String(pageName));
        documents->selectPage(documents->findPage(korr::Variant(String(pageName))));
        String why;
        wxWindow* made = txcore::Views::addLogMapControlView(session, logMap, page, &why);
        return dynamic_cast<korr::LogMapControlView*>(made);
    }

    // The unit's log: the operating point at RPM 20000, LOAD 100 (site x 2,
    // y 1, map byte 5) with a lean reading, held until `done`.
    bool playLog(const std::function<bool()>& done)
    {
        EcuSimulation& sim = *front->running.load();
        simtest::pokeMemory(sim, kRpm, {0x20, 0x4E});
        simtest::pokeMemory(sim, kLoad, {100, 0});
        simtest::pokeMemory(sim, kLambda, {50});
        return korr::testing::pumpUntil(done, std::chrono::seconds(30));
    }
};

TEST_F(MainFrameAutomappingTest, AutomappingChangesTheUnitsMapWithinTheLimitAndUndoRestoresIt)
{
    korr::registerLogMapControlView();
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(front->running.load(), nullptr);
    ASSERT_EQ(unitBytes(kMap + 5, 1), Bytes{6});
    korr::LogMapControlView* view = openView("Automapping");
    ASSERT_NE(view, nullptr);
    korr::LogMapHandler* handler = view->handler();
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(handler->isCapturing());
    handler->setWeightBeforeChange(3.0);
    handler->setModMethod(korr::LogMapModMethod::Additive);
    view->setAutomapping(true);
    ASSERT_TRUE(handler->isAutomappingEnabled());

    // The lean reading asks for +50; the log map allows +2 at most.
    ASSERT_TRUE(playLog([&] { return unitBytes(kMap + 5, 1) == Bytes{8}; }));
    EXPECT_EQ(handler->siteX(), 2);
    EXPECT_EQ(handler->siteY(), 1);
    EXPECT_EQ(unitBytes(kMap, 5), (Bytes{1, 2, 3, 4, 5})) << "only the visited site changed";
    // Held at the limit: it stays there however long the reading lasts.
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_EQ(unitBytes(kMap + 5, 1), Bytes{8});

    view->setAutomapping(false);
    ASSERT_TRUE(history.canUndo());
    history.undo();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kMap + 5, 1) == Bytes{6}; },
                                         std::chrono::seconds(30)));
}

TEST_F(MainFrameAutomappingTest, PicturesOfTheAutomappingViewInALiveRun)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    korr::registerLogMapControlView();
    ASSERT_TRUE(connectByToolBar());
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    int n = 0;
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        korr::LogMapControlView* view = openView(("Automapping " + std::to_string(++n)).c_str());
        ASSERT_NE(view, nullptr);
        korr::LogMapHandler* handler = view->handler();
        ASSERT_NE(handler, nullptr);
        handler->setWeightBeforeChange(20.0);
        view->setAutomapping(true);
        ASSERT_TRUE(playLog([&] { return handler->siteWeight() >= 5.0; }));
        // The live view as the user sees it, in a window of its own sized for
        // it (the test display docks the page's view small): a second view
        // of the same model, so the same handler in the middle of its run.
        wxWeakRef<wxFrame> shotFrame =
            new wxFrame(frame, wxID_ANY, "automapping", wxPoint(0, 0),
                        wxSize(370 * shot.scale / 100, 500 * shot.scale / 100));
        shotFrame->Show();
        auto* shown = new korr::LogMapControlView(shotFrame);
        shown->setViewModel(frame->session(), view->objectModel());
        shown->SetSize(shotFrame->GetClientSize());
        shown->Layout();
        shown->refreshValues();
        EXPECT_NE(shown->capturingLabel()->GetLabel(), "0 %");
        EXPECT_EQ(shown->toggleButton()->GetLabel(), "Stop Auto Mapping");
        korr::testing::pumpEvents();
        for (int i = 0; i < 3; ++i)
            wxTheApp->Yield(true);
        shown->Refresh();
        shown->Update();
        wxBitmap bitmap;
        gw::renderWindowToBitmap(shown, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(std::string("walk-automapping-") + shot.name + ".png")
                .string(),
            wxBITMAP_TYPE_PNG));
        shotFrame->Destroy();
        korr::testing::pumpEvents();
        view->setAutomapping(false);
    }
}

} // namespace mainframeautomappingtest
