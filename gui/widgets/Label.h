#pragma once
// korr::gui::wx::Label: the toolkit's static text. It can wrap its text at a
// width (Wrap, as the GUI library's) and, with wrapping on (setWrap), wrap it
// again to the width it is given at every resize: it then takes the wrapped
// text's height as its minimum height and, when it was given less, has its
// outermost window laid out again, once, after the current resize (an
// UpdateLayoutEvent posted to itself; further requests are ignored until it
// is handled). The text given last is kept unwrapped, so that every wrap
// starts from it. Font and colour are the GUI library's setters.
//
// The label paints itself when it is told to (setOwnerDraw), when it draws a
// divider rule after its text, or when the application runs a custom theme
// (isCustomTheme): its text in its font and foreground colour (the
// grey-text system colour while disabled), aligned by its style, without a
// mnemonic underline. Otherwise the native control paints. With a bitmap
// buffer (setDoubleBuffered) the image is drawn into the buffer, over the
// parent's background colour and in the foreground colour also while
// disabled, and copied to the screen; it is drawn again only when the text
// or the size changed.
//
// On GTK the native label sends no paint events of its own, so the
// self-painting serves paint events that reach the label otherwise and
// render(), which draws on any context; a divider's rule is drawn after the
// native text on GTK's own drawing. There is no print-client message.
//
// korr::gui::wx::LabelDivider: a section label followed by a horizontal rule
// that takes the rest of the row; without text the rule starts at x = 0.
//
// korr::gui::wx::UpdateLayoutEvent: the event a wrapping label posts to
// itself to have its outermost window laid out again.
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <memory>

#include <wx/event.h>
#include <wx/stattext.h>

class wxDC;
class wxPaintEvent;

namespace korr::gui::wx {

class BitmapBuffer;

class UpdateLayoutEvent : public wxEvent
{
public:
    UpdateLayoutEvent();
    wxEvent* Clone() const override { return new UpdateLayoutEvent(*this); }
};

wxDECLARE_EVENT(EVT_UPDATE_LAYOUT, UpdateLayoutEvent);

class Label : public wxStaticText, public GuardedObject
{
public:
    Label(wxWindow* parent, const String& text, long style = 0, wxWindowID id = wxID_ANY);
    ~Label() override;

    void SetLabel(const wxString& text) override;
    // The label's minimum size follows the new font.
    bool SetFont(const wxFont& font) override;
    // Refreshes when the state changes.
    bool Enable(bool enable = true) override;
    // Wraps the text given last at `width` pixels; negative: not wrapped.
    void Wrap(int width);
    int wrapWidth() const { return wrapWidth_; }

    // Wraps the text to the width given at every resize from now on.
    void setWrap(bool wrap);
    void setAutoWrap(bool wrap) { setWrap(wrap); }
    void setWrapping(bool wrap) { setWrap(wrap); }
    bool autoWrap() const { return autoWrap_; }

    // The text as given, before any wrapping.
    const String& text() const { return text_; }

    // Always paint the text itself.
    void setOwnerDraw(bool ownerDraw);
    void setPaintSelf() { setOwnerDraw(true); }
    bool ownerDraw() const { return ownerDraw_; }
    // Draw a horizontal rule after the text.
    void setDivider(bool divider);
    bool divider() const { return divider_; }
    // Whether the paint handler draws (else the native control paints).
    bool paintsItself() const;

    // Paints through a new, empty bitmap buffer owned by the label (replacing
    // any earlier one); the background style becomes wxBG_STYLE_PAINT.
    void setDoubleBuffered();
    void useBitmapCache() { setDoubleBuffered(); }
    // Null until setDoubleBuffered.
    BitmapBuffer* buffer() const { return buffer_.get(); }
    bool bufferDirty() const { return bufferDirty_; }

    // Draws the label over the client area: through the buffer when there is
    // one (then copied to `dc` at 0, 0), else directly on `dc` without
    // background.
    void render(wxDC& dc);
    // The rule: from the text's width plus one average character (0 without
    // text) to the client width, at half the client height, one pixel in the
    // button-shadow system colour; where that stands less than 1.5 : 1 from
    // the parent's background, in that background moved toward the text
    // colour until it does.
    void drawDivider(wxDC& dc) const;

    // Posts an UpdateLayoutEvent to the label unless one is pending.
    void requestLayoutUpdate();
    bool layoutPending() const { return layoutPending_; }

    // Style operations; each sets the whole window style.
    void clearStyleBits(long bits);
    void setStyleBits(long bits);
    // Clears wxST_NO_AUTORESIZE.
    void enableAutoResize();
    // Replaces the horizontal centre, right and vertical centre alignment
    // bits (0x0B00) with `flags`; other bits stay.
    void setAlignment(long flags);

protected:
    // At least the text's extent in the label's font: GTK applies a new font
    // to its widget only at the next style pass, so its own measure lags.
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void rewrapTo(int width, int height);
    void onPaint(wxPaintEvent& event);
    void onUpdateLayout(UpdateLayoutEvent& event);
    void drawContent(wxDC& dc, const wxColour& textColour);
    // GTK's "draw" handler of the native label: the divider rule.
    static int drawAfterNative(void* widget, void* cairo, void* data);
    unsigned long drawHandler_ = 0;

    String text_;
    int wrapWidth_ = -1;
    bool autoWrap_ = false;
    bool wrapping_ = false;
    bool ownerDraw_ = false;
    bool divider_ = false;
    bool layoutPending_ = false;
    bool bufferDirty_ = true;
    std::unique_ptr<BitmapBuffer> buffer_;
};

class LabelDivider : public Label
{
public:
    explicit LabelDivider(wxWindow* parent, const String& text = {});
};

} // namespace korr::gui::wx
