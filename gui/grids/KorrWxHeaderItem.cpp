/*
 * Copies header items and converts them into the control's stored records. Both copy operations
 * clone the style record, so a copy can outlive its source. The conversion starts from a default
 * record and adds mask and format bits field by field; the overload without a flag asks for the
 * theme at the moment of the call, so records already converted do not follow a later theme
 * change.
 */
#include "gui/grids/KorrWxHeaderItem.h"

#include "gui/graphics/AppGraphics.h"

namespace korr::gui::wx {

wxIMPLEMENT_DYNAMIC_CLASS(KorrWxHeaderItem, wxObject);

KorrWxHeaderItem::KorrWxHeaderItem(const KorrWxHeaderItem& other)
    : wxObject(), mask(other.mask), width(other.width), format(other.format), state(other.state),
      text(other.text), image(other.image), alignment(other.alignment),
      sortIndicator(other.sortIndicator),
      style(other.style ? std::make_unique<KorrWxHeaderItemStyle>(*other.style) : nullptr)
{}

KorrWxHeaderItem& KorrWxHeaderItem::operator=(const KorrWxHeaderItem& other)
{
    if (this == &other)
        return *this;
    mask = other.mask;
    width = other.width;
    format = other.format;
    state = other.state;
    text = other.text;
    image = other.image;
    alignment = other.alignment;
    sortIndicator = other.sortIndicator;
    // A source without a style record also drops the one held here.
    style = other.style ? std::make_unique<KorrWxHeaderItemStyle>(*other.style) : nullptr;
    return *this;
}

KorrWxHeaderItem::~KorrWxHeaderItem() = default;

HdItem toHdItem(const KorrWxHeaderItem& item, bool themed)
{
    HdItem out;
    out.iImage = item.image;
    if (item.mask & KorrWxHeaderItem::kState) {
        out.mask |= hd::HDI_STATE;
        // Only bit 0 is carried over: state 3 gives focused, state 2 leaves the record's default
        // state.
        if (item.state & 1)
            out.state = hd::HDIS_FOCUSED;
    }
    out.mask |= hd::HDI_FORMAT;
    out.fmt = hd::HDF_STRING;
    if (item.mask & KorrWxHeaderItem::kText) {
        out.mask |= hd::HDI_TEXT;
        out.pszText = item.text;
        out.cchTextMax = static_cast<int>(item.text.length());
    }
    if (item.mask & KorrWxHeaderItem::kImage) {
        out.mask |= hd::HDI_IMAGE;
        out.fmt |= hd::HDF_IMAGE;
    }
    // Not gated by the mask: an item with mask 0 and indicator 2 still gets the down arrow.
    if (item.sortIndicator == 2)
        out.fmt |= hd::HDF_SORTDOWN;
    else if (item.sortIndicator == 1)
        out.fmt |= hd::HDF_SORTUP;
    if (item.mask & KorrWxHeaderItem::kAlignment) {
        // With no bit added afterwards the item is left-aligned, so alignment 0 and unknown values
        // both mean left.
        out.fmt &= ~hd::HDF_JUSTIFYMASK;
        if (item.alignment == 1)
            out.fmt |= hd::HDF_RIGHT;
        else if (item.alignment == 2)
            out.fmt |= hd::HDF_CENTER;
    }
    if (themed)
        out.fmt |= hd::HDF_OWNERDRAW;
    return out;
}

void toHdItem(const KorrWxHeaderItem& item, HdItem& out)
{
    out = toHdItem(item, isCustomTheme());
}

} // namespace korr::gui::wx
