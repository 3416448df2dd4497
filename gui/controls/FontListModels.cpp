/*
 * Draws the rows of two font lists and finds rows in them by text. A face row is measured first,
 * laid out by layoutFaceRow without touching a device context, and then painted whole by
 * drawFaceRow. A style row only gets its font put into the context, and the default drawing does
 * the rest. Both take their fonts from fontOfFace and scale them to the row height with
 * fitFontToHeight. A draw function's result tells its caller whether the row is finished (true) or
 * still needs the default drawing (false).
 */
#include "gui/controls/FontListModels.h"

#include "core/models/model/GridCellPainter.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/FontSelection.h"
#include "gui/grids/GridCellRenderInfo.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/settings.h>

namespace korr::gui::wx {

namespace {

void ensureColours(GridCellRenderInfo& info)
{
    // One missing colour is enough to ask the grid for both.
    if (!info.background.IsOk() || !info.textColour.IsOk())
        info.gridColours(info.background, info.textColour);
}

// A 12-point font of the face (the GUI font's face when empty), default
// family, with the style and weight.
wxFont fontOfFace(const String& face, int style, int weight)
{
    // The 12 points are only a starting size: each caller passes the result through
    // fitFontToHeight.
    wxFontInfo fontInfo(12);
    fontInfo.Family(wxFONTFAMILY_DEFAULT).Style(static_cast<wxFontStyle>(style)).Weight(weight);
    fontInfo.FaceName(face.empty() ? wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName()
                                   : wxString(face));
    return wxFont(fontInfo);
}

// Draws a fitted text, clipped to its area when it reaches outside it.
void drawFitted(wxDC& dc, const CellTextFit& fit, const wxRect& area)
{
    if (fit.clip) {
        wxDCClipper clip(dc, area);
        dc.DrawText(fit.text, fit.origin);
    } else {
        dc.DrawText(fit.text, fit.origin);
    }
}

// Paints background and both texts itself, so it answers true. Without render info or a device
// context it draws nothing and answers false.
bool drawFaceRow(const String& face, FieldTraitsDrawParams& params)
{
    if (!params.info)
        return false;
    GridCellRenderInfo& info = GridCellRenderInfo::of(*params.info);
    if (!info.dc)
        return false;
    wxDC& dc = *info.dc;
    ensureColours(info);
    const wxRect cell = info.cellRect;
    const int r = cell.height;
    const int m = dpiPercent(info.window()) * 2 / 100;
    wxDCClipper clip(dc, cell);
    dc.SetBrush(wxBrush(info.background));
    // Without the transparent pen, DrawRectangle would outline the cell as well as fill it.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(cell);
    dc.SetTextForeground(info.textColour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    // With r = 20 and m = 2 the name is fitted to 16 * 4 / 5 = 12 pixels and the sample to the
    // full 16.
    const wxFont nameFont = fitFontToHeight(dc, fontOfFace(String(), 90, 400), (r - 2 * m) * 4 / 5);
    const wxFont sampleFont = fitFontToHeight(dc, fontOfFace(face, 90, 400), r - 2 * m);
    // The font is handed to GetTextExtent, so measuring leaves the context's own font alone. The
    // returned function refers to dc and must not outlive this call.
    const auto measureIn = [&dc](const wxFont& font) {
        return [&dc, font](const String& text) {
            wxSize size;
            dc.GetTextExtent(text, &size.x, &size.y, nullptr, nullptr, &font);
            return size;
        };
    };
    const FaceRowLayout layout =
        layoutFaceRow(face, cell, m, measureIn(nameFont), measureIn(sampleFont));
    dc.SetFont(nameFont);
    drawFitted(dc, layout.name, layout.nameArea);
    dc.SetFont(sampleFont);
    if (layout.showSample)
        drawFitted(dc, layout.sample, layout.sampleArea);
    return true;
}

} // namespace

int faceSampleOffset(int firstTextEnd, int margin, int cellWidth, int rowHeight)
{
    // With a text end of 60, margin 2, width 200 and row height 18 this is max(63, 100) = 100,
    // which the next step rounds up to 108. A row height of 0 skips the rounding and so the
    // division.
    int e = std::max(firstTextEnd + 2 * margin - 1, cellWidth / 2);
    if (rowHeight > 0 && e % rowHeight != 0)
        e = (e / rowHeight + 1) * rowHeight;
    return e;
}

FaceRowLayout layoutFaceRow(const String& face, const wxRect& cell, int margin,
                            const TextExtent& nameExtent, const TextExtent& sampleExtent)
{
    FaceRowLayout layout;
    layout.nameArea =
        wxRect(cell.x + margin, cell.y, std::max(0, cell.width - 2 * margin), cell.height);
    layout.name = fitCellText(face, layout.nameArea, ui::kAlignStart, ui::kAlignCentre,
                              /*ellipsize=*/true, nameExtent);
    // The text's origin is in the coordinates of the cell's parent area, so cell.x is taken off to
    // get a distance from the cell's left edge.
    const int end = layout.name.origin.x + layout.name.extent.x - cell.x;
    const int offset = faceSampleOffset(end, margin, cell.width, cell.height);
    layout.sampleArea =
        wxRect(cell.x + offset, cell.y, std::max(0, cell.width - margin - offset), cell.height);
    // For a cell 200 wide and 18 high with margin 2, an offset of 108 leaves 90 pixels and the
    // sample shows. A name ending at 180 gives offset 198 and width 0, and `sample` stays
    // default-constructed.
    layout.showSample = layout.sampleArea.width >= cell.height;
    if (layout.showSample)
        layout.sample = fitCellText(face, layout.sampleArea, ui::kAlignStart, ui::kAlignCentre,
                                    /*ellipsize=*/true, sampleExtent);
    return layout;
}

FontStyleTraits::FontStyleTraits()
{
    Field& field = addField(translate(String("Style")));
    field.displayTextFunction = [](const FontStyle& s) { return s.text(); };
    // The row's font goes into the context; the default drawing then draws
    // the text in it.
    // The face is read from the drawing model's traits, so that a copy of
    // the traits reads its own.
    field.drawFunction = [](const FontStyle& s, FieldTraitsDrawParams& params) {
        const auto* model = dynamic_cast<const FontStyleModel*>(params.model);
        if (!params.info || !model)
            return false;
        GridCellRenderInfo& info = GridCellRenderInfo::of(*params.info);
        if (info.dc)
            info.dc->SetFont(fitFontToHeight(*info.dc,
                                             fontOfFace(model->traits().face, s.style, s.weight),
                                             info.cellRect.height - 2));
        // False even after the font was set, because the text itself is still to be drawn.
        return false;
    };
}

// Ascending order is therefore Bold, Bold Italic, Italic, Normal, which differs from the order of
// fontDialogStyles.
int FontStyleTraits::compare(const FontStyle& a, const FontStyle& b, int) const
{
    return a.text().CmpNoCase(b.text());
}

FontFaceTraits::FontFaceTraits()
{
    Field& field = addField(translate(String("Face")));
    field.displayTextFunction = [](const String& face) { return face; };
    field.drawFunction = drawFaceRow;
}

std::array<FontStyle, 4> fontDialogStyles()
{
    // Each pair is style, then weight, the numbers fontOfFace hands to wxFontInfo.
    return {FontStyle{90, 400}, FontStyle{90, 700}, FontStyle{93, 400}, FontStyle{93, 700}};
}

ModelIndex findRowByText(const Model& model, const String& text, int start, int count,
                         bool caseSensitive)
{
    const int rows = model.rowCount();
    if (start < 0 || count <= 0)
        return ModelIndex();
    // The sum is formed in long long, so a huge count cannot overflow. With 10 rows, start 8 and
    // count 5 the end is min(10, 13) = 10, and rows 8 and 9 are searched. A start past the last
    // row finds nothing.
    const int end =
        static_cast<int>(std::min<long long>(rows, static_cast<long long>(start) + count));
    for (int row = start; row < end; ++row) {
        const String t = model.text(ModelIndex(row, 0), DisplayRole);
        if (caseSensitive ? t == text : t.IsSameAs(text, false))
            return ModelIndex(row, 0);
    }
    return ModelIndex();
}

} // namespace korr::gui::wx
