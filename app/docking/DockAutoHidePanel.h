#pragma once
// txcore::DockAutoHidePanel: the flyout that shows an auto-hidden docked
// window over the workspace content, beside the strip of its side. It holds
// the window's panel in its host child "panel" while it exists (and gives it
// back to the window's area, hidden, when destroyed, unless a change of the
// window's state has taken the panel elsewhere), slides in and out in steps of
// 10 ms, and is resized by the user through a 4-pixel sash on its inner
// edge. Its extent is the window's geometry: horz.autohide for the sides 2
// and 3, vert.autohide for 1 and 4, never below 100 pixels; the sash keeps
// 106 pixels from the near edge of the content and 107 from the far one.
//
// The number of slide steps, autohideFrames, is one process-wide value,
// 1 at start, limited to 64 (a negative value read from the settings counts
// as a large one). With 0 steps the flyout opens and closes at once and
// starts no timer; closing then asks the workspace to hide the flyout at
// once, which destroys it.
//
// The animation timer is the flyout's own wxTimer (animationTimer()); its
// Notify runs one step at once, which is how tests drive it. Main thread
// only.
#include "app/docking/model/AutoHideGeometry.h"
#include "app/docking/model/IDockSashHandler.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/widgets/Panel.h"

#include <wx/timer.h>

namespace korr {
class ISettings;
}

namespace txcore {

class DockedWindow;
class DockSash;
class IDockAutoHideHost;

class DockAutoHidePanel : public korr::gui::wx::Panel, public IDockSashHandler
{
public:
    static constexpr int kSashThickness = 4;
    static constexpr int kStepMs = 10;
    static constexpr int kMaxFrames = 64;
    static constexpr int kMinExtent = kAutoHideMinExtent;

    enum Animation
    {
        Still = kAutoHideStill,
        Opening = kAutoHideOpening,
        Closing = kAutoHideClosing,
    };

    DockAutoHidePanel(wxWindow* parent, IDockAutoHideHost* workspace, int side,
                      DockedWindow* window);
    ~DockAutoHidePanel() override;

    // Slides in from step 0 (at once with no frames), then shows.
    void open();
    // Slides away from the last step; with no frames the workspace hides
    // the flyout at once (this object is destroyed before close returns).
    void close();
    // The window while it lives, else null.
    DockedWindow* dockedWindow() const;
    // Places the flyout beside its strip (see autoHideFlyoutRect).
    void place();
    // Lays the sash and the host out in the client area; when still, the
    // window's extents follow.
    void layoutContent();
    // One step of the slide.
    void animationTick();

    // IDockSashHandler
    wxPoint constrainSash(const wxPoint& corner) override;
    void sashMoved(const wxPoint& corner) override;

    int side() const { return side_; }
    int animation() const { return animation_; }
    int step() const { return step_; }
    DockSash* sash() const { return sash_; }
    wxWindow* host() const { return host_; }
    wxTimer& animationTimer() { return animationTimer_; }

    // The process-wide number of slide steps.
    static int autohideFrames();
    // Stores the value limited to 64 (compared without sign, so a negative
    // one becomes 64) and answers the value stored.
    static int setAutohideFrames(int frames);
    // Sets the number for its life (as setAutohideFrames) and puts the one
    // before back when it ends.
    class AutohideFramesScope
    {
    public:
        explicit AutohideFramesScope(int frames) : saved_(autohideFrames())
        {
            setAutohideFrames(frames);
        }
        ~AutohideFramesScope() { setAutohideFrames(saved_); }
        AutohideFramesScope(const AutohideFramesScope&) = delete;
        AutohideFramesScope& operator=(const AutohideFramesScope&) = delete;

    private:
        int saved_;
    };
    // "autohide_frames".
    static const korr::String& autohideFramesKey();
    // Takes the stored value when the settings hold a number under the key;
    // keeps the current one otherwise.
    static void loadAutohideFrames(const korr::ISettings& settings);
    static void saveAutohideFrames(korr::ISettings& settings);

private:
    void onSize(wxSizeEvent& event);
    void onTimer(wxTimerEvent& event);
    DockRect contentRect() const;

    IDockAutoHideHost* workspace_;
    int side_;
    korr::RefCountedGuardedPtr<DockedWindow> dockedWindow_;
    DockSash* sash_ = nullptr;
    wxWindow* host_ = nullptr;
    int animation_ = Opening;
    wxTimer animationTimer_;
    int step_ = 0;
};

} // namespace txcore
