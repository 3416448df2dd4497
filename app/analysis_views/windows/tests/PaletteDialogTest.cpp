// The palette dialog, its generator and the layer configuration panel under
// the test display: the layer list and the edits written into the layer set,
// the generator's live palette and its restore on Cancel, the palette
// dialog's counts, context menu, clipboard, files and generator, the dialog
// a log context opens through its hook, and pictures of all three.
#include "app/analysis_views/windows/PaletteDialog.h"
#include "app/analysis_views/windows/LayerConfigPanel.h"
#include "app/analysis_views/windows/LayerIcons.h"
#include "app/analysis_views/windows/PaletteGeneratorDialog.h"

#include "analysis/logdata/Layers.h"
#include "analysis/logdata/Palette.h"
#include "app/analysis_views/PaletteGenerator.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"
#include "app/analysis_views/windows/GraphColours.h"
#include "core/runtime/settings/Settings.h"
#include "gui/controls/ColourPicker.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/SpinBox.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/SettledCapture.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace palettedialogtest {

using lumo::LayerConfigPanel;
using lumo::PaletteDialog;
using lumo::PaletteGeneratorDialog;

// A value typed into a spin box and committed, as the user enters it.
void setSpin(korr::gui::wx::SpinBox& spin, int value)
{
    // Returns with the edit already applied: the tests read the layer set or the palette on the
    // next line, without running the event loop in between.
    spin.setText(korr::String(std::to_string(value)));
}

// A picture that fails is reported with its name and does not stop the caller, so the remaining
// pictures are still taken.
void savePicture(wxWindow& window, const std::string& name)
{
    window.Show();
    window.Raise();
    // The window has to be on the screen before it is repainted and captured, so showing, waiting,
    // repainting and capturing keep this order.
    korr::testing::settleSteady([&] { return window.IsShownOnScreen(); });
    window.Refresh();
    window.Update();
    const wxImage shot = korr::testing::settledCapture(&window);
    // The image library owns the handlers it is given. Looking first keeps later pictures from
    // registering another PNG handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The && matters: an image that is not valid is never asked to save itself.
    EXPECT_TRUE(shot.IsOk() && shot.SaveFile(wxString(korr::testing::screenshotPath(name).string()),
                                             wxBITMAP_TYPE_PNG))
        << name;
}

// Counts the layer set's change announcements.
struct ConfigListener : korr::GuardedObject, korr::EventHandler<lumo::events::LayerConfigChanged>
{
    // Only the number of announcements is kept. A test notes the count before an edit and compares
    // it afterwards, so earlier edits don't matter.
    void handleEvent(const lumo::events::LayerConfigChanged&) override { ++count; }
    int count = 0;
};

// Gives each test its own log context, whose palette and layer set the dialogs edit, and a visible
// frame as parent of those dialogs. The windows refer to data inside the context, so they have to
// go first: the destructor deletes the frame before the members are destroyed. Tests may therefore
// leave a window to the frame, as the skipped clipboard tests do.
class PaletteDialogTest : public ::testing::Test
{
protected:
    PaletteDialogTest() : context(lumo::makeAnalysisServices())
    {
        frame = new wxFrame(nullptr, wxID_ANY, "palette", wxDefaultPosition, wxSize(400, 300));
        frame->Show();
    }
    // Deleting ends the frame and its child windows at once, while the context still exists.
    // Destroy() on a top-level window waits for idle time, by which point the context would be
    // gone.
    ~PaletteDialogTest() override { delete frame; }

    lumo::Layers& layers() { return context.layers(); }
    // Copies the colours row by row, with the layers of a channel side by side: with two layers,
    // row 1, layer 1 is entry 3. The result is a snapshot that later edits leave alone. Two
    // snapshots compare cell by cell only if both palettes have the same counts.
    std::vector<korr::RgbaColour> cells(const lumo::Palette& palette)
    {
        std::vector<korr::RgbaColour> all;
        for (int row = 0; row < palette.channelCount(); ++row)
            for (int layer = 0; layer < palette.layerCount(); ++layer)
                all.push_back(palette.colour(row, layer).colour());
        return all;
    }

    // Declared first, so it is set up before the context and outlives it.
    korr::gui::wx::ProgramGraphicsScope graphics;
    lumo::LogContextImpl context;
    wxFrame* frame = nullptr;
};

// ---- Layer configuration ----

TEST_F(PaletteDialogTest, LayerListShowsAtLeastEightRows)
{
    // No layer is added here, yet the list has eight rows. Eight is the lower limit; the next test
    // loads twelve layers and gets twelve rows.
    LayerConfigPanel panel(frame, layers());
    ASSERT_EQ(panel.model().rowCount(), 8);
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(panel.model().text(panel.model().index(row, 0), korr::DisplayRole).toStdString(),
                  "Layer " + std::to_string(row + 1));
    EXPECT_EQ(panel.selectedLayer(), 0);
    ASSERT_EQ(panel.colourMode().count(), 3);
    EXPECT_EQ(panel.colourMode().itemText(0).toStdString(), "Fixed");
    EXPECT_EQ(panel.colourMode().itemText(1).toStdString(), "MainLayer");
    EXPECT_EQ(panel.colourMode().itemText(2).toStdString(), "Palette");
    // The mode box shows the mode of the selected layer, which is layer 0 in a new panel.
    EXPECT_EQ(panel.colourMode().currentValue(), layers().colourMode(0));
}

TEST_F(PaletteDialogTest, TwelveLayersListTwelveRowsAndTheLastOneEdits)
{
    std::vector<lumo::LayerPtr> twelve;
    for (int i = 0; i < 12; ++i) {
        // The vector holds the layers for the length of the test; the layer set is handed plain
        // pointers to them.
        twelve.emplace_back(new lumo::Layer(nullptr, i));
        layers().addLoadedLayer(twelve.back().get());
    }
    ASSERT_EQ(layers().count(), 12u);
    LayerConfigPanel panel(frame, layers());
    ASSERT_EQ(panel.model().rowCount(), 12);
    EXPECT_EQ(panel.model().text(panel.model().index(11, 0), korr::DisplayRole).toStdString(),
              "Layer 12");
    // Row numbers start at 0 and the names at 1, so row 11 is "Layer 12".
    panel.selectLayer(11);
    EXPECT_EQ(panel.selectedLayer(), 11);
    setSpin(panel.lineWidth(), 4);
    EXPECT_EQ(layers().displaySettings(11).lineWidth, 4.0);
    // The neighbouring layer keeps its width of 1, so the edit reached the selected layer and not
    // the one beside it.
    EXPECT_EQ(layers().displaySettings(10).lineWidth, 1.0);
    // The layer set belongs to the fixture and outlives this vector, so the layers are taken out
    // while the vector still holds them.
    for (const lumo::LayerPtr& layer : twelve)
        layers().removeLayer(layer.get());
}

TEST_F(PaletteDialogTest, EditsGoStraightIntoTheLayerSet)
{
    LayerConfigPanel panel(frame, layers());
    // This panel is never edited itself. Whatever it shows after an edit in the first one has
    // reached it through the shared layer set.
    LayerConfigPanel second(frame, layers());
    panel.selectLayer(2);
    second.selectLayer(2);
    ConfigListener listener;
    // The listener is a local object, so the end of the test removes it again. The checks in
    // between are EXPECTs, which carry on after a failure and so always reach that removal.
    layers().events().addListener(&listener);

    // Opacity, saturation and value are entered in percent and stored as factors: 50 becomes 0.5,
    // 150 becomes 1.5 and 20 becomes 0.2. Hue shift and line width are stored as typed.
    setSpin(panel.opacity(), 50);
    EXPECT_EQ(layers().displaySettings(2).opacity, 0.5);
    EXPECT_EQ(second.opacity().value(), 50) << "the other panel follows";
    korr::gui::wx::ColourWord red = 0xff0000ffu;
    lumo::LayerDisplaySettings settings = layers().displaySettings(2);
    EXPECT_TRUE(settings.adjustColour(red));
    // The colour is changed in place. Its alpha of 255 times the opacity 0.5 is 127.5, and the
    // fraction is dropped.
    EXPECT_EQ(korr::gui::wx::alphaOf(red), 127);

    setSpin(panel.hue(), 360);
    EXPECT_EQ(layers().displaySettings(2).hueShift, 360.0);
    setSpin(panel.saturation(), 150);
    setSpin(panel.value(), 20);
    setSpin(panel.lineWidth(), 3);
    EXPECT_EQ(layers().displaySettings(2).saturation, 1.5);
    EXPECT_EQ(layers().displaySettings(2).value, 0.2);
    EXPECT_EQ(layers().displaySettings(2).lineWidth, 3.0);

    // Setting the selection from code is enough to write the mode into the layer set; no click has
    // to be simulated.
    panel.colourMode().setSelection(1);
    EXPECT_EQ(layers().colourMode(2), lumo::LayerColourMode::MainLayer);
    EXPECT_EQ(second.colourMode().currentValue(), lumo::LayerColourMode::MainLayer);

    // The same colour again announces nothing; another one does.
    const int before = listener.count;
    panel.colour().setColour(layers().layerColour(2));
    // Called by hand so that the write is attempted even though the colour is the one the layer
    // already has. The new colour below is applied by setColour() alone.
    panel.applyColour();
    EXPECT_EQ(listener.count, before);
    panel.colour().setColour(korr::gui::wx::SmartColour(korr::RgbaColour{1, 2, 3, 255}));
    EXPECT_GT(listener.count, before);
    EXPECT_EQ(layers().layerColour(2).colour(), (korr::RgbaColour{1, 2, 3, 255}));

    // No selection: edits are dropped.
    panel.selectLayer(-1);
    EXPECT_EQ(panel.selectedLayer(), -1);
    // Had this edit gone through, layer 2 would have an opacity of 0.1. It must keep the 0.5 from
    // the start of the test.
    setSpin(panel.opacity(), 10);
    EXPECT_EQ(layers().displaySettings(2).opacity, 0.5);
    layers().events().removeListener(&listener);
}

// ---- Generator ----

TEST_F(PaletteDialogTest, GeneratorRegeneratesLiveAndCancelRestores)
{
    lumo::Palette& palette = context.palette();
    // Taken before the dialog exists, because its constructor already overwrites the palette.
    const std::vector<korr::RgbaColour> original = cells(palette);
    // On the heap, because endModal() destroys the dialog; a local object would be destroyed
    // twice.
    auto* dialog = new PaletteGeneratorDialog(frame, palette);
    // Generated at once with the defaults over the graph background.
    lumo::Palette expected;
    // The reference palette needs the same counts as the real one, or the two lists of cells would
    // differ in length.
    expected.setChannelCount(palette.channelCount());
    expected.setLayerCount(palette.layerCount());
    lumo::PaletteGenerator::Settings defaults;
    defaults.background = korr::RgbaColour::fromWxColour(lumo::graphColour("GraphBackground"));
    lumo::PaletteGenerator(defaults).generate(expected);
    EXPECT_EQ(cells(palette), cells(expected));

    const std::vector<korr::RgbaColour> seed0 = cells(palette);
    // Changing the seed is enough to generate again; no button is pressed.
    setSpin(dialog->seed(), 7);
    EXPECT_NE(cells(palette), seed0);

    // Minimum above Maximum pulls Maximum up; Maximum below Minimum pulls Minimum down.
    setSpin(*dialog->brightness().minimum, 230);
    EXPECT_EQ(dialog->brightness().maximum->value(), 230);
    setSpin(*dialog->hue().maximum, 0);
    EXPECT_EQ(dialog->hue().minimum->value(), 0);
    // The settings are read after the pull, so they already hold the minimum that followed its
    // maximum down to 0. The tolerance was never touched and still has its default.
    EXPECT_EQ(dialog->settings().hue.minimum, 0);
    EXPECT_EQ(dialog->settings().tolerance, 32);

    dialog->endModal(wxID_CANCEL); // destroys itself
    // Cancel undoes the generation on opening as well as the later edits. The palette belongs to
    // the context and can still be read; the dialog must not be used any more.
    EXPECT_EQ(cells(palette), original);
}

TEST_F(PaletteDialogTest, NewSeedRegeneratesWithTheSeedItShows)
{
    lumo::Palette& palette = context.palette();
    palette.setLayerCount(2);
    auto* dialog = new PaletteGeneratorDialog(frame, palette);
    // Pressed as the user presses it; the seed shown is the one generated
    // with, whatever it came out as.
    for (int press = 0; press < 3; ++press) {
        // The event carries the button's id and object as a real click would, and
        // ProcessWindowEvent() runs the handler before it returns. The new seed can therefore be
        // read straight away.
        wxCommandEvent click(wxEVT_BUTTON, dialog->newSeedButton().GetId());
        click.SetEventObject(&dialog->newSeedButton());
        dialog->newSeedButton().ProcessWindowEvent(click);
        const int seed = dialog->seed().value();
        ASSERT_GE(seed, 0);
        // Seeds run from 0 to 99999.
        ASSERT_LT(seed, 100000);
        lumo::Palette expected;
        expected.setChannelCount(palette.channelCount());
        expected.setLayerCount(palette.layerCount());
        // Taken from the dialog and not from the defaults, so the reference is generated with the
        // seed and all other values the dialog has now.
        lumo::PaletteGenerator::Settings settings = dialog->settings();
        EXPECT_EQ(settings.seed, seed);
        lumo::PaletteGenerator(settings).generate(expected);
        EXPECT_EQ(cells(palette), cells(expected)) << "press " << press;
    }
    dialog->endModal(wxID_OK); // kept
    EXPECT_NE(cells(palette), std::vector<korr::RgbaColour>());
}

TEST_F(PaletteDialogTest, GeneratorOverADestroyedPaletteDoesNothing)
{
    auto palette = std::make_unique<lumo::Palette>();
    auto* dialog = new PaletteGeneratorDialog(frame, *palette);
    // The dialog was given a reference to a palette it does not own. From here on it has to notice
    // by itself that the palette is gone.
    palette.reset();
    EXPECT_NO_THROW(dialog->regenerate());
    // Cancel normally writes the old colours back. With no palette left it must skip that and
    // still close.
    EXPECT_NO_THROW(dialog->endModal(wxID_CANCEL));
}

// ---- Palette dialog ----

TEST_F(PaletteDialogTest, ContextMenuEntriesFollowTheClipboardText)
{
    auto* dialog = new PaletteDialog(frame, context.palette(), &layers());
    const korr::ModelIndex cell = context.palette().index(0, 0);
    struct Case
    {
        const char* text;
        korr::ModelIndex index;
        bool copyColour, pasteColour, pastePalette;
    };
    // Copying a colour needs a valid cell. Pasting one needs a cell and a text that reads as a
    // colour, which "FF0000" without its '#' does not. Pasting a palette goes by a palette2 tag,
    // which may stand in the middle of other text.
    const Case cases[] = {
        {"#FF0000", cell, true, true, false},
        {"FF0000", cell, true, false, false},
        {"#FF0000", korr::ModelIndex(), false, false, false},
        {"text with <palette2 nchan=\"1\"/> inside", cell, true, false, true},
        {"", cell, true, false, false},
    };
    for (const Case& c : cases) {
        // The caller owns the menu. It is only inspected here and never popped up, so nothing
        // waits for a choice.
        std::unique_ptr<wxMenu> menu(dialog->contextMenu(c.index, korr::String(c.text)));
        ASSERT_EQ(menu->GetMenuItemCount(), 7u);
        // Entries are found by position, and separators count as positions too. Inserting or
        // moving an entry in the menu shifts the numbers checked below.
        const auto enabled = [&](std::size_t i) {
            return menu->FindItemByPosition(i)->IsEnabled();
        };
        EXPECT_EQ(enabled(0), c.copyColour) << c.text;
        EXPECT_EQ(enabled(1), c.pasteColour) << c.text;
        EXPECT_TRUE(enabled(3)) << c.text;
        EXPECT_EQ(enabled(4), c.pastePalette) << c.text;
        EXPECT_TRUE(enabled(6)) << c.text;
    }
    dialog->Destroy();
}

TEST_F(PaletteDialogTest, ColoursAndPalettesGoThroughTheClipboard)
{
    auto* dialog = new PaletteDialog(frame, context.palette());
    lumo::Palette& palette = context.palette();
    // Two layers are needed for the cell in column 1 to exist.
    palette.setLayerCount(2);
    const korr::ModelIndex cell = palette.index(1, 1);
    palette.setColour(1, 1, korr::gui::wx::SmartColour(korr::RgbaColour{0x12, 0x34, 0x56, 255}));
    dialog->copyColour(cell);
    // Where there is no clipboard the text just copied reads back empty, and the rest of the test
    // would have nothing to work on.
    if (PaletteDialog::clipboardText().empty())
        GTEST_SKIP() << "no clipboard on this display";
    EXPECT_EQ(PaletteDialog::clipboardText().toStdString(), "#123456");

    // Colours are accepted as three decimal numbers too, and come out fully opaque.
    PaletteDialog::setClipboardText(korr::String("10, 20, 30"));
    dialog->pasteColour(palette.index(0, 0));
    EXPECT_EQ(palette.colour(0, 0).colour(), (korr::RgbaColour{10, 20, 30, 255}));
    PaletteDialog::setClipboardText(korr::String("#zz"));
    dialog->pasteColour(palette.index(0, 0)); // does not parse: nothing changes
    EXPECT_EQ(palette.colour(0, 0).colour(), (korr::RgbaColour{10, 20, 30, 255}));

    dialog->copyPalette();
    const std::vector<korr::RgbaColour> copied = cells(palette);
    // Blackens one cell after the copy, so the paste has something to put back.
    palette.setColour(0, 0, korr::gui::wx::SmartColour(korr::RgbaColour{0, 0, 0, 255}));
    dialog->pastePalette();
    EXPECT_EQ(cells(palette), copied);
    dialog->Destroy();
}

TEST_F(PaletteDialogTest, HalfTransparentRedOverWhiteDrawsPink)
{
    auto* dialog = new PaletteDialog(frame, context.palette());
    // The cell blends its colour over this background. The bitmap is cleared to black, so a cell
    // that left out its background would come out dark red instead of pink.
    dialog->grid().SetBackgroundColour(*wxWHITE);
    context.palette().setColour(0, 0, korr::gui::wx::SmartColour(korr::RgbaColour{255, 0, 0, 128}));
    dialog->showBrightness().SetValue(true);
    wxBitmap bitmap(43, 20, 24);
    {
        // The inner block ends the device context, which releases the bitmap before it is
        // converted to an image.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dialog->drawCell(dc, wxRect(0, 0, 43, 20), context.palette().index(0, 0));
    }
    const wxImage image = bitmap.ConvertToImage();
    // This pixel lies outside the brightness box. At alpha 128, white keeps 127 of 255 parts, so
    // green and blue come to about 127 while red stays full.
    EXPECT_EQ(image.GetRed(30, 10), 255);
    EXPECT_NEAR(image.GetGreen(30, 10), 127, 1);
    EXPECT_NEAR(image.GetBlue(30, 10), 127, 1);
    // The brightness box of pure red: 299 * 255 / 1000 = 76 (the alpha left out).
    EXPECT_EQ(image.GetRed(18, 18), 76);
    dialog->Destroy();
}

TEST_F(PaletteDialogTest, CountsSpinsAndTheLayerPanel)
{
    auto* withLayers = new PaletteDialog(frame, context.palette(), &layers());
    // Both dialogs edit the same palette. Without a layer set the second has neither the layer
    // count box nor the layer panel, and so is narrower.
    auto* plain = new PaletteDialog(frame, context.palette());
    ASSERT_NE(withLayers->layersSpin(), nullptr);
    ASSERT_NE(withLayers->layerPanel(), nullptr);
    EXPECT_EQ(plain->layersSpin(), nullptr);
    EXPECT_EQ(plain->layerPanel(), nullptr);
    EXPECT_LT(plain->GetSize().GetWidth(), withLayers->GetSize().GetWidth());
    // Both open wide enough for three layer columns beside the channel names.
    for (PaletteDialog* dialog : {withLayers, plain}) {
        EXPECT_GE(dialog->grid().viewportRect().GetWidth(), 3 * dialog->defaultColumnWidth())
            << dialog->GetSize().GetWidth();
    }
    EXPECT_EQ(withLayers->channels().minimum(), 1);
    EXPECT_EQ(withLayers->channels().maximum(), 64);
    EXPECT_EQ(withLayers->layersSpin()->minimum(), 1);
    EXPECT_EQ(withLayers->layersSpin()->maximum(), 16);

    setSpin(withLayers->channels(), 12);
    setSpin(*withLayers->layersSpin(), 5);
    EXPECT_EQ(context.palette().channelCount(), 12);
    EXPECT_EQ(context.palette().layerCount(), 5);
    // The palette is itself the grid's model, with one row for each channel.
    EXPECT_EQ(context.palette().rowCount(), 12);
    withLayers->Destroy();
    plain->Destroy();
}

TEST_F(PaletteDialogTest, HeaderGridsNameTheRowsAndColumnsAndFollowTheCounts)
{
    auto* dialog = new PaletteDialog(frame, context.palette(), &layers());
    ASSERT_EQ(dialog->grid().rowHeader() != nullptr, true);
    ASSERT_EQ(dialog->grid().columnHeader() != nullptr, true);
    ASSERT_NE(dialog->grid().cornerWindow(), nullptr);
    // The models are fetched before the counts change, so the checks below show that these same
    // objects follow the palette.
    korr::Model* rows = dialog->rowHeader().model();
    korr::Model* columns = dialog->columnHeader().model();
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(columns, nullptr);
    const auto text = [](korr::Model* model, int row, int column) {
        return model->text(model->index(row, column), korr::DisplayRole).toStdString();
    };
    setSpin(dialog->channels(), 12);
    setSpin(*dialog->layersSpin(), 3);
    EXPECT_EQ(rows->rowCount(), 12);
    EXPECT_EQ(rows->columnCount(), 1);
    EXPECT_EQ(text(rows, 0, 0), "Channel 1");
    EXPECT_EQ(text(rows, 11, 0), "Channel 12");
    EXPECT_EQ(columns->rowCount(), 1);
    EXPECT_EQ(columns->columnCount(), 3);
    EXPECT_EQ(text(columns, 0, 2), "Layer 3");
    EXPECT_EQ(dialog->rowHeader().GetBackgroundColour(), dialog->grid().GetBackgroundColour());
    EXPECT_EQ(dialog->columnHeader().GetForegroundColour(), dialog->grid().GetForegroundColour());
    EXPECT_GT(dialog->columnHeaderHeight(), 8);
    // Each header is as deep as its cells across its side.
    EXPECT_EQ(dialog->grid().rowHeader()->bestSize().x, dialog->rowHeaderWidth());
    EXPECT_EQ(dialog->grid().columnHeader()->bestSize().y, dialog->columnHeaderHeight());
    dialog->Destroy();
}

TEST_F(PaletteDialogTest, GenerateTwiceShowsOneGenerator)
{
    auto* dialog = new PaletteDialog(frame, context.palette());
    dialog->onGenerate();
    PaletteGeneratorDialog* first = dialog->generator();
    ASSERT_NE(first, nullptr);
    dialog->onGenerate();
    // The second call must come back to the open generator. A second one would start from colours
    // the first had already replaced.
    EXPECT_EQ(dialog->generator(), first);
    dialog->Destroy();
}

TEST_F(PaletteDialogTest, SavesAndLoadsPaletteFiles)
{
    korr::testing::TempDir dir;
    // A failure is reported in a box: the runner answers it and keeps its text.
    std::vector<std::string> boxes;
    korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& box) {
        if (auto* message = dynamic_cast<wxMessageDialog*>(&box))
            boxes.push_back(message->GetMessage().ToStdString());
        else
            boxes.push_back("?");
        return wxID_OK;
    });
    auto* dialog = new PaletteDialog(frame, context.palette());
    lumo::Palette& palette = context.palette();
    palette.setColour(2, 0, korr::gui::wx::SmartColour(korr::RgbaColour{9, 8, 7, 255}));
    const std::vector<korr::RgbaColour> saved = cells(palette);
    const korr::String path((dir / "mine.korrpalette").string());
    EXPECT_EQ(PaletteDialog::fileFilter().toStdString(), "Palettes (*.korrpalette)|*.korrpalette");
    // The dialogs start in the user's last folder for palettes, which a
    // chosen file then sets.
    struct FolderSettings : korr::Settings
    {
        using korr::Settings::Settings;
        std::map<std::string, korr::String> folders;
        korr::String getLastFolder(const korr::String& key) override
        {
            return folders[key.toStdString()];
        }
        void setLastFolder(const korr::String& key, const korr::String& folder) override
        {
            folders[key.toStdString()] = folder;
        }
    } settings{korr::testing::pathText(dir / "settings.xml")};
    // Declared after the settings object it hands out, so it is withdrawn before that object goes.
    korr::UserSettingsAccessorHook::Scope accessor([&] { return &settings; });
    // The folder need not exist: it is only passed on to the file chooser below.
    settings.setLastFolder(L"palette", korr::testing::pathText(dir / "start"));
    std::vector<std::string> folders;
    // Stands in for the file dialog: it notes the folder it was asked to start in and answers with
    // a fixed path.
    dialog->setFileChooser([&](bool, const korr::String& folder, const korr::String&) {
        folders.push_back(folder.toStdString());
        return path;
    });
    dialog->onSave();
    EXPECT_EQ(dialog->lastPath(), path);
    ASSERT_TRUE(std::filesystem::exists(dir / "mine.korrpalette"));
    EXPECT_EQ(settings.getLastFolder(L"palette").toStdString(),
              korr::testing::pathText(dir.path()).toStdString());
    // Changes the saved colour, so that only a load that really reads the file can bring it back.
    palette.setColour(2, 0, korr::gui::wx::SmartColour(korr::RgbaColour{0, 0, 0, 255}));
    dialog->onLoad();
    // Saving started in the stored folder, loading in the folder of the file just saved.
    EXPECT_EQ(folders,
              (std::vector<std::string>{korr::testing::pathText(dir / "start").toStdString(),
                                        korr::testing::pathText(dir.path()).toStdString()}));
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front());
    EXPECT_EQ(cells(palette), saved);

    // A file that does not read: reported, nothing else changes.
    std::ofstream(dir / "bad.korrpalette") << "not xml <";
    const korr::String bad((dir / "bad.korrpalette").string());
    dialog->setFileChooser([&](bool, const korr::String&, const korr::String&) { return bad; });
    dialog->onLoad();
    ASSERT_EQ(boxes.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this checks the
    // beginning of the message and leaves the reader's own text open.
    EXPECT_EQ(boxes.front().rfind("An error occurred: ", 0), 0u) << boxes.front();
    EXPECT_EQ(cells(palette), saved);
    // A failed load does not replace the remembered path.
    EXPECT_EQ(dialog->lastPath(), path);
    dialog->Destroy();
}

TEST_F(PaletteDialogTest, DestroyedPaletteRaisesOnUse)
{
    auto palette = std::make_unique<lumo::Palette>();
    auto* dialog = new PaletteDialog(frame, *palette);
    palette.reset();
    try {
        dialog->palette();
        // Reached only if palette() returned without throwing; it fails the test and leaves it.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "PaletteDialog: palette destroyed.");
    }
    // A paste into it is refused in a warning with the reason.
    PaletteDialog::setClipboardText(korr::String("#FF0000"));
    if (PaletteDialog::clipboardText().empty()) {
        dialog->Destroy();
        GTEST_SKIP() << "no clipboard on this display";
    }
    std::vector<std::string> boxes;
    korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& box) {
        auto* message = dynamic_cast<wxMessageDialog*>(&box);
        boxes.push_back(message ? message->GetMessage().ToStdString() : "?");
        return wxID_OK;
    });
    // The index is empty as well, yet the box has to name the destroyed palette, so that is what
    // the paste must run into first.
    dialog->pasteColour(korr::ModelIndex());
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"Failed to paste:\nPaletteDialog: palette destroyed."}));
    dialog->Destroy();
}

TEST_F(PaletteDialogTest, ContextOpensOneDialogThroughItsHook)
{
    lumo::PaletteDialogs hooks;
    context.showPaletteDialog();
    // Returns the dialog the context has just opened instead of making another, as the comparison
    // after the second call confirms.
    PaletteDialog* first = PaletteDialog::showFor(context);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->palette(), &context.palette());
    EXPECT_NE(first->layerPanel(), nullptr);
    context.showPaletteDialog();
    EXPECT_EQ(PaletteDialog::showFor(context), first);
    first->Destroy();
}

// ---- Pictures ----

TEST_F(PaletteDialogTest, PicturesLightAndDarkAtTwoScales)
{
    lumo::WxLayerIconMaker icons;
    layers().setIconMaker(&icons);
    // Two themes at two scales give four rounds of three pictures, twelve files in all. The dark
    // round at 150 % ends its names in "_dark_150", the light one at 100 % adds nothing.
    for (const int mode : {0, 1})
        for (const int percent : {100, 150}) {
            const std::string suffix =
                std::string(mode ? "_dark" : "") + (percent == 150 ? "_150" : "");
            SCOPED_TRACE(suffix);
            // Theme and scale are set before the round's windows are made, and both end with the
            // round.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale scale(percent);
            lumo::Palette palette(mode == 1);
            {
                auto* dialog = new PaletteDialog(frame, palette, &layers());
                dialog->showBrightness().SetValue(true);
                dialog->Move(20, 20);
                savePicture(*dialog, "palette_dialog" + suffix + ".png");
                dialog->Destroy();
            }
            {
                auto* generator = new PaletteGeneratorDialog(frame, palette);
                generator->Move(20, 20);
                savePicture(*generator, "palette_generator" + suffix + ".png");
                generator->Destroy();
            }
            {
                // A local object, unlike the two dialogs above: it is gone at the end of its
                // block.
                lumo::LayerConfigDialog layerDialog(frame, layers());
                layerDialog.Move(20, 20);
                savePicture(layerDialog, "layer_configuration" + suffix + ".png");
            }
            // Delivers what is still queued while this round's palette, theme and scale exist.
            wxTheApp->ProcessPendingEvents();
        }
    // The icon maker is a local object and the layer set outlives it, so the pointer is taken back
    // before the test ends.
    layers().setIconMaker(nullptr);
}

} // namespace palettedialogtest
