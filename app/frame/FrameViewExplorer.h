#pragma once
// FrameViewExplorer: the main frame's view explorer, as far as the frame
// keeps one: the explorer the configuration dialog talks to (the frame's
// current session and its catalogue; the split view is the explorer panel's
// while one lives, else only remembered here) and that dialog (View >
// "Configure View Explorer..."): made once, then shown again with its check
// boxes refreshed; it follows the frame's sessions.
//
// The frame owns it and forwards showViewExplorerConfig and
// viewExplorerConfig to it. What it works with comes in its Context: the
// window the dialog opens over, the frame's session signal and its Host,
// which answers the current session. Main thread only.
#include "app/view_catalogue/windows/IViewExplorer.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <wx/weakref.h>

class wxWindow;

namespace txcore {

class Session;
class ViewsPanelConfigDialog;

class FrameViewExplorer final : public IViewExplorer, public korr::GuardedObject
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        // The frame's current session, or null.
        virtual Session* session() = 0;
        // The live view explorer panel as its own dialog sees it, or null.
        virtual IViewExplorer* explorerPanel() { return nullptr; }
    };

    // What the explorer works with; each referred object outlives it.
    struct Context
    {
        wxWindow& parent;
        korr::Signal<Session*>& sessionChanged;
        Host& host;
    };

    explicit FrameViewExplorer(Context context);
    ~FrameViewExplorer() override;
    FrameViewExplorer(const FrameViewExplorer&) = delete;
    FrameViewExplorer& operator=(const FrameViewExplorer&) = delete;

    // The configuration dialog, made when none is open, shown and raised.
    void showConfig();
    // The open configuration dialog, or null.
    ViewsPanelConfigDialog* config() const { return config_.get(); }

    // ---- IViewExplorer ----
    korr::ISession* session() const override;
    ViewItemModel* catalogue() const override;
    bool isSplitView() const override;
    void setSplitView(bool on) override;

private:
    wxWindow& parent_;
    korr::Signal<Session*>& sessionChanged_;
    Host& host_;

    bool splitView_ = false;
    wxWeakRef<ViewsPanelConfigDialog> config_;
    // The dialogs follow the sessions once the first was made.
    bool following_ = false;
};

} // namespace txcore
