// The tachometer on a real main frame connected through its tool bar to the
// in-process simulator: View > Channels > Add Tacho... puts a tachometer of
// the unit's engine speed on the page; it follows speeds set in the unit's
// memory (value text and needle), dims when the frame disconnects, and comes
// back with its settings when its tab is written and read. Pictures of its
// dial in the light and dark theme at 100 % and 150 %, with a solid and a
// gradient threshold band and gloss, go into the screenshots folder. A
// tachometer made without a channel asks for one in the "Pick Channel"
// dialog and shows the one picked there. Tachometers follow the tachometer
// style of the document they are made in.
#include "app/dashboard/gauges/TachoView.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "app/views/ViewServices.h"
#include "app/workspace/ViewKinds.h"
#include "app/workspace/WorkPage.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"

#include <wx/image.h>

namespace mainframetachotest {

using korr::String;
using txcore::TachoView;
using walkframe::itemLabelled;
using walkframe::kRpm;

class MainFrameTachoTest : public walkframe::SimulatedFrameTest
{
protected:
    // The frame offers Add Tacho... for a view class registered before it.
    void SetUp() override
    {
        txcore::registerDashboardViews();
        SimulatedFrameTest::SetUp();
    }
    TachoView* findTacho()
    {
        return dynamic_cast<TachoView*>(
            wxWindow::FindWindowByName("TachoView", frame->documentPanel()));
    }
    void setSpeed(int rpm)
    {
        simtest::pokeMemory(*front->running.load(), kRpm,
                            {std::uint8_t(rpm & 0xFF), std::uint8_t(rpm >> 8)});
    }
};

// The page's layout written and read back, with the session on the
// archive as the frame reads a layout.
void rewritePages(txcore::MainDocumentPanel& documents, txcore::Session* session)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"template", out);
        documents.save(out);
    }
    String layout;
    out.writeToString(layout, false);
    documents.clearPages();
    korr::testing::pumpEvents();
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(layout);
    korr::ArchiveElement root(L"template", in);
    const txcore::SessionContextScope context(in, session);
    documents.load(in);
}

// The renderer's dial, both layers, as a picture of `size` pixels.
void savePicture(txcore::TachoRenderer& renderer, int size, double scale, const std::string& name)
{
    korr::gui::wx::AggCanvas background;
    korr::gui::wx::AggCanvas composed;
    renderer.setFontScale(scale);
    renderer.paintBackground(background, size, size);
    renderer.paintForeground(background, composed);
    composed.toImage().SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    renderer.setFontScale(1.0);
}

TEST_F(MainFrameTachoTest, ATachoOfTheEngineSpeedFollowsTheUnitDimsAndKeepsItsTab)
{
    korr::gui::wx::addPresetGradients();
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::Parameter* rpm = session->vdf()->findParameter(String("RPM"));
    ASSERT_NE(rpm, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Gauges"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Gauges"))));
    korr::testing::pumpEvents();

    // View > Channels > Add Tacho..., the picker answering with RPM.
    struct RpmPicker
    {
        std::shared_ptr<txcore::ViewPickers> pickers;
        const txcore::ViewPickers dialogs = *pickers;
        ~RpmPicker() { *pickers = dialogs; }
    } picker{frame->viewPickers()};
    frame->viewPickers()->channels = [rpm](txcore::IViewSession*, wxWindow*) {
        return std::vector<vellora::Parameter*>{rpm};
    };
    wxMenuItem* add = nullptr;
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        add = itemLabelled(*frame->menus().channels, "Add Tacho...");
        return add && add->IsEnabled();
    });
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->IsEnabled());
    frame->menus().channels->SendEvent(add->GetId());
    korr::testing::pumpEvents();
    TachoView* tacho = findTacho();
    ASSERT_NE(tacho, nullptr) << "Add Tacho... made no tachometer";
    // Made on one of its pages, it follows the document's tachometer style.
    txcore::TachoStyle& documentStyle = txcore::documentTachoStyle(documents->document()).style;
    EXPECT_EQ(tacho->renderer().style().parent(), &documentStyle);
    EXPECT_EQ(tacho->handler().parameter(), rpm);
    EXPECT_EQ(tacho->defaultTitle(), String("RPM"));
    // The page lays its windows out on its own time: the view gets a size
    // of its own here, as the other walks give theirs.
    tacho->SetSize(tacho->GetBestSize());
    tacho->renderer().setMinimum(vellora::Var::ofDouble(0));
    tacho->renderer().setMaximum(vellora::Var::ofDouble(30000));
    tacho->renderer().setMultiplier(0.001);

    // Three speeds in the unit's memory: the value text and the needle show
    // each soon after (a poll and a tick or two).
    for (int speed : {5000, 12000, 20000}) {
        SCOPED_TRACE(speed);
        setSpeed(speed);
        const double expectedAngle = tacho->renderer().valueAngle(vellora::Var::ofDouble(speed));
        EXPECT_TRUE(korr::testing::pumpUntil(
            [&] {
                const vellora::Var value = tacho->handler().currentValue();
                return tacho->renderer().formatValue(value, 0) == String(std::to_wstring(speed)) &&
                       std::abs(tacho->renderer().valueAngle(value) - expectedAngle) < 1e-9;
            },
            std::chrono::seconds(10)))
            << "shown " << tacho->handler().currentValue().toDouble();
        EXPECT_TRUE(tacho->renderer().data().live);
    }
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            tacho->Refresh();
            tacho->Update();
            wxTheApp->Yield(true);
            return tacho->renderer().foregroundDraws() > 0;
        },
        std::chrono::seconds(10)))
        << "the view was never painted (" << tacho->GetSize().x << " x " << tacho->GetSize().y
        << ", shown " << tacho->IsShownOnScreen() << ", parent " << tacho->GetParent()->GetSize().x
        << " x " << tacho->GetParent()->GetSize().y << " grandparent "
        << tacho->GetParent()->GetParent()->GetSize().x << " x "
        << tacho->GetParent()->GetParent()->GetSize().y << ")";

    // Disconnected: no live data, the needle dimmed.
    {
        korr::gui::wx::Action* action = frame->actions()->find("actions/disconnect");
        ASSERT_NE(action, nullptr);
        wxCommandEvent click(wxEVT_TOOL, action->id());
        click.SetEventObject(frame->toolBar());
        frame->toolBar()->ProcessWindowEvent(click);
    }
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return !tacho->renderer().data().live; },
                                         std::chrono::seconds(30)));
    {
        // The needle's pixels are paler at half opacity.
        korr::gui::wx::AggCanvas background, dimmed;
        tacho->renderer().paintBackground(background, 200, 200);
        tacho->renderer().paintForeground(background, dimmed);
        txcore::TachoData live = tacho->renderer().data();
        live.live = true;
        korr::gui::wx::AggCanvas bright;
        bright.resize(200, 200);
        txcore::paintTachoBackground(bright, tacho->renderer().style(), live);
        txcore::paintTachoForeground(bright, tacho->renderer().style(), live);
        const txcore::TachoLayout layout =
            txcore::layoutTacho(tacho->renderer().style(), live, 200, 200);
        const double a = tacho->renderer().valueAngle(vellora::Var::ofDouble(live.value));
        const int x = int(layout.centreX + 0.6 * layout.radius * std::cos(a));
        const int y = int(layout.centreY + 0.6 * layout.radius * std::sin(a));
        EXPECT_NE(bright.pixel(x, y).r, dimmed.pixel(x, y).r);
    }

    // Pictures of the dial: a gradient band and a solid one, gloss.
    {
        txcore::GaugeThresholdList bands(2);
        bands.front().minimum = 18000;
        bands.front().maximum = 25000;
        bands.front().shadingType = txcore::ShadingGradient;
        bands.back().minimum = 25000;
        bands.back().maximum = 30000;
        tacho->renderer().setThresholds(bands);
        tacho->renderer().setInnerLabel(String("x1000 rpm"));
        tacho->renderer().style().setReal(txcore::TachoSetting::GlossOpacity, 0.35);
        for (int mode : {0, 1}) {
            korr::testing::ThemeScope theme(mode);
            const std::string look = mode ? "dark" : "light";
            savePicture(tacho->renderer(), 250, 1.0, "tacho-" + look + "-100.png");
            savePicture(tacho->renderer(), 375, 1.5, "tacho-" + look + "-150.png");
        }
    }

    // The tab written and read: the tachometer comes back with its input
    // and settings.
    const txcore::GaugeThresholdList bands = tacho->renderer().thresholds();
    rewritePages(*documents, session);
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return findTacho() != nullptr;
    });
    TachoView* loaded = findTacho();
    ASSERT_NE(loaded, nullptr) << "the tachometer did not come back with its tab";
    EXPECT_EQ(loaded->renderer().style().parent(), &documentStyle)
        << "read from the layout, it follows the document's style too";
    EXPECT_EQ(loaded->handler().inputName(), String("RPM"));
    EXPECT_EQ(loaded->handler().parameter(), rpm);
    EXPECT_DOUBLE_EQ(loaded->renderer().multiplier(), 0.001);
    EXPECT_DOUBLE_EQ(loaded->renderer().maximum().toDouble(), 30000);
    EXPECT_EQ(loaded->renderer().thresholds(), bands);
    EXPECT_EQ(loaded->renderer().innerLabel(), String("x1000 rpm"));
    EXPECT_DOUBLE_EQ(loaded->renderer().style().real(txcore::TachoSetting::GlossOpacity), 0.35);
}

TEST_F(MainFrameTachoTest, ATachoMadeWithoutAChannelShowsTheOnePickedInTheDialog)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::Parameter* rpm = session->vdf()->findParameter(String("RPM"));
    ASSERT_NE(rpm, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Picked"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Picked"))));
    korr::testing::pumpEvents();

    // The frame's own object selection dialog, answered as the user would:
    // the channel chosen from its list, then OK (or Cancel).
    std::vector<std::string> titles;
    bool listsRpm = false;
    int answer = wxID_CANCEL;
    const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        titles.push_back(dialog.GetTitle().utf8_string());
        auto* select = dynamic_cast<korr::VdfObjectSelectDialog*>(&dialog);
        if (!select)
            return int(wxID_CANCEL);
        const std::vector<String> names = select->shownNames();
        listsRpm = std::find(names.begin(), names.end(), rpm->name()) != names.end();
        select->selectObject(rpm);
        return answer;
    });

    EXPECT_EQ(txcore::Views::createTacho(session, page), nullptr) << "cancelled";
    EXPECT_EQ(findTacho(), nullptr);
    answer = wxID_OK;
    wxWindow* made = txcore::Views::createTacho(session, page);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(titles, (std::vector<std::string>{"Pick Channel", "Pick Channel"}));
    EXPECT_TRUE(listsRpm) << "the dialog lists the unit's channels";
    TachoView* tacho = findTacho();
    ASSERT_EQ(tacho, made);
    EXPECT_EQ(tacho->handler().parameter(), rpm);
    EXPECT_EQ(tacho->defaultTitle(), String("RPM"));

    // It follows the unit's engine speed.
    tacho->renderer().setMinimum(vellora::Var::ofDouble(0));
    tacho->renderer().setMaximum(vellora::Var::ofDouble(30000));
    setSpeed(7000);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            return tacho->renderer().formatValue(tacho->handler().currentValue(), 0) ==
                   String(L"7000");
        },
        std::chrono::seconds(10)))
        << "shown " << tacho->handler().currentValue().toDouble();

    // The page lists the tachometer's channel, both to show and to log.
    auto* work = dynamic_cast<txcore::WorkPage*>(page);
    ASSERT_NE(work, nullptr);
    txcore::ViewObjectList shown;
    work->collectViewChannels(shown);
    EXPECT_EQ(shown, txcore::ViewObjectList{rpm});
    txcore::ViewObjectList logged;
    work->collectLogChannels(logged);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front(), rpm);
}

} // namespace mainframetachotest
