/*
 * Keeps the unwrapped text in text_ and rebuilds the shown, possibly wrapped label from it when
 * the text, the font or the width changes. While wrapping_ is set, calls that the base class makes
 * back into SetLabel or DoSetSize pass straight through instead of starting another wrap. A resize
 * runs from DoSetSize to rewrapTo, which may post an event that onUpdateLayout answers later.
 * Painting runs from onPaint through render to drawContent, and bufferDirty_ decides whether a
 * buffered image is drawn anew.
 */
#include "gui/widgets/Label.h"

#include "core/foundation/ui/ColourContrast.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/BitmapBuffer.h"
#include "gui/widgets/LayoutHelpers.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

wxDEFINE_EVENT(EVT_UPDATE_LAYOUT, UpdateLayoutEvent);

namespace {

// The system colour entries of the grey text and the button shadow.
constexpr int greyTextColour = 17;
constexpr int buttonShadowColour = 16;
// How far the divider's rule stands at least from the ground it is drawn on.
constexpr double kRuleContrast = 1.5;
// Horizontal centre, right and vertical centre.
constexpr long alignmentBits = 0x0B00;

#ifdef __WXGTK__
// GTK's native label has no drawing window of its own, so the GUI library
// sends it no paint events: the divider rule is drawn after the label's own
// drawing, on the context GTK draws it with.
struct SignalCalls
{
    unsigned long (*connect)(void*, const char*, void (*)(), void*, void*, int) = nullptr;
    void (*disconnect)(void*, unsigned long) = nullptr;
};

// Holds both entry points or neither: if the library or one symbol can't be found the table is
// reset to nulls, so callers test the pointer before using it. The lookup runs once, at the first
// call.
const SignalCalls& signalCalls()
{
    static const SignalCalls calls = [] {
        SignalCalls c;
        void* gobject = platform::loadLibrary("libgobject-2.0.so.0");
        if (!gobject || !platform::bindSymbol(gobject, "g_signal_connect_data", c.connect) ||
            !platform::bindSymbol(gobject, "g_signal_handler_disconnect", c.disconnect))
            c = SignalCalls{};
        return c;
    }();
    return calls;
}
#endif

} // namespace

#ifdef __WXGTK__
// `data` is the label handed over when the handler was connected. The answer 0 is GTK's FALSE,
// which lets the remaining draw handlers run.
int Label::drawAfterNative(void*, void* cairo, void* data)
{
    auto* label = static_cast<Label*>(data);
    if (!label->divider_ || label->ownerDraw_ || !cairo)
        return 0;
    wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
    wxGraphicsContext* context =
        renderer ? renderer->CreateContextFromNativeContext(cairo) : nullptr;
    if (!context)
        return 0;
    // The wxGCDC takes ownership of the context. Its font must be set before drawDivider, which
    // measures the text with the font of the context it is given.
    wxGCDC dc(context);
    dc.SetFont(label->GetFont());
    label->drawDivider(dc);
    return 0;
}
#endif

UpdateLayoutEvent::UpdateLayoutEvent() : wxEvent(0, EVT_UPDATE_LAYOUT) {}

Label::Label(wxWindow* parent, const String& text, long style, wxWindowID id)
    : wxStaticText(parent, id, text, wxDefaultPosition, wxDefaultSize, style, "staticText"),
      text_(text)
{
    Bind(EVT_UPDATE_LAYOUT, &Label::onUpdateLayout, this);
    Bind(wxEVT_PAINT, &Label::onPaint, this);
}

Label::~Label()
{
#ifdef __WXGTK__
    // GTK holds a raw pointer to this label, so the handler is cut here, while the native widget
    // still exists; the base destructor runs afterwards.
    if (drawHandler_ && signalCalls().disconnect)
        signalCalls().disconnect(GetHandle(), drawHandler_);
#endif
}

void Label::SetLabel(const wxString& text)
{
    if (buffer_ && text != GetLabel()) {
        bufferDirty_ = true;
        Refresh();
    }
    // The base class's Wrap hands its result back through SetLabel. That text contains inserted
    // line breaks, so it goes to the control but must not replace text_.
    if (wrapping_) {
        wxStaticText::SetLabel(text);
        return;
    }
    text_ = String(text);
    Wrap(wrapWidth_);
}

bool Label::SetFont(const wxFont& font)
{
    // False when SetFont is reached from inside a wrap. The flag then returns to true afterwards,
    // and the wrap already under way is left to finish without starting a second one.
    const bool outer = !wrapping_;
    wrapping_ = true;
    const bool changed = wxStaticText::SetFont(font);
    wrapping_ = !outer;
    // The minimum size the control took at creation is that of the old font.
    if (changed && outer) {
        bufferDirty_ = true;
        Wrap(wrapWidth_);
    }
    return changed;
}

bool Label::Enable(bool enable)
{
    const bool changed = wxStaticText::Enable(enable);
    if (changed)
        Refresh();
    return changed;
}

void Label::Wrap(int width)
{
    wrapWidth_ = width;
    wrapping_ = true;
    // Each wrap starts from the unwrapped text. Wrapping the shown text again would keep its old
    // breaks: a label wrapped at 100 pixels and then at 300 would still break where 100 required
    // it.
    wxStaticText::SetLabel(text_);
    if (width >= 0)
        wxStaticText::Wrap(width);
    wrapping_ = false;
    InvalidateBestSize();
    // The minimum size follows the wrapped text (it was the unwrapped one's
    // at creation).
    const wxSize best = GetBestSize();
    // With automatic wrapping the minimum width stays open (-1). A fixed one would stop a sizer
    // from making the label narrower than its present wrap.
    SetMinSize(autoWrap_ ? wxSize(-1, best.y) : best);
}

wxSize Label::DoGetBestSize() const
{
    // Width and height are compared separately: a native 40 × 17 and a measured 52 × 16 give 52 ×
    // 17.
    const wxSize native = wxStaticText::DoGetBestSize();
    wxClientDC dc(const_cast<Label*>(this));
    dc.SetFont(GetFont());
    const wxSize text = dc.GetMultiLineTextExtent(GetLabelText());
    return wxSize(std::max(native.x, text.x), std::max(native.y, text.y));
}

void Label::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    // A width of -1 (unspecified) or 0 gives nothing to wrap at, so the present wrap stays.
    if (autoWrap_ && !wrapping_ && width > 0)
        rewrapTo(width, height);
    wxStaticText::DoSetSize(x, y, width, height, sizeFlags);
    Refresh();
}

void Label::rewrapTo(int width, int height)
{
    wrapping_ = true;
    wrapWidth_ = width;
    wxStaticText::SetLabel(text_);
    wxStaticText::Wrap(width);
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const int needed = dc.GetMultiLineTextExtent(GetLabelText()).y;
    SetMinSize(wxSize(-1, needed));
    // With 48 pixels needed, a height of 20 asks for a new layout, while 48 or more, or an
    // unspecified -1, does not. The layout is posted because this code runs inside a resize, often
    // one made by a sizer in the middle of its own layout.
    if (height >= 0 && height < needed)
        requestLayoutUpdate();
    wrapping_ = false;
}

void Label::setWrap(bool wrap)
{
    // Before the label has a size there is no width to use, and the first DoSetSize with a
    // positive width does the wrapping. Switching off leaves the present wrap in place.
    autoWrap_ = wrap;
    if (wrap && GetClientSize().x > 0)
        Wrap(GetClientSize().x);
}

void Label::setOwnerDraw(bool ownerDraw)
{
    if (ownerDraw == ownerDraw_)
        return;
    ownerDraw_ = ownerDraw;
    Refresh();
}

// The GTK handler is connected at most once and stays connected when the rule is switched off;
// drawAfterNative tests divider_ at each drawing.
void Label::setDivider(bool divider)
{
    if (divider == divider_)
        return;
    divider_ = divider;
    bufferDirty_ = true;
#ifdef __WXGTK__
    // After the native drawing (G_CONNECT_AFTER).
    if (divider && !drawHandler_ && signalCalls().connect && GetHandle())
        drawHandler_ = signalCalls().connect(GetHandle(), "draw",
                                             reinterpret_cast<void (*)()>(&Label::drawAfterNative),
                                             this, nullptr, 1);
#endif
    Refresh();
}

bool Label::paintsItself() const
{
    return ownerDraw_ || divider_ || isCustomTheme();
}

void Label::setDoubleBuffered()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    buffer_ = std::make_unique<BitmapBuffer>(this);
    bufferDirty_ = true;
}

void Label::drawContent(wxDC& dc, const wxColour& textColour)
{
    const wxSize size = GetClientSize();
    dc.SetFont(GetFont());
    dc.SetTextForeground(textColour);
    dc.DrawLabel(GetLabelText(), wxRect(0, 0, size.x, size.y),
                 static_cast<int>(GetWindowStyle() & 0x0F00), -1);
    if (divider_)
        drawDivider(dc);
}

void Label::render(wxDC& dc)
{
    if (!buffer_) {
        drawContent(dc, IsThisEnabled() ? GetForegroundColour() : systemColour(greyTextColour));
        return;
    }
    const wxSize size = GetClientSize();
    if (buffer_->reserve(size.x, size.y, 24))
        bufferDirty_ = true;
    // Without a usable bitmap nothing is drawn; bufferDirty_ stays as it is, so a pending redraw
    // is still due at the next paint.
    if (!buffer_->bitmap().IsOk())
        return;
    if (bufferDirty_) {
        bufferDirty_ = false;
        // The memory context lives only in this block, so the bitmap is no longer selected into it
        // when it is copied below.
        wxMemoryDC memory(buffer_->bitmap());
        const wxWindow* parent = GetParent();
        memory.SetBackground(
            wxBrush(parent ? parent->GetBackgroundColour() : GetBackgroundColour()));
        memory.Clear();
        drawContent(memory, GetForegroundColour());
    }
    dc.DrawBitmap(buffer_->bitmap(), 0, 0, false);
}

void Label::drawDivider(wxDC& dc) const
{
    const String text(GetLabelText());
    // With a text 80 pixels wide and an average character of 7, the rule starts at 87; in a client
    // area of 200 × 20 it runs from there to 200 at y = 10.
    const int start = text.IsEmpty() ? 0 : dc.GetTextExtent(text).x + dc.GetCharWidth();
    const wxSize size = GetClientSize();
    // The shadow colour, unless it hardly shows on the ground the label is
    // drawn on (the dark theme's shadow on its face is 1.3 : 1): then the
    // ground moved toward the text until the rule stands out.
    const wxWindow* parent = GetParent();
    const RgbaColour ground =
        RgbaColour::fromWxColour(parent ? parent->GetBackgroundColour() : GetBackgroundColour());
    wxColour rule = systemColour(buttonShadowColour);
    if (ui::contrastRatio(RgbaColour::fromWxColour(rule), ground) < kRuleContrast)
        rule = toColour(ui::mixWithContrast(ground, RgbaColour::fromWxColour(GetForegroundColour()),
                                            0.1, kRuleContrast));
    dc.SetPen(wxPen(rule, 1, wxPENSTYLE_SOLID));
    dc.DrawLine(start, size.y / 2, size.x, size.y / 2);
}

void Label::onPaint(wxPaintEvent& event)
{
    if (!paintsItself()) {
        // Skipping passes the event on to the native control. The wxPaintDC is created only on the
        // other path, where the label does the drawing.
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    render(dc);
}

void Label::requestLayoutUpdate()
{
    if (layoutPending_)
        return;
    layoutPending_ = true;
    InvalidateBestSize();
    GetEventHandler()->AddPendingEvent(UpdateLayoutEvent());
}

void Label::onUpdateLayout(UpdateLayoutEvent& event)
{
    event.Skip();
    if (autoWrap_) {
        wxWindow* outer = this;
        // Climbs from each window to the one whose sizer holds it, until a window lies in no
        // sizer. For a label in a panel's sizer, with the panel in a dialog's sizer, that is the
        // dialog; a label in no sizer lays out itself.
        while (wxSizer* sizer = outer->GetContainingSizer()) {
            wxWindow* holder = sizer->GetContainingWindow();
            if (!holder)
                break;
            outer = holder;
        }
        outer->Layout();
        outer->Refresh(true);
        outer->Update();
    }
    // Cleared only after the layout, so that resizes caused by Layout() can't post another event
    // and keep the cycle going.
    layoutPending_ = false;
}

void Label::clearStyleBits(long bits)
{
    SetWindowStyleFlag(GetWindowStyleFlag() & ~bits);
}

void Label::setStyleBits(long bits)
{
    SetWindowStyleFlag(GetWindowStyleFlag() | bits);
}

void Label::enableAutoResize()
{
    clearStyleBits(wxST_NO_AUTORESIZE);
}

void Label::setAlignment(long flags)
{
    ScopedFreeze freeze(this);
    SetWindowStyleFlag((GetWindowStyleFlag() & ~alignmentBits) | flags);
}

LabelDivider::LabelDivider(wxWindow* parent, const String& text) : Label(parent, text, 0)
{
    setDivider(true);
}

} // namespace korr::gui::wx
