#pragma once
// korr::gui::wx::ButtonBase: the push button every button of the toolkit
// derives from. The toolkit draws it itself (a platform button cannot be
// drawn by its owner), so each state (normal, hover, pushed, hover and
// pushed, disabled) can take its own face and text colour from a
// SmartColour, and the custom and dark themes can replace the platform's
// look. It is a control with the GUI library's button interface (label,
// bitmaps per state, bitmap margins and position, SetDefault, wxEVT_BUTTON),
// but no wxButton: wxDynamicCast to wxButton does not match, to ButtonBase it
// does.
//
// Input: a left click (press and release inside) and a double click (its
// second press presses again), Space (press on key down, click on key up)
// and Enter click the button; the press follows the pointer while the mouse
// is captured and ends when the capture is lost. Focus makes the button the
// temporary default item of its top-level window; losing it gives the
// default back. The default look follows only while the application is
// active. Enter in a single-line text field that does not take Enter itself
// clicks the default button of the field's top-level window (as the
// platform does for its own buttons).
//
// Painting is ButtonPainter's: the native look draws the platform's face
// through wxRendererNative and applies only the text colours; the classic
// and the dark look fill the face and draw the toolkit's frames. In every
// look the focus rectangle is the toolkit's dotted one around the content,
// and on the dark face an icon that would not show there is drawn in its
// light form (both in ButtonPainter.h).
//
// Assertions (the GUI library's, then the call returns): "button without top
// level window?", "logic error in GetTLWParentIfNotBeingDeleted()",
// "SetBitmap() must be called first" (margins and position without a
// bitmap), "invalid direction" (painting goes on as for wxLEFT).
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/IColourObserver.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/ButtonPainter.h"
#include "platform/hooks/GlobalHook.h"

#include <memory>
#include <wx/anybutton.h>
#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/control.h>

class wxDC;
class wxTopLevelWindow;

namespace korr::gui::wx {

// The images of a button, one per ButtonImageState, with their margin and
// their side of the label.
class CustomButtonImageData
{
public:
    virtual ~CustomButtonImageData() = default;
    virtual wxBitmap bitmap(ButtonImageState state) const = 0;
    virtual void setBitmap(const wxBitmap& bitmap, ButtonImageState state) = 0;
    virtual wxSize margins() const = 0;
    virtual void setMargins(int x, int y) = 0;
    // wxLEFT, wxRIGHT, wxTOP or wxBOTTOM.
    virtual int bitmapPosition() const = 0;
    virtual void setBitmapPosition(int direction) = 0;
};

// The thin base: the icon and the default-button call; its image operations
// keep nothing.
class ButtonBaseBase : public wxControl
{
public:
    ButtonBaseBase() = default;

    const Icon& icon() const { return icon_; }
    // Stores the icon; one with a source becomes the normal bitmap, left of
    // the label; an empty one removes every image (the position stays).
    void setIcon(const Icon& icon);

    // Makes the button the default item of its top-level window and answers
    // the previous one (null, with the assertion, without one).
    virtual wxWindow* SetDefault();

    // The image operations of the GUI library's buttons.
    virtual wxBitmap DoGetBitmap(ButtonImageState) const { return wxBitmap(); }
    virtual void DoSetBitmap(const wxBitmapBundle&, ButtonImageState) {}
    virtual wxSize DoGetBitmapMargins() const { return wxSize(0, 0); }
    virtual void DoSetBitmapMargins(wxCoord, wxCoord) {}
    virtual void DoSetBitmapPosition(int) {}

protected:
    Icon icon_;
};

class ButtonBase : public ButtonBaseBase, public IColourObserver
{
public:
    // The two-step form (no window yet).
    ButtonBase();
    ButtonBase(wxWindow* parent, wxWindowID id, const String& label, long style = 0,
               const wxString& name = "button");
    bool Create(wxWindow* parent, wxWindowID id, const String& label, long style = 0,
                const wxString& name = "button");
    ~ButtonBase() override;
    ButtonBase(const ButtonBase&) = delete;
    ButtonBase& operator=(const ButtonBase&) = delete;

    // The state colours; each setter makes the colour follow the given
    // one's source.
    void setBackgroundNormal(const SmartColour& colour);
    void setBackgroundHover(const SmartColour& colour);
    void setBackgroundPushed(const SmartColour& colour);
    void setBackgroundHoverPushed(const SmartColour& colour);
    void setBackgroundDisabled(const SmartColour& colour);
    void setForegroundNormal(const SmartColour& colour);
    void setForegroundHover(const SmartColour& colour);
    void setForegroundPushed(const SmartColour& colour);
    void setForegroundHoverPushed(const SmartColour& colour);
    void setForegroundDisabled(const SmartColour& colour);
    SmartColour& backgroundNormal() { return backgroundNormal_; }
    SmartColour& backgroundHover() { return backgroundHover_; }
    SmartColour& backgroundPushed() { return backgroundPushed_; }
    SmartColour& backgroundHoverPushed() { return backgroundHoverPushed_; }
    SmartColour& backgroundDisabled() { return backgroundDisabled_; }
    SmartColour& foregroundNormal() { return foregroundNormal_; }
    SmartColour& foregroundHover() { return foregroundHover_; }
    SmartColour& foregroundPushed() { return foregroundPushed_; }
    SmartColour& foregroundHoverPushed() { return foregroundHoverPushed_; }
    SmartColour& foregroundDisabled() { return foregroundDisabled_; }

    // IColourObserver: the normal colours, where set, become the window's.
    void onColourChanged(IColourSource* source) override;
    void onColourSourceReplaced(IColourSource*, IColourSource*) override {}

    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    void SetLabel(const wxString& label) override;
    bool Enable(bool enable = true) override;
    // The window's accepts-focus query answers the flag each button keeps
    // (true unless set otherwise).
    bool AcceptsFocus() const override { return acceptsFocus_; }
    void setAcceptsFocus(bool accepts) { acceptsFocus_ = accepts; }
    bool AcceptsFocusFromKeyboard() const override
    {
        return ButtonBaseBase::AcceptsFocusFromKeyboard();
    }

    // Sends wxEVT_BUTTON with the button's id and the button as object;
    // true when a handler took it.
    bool SendClickEvent();
    // What a click by the user (mouse, Space, Enter, the default-button key
    // of a text field) does: SendClickEvent, unless a kind of button reports
    // its clicks otherwise (a toggle button flips its value).
    virtual bool performClick() { return SendClickEvent(); }
    // Processes the command event the way a click is sent.
    void Command(wxCommandEvent& event) override;

    wxWindow* SetDefault() override;

    // The first call marks the button drawn by its owner and repaints it.
    void makeOwnerDrawn();
    bool isOwnerDrawn() const { return ownerDrawn_; }

    // The GUI library's button interface.
    void SetBitmap(const wxBitmapBundle& bitmap, wxDirection direction = wxLEFT);
    void SetBitmapLabel(const wxBitmapBundle& bitmap) { DoSetBitmap(bitmap, State_Normal); }
    void SetBitmapPressed(const wxBitmapBundle& bitmap) { DoSetBitmap(bitmap, State_Pressed); }
    void SetBitmapDisabled(const wxBitmapBundle& bitmap) { DoSetBitmap(bitmap, State_Disabled); }
    void SetBitmapCurrent(const wxBitmapBundle& bitmap) { DoSetBitmap(bitmap, State_Current); }
    void SetBitmapFocus(const wxBitmapBundle& bitmap) { DoSetBitmap(bitmap, State_Focused); }
    wxBitmap GetBitmap() const { return DoGetBitmap(State_Normal); }
    wxBitmap GetBitmapLabel() const { return DoGetBitmap(State_Normal); }
    wxBitmap GetBitmapPressed() const { return DoGetBitmap(State_Pressed); }
    wxBitmap GetBitmapDisabled() const { return DoGetBitmap(State_Disabled); }
    wxBitmap GetBitmapCurrent() const { return DoGetBitmap(State_Current); }
    wxBitmap GetBitmapFocus() const { return DoGetBitmap(State_Focused); }
    void SetBitmapMargins(wxCoord x, wxCoord y) { DoSetBitmapMargins(x, y); }
    void SetBitmapMargins(const wxSize& size) { DoSetBitmapMargins(size.x, size.y); }
    wxSize GetBitmapMargins() const { return DoGetBitmapMargins(); }
    void SetBitmapPosition(wxDirection direction) { DoSetBitmapPosition(direction); }
    // The normal bitmap as a bundle, for setBitmap's callers.
    void setBitmap(const wxBitmap& bitmap);
    bool hasImageData() const { return bool(m_customImageData); }
    // The side of the label the bitmap is on; wxLEFT without images.
    int bitmapPosition() const;

    wxBitmap DoGetBitmap(ButtonImageState state) const override;
    void DoSetBitmap(const wxBitmapBundle& bitmap, ButtonImageState state) override;
    wxSize DoGetBitmapMargins() const override;
    void DoSetBitmapMargins(wxCoord x, wxCoord y) override;
    void DoSetBitmapPosition(int direction) override;

    // Labels never show mnemonic underlines, and no focus rectangle is drawn;
    // on while a guard of AlwaysHideAcceleratorsHook holds true.
    static bool alwaysHideAccelerators() { return AlwaysHideAcceleratorsHook::get(); }
    struct AlwaysHideAcceleratorsTag;
    using AlwaysHideAcceleratorsHook = korr::GlobalHook<AlwaysHideAcceleratorsTag, bool>;
    using AlwaysHideAcceleratorsScope = AlwaysHideAcceleratorsHook::Scope;
    // Labels always show mnemonic underlines (unless hidden by the flag
    // above), and no focus rectangle is drawn; on while a guard of
    // AlwaysShowAcceleratorsHook holds true (start-up holds one for the
    // program's life in help-generation mode).
    static bool alwaysShowAccelerators() { return AlwaysShowAcceleratorsHook::get(); }
    struct AlwaysShowAcceleratorsTag;
    using AlwaysShowAcceleratorsHook = korr::GlobalHook<AlwaysShowAcceleratorsTag, bool>;
    using AlwaysShowAcceleratorsScope = AlwaysShowAcceleratorsHook::Scope;

    // Whether the button counts as pushed: while it is pressed (toggle
    // buttons: their value).
    virtual bool isPushed() const { return pressed_; }
    // Pressed by the mouse (held inside) or by Space.
    bool isPressed() const { return pressed_; }
    bool isMouseInside() const { return mouseInside_ || HasCapture(); }
    ButtonImageState buttonState() const;
    // Whether the button shows itself as the default button.
    bool hasDefaultLook() const { return defaultLook_; }
    // Made with wxBORDER_NONE: all face, no frame.
    bool isBorderless() const { return borderless_; }
    void setBorderless(bool borderless);
    // The look the theme mode gives.
    static ButtonLook look();

    // Paints the whole button into `dc` (the paint handler's target).
    void paint(wxDC& dc);

    // The standard button size of the GUI font, measured once.
    static wxSize defaultSize();

protected:
    wxSize DoGetBestSize() const override;
    // The frame is the toolkit's drawing, never a border of the platform.
    wxBorder GetDefaultBorder() const override { return wxBORDER_NONE; }
    // The image state of a button neither disabled, pressed, hovered nor
    // focused (a checked toggle button shows its pressed one).
    virtual ButtonImageState GetNormalState() const { return State_Normal; }
    // What the native look fills the button with before the platform's face
    // goes over it: the parent's background colour.
    virtual wxColour underlayColour() const;

    void SetTmpDefault();
    void UnsetTmpDefault();
    static void SetDefaultStyle(ButtonBase* button, bool on);

private:
    void bindEvents();
    void registerColours();
    void setColour(SmartColour& member, const SmartColour& colour);
    void release();
    void press(bool pressed);
    ButtonStateColours stateColours() const;
    // The bitmap as it shows on the face: its light form where the dark
    // face would hide it (useLightIconForm); the last answer is kept.
    wxBitmap formOnFace(const wxBitmap& bitmap, ButtonLook look, const wxColour& face);

    std::unique_ptr<CustomButtonImageData> m_customImageData;
    bool ownerDrawn_ = false;
    bool acceptsFocus_ = true;
    bool pressed_ = false;
    bool mouseDown_ = false;
    bool spaceDown_ = false;
    bool mouseInside_ = false;
    bool defaultLook_ = false;
    bool registered_ = false;
    bool borderless_ = false;
    struct LightForm
    {
        wxBitmap source;
        wxColour face;
        wxBitmap shown;
    } lightForm_;

    SmartColour backgroundNormal_;
    SmartColour backgroundHover_;
    SmartColour backgroundPushed_;
    SmartColour backgroundHoverPushed_;
    SmartColour backgroundDisabled_;
    SmartColour foregroundNormal_;
    SmartColour foregroundHover_;
    SmartColour foregroundPushed_;
    SmartColour foregroundHoverPushed_;
    SmartColour foregroundDisabled_;

    wxDECLARE_DYNAMIC_CLASS(ButtonBase);
};

// The bitmap with the window's content scale factor (its pixels unchanged).
wxBitmap bitmapForWindow(const wxBitmap& bitmap, const wxWindow* window);

// The top-level window of a window (climbing parents), or null when there is
// none or it is being deleted.
wxTopLevelWindow* GetTLWParentIfNotBeingDeleted(wxWindow* window);

} // namespace korr::gui::wx
