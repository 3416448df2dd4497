#include "gui/controls/GradientEditor.h"

#include "gui/controls/GradientEditorPanel.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/DrawGradient.h"
#include "gui/graphics/SystemColours.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <algorithm>

namespace korr::gui::wx {

namespace {

wxColour systemEntry(const char* name)
{
    ensureSystemColourSource();
    return SmartColour(name).toWxColour();
}

wxColour toWx(const ColourRgba& colour)
{
    return wxColour(colour.red, colour.green, colour.blue, colour.alpha);
}

} // namespace

GradientEditor::GradientEditor(wxWindow* parent, GradientEditorPanel* panel)
    : Panel(parent, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE), panel_(panel)
{
    SetMinSize(GradientEditorGeometry::minimumSize(dpiPercent(this)));
    canvas_.attach(this, Canvas::painter<&GradientEditor::paint>(this));
    Bind(wxEVT_LEFT_DOWN, &GradientEditor::onMouse, this);
    Bind(wxEVT_LEFT_UP, &GradientEditor::onMouse, this);
    Bind(wxEVT_MOTION, &GradientEditor::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &GradientEditor::onCaptureLost, this);
}

GradientEditor::~GradientEditor()
{
    if (HasCapture())
        ReleaseMouse();
}

wxSize GradientEditor::DoGetBestClientSize() const
{
    return GradientEditorGeometry::minimumSize(dpiPercent(this));
}

GradientEditorGeometry GradientEditor::geometry() const
{
    return GradientEditorGeometry::forClient(GetClientSize(), dpiPercent(this));
}

void GradientEditor::setGradient(const Gradient& gradient)
{
    gradient_ = gradient;
    selected_ = std::clamp(selected_, 0, gradient_.stopCount() - 1);
    invalidate();
}

void GradientEditor::select(int index)
{
    selected_ = std::clamp(index, 0, gradient_.stopCount() - 1);
    invalidate();
}

bool GradientEditor::canMove(int index) const
{
    return index > 0 && index < gradient_.stopCount() - 1;
}

void GradientEditor::invalidate()
{
    pickDirty_ = true;
    canvas_.invalidate(true);
}

const GradientPickMap& GradientEditor::pickMap()
{
    const GradientEditorGeometry g = geometry();
    if (pickDirty_ || pick_.band() != g.band) {
        pick_.render(g, gradient_, selected_);
        pickDirty_ = false;
    }
    return pick_;
}

GradientEditorHit GradientEditor::hitTest(const wxPoint& client)
{
    return pickMap().hitTest(client, gradient_.stopCount());
}

void GradientEditor::paint(wxBitmap& bitmap)
{
    const GradientEditorGeometry g = geometry();
    const wxColour background = backgroundColour();
    const wxColour text = systemEntry("ButtonText");
    const wxColour highlight = systemEntry("Highlight");

    wxMemoryDC dc(bitmap);
    if (wxGraphicsContext* context = dc.GetGraphicsContext())
        context->SetAntialiasMode(wxANTIALIAS_NONE);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    if (g.strip.width > 2 && g.strip.height > 2)
        drawGradientSwatch(gradient_, text, dc, g.strip);

    for (int i = 0; i < gradient_.stopCount(); ++i) {
        const StopMarkerShape shape = stopMarkerShape(g, g.xOf(gradient_.stopPosition(i)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(text));
        wxPoint triangle[3] = {shape.triangle[0], shape.triangle[1], shape.triangle[2]};
        dc.DrawPolygon(3, triangle);
        dc.SetPen(wxPen(i == selected_ ? highlight : text, 1));
        dc.SetBrush(wxBrush(toWx(gradient_.stopNode(i).colour.colour())));
        dc.DrawRectangle(shape.box);
    }
    if (const std::optional<int> x = midPointX(g, gradient_, selected_)) {
        const std::array<wxPoint, 4> corners = midPointMarkerShape(g, *x);
        wxPoint diamond[4] = {corners[0], corners[1], corners[2], corners[3]};
        dc.SetPen(wxPen(text, 1));
        dc.SetBrush(wxBrush(background));
        dc.DrawPolygon(4, diamond);
    }
    dc.SelectObject(wxNullBitmap);

    pick_.render(g, gradient_, selected_);
    pickDirty_ = false;
}

void GradientEditor::onMouse(wxMouseEvent& event)
{
    event.Skip();
    if (!HasCapture()) {
        const GradientEditorHit hit = hitTest(event.GetPosition());
        SetCursor(hit.kind == GradientEditorHit::none ? wxNullCursor : wxCursor(wxCURSOR_HAND));
        if (event.LeftDown()) {
            CaptureMouse();
            dragTarget_ = hit.kind == GradientEditorHit::stop       ? hit.index
                          : hit.kind == GradientEditorHit::midPoint ? kDragMidPoint
                                                                    : kDragNone;
            if (hit.kind == GradientEditorHit::stop)
                selected_ = hit.index;
            pressPoint_ = event.GetPosition();
            changed();
        }
        return;
    }
    if (event.LeftUp()) {
        ReleaseMouse();
        dragTarget_ = kDragNone;
        return;
    }
    if (event.Dragging() || event.Moving())
        dragTo(event.GetPosition().x);
}

void GradientEditor::dragTo(int x)
{
    const GradientEditorGeometry g = geometry();
    if (dragTarget_ == kDragMidPoint) {
        const std::optional<double> bias = draggedMidPointBias(g, gradient_, selected_, x);
        if (!bias)
            return;
        gradient_.node(selected_).setBias(*bias);
    } else if (canMove(dragTarget_)) {
        dragTarget_ = gradient_.setStopPosition(dragTarget_, g.positionAt(x));
        selected_ = dragTarget_;
    } else {
        return;
    }
    changed();
}

void GradientEditor::changed()
{
    invalidate();
    if (panel_)
        panel_->updateControls();
}

void GradientEditor::onCaptureLost(wxMouseCaptureLostEvent&)
{
    dragTarget_ = kDragNone;
}

} // namespace korr::gui::wx
