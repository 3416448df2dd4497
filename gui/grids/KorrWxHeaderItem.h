#pragma once
// KorrWxHeaderItem: the description of one column of the header control,
// used both to set items and to read them back, and carried (as a copy) by
// every header event.
//
// `mask` (also called the item's flags) says which optional fields are
// meant: 0x01 state, 0x02 text, 0x04 image, 0x40 alignment. Alignment is 0
// left, 1 right, 2 centre; the sort indicator 0 none, 1 ascending arrow, 2
// descending arrow. The width is filled when an item is read back and never
// taken from an item that is inserted or set. An item may own a style
// record (two colours and a font to draw it with); copying an item copies
// the record into one of its own.
//
// toHdItem turns an item into the control's stored record (HdItem.h). It is
// a pure function of the item and the theme flag; the overload without the
// flag asks whether a custom theme is active (main thread only).
#include "core/foundation/base/String.h"
#include "gui/grids/HdItem.h"

#include <memory>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/object.h>

namespace korr::gui::wx {

// Colours and font an item is drawn with instead of the control's own.
struct KorrWxHeaderItemStyle
{
    wxColour textColour;
    wxColour backgroundColour;
    wxFont font;
};

class KorrWxHeaderItem : public wxObject
{
public:
    static constexpr int kState = 0x01;
    static constexpr int kText = 0x02;
    static constexpr int kImage = 0x04;
    static constexpr int kAlignment = 0x40;

    KorrWxHeaderItem() = default;
    KorrWxHeaderItem(const KorrWxHeaderItem& other);
    KorrWxHeaderItem& operator=(const KorrWxHeaderItem& other);
    ~KorrWxHeaderItem() override;

    int mask = 0;
    int width = 0;
    // The stored format word, filled when an item is read back.
    int format = 0;
    // Bit 0: the item has the keyboard focus.
    int state = 0;
    String text;
    // Index into the control's image list, -1 for none.
    int image = 0;
    int alignment = 2;
    int sortIndicator = 0;
    std::unique_ptr<KorrWxHeaderItemStyle> style;

    // Another name of the mask.
    int flags() const { return mask; }

private:
    wxDECLARE_DYNAMIC_CLASS(KorrWxHeaderItem);
};

// The stored record of `item`: the image index always; the state, text and
// image fields as the mask says; the format always, with the string bit,
// the sort arrow, the image bit, the justification when the mask has the
// alignment bit, and the owner-draw bit when `themed`. Never the width.
HdItem toHdItem(const KorrWxHeaderItem& item, bool themed);
// The same with the current theme (isCustomTheme), into `out`.
void toHdItem(const KorrWxHeaderItem& item, HdItem& out);

} // namespace korr::gui::wx
