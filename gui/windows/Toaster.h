#pragma once
// Toasters: small borderless panels that appear at a corner, an edge or the
// centre of an owner window, fade in and out, may hide themselves after a
// delay, and follow the owner when it moves or is resized. The update
// checker reports an available update or a failed check with one.
//
// AbstractToaster holds the mechanics: its own frame, the placement, the
// fades and the timer. SimpleToaster paints an icon, a title and a message
// on its body (the window colour; the title in the heading colour chosen
// against it, the message in the window text) and carries a close button,
// an optional link and an optional action button.
//
// Under a display without compositor the frame stays opaque (GTK would draw
// a translucent one black); the alpha values are still worked out.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/ToastFader.h"

#include <cstdint>
#include <wx/frame.h>

namespace korr::gui::wx {

class Button;
class Hyperlink;

class AbstractToaster : public Panel
{
public:
    static constexpr long kFrameStyle =
        wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE;
    static constexpr int kTickMs = ToastFader::kTickMs;
    static constexpr int kSemiTransparentAlpha = 239;
    static constexpr int kAutoHideMs = 5000;

    explicit AbstractToaster(wxWindow* owner);
    ~AbstractToaster() override;

    // Offsets from the reference edges and the direction flags wxLEFT
    // (0x10), wxRIGHT (0x20), wxTOP (0x40), wxBOTTOM (0x80): left and right
    // together centre horizontally, top and bottom vertically; without
    // wxLEFT the toaster sits at the right, without wxTOP at the bottom.
    void setPlacement(int offsetX, int offsetY, int flags);
    void setDestroyOnHide(bool destroy = true) { destroyOnHide_ = destroy; }
    // Shown at alpha 239 instead of 255.
    void setSemiTransparent();
    // Fades out 5 s after the end of the fade-in.
    void setAutoHide();

    // Mode 1 fades the opacity over `duration` ms; a zero duration or mode
    // shows or hides at once.
    virtual void show(int duration, int mode);
    virtual void hide(int duration, int mode);
    virtual wxPoint computePosition();

    // Moves the frame to computePosition when it is elsewhere.
    void reposition();
    // One reposition after the current event, however often it is asked.
    void requestReposition();
    void onTimer();

    wxFrame* toasterFrame() const { return frame_; }
    int targetAlpha() const { return targetAlpha_; }
    int alpha() const { return fader_.opacity(); }
    bool animating() const { return fader_.fading(); }
    bool fadingIn() const { return fader_.fadingIn(); }
    bool timerRunning() const { return fader_.timerRunning(); }
    bool repositionPending() const { return repositionPending_; }
    int placement() const { return placement_; }

    // The placement rule for a panel of `size` in the reference rectangle.
    static wxPoint placementPosition(const wxRect& reference, const wxSize& size, int offsetX,
                                     int offsetY, int flags);
    // The opacity at `elapsed` ms of a fade of `duration` ms.
    static int fadeAlpha(std::uint64_t elapsed, int duration, int target, bool fadingIn)
    {
        return ToastFader::fadeAlpha(elapsed, duration, target, fadingIn);
    }

protected:
    void finishHide();

private:
    static wxFrame* makeFrame(wxWindow* owner);
    void onOwnerPaint();

    wxFrame* frame_;
    ToastFader fader_;
    OwnerFollower follower_;
    int offsetX_ = 0;
    int offsetY_ = 0;
    int placement_ = wxRIGHT | wxBOTTOM;
    int targetAlpha_ = 255;
    bool repositionPending_ = false;
    int mode_ = 0;
    bool destroyOnHide_ = false;
    int autoHideMs_ = 0;
};

class SimpleToaster : public AbstractToaster
{
public:
    explicit SimpleToaster(wxWindow* owner);

    // Stores the texts and repaints; `fit` sizes the toaster to them.
    void setText(const String& title, const String& message);
    void setTexts(const String& title, const String& message) { setText(title, message); }
    void setIcon(const Icon& icon);
    // Creates the one action button at the bottom right, or relabels it.
    void setButtonLabel(const String& label);
    // Creates the link below the message, or relabels it; a click on it
    // emits linkClicked.
    void setLink(const String& text);
    // Sizes the body to the icon, the texts, the close button, the link
    // and the action button, and places those.
    void fit();
    void layout() { fit(); }
    // A shown toaster fades out over 300 ms; a hidden one hides at once.
    void close();

    const String& title() const { return title_; }
    const String& message() const { return message_; }
    Button* closeButton() const { return closeButton_; }
    Button* actionButton() const { return actionButton_; }
    Hyperlink* link() const { return link_; }
    const wxFont& titleFont() const { return titleFont_; }
    const wxFont& messageFont() const { return messageFont_; }
    // The icon as drawn (invalid: none).
    const wxBitmap& iconBitmap() const { return iconBitmap_; }
    // The margin: 5 pixels at 100 %.
    int margin() const;
    // Where the title and the message are drawn.
    wxPoint titlePosition() const;
    wxPoint messagePosition() const;

    // The title's font: 12 points, light, of the Swiss family in the face
    // "Segoe UI" where the system knows that face (`faceKnown`), else in
    // the family's own face; where neither makes a valid font, `own` one
    // point larger and bold.
    static wxFont makeTitleFont(const wxFont& own, bool faceKnown);
    // The same, asking the system's font list about the face.
    static wxFont makeTitleFont(const wxFont& own);

    // The action button was clicked.
    Signal<> buttonClicked;
    // The link was clicked.
    Signal<> linkClicked;

private:
    void paint();
    wxSize textExtent(const String& text, const wxFont& font);

    String title_;
    String message_;
    Icon icon_;
    wxBitmap iconBitmap_;
    Button* closeButton_ = nullptr;
    Button* actionButton_ = nullptr;
    Hyperlink* link_ = nullptr;
    wxFont titleFont_;
    wxFont messageFont_;
    wxColour titleColour_;
    wxColour messageColour_;
    wxColour backgroundTop_;
    wxColour backgroundBottom_;
    wxColour borderColour_;
};

} // namespace korr::gui::wx
