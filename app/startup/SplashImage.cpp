/*
 * Chooses the splash's display and paints its picture. buildSplashImage first measures the title
 * and the small digits, derives the size from the title, the logo and the system scaling, and then
 * paints in two stages: panel and logo through a memory context, texts through the splash canvas.
 * Between the stages the picture is made fully opaque.
 */
#include "app/startup/SplashImage.h"

#include "gui/widgets/SplashFrame.h"

#include <algorithm>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/image.h>

namespace txcore {
namespace {

const wxColour kBackground(22, 29, 31);
const wxColour kText(255, 255, 255);
const wchar_t* const kTitle = L"TXv4";

} // namespace

std::vector<SplashDisplay> libraryDisplays()
{
    std::vector<SplashDisplay> displays;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxDisplay display(i);
        displays.push_back({display.GetClientArea(), display.GetScaleFactor()});
    }
    return displays;
}

int splashDisplayIndex(int displayCount, int storedIndex)
{
    // With three displays a stored index of 2 is kept, while 3 or -1 gives 0.
    if (displayCount < 2 || storedIndex < 0)
        return 0;
    return storedIndex < displayCount ? storedIndex : 0;
}

wxSize splashPictureSize(int titleWidth, int logoWidth, int systemPercent)
{
    const int logo = static_cast<int>(logoWidth * 1.1);
    // For a title of 200, a logo of 300 and 150 percent the candidates are 200, 330 and 480; the
    // width becomes 480 and the height 678 (678.72 truncated).
    const int width = std::max({titleWidth, logo, systemPercent * 320 / 100});
    return wxSize(width, static_cast<int>(width * 1.414));
}

wxFont splashFont(double points, const wxString& face, int fallbackWeight,
                  const FaceCheck& isValidFace)
{
    // An empty check counts as "face unknown" and leads to the fallback font.
    if (isValidFace && isValidFace(face))
        return wxFont(wxFontInfo(points).FaceName(face));
    wxFontInfo info(points);
    info.Family(wxFONTFAMILY_SWISS).Style(wxFONTSTYLE_NORMAL).Underlined(false);
    wxFont font(info);
    font.SetNumericWeight(fallbackWeight);
    return font;
}

bool systemKnowsFace(const wxString& face)
{
    return wxFontEnumerator::IsValidFacename(face);
}

wxBitmap buildSplashImage(double scaleFactor, int systemPercent, const korr::gui::wx::Icon& logo,
                          const FaceCheck& isValidFace)
{
    // A scale of 0 or less would ask for a logo of no size and reach SetScaleFactor below, so it
    // counts as 1.
    if (scaleFactor <= 0)
        scaleFactor = 1.0;
    wxBitmap logoBitmap;
    if (!logo.isEmpty())
        logoBitmap = logo.bitmap(static_cast<int>(scaleFactor * 100));
    const wxFont titleFont = splashFont(20.0, "Segoe UI Light", wxFONTWEIGHT_LIGHT, isValidFace);
    const wxFont smallFont =
        splashFont(9.0, "Segoe UI SemiLight", wxFONTWEIGHT_NORMAL, isValidFace);

    wxScreenDC screen;
    screen.SetFont(titleFont);
    // The six digits reserve room in the width only; the title is centred by its own size,
    // measured next.
    const int textWidth = screen.GetTextExtent(wxString(kTitle) + "888888").GetWidth();
    const wxSize titleSize = screen.GetTextExtent(kTitle);
    screen.SetFont(smallFont);
    const int digitHeight = screen.GetTextExtent("8").GetHeight();

    const wxSize size =
        splashPictureSize(textWidth, logoBitmap.IsOk() ? logoBitmap.GetWidth() : 0, systemPercent);
    const int width = size.GetWidth();
    const int height = size.GetHeight();

    // The panel and the logo first; the texts go on with the splash canvas,
    // which blends each glyph's own coverage over the picture.
    wxBitmap panel(width, height, 32);
    {
        // The inner block ends the context before the conversion below, because a bitmap should
        // not be read while it is selected into a memory context.
        wxMemoryDC dc(panel);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(kBackground));
        dc.DrawRectangle(0, 0, width, height);
        if (logoBitmap.IsOk()) {
            const int quarter = height / 4;
            dc.DrawBitmap(logoBitmap, (width - logoBitmap.GetWidth()) / 2,
                          (quarter - logoBitmap.GetHeight()) / 2, true);
        }
    }
    wxImage image = panel.ConvertToImage();
    if (!image.HasAlpha())
        image.InitAlpha();
    // Drawing through the context may leave the alpha values unset or zero, which would make the
    // panel transparent.
    std::fill_n(image.GetAlpha(), width * height, static_cast<unsigned char>(255));

    korr::gui::wx::SplashCanvas canvas{wxBitmap(image, 32)};
    canvas.setTextColour(kText);
    canvas.setFont(titleFont);
    canvas.drawText(wxRect((width - titleSize.GetWidth()) / 2, height / 4, titleSize.GetWidth(),
                           titleSize.GetHeight()),
                    kTitle);
    canvas.setFont(smallFont);
    canvas.drawVersion(wxRect(0, height - 2 * digitHeight, width, digitHeight));
    wxBitmap picture = canvas.finish();
    // Set last, since the coordinates above are physical pixels.
    picture.SetScaleFactor(scaleFactor);
    return picture;
}

} // namespace txcore
