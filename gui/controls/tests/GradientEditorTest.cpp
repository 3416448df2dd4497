// The gradient editor, its panel and dialog as windows: which stops can be
// moved and deleted, adding nodes without changing the look, dragging stops
// and mid points with the mouse, the colour field's round trip, the
// "Custom..." runner, and a screenshot of the dialog.
#include "gui/controls/GradientEditor.h"
#include "gui/controls/ColourPicker.h"
#include "gui/controls/GradientEditorDialog.h"
#include "gui/controls/GradientEditorPanel.h"
#include "gui/controls/GradientModels.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/SpinBox.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <cmath>
#include <string>

using namespace korr;
using namespace korr::gui::wx;

namespace {

SmartColour rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return SmartColour(ColourRgba{r, g, b});
}

// Stops at 0, 0.2, 0.6, 1: black, red, green, white.
Gradient editorStops()
{
    Gradient g =
        Gradient::fromStops({GradientNode(rgb(0, 0, 0)), GradientNode(rgb(255, 0, 0)),
                             GradientNode(rgb(0, 255, 0)), GradientNode(rgb(255, 255, 255))});
    g.setStopPosition(1, 0.2);
    g.setStopPosition(2, 0.6);
    return g;
}

class GradientEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "gradient", wxPoint(30, 30), wxSize(360, 300));
        panel = new GradientEditorPanel(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        panel->setGradient(editorStops());
        korr::testing::settle(3);
        editor = panel->editor();
    }
    void TearDown() override
    {
        frame->Destroy();
        korr::testing::settle(3);
    }
    void mouse(wxEventType type, wxPoint at, bool leftDown)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_leftDown = leftDown;
        event.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(event);
    }
    wxPoint stopPoint(double position) const
    {
        const GradientEditorGeometry g = editor->geometry();
        return wxPoint(g.xOf(position), g.markers.y + g.markers.height - 3);
    }
    void drag(wxPoint from, int toX)
    {
        mouse(wxEVT_LEFT_DOWN, from, true);
        mouse(wxEVT_MOTION, wxPoint(toX, from.y), true);
    }
    void release(wxPoint at) { mouse(wxEVT_LEFT_UP, at, false); }

    wxFrame* frame = nullptr;
    GradientEditorPanel* panel = nullptr;
    GradientEditor* editor = nullptr;
};

TEST_F(GradientEditorTest, EndStopsAreRecolouredButNeitherMovedNorDeleted)
{
    struct Case
    {
        int stop;
        bool movable;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.stop);
        panel->selectNode(c.stop);
        EXPECT_EQ(panel->positionField()->IsEnabled(), c.movable);
        EXPECT_EQ(panel->deleteButton()->IsEnabled(), c.movable);
        EXPECT_EQ(panel->indexField()->value(), c.stop);
        EXPECT_EQ(panel->indexField()->maximum(), 3);

        const Gradient before = panel->gradient();
        panel->setNodePosition(0.5);
        panel->deleteNode();
        if (c.movable) {
            EXPECT_EQ(panel->gradient().stopCount(), 3);
        } else {
            EXPECT_EQ(panel->gradient(), before);
        }

        panel->setGradient(editorStops());
        panel->selectNode(c.stop);
        panel->setNodeColour(rgb(1, 2, 3));
        EXPECT_EQ(panel->gradient().stopNode(c.stop).colour.colour(), (ColourRgba{1, 2, 3}));
        panel->setGradient(editorStops());
    }
    // The ends cannot be dragged either.
    const wxPoint end = stopPoint(1.0);
    drag(end, end.x - 60);
    release(end);
    EXPECT_EQ(panel->gradient(), editorStops());
    EXPECT_EQ(editor->selected(), 3);
}

TEST_F(GradientEditorTest, AddingANodeKeepsTheLook)
{
    struct Case
    {
        int selected;
        int added;       // index of the new stop
        double position; // where it is put
    };
    for (const Case c : {Case{0, 1, 0.1}, Case{3, 3, 0.8}, Case{2, 2, 0.4}}) {
        SCOPED_TRACE(c.selected);
        panel->setGradient(editorStops());
        panel->selectNode(c.selected);
        panel->addNode();
        const Gradient& g = panel->gradient();
        ASSERT_EQ(g.stopCount(), 5);
        EXPECT_EQ(editor->selected(), c.added);
        EXPECT_DOUBLE_EQ(g.stopPosition(c.added), c.position);
        EXPECT_DOUBLE_EQ(g.stopNode(c.added).bias(), 0.5);
        EXPECT_EQ(panel->indexField()->maximum(), 4);
        const Gradient original = editorStops();
        for (int i = 0; i <= 100; ++i) {
            const double x = i / 100.0;
            const ColourRgba a = g.colourAt(x), b = original.colourAt(x);
            EXPECT_NEAR(a.red, b.red, 1) << x;
            EXPECT_NEAR(a.green, b.green, 1) << x;
            EXPECT_NEAR(a.blue, b.blue, 1) << x;
        }
    }
}

TEST_F(GradientEditorTest, DeletingTheLastInnerStopSelectsWithinTheStops)
{
    panel->selectNode(2);
    panel->deleteNode();
    EXPECT_EQ(panel->gradient().stopCount(), 3);
    EXPECT_EQ(editor->selected(), 2);
    EXPECT_FALSE(panel->deleteButton()->IsEnabled()); // stop 2 is now the last
}

TEST_F(GradientEditorTest, DraggingAStopPastItsNeighbourResortsAndKeepsIt)
{
    const wxPoint red = stopPoint(0.2);
    const GradientEditorGeometry geo = editor->geometry();
    drag(red, geo.xOf(0.8));
    EXPECT_EQ(editor->selected(), 2);
    EXPECT_EQ(editor->dragTarget(), 2);
    EXPECT_EQ(panel->gradient().stopNode(2).colour.colour(), (ColourRgba{255, 0, 0}));
    EXPECT_NEAR(panel->gradient().stopPosition(2), 0.8, 0.01);
    EXPECT_EQ(panel->indexField()->value(), 2);
    // It keeps following the pointer, back before the green stop.
    mouse(wxEVT_MOTION, wxPoint(geo.xOf(0.3), red.y), true);
    EXPECT_EQ(editor->selected(), 1);
    EXPECT_NEAR(panel->gradient().stopPosition(1), 0.3, 0.01);
    release(red);
    EXPECT_EQ(editor->dragTarget(), GradientEditor::kDragNone);
}

TEST_F(GradientEditorTest, DraggingTheMidPoint)
{
    panel->selectNode(1);
    const GradientEditorGeometry geo = editor->geometry();
    const wxPoint diamond(geo.xOf(0.4), geo.markers.y + geo.scaled(3));
    ASSERT_EQ(editor->hitTest(diamond).kind, GradientEditorHit::midPoint);
    drag(diamond, geo.xOf(0.2) - 5); // onto its own stop
    EXPECT_DOUBLE_EQ(panel->gradient().stopNode(1).bias(), 1.0);
    EXPECT_DOUBLE_EQ(panel->midPointField()->value(), 0.0);
    // The blend jumps to the next stop's colour right after the stop.
    EXPECT_EQ(panel->gradient().colourAt(0.21), (ColourRgba{0, 255, 0}));
    release(diamond);

    // Stops sharing a position: the bias stays.
    Gradient shared = editorStops();
    shared.node(1).setBias(0.3);
    shared.setStopPosition(2, 0.2);
    panel->setGradient(shared);
    panel->selectNode(1);
    const wxPoint atStop(geo.xOf(0.2), geo.markers.y + geo.scaled(3));
    ASSERT_EQ(editor->hitTest(atStop).kind, GradientEditorHit::midPoint);
    drag(atStop, geo.xOf(0.5));
    EXPECT_DOUBLE_EQ(panel->gradient().stopNode(1).bias(), 0.3);
    release(atStop);
}

TEST_F(GradientEditorTest, APressOnNothingCapturesAndMovesNothing)
{
    const GradientEditorGeometry geo = editor->geometry();
    const wxPoint empty(geo.xOf(0.4), geo.markers.y + geo.markers.height - 2);
    ASSERT_EQ(editor->hitTest(empty), GradientEditorHit::noHit());
    drag(empty, geo.xOf(0.9));
    EXPECT_EQ(editor->dragTarget(), GradientEditor::kDragNone);
    EXPECT_EQ(panel->gradient(), editorStops());
    release(empty);
}

TEST_F(GradientEditorTest, FieldsDriveTheSelectedStop)
{
    panel->indexField()->setValue(1);
    EXPECT_EQ(editor->selected(), 1);
    panel->positionField()->setValue(0.9);
    EXPECT_EQ(editor->selected(), 2); // past the green stop
    EXPECT_DOUBLE_EQ(panel->gradient().stopPosition(2), 0.9);
    panel->midPointField()->setValue(1.0);
    EXPECT_DOUBLE_EQ(panel->gradient().stopNode(2).bias(), GradientNode::minimumBias);
}

TEST_F(GradientEditorTest, TypedFieldTextsKeepTheStopsFiniteAndInRange)
{
    struct Case
    {
        const char* typed;
        double position; // of the dragged red stop afterwards
        double bias;     // of its node
    };
    // Red starts at 0.2 with bias 0.5; the knob edits hold 0..1 and take
    // neither NaN nor infinities.
    const Case cases[] = {
        {"nan", 0.2, 0.5},  {"-nan", 0.2, 0.5},  {"inf", 0.2, 0.5},
        {"-inf", 0.2, 0.5}, {"abc", 0.2, 0.5},   {"", 0.2, 0.5},
        {"-3", 0.0, 1.0},   {"7", 1.0, GradientNode::minimumBias}, {"0.25", 0.25, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        panel->setGradient(editorStops());
        panel->selectNode(1);
        panel->positionField()->field()->editingFinished(String(c.typed));
        panel->midPointField()->field()->editingFinished(String(c.typed));
        const Gradient& g = panel->gradient();
        ASSERT_EQ(g.stopCount(), 4);
        for (int i = 0; i < g.stopCount(); ++i) {
            EXPECT_TRUE(std::isfinite(g.stopPosition(i))) << i;
            EXPECT_TRUE(i == 0 || g.stopPosition(i - 1) <= g.stopPosition(i)) << i;
        }
        const int red = editor->selected();
        EXPECT_EQ(g.stopNode(red).colour.colour(), (ColourRgba{255, 0, 0}));
        EXPECT_DOUBLE_EQ(g.stopPosition(red), c.position);
        EXPECT_DOUBLE_EQ(g.stopNode(red).bias(), c.bias);
        EXPECT_EQ(g.stopPosition(0), 0.0);
        EXPECT_EQ(g.stopPosition(3), 1.0);
    }
}

TEST_F(GradientEditorTest, DestroyedWhileDraggingLetsTheMouseGo)
{
    const wxPoint red = stopPoint(0.2);
    mouse(wxEVT_LEFT_DOWN, red, true);
    ASSERT_TRUE(editor->HasCapture());
    ASSERT_EQ(editor->dragTarget(), 1);
    wxWeakRef<wxWindow> gone(editor);
    panel->Destroy();
    korr::testing::settle(3);
    EXPECT_FALSE(gone);
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    // A later window can capture and release the mouse as usual.
    auto* other = new wxWindow(frame, wxID_ANY);
    other->CaptureMouse();
    EXPECT_TRUE(other->HasCapture());
    other->ReleaseMouse();
}

TEST_F(GradientEditorTest, TheColourPickerShowsTheStopAndTakesPicks)
{
    ColourPicker* picker = panel->colourField();
    panel->selectNode(2);
    EXPECT_EQ(picker->colour().colour(), (ColourRgba{0, 255, 0}));
    picker->setColour(rgb(9, 8, 7));
    EXPECT_EQ(panel->gradient().stopNode(2).colour.colour(), (ColourRgba{9, 8, 7}));
    // Another stop shows its own colour and keeps it.
    panel->selectNode(1);
    EXPECT_EQ(picker->colour().colour(), (ColourRgba{255, 0, 0}));
    EXPECT_EQ(panel->gradient().stopNode(1).colour.colour(), (ColourRgba{255, 0, 0}));
}

TEST(GradientEditorRunner, InstallsOnlyWhereNoneIs)
{
    using Hook = GradientModelGroupPicker::DialogRunnerHook;
    {
        const Hook::Scope none(nullptr);
        installGradientEditorRunner();
        const auto& runner = Hook::get();
        ASSERT_TRUE(runner);
        EXPECT_EQ(*runner.target<int (*)(wxWindow*, Gradient&)>(), &runGradientEditor);
    }
    const Hook::Scope other([](wxWindow*, Gradient&) { return wxID_CANCEL; });
    installGradientEditorRunner();
    EXPECT_EQ(Hook::get().target<int (*)(wxWindow*, Gradient&)>(), nullptr);
}

TEST(GradientEditorScreenshot, DialogInBothThemes)
{
    wxInitAllImageHandlers();
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        // The theme as the program applies it; the dialog is made in it.
        korr::testing::ThemeScope theme(mode);
        auto* dialog = new GradientEditorDialog(nullptr, String("Gradient Editor"));
        Gradient g = editorStops();
        g.node(1).setBias(0.3);
        dialog->setGradient(g);
        dialog->panel()->selectNode(1);
        dialog->SetSize(wxSize(420, 320));
        dialog->Show();
        korr::testing::settle(3);
        wxBitmap shot;
        renderWindowToBitmap(dialog, shot, 24);
        const wxImage image = shot.ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        image.SaveFile(korr::testing::screenshotPath("gradient-editor-" + look + ".png").string(),
                       wxBITMAP_TYPE_PNG);
        korr::testing::expectLabelsRead(image, dialog);
        dialog->Destroy();
        korr::testing::settle(3);
    }
}

} // namespace
