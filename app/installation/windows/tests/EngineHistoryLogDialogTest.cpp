// The engine history log window under the display: both image versions
// opened from files, an edited bin count previewed, asked about, saved and
// reloaded, the writes and clears through a fake delegate, the chart's
// scale, and pictures of the window for review.
#include "app/installation/windows/EngineHistoryLogDialog.h"

#include "app/installation/windows/EHLHistogramView.h"
#include "app/installation/windows/EngineHistoryLogDelegate.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/PropertyGrid.h"
#include "gui/windows/PropertyGridPanel.h"
#include "gui/windows/TaskDialog.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/html/htmlwin.h>
#include <wx/simplebook.h>
#include <wx/splitter.h>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;
using Bytes = std::vector<std::uint8_t>;

struct FakeDelegate : EngineHistoryLogDelegate
{
    std::vector<std::string> errors;
    std::vector<Bytes> written;
    std::vector<vellora::ICalibration*> writtenCalibrations;
    korr::GuardedPtr<vellora::ICalibration> calibration;
    int reads = 0;

    void readFromEcu() override { ++reads; }
    void writeToEcu(EngineHistoryLogImage& log, wxWindow*) override
    {
        written.push_back(log.record()->data());
        writtenCalibrations.push_back(log.record()->calibration());
    }
    void showError(const korr::String& text) override { errors.push_back(text.toStdString()); }
    korr::GuardedPtr<vellora::ICalibration> currentCalibration() override { return calibration; }
};

void put32(Bytes& image, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        image[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

Bytes version1Image()
{
    Bytes image(227, 0);
    std::memcpy(image.data(), "EHL FILE V0.01", 14);
    const std::uint8_t start[6] = {24, 3, 9, 10, 20, 30};
    std::memcpy(image.data() + 14, start, 6);
    image[25] = 0xF4; // bin start 500
    image[26] = 0x01;
    put32(image, 27, 123456);
    for (int i = 0; i < 42; ++i)
        put32(image, 31 + 4 * std::size_t(i), std::uint32_t(20000 + 9000 * ((i * 7) % 13)));
    image[199] = 96; // the maximum coolant value, with its time
    const std::uint8_t when[6] = {24, 5, 1, 14, 2, 3};
    std::memcpy(image.data() + 200, when, 6);
    return image;
}

Bytes version2Image()
{
    Bytes image(1098, 0);
    std::memcpy(image.data(), "EHL FILE V0.02", 14);
    image[20] = 1;
    const int counts[5] = {20, 10, 8, 6, 4}; // by slot
    std::size_t at = 24;
    for (int slot : kEhlFileOrder) {
        image[at] = 0xE8; // rpm filter 1000
        image[at + 1] = 0x03;
        image[at + 5] = std::uint8_t(10 * slot); // bin start
        image[at + 7] = slot == 0 ? 0xF4 : 5;    // bin width
        image[at + 8] = slot == 0 ? 0x01 : 0;
        image[at + 9] = std::uint8_t(counts[slot]);
        at += 10;
    }
    put32(image, 74, 0xFFFFFFFFu);
    at = 78;
    for (int slot : kEhlFileOrder)
        for (int i = 0; i < counts[slot]; ++i, at += 4)
            put32(image, at, std::uint32_t(1000 * (1 + (i * 5) % 9) * (slot + 1)));
    return image;
}

korr::String writeLog(const korr::testing::TempDir& dir, const std::string& name,
                      const Bytes& image)
{
    vellora::EngineHistoryLog record;
    record.setData(image.data(), int(image.size()));
    const korr::String path = korr::String::fromUtf8((dir / name).string());
    record.save(path);
    return path;
}

class EngineHistoryLogDialogTest : public ::testing::Test
{
protected:
    EngineHistoryLogDialogTest()
    {
        dialog_ =
            new EngineHistoryLogDialog(nullptr, korr::RCPtr<EngineHistoryLogDelegate>(delegate_));
        dialog_->Show();
    }
    ~EngineHistoryLogDialogTest() override
    {
        dialog_->Destroy();
        wxTheApp->ProcessIdle();
    }

    // Answers task dialogs by their heading (the answer of `answers`, else
    // Cancel) and file dialogs with `chosen`; notes each heading.
    gw::ModalRunnerHook::Scope answer(std::map<std::string, int> answers)
    {
        return gw::ModalRunnerHook::Scope([this, answers](wxDialog& dialog) {
            if (auto* files = dynamic_cast<wxFileDialog*>(&dialog)) {
                asked_.push_back("file: " + files->GetWildcard().ToStdString());
                if (chosen_.empty())
                    return int(wxID_CANCEL);
                files->SetPath(wxString(chosen_));
                return int(wxID_OK);
            }
            std::string heading;
            if (auto* task = dynamic_cast<gw::TaskDialog*>(&dialog); task && task->headingLabel)
                heading = task->headingLabel->GetLabel().ToStdString();
            asked_.push_back(heading);
            const auto found = answers.find(heading);
            return found == answers.end() ? int(wxID_CANCEL) : found->second;
        });
    }

    gw::ProgramGraphicsScope graphics_;
    korr::testing::TempDir dir_;
    FakeDelegate* delegate_ = new FakeDelegate;
    EngineHistoryLogDialog* dialog_ = nullptr;
    korr::String chosen_;
    std::vector<std::string> asked_;
};

TEST_F(EngineHistoryLogDialogTest, OpensBothVersions)
{
    EXPECT_EQ(dialog_->GetTitle(), "Engine History Log");
    EXPECT_NE(dialog_->reportText().find("No data loaded."), wxString::npos);
    EXPECT_EQ(dialog_->htmlWindow()->GetName(), "htmlWindow");

    dialog_->loadFile(writeLog(dir_, "one.qehl", version1Image()));
    ASSERT_EQ(dialog_->views().size(), 1u);
    EXPECT_EQ(dialog_->histogramSelector()->itemText(0).toStdString(), "Engine RPM");
    const EHLHistogramView* rpm = dialog_->views()[0];
    EXPECT_EQ(rpm->histogram().bins.size(), 42u);
    EXPECT_DOUBLE_EQ(rpm->histogram().width.scaledNumber(), 250.0);
    EXPECT_EQ(rpm->axisTitle().toStdString(), "Engine RPM [rpm]");
    EXPECT_EQ(dialog_->shownView(), rpm);
    EXPECT_NE(dialog_->reportText().find("Max coolant"), wxString::npos);
    EXPECT_NE(dialog_->reportText().find("123456 [m]"), wxString::npos);

    dialog_->loadFile(writeLog(dir_, "two.qehl", version2Image()));
    ASSERT_EQ(dialog_->views().size(), 5u);
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i)
        names.push_back(dialog_->histogramSelector()->itemText(i).toStdString());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Engine RPM", "Coolant Temperature", "Oil Temperature",
                                        "Oil Pressure", "Fuel Pressure"}));
    EXPECT_EQ(dialog_->histogramStack()->GetPageCount(), 5u);
    dialog_->histogramSelector()->setSelection(3);
    EXPECT_EQ(dialog_->shownView(), dialog_->views()[3]);
    EXPECT_NE(dialog_->reportText().find("~ [m]"), wxString::npos);
    EXPECT_EQ(dialog_->reportText().find("Measurement"), wxString::npos);

    // A file that is no log: the error, an empty window.
    const korr::String bad = korr::String::fromUtf8((dir_ / "bad.qehl").string());
    korr::testing::writeFile(dir_ / "bad.qehl", "not a log");
    dialog_->loadFile(bad);
    EXPECT_EQ(delegate_->errors, std::vector<std::string>{"Invalid file size"});
    EXPECT_TRUE(dialog_->views().empty());
    EXPECT_NE(dialog_->reportText().find("No data loaded."), wxString::npos);
}

TEST_F(EngineHistoryLogDialogTest, AnEditedBinCountSavesAndReloads)
{
    dialog_->loadFile(writeLog(dir_, "two.qehl", version2Image()));
    korr::PropertyModel& model = dialog_->log().properties();
    korr::PropertyNode* count = model.findNode(korr::String("Bin Count"));
    ASSERT_TRUE(count);
    // The first "Bin Count" row is Engine RPM's: 20 bins, edited to 7.
    count->property->setValueText(korr::String("7"));
    EHLHistogramView* rpm = dialog_->views()[0];
    EXPECT_EQ(rpm->histogram().bins, std::vector<std::uint32_t>(7, 0));

    chosen_ = korr::String::fromUtf8((dir_ / "saved.qehl").string());
    {
        // Saving asks; Cancel saves nothing.
        const auto runner = answer({});
        dialog_->saveFile();
        EXPECT_EQ(asked_, std::vector<std::string>{"Engine history log calibration changed"});
        EXPECT_FALSE(korr::pathExists(chosen_));
    }
    asked_.clear();
    {
        const auto runner = answer({{"Engine history log calibration changed",
                                     korr::dialogAnswerId(korr::DialogAnswer::Ok)}});
        dialog_->saveFile();
    }
    EXPECT_EQ(asked_, (std::vector<std::string>{"Engine history log calibration changed",
                                                "file: KORR Engine History Log Files "
                                                "*.qehl|*.qehl"}));
    EXPECT_TRUE(delegate_->errors.empty()) << delegate_->errors.front();
    EXPECT_EQ(dialog_->filePath(), chosen_);
    ASSERT_TRUE(dialog_->log().hasData());
    const Bytes saved = dialog_->log().record()->data();

    EngineHistoryLogDialog* again = new EngineHistoryLogDialog(
        nullptr, korr::RCPtr<EngineHistoryLogDelegate>(new FakeDelegate));
    again->loadFile(chosen_);
    EXPECT_EQ(again->log().record()->data(), saved);
    EXPECT_EQ(again->log().settings().histograms[0].binCount, 7);
    EXPECT_EQ(again->views()[0]->histogram().bins.size(), 7u);
    // The other histograms kept their bins.
    EXPECT_EQ(again->views()[1]->histogram().bins.size(), 10u);
    again->Destroy();
}

TEST_F(EngineHistoryLogDialogTest, WritesAndClears)
{
    {
        const auto runner = answer({});
        dialog_->writeEcu();
        EXPECT_EQ(delegate_->errors,
                  std::vector<std::string>{"An engine history log is not loaded."});
        EXPECT_TRUE(asked_.empty());
    }
    dialog_->loadFile(writeLog(dir_, "two.qehl", version2Image()));
    const Bytes before = dialog_->log().record()->data();
    dialog_->log().settings().histograms[1].binCount = 3;
    {
        // "Do not write": nothing written, nothing changed.
        const auto runner = answer({{"Write engine history log to ECU?",
                                     korr::dialogAnswerId(korr::DialogAnswer::Cancel)}});
        dialog_->writeEcu();
    }
    EXPECT_TRUE(delegate_->written.empty());
    EXPECT_EQ(dialog_->log().record()->data(), before);
    EXPECT_TRUE(dialog_->log().histogramChanged(1));
    {
        // "Clear all" of the settings check: a zeroed log with the new settings.
        const auto runner = answer(
            {{"Write engine history log to ECU?", korr::dialogAnswerId(korr::DialogAnswer::Ok)},
             {"Engine history log calibration changed",
              korr::dialogAnswerId(korr::DialogAnswer::Reset)}});
        dialog_->writeEcu();
    }
    ASSERT_EQ(delegate_->written.size(), 1u);
    const Bytes& written = delegate_->written[0];
    EXPECT_EQ(written[24 + 10 + 9], 3);
    for (std::size_t at = 74; at < written.size(); ++at)
        ASSERT_EQ(written[at], 0) << at;
}

TEST_F(EngineHistoryLogDialogTest, ClearWithoutALogWritesABlankOne)
{
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration calibration(0, 0x100, &vdf);
    delegate_->calibration = &calibration;
    {
        const auto runner = answer({});
        dialog_->clearEcu();
    }
    EXPECT_EQ(delegate_->errors, std::vector<std::string>{"An engine history log is not loaded."});
    EXPECT_TRUE(delegate_->written.empty());
    {
        const auto runner =
            answer({{"Select EHL Version", EngineHistoryLogDialog::kClearVersion2}});
        dialog_->clearEcu();
    }
    ASSERT_EQ(delegate_->written.size(), 1u);
    Bytes expected(1098, 0);
    std::memcpy(expected.data(), "EHL FILE V0.02", 14);
    EXPECT_EQ(delegate_->written[0], expected);
    EXPECT_EQ(delegate_->writtenCalibrations[0], &calibration);
    EXPECT_EQ(dialog_->views().size(), 5u);
}

TEST_F(EngineHistoryLogDialogTest, ExtractWritesTheCalibrationAndTheImage)
{
    // Without a calibration nothing is offered.
    dialog_->loadFile(writeLog(dir_, "one.qehl", version1Image()));
    {
        const auto runner = answer({});
        dialog_->extract();
    }
    EXPECT_TRUE(asked_.empty());

    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("EXTRACT");
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x40);
    region->setKind(0);
    region->setPresent(true);
    vdf->finishLoading();
    vellora::Calibration calibration(vdf);
    dialog_->log().createBlank(EHLVersionId::V2,
                               korr::GuardedPtr<vellora::ICalibration>(&calibration));
    // An older, longer image at the target is replaced whole.
    korr::testing::writeFile(dir_ / "out.qehlbin", std::string(4000, 'x'));
    chosen_ = korr::String::fromUtf8((dir_ / "out").string());
    {
        const auto runner = answer({});
        dialog_->extract();
    }
    EXPECT_EQ(asked_, std::vector<std::string>{"file: Generate .cal + .qehlbin|*.*"});
    EXPECT_TRUE(delegate_->errors.empty());
    const Bytes& image = dialog_->log().record()->data();
    EXPECT_EQ(korr::testing::readFile(dir_ / "out.qehlbin"),
              std::string(image.begin(), image.end()));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "out.cal"));
}

TEST(EngineHistoryLogDialogStateTest, KeepsSplittersAndTheLastFolder)
{
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::UserSettings store;
    const korr::UserSettingsAccessorHook::Scope user([&]() -> korr::ISettings* { return &store; });
    auto* first = new EngineHistoryLogDialog(
        nullptr, korr::RCPtr<EngineHistoryLogDelegate>(new FakeDelegate));
    first->SetSize(900, 700);
    first->Show();
    first->mainSplitter()->SetSashPosition(250);
    first->valuesSplitter()->SetSashPosition(200);
    const korr::String path = writeLog(dir, "kept.qehl", version1Image());
    first->setFilePath(path);
    first->Close(true);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(store.value(korr::String("EngineHistoryLogDialog/splitter/main")).toInt(), 250);
    EXPECT_EQ(store.value(korr::String("EngineHistoryLogDialog/splitter/values")).toInt(), 200);
    EXPECT_EQ(store.getLastFolder(korr::String("ehl")), korr::folderOf(path));

    auto* second = new EngineHistoryLogDialog(
        nullptr, korr::RCPtr<EngineHistoryLogDelegate>(new FakeDelegate));
    EXPECT_EQ(second->mainSplitter()->GetSashPosition(), 250);
    second->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(EHLHistogramScaleTest, RangesAndTicks)
{
    EHLHistogram histogram;
    histogram.start.setRaw16(500);
    histogram.width.setRaw16(250);
    histogram.bins = {2000, 12000, 7000};
    EHLHistogramScale scale = ehlHistogramScale(histogram);
    // Margin (12000 - 2000) / 10 = 1000: 1 .. 13 seconds.
    EXPECT_DOUBLE_EQ(scale.lower, 1.0);
    EXPECT_DOUBLE_EQ(scale.upper, 13.0);
    ASSERT_EQ(scale.heights.size(), 3u);
    EXPECT_DOUBLE_EQ(scale.heights[0], 1000.0 / 12000.0);
    EXPECT_DOUBLE_EQ(scale.from, 500.0);
    EXPECT_DOUBLE_EQ(scale.to, 1250.0);
    EXPECT_EQ(scale.ticks.size(), 2u);
    EXPECT_EQ(scale.ticks[0].toStdString(), "< 750");
    EXPECT_EQ(scale.ticks[1].toStdString(), "1000 >");

    // Equal bins: the smallest + 1000 as the top; below the margin: 0.
    histogram.bins = {0, 0};
    scale = ehlHistogramScale(histogram);
    EXPECT_DOUBLE_EQ(scale.lower, 0.0);
    EXPECT_DOUBLE_EQ(scale.upper, 2.0);
    EXPECT_DOUBLE_EQ(scale.heights[1], 0.0);
    histogram.bins.clear();
    EXPECT_TRUE(ehlHistogramScale(histogram).heights.empty());

    const wxRect plot = ehlHistogramPlotArea(wxSize(400, 200), 50);
    EXPECT_EQ(plot.GetTop(), 10);
    EXPECT_EQ(plot.GetLeft(), 80);
    EXPECT_EQ(ehlHistogramPlotArea(wxSize(10, 10), 50).GetWidth(), 0);
}

TEST(EHLTickLabelTest, EachNumberSitsOnItsEdgeAndTheOpenEndsReachIntoTheirBars)
{
    // Ten bars 50 pixels wide from x = 100; "< " is 16 pixels, a number 24.
    const wxRect plot(100, 10, 500, 200);
    EXPECT_EQ(ehlBarEdge(plot, 0, 10), 100);
    EXPECT_EQ(ehlBarEdge(plot, 1, 10), 150);
    EXPECT_EQ(ehlBarEdge(plot, 10, 10), 600);
    const EHLTickExtent first{40, 16, 24}, middle{24, 0, 24}, last{40, 0, 24};
    std::vector<EHLTickExtent> ticks(9, middle);
    ticks.front() = first;
    ticks.back() = last;
    std::vector<int> lefts = ehlTickLabelLefts(plot, 700, ticks);
    ASSERT_EQ(lefts.size(), 9u);
    for (std::size_t k = 0; k < lefts.size(); ++k) {
        SCOPED_TRACE(k);
        const int edge = ehlBarEdge(plot, int(k) + 1, 10);
        EXPECT_EQ(lefts[k] + ticks[k].valueLeft + ticks[k].valueWidth / 2, edge);
    }
    // The "< " of the first label stands under the first bar, the " >" of
    // the last under the last bar.
    EXPECT_LT(lefts.front(), ehlBarEdge(plot, 1, 10) - 12);
    EXPECT_GT(lefts.back() + last.width, ehlBarEdge(plot, 9, 10) + 12);

    struct Case
    {
        const char* what;
        wxRect plot;
        int clientWidth;
        std::vector<int> lefts;
    };
    const int no = kNoTickLabel;
    const Case cases[] = {
        // Edges 20 apart: every other number between the ends.
        {"crowded", wxRect(100, 10, 200, 200), 700, {100, no, 148, no, 188, no, 228, no, 268}},
        // The last label kept inside the client, the one before it left out.
        {"narrow client", plot, 550, {122, 188, 238, 288, 338, 388, 438, no, 510}},
        // The first label does not reach left of the plot.
        {"first bar narrow",
         wxRect(100, 10, 100, 200),
         700,
         {100, no, no, no, no, 148, no, no, 178}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ehlTickLabelLefts(c.plot, c.clientWidth, ticks), c.lefts);
    }
    EXPECT_TRUE(ehlTickLabelLefts(plot, 700, {}).empty());
}

TEST(EngineHistoryLogDialogPictures, LightDark100And150)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    const korr::String path = writeLog(dir, "two.qehl", version2Image());
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            korr::testing::DisplayScale display(scale);
            korr::testing::ThemeScope theme(mode);
            auto* dialog = new EngineHistoryLogDialog(
                nullptr, korr::RCPtr<EngineHistoryLogDelegate>(new FakeDelegate));
            const wxSize screen = wxGetDisplaySize();
            dialog->SetSize(std::min(screen.GetWidth() - 20, scale * 10),
                            std::min(screen.GetHeight() - 20, scale * 64 / 10));
            dialog->Move(10, 10);
            dialog->Show();
            dialog->loadFile(path);
            dialog->histogramSelector()->setSelection(1);
            // A row of the coolant histogram explained below the grid.
            dialog->propertyPanel()->grid()->selectRow(19);
            dialog->Layout();
            dialog->SendSizeEvent();
            for (int round = 0; round < 6; ++round) {
                korr::testing::settle(5);
                dialog->Refresh();
            }
            wxMilliSleep(200);
            korr::testing::settle(20);
            const std::filesystem::path picture =
                korr::testing::screenshotPath("engine-history-log-" + look + ".png");
            std::filesystem::remove(picture);
            EXPECT_TRUE(gw::captureScreen(dialog->GetScreenRect())
                            .SaveFile(picture.string(), wxBITMAP_TYPE_PNG));
            EXPECT_TRUE(std::filesystem::exists(picture) && std::filesystem::file_size(picture) > 0)
                << picture;
            dialog->Destroy();
            wxTheApp->ProcessIdle();
        }
}

} // namespace
} // namespace txcore
