#pragma once
// TachoView: the dashboard view that shows one live ECU parameter on a
// round tachometer. It owns the ParameterHandler that binds the input and
// delivers its value, the TachoRenderer that draws it and the two-layer
// canvas that keeps the drawn background: a new value redraws only the
// foreground (needle, hub, value text), while renderer, input and comms
// changes redraw the background too. A hidden view is not repainted; the
// handler keeps the value pending and delivers it when the view is shown.
// Its style follows the tachometer style of the document it is made in (the
// document of the view services above its parent; none: the built-in
// values).
//
// Its caption button "Configure..." and the context-menu entry "Configure
// Gauge..." open the configuration dialog (TachoConfigDialog), modeless and
// linked to the view while open: a second request moves it beside the view
// and reloads it. Registered as "TachoView"; archived in layouts with its
// properties. Main thread only.
#include "app/dashboard/gauges/GaugeView.h"
#include "app/dashboard/gauges/TachoRenderer.h"
#include "app/live_data/ticks/ParameterHandler.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/Dialog.h"

#include <wx/weakref.h>

#include <memory>

namespace txcore {

class TachoConfigDialog;

class TachoView : public GaugeView
{
public:
    explicit TachoView(wxWindow* parent);
    ~TachoView() override;

    TachoRenderer& renderer() { return *renderer_; }
    ParameterHandler& handler() { return handler_; }
    korr::gui::wx::Canvas& canvas() { return canvas_; }
    // The open configuration dialog, or null.
    TachoConfigDialog* configDialog() const { return dialog_.get(); }
    void refreshConfigDialog();

    // wxWindow
    bool Show(bool show = true) override;
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override;

    // GaugeView
    void addCaptionButtons(CaptionButtons& list) override;
    void setInput(const korr::TMetaObjectID<vellora::Parameter>& input) override;
    korr::TMetaObjectID<vellora::Parameter> input() override;
    void onCommsStatusChanged() override;

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void setPageBackground(const wxColour&) override {}
    void configure() override;
    void refresh() override;
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    korr::String defaultTitle() override;
    void onPrintClient() override;

private:
    bool onValueChanged(ParameterHandler& handler);
    void onInputChanged();
    void redrawAll();
    void drawBackground(wxBitmap& bitmap);
    void drawForeground(wxBitmap& bitmap);

    ParameterHandler handler_;
    std::unique_ptr<TachoRenderer> renderer_;
    wxWeakRef<TachoConfigDialog> dialog_;
    korr::gui::wx::Canvas canvas_;
    korr::SignalConnectionTemporary changedConnection_;
};

// Registers the dashboard's views with the view registry ("BarView",
// "TachoView", "NumberView", the unit views, "BitmapView" and the
// dashboard's controls).
void registerDashboardViews();

} // namespace txcore
