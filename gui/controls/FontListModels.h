#pragma once
// The two lists of the font dialog: installed face names and the four font
// styles ("Normal", "Bold", "Italic", "Bold Italic"). Each row answers its
// text for the display and second-text roles and nothing for other roles.
// The style list sorts by its texts without regard to case; sort modes other
// than ascending and descending change nothing.
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/graphics/FontStyle.h"

#include <array>

namespace korr::gui::wx {

struct FontStyleTraits : FieldTraits<FontStyle>
{
    FontStyleTraits();
    int compare(const FontStyle& a, const FontStyle& b, int column) const;
};

struct FontFaceTraits : FieldTraits<String>
{
    FontFaceTraits();
};

using FontStyleModel = DequeModel<FontStyle, FontStyleTraits>;
using FontFaceModel = DequeModel<String, FontFaceTraits>;

// The dialog's styles in their order: normal, bold, italic, bold italic.
std::array<FontStyle, 4> fontDialogStyles();

// The first of `count` rows from `start` whose column-0 display text equals
// the text (exactly, or without regard to case), or the invalid index.
ModelIndex findRowByText(const Model& model, const String& text, int start, int count,
                         bool caseSensitive);

} // namespace korr::gui::wx
