#pragma once
// A short message with a title in a speech balloon that points at a window:
// a pop-up of the GUI library, shaped as a rounded body with a stem whose tip
// sits at the owner's lower-left corner moved by (dx, dy). It has an
// information icon, the title in bold, the message below and a close box in
// the top-right corner. It stays until its owner hides or destroys it, its
// close box is clicked or the application is deactivated; the last two
// destroy it after the current event, so owners hold it through a wxWeakRef.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <vector>
#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/popupwin.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

class BalloonTip : public wxPopupWindow, public GuardedObject
{
public:
    // Where the parts of a balloon go, in its own coordinates; the stem's
    // tip is at (stemInset, 0) and the body below the stem.
    struct Geometry
    {
        wxSize size;
        wxRect body;
        wxPoint icon;
        wxPoint title;
        wxPoint text;
        wxRect closeBox;
        std::vector<wxPoint> outline;
    };

    // The geometry for the measured title, text and icon at `dpiPercent`.
    static Geometry layout(const wxSize& title, const wxSize& text, const wxSize& icon,
                           int dpiPercent);
    // The stem's tip from the balloon's left edge, and the stem's height and
    // width at 100 %.
    static constexpr int kStemInset = 16;
    static constexpr int kStemHeight = 14;
    static constexpr int kStemWidth = 16;

    // Created hidden through create; showBalloonTip shows it. Without an
    // owner the balloon stays without a window of its own.
    BalloonTip(wxWindow* owner, const String& text, const String& title, int dx, int dy);
    ~BalloonTip() override;

    // Builds the window on `owner` (a child of it named "panel"), measures
    // and shapes it, points the stem at the owner's lower-left corner moved
    // by (dx, dy) and connects destroyWhenHidden to the application's
    // activation signal. False, with nothing built, for a null owner or a
    // balloon that already has its window.
    bool create(wxWindow* owner, const String& text, const String& title, int dx, int dy);
    bool created() const { return created_; }

    // Shows or hides the window (when it was built) and records the state;
    // always true.
    bool Show(bool show = true) override;

    const String& text() const { return text_; }
    const String& title() const { return title_; }
    bool shown() const { return shown_; }
    // The screen point the stem points at.
    wxPoint stemTip() const;
    // Where the stem is to point: the owner's lower-left corner + (dx, dy).
    wxPoint trackPosition() const { return track_; }
    const Geometry& geometry() const { return geometry_; }

    // The application's activation signal: false posts a
    // GuardedDestroyLaterClosure, which destroys the balloon after the
    // current event when it still exists; true does nothing.
    void destroyWhenHidden(bool visible);
    // The close box: hides the balloon and destroys it later.
    void close();

private:
    void onPaint(wxPaintEvent& event);
    void onLeftUp(wxMouseEvent& event);

    wxWeakRef<wxWindow> owner_;
    String text_;
    String title_;
    int dx_ = 0;
    int dy_ = 0;
    int stemInset_ = kStemInset;
    wxPoint track_;
    Geometry geometry_;
    wxFont titleFont_;
    wxBitmap icon_;
    bool shown_ = false;
    bool created_ = false;
    bool destroyPosted_ = false;
};

// Creates the balloon on `owner` and shows it; null (and nothing made) for a
// null owner.
BalloonTip* showBalloonTip(wxWindow* owner, const String& text, const String& title, int dx = 0,
                           int dy = 0);

} // namespace korr::gui::wx
