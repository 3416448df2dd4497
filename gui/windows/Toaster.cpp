#include "gui/windows/Toaster.h"

#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/HeadingStyle.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Hyperlink.h"
#include "gui/windows/CloseGlyph.h"

#include <algorithm>
#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/settings.h>

namespace korr::gui::wx {

// --- AbstractToaster ----------------------------------------------------------

wxFrame* AbstractToaster::makeFrame(wxWindow* owner)
{
    auto* frame = new wxFrame(owner, wxID_ANY, "ToasterFrame", wxDefaultPosition, wxDefaultSize,
                              kFrameStyle, "ToasterFrame");
    frame->SetAutoLayout(false);
    return frame;
}

AbstractToaster::AbstractToaster(wxWindow* owner)
    : Panel(makeFrame(owner), "toaster", wxTAB_TRAVERSAL),
      frame_(static_cast<wxFrame*>(GetParent())), fader_(*this, frame_, [this] { onTimer(); }),
      follower_(
          {[this] { requestReposition(); }, [this] { reposition(); }, [this] { onOwnerPaint(); }})
{
    const SmartColour background(wxSYS_COLOUR_WINDOW);
    setBackgroundSmartColour(background);
    const SmartColour foreground(wxSYS_COLOUR_WINDOWTEXT);
    setForegroundSmartColour(foreground);
    follower_.follow(owner);
}

AbstractToaster::~AbstractToaster()
{
    fader_.stopTimer();
    follower_.follow(nullptr);
}

void AbstractToaster::onOwnerPaint()
{
    // As reposition, the place worked out once for the move and the check.
    repositionPending_ = false;
    const wxPoint position = computePosition();
    if (frame_->GetPosition() != position)
        frame_->Move(position);
    if (frame_->GetPosition() != position)
        requestReposition();
}

void AbstractToaster::setPlacement(int offsetX, int offsetY, int flags)
{
    offsetX_ = offsetX;
    offsetY_ = offsetY;
    placement_ = flags;
}

void AbstractToaster::setSemiTransparent()
{
    targetAlpha_ = kSemiTransparentAlpha;
    if (!fader_.fading() && frame_->IsShown())
        fader_.setOpacity(targetAlpha_);
}

void AbstractToaster::setAutoHide()
{
    autoHideMs_ = kAutoHideMs;
    fader_.restartClock();
    if (!fader_.timerRunning())
        fader_.startTimer();
}

wxPoint AbstractToaster::placementPosition(const wxRect& r, const wxSize& size, int offsetX,
                                           int offsetY, int flags)
{
    const int w = size.x;
    const int h = size.y;
    int x, y;
    if ((flags & wxTOP) && (flags & wxBOTTOM))
        y = (2 * r.y + r.height - 1) / 2 - h / 2 + offsetY;
    else if (flags & wxTOP)
        y = r.y + offsetY;
    else
        y = r.y + r.height - offsetY - h - 1;
    if ((flags & wxLEFT) && (flags & wxRIGHT))
        x = (2 * r.x + r.width - 1) / 2 - w / 2 + offsetX;
    else if (flags & wxLEFT)
        x = r.x + offsetX;
    else
        x = r.x + r.width - w - offsetX - 1;
    return wxPoint(x, y);
}

wxPoint AbstractToaster::computePosition()
{
    wxWindow* parent = frame_->GetParent();
    const wxRect reference = parent ? parent->GetScreenRect() : wxDisplay(0u).GetClientArea();
    return placementPosition(reference, GetSize(), offsetX_, offsetY_, placement_);
}

void AbstractToaster::reposition()
{
    repositionPending_ = false;
    const wxPoint position = computePosition();
    if (frame_->GetPosition() != position)
        frame_->Move(position);
}

void AbstractToaster::requestReposition()
{
    postOnce(this, repositionPending_, &AbstractToaster::reposition);
}

void AbstractToaster::show(int duration, int mode)
{
    Show();
    frame_->SetSize(GetSize());
    reposition();
    if (duration && mode) {
        mode_ = mode;
        fader_.setOpacity(mode == 1 ? 0 : targetAlpha_);
        frame_->ShowWithoutActivating();
        fader_.startFade(true, duration);
    } else {
        fader_.endFade();
        fader_.setOpacity(targetAlpha_);
        frame_->ShowWithoutActivating();
        // The auto-hide delay counts from now; a fade starts the timer itself.
        if (autoHideMs_ != 0) {
            fader_.restartClock();
            if (!fader_.timerRunning())
                fader_.startTimer();
        }
    }
}

void AbstractToaster::hide(int duration, int mode)
{
    if (duration && mode) {
        mode_ = mode;
        fader_.startFade(false, duration);
    } else {
        fader_.endFade();
        finishHide();
    }
}

void AbstractToaster::finishHide()
{
    fader_.stopTimer();
    Hide();
    frame_->Hide();
    if (destroyOnHide_)
        destroyLater(frame_);
}

void AbstractToaster::onTimer()
{
    // A hidden toaster sleeps until it is shown again: a tick that was
    // already queued when it hid must not wake the auto-hide timer.
    if (!fader_.fading() && !frame_->IsShown()) {
        fader_.stopTimer();
        return;
    }
    if (fader_.fading()) {
        const std::uint64_t t = fader_.elapsedMs();
        if (mode_ == 1)
            fader_.setOpacity(fadeAlpha(t, fader_.duration(), targetAlpha_, fader_.fadingIn()));
        if (t >= std::uint64_t(fader_.duration())) {
            fader_.stopTimer();
            fader_.endFade();
            fader_.restartClock();
            if (!fader_.fadingIn()) {
                finishHide();
                return;
            }
        }
    }
    if (autoHideMs_ != 0) {
        if (fader_.timerRunning()) {
            if (!fader_.fading() && fader_.elapsedMs() > std::uint64_t(autoHideMs_))
                hide(300, 1);
        } else {
            fader_.startTimer();
        }
    }
}

// --- SimpleToaster --------------------------------------------------------------

namespace {

// The paint buffer all simple toasters share; it only grows.
wxBitmap& paintBuffer(const wxSize& size)
{
    static wxBitmap buffer;
    if (!buffer.IsOk() || buffer.GetWidth() < size.x || buffer.GetHeight() < size.y)
        buffer.Create(std::max(size.x, buffer.IsOk() ? buffer.GetWidth() : 1),
                      std::max(size.y, buffer.IsOk() ? buffer.GetHeight() : 1));
    return buffer;
}

} // namespace

SimpleToaster::SimpleToaster(wxWindow* owner) : AbstractToaster(owner)
{
    const int dpi = dpiPercent(this);
    closeButton_ = new Button(
        this, wxBitmapBundle(closeGlyph(16 * dpi / 100, systemColour(wxSYS_COLOUR_BTNTEXT))),
        wxID_ANY, wxBU_EXACTFIT | wxBORDER_NONE);
    closeButton_->SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
    closeButton_->setBackgroundHover(SmartColour(wxColour(255, 0, 0)));
    const wxSize closeSize = scaleByDpi(this, 32, 20);
    closeButton_->SetMinSize(closeSize);
    closeButton_->SetSize(closeSize);
    closeButton_->clicked.connect([this] { close(); });

    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paint(); });

    titleFont_ = makeTitleFont(GetFont());
    messageFont_ = GetFont();
    messageColour_ = systemColour(wxSYS_COLOUR_WINDOWTEXT);
    backgroundTop_ = systemColour(wxSYS_COLOUR_WINDOW);
    // A heading's colour chosen against the body (the selection colour read
    // 3.4 : 1 on GTK's light window and 1.9 : 1 on the dark one).
    titleColour_ = headingColour(backgroundTop_);
    backgroundBottom_ = backgroundTop_;
    borderColour_ = systemColour(wxSYS_COLOUR_BTNSHADOW);
}

void SimpleToaster::setText(const String& title, const String& message)
{
    title_ = title;
    message_ = message;
    Refresh();
}

void SimpleToaster::setIcon(const Icon& icon)
{
    icon_ = icon;
    iconBitmap_ = icon.drawingSource() ? icon.bitmap(dpiPercent(this)) : wxBitmap();
    Refresh();
}

void SimpleToaster::setButtonLabel(const String& label)
{
    // The label is shown as written: a toaster never takes the focus, so
    // its button has no keyboard mnemonic and "&" is a plain character.
    const wxString shown = wxControl::EscapeMnemonics(wxString(label));
    if (!actionButton_) {
        // A text button: the image-only kind would never show the label.
        actionButton_ = new Button(this, shown);
        actionButton_->clicked.connect([this] { buttonClicked(); });
        return;
    }
    actionButton_->SetLabel(shown);
}

int SimpleToaster::margin() const
{
    return 5 * dpiPercent(this) / 100;
}

wxSize SimpleToaster::textExtent(const String& text, const wxFont& font)
{
    if (text.empty())
        return wxSize(0, 0);
    wxClientDC dc(this);
    dc.SetFont(font);
    return dc.GetMultiLineTextExtent(text);
}

wxPoint SimpleToaster::titlePosition() const
{
    const int m = margin();
    const int x = iconBitmap_.IsOk() ? m + iconBitmap_.GetWidth() + m : m;
    return wxPoint(x, m);
}

wxPoint SimpleToaster::messagePosition() const
{
    wxPoint at = titlePosition();
    if (!title_.empty()) {
        wxClientDC dc(const_cast<SimpleToaster*>(this));
        dc.SetFont(titleFont_);
        const int th = dc.GetMultiLineTextExtent(title_).y;
        at.y += margin() + std::max(closeButton_->GetSize().y, th);
    }
    return at;
}

void SimpleToaster::fit()
{
    const int m = margin();
    const wxSize message = textExtent(message_, messageFont_);
    const wxSize close = closeButton_->GetSize();
    int width = message.x;
    int height = message.y;
    if (!title_.empty()) {
        const wxSize title = textExtent(title_, titleFont_);
        width = std::max(message.x, title.x + m + close.x);
        height = std::max(close.y, title.y) + message.y + m;
    }
    const int iconWidth = iconBitmap_.IsOk() ? iconBitmap_.GetWidth() : 0;
    if (iconBitmap_.IsOk()) {
        width += m + iconWidth;
        height = std::max(height, iconBitmap_.GetHeight());
    }
    width += 2 * m;
    height += 2 * m;
    int linkHeight = 0;
    if (link_) {
        linkHeight = link_->GetBestSize().y;
        height += linkHeight + m;
    }
    wxSize action;
    if (actionButton_) {
        action = actionButton_->GetBestSize();
        width = std::max(width, iconWidth + action.x + 3 * m);
        height += action.y + m;
    }
    SetMinSize(wxSize(width, height));
    SetSize(width, height);
    closeButton_->Move(width - close.x - 1, 1);
    if (link_) {
        const int linkWidth = width - 3 * m - iconWidth;
        const int below = actionButton_ ? action.y + m : 0;
        link_->SetMinSize(wxSize(linkWidth, linkHeight));
        link_->SetSize(iconWidth + 2 * m, height - m - linkHeight - below, linkWidth, linkHeight);
    }
    if (actionButton_)
        actionButton_->SetSize(width - m - action.x, height - m - action.y, action.x, action.y);
    toasterFrame()->SetSize(GetSize());
    Refresh();
}

void SimpleToaster::paint()
{
    const wxSize size = GetClientSize();
    wxBufferedPaintDC dc(this, paintBuffer(size));
    const wxRect rect(size);
    if (backgroundTop_ == backgroundBottom_) {
        dc.SetBrush(wxBrush(backgroundTop_));
    } else {
        dc.GradientFillLinear(rect, backgroundTop_, backgroundBottom_, wxSOUTH);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
    }
    dc.SetPen(wxPen(borderColour_, 1));
    dc.DrawRectangle(rect);
    const int m = margin();
    if (iconBitmap_.IsOk())
        dc.DrawBitmap(iconBitmap_, m, m, true);
    if (!title_.empty()) {
        dc.SetFont(titleFont_);
        dc.SetTextForeground(titleColour_);
        dc.DrawText(title_, titlePosition());
    }
    if (!message_.empty()) {
        dc.SetFont(messageFont_);
        dc.SetTextForeground(messageColour_);
        dc.DrawText(message_, messagePosition());
    }
}

wxFont SimpleToaster::makeTitleFont(const wxFont& own, bool faceKnown)
{
    if (faceKnown) {
        const wxFont segoe(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_LIGHT, false,
                           "Segoe UI");
        if (segoe.IsOk())
            return segoe;
    }
    const wxFont family(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_LIGHT, false,
                        wxString());
    if (family.IsOk())
        return family;
    wxFont bold = own;
    bold.SetPointSize(own.GetPointSize() + 1);
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    return bold;
}

wxFont SimpleToaster::makeTitleFont(const wxFont& own)
{
    // A font of an unknown face still reads as valid here, so the face is
    // looked up first.
    return makeTitleFont(own, wxFontEnumerator::IsValidFacename("Segoe UI"));
}

void SimpleToaster::setLink(const String& text)
{
    if (link_) {
        link_->SetLabel(text);
        fit();
        return;
    }
    fit();
    link_ = new Hyperlink(this, text, wxString());
    // The body's colour behind the link.
    link_->SetBackgroundColour(backgroundTop_);
    link_->clicked.connect([this] { linkClicked(); });
    fit();
}

void SimpleToaster::close()
{
    if (toasterFrame()->IsShown() && IsShown())
        hide(300, 1);
    else
        hide(0, 1);
}

} // namespace korr::gui::wx
