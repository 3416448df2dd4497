#include "gui/widgets/SplashFrame.h"

#include "core/runtime/system/ModuleVersionInfo.h"
#include "gui/widgets/AnimTimer.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace korr::gui::wx {

namespace {

SplashFrame::SleepHook& sleepHook()
{
    static SplashFrame::SleepHook hook;
    return hook;
}

void fadeSleep(int milliseconds)
{
    if (const auto& hook = sleepHook())
        hook(milliseconds);
    else
        wxMilliSleep(static_cast<unsigned long>(milliseconds));
}

} // namespace

SplashFrame::SleepHook SplashFrame::setSleepHook(SleepHook hook)
{
    SleepHook previous = std::move(sleepHook());
    sleepHook() = std::move(hook);
    return previous;
}

SplashFrame::SplashFrame(const wxBitmap& picture, const wxRect& area, const String& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, picture.GetSize(),
              wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR, "frame"),
      picture_(picture)
{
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
    MicroStopWatch watch;
    watch.restart();
    for (double t = watch.elapsed(); t < kFadeTime; t = watch.elapsed()) {
        setOpacity(in ? t / kFadeTime : 1.0 - t / kFadeTime);
        Update();
        fadeSleep(kFadeStepMs);
    }
    setOpacity(in ? 1.0 : 0.0);
}

void SplashFrame::fadeOutAndDestroy()
{
    if (destroying_)
        return;
    destroying_ = true;
    fade(false);
    tickConnection_.disconnect();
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
    : bitmap_(picture.GetSubBitmap(wxRect(wxPoint(0, 0), picture.GetSize())))
{
    dc_.SelectObject(bitmap_);
    dc_.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc_.SetTextForeground(*wxWHITE);
    dc_.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

SplashCanvas::~SplashCanvas()
{
    dc_.SelectObject(wxNullBitmap);
}

void SplashCanvas::setTextColour(const wxColour& colour)
{
    dc_.SetTextForeground(colour);
}

void SplashCanvas::setFont(const wxFont& font)
{
    dc_.SetFont(font);
}

void SplashCanvas::drawText(const wxRect& rect, const String& text)
{
    if (!dc_.IsOk())
        return;
    const wxSize extent = dc_.GetMultiLineTextExtent(text);
    const wxRect textRect(rect.x + (rect.width - extent.x) / 2,
                          rect.y + (rect.height - extent.y) / 2, extent.x, extent.y);
    dc_.DrawLabel(text, textRect, wxALIGN_CENTRE);
    textRects_.push_back(textRect);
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
    dc_.SelectObject(wxNullBitmap);
    if (!bitmap_.IsOk())
        return bitmap_;
    wxImage image = bitmap_.ConvertToImage();
    if (!image.HasAlpha())
        image.InitAlpha();
    const wxRect bounds(wxPoint(0, 0), image.GetSize());
    for (const wxRect& textRect : textRects_) {
        const wxRect r = textRect.Intersect(bounds);
        for (int y = r.y; y < r.GetBottom() + 1; ++y)
            for (int x = r.x; x < r.GetRight() + 1; ++x)
                image.SetAlpha(x, y, 255);
    }
    bitmap_ = wxBitmap(image, 32);
    wxBitmap result = bitmap_;
    bitmap_ = wxBitmap();
    return result;
}

} // namespace korr::gui::wx
