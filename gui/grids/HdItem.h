#pragma once
// korr::gui::wx::HdItem: the header control's stored description of one
// item, laid out like the platform header's item record: a mask naming the
// fields meant, the width, the caption, a format word (justification, sort
// arrow, image, owner drawing), the image index and the state. The header
// control keeps one per item and draws from it; toHdItem (KorrWxHeaderItem.h)
// turns a caller's item into one. The bit values are the platform header's,
// so that stored masks and formats read the same everywhere.
//
// A plain value; any thread.
#include "core/foundation/base/String.h"

namespace korr::gui::wx {

namespace hd {
// Mask bits: which fields of an HdItem are meant.
inline constexpr int HDI_WIDTH = 0x0001;
inline constexpr int HDI_TEXT = 0x0002;
inline constexpr int HDI_FORMAT = 0x0004;
inline constexpr int HDI_IMAGE = 0x0020;
inline constexpr int HDI_STATE = 0x0200;

// Format bits.
inline constexpr int HDF_LEFT = 0x0000;
inline constexpr int HDF_RIGHT = 0x0001;
inline constexpr int HDF_CENTER = 0x0002;
inline constexpr int HDF_JUSTIFYMASK = 0x0003;
inline constexpr int HDF_SORTDOWN = 0x0200;
inline constexpr int HDF_SORTUP = 0x0400;
inline constexpr int HDF_IMAGE = 0x0800;
inline constexpr int HDF_STRING = 0x4000;
inline constexpr int HDF_OWNERDRAW = 0x8000;

// State bits.
inline constexpr int HDIS_FOCUSED = 0x0001;
} // namespace hd

struct HdItem
{
    int mask = 0;
    int cxy = 0;
    String pszText;
    // The caption's length in characters.
    int cchTextMax = 0;
    int fmt = 0;
    int iImage = 0;
    int state = 0;

    bool operator==(const HdItem&) const = default;
};

} // namespace korr::gui::wx
