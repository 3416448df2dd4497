// Gauge thresholds: their stored form in text and binary archives, the grid
// model's texts, edits and sorting, and the editor dialog driven through the
// modal runner.
#include "app/dashboard/gauges/GaugeThreshold.h"
#include "app/dashboard/gauges/GaugeThresholdsPanel.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/controls/ColourPicker.h"
#include "gui/controls/GradientPicker.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <sstream>
#include <wx/frame.h>
#include <wx/image.h>

namespace gauge_threshold_test {

using txcore::GaugeThreshold;
using txcore::GaugeThresholdList;
using txcore::ShadingGradient;
using txcore::ShadingSolid;
namespace gw = korr::gui::wx;

// Tests without the editor fixture build this ahead of their first threshold, because a default
// threshold is expected to carry the gradient Predefined/GreenOrangeRed, which has to be
// registered to be found by name.
struct Presets
{
    Presets() { gw::addPresetGradients(); }
};

// The list is taken by value because serializeThresholds serves both directions and so wants a
// list it may change. A copy also lets callers pass a braced list.
korr::String writeText(GaugeThresholdList list)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The root element lives in its own block so that it is closed before the text is taken
        // from the archive.
        korr::ArchiveElement root(L"threshold_markers", out);
        txcore::serializeThresholds(out, list);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

// The text is parsed before the root element is opened, since opening it looks into the parsed
// content. A refused list leaves here as an exception, which the test for overlong lists relies
// on.
GaugeThresholdList readText(const korr::String& text)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    korr::ArchiveElement root(L"threshold_markers", in);
    GaugeThresholdList list;
    txcore::serializeThresholds(in, list);
    return list;
}

// A plain, case-sensitive search in the UTF-8 text, so a part may be a fragment such as an open
// tag with its first attribute.
bool contains(const korr::String& text, const char* part)
{
    return text.toUtf8().find(part) != std::string::npos;
}

// Zero limits are written out like any others, and a solid threshold stores its colour but no
// trace of the gradient it also holds.
TEST(GaugeThreshold, ADefaultIsSolidNamedRedFromZeroToZero)
{
    Presets presets;
    const GaugeThreshold t;
    EXPECT_EQ(t.minimum, 0.0);
    EXPECT_EQ(t.maximum, 0.0);
    EXPECT_EQ(t.shadingType, ShadingSolid);
    EXPECT_EQ(t.colour.qualifiedName(), korr::String("Named/Red"));
    EXPECT_EQ(t.gradient.qualifiedName(), korr::String("Predefined/GreenOrangeRed"));
    const korr::String text = writeText({t});
    EXPECT_TRUE(contains(text, "<item minimum=\"0\" maximum=\"0\" shading_type=\"Solid\">"))
        << text.toUtf8();
    EXPECT_TRUE(contains(text, "<colour value=\"Named/Red\"")) << text.toUtf8();
    EXPECT_FALSE(contains(text, "gradient")) << text.toUtf8();
}

TEST(GaugeThreshold, AGradientBandStoresItsGradientOnly)
{
    Presets presets;
    GaugeThreshold t;
    // The minimum lies above the maximum. Neither the writer nor the reader swaps or clamps them,
    // as the comparison after the round trip shows.
    t.minimum = 6000;
    t.maximum = 4000; // kept as entered
    t.shadingType = ShadingGradient;
    const korr::String text = writeText({t});
    EXPECT_TRUE(contains(text, "shading_type=\"Gradient\"")) << text.toUtf8();
    EXPECT_TRUE(contains(text, "<gradient")) << text.toUtf8();
    EXPECT_FALSE(contains(text, "<colour")) << text.toUtf8();
    const GaugeThresholdList back = readText(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.front(), t);
    // The stored text has no colour, so the reader's default applies. The thresholds compare equal
    // because the written one still had the default too; another colour would not have survived.
    EXPECT_EQ(back.front().colour.qualifiedName(), korr::String("Named/Red"));
}

TEST(GaugeThreshold, ReadingAppliesWhatIsPresent)
{
    Presets presets;
    struct Case
    {
        const char* item;
        double minimum, maximum;
        txcore::ShadingType shading;
    };
    // In turn: a shading name in lower case; an unknown name, which falls back to solid, with the
    // missing maximum left at 0; a maximum and a colour alone; and limits that are not finite,
    // both read as 0.
    const Case cases[] = {
        {R"(<item minimum="1" maximum="2" shading_type="gradient"/>)", 1, 2, ShadingGradient},
        {R"(<item minimum="1" shading_type="Checked"/>)", 1, 0, ShadingSolid},
        {R"(<item maximum="5"><colour value="Named/Blue"/></item>)", 0, 5, ShadingSolid},
        {R"(<item minimum="nan" maximum="inf"/>)", 0, 0, ShadingSolid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const GaugeThresholdList list =
            readText(korr::String("<threshold_markers>") + korr::String(c.item) +
                     korr::String("</threshold_markers>"));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front().minimum, c.minimum);
        EXPECT_EQ(list.front().maximum, c.maximum);
        EXPECT_EQ(list.front().shadingType, c.shading);
    }
    const GaugeThresholdList blue = readText(korr::String(
        R"(<threshold_markers><item><colour value="Named/Blue"/></item></threshold_markers>)"));
    EXPECT_EQ(blue.front().colour.qualifiedName(), korr::String("Named/Blue"));
}

TEST(GaugeThreshold, NamesIgnoreCaseAndUnknownsAreSolid)
{
    txcore::ShadingType type = ShadingGradient;
    EXPECT_TRUE(txcore::shadingTypeFromName(korr::String("GRADIENT"), type));
    EXPECT_EQ(type, ShadingGradient);
    // An unknown name is reported by the result and also overwrites the output: the Gradient left
    // from the call above becomes Solid.
    EXPECT_FALSE(txcore::shadingTypeFromName(korr::String("Plaid"), type));
    EXPECT_EQ(type, ShadingSolid);
    EXPECT_EQ(txcore::shadingTypeName(7), korr::String());
}

// The limit on the number of thresholds is checked in both stored forms: a binary count that is
// too high, and an XML root with too many items.
TEST(GaugeThreshold, BinaryListsRoundTripAndLongOnesAreRefused)
{
    Presets presets;
    GaugeThresholdList list(3);
    // The first and last items are changed in different ways, so items lost or read back in
    // another order would show in the comparison.
    list.back().shadingType = ShadingGradient;
    list.front().maximum = 8000;
    std::stringstream bytes(std::ios::in | std::ios::out | std::ios::binary);
    {
        // A stringstream is both an input and an output stream, so the cast picks the side the
        // archive works on. The block ends the writer before the reader starts on the same bytes.
        korr::Archive out(static_cast<std::ostream&>(bytes), korr::ArchiveWrite);
        txcore::serializeThresholds(out, list);
    }
    GaugeThresholdList back;
    {
        korr::Archive in(static_cast<std::istream&>(bytes), korr::ArchiveRead);
        txcore::serializeThresholds(in, back);
    }
    EXPECT_EQ(back, list);

    std::stringstream huge(std::ios::in | std::ios::out | std::ios::binary);
    {
        korr::Archive out(static_cast<std::ostream&>(huge), korr::ArchiveWrite);
        // A bare count one above the limit, with no items after it.
        std::uint32_t count = txcore::kMaxThresholds + 1;
        korr::transfer(out, count);
    }
    korr::Archive in(static_cast<std::istream&>(huge), korr::ArchiveRead);
    GaugeThresholdList none;
    EXPECT_THROW(txcore::serializeThresholds(in, none), korr::ArchiveReadFailException);

    korr::String many("<threshold_markers>");
    // With <= the loop runs once more than the limit, so the text holds kMaxThresholds + 1 items.
    for (std::uint32_t i = 0; i <= txcore::kMaxThresholds; ++i)
        many += korr::String("<item/>");
    many += korr::String("</threshold_markers>");
    EXPECT_THROW(readText(many), korr::ArchiveReadFailException);
}

// ---- The grid model ----

TEST(GaugeThresholdModel, TextsEditsAndTextSort)
{
    Presets presets;
    txcore::GaugeThresholdModel model;
    GaugeThresholdList list(3);
    auto it = list.begin();
    (it++)->minimum = 9;
    (it++)->minimum = 10;
    it->minimum = 1234.56789012;
    model.load(list);
    ASSERT_EQ(model.count(), 3);
    EXPECT_EQ(model.columnTitle(0), korr::String("Minimum"));
    EXPECT_EQ(model.columnTitle(3), korr::String("Colour"));
    EXPECT_EQ(model.columnTitle(4), korr::String());
    // The display text is rounded to 1234.5679, while the row keeps the full 1234.56789012. The
    // comparison with the loaded list at the end depends on that.
    EXPECT_EQ(model.text(korr::ModelIndex(2, 0), korr::DisplayRole), korr::String("1234.5679"));
    EXPECT_EQ(model.text(korr::ModelIndex(0, 3), korr::DisplayRole), korr::String("Named/Red"));

    std::vector<int> rows{0, 1, 2};
    // Sorting reorders the row numbers passed in, not the model's rows. It compares the texts
    // character by character: "10" precedes "1234.5679" because 0 sorts before 2, and "9" comes
    // last, which gives rows 1, 2, 0.
    model.sort(nullptr, rows, 0, korr::ModelSortMode::Ascending);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 0})) << "\"10\" before \"1234...\" before \"9\"";

    // A shading switch changes the colour cell and keeps the colour.
    model.setShading(0, ShadingGradient);
    EXPECT_EQ(model.text(korr::ModelIndex(0, 3), korr::DisplayRole),
              korr::String("Predefined/GreenOrangeRed"));
    model.setShading(0, ShadingSolid);
    EXPECT_EQ(model.text(korr::ModelIndex(0, 3), korr::DisplayRole), korr::String("Named/Red"));

    // Moving the first row up or the last down changes nothing.
    korr::ModelSelection first(korr::ModelIndex(0, 0));
    // Row 1 has room to move up, but row 0 has not, so the selection is refused as a whole.
    first.add(korr::ModelIndex(1, 0));
    EXPECT_FALSE(model.moveRows(first, -1));
    korr::ModelSelection last(korr::ModelIndex(1, 0));
    last.add(korr::ModelIndex(2, 0));
    EXPECT_FALSE(model.moveRows(last, 1));
    GaugeThresholdList stored;
    model.store(stored);
    // After the sort, the shading switched there and back, and the refused moves, the model must
    // still hand back exactly what was loaded.
    EXPECT_EQ(stored, list);
}

// ---- The editor ----

class GaugeThresholdsEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gw::addPresetGradients();
        frame = new wxFrame(nullptr, wxID_ANY, "thresholds", wxPoint(40, 40), wxSize(320, 200));
        frame->Show();
    }
    void TearDown() override { delete frame; }

    // Sends the button's command event through its own handler. Handlers have run when this
    // returns, so the effect can be checked on the next line.
    static void click(gw::Button* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
};

// Each round edits a fresh copy of the one-item list. The runner adds a row and fills it in either
// way, so only the answer decides whether the caller's list changes.
TEST_F(GaugeThresholdsEditorTest, OkTakesTheEditsAndCancelChangesNothing)
{
    GaugeThresholdList list(1);
    list.front().maximum = 7000;
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        GaugeThresholdList edited = list;
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            auto* editor = dynamic_cast<txcore::GaugeThresholdsEditor*>(&dialog);
            EXPECT_NE(editor, nullptr);
            if (!editor)
                return int(wxID_CANCEL);
            EXPECT_EQ(editor->GetTitle(), "Gauge Threshold Markers Editor");
            EXPECT_EQ(editor->GetSize(), gw::scaleByDpi(editor, 500, 300));
            txcore::GaugeThresholdsPanel* panel = editor->panel();
            EXPECT_EQ(panel->GetName(), "GaugeThresholdsPanel");
            EXPECT_EQ(panel->model().count(), 1);
            click(panel->addButton()); // nothing selected: appended
            EXPECT_EQ(panel->model().count(), 2);
            // Row 1 is the one just appended. The values go in through the model, with no cell
            // editor open.
            panel->model().setMinimum(1, 8000);
            panel->model().setMaximum(1, 9000);
            return int(ok ? wxID_OK : wxID_CANCEL);
        });
        EXPECT_EQ(txcore::GaugeThresholdsEditor::edit(frame, edited), ok);
        // The dialog held two rows when it was cancelled; the caller's list must still have its
        // one.
        if (!ok) {
            EXPECT_EQ(edited, list);
            continue;
        }
        ASSERT_EQ(edited.size(), 2u);
        EXPECT_EQ(edited.front(), list.front());
        EXPECT_EQ(edited.back().minimum, 8000.0);
        EXPECT_EQ(edited.back().maximum, 9000.0);
        EXPECT_EQ(edited.back().colour.qualifiedName(), korr::String("Named/Red"));
    }
}

TEST_F(GaugeThresholdsEditorTest, TheColourCellsEditorFollowsTheShading)
{
    // The panel is a child of the frame but lives on the stack. It is destroyed at the end of the
    // test and leaves its parent then, before TearDown deletes the frame.
    txcore::GaugeThresholdsPanel panel(frame);
    panel.SetSize(400, 200);
    GaugeThresholdList list(1);
    panel.setThresholds(list);
    int changes = 0;
    panel.changed.connect(&panel, [&changes] { ++changes; });
    // Opens the editor of the first row's Colour cell and tells which picker it is: 1 for colour,
    // 2 for gradient, 0 for neither. The type is read before the editor is closed, and closing
    // with Cancel stores nothing.
    const auto editorKind = [&] {
        wxWindow* editor = panel.grid()->editorFor(0, 3, false);
        const bool colour = dynamic_cast<gw::ColourPicker*>(editor) != nullptr;
        const bool gradient = dynamic_cast<gw::GradientPicker*>(editor) != nullptr;
        panel.grid()->closeEditor(korr::CloseEditorAction::Cancel);
        return colour ? 1 : gradient ? 2 : 0;
    };
    EXPECT_EQ(editorKind(), 1);
    panel.model().setShading(0, ShadingGradient);
    EXPECT_EQ(editorKind(), 2);
    EXPECT_GT(changes, 0);
    GaugeThresholdList back;
    panel.thresholds(back);
    // The colour is not on show while the shading is a gradient, but the threshold keeps it.
    EXPECT_EQ(back.front().colour.qualifiedName(), korr::String("Named/Red"));
}

TEST_F(GaugeThresholdsEditorTest, LooksInBothThemesAtBothScales)
{
    // The handler is added once per process; wxWidgets takes ownership of it, so it is not deleted
    // here.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The first window the display maps in a run may stay blank: a first
    // picture that is not kept.
    for (const int step : {-1, 0, 1, 2, 3}) {
        // Steps 0 and 1 are light and dark at 100 percent, steps 2 and 3 the same at 150.
        const int percent = step < 2 ? 100 : 150;
        // Step -1 needs its own case: -1 % 2 is -1 in C++, which would count as dark below.
        const int dark = step < 0 ? 0 : step % 2;
        korr::testing::DisplayScale scale(percent);
        {
            // Scale and theme are in force before the dialog is built, and the dialog is destroyed
            // before either of them ends.
            korr::testing::ThemeScope theme;
            theme.apply(dark);
            txcore::GaugeThresholdsEditor dialog(frame);
            GaugeThresholdList list(3);
            auto it = list.begin();
            it->minimum = 0;
            (it++)->maximum = 4000;
            it->minimum = 4000;
            it->maximum = 6500;
            (it++)->colour.parse(korr::String("Named/Orange"));
            it->minimum = 6500;
            it->maximum = 8000;
            it->shadingType = ShadingGradient;
            dialog.panel()->setThresholds(list);
            dialog.Show();
            dialog.Layout();
            dialog.SendSizeEvent();
            // The grid and its header take their metrics from their first
            // paints: a few rounds until the picture holds still.
            for (int round = 0; round < 6; ++round) {
                korr::testing::settle(5);
                dialog.Refresh();
            }
            korr::testing::settle(5);
            const std::string name = std::string("gauge-thresholds-editor-") +
                                     (dark ? "dark-" : "light-") + std::to_string(percent) + ".png";
            // The picture comes from the screen, not from the dialog's own drawing, so the dialog
            // has to be shown and painted by now.
            const wxImage shot = gw::captureScreen(dialog.GetScreenRect());
            if (step >= 0)
                shot.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
            dialog.Hide();
        }
    }
}

} // namespace gauge_threshold_test
