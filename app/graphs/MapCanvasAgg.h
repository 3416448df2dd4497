#pragma once
// MapCanvasAgg: the window in which a 3D map graph (MapGraphWin) shows its
// map. It owns the mesh and the renderer, paints the renderer's frame from
// the one back buffer all canvases share (recreated only when too small or
// of another scale) and turns input into camera moves, picking, selection
// and a percent edit:
//
// - wheel: zoom (the camera's z, 3 per notch, held to -163..-7);
// - Ctrl+arrows rotate (0.02 rad, 0.2 with Shift), Alt+arrows pan;
// - left drag with Ctrl (or plain in rotate mode) rotates, with Alt pans;
//   else (Ctrl in rotate mode) a click picks the site under the mouse (the
//   nearest projected vertex within 20 pixels), a drag selects a range;
// - right drag: a percent change of the selection (0.5 % per pixel,
//   upwards positive) previewed and applied on release as one undo step;
//   a lost capture applies nothing, and no context menu follows the drag.
//
// Camera, selection and switches live in the view's MapGraphState; the
// canvas keeps only its interaction state. Main thread only.
#include "app/graphs/MapMeshAgg.h"
#include "app/graphs/MapRendererAgg.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Panel.h"

#include <memory>

namespace korr {

class IMetaObjectModel;
class MapGraphWin;

class MapCanvasAgg : public gui::wx::Panel
{
public:
    MapCanvasAgg(MapGraphWin* owner, MapGraphState& state);
    ~MapCanvasAgg() override;

    void setModel(IMetaObjectModel* model);
    IMetaObjectModel* model() const { return model_; }
    void setLinkedModel(IMetaObjectModel* overlay);
    void rebuild();
    void resetSavedRotation();
    void resetCamera();
    void zoomBy(double step);
    void rotate(double a, double b);
    void pan(double a, double b);

    void markForRedraw() { needsRedraw_ = true; }
    void markForRebuild() { needsRedraw_ = needsRebuild_ = true; }
    void markForTrails() { needsRedraw_ = needsTrailRefresh_ = true; }
    bool needsRedraw() const { return needsRedraw_; }

    // The frame at the canvas's size into an image (the screenshot and the
    // paint handler's path), the texts drawn over it; no redraw is pending
    // after it.
    wxBitmap renderBitmap();
    // The site under a point, by the last frame's projection.
    ModelIndex pick(int x, int y) const;

    MapMeshAgg& mesh() { return mesh_; }
    MapRendererAgg& renderer() { return renderer_; }
    bool percentDragging() const { return percentDrag_; }

    // The drags, handed the events as the window gets them.
    void onMouse(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);

protected:
    void onPaint(wxPaintEvent& event) override;

private:
    void onCaptureLost();
    void prepareFrame();
    void refreshContext();

    MapGraphWin* owner_;
    MapGraphState& state_;
    bool captured_ = false;
    bool percentDrag_ = false;
    int mode_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
    MapMeshAgg mesh_;
    MapRendererAgg renderer_;
    IMetaObjectModel* model_ = nullptr;
    IMetaObjectModel* overlay_ = nullptr;
    bool needsRedraw_ = true;
    bool needsRebuild_ = true;
    bool needsTrailRefresh_ = true;
    int percentStartY_ = 0;
    int rotateX_ = 0;
    int rotateY_ = 0;
    SignalConnectionTemporary modelConnection_;
    SignalConnectionTemporary tickConnection_;
};

} // namespace korr
