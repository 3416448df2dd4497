#include "gui/widgets/ButtonBase.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/SystemColours.h"

#include <algorithm>
#include <array>
#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

namespace {

// The native face leaves this much of its edge to the frame on every side
// (the platform's button border and padding the renderer draws).
constexpr int kNativeContentMargin = 3;

// The five bitmaps of a button, its margin and the side of the label they
// are on.
class wxODButtonImageData final : public CustomButtonImageData
{
public:
    wxODButtonImageData(const wxBitmap& normal, const wxWindow& button)
    {
        bitmaps_[State_Normal] = normal;
        if (!button.GetLabel().empty())
            margin_ = wxSize(button.GetCharWidth(), button.GetCharHeight() / 2);
    }

    wxBitmap bitmap(ButtonImageState state) const override { return bitmaps_[state]; }
    void setBitmap(const wxBitmap& bitmap, ButtonImageState state) override
    {
        bitmaps_[state] = bitmap;
    }
    wxSize margins() const override { return margin_; }
    void setMargins(int x, int y) override { margin_ = wxSize(x, y); }
    int bitmapPosition() const override { return direction_; }
    void setBitmapPosition(int direction) override { direction_ = direction; }

private:
    std::array<wxBitmap, State_Max> bitmaps_;
    wxSize margin_{0, 0};
    int direction_ = wxLEFT;
};

wxColour lookupSystemColour(int entry)
{
    return systemColour(entry);
}

bool isLabelShown(const wxControl& button)
{
    return !button.HasFlag(wxBU_NOTEXT) && !button.GetLabel().empty();
}

wxSize bitmapSize(const wxBitmap& bitmap)
{
    return bitmap.IsOk() ? bitmap.GetLogicalSize() : wxSize(0, 0);
}

} // namespace

// An icon's bitmap is drawn for the window's DPI percentage: its pixels are
// the window's own, so it takes the window's content scale factor (and a
// bundle made of it keeps its size).
wxBitmap bitmapForWindow(const wxBitmap& bitmap, const wxWindow* window)
{
    const double scale = window ? window->GetContentScaleFactor() : 1.0;
    if (!bitmap.IsOk() || bitmap.GetScaleFactor() == scale)
        return bitmap;
    wxBitmap copy(bitmap.ConvertToImage(), -1, scale);
    return copy;
}

namespace {

// Enter in a single-line text field that does not take Enter itself clicks
// the default button of the field's top-level window, as the platform does
// for its own buttons.
void defaultButtonKey(wxKeyEvent& event)
{
    event.Skip();
    const int key = event.GetKeyCode();
    if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.HasAnyModifiers())
        return;
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
    if (!text || text->IsMultiLine() || text->HasFlag(wxTE_PROCESS_ENTER))
        return;
    auto* tlw = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(text));
    auto* button = tlw ? dynamic_cast<ButtonBase*>(tlw->GetDefaultItem()) : nullptr;
    if (!button || !button->IsEnabled() || !button->IsShown())
        return;
    event.Skip(false);
    button->performClick();
}

} // namespace

// --- ButtonBaseBase --------------------------------------------------------

void ButtonBaseBase::setIcon(const Icon& icon)
{
    icon_ = icon;
    if (!icon.isEmpty()) {
        DoSetBitmap(wxBitmapBundle(bitmapForWindow(icon.bitmap(this), this)), State_Normal);
        DoSetBitmapPosition(wxLEFT);
    } else {
        DoSetBitmap(wxBitmapBundle(wxBitmap()), State_Normal);
    }
}

wxWindow* ButtonBaseBase::SetDefault()
{
    auto* tlw = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
    if (!tlw) {
        wxFAIL_MSG("button without top level window?");
        return nullptr;
    }
    tlw->Unbind(wxEVT_CHAR_HOOK, &defaultButtonKey);
    tlw->Bind(wxEVT_CHAR_HOOK, &defaultButtonKey);
    return tlw->SetDefaultItem(this);
}

// --- ButtonBase ------------------------------------------------------------

// Named without the namespace, so that the class names read as the GUI
// library's own.
wxIMPLEMENT_DYNAMIC_CLASS(ButtonBase, wxControl);

ButtonBase::ButtonBase()
{
    registerColours();
}

ButtonBase::ButtonBase(wxWindow* parent, wxWindowID id, const String& label, long style,
                       const wxString& name)
{
    Create(parent, id, label, style, name);
    registerColours();
}

bool ButtonBase::Create(wxWindow* parent, wxWindowID id, const String& label, long style,
                        const wxString& name)
{
    wxString text = label;
    if (text.empty() && wxIsStockID(id)) {
        const bool plain = id == wxID_CLOSE || id == wxID_OK || id == wxID_CANCEL;
        text = wxGetStockLabel(id, plain ? wxSTOCK_NOFLAGS : wxSTOCK_WITH_MNEMONIC);
    }
    // The toolkit draws every frame itself: the platform's window has no
    // border, and the request for none is kept apart.
    borderless_ = (style & wxBORDER_MASK) == wxBORDER_NONE;
    const long windowStyle = (style & ~wxBORDER_MASK) | wxBORDER_NONE;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize, windowStyle,
                           wxDefaultValidator, name))
        return false;
    wxControl::SetLabel(text);
    bindEvents();
    SetInitialSize(wxDefaultSize);
    return true;
}

ButtonBase::~ButtonBase()
{
    if (wxTopLevelWindow* tlw = GetTLWParentIfNotBeingDeleted(GetParent()))
        if (tlw->GetTmpDefaultItem() == this)
            UnsetTmpDefault();
    m_customImageData.reset();
    for (SmartColour* colour :
         {&backgroundNormal_, &backgroundHover_, &backgroundPushed_, &backgroundHoverPushed_,
          &backgroundDisabled_, &foregroundNormal_, &foregroundHover_, &foregroundPushed_,
          &foregroundHoverPushed_, &foregroundDisabled_})
        colour->removeObserver(this);
}

void ButtonBase::registerColours()
{
    if (registered_)
        return;
    registered_ = true;
    for (SmartColour* colour :
         {&backgroundNormal_, &backgroundHover_, &backgroundPushed_, &backgroundHoverPushed_,
          &backgroundDisabled_, &foregroundNormal_, &foregroundHover_, &foregroundPushed_,
          &foregroundHoverPushed_, &foregroundDisabled_})
        colour->addObserver(this);
}

void ButtonBase::bindEvents()
{
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        paint(dc);
    });
    const auto down = [this](wxMouseEvent& event) {
        event.Skip();
        if (!IsEnabled())
            return;
        if (AcceptsFocus() && FindFocus() != this)
            SetFocus();
        if (!HasCapture())
            CaptureMouse();
        mouseDown_ = true;
        press(true);
    };
    Bind(wxEVT_LEFT_DOWN, down);
    // The second click of a double click presses the button again.
    Bind(wxEVT_LEFT_DCLICK, down);
    Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        event.Skip();
        if (mouseDown_)
            press(GetClientRect().Contains(event.GetPosition()));
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        event.Skip();
        if (!mouseDown_)
            return;
        const bool click = pressed_ && GetClientRect().Contains(event.GetPosition());
        release();
        if (!click)
            return;
        wxWeakRef<wxWindow> alive(this);
        performClick();
        // A clicked slot may have destroyed the button: the event then ends
        // here, as a skipped one would go on through the dead button's
        // handlers. (Nothing of this handler but its locals is used now.)
        if (!alive)
            event.Skip(false);
    });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        mouseDown_ = false;
        press(false);
    });
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& event) {
        event.Skip();
        if (!mouseInside_) {
            mouseInside_ = true;
            Refresh();
        }
    });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        event.Skip();
        if (mouseInside_) {
            mouseInside_ = false;
            Refresh();
        }
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        SetTmpDefault();
        Refresh();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        UnsetTmpDefault();
        if (spaceDown_) {
            spaceDown_ = false;
            press(mouseDown_);
        }
        Refresh();
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (event.HasAnyModifiers() || !IsEnabled()) {
            event.Skip();
        } else if (key == WXK_SPACE) {
            if (!spaceDown_ && !mouseDown_) {
                spaceDown_ = true;
                press(true);
            }
        } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
            performClick();
        } else {
            event.Skip();
        }
    });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_SPACE || !spaceDown_) {
            event.Skip();
            return;
        }
        spaceDown_ = false;
        press(false);
        performClick();
    });
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        event.Skip();
        InvalidateBestSize();
    });
}

void ButtonBase::press(bool pressed)
{
    if (pressed_ == pressed)
        return;
    pressed_ = pressed;
    Refresh();
}

void ButtonBase::release()
{
    mouseDown_ = false;
    if (HasCapture())
        ReleaseMouse();
    press(spaceDown_);
}

void ButtonBase::setColour(SmartColour& member, const SmartColour& colour)
{
    member = colour;
    // The toolkit draws every button: there is no style to switch on.
    Refresh();
}

void ButtonBase::setBackgroundNormal(const SmartColour& c)
{
    setColour(backgroundNormal_, c);
}
void ButtonBase::setBackgroundHover(const SmartColour& c)
{
    setColour(backgroundHover_, c);
}
void ButtonBase::setBackgroundPushed(const SmartColour& c)
{
    setColour(backgroundPushed_, c);
}
void ButtonBase::setBackgroundHoverPushed(const SmartColour& c)
{
    setColour(backgroundHoverPushed_, c);
}
void ButtonBase::setBackgroundDisabled(const SmartColour& c)
{
    setColour(backgroundDisabled_, c);
}
void ButtonBase::setForegroundNormal(const SmartColour& c)
{
    setColour(foregroundNormal_, c);
}
void ButtonBase::setForegroundHover(const SmartColour& c)
{
    setColour(foregroundHover_, c);
}
void ButtonBase::setForegroundPushed(const SmartColour& c)
{
    setColour(foregroundPushed_, c);
}
void ButtonBase::setForegroundHoverPushed(const SmartColour& c)
{
    setColour(foregroundHoverPushed_, c);
}
void ButtonBase::setForegroundDisabled(const SmartColour& c)
{
    setColour(foregroundDisabled_, c);
}

void ButtonBase::onColourChanged(IColourSource*)
{
    if (!GetHandle())
        return;
    // An unset normal colour leaves the window's own colour as it is (a
    // change of a hover colour must not undo the theme's face).
    if (backgroundNormal_.isSet())
        SetBackgroundColour(toColour(backgroundNormal_));
    if (foregroundNormal_.isSet())
        SetForegroundColour(toColour(foregroundNormal_));
    Refresh();
}

bool ButtonBase::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = ButtonBaseBase::SetBackgroundColour(colour);
    if (changed)
        Refresh();
    return changed;
}

bool ButtonBase::SetForegroundColour(const wxColour& colour)
{
    const bool changed = ButtonBaseBase::SetForegroundColour(colour);
    if (changed)
        Refresh();
    return changed;
}

void ButtonBase::SetLabel(const wxString& label)
{
    ButtonBaseBase::SetLabel(label);
    InvalidateBestSize();
    Refresh();
}

bool ButtonBase::Enable(bool enable)
{
    const bool changed = ButtonBaseBase::Enable(enable);
    if (changed) {
        if (!enable) {
            spaceDown_ = false;
            release();
        }
        Refresh();
    }
    return changed;
}

bool ButtonBase::SendClickEvent()
{
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    return HandleWindowEvent(event);
}

void ButtonBase::Command(wxCommandEvent& event)
{
    HandleWindowEvent(event);
}

wxWindow* ButtonBase::SetDefault()
{
    wxWindow* previous = ButtonBaseBase::SetDefault();
    SetDefaultStyle(dynamic_cast<ButtonBase*>(previous), false);
    SetDefaultStyle(this, true);
    return previous;
}

void ButtonBase::makeOwnerDrawn()
{
    if (ownerDrawn_)
        return;
    ownerDrawn_ = true;
    Refresh();
}

void ButtonBase::SetBitmap(const wxBitmapBundle& bitmap, wxDirection direction)
{
    DoSetBitmap(bitmap, State_Normal);
    if (m_customImageData)
        DoSetBitmapPosition(direction);
}

void ButtonBase::setBitmap(const wxBitmap& bitmap)
{
    DoSetBitmap(wxBitmapBundle(bitmap), State_Normal);
}

int ButtonBase::bitmapPosition() const
{
    return m_customImageData ? m_customImageData->bitmapPosition() : int(wxLEFT);
}

wxBitmap ButtonBase::DoGetBitmap(ButtonImageState state) const
{
    return m_customImageData ? m_customImageData->bitmap(state) : wxBitmap();
}

void ButtonBase::DoSetBitmap(const wxBitmapBundle& bundle, ButtonImageState state)
{
    const wxBitmap bitmap =
        bitmapForWindow(bundle.IsOk() ? bundle.GetBitmapFor(this) : wxBitmap(), this);
    if (bitmap.IsOk()) {
        if (!m_customImageData) {
            // The first bitmap is the normal one, whatever state it came for.
            m_customImageData = std::make_unique<wxODButtonImageData>(bitmap, *this);
        } else {
            m_customImageData->setBitmap(bitmap, state);
        }
    } else {
        m_customImageData.reset();
    }
    InvalidateBestSize();
    Refresh();
}

wxSize ButtonBase::DoGetBitmapMargins() const
{
    return m_customImageData ? m_customImageData->margins() : wxSize(0, 0);
}

void ButtonBase::DoSetBitmapMargins(wxCoord x, wxCoord y)
{
    if (!m_customImageData) {
        wxFAIL_MSG("SetBitmap() must be called first");
        return;
    }
    m_customImageData->setMargins(x, y);
    InvalidateBestSize();
    Refresh();
}

void ButtonBase::DoSetBitmapPosition(int direction)
{
    if (!m_customImageData) {
        wxFAIL_MSG("SetBitmap() must be called first");
        return;
    }
    m_customImageData->setBitmapPosition(direction);
    InvalidateBestSize();
    Refresh();
}

void ButtonBase::setBorderless(bool borderless)
{
    if (borderless_ == borderless)
        return;
    borderless_ = borderless;
    InvalidateBestSize();
    Refresh();
}

ButtonImageState ButtonBase::buttonState() const
{
    const ButtonImageState state =
        korr::gui::wx::buttonState(!IsEnabled(), pressed_, isMouseInside(), FindFocus() == this);
    return state == State_Normal ? GetNormalState() : state;
}

ButtonLook ButtonBase::look()
{
    if (isDarkTheme())
        return ButtonLook::Dark;
    return isCustomTheme() ? ButtonLook::Classic : ButtonLook::Native;
}

ButtonStateColours ButtonBase::stateColours() const
{
    ButtonStateColours c;
    c.backgroundNormal = toColour(backgroundNormal_);
    c.backgroundHover = toColour(backgroundHover_);
    c.backgroundPushed = toColour(backgroundPushed_);
    c.backgroundHoverPushed = toColour(backgroundHoverPushed_);
    c.backgroundDisabled = toColour(backgroundDisabled_);
    c.foregroundNormal = toColour(foregroundNormal_);
    c.foregroundHover = toColour(foregroundHover_);
    c.foregroundPushed = toColour(foregroundPushed_);
    c.foregroundHoverPushed = toColour(foregroundHoverPushed_);
    c.foregroundDisabled = toColour(foregroundDisabled_);
    return c;
}

void ButtonBase::paint(wxDC& dc)
{
    wxRect r(GetClientSize());
    if (r.IsEmpty())
        return;
    const bool disabled = !IsEnabled();
    const bool selected = pressed_;
    const bool focused = FindFocus() == this;
    const bool hideAccel = alwaysHideAccelerators() || !alwaysShowAccelerators();
    const bool focusRect = focused && !alwaysHideAccelerators() && !alwaysShowAccelerators();
    const bool pushed = isPushed();
    const ButtonLook theme = look();
    const ButtonImageState state = buttonState();

    ButtonColourInput input;
    input.windowBackground = GetBackgroundColour();
    input.windowForeground = GetForegroundColour();
    input.colours = stateColours();
    input.disabled = disabled;
    input.hover = isMouseInside();
    input.pushed = pushed;
    input.look = theme;
    const ButtonColours colours = buttonColours(input, &lookupSystemColour);

    const auto fill = [&dc](const wxRect& rect, const wxColour& colour) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(rect);
    };
    const wxRect whole = r;
    bool framedAsSelected = selected;
    if (borderless_) {
        fill(r, colours.background);
    } else if (theme != ButtonLook::Native) {
        fill(r, colours.background);
        wxTopLevelWindow* tlw = GetTLWParentIfNotBeingDeleted(GetParent());
        const bool isDefault = tlw && tlw->GetDefaultItem() == this;
        framedAsSelected = selected || isDefault;
        const ButtonFrame frame = buttonFrame(r, framedAsSelected, pushed,
                                              theme == ButtonLook::Dark, &lookupSystemColour);
        for (const ButtonSpan& span : frame.spans)
            fill(span.pixels, span.colour);
        r = frame.inner;
    } else {
        // The parent's face (or the button's underlay) shows where the
        // platform's face is rounded.
        fill(r, underlayColour());
        static constexpr int kRendererFlags[State_Max] = {0, wxCONTROL_CURRENT, wxCONTROL_PRESSED,
                                                          wxCONTROL_DISABLED, wxCONTROL_ISDEFAULT};
        wxRendererNative::Get().DrawPushButton(this, dc, r, kRendererFlags[state]);
        r.Deflate(kNativeContentMargin + 1);
        if (UseBgCol())
            fill(wxRect(r).Deflate(1), GetBackgroundColour());
    }
    if (theme == ButtonLook::Native && pushed && !borderless_)
        r.Offset(1, 1);

    const wxString label = GetLabel();
    wxString text;
    const int accel = wxControl::FindAccelIndex(label, &text);
    dc.SetFont(GetFont());
    const int alignment = buttonLabelAlignment(GetWindowStyleFlag());
    ButtonLayoutInput layoutInput;
    layoutInput.rect = r;
    layoutInput.labelAlignment = alignment;
    layoutInput.labelShown = isLabelShown(*this);
    if (layoutInput.labelShown)
        layoutInput.labelExtent = dc.GetMultiLineTextExtent(text);
    wxBitmap bitmap;
    if (m_customImageData) {
        bitmap = m_customImageData->bitmap(pushed ? State_Pressed : state);
        if (!bitmap.IsOk())
            bitmap = m_customImageData->bitmap(State_Normal);
        layoutInput.hasImage = true;
        layoutInput.bitmap = bitmapSize(bitmap);
        layoutInput.marginY = m_customImageData->margins().y;
        layoutInput.charWidth = GetCharWidth();
        layoutInput.direction = m_customImageData->bitmapPosition();
    }
    const ButtonLayout layout = layoutButton(layoutInput);
    if (layout.invalidDirection)
        wxFAIL_MSG("invalid direction");
    if (focusRect && !borderless_) {
        // Around the content, clear of the bitmap, in the label's colour.
        const int gap = std::max(1, 2 * dpiPercent(this) / 100);
        const wxRect around = buttonFocusRect(
            layoutInput, layout, buttonFocusBounds(whole, theme, framedAsSelected), gap);
        const wxRect bitmapRect =
            layout.drawBitmap ? wxRect(layout.bitmapAt, layoutInput.bitmap) : wxRect();
        for (const ButtonSpan& dot : focusDots(around, bitmapRect, colours.foreground))
            fill(dot.pixels, dot.colour);
    }
    if (layout.drawBitmap && bitmap.IsOk()) {
        if (state != State_Disabled)
            bitmap = formOnFace(bitmap, theme, colours.background);
        dc.DrawBitmap(bitmap, layout.bitmapAt, true);
    }
    if (!layoutInput.labelShown)
        return;
    wxDCTextColourChanger textColour(dc, colours.foreground);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int shownAccel = hideAccel ? -1 : accel;
    if (text.find('\n') == wxString::npos) {
        dc.DrawLabel(text, layout.labelRect, alignment, shownAccel);
    } else {
        // Each line aligned across as the label is, the block placed as a whole.
        dc.DrawLabel(text, alignedLabelRect(layout.labelRect, layoutInput.labelExtent, alignment),
                     (alignment & (wxALIGN_CENTER_HORIZONTAL | wxALIGN_RIGHT)) | wxALIGN_TOP,
                     shownAccel);
    }
}

wxBitmap ButtonBase::formOnFace(const wxBitmap& bitmap, ButtonLook look, const wxColour& face)
{
    if (look != ButtonLook::Dark)
        return bitmap;
    if (!lightForm_.source.IsSameAs(bitmap) || lightForm_.face != face) {
        lightForm_.source = bitmap;
        lightForm_.face = face;
        const wxBitmap light = invertBitmapLightness(bitmap);
        const bool use = useLightIconForm(look, meanIconLuminance(bitmap.ConvertToImage()),
                                          meanIconLuminance(light.ConvertToImage()), face);
        lightForm_.shown = use ? light : bitmap;
    }
    return lightForm_.shown;
}

wxColour ButtonBase::underlayColour() const
{
    wxWindow* parent = GetParent();
    return parent ? parent->GetBackgroundColour() : GetBackgroundColour();
}

wxSize ButtonBase::defaultSize()
{
    static const wxSize size = [] {
        wxScreenDC dc;
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        return defaultButtonSize(dc.GetCharWidth(), dc.GetCharHeight());
    }();
    return size;
}

wxSize ButtonBase::DoGetBestSize() const
{
    ButtonBestSizeInput input;
    input.labelShown = isLabelShown(*this);
    if (input.labelShown) {
        wxClientDC dc(const_cast<ButtonBase*>(this));
        dc.SetFont(GetFont());
        input.labelExtent = dc.GetMultiLineTextExtent(wxControl::RemoveMnemonics(GetLabel()));
        input.charWidth = GetCharWidth();
    }
    input.exactFit = HasFlag(wxBU_EXACTFIT);
    input.defaultSize = defaultSize();
    if (m_customImageData) {
        input.hasImage = true;
        input.bitmap = bitmapSize(m_customImageData->bitmap(State_Normal));
        input.direction = m_customImageData->bitmapPosition();
        input.margin = m_customImageData->margins();
    }
    input.borderless = borderless_;
    input.look = look();
    input.nativeContentMargins = wxSize(2 * kNativeContentMargin, 2 * kNativeContentMargin);
    const wxSize size = buttonBestSize(input);
    CacheBestSize(size);
    return size;
}

void ButtonBase::SetTmpDefault()
{
    wxTopLevelWindow* tlw = GetTLWParentIfNotBeingDeleted(GetParent());
    if (!tlw)
        return;
    wxWindow* old = tlw->GetDefaultItem();
    tlw->SetTmpDefaultItem(this);
    SetDefaultStyle(dynamic_cast<ButtonBase*>(old), false);
    SetDefaultStyle(this, true);
}

void ButtonBase::UnsetTmpDefault()
{
    wxTopLevelWindow* tlw = GetTLWParentIfNotBeingDeleted(GetParent());
    if (!tlw)
        return;
    tlw->SetTmpDefaultItem(nullptr);
    SetDefaultStyle(this, false);
    SetDefaultStyle(dynamic_cast<ButtonBase*>(tlw->GetDefaultItem()), true);
}

void ButtonBase::SetDefaultStyle(ButtonBase* button, bool on)
{
    if (!button)
        return;
    if (on) {
        if (!wxTheApp || !wxTheApp->IsActive())
            return;
        if (!wxGetTopLevelParent(button)) {
            wxFAIL_MSG("button without top level window?");
            return;
        }
    }
    if (button->defaultLook_ != on) {
        button->defaultLook_ = on;
        button->Refresh();
    }
}

wxTopLevelWindow* GetTLWParentIfNotBeingDeleted(wxWindow* window)
{
    for (;;) {
        if (!window)
            return nullptr;
        if (window->IsTopLevel())
            break;
        window = window->GetParent();
    }
    if (window->IsBeingDeleted())
        return nullptr;
    auto* tlw = dynamic_cast<wxTopLevelWindow*>(window);
    wxASSERT_MSG(tlw, "logic error in GetTLWParentIfNotBeingDeleted()");
    return tlw;
}

} // namespace korr::gui::wx
