#pragma once
// korr::gui::wx::Panel: the toolkit's panel, the window base of compound
// controls (views, editors, panes, pickers, wizard pages). It follows the
// theme: its background and foreground are smart colours, at first the system
// colour entries 15 (button face) and 18 (button text); the panel observes
// them and applies them again whenever they change (a theme or system colour
// change, or a change of a colour they follow). It can take its parent's
// background, paint itself
// through a callback, track whether the focus is inside it, decide whether it
// takes the focus, and lay itself out once on a later turn of the main loop.
//
// The panel holds a ThemedBorder, off in a new panel: an owner that switches
// it on gets the dark theme's one-pixel line of a simple border painted last
// over the panel's own drawing (GTK draws no such border in that theme). A
// focus-coloured themed border painter has no GTK form: a panel that tracks
// the focus repaints its frame when the focus enters or leaves it. Main
// thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/IColourObserver.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/widgets/EditBorderStyle.h"

#include <wx/panel.h>

class wxDC;

namespace korr::gui::wx {

class Panel : public wxPanel, public GuardedObject, public IColourObserver
{
public:
    using PaintCallback = void (*)(void* data, wxDC& dc);

    // Window name "panel".
    explicit Panel(wxWindow* parent, long style = wxTAB_TRAVERSAL);
    Panel(wxWindow* parent, const wxString& name, long style);
    // The GUI library's window signature; the id, position and size are not
    // used (a panel is placed by its sizer). The position has no default, so
    // that (parent, style) never reads as (parent, id).
    Panel(wxWindow* parent, wxWindowID id, const wxPoint& position,
          const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
          const wxString& name = "korrpanel");
    ~Panel() override;

    // The parent's background colour with inheritBackground, else the
    // panel's own.
    wxColour backgroundColour() const;

    // A fixed colour from now on (no longer following a source); the panel
    // repaints.
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    // Follows the given smart colour's source from now on (a system colour
    // entry, a blend, the colour the given one follows, or its fixed value);
    // the panel repaints.
    void setBackgroundSmartColour(const SmartColour& colour);
    void setForegroundSmartColour(const SmartColour& colour);
    const SmartColour& backgroundSmartColour() const { return background_; }
    const SmartColour& foregroundSmartColour() const { return foreground_; }

    // Takes the parent's background from now on.
    void setInheritBackground();
    bool inheritBackground() const { return inheritBackground_; }
    bool HasTransparentBackground() override { return inheritBackground_; }

    // The panel paints itself through the callback (with a paint context
    // whose background is backgroundColour()).
    void setPaintCallback(PaintCallback callback, void* data);

    ThemedBorder& themedBorder() { return themedBorder_; }
    // What the paint handler draws: the paint callback's drawing (when set),
    // then the themed border (when on).
    void render(wxDC& dc);

    // -1: the panel takes the focus as its children decide (the GUI
    // library's container rule); 0: it takes the focus; other values: it
    // never takes it, and keyboard navigation passes it by.
    void setFocusMode(int mode) { focusMode_ = mode; }
    int focusMode() const { return focusMode_; }
    bool AcceptsFocus() const override;
    bool AcceptsFocusFromKeyboard() const override;
    bool AcceptsFocusRecursively() const override;

    // Repaint the frame when the focus enters or leaves the panel.
    void setTrackFocus() { trackFocus_ = true; }
    // The panel has the focus when the focused window is it or inside it.
    void setFocusWithin() { focusWithin_ = true; }
    bool HasFocus() const override;
    bool hadFocus() const { return hadFocus_; }

    // Lays the panel out once on a later turn of the main loop, however often
    // it is asked before that; nothing when the panel is destroyed first.
    void layoutLater();
    bool layoutPending() const { return layoutPending_; }

    // IColourObserver: the colours are applied again (and repainted).
    void onColourChanged(IColourSource* source) override;
    void onColourSourceReplaced(IColourSource* old, IColourSource* replacement) override;

protected:
    void DoEnable(bool enable) override;
    virtual void onFocusChanged(wxWindow* lost, wxWindow* gained);
    virtual void onEraseBackground(wxEraseEvent& event);
    virtual void onPaint(wxPaintEvent& event);

private:
    void construct();
    void applyColours();

    void* paintData_ = nullptr;
    PaintCallback paintCallback_ = nullptr;
    bool inheritBackground_ = false;
    SmartColour background_;
    SmartColour foreground_;
    int focusMode_ = -1;
    bool trackFocus_ = false;
    bool hadFocus_ = false;
    bool focusWithin_ = false;
    bool layoutPending_ = false;
    SignalConnectionTemporary focusConnection_;
    ThemedBorder themedBorder_;
};

} // namespace korr::gui::wx
