#include "gui/widgets/SplashFrame.h"

#include "core/runtime/system/ModuleVersionInfo.h"
#include "gui/widgets/AnimTimer.h"

#include <algorithm>
#include <cmath>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace korr::gui::wx {

namespace {

// Timer events come only while an event loop runs.
bool eventLoopRuns()
{
    return wxEventLoopBase::GetActive() != nullptr;
}

} // namespace

SplashFrame::SplashFrame(const wxBitmap& picture, const wxRect& area, const String& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, picture.GetSize(),
              wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR, "frame"),
      picture_(picture), fadeTimer_(this)
{
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { fadeStep(); }, fadeTimer_.GetId());
    pictureDc_.SelectObject(picture_);
    // The picture is painted on a child the picture's size: GTK shrinks a
    // top-level window without content to nothing when it is shown.
    const wxSize size = picture_.GetSize();
    canvas_ = new wxWindow(this, wxID_ANY, wxPoint(0, 0), size);
    canvas_->SetMinSize(size);
    canvas_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas_->Bind(wxEVT_PAINT, &SplashFrame::onPaint, this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas_, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    Move(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
    setOpacity(0.0);
    Show(true);
    if (AnimTimer* timer = AnimTimer::shared())
        tickConnection_ = timer->connect([this] { onTick(); });
    shownAt_.restart();
}

SplashFrame::~SplashFrame()
{
    fadeTimer_.Stop();
    tickConnection_.disconnect();
    pictureDc_.SelectObject(wxNullBitmap);
}

void SplashFrame::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(canvas_);
    dc.DrawBitmap(picture_, 0, 0, true);
}

void SplashFrame::setOpacity(double a)
{
    opacity_ = std::clamp(a, 0.0, 1.0);
    alpha_ = static_cast<int>(opacity_ * 255);
    if (CanSetTransparent())
        SetTransparent(static_cast<wxByte>(alpha_));
}

void SplashFrame::fade(bool in)
{
    // Without an event loop no step would come, and the splash would stay
    // unseen while start-up builds the main frame: it shows at once.
    if (in && !eventLoopRuns()) {
        fadeTimer_.Stop();
        fading_ = false;
        setOpacity(1.0);
        return;
    }
    fadingIn_ = in;
    fading_ = true;
    fadeWatch_.restart();
    setOpacity(in ? 0.0 : 1.0);
    fadeTimer_.Start(kFadeStepMs);
}

void SplashFrame::fadeStep()
{
    if (!fading_)
        return;
    const double t = fadeWatch_.elapsed();
    if (t < kFadeTime) {
        setOpacity(fadingIn_ ? t / kFadeTime : 1.0 - t / kFadeTime);
        return;
    }
    fadeTimer_.Stop();
    fading_ = false;
    setOpacity(fadingIn_ ? 1.0 : 0.0);
    if (!fadingIn_)
        finishClose();
}

void SplashFrame::fadeOutAndDestroy()
{
    tickConnection_.disconnect();
    if (!destroying_) {
        destroying_ = true;
        fade(false);
    }
    // Without an event loop no step would come: the fade ends here.
    if (!eventLoopRuns() && !closeDone_) {
        fadeTimer_.Stop();
        fading_ = false;
        setOpacity(0.0);
        finishClose();
    }
}

void SplashFrame::closeAtOnce()
{
    tickConnection_.disconnect();
    destroying_ = true;
    fadeTimer_.Stop();
    fading_ = false;
    setOpacity(0.0);
    finishClose();
}

void SplashFrame::finishClose()
{
    if (closeDone_)
        return;
    closeDone_ = true;
    // A receiver may drop its last pointer to the splash: the window itself
    // goes only with the GUI library's deferred deletion below.
    closed.emit();
    wxFrame::Destroy();
}

bool SplashFrame::Destroy()
{
    closeRequested_ = true;
    if (!minimumTimeReached_)
        return false;
    fadeOutAndDestroy();
    return true;
}

void SplashFrame::fadeOutAndClose()
{
    fadeOutAndDestroy();
}

void SplashFrame::onTick()
{
    if (minimumTimeReached_ || elapsed() < kMinimumTime)
        return;
    tickConnection_.disconnect();
    minimumTimeReached_ = true;
    if (closeRequested_)
        fadeOutAndDestroy();
}

SplashCanvas::SplashCanvas(const wxBitmap& picture)
    : font_(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)), colour_(*wxWHITE)
{
    if (!picture.IsOk())
        return;
    image_ = picture.ConvertToImage();
    if (!image_.HasAlpha())
        image_.InitAlpha();
}

SplashCanvas::~SplashCanvas() = default;

void SplashCanvas::setTextColour(const wxColour& colour)
{
    colour_ = colour;
}

void SplashCanvas::setFont(const wxFont& font)
{
    font_ = font;
}

void SplashCanvas::drawText(const wxRect& rect, const String& text)
{
    if (!image_.IsOk())
        return;
    // The glyphs' coverage: the text in white on black, on a surface of its
    // own, so that what the device context does with alpha plays no part.
    wxBitmap measure(1, 1, 24);
    wxMemoryDC dc(measure);
    dc.SetFont(font_);
    const wxSize extent = dc.GetMultiLineTextExtent(text);
    const wxRect textRect(rect.x + (rect.width - extent.x) / 2,
                          rect.y + (rect.height - extent.y) / 2, extent.x, extent.y);
    textRects_.push_back(textRect);
    if (extent.x <= 0 || extent.y <= 0)
        return;
    wxBitmap glyphs(extent.x, extent.y, 24);
    dc.SelectObject(glyphs);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetFont(font_);
    dc.SetTextForeground(*wxWHITE);
    dc.DrawLabel(text, wxRect(wxPoint(0, 0), extent), wxALIGN_CENTRE);
    dc.SelectObject(wxNullBitmap);
    const wxImage coverage = glyphs.ConvertToImage();

    // The text colour over the picture by that coverage (straight alpha).
    const wxRect inside = textRect.Intersect(wxRect(wxPoint(0, 0), image_.GetSize()));
    const double textAlpha = colour_.Alpha() / 255.0;
    const double ink[3] = {double(colour_.Red()), double(colour_.Green()), double(colour_.Blue())};
    for (int y = inside.y; y <= inside.GetBottom(); ++y) {
        for (int x = inside.x; x <= inside.GetRight(); ++x) {
            const int gx = x - textRect.x;
            const int gy = y - textRect.y;
            // Sub-pixel anti-aliasing gives each channel its own coverage;
            // the largest is the glyph's.
            const int covered = std::max(
                {coverage.GetRed(gx, gy), coverage.GetGreen(gx, gy), coverage.GetBlue(gx, gy)});
            if (covered == 0)
                continue;
            const double a = covered / 255.0 * textAlpha;
            const double below = image_.GetAlpha(x, y) / 255.0;
            const double out = a + below * (1.0 - a);
            if (out <= 0.0)
                continue;
            const double picture[3] = {double(image_.GetRed(x, y)), double(image_.GetGreen(x, y)),
                                       double(image_.GetBlue(x, y))};
            unsigned char mixed[3];
            for (int c = 0; c < 3; ++c)
                mixed[c] = static_cast<unsigned char>(
                    std::lround((ink[c] * a + picture[c] * below * (1.0 - a)) / out));
            image_.SetRGB(x, y, mixed[0], mixed[1], mixed[2]);
            image_.SetAlpha(x, y, static_cast<unsigned char>(std::lround(out * 255.0)));
        }
    }
}

String SplashCanvas::versionText(const std::array<unsigned, 4>& version)
{
    return String::Format("%u.%u.%u build %u", version[0], version[1], version[2], version[3]);
}

void SplashCanvas::drawVersion(const wxRect& rect)
{
    drawText(rect, versionText(ModuleVersionInfo().fileVersion()));
}

wxBitmap SplashCanvas::finish()
{
    if (!image_.IsOk())
        return wxBitmap();
    wxBitmap result(image_, 32);
    image_ = wxImage();
    return result;
}

} // namespace korr::gui::wx
