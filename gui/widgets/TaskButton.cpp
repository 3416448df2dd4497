/*
 * Draws a button made of an optional icon, a title, a note and extra text over a painted frame.
 * computeSize measures these parts in the constructor, and draw later places them in a bitmap held
 * by canvas_, so a change to the parts in one needs its match in the other. Focus and hover
 * handlers only invalidate that bitmap, and draw works from the state at that time. The frame is
 * painted into a wxImage, with plain rectangles in the dark theme and antialiased shapes in the
 * light one.
 */
#include "gui/widgets/TaskButton.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/HeadingStyle.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/EventTypeLists.h"

#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_path_storage.h>
#include <agg2/agg_pixfmt_rgb.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_rounded_rect.h>
#include <agg2/agg_scanline_u.h>
#include <agg2/agg_span_allocator.h>
#include <algorithm>
#include <cmath>
#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace korr::gui::wx {

namespace {

agg::rgba8 taskAggColour(const wxColour& colour)
{
    return agg::rgba8(colour.Red(), colour.Green(), colour.Blue(), 255);
}

// A span generator that colours every pixel of a row alike: the top colour
// at y0, the bottom colour at y1, linear in between (pixel centres), clamped
// outside.
class TaskRowGradient
{
public:
    TaskRowGradient(double y0, double y1, const wxColour& top, const wxColour& bottom)
        : y0_(y0), y1_(y1), top_(taskAggColour(top)), bottom_(taskAggColour(bottom))
    {}
    // The renderer calls prepare once and then generate for each run of pixels; a colour that
    // depends on the row alone needs no preparation.
    void prepare() {}
    void generate(agg::rgba8* span, int, int y, unsigned length) const
    {
        const double extent = y1_ - y0_;
        // From y0 2 to y1 42, row 21 gives 19.5 / 40, about 0.49, and row 1 is held at 0. An empty
        // extent gives the top colour instead of a division by zero.
        const double t = extent > 0 ? std::clamp((y + 0.5 - y0_) / extent, 0.0, 1.0) : 0.0;
        const agg::rgba8 colour = top_.gradient(bottom_, t);
        std::fill(span, span + length, colour);
    }

private:
    double y0_;
    double y1_;
    agg::rgba8 top_;
    agg::rgba8 bottom_;
};

// The rectangle inset on every side, never turned inside out.
struct TaskInset
{
    double x1, y1, x2, y2;
};

TaskInset taskInset(int width, int height, double by)
{
    // An inset of 2 in a width of 100 gives 2 to 98. In a width of 3 the left edge stops at the
    // middle, 1.5, and the right edge is raised to meet it, so the shape becomes empty instead of
    // inverted.
    const double x1 = std::min(by, width / 2.0);
    const double y1 = std::min(by, height / 2.0);
    return {x1, y1, std::max(x1, width - by), std::max(y1, height - by)};
}

void fillTaskRect(wxImage& image, const wxRect& rect, const wxColour& colour)
{
    image.SetRGB(rect.Intersect(wxRect(image.GetSize())), colour.Red(), colour.Green(),
                 colour.Blue());
}

void paintDarkFrame(wxImage& image, bool hovered, bool focused, const SystemColourLookup& system)
{
    const wxRect all(image.GetSize());
    fillTaskRect(image, all, system(wxSYS_COLOUR_APPWORKSPACE));
    if (!hovered && !focused)
        return;
    // Hover decides the fill and focus the outline, so with both the button has the shadow fill
    // and the highlight outline.
    fillTaskRect(image, all, system(hovered ? wxSYS_COLOUR_BTNSHADOW : wxSYS_COLOUR_BTNFACE));
    const wxColour outline = system(focused ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNSHADOW);
    const int w = all.width;
    const int h = all.height;
    fillTaskRect(image, wxRect(0, 0, w, 1), outline);
    fillTaskRect(image, wxRect(0, h - 1, w, 1), outline);
    fillTaskRect(image, wxRect(0, 0, 1, h), outline);
    fillTaskRect(image, wxRect(w - 1, 0, 1, h), outline);
}

void paintLightFrame(wxImage& image, bool hovered, bool focused)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // The renderer writes straight into the image's RGB bytes, three to a pixel with no padding
    // between rows, so nothing has to be copied back.
    agg::rendering_buffer rows(image.GetData(), w, h, w * 3);
    agg::pixfmt_rgb24 pixels(rows);
    agg::renderer_base<agg::pixfmt_rgb24> base(pixels);
    base.clear(agg::rgba8(255, 255, 255, 255));
    const std::optional<TaskButtonColourSet> set = taskButtonColourSet(hovered, focused);
    if (!set)
        return;

    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    agg::span_allocator<agg::rgba8> allocator;

    // The fill, square corners.
    const TaskInset fill = taskInset(w, h, 2);
    agg::path_storage box;
    box.move_to(fill.x1, fill.y1);
    box.line_to(fill.x2, fill.y1);
    box.line_to(fill.x2, fill.y2);
    box.line_to(fill.x1, fill.y2);
    box.close_polygon();
    rasterizer.add_path(box);
    TaskRowGradient fillGradient(fill.y1, fill.y2, set->fillTop, set->fillBottom);
    agg::render_scanlines_aa(rasterizer, scanline, base, allocator, fillGradient);

    // The inner outline.
    const TaskInset inner = taskInset(w, h, 1.5);
    agg::rounded_rect innerShape(inner.x1, inner.y1, inner.x2, inner.y2, 1);
    agg::conv_stroke<agg::rounded_rect> innerStroke(innerShape);
    innerStroke.width(1);
    rasterizer.reset();
    rasterizer.add_path(innerStroke);
    TaskRowGradient innerGradient(inner.y1, inner.y2, set->innerTop, set->innerBottom);
    agg::render_scanlines_aa(rasterizer, scanline, base, allocator, innerGradient);

    // The outer border.
    const TaskInset outer = taskInset(w, h, 0.5);
    agg::rounded_rect outerShape(outer.x1, outer.y1, outer.x2, outer.y2, 2);
    agg::conv_stroke<agg::rounded_rect> outerStroke(outerShape);
    outerStroke.width(1);
    rasterizer.reset();
    rasterizer.add_path(outerStroke);
    agg::render_scanlines_aa_solid(rasterizer, scanline, base, taskAggColour(set->border));
}

// Gives the lookup a plain function whose address can be passed where a SystemColourLookup is
// wanted.
wxColour taskSystemColour(int entry)
{
    return systemColour(entry);
}

} // namespace

std::optional<TaskButtonColourSet> taskButtonColourSet(bool hovered, bool focused)
{
    if (hovered && !focused)
        return TaskButtonColourSet{
            {185, 215, 252}, {253, 254, 255}, {243, 248, 255}, {253, 254, 255}, {243, 248, 255}};
    if (hovered && focused)
        return TaskButtonColourSet{
            {125, 162, 206}, {221, 236, 253}, {194, 220, 253}, {235, 244, 253}, {219, 234, 253}};
    if (focused)
        return TaskButtonColourSet{
            {218, 218, 218}, {249, 249, 249}, {241, 241, 241}, {251, 251, 252}, {241, 241, 241}};
    // With neither hover nor focus there is no set, which the light frame and taskButtonFace both
    // turn into plain white.
    return std::nullopt;
}

wxColour taskButtonFace(bool hovered, bool focused, bool dark, const SystemColourLookup& system)
{
    // The cases must match paintDarkFrame's fill, where hover also wins over focus, as the title
    // colour is derived from this face.
    if (dark) {
        if (hovered)
            return system(wxSYS_COLOUR_BTNSHADOW);
        return system(focused ? wxSYS_COLOUR_BTNFACE : wxSYS_COLOUR_APPWORKSPACE);
    }
    const std::optional<TaskButtonColourSet> set = taskButtonColourSet(hovered, focused);
    // A gradient has no single colour, so its midpoint stands for it.
    return set ? mixColours(set->fillTop, set->fillBottom, 0.5) : wxColour(255, 255, 255);
}

void paintTaskButtonFrame(wxImage& image, bool hovered, bool focused, bool dark,
                          const SystemColourLookup& system)
{
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return;
    if (dark)
        paintDarkFrame(image, hovered, focused, system);
    else
        paintLightFrame(image, hovered, focused);
}

TaskButton::TaskButton(wxWindow* parent, wxWindowID id, const TaskDescription& task)
    : Button(parent, String(), wxBORDER_NONE, id), task_(task)
{
    // A stock id gives the base a stock label; the button draws its own text.
    if (!GetLabel().empty())
        wxControl::SetLabel(wxString());
    setFontsAndColours();
    computeSize();
    canvas_.attach(this, Canvas::painter<&TaskButton::draw>(this));

    // Bound after the canvas, so the button's own handlers come first.
    Bind(wxEVT_ERASE_BACKGROUND, &TaskButton::onEraseBackground, this);
    Bind(wxEVT_SET_FOCUS, &TaskButton::onFocus, this);
    Bind(wxEVT_KILL_FOCUS, &TaskButton::onFocus, this);
    for (const wxEventTypeTag<wxMouseEvent>& type : mouseEventTypes())
        Bind(type, &TaskButton::onMouse, this);
}

void TaskButton::onEraseBackground(wxEraseEvent&)
{
    // The cached picture covers the whole button: erasing first would only
    // flicker.
}

void TaskButton::onFocus(wxFocusEvent& event)
{
    event.Skip();
    repaint();
}

void TaskButton::onMouse(wxMouseEvent& event)
{
    // Presses, releases and motion go on to the button's own handling.
    event.Skip();
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_ENTER_WINDOW && type != wxEVT_LEAVE_WINDOW)
        return;
    hovered_ = type == wxEVT_ENTER_WINDOW;
    repaint();
}

TaskButton::~TaskButton() = default;

void TaskButton::setFontsAndColours()
{
    const bool dark = isDarkTheme();
    titleColour_ = headingColour(taskButtonFace(false, false, dark, &taskSystemColour));
    noteColour_ = dark ? systemColour(wxSYS_COLOUR_WINDOWTEXT) : wxColour(0, 51, 153);
    extraColour_ = dark ? systemColour(wxSYS_COLOUR_WINDOWTEXT) : *wxBLACK;
    titleFont_ = headingFont(this, 12);
    noteFont_ = titleFont_;
    noteFont_.SetPointSize(9);
    extraFont_ = noteFont_;
}

void TaskButton::computeSize()
{
    // With a title of 120 x 20, no icon, no other text and a character height of 16, the size is
    // 10 + 120 + 42 = 172 by 10 + 20 + 8 = 38. An icon 32 wide adds 37 to the width; its height
    // does not count.
    int width = 10;
    int height = 10;
    const wxBitmap bitmap = bitmapForWindow(task_.icon.bitmap(this), this);
    if (bitmap.IsOk())
        width += bitmap.GetLogicalWidth() + 5;

    wxScreenDC dc;
    dc.SetFont(titleFont_);
    const wxSize title = dc.GetTextExtent(wxControl::RemoveMnemonics(task_.title));
    height += title.y;
    int column = title.x + 42;
    if (!task_.note.empty()) {
        height += 5;
        dc.SetFont(noteFont_);
        wxCoord w = 0, h = 0, lineHeight = 0;
        dc.GetMultiLineTextExtent(task_.note, &w, &h, &lineHeight);
        height += h;
        noteLineHeight_ = lineHeight;
        noteLines_.clear();
        const wxString& note = task_.note;
        // Each newline ends a line and the rest forms the last one: two lines joined by one
        // newline give two entries, and a trailing newline gives an empty entry at the end. draw
        // steps through these by noteLineHeight_.
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = note.find('\n', start);
            noteLines_.push_back(
                String(note.substr(start, end == wxString::npos ? wxString::npos : end - start)));
            if (end == wxString::npos)
                break;
            start = end + 1;
        }
        // The widest text decides: a title of 100 asks for 142 and a note of 150 for 174, so the
        // column is 174.
        column = std::max(column, int(w) + 24);
    }
    // The extra text is drawn below the note: without room for it the
    // button would cut it off.
    if (!task_.extra.empty()) {
        height += 5;
        dc.SetFont(extraFont_);
        wxCoord w = 0, h = 0;
        dc.GetMultiLineTextExtent(task_.extra, &w, &h);
        height += h;
        column = std::max(column, int(w) + 24);
    }
    width += column;
    // This is half the character height of the font selected last, so which texts are present
    // decides which font counts.
    height += dc.GetCharHeight() / 2;
    const wxSize size(width, height);
    SetMinSize(size);
    SetSize(size);
}

void TaskButton::repaint()
{
    canvas_.invalidate(true);
}

void TaskButton::draw(wxBitmap& bitmap)
{
    const wxSize client = GetClientSize();
    if (!bitmap.IsOk() || client.x <= 0 || client.y <= 0)
        return;
    const bool dark = isDarkTheme();
    const bool focused = FindFocus() == this;
    wxImage image(client);
    paintTaskButtonFrame(image, hovered_, focused, dark, &taskSystemColour);

    wxMemoryDC dc(bitmap);
    dc.DrawBitmap(wxBitmap(image), 0, 0);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int m = defaultBorder();

    dc.SetFont(titleFont_);
    // The face changes with hover and focus, so the title colour is worked out for each drawing.
    dc.SetTextForeground(headingColour(taskButtonFace(hovered_, focused, dark, &taskSystemColour)));
    const wxString title = wxControl::RemoveMnemonics(task_.title);
    const int th = dc.GetTextExtent(title).y;
    int x = m;
    const wxBitmap icon = bitmapForWindow(task_.icon.bitmap(this), this);
    if (icon.IsOk()) {
        const int iconHeight = icon.GetLogicalHeight();
        // This centres the icon on the title line: title height 21, margin 5 and icon height 16
        // give 7.5, drawn at 7. floor rounds down below zero as well, -0.5 to -1, where the cast
        // alone would give 0.
        const int y = int(std::floor(th / 2.0 + m - iconHeight / 2.0));
        dc.DrawBitmap(icon, m, y, true);
        // The note and the extra text use this x too, so they line up with the title and not with
        // the icon.
        x = m + icon.GetLogicalWidth() + m;
    }
    dc.DrawText(title, x, m);
    int y = m + th + m;
    if (!task_.note.empty()) {
        dc.SetFont(noteFont_);
        dc.SetTextForeground(noteColour_);
        for (const String& line : noteLines_) {
            dc.DrawText(line, x, y);
            y += noteLineHeight_;
        }
        y += m;
    }
    // y already lies below the note if there is one, else directly below the title.
    if (!task_.extra.empty()) {
        dc.SetFont(extraFont_);
        dc.SetTextForeground(extraColour_);
        dc.DrawText(task_.extra, x, y);
    }
}

} // namespace korr::gui::wx
