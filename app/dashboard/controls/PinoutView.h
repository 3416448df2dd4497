#pragma once
// PinoutView: the connector pinout of the session's ECU on a work page (kind
// "PinoutView"): a sortable table of the pins (vellora::PinoutModel) beside
// a drawing of the connectors, split by a sash. Rows selected in the table
// highlight their pins in the drawing. Without pinout information (no
// definition extension with connectors) the view shows the notice "No
// pinout information available" instead; the page is chosen again whenever
// the ECU's definition or calibration is replaced.
//
// The drawing fills the panel with the window colour and fits the
// connectors' outline rectangles into the panel less a margin of 10 pixels
// at 96 DPI, scaled by the shorter side and centred. A panel no larger than
// its margins draws nothing more. Shapes with coordinates that are not
// finite are passed over. Layouts keep the sash position ("split_dp", in
// density-independent pixels) and the table's columns. Main thread only.
#include "app/dashboard/controls/PinShape.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/Model.h"

#include <memory>
#include <unordered_set>

class wxPanel;
class wxSplitterWindow;

namespace korr {
class ModelProxySort;
}
namespace korr::gui::wx {
class AbstractModelGrid;
class AggCanvas;
} // namespace korr::gui::wx
namespace vellora {
class EcuDefExtension;
class PinoutModel;
} // namespace vellora

namespace txcore {

class PinoutView : public AppViewPanel
{
public:
    static constexpr int kDefaultSplitDp = 200;

    explicit PinoutView(wxWindow* parent);
    ~PinoutView() override;

    vellora::PinoutModel& model() const { return *model_; }
    korr::gui::wx::AbstractModelGrid* grid() const { return grid_; }
    wxWindow* notice() const { return notice_; }
    wxSplitterWindow* splitter() const { return splitter_; }
    wxPanel* drawing() const { return drawing_; }
    // Whether the table and drawing are shown (else the notice).
    bool showsPinout() const;
    // The pins the drawing highlights.
    const std::unordered_set<const void*>& highlighted() const { return highlighted_; }

    double splitDp() const;
    void setSplitDp(double dp);

    void updatePage();
    void onSelectionChanged();
    // Draws the connectors into the canvas as the drawing panel shows them.
    void paintConnectors(korr::gui::wx::AggCanvas& canvas);

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    korr::gui::wx::Icon icon() override;
    korr::String defaultTitle() override;
    // The frame's "ECU Definition Extensions..." (where pinouts come from),
    // disabled while the frame offers it disabled.
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;

private:
    void onPaintDrawing();
    std::shared_ptr<vellora::EcuDefExtension> extension() const;

    korr::RCPtr<vellora::PinoutModel> model_;
    korr::RCPtr<korr::ModelProxySort> sort_;
    wxWindow* notice_ = nullptr;
    wxSplitterWindow* splitter_ = nullptr;
    korr::gui::wx::AbstractModelGrid* grid_ = nullptr;
    wxPanel* drawing_ = nullptr;
    std::unordered_set<const void*> highlighted_;
    korr::SignalConnectionTemporary definitionConnection_;
    korr::SignalConnectionTemporary calibrationConnection_;
    korr::SignalConnectionTemporary extensionConnection_;
    korr::SignalConnectionTemporary modelConnection_;
};

} // namespace txcore
