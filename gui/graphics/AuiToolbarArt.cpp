/*
 * Paints toolbar buttons, drop-down buttons and the plain background in colours mixed from system
 * colours. The two button entry points work out the item's fill, put it into the inherited
 * `m_highlightColour` for one drawing, and hand over to a lower-case helper that lays out and
 * paints. Drop-down arrows are rendered from a path and cached per DPI scale; a colour update
 * drops that cache. Labels are measured before they are drawn, which also selects their font.
 */
#include "gui/graphics/AuiToolbarArt.h"

#include "core/foundation/base/Exception.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SvgDocument.h"
#include "gui/graphics/SystemColours.h"

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/window.h>

#include <algorithm>
#include <cstring>

namespace korr::gui::wx {
namespace {

enum SystemEntry
{
    Highlight = 13,
    ButtonFace = 15,
    GreyText = 17,
    ButtonText = 18,
};

// Relative moves from (5,7) to (8,10) to (11,7) and back: a triangle pointing down, 6 wide and 3
// high, in the 16 x 16 view box.
constexpr char kArrowPath[] = "m 5,7 3,3 3,-3 z";

// The arrow in `colour`, 16 x 16 at 100 %, scaled to `percent`. A drawing
// that fails leaves the arrow out rather than the paint handler.
wxBitmap makeArrow(const wxColour& colour, int percent)
{
    // At 150 percent the side is 16 * 150 / 100 = 24; the lower bound of 1 keeps the image from
    // having no size.
    const int side = std::max(1, 16 * percent / 100);
    wxImage image(side, side);
    image.InitAlpha();
    // InitAlpha leaves the pixels opaque, so without zeroing the alpha the arrow would sit on a
    // solid square.
    std::memset(image.GetAlpha(), 0, static_cast<std::size_t>(side) * side);
    wxBitmap bitmap(image, 32);
    try {
        SvgDocument glyph;
        glyph.setViewBox(wxRect2DDouble(0, 0, 16, 16));
        glyph.setPathData(kArrowPath, colour);
        glyph.render(bitmap, 1.0, wxRect2DDouble(0, 0, side, side));
    } catch (const Exception&) {
        // Callers test IsOk and count a null bitmap as 0 x 0.
        return wxBitmap();
    }
    return bitmap;
}

struct Labels
{
    int textHeight = 0;
    int labelWidth = 0;
};

// The extents of the label when labels are shown (with the art's font).
Labels measureLabel(wxDC& dc, const wxAuiToolBarItem& item, unsigned flags, const wxFont& font)
{
    Labels labels;
    if (flags & wxAUI_TB_TEXT) {
        // The font stays selected in the DC, and `drawLabel` relies on that because it sets none
        // itself.
        dc.SetFont(font);
        int width = 0;
        // A fixed sample with tall and descending letters gives every label the same height, so
        // texts line up across buttons; the label's own height is discarded.
        dc.GetTextExtent("ABCDHgj", &width, &labels.textHeight);
        int height = 0;
        dc.GetTextExtent(item.GetLabel(), &labels.labelWidth, &height);
    }
    return labels;
}

void drawLabel(wxDC& dc, const wxAuiToolBarItem& item, unsigned flags, const wxPoint& at)
{
    const bool disabled = (item.GetState() & wxAUI_BUTTON_STATE_DISABLED) != 0;
    dc.SetTextForeground(systemColour(disabled ? GreyText : ButtonText));
    if ((flags & wxAUI_TB_TEXT) && !item.GetLabel().empty())
        dc.DrawText(item.GetLabel(), at);
}

// The frame and fill of a highlighted button (pressed, hovered, sticky or
// checked).
bool isHighlighted(const wxAuiToolBarItem& item)
{
    const int state = item.GetState();
    return (state & (wxAUI_BUTTON_STATE_PRESSED | wxAUI_BUTTON_STATE_HOVER |
                     wxAUI_BUTTON_STATE_CHECKED)) != 0 ||
           item.IsSticky();
}

// Replaces the hover colour for one drawing.
class HoverColourScope
{
public:
    // Keeps a copy of the old colour before the body overwrites it; the destructor puts it back
    // even when a drawing throws.
    HoverColourScope(wxColour& hover, const wxColour& item) : hover_(hover), saved_(hover)
    {
        hover_ = item;
    }
    ~HoverColourScope() { hover_ = saved_; }
    HoverColourScope(const HoverColourScope&) = delete;
    HoverColourScope& operator=(const HoverColourScope&) = delete;

private:
    wxColour& hover_;
    wxColour saved_;
};

} // namespace

AuiToolbarArt::AuiToolbarArt()
{
    // Needed here as well as in UpdateColoursFromSystem, since a virtual call made by the base
    // constructor would not reach this class's override.
    mixThemeColours();
}

void AuiToolbarArt::mixThemeColours()
{
    m_highlightColour = wx::mixColours(systemColour(ButtonFace), systemColour(ButtonText), 0.2);
    checkedColour_ = wx::mixColours(systemColour(ButtonFace), systemColour(Highlight), 0.6);
}

wxAuiToolBarArt* AuiToolbarArt::Clone()
{
    // The copy takes the cached arrows along with their scale, so it need not render them again at
    // the same DPI. The caller owns it.
    return new AuiToolbarArt(*this);
}

void AuiToolbarArt::UpdateColoursFromSystem()
{
    // The base goes first because it sets `m_highlightColour` itself, which the mix then replaces.
    wxAuiGenericToolBarArt::UpdateColoursFromSystem();
    mixThemeColours();
    // Makes the next `refreshGlyphs` render the arrows in the new text colours even when the DPI
    // is unchanged.
    glyphPercent_ = 0;
}

void AuiToolbarArt::DrawPlainBackground(wxDC& dc, wxWindow*, const wxRect& rect)
{
    dc.SetBrush(wxBrush(systemColour(ButtonFace), wxBRUSHSTYLE_SOLID));
    // One pixel larger on each side, so the outline of the DC's current pen falls outside `rect`:
    // 100 x 30 at (0,0) becomes 102 x 32 at (-1,-1).
    dc.DrawRectangle(rect.x - 1, rect.y - 1, rect.width + 2, rect.height + 2);
}

// The first matching state wins: a checked item that is pressed gets the plain hover colour, one
// that is hovered gets a blend, one that is neither gets the checked colour. It reads
// `m_highlightColour`, so it has to run before a HoverColourScope replaces that.
wxColour AuiToolbarArt::itemColour(const wxAuiToolBarItem& item) const
{
    const int state = item.GetState();
    if (state & (wxAUI_BUTTON_STATE_PRESSED | wxAUI_BUTTON_STATE_DISABLED))
        return m_highlightColour;
    const bool checked = (state & wxAUI_BUTTON_STATE_CHECKED) != 0;
    if ((state & wxAUI_BUTTON_STATE_HOVER) || item.IsSticky()) {
        if (checked)
            return wx::mixColours(wx::mixColours(m_highlightColour, checkedColour_, 0.7),
                                  systemColour(ButtonFace), 0.2);
        return m_highlightColour;
    }
    return checked ? checkedColour_ : m_highlightColour;
}

void AuiToolbarArt::DrawButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item,
                               const wxRect& rect)
{
    HoverColourScope scope(m_highlightColour, itemColour(item));
    drawButton(dc, window, item, rect);
}

void AuiToolbarArt::DrawDropDownButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item,
                                       const wxRect& rect)
{
    // Must precede the drawing, which takes the arrows from the cache.
    refreshGlyphs(window);
    HoverColourScope scope(m_highlightColour, itemColour(item));
    drawDropDownButton(dc, window, item, rect);
}

void AuiToolbarArt::refreshGlyphs(wxWindow* window)
{
    const int percent = dpiPercent(window);
    if (percent == glyphPercent_)
        return;
    // Stored before rendering, so an arrow that fails is not tried again on every paint, only
    // after a change of scale or colours.
    glyphPercent_ = percent;
    arrow_ = makeArrow(systemColour(ButtonText), percent);
    disabledArrow_ = makeArrow(systemColour(GreyText), percent);
    m_buttonDropDownBmp = wxBitmapBundle(arrow_);
    m_disabledButtonDropDownBmp = wxBitmapBundle(disabledArrow_);
}

void AuiToolbarArt::drawButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item,
                               const wxRect& rect)
{
    const Labels labels = measureLabel(dc, item, m_flags, m_font);
    const wxBitmap bitmap = item.GetBitmapFor(window);
    const int bitmapWidth = bitmap.IsOk() ? bitmap.GetWidth() : 0;
    const int bitmapHeight = bitmap.IsOk() ? bitmap.GetHeight() : 0;

    wxPoint bitmapAt(0, 0);
    wxPoint labelAt(0, 0);
    if (m_textOrientation == wxAUI_TBTOOL_TEXT_BOTTOM) {
        // With a 40 x 40 rect, a 16 x 16 bitmap and text 14 high, the bitmap goes to (12, 13 - 8 =
        // 5) and the label's top to 40 - 14 - 1 = 25, below the bitmap's end at 21.
        bitmapAt = wxPoint(rect.x + rect.width / 2 - bitmapWidth / 2,
                           rect.y + (rect.height - labels.textHeight) / 2 - bitmapHeight / 2);
        labelAt = wxPoint(rect.x + rect.width / 2 - labels.labelWidth / 2 + 1,
                          rect.y + rect.height - labels.textHeight - 1);
    } else if (m_textOrientation == wxAUI_TBTOOL_TEXT_RIGHT) {
        const int gap = wxWindow::FromDIP(3, window);
        bitmapAt = wxPoint(rect.x + gap, rect.y + rect.height / 2 - bitmapHeight / 2);
        labelAt = wxPoint(bitmapAt.x + gap + bitmapWidth,
                          rect.y + rect.height / 2 - labels.textHeight / 2);
    }

    dc.SetPen(wxPen(systemColour(ButtonFace), 1, wxPENSTYLE_SOLID));
    // A disabled button gets no fill, even when checked or sticky.
    if (!(item.GetState() & wxAUI_BUTTON_STATE_DISABLED) && isHighlighted(item)) {
        dc.SetBrush(wxBrush(m_highlightColour, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(rect);
    }
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, bitmapAt, true);
    drawLabel(dc, item, m_flags, labelAt);
}

void AuiToolbarArt::drawDropDownButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item,
                                       const wxRect& rect)
{
    const int dropWidth = wxWindow::FromDIP(GetElementSize(wxAUI_TBART_DROPDOWN_SIZE), window);
    const wxRect buttonRect(rect.x, rect.y, rect.width - dropWidth, rect.height);
    // Starts one pixel early so both outlines share a column: for a width of 50 and a drop part of
    // 10, the button covers 0 to 39 and the drop part 39 to 49.
    const wxRect dropRect(rect.x + rect.width - dropWidth - 1, rect.y, dropWidth + 1, rect.height);

    const Labels labels = measureLabel(dc, item, m_flags, m_font);
    const bool disabled = (item.GetState() & wxAUI_BUTTON_STATE_DISABLED) != 0;
    const wxBitmap& arrow = disabled ? disabledArrow_ : arrow_;
    const int arrowWidth = arrow.IsOk() ? arrow.GetWidth() : 0;
    const int arrowHeight = arrow.IsOk() ? arrow.GetHeight() : 0;
    const wxPoint arrowAt(dropRect.x + dropRect.width / 2 - arrowWidth / 2,
                          rect.y + rect.height / 2 - arrowHeight / 2);

    const wxBitmap bitmap = item.GetBitmapFor(window);
    const double logicalWidth = bitmap.IsOk() ? bitmap.GetLogicalWidth() : 0.0;
    const double logicalHeight = bitmap.IsOk() ? bitmap.GetLogicalHeight() : 0.0;

    double bitmapX = 0, bitmapY = 0;
    wxPoint labelAt(0, 0);
    if (m_textOrientation == wxAUI_TBTOOL_TEXT_BOTTOM) {
        // Centred over the button part alone, while the label below is centred over the full
        // width, drop part included.
        bitmapX = rect.x + (rect.width - dropWidth) / 2 - logicalWidth * 0.5;
        bitmapY = rect.y + (rect.height - labels.textHeight) / 2 - logicalHeight * 0.5;
        labelAt = wxPoint(rect.x + rect.width / 2 - labels.labelWidth / 2 + 1,
                          rect.y + rect.height - labels.textHeight - 1);
    } else if (m_textOrientation == wxAUI_TBTOOL_TEXT_RIGHT) {
        const int gap = wxWindow::FromDIP(3, window);
        bitmapX = rect.x + gap;
        bitmapY = rect.y + rect.height / 2 - logicalHeight * 0.5;
        labelAt = wxPoint(static_cast<int>(bitmapX + gap + logicalWidth),
                          rect.y + rect.height / 2 - labels.textHeight / 2);
    }

    dc.SetPen(wxPen(systemColour(ButtonFace), 1, wxPENSTYLE_SOLID));
    if (isHighlighted(item)) {
        dc.SetBrush(wxBrush(m_highlightColour, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(buttonRect);
        dc.DrawRectangle(dropRect);
    }
    if (bitmap.IsOk()) {
        dc.DrawBitmap(bitmap, static_cast<int>(bitmapX), static_cast<int>(bitmapY), true);
        // The arrow depends on the item's bitmap: an item without a usable one shows just its
        // label.
        if (arrow.IsOk())
            dc.DrawBitmap(arrow, arrowAt, true);
    }
    drawLabel(dc, item, m_flags, labelAt);
}

} // namespace korr::gui::wx
