// The font lists' drawing, the font dialog and the font selector under the
// display: rows drawn in their faces, the dialog's reactions to the user,
// and the selector's hand-over of the dialog's choice.
#include "gui/controls/FontDialog.h"
#include "gui/controls/FontListModels.h"
#include "gui/controls/FontSelector.h"

#include "core/models/model/ModelSelection.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SpinBox.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace korr::gui::wx {
namespace {

// An installed face other than the GUI font's, for choosing.
String someFace()
{
    const String gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName();
    for (const char* face : {"DejaVu Serif", "DejaVu Sans Mono", "DejaVu Sans"})
        if (String(face) != gui && wxFontEnumerator::IsValidFacename(face))
            return String(face);
    return gui;
}

// A user's click on a check box: the box takes the state, then the event.
void click(CheckBox* box, bool on)
{
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(on ? 1 : 0);
    box->ProcessWindowEvent(event);
}

TEST(FontListDrawingTest, FaceSampleStartsInColumnsOfTheRowHeight)
{
    struct Case
    {
        int firstEnd, margin, width, rowHeight, expected;
    } cases[] = {
        {60, 2, 100, 20, 80},  // 63 -> the next multiple of 20
        {20, 2, 200, 20, 100}, // half the width, already a multiple
        {20, 2, 210, 20, 120}, // half the width 105 -> 120
        {77, 2, 100, 20, 80},  // exactly 80 stays
        {10, 0, 0, 0, 9},      // no row height: no columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstEnd);
        EXPECT_EQ(faceSampleOffset(c.firstEnd, c.margin, c.width, c.rowHeight), c.expected);
    }
}

class FontRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "font rows");
        grid = new ModelGrid(frame, 0);
    }
    void TearDown() override
    {
        grid->setModel(nullptr);
        frame->Destroy();
        korr::testing::settle(5);
    }

    // Draws a 300 x 24 cell of `row` through the renderer; answers the
    // pixels and leaves the context's last font in `font`.
    wxImage drawRow(ui::IGridCellRenderer& renderer, int row, wxFont* font = nullptr)
    {
        wxBitmap bitmap(300, 24, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
            GridCellRenderInfo info(grid, &dc, wxRect(0, 0, 300, 24), row, 0, 0);
            info.background = *wxWHITE;
            info.textColour = *wxBLACK;
            renderer.draw(info);
            if (font)
                *font = dc.GetFont();
        }
        return bitmap.ConvertToImage();
    }

    static bool inkInColumn(const wxImage& image, int x)
    {
        for (int y = 0; y < image.GetHeight(); ++y)
            if (image.GetRed(x, y) < 128)
                return true;
        return false;
    }

    wxFrame* frame = nullptr;
    ModelGrid* grid = nullptr;
};

TEST_F(FontRowsTest, FaceRowShowsTheNameThenItsSampleInAColumn)
{
    RCPtr<FontFaceModel> faces(new FontFaceModel);
    faces->items().push_back(someFace());
    faces->emitReset();
    grid->setModel(faces.get());
    const RCPtr<ui::IGridCellRenderer> renderer = faces->createRenderer();
    const wxImage image = drawRow(*renderer, 0);

    // The first text starts at m (2 at 96 DPI); the sample starts in a
    // column of the row height (24) at or past half the width; nothing
    // lies between the two.
    int firstInk = -1, lastOfFirst = -1, sample = -1;
    for (int x = 0; x < 300; ++x) {
        if (!inkInColumn(image, x))
            continue;
        if (firstInk < 0)
            firstInk = x;
        if (x < 150)
            lastOfFirst = x;
        else if (sample < 0)
            sample = x;
    }
    EXPECT_GE(firstInk, 2);
    EXPECT_LE(firstInk, 4);
    ASSERT_GT(lastOfFirst, firstInk);
    EXPECT_GE(sample, 168);
    EXPECT_LE(sample, 168 + 3) << "the sample begins at the column 7 x 24";
    for (int x = lastOfFirst + 1; x < 168; ++x)
        EXPECT_FALSE(inkInColumn(image, x)) << x;
}

TEST_F(FontRowsTest, StyleRowsDrawInTheirStyleWithTheCurrentFace)
{
    RCPtr<FontStyleModel> styles(new FontStyleModel);
    for (const FontStyle& s : fontDialogStyles())
        styles->items().push_back(s);
    styles->traits().face = someFace();
    styles->emitReset();
    grid->setModel(styles.get());
    const RCPtr<ui::IGridCellRenderer> renderer = styles->createRenderer();

    wxFont font;
    drawRow(*renderer, 3, &font);
    ASSERT_TRUE(font.IsOk());
    EXPECT_EQ(font.GetNumericWeight(), 700);
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(String(font.GetFaceName()), someFace());
    EXPECT_LE(font.GetPointSize(), 22 * 72 / 96 + 2);
    // The default drawing wrote the text.
    const wxImage image = drawRow(*renderer, 0, &font);
    EXPECT_EQ(font.GetNumericWeight(), 400);
    bool ink = false;
    for (int x = 0; x < 100 && !ink; ++x)
        ink = inkInColumn(image, x);
    EXPECT_TRUE(ink);
}

TEST_F(FontRowsTest, SharedRendererIsMadeOnceAndOutlivesItsModelSafely)
{
    RCPtr<FontFaceModel> faces(new FontFaceModel);
    faces->items().push_back(someFace());
    faces->emitReset();
    const RCPtr<ui::IGridCellRenderer> shared = faces->sharedRenderer();
    EXPECT_EQ(shared.get(), faces->sharedRenderer().get());
    EXPECT_NE(shared.get(), faces->createRenderer().get());

    // Without its model the renderer draws the default content.
    RCPtr<FontFaceModel> other(new FontFaceModel);
    other->items().push_back(String("x"));
    const RCPtr<ui::IGridCellRenderer> orphan = other->createRenderer();
    grid->setModel(faces.get());
    other = nullptr;
    drawRow(*orphan, 0);
    // A row past the model's end: the default content too.
    drawRow(*shared, 5);
}

class FontDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "font dialog owner");
        defaultFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    }
    void TearDown() override
    {
        frame->Destroy();
        korr::testing::settle(5);
    }

    FontSelection chosen(const String& face, int style, int weight) const
    {
        FontSelection s;
        s.useDefaultFace = false;
        s.useDefaultStyle = false;
        s.font = wxFont(wxFontInfo(12).FaceName(face));
        s.style = style;
        s.weight = weight;
        return s;
    }

    wxFrame* frame = nullptr;
    wxFont defaultFont;
};

TEST_F(FontDialogTest, ListsSortedFacesAndLoadsTheSelection)
{
    auto* dialog = new FontDialog(frame, String("Font"), chosen(someFace(), 93, 700), defaultFont);
    const int rows = dialog->faceGrid()->model()->rowCount();
    ASSERT_GT(rows, 0);
    EXPECT_EQ(rows, dialog->faceModel().count());
    for (int row = 1; row < rows; ++row)
        EXPECT_LE(dialog->faceAtGridRow(row - 1).CmpNoCase(dialog->faceAtGridRow(row)), 0) << row;
    EXPECT_EQ(dialog->styleModel().count(), 4);

    EXPECT_FALSE(dialog->defaultFaceBox()->GetValue());
    EXPECT_FALSE(dialog->defaultStyleBox()->GetValue());
    EXPECT_TRUE(dialog->faceGrid()->IsEnabled());
    EXPECT_TRUE(dialog->styleGrid()->IsEnabled());
    const ModelSelection faceRows = dialog->faceGrid()->selection();
    ASSERT_FALSE(faceRows.isEmpty());
    EXPECT_EQ(dialog->faceAtGridRow(faceRows.first().row()), someFace());
    ASSERT_FALSE(dialog->styleGrid()->selection().isEmpty());
    EXPECT_EQ(dialog->styleGrid()->selection().first().row(), 3);
    EXPECT_EQ(dialog->selection().weight, 700);
    EXPECT_EQ(dialog->selection().style, 93);
    // The style rows are drawn in the chosen face; the preview is the
    // chosen font at the size box's 14 points.
    EXPECT_EQ(dialog->styleModel().traits().face, someFace());
    const wxFont preview = dialog->preview()->GetFont();
    EXPECT_EQ(String(preview.GetFaceName()), someFace());
    EXPECT_EQ(preview.GetPointSize(), 14);
    EXPECT_EQ(preview.GetNumericWeight(), 700);

    // A fresh selection follows the default font in both.
    dialog->setSelection(FontSelection());
    EXPECT_TRUE(dialog->defaultFaceBox()->GetValue());
    EXPECT_FALSE(dialog->faceGrid()->IsEnabled());
    EXPECT_FALSE(dialog->styleGrid()->IsEnabled());
    EXPECT_EQ(String(dialog->preview()->GetFont().GetFaceName()),
              String(defaultFont.GetFaceName()));
    dialog->Destroy();
}

TEST_F(FontDialogTest, ReactsToTheUsersChoices)
{
    auto* dialog = new FontDialog(frame, String("Font"), FontSelection(), defaultFont);
    // Unticking "Use Default Face" with no face selected keeps the face the
    // selection had; the preview shows the selection's font.
    const String before = dialog->selection().faceName();
    click(dialog->defaultFaceBox(), false);
    EXPECT_FALSE(dialog->selection().useDefaultFace);
    EXPECT_EQ(dialog->selection().faceName(), before);
    EXPECT_TRUE(dialog->faceGrid()->IsEnabled());
    EXPECT_EQ(String(dialog->preview()->GetFont().GetFaceName()), before);

    // Choosing a face row.
    const int row = dialog->gridRowOfFace(someFace());
    ASSERT_GE(row, 0);
    dialog->faceGrid()->selectRow(row);
    EXPECT_EQ(dialog->selection().faceName(), someFace());
    EXPECT_EQ(String(dialog->preview()->GetFont().GetFaceName()), someFace());
    EXPECT_EQ(dialog->styleModel().traits().face, someFace());

    // Styles: the default style box and then a row.
    click(dialog->defaultStyleBox(), false);
    EXPECT_FALSE(dialog->selection().useDefaultStyle);
    dialog->styleGrid()->selectRow(1);
    EXPECT_EQ(dialog->selection().weight, 700);
    EXPECT_EQ(dialog->selection().style, 90);
    EXPECT_EQ(dialog->preview()->GetFont().GetNumericWeight(), 700);

    // The size box sets the preview's size only.
    dialog->sizeBox()->setValue(30);
    EXPECT_EQ(dialog->preview()->GetFont().GetPointSize(), 30);
    EXPECT_EQ(dialog->selection().weight, 700);

    // Ticking "Use Default Face" again: the preview goes back to the
    // default face and the face list is disabled.
    click(dialog->defaultFaceBox(), true);
    EXPECT_FALSE(dialog->faceGrid()->IsEnabled());
    EXPECT_EQ(String(dialog->preview()->GetFont().GetFaceName()),
              String(defaultFont.GetFaceName()));
    EXPECT_EQ(dialog->styleModel().traits().face, String(defaultFont.GetFaceName()));
    dialog->Destroy();
}

TEST_F(FontDialogTest, ActivatingAStyleTakesItAndAccepts)
{
    auto* dialog = new FontDialog(frame, String("Font"), chosen(someFace(), 90, 400), defaultFont);
    int accepted = 0;
    auto c = dialog->accepted.connect([&] { ++accepted; });
    dialog->Show();
    korr::testing::settle(5);
    dialog->styleGrid()->selectRow(2);
    dialog->styleGrid()->activated(ModelIndex(2, 0));
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(dialog->selection().style, 93);
    EXPECT_EQ(dialog->selection().weight, 400);
    dialog->Destroy();
}

TEST_F(FontDialogTest, SelectorShowsTheSelectionAndTakesTheDialogsChoice)
{
    auto* selector = new FontSelector(frame, String("Choose"), FontSelection(), defaultFont);
    // The frame's only child fills its client area.
    frame->SetClientSize(300, 40);
    frame->Show();
    korr::testing::settle(5);
    const String defaultFace = defaultFont.GetFaceName();
    EXPECT_EQ(String(selector->edit()->GetValue()),
              String("Default: ") + defaultFace + String(" (Normal)"));
    EXPECT_FALSE(selector->edit()->IsEditable());
    // The line's font fits its client height, and the line needs no more
    // room for it than it has (it would grow with every refit otherwise).
    EXPECT_EQ(selector->fittedHeight(), selector->edit()->GetClientSize().GetHeight());
    EXPECT_GT(selector->fittedHeight(), 0);
    EXPECT_LE(selector->edit()->GetBestSize().GetHeight(), selector->fittedHeight());

    std::vector<FontSelection> announced;
    auto c = selector->selectionChanged.connect(
        [&](const FontSelection& s) { announced.push_back(s); });

    // Cancel: nothing changes.
    selector->showDialog = [](FontDialog&) { return int(wxID_CANCEL); };
    selector->openDialog();
    EXPECT_TRUE(announced.empty());

    // OK after a choice in the dialog: taken, shown and announced once.
    const FontSelection pick = chosen(someFace(), 93, 700);
    String title;
    selector->showDialog = [&](FontDialog& dialog) {
        title = dialog.GetTitle();
        dialog.setSelection(pick);
        return int(wxID_OK);
    };
    selector->openDialog();
    EXPECT_EQ(title, String("Choose"));
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].faceName(), someFace());
    EXPECT_EQ(String(selector->edit()->GetValue()), someFace() + String(" (Bold Italic)"));
    const wxFont shown = selector->edit()->GetFont();
    EXPECT_EQ(String(shown.GetFaceName()), someFace());
    EXPECT_EQ(shown.GetNumericWeight(), 700);

    // A taller line refits on a later turn of the loop.
    const int fitted = selector->fittedHeight();
    frame->SetClientSize(300, 80);
    korr::testing::settle(5);
    EXPECT_EQ(selector->fittedHeight(), selector->edit()->GetClientSize().GetHeight());
    EXPECT_NE(selector->fittedHeight(), fitted);
    EXPECT_GT(selector->edit()->GetFont().GetPointSize(), shown.GetPointSize());
    EXPECT_LE(selector->edit()->GetBestSize().GetHeight(), selector->fittedHeight());

    // A dialog whose owner goes while it is shown: nothing of the owner is
    // touched afterwards, and the dialog goes too.
    GuardedPtr<FontDialog> left;
    selector->showDialog = [&](FontDialog& dialog) {
        left = &dialog;
        selector->Destroy();
        return int(wxID_OK);
    };
    selector->openDialog();
    EXPECT_EQ(announced.size(), 1u);
    korr::testing::settle(5);
    EXPECT_FALSE(left);
}

TEST_F(FontDialogTest, OwnerDestroyedDuringTheModalLoopEndsTheDialogSafely)
{
    auto* selector = new FontSelector(frame, String("Choose"), FontSelection(), defaultFont);
    frame->Show();
    korr::testing::settle(5);
    int announced = 0;
    auto c = selector->selectionChanged.connect([&](const FontSelection&) { ++announced; });
    // Something else (a closing view, say) destroys the selector while its
    // dialog runs its own modal loop.
    GuardedPtr<FontDialog> shown;
    bool wasModal = false;
    wxTheApp->CallAfter([&, selector] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<FontDialog*>(w))
                shown = d;
        wasModal = shown && shown->IsModal();
        selector->Destroy();
    });
    selector->openDialog();
    EXPECT_TRUE(wasModal);
    // The dialog outlived its own modal loop (deleting it from inside that
    // loop leaves the loop working on a destroyed window) ...
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->IsModal());
    korr::testing::settle(5);
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(shown); // ... and goes once the loop has ended
}

TEST_F(FontDialogTest, ButtonWhoseSelectorGoesWhileTheDialogIsShown)
{
    auto* selector = new FontSelector(frame, String("Choose"), FontSelection(), defaultFont);
    frame->Show();
    korr::testing::settle(5);
    // The click reaches the button as the user's would; the selector (and
    // its button with it) goes before the dialog ends.
    selector->showDialog = [selector](FontDialog&) {
        selector->Destroy();
        return int(wxID_OK);
    };
    Button* button = selector->button();
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    korr::testing::settle(5);
}

// For a reviewer: the dialog with a face and a bold style chosen, and the
// selector, in both themes as the program applies them; every label reads.
TEST_F(FontDialogTest, ScreenshotsInBothThemes)
{
    wxInitAllImageHandlers();
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        korr::testing::ThemeScope theme(mode);
        auto* dialog =
            new FontDialog(frame, String("Font"), chosen(someFace(), 90, 700), defaultFont);
        dialog->Show();
        korr::testing::settle(5);
        wxBitmap shot;
        renderWindowToBitmap(dialog, shot, 24);
        const wxImage image = shot.ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        image.SaveFile(korr::testing::screenshotPath("font-dialog-" + look + ".png").string(),
                       wxBITMAP_TYPE_PNG);
        korr::testing::expectLabelsRead(image, dialog);
        dialog->Destroy();

        auto* selector =
            new FontSelector(frame, String("Font"), chosen(someFace(), 93, 700), defaultFont);
        frame->SetClientSize(320, 36);
        frame->Show();
        korr::testing::settle(5);
        wxBitmap line;
        renderWindowToBitmap(selector, line, 24);
        const wxImage lineImage = line.ConvertToImage();
        lineImage.SaveFile(korr::testing::screenshotPath("font-selector-" + look + ".png").string(),
                           wxBITMAP_TYPE_PNG);
        EXPECT_TRUE(korr::testing::readsOnItsGround(lineImage, wxRect(lineImage.GetSize())));
        selector->Destroy();
        korr::testing::settle(2);
    }
}

} // namespace
} // namespace korr::gui::wx
