#pragma once
// korr::gui::wx::Label: the toolkit's static text. It can wrap its text at a
// width (Wrap, as the GUI library's) and, with autoWrap, wrap it again to its
// own width whenever it is resized; the text given last is kept unwrapped, so
// that every wrap starts from it. Font and colour are the GUI library's
// setters.
//
// The label paints itself when it is told to (setOwnerDraw) or when the
// application runs a custom theme (isCustomTheme): its text in its font and
// foreground colour (the grey-text system colour while disabled), aligned by
// its style, without a mnemonic underline. Otherwise the native control
// paints. GTK's native label sends no paint events of its own, so there the
// self-painting serves paint events that reach the label otherwise and
// render(), which draws on any context.
//
// korr::gui::wx::LabelDivider: a section label followed by a horizontal line
// that takes the rest of the row; without text only the line shows.
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <wx/panel.h>
#include <wx/stattext.h>

class wxDC;
class wxPaintEvent;
class wxStaticLine;

namespace korr::gui::wx {

class Label : public wxStaticText, public GuardedObject
{
public:
    Label(wxWindow* parent, const String& text, long style = 0, wxWindowID id = wxID_ANY);

    void SetLabel(const wxString& text) override;
    // The label's minimum size follows the new font.
    bool SetFont(const wxFont& font) override;
    // Wraps the text given last at `width` pixels; negative: not wrapped.
    void Wrap(int width);
    int wrapWidth() const { return wrapWidth_; }

    // Wraps the text to the label's width on every resize from now on.
    void setAutoWrap(bool autoWrap);
    bool autoWrap() const { return autoWrap_; }

    // The text as given, before any wrapping.
    const String& text() const { return text_; }

    // Always paint the text itself.
    void setOwnerDraw(bool ownerDraw);
    bool ownerDraw() const { return ownerDraw_; }
    // Whether the paint handler draws (else the native control paints).
    bool paintsItself() const;
    // Draws the label's text on the context, over the client area.
    void render(wxDC& dc) const;

protected:
    // At least the text's extent in the label's font: GTK applies a new font
    // to its widget only at the next style pass, so its own measure lags.
    wxSize DoGetBestSize() const override;

private:
    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);

    String text_;
    int wrapWidth_ = -1;
    bool autoWrap_ = false;
    bool wrapping_ = false;
    bool ownerDraw_ = false;

    wxDECLARE_EVENT_TABLE();
};

class LabelDivider : public wxPanel, public GuardedObject
{
public:
    LabelDivider(wxWindow* parent, const String& text = {});

    // The label, or null without text.
    wxStaticText* label() const { return label_; }
    wxStaticLine* line() const { return line_; }

private:
    wxStaticText* label_ = nullptr;
    wxStaticLine* line_ = nullptr;
};

} // namespace korr::gui::wx
