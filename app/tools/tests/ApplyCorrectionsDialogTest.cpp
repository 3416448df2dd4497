// The corrections dialog on a real grid view of a log map over the
// session's models: opened through the view's corrections tool, its
// preview on the base map following its showing and its "Preview" setting,
// "Apply" as one undo step, "Defaults" for the object; pictures of the
// dialog beside the previewed base map.
#include "app/tools/ApplyCorrectionsDialog.h"
#include "app/calmodel/CorrectionSettings.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/object_views/EditorToolOpeners.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/tools/EditingTools.h"
#include "app/value_editors/EditorControls.h"
#include "core/models/model/CommandHistory.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/PropertyForm.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

namespace korr::apply_corrections_test {

namespace gw = korr::gui::wx;

// A 4 by 3 base map with every cell at 100 and a log map over it with every target at 1.0, so that
// the expected corrections can be worked out by hand. The grid view shows the log map, while the
// values and previews under test are read from the base map's model.
class ApplyCorrectionsDialogTest : public sessiontest::SessionTest
{
protected:
    static constexpr int kColumns = 4;
    static constexpr int kRows = 3;

    void SetUp() override
    {
        sessiontest::SessionTest::SetUp();
        base = vdf->createMap();
        base->setName(String("fuel"));
        base->setDataType(11);
        base->setAddress(sessiontest::kCalStart + 0x20, 1);
        axis(base->axisObject(0), kColumns);
        axis(base->axisObject(1), kRows);
        logMap = vdf->createLogMap();
        logMap->setName(String("lambda"));
        logMap->setBaseMap(base);
        session = makeSession();
        // The history is attached before the cells are filled, which is why it is cleared at the
        // end of this method.
        ecu->setCommandHistory(&history);
        window = new wxFrame(nullptr, wxID_ANY, "corrections", wxPoint(0, 0), wxSize(640, 400));
        window->Show();
        registerCalibrationViews();
        view = new MapGridPanel(window);
        view->setViewObject(session.get(), logMap);
        model = view->objectModel();
        ASSERT_NE(model, nullptr);
        baseModel = session->metaObjectModel(base);
        ASSERT_NE(baseModel, nullptr);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                baseModel->setScaled(vellora::Var::ofDouble(100), baseModel->makeIndex(r, c), 1);
                target(r, c, 1.0);
            }
        // Drops whatever the writes above recorded, so that a test's undo reaches only the change
        // it made itself.
        history.clear();
    }
    void TearDown() override
    {
        // Deleting the frame deletes the grid view inside it, so this comes first, while the
        // session and its objects still exist.
        delete window;
        korr::testing::pumpEvents();
        // history is a member of this class and is destroyed before the base class's part of the
        // fixture, so the ecu has to let go of it here.
        ecu->setCommandHistory(nullptr);
        sessiontest::SessionTest::TearDown();
    }
    // Gives the axis evenly spaced points from zero: a count of 4 yields 0, 10, 20 and 30.
    static void axis(vellora::Axis& axis, int count)
    {
        std::vector<vellora::Var> points;
        for (int i = 0; i < count; ++i)
            points.push_back(vellora::Var::ofDouble(i * 10));
        axis.setCount(count);
        axis.setExplicitValues(points);
    }
    // The calibration addresses cells by x (column), then y (row); the
    // targets are raw values of the log map's type (float without a logged
    // parameter).
    void target(int row, int column, double value)
    {
        ecu->setLogMapTarget(*logMap, column, row, vellora::Var::ofFloat(float(value)));
    }
    void logged(int row, int column, float value, std::int32_t weight)
    {
        // Takes row and column in the order of the tests and swaps them for the ecu, as target()
        // does.
        ecu->setLogMapCell(*logMap, column, row, value, weight, 1);
    }
    double baseValue(int row, int column)
    {
        return baseModel->getScaled(baseModel->makeIndex(row, column), nullptr).toDouble();
    }
    double previewValue(int row, int column)
    {
        return baseModel->getPreviewValue(baseModel->makeIndex(row, column)).toDouble();
    }
    // Looks a setting up by its name in the dialog's own property model. The result is null for an
    // unknown name, and the callers dereference it directly, so a renamed property stops the test
    // with a crash rather than a failed check.
    Property* property(ApplyCorrectionsDialog& dialog, const char* name)
    {
        PropertyNode* node = dialog.settings().properties()->findNode(String(name));
        return node ? node->property.get() : nullptr;
    }

    // Adds the editing tools to the openers already present. The view's corrections tool goes
    // through this hook, so it must be in place before a test opens the dialog.
    EditorToolOpenersHook::Scope tools{withEditingTools(EditorToolOpenersHook::get())};
    // The property form's editors, as start-up installs them.
    EditorControlsInstall editorControls;
    korr::CommandHistory history;
    gw::ProgramGraphicsScope graphics;
    vellora::Map* base = nullptr;
    vellora::LogMap* logMap = nullptr;
    wxFrame* window = nullptr;
    MapGridPanel* view = nullptr;
    IMetaObjectModel* model = nullptr;
    IMetaObjectModel* baseModel = nullptr;
};

TEST_F(ApplyCorrectionsDialogTest, TheViewOpensOneDialogThatPreviewsWhileShown)
{
    logged(0, 1, 0.8f, 5);
    logged(2, 3, 1.1f, 5);
    CorrectionSettings& settings = model->getLogMapCorrections();
    // Nothing is selected in this test, so both readings count only with this off. With
    // interpolation off as well, cells without a reading keep their 100, which the check of cell
    // (1, 1) relies on.
    settings.selectedOnly = false;
    settings.interpolateMissing = false;
    EXPECT_TRUE(view->canShowCorrectionsDialog());
    ASSERT_TRUE(view->showCorrectionsDialog());
    ApplyCorrectionsDialog* dialog = ApplyCorrectionsDialog::dialogOf(view);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle().utf8_string(), "Apply Corrections - lambda");
    EXPECT_EQ(dialog->defaultsButton()->GetId(), wxID_DEFAULT);
    EXPECT_EQ(dialog->applyButton()->GetId(), wxID_APPLY);
    // The form edits the log map's own settings, not a copy, so a change made in it acts on the
    // preview directly.
    EXPECT_EQ(dialog->form()->model(), settings.properties().get());
    // Opening again raises the same one.
    EXPECT_TRUE(openEditorTool(EditorTool::Corrections, *view));
    EXPECT_EQ(ApplyCorrectionsDialog::dialogOf(view), dialog);

    // (1 - 0.8) / 1 x -1 x 100 = -20; (1 - 1.1) / 1 x -1 x 100 = +10.
    EXPECT_TRUE(dialog->previewShown());
    EXPECT_TRUE(baseModel->isPreviewActive());
    EXPECT_NEAR(previewValue(0, 1), 80.0, 1e-4);
    EXPECT_NEAR(previewValue(2, 3), 110.0, 1e-4);
    EXPECT_EQ(previewValue(1, 1), 100.0);
    // The preview lies over the map: the stored value is still the old one.
    EXPECT_EQ(baseValue(0, 1), 100.0);

    // Hidden: no preview; shown again: back.
    dialog->Show(false);
    EXPECT_FALSE(baseModel->isPreviewActive());
    dialog->Show(true);
    EXPECT_TRUE(baseModel->isPreviewActive());
    // "Preview" unticked, then a multiplier twice as strong once ticked.
    property(*dialog, "Preview")->setValue(Variant(false));
    EXPECT_FALSE(baseModel->isPreviewActive());
    property(*dialog, "Preview")->setValue(Variant(true));
    property(*dialog, "Multiplier")->setValueText(String("-2"));
    EXPECT_TRUE(baseModel->isPreviewActive());
    // With the multiplier at -2 the reading of 0.8 gives (1 - 0.8) x -2 x 100 = -40, hence 60.
    EXPECT_NEAR(previewValue(0, 1), 60.0, 1e-4);

    // Destroying the dialog takes its preview off.
    dialog->Destroy();
    // wxWidgets puts off the deletion of a destroyed top-level window until idle time, so idle
    // processing is run by hand until the view no longer knows the dialog.
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return ApplyCorrectionsDialog::dialogOf(view) == nullptr;
    }));
    EXPECT_FALSE(baseModel->isPreviewActive());
}

TEST_F(ApplyCorrectionsDialogTest, ApplyWritesTheSelectedSitesAsOneUndoStep)
{
    // A reading of 0.5 against the target 1.0 gives (1 - 0.5) x -1 x 100 = -50, so a corrected
    // cell ends at 50. All four sites of the row have readings, so only the selection decides
    // which of them change.
    for (int c = 0; c < kColumns; ++c)
        logged(1, c, 0.5f, 5);
    CorrectionSettings& settings = model->getLogMapCorrections();
    settings.interpolateMissing = false;
    ApplyCorrectionsDialog* dialog = ApplyCorrectionsDialog::open(*view);
    ASSERT_NE(dialog, nullptr);
    // Two sites of row 1 selected where the view shows them.
    SiteSelection& selection = view->siteSelection();
    selection.clear();
    // The selection holds sites as the view displays them, so the model's indexes are mapped
    // through the display model first. Passing them unmapped would pick other cells in a
    // transposed or reversed grid.
    selection.select(view->displayModel()->mapFromSource(ModelIndex(1, 0)));
    selection.add(view->displayModel()->mapFromSource(ModelIndex(1, 2)));
    ASSERT_TRUE(dialog->applyCorrections());
    EXPECT_EQ(baseValue(1, 0), 50.0);
    EXPECT_EQ(baseValue(1, 1), 100.0);
    EXPECT_EQ(baseValue(1, 2), 50.0);
    // Only the code part of the state is compared, so other bits in it do not matter here.
    EXPECT_EQ(baseModel->getValueState(baseModel->makeIndex(1, 0)) & ValueState::CodeMask,
              ValueState::Calculated);
    // The applied cells were reset, the others keep their readings.
    float value = 1.0f;
    float weight = 1.0f;
    // The ecu takes the column before the row: (0, 1) is row 1, column 0, one of the applied
    // cells. The weight starts at 1, so the 0 has to come from the call.
    ASSERT_TRUE(ecu->logMapCell(*logMap, 0, 1, value, weight));
    EXPECT_EQ(weight, 0);
    ASSERT_TRUE(ecu->logMapCell(*logMap, 1, 1, value, weight));
    EXPECT_EQ(weight, 5);
    ASSERT_TRUE(history.canUndo());
    // A single undo has to bring back both cells, which shows that they were written as one step.
    history.undo();
    EXPECT_EQ(baseValue(1, 0), 100.0);
    EXPECT_EQ(baseValue(1, 2), 100.0);
    dialog->Destroy();
}

TEST_F(ApplyCorrectionsDialogTest, DefaultsFollowTheLogMapAndGreyErrorAsPercentage)
{
    // This name alone changes the defaults: the multiplier becomes -0.01 and the error is taken as
    // an absolute value, not as a percentage.
    logMap->setName(String("Oxygen Feedback"));
    ApplyCorrectionsDialog* dialog = ApplyCorrectionsDialog::open(*view);
    ASSERT_NE(dialog, nullptr);
    CorrectionSettings& settings = dialog->settings();
    // A value that is no default, so the check below fails if restoreDefaults() leaves the setting
    // alone.
    settings.multiplier = 3.0;
    dialog->restoreDefaults();
    EXPECT_EQ(settings.multiplier, -0.01);
    EXPECT_FALSE(settings.errorAsPercent);
    EXPECT_FALSE(property(*dialog, "Error as Percentage")->isEnabled());
    logMap->setName(String("lambda"));
    // The log map's attribute takes precedence over the usual multiplier. With the ordinary name
    // back, the percentage setting is on and can be edited again.
    logMap->setAttribute(String("correction_mul"), String("0.5"));
    dialog->restoreDefaults();
    EXPECT_EQ(settings.multiplier, 0.5);
    EXPECT_TRUE(settings.errorAsPercent);
    EXPECT_TRUE(property(*dialog, "Error as Percentage")->isEnabled());
    dialog->Destroy();
}

TEST_F(ApplyCorrectionsDialogTest, ALogMapWithoutBaseMapOffersNoCorrections)
{
    logMap->setBaseMap(nullptr);
    // The log map is handed to the view again after losing its base map. Without a map to correct,
    // the query, the view's command and the direct opening all have to refuse.
    view->setViewObject(session.get(), logMap);
    EXPECT_FALSE(view->canShowCorrectionsDialog());
    EXPECT_FALSE(view->showCorrectionsDialog());
    EXPECT_EQ(ApplyCorrectionsDialog::open(*view), nullptr);
}

// The dialog beside the base map's grid showing its preview, in both themes
// at 100 % and 150 %.
TEST_F(ApplyCorrectionsDialogTest, PicturesOfTheDialogAndItsPreview)
{
    // Saving a PNG needs its handler. Handlers are global to the process, so it is added only when
    // no earlier test has done so.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // Each shot builds its own frame under its own theme and scale. The view goes with this one,
    // so view and model must not be used until the loop has set them again.
    delete window;
    window = nullptr;
    korr::testing::runPendingCalls(2);
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    // The readings run from 0.90 to 1.06, so the preview shows corrections both ways: with a
    // multiplier of -1 the first cell falls to 90 and the last rises to 106.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            logged(r, c, float(0.9 + 0.05 * r + 0.02 * c), 5);
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Theme and scale are set before any window is made, so that the windows are created under
        // them.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        gw::ProgramGraphicsScope shotGraphics;
        window = new wxFrame(nullptr, wxID_ANY, "corrections", wxPoint(0, 0), wxSize(640, 400));
        window->Show();
        view = new MapGridPanel(window);
        view->setViewObject(session.get(), logMap);
        auto* baseView = new MapGridPanel(window);
        baseView->setViewObject(session.get(), base);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(view, 1, wxEXPAND);
        sizer->Add(baseView, 1, wxEXPAND);
        window->SetSizer(sizer);
        window->Layout();
        model = view->objectModel();
        model->getLogMapCorrections().selectedOnly = false;
        ApplyCorrectionsDialog* dialog = ApplyCorrectionsDialog::open(*view);
        ASSERT_NE(dialog, nullptr);
        // A failed ASSERT inside this lambda leaves only the lambda, so the dialog and the frame
        // are still taken down after it.
        const auto save = [&](wxWindow* what, const std::string& name) {
            // Deferred calls and queued events are worked off before the repaint, so that the
            // picture shows the finished layout.
            korr::testing::runPendingCalls(2);
            for (int i = 0; i < 3; ++i)
                wxTheApp->Yield(true);
            what->Refresh();
            what->Update();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(what, bitmap, 24);
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
                korr::testing::screenshotPath(name + "-" + shot.name + ".png").string(),
                wxBITMAP_TYPE_PNG));
        };
        save(dialog, "apply-corrections");
        save(baseView, "apply-corrections-preview");
        // The dialog goes before the view it belongs to, and the pending calls run before the next
        // shot changes the theme.
        dialog->Destroy();
        delete window;
        window = nullptr;
        korr::testing::runPendingCalls(2);
    }
}

} // namespace korr::apply_corrections_test
