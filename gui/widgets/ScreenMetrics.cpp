/*
 * Answers layout sizes from one measured text height and a DPI percentage, and implements the
 * buffered paint context. The text height is measured on the lazily made screen context and kept,
 * so line and strip heights do not follow a later font change. The wx module deletes that context
 * at shutdown. BufferedPaintDC fits and selects the caller's bitmap on construction and copies it
 * to the window on destruction.
 */
#include "gui/widgets/ScreenMetrics.h"

#include "gui/graphics/DcDpi.h"

#include <algorithm>
#include <wx/bitmap.h>
#include <wx/dcscreen.h>
#include <wx/font.h>
#include <wx/module.h>
#include <wx/settings.h>
#include <wx/window.h>

namespace korr::gui::wx {
namespace {

wxScreenDC* sharedScreenDC = nullptr;

// Releases the shared screen context while the GUI library still runs.
class ScreenDCModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    void OnExit() override
    {
        delete sharedScreenDC;
        sharedScreenDC = nullptr;
    }

private:
    wxDECLARE_DYNAMIC_CLASS(ScreenDCModule);
};

int heightOfTp(wxDC& dc)
{
    return dc.GetTextExtent("Tp").y;
}

} // namespace

// wx finds modules through its run-time class table, so without this registration OnExit would not
// run.
wxIMPLEMENT_DYNAMIC_CLASS(ScreenDCModule, wxModule);

int textHeight()
{
    static const int height = [] {
        wxDC& dc = screenDC();
        const wxFont previous = dc.GetFont();
        dc.SetFont(defaultGuiFont());
        const int measured = heightOfTp(dc);
        // The context is shared, so its font is put back for the other users.
        dc.SetFont(previous.IsOk() ? previous : wxNullFont);
        return measured;
    }();
    return height;
}

int guiFontLineHeight()
{
    return textHeight();
}

int compactLineHeight()
{
    return textHeight() + 4;
}

int lineHeight()
{
    return textHeight() + 6;
}

int roomyLineHeight()
{
    return textHeight() + 8;
}

int textHeightOf(wxDC& dc)
{
    return heightOfTp(dc);
}

int textWidth(wxDC& dc, const String& text)
{
    return dc.GetTextExtent(text).x;
}

int paddedTextWidth(wxDC& dc, const String& text)
{
    return textWidth(dc, text) + 2;
}

int rulerWidth(wxDC& dc)
{
    return textWidth(dc, String("123456789-123456789-123456789-123456789-123456789-123456789-"));
}

// Integer arithmetic rounds down: at 150 % the limit is 12 and the substitute 25, so a report of
// 10 answers 25 and one of 12 stays 12. The -1 of an unsupported metric also falls below the
// limit.
int scrollbarWidthFor(int reported, int dpiPercent)
{
    if (reported < kOverlayScrollbarLimit * dpiPercent / 100)
        return kToolkitScrollbarWidth * dpiPercent / 100;
    return reported;
}

int scrollbarWidth()
{
    return scrollbarWidthFor(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X), screenDpiPercent());
}

int appMargin()
{
    return defaultBorder();
}

int margin(const wxWindow* window)
{
    return 4 * dpiPercent(window) / 100;
}

// The padding is rounded before it is doubled. At 100 % a line height of 16 gives max(20, 24) =
// 24; at 150 % it gives max(30, 28) = 30.
int standardControlHeightFor(int lineHeight, int dpiPercent)
{
    return std::max(20 * dpiPercent / 100, lineHeight + 2 * (4 * dpiPercent / 100));
}

int stripSize(const wxWindow* window)
{
    return standardControlHeightFor(textHeight(), dpiPercent(window));
}

int standardControlHeight(const wxWindow* window)
{
    return stripSize(window);
}

std::array<int, 4> spacing()
{
    return {3, 4, 3, 2};
}

wxFont defaultGuiFont()
{
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

wxDC& screenDC()
{
    if (!sharedScreenDC)
        sharedScreenDC = new wxScreenDC;
    return *sharedScreenDC;
}

void BufferedPaintDC::prepareBitmap(wxBitmap& bitmap, const wxSize& clientSize, double scaleFactor)
{
    const wxSize had = bitmap.IsOk() ? bitmap.GetLogicalSize() : wxSize(0, 0);
    // A 200 x 20 bitmap and a 150 x 40 client give 200 x 40, so windows sharing a bitmap do not
    // keep remaking it.
    const wxSize wanted(std::max({had.x, clientSize.x, 16}), std::max({had.y, clientSize.y, 16}));
    if (bitmap.IsOk() && had == wanted && bitmap.GetScaleFactor() == scaleFactor)
        return;
    bitmap.CreateWithDIPSize(wanted, scaleFactor, 32);
}

BufferedPaintDC::BufferedPaintDC(wxBitmap& bitmap, wxWindow* window) : paint_(window)
{
    prepareBitmap(bitmap, window->GetClientSize(), window->GetContentScaleFactor());
    SelectObject(bitmap);
}

BufferedPaintDC::~BufferedPaintDC()
{
    // The size comes from the window, as the bitmap may be larger. Deselecting afterwards frees
    // the bitmap for the next paint to resize or select.
    const wxSize size = paint_.GetSize();
    paint_.Blit(0, 0, size.x, size.y, this, 0, 0);
    SelectObject(wxNullBitmap);
}

} // namespace korr::gui::wx
