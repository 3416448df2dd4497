// The engine history log window on a real main frame connected to the
// in-process simulator: ECU > Engine History Log opens the window (a second
// call shows the same one), Open File shows a version 1 and a version 2
// log, an edited bin count is asked about, saved through Save File and
// comes back from Open File with the same bytes.
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/EngineHistoryLogEcu.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/installation/windows/EHLHistogramView.h"
#include "app/installation/windows/EngineHistoryLogDialog.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/IntEdit.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SpinBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"
#include "testing/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/menu.h>

namespace mainframeenginehistorylogtest {

using korr::String;
namespace gw = korr::gui::wx;
using Bytes = std::vector<std::uint8_t>;

Bytes imageOf(const char* signature, std::size_t size, std::size_t countsAt)
{
    Bytes image(size, 0);
    std::memcpy(image.data(), signature, 14);
    // Version 2: every histogram gets 4 bins of 1.5 s.
    if (countsAt != 0) {
        for (int slot = 0; slot < 5; ++slot)
            image[countsAt + 10 * std::size_t(slot)] = 4;
        for (std::size_t at = 78; at < 78 + 20 * 4; at += 4)
            image[at] = 0xDC, image[at + 1] = 0x05;
    }
    return image;
}

class MainFrameEngineHistoryLogTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        // Entered before the frame is made, as the program's start does; its
        // files use the default key.
        registered_ = txcore::registerEngineHistoryLogWindow(nullptr);
        SimulatedFrameTest::SetUp();
    }
    void TearDown() override
    {
        if (wxTopLevelWindow* window = frame->commandWindow(txcore::cmd::engineHistoryLog))
            window->Destroy();
        registered_.reset();
        SimulatedFrameTest::TearDown();
    }

    // ECU > Engine History Log...
    txcore::EngineHistoryLogDialog* openWindow()
    {
        wxMenuBar* bar = frame->GetMenuBar();
        const int ecu = bar ? bar->FindMenu("ECU") : wxNOT_FOUND;
        if (ecu == wxNOT_FOUND) {
            ADD_FAILURE() << "no ECU menu";
            return nullptr;
        }
        wxMenu* menu = bar->GetMenu(size_t(ecu));
        const int id = frame->actions()->find("actions/engineHistoryLog")->id();
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        menu->UpdateUI();
        wxMenuItem* item = menu->FindItem(id);
        EXPECT_TRUE(item && item->IsEnabled()) << "the command is offered";
        menu->SendEvent(id);
        korr::testing::pumpEvents();
        return dynamic_cast<txcore::EngineHistoryLogDialog*>(
            frame->commandWindow(txcore::cmd::engineHistoryLog));
    }

    // Answers file dialogs with `chosen`, task dialogs by heading.
    void answer(std::map<std::string, int> answers)
    {
        runner.reset();
        runner.emplace([this, answers](wxDialog& dialog) {
            if (auto* files = dynamic_cast<wxFileDialog*>(&dialog)) {
                files->SetPath(wxString(chosen));
                return int(wxID_OK);
            }
            std::string heading;
            if (auto* task = dynamic_cast<gw::TaskDialog*>(&dialog); task && task->headingLabel)
                heading = task->headingLabel->GetLabel().ToStdString();
            asked.push_back(heading);
            const auto found = answers.find(heading);
            return found == answers.end() ? int(wxID_CANCEL) : found->second;
        });
    }

    void click(txcore::EngineHistoryLogDialog& window, const char* name)
    {
        auto* button = dynamic_cast<gw::Button*>(wxWindow::FindWindowByName(name, &window));
        ASSERT_NE(button, nullptr) << name;
        button->clicked.emit();
        korr::testing::pumpEvents();
    }

    String write(const std::string& name, const Bytes& image)
    {
        vellora::EngineHistoryLog record;
        record.setData(image.data(), int(image.size()));
        const String path = korr::testing::pathText(dir / name);
        record.save(path);
        return path;
    }

    std::shared_ptr<void> registered_;
    String chosen;
    std::vector<std::string> asked;
};

TEST_F(MainFrameEngineHistoryLogTest, OpensBothVersionsAndAnEditedBinCountSavesAndReloads)
{
    ASSERT_TRUE(connectByToolBar());
    // Away from the display's centre and wholly on it: a window is centred on
    // its frame only as far as the display lets it (the test displays are
    // 1280 by 1024).
    const wxRect place(300, 200, 960, 720);
    ASSERT_TRUE(wxDisplay(frame.get()).GetClientArea().Contains(place));
    frame->SetSize(place);
    txcore::EngineHistoryLogDialog* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Engine History Log");
    EXPECT_EQ(window->GetParent(), frame.get());
    // Without a stored geometry it opens centred on the frame.
    const wxRect centred = window->GetRect().CentreIn(frame->GetScreenRect());
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        return window->IsShownOnScreen() && window->GetScreenRect() == centred;
    })) << window->GetScreenRect().x
        << "," << window->GetScreenRect().y;
    EXPECT_EQ(openWindow(), window) << "one window";

    chosen = write("one.qehl", imageOf("EHL FILE V0.01", 227, 0));
    answer({});
    click(*window, "openFile");
    ASSERT_EQ(window->views().size(), 1u);
    EXPECT_EQ(window->views()[0]->histogram().bins.size(), 42u);
    EXPECT_EQ(window->filePath(), chosen);

    chosen = write("two.qehl", imageOf("EHL FILE V0.02", 1098, 24 + 9));
    click(*window, "openFile");
    ASSERT_EQ(window->views().size(), 5u);

    // Oil Pressure's bin count, edited in the grid.
    korr::Property* count = nullptr;
    std::function<void(const korr::PropertyNode&)> walk = [&](const korr::PropertyNode& node) {
        for (const auto& child : node.children) {
            if (child->property && child->property->id() == String("oil_pressure_bin_count"))
                count = child->property.get();
            walk(*child);
        }
    };
    walk(*window->log().properties().root());
    ASSERT_NE(count, nullptr);
    count->setValueText(String("9"));
    EXPECT_EQ(window->views()[3]->histogram().bins, std::vector<std::uint32_t>(9, 0));

    chosen = korr::testing::pathText(dir / "edited.qehl");
    answer(
        {{"Engine history log calibration changed", korr::dialogAnswerId(korr::DialogAnswer::Ok)}});
    click(*window, "saveFile");
    EXPECT_EQ(asked, std::vector<std::string>{"Engine history log calibration changed"});
    const Bytes saved = window->log().record()->data();
    EXPECT_EQ(saved[24 + 20 + 9], 9) << "Oil Pressure is third in the file";

    click(*window, "openFile");
    EXPECT_EQ(window->log().record()->data(), saved);
    EXPECT_EQ(window->log().settings().histograms[3].binCount, 9);
    EXPECT_EQ(window->views()[3]->histogram().bins.size(), 9u);
    EXPECT_FALSE(window->log().anyHistogramChanged());

    // Oil Pressure's and Fuel Pressure's bin counts edited at once: 9 and 4
    // differ, the spin box shows "?".
    korr::Property* counts[2] = {nullptr, nullptr};
    std::function<void(const korr::PropertyNode&)> find = [&](const korr::PropertyNode& node) {
        for (const auto& child : node.children) {
            if (child->property && child->property->id() == String("oil_pressure_bin_count"))
                counts[0] = child->property.get();
            if (child->property && child->property->id() == String("fuel_pressure_bin_count"))
                counts[1] = child->property.get();
            find(*child);
        }
    };
    find(*window->log().properties().root());
    ASSERT_TRUE(counts[0] && counts[1]);
    const auto both = counts[0]->makeMulti(counts, 2);
    ASSERT_TRUE(both);
    wxWindow* editor = both->createEditor(korr::EditorRequest{nullptr, window, true});
    auto* spin = dynamic_cast<gw::SpinBox*>(editor);
    if (!spin && editor)
        spin = walkframe::findWindow<gw::SpinBox>(editor);
    ASSERT_NE(spin, nullptr);
    EXPECT_FALSE(both->isUniform());
    EXPECT_EQ(spin->edit()->GetValue(), "");
    EXPECT_EQ(spin->edit()->GetHint(), "?");
    EXPECT_EQ(window->log().settings().histograms[3].binCount, 9);
    editor->Destroy();
}

} // namespace mainframeenginehistorylogtest
