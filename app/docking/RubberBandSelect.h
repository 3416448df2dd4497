#pragma once
// txcore::RubberBandSelect: the drag handler of the rubber band with which
// the user selects windows on a placed area's background. The band starts
// on the button press (no threshold); each motion draws the rectangle
// spanned by the press and the pointer (both corners included, whatever the
// direction), clipped to the window, in a RubberHintFrame and emits it in
// the window's coordinates (rectChanged). The release emits finished; a
// release before any motion is a click (clicked) and reports no rectangle.
// The band frame exists from the start of the drag to its end.
//
// Without a window the handler draws and reports nothing. Destroyed during
// its drag, it cancels the drag. Main thread only.
#include "app/docking/RubberHintFrame.h"
#include "app/docking/model/DockGeometry.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/IDragHandler.h"

#include <wx/weakref.h>
#include <wx/window.h>

namespace txcore {

class RubberBandSelect : public korr::gui::wx::IDragHandler
{
public:
    explicit RubberBandSelect(wxWindow* window = nullptr);
    ~RubberBandSelect() override;
    RubberBandSelect(const RubberBandSelect&) = delete;
    RubberBandSelect& operator=(const RubberBandSelect&) = delete;

    void setWindow(wxWindow* window) { window_ = window; }
    wxWindow* window() const { return window_.get(); }
    RubberHintFrame* bandFrame() const { return bandFrame_.get(); }

    // Starts a band drag of `button` (1 left, 2 middle, 3 right) pressed at
    // a screen position.
    void start(int button, const wxPoint& screenPosition);

    // ---- IDragHandler -----------------------------------------------------------
    void onDragStart(const korr::gui::wx::DragInfo* info) override;
    void onDragMove(const korr::gui::wx::DragInfo* info) override;
    bool onDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info) override;
    void onDragFinished(bool notTaken, const korr::gui::wx::DragInfo* info) override;
    bool startsDragImmediately(const korr::gui::wx::DragInfo*) override { return true; }
    void onClick(const korr::gui::wx::DragInfo* info) override;

    // The band's rectangle in the window's coordinates, on every motion.
    korr::Signal<DockRect> rectChanged;
    korr::Signal<> finished;
    korr::Signal<korr::gui::wx::DragInfo> clicked;

private:
    void destroyBand();

    wxWeakRef<wxWindow> window_;
    wxWeakRef<RubberHintFrame> bandFrame_;
};

} // namespace txcore
