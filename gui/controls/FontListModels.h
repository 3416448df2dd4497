#pragma once
// The two lists of the font dialog: installed face names and the four font
// styles ("Normal", "Bold", "Italic", "Bold Italic"). Each row answers its
// text for the display and second-text roles and nothing for other roles.
// The style list sorts by its texts without regard to case; sort modes other
// than ascending and descending change nothing.
//
// Drawing: the traits' draw functions draw a face row in its own face and
// prepare a style row's context with the style in the style traits' current
// face; the models' renderer (createRenderer) calls them and falls back to
// the default drawing when the model is gone or the row is not valid. Each
// model also keeps one shared renderer, made on first request, for every
// grid that shows it. Face rows, for a row of height r and m = dpiPercent x
// 2 / 100: the name in the GUI font fitted to (r - 2m) x 4 / 5 at x = m,
// then the name in its own face fitted to r - 2m, at faceSampleOffset (so
// that the samples line up in columns); both vertically centred, in the
// cell's text colour over its background (layoutFaceRow). Each text keeps
// the padding m from the cell's right edge: one too long ends in "…"
// (the grid cells' fitCellText); a sample with less than one row height of
// room is left out. Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/graphics/FontStyle.h"
#include "gui/grids/GridCellLayout.h"

#include <array>

namespace korr::gui::wx {

struct FontStyleTraits : FieldTraits<FontStyle>
{
    FontStyleTraits();
    int compare(const FontStyle& a, const FontStyle& b, int column) const;

    // The face the style rows are drawn in (the dialog's current face);
    // empty: the GUI font's face.
    String face;
};

struct FontFaceTraits : FieldTraits<String>
{
    FontFaceTraits();
};

// Where a face row's sample starts, from the cell's left edge: past the end
// of the first text (firstTextEnd, from the cell's left edge) by 2m - 1, at
// least at half the cell's width, moved right to the next multiple of the
// row height.
int faceSampleOffset(int firstTextEnd, int margin, int cellWidth, int rowHeight);

// The two texts of a face row in `cell` (see above), measured in the GUI
// font (`nameExtent`) and in the face (`sampleExtent`): each text's area and
// what of it is drawn where. `showSample` is false when the sample's area is
// narrower than the row height.
struct FaceRowLayout
{
    wxRect nameArea;
    CellTextFit name;
    wxRect sampleArea;
    CellTextFit sample;
    bool showSample = false;
};
FaceRowLayout layoutFaceRow(const String& face, const wxRect& cell, int margin,
                            const TextExtent& nameExtent, const TextExtent& sampleExtent);

// A record list that keeps one renderer for every grid that shows it.
template <class Record, class Traits>
class SharedRendererModel : public DequeModel<Record, Traits>
{
public:
    using DequeModel<Record, Traits>::DequeModel;

    RCPtr<ui::IGridCellRenderer> sharedRenderer()
    {
        if (!shared_)
            shared_ = this->createRenderer();
        return shared_;
    }

private:
    RCPtr<ui::IGridCellRenderer> shared_;
};

using FontStyleModel = SharedRendererModel<FontStyle, FontStyleTraits>;
using FontFaceModel = SharedRendererModel<String, FontFaceTraits>;

// The dialog's styles in their order: normal, bold, italic, bold italic.
std::array<FontStyle, 4> fontDialogStyles();

// The first of `count` rows from `start` whose column-0 display text equals
// the text (exactly, or without regard to case), or the invalid index.
ModelIndex findRowByText(const Model& model, const String& text, int start, int count,
                         bool caseSensitive);

} // namespace korr::gui::wx
