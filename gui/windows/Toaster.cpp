#include "gui/windows/Toaster.h"

#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Hyperlink.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/windows/CloseGlyph.h"

#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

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

    titleText_ = new wxStaticText(this, wxID_ANY, wxString());
    titleFont_ = makeTitleFont(GetFont());
    titleText_->SetFont(titleFont_);
    titleText_->SetForegroundColour(systemColour(wxSYS_COLOUR_HIGHLIGHT));
    messageText_ = new wxStaticText(this, wxID_ANY, wxString());
    messageText_->SetForegroundColour(systemColour(wxSYS_COLOUR_WINDOWTEXT));
    rebuild();
}

void SimpleToaster::setText(const String& title, const String& message)
{
    title_ = title;
    message_ = message;
    titleText_->SetLabelText(title);
    messageText_->SetLabelText(message);
    Refresh();
}

void SimpleToaster::setIcon(const Icon& icon)
{
    icon_ = icon;
    const wxBitmap bitmap = icon.drawingSource() ? icon.bitmap(dpiPercent(this)) : wxBitmap();
    if (iconWindow_) {
        iconWindow_->Destroy();
        iconWindow_ = nullptr;
    }
    if (bitmap.IsOk())
        iconWindow_ = new ImageWidget(this, wxBitmapBundle(bitmap));
    rebuild();
    Refresh();
}

void SimpleToaster::setButtonLabel(const String& label)
{
    if (!actionButton_) {
        // A text button: the image-only kind would never show the label.
        actionButton_ = new Button(this, label);
        actionButton_->clicked.connect([this] { buttonClicked(); });
        rebuild();
        return;
    }
    actionButton_->SetLabel(label);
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
        layout();
        return;
    }
    layout();
    link_ = new Hyperlink(this, text, wxString());
    link_->clicked.connect([this] { linkClicked(); });
    rebuild();
    layout();
}

void SimpleToaster::rebuild()
{
    // The old sizer lets go of the windows before the new one takes them.
    SetSizer(nullptr, true);
    const int m = 5 * dpiPercent(this) / 100;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (iconWindow_)
        row->Add(iconWindow_, 0, wxALL, m);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(titleText_, 1, wxALIGN_CENTER_VERTICAL);
    head->Add(closeButton_, 0, wxALIGN_TOP);
    column->Add(head, 0, wxEXPAND | wxTOP, m);
    column->Add(messageText_, 0, wxTOP | wxBOTTOM, m);
    if (link_)
        column->Add(link_, 0, wxBOTTOM, m);
    if (actionButton_)
        column->Add(actionButton_, 0, wxALIGN_RIGHT | wxBOTTOM, m);
    row->Add(column, 1, wxEXPAND | wxRIGHT | (iconWindow_ ? 0 : wxLEFT), m);
    SetSizer(row, false);
}

void SimpleToaster::layout()
{
    titleText_->Show(!title_.empty());
    GetSizer()->SetSizeHints(this);
    Layout();
    toasterFrame()->SetSize(GetSize());
}

void SimpleToaster::close()
{
    if (toasterFrame()->IsShown() && IsShown())
        hide(300, 1);
    else
        hide(0, 1);
}

} // namespace korr::gui::wx
