/*
 * Turns mouse and key input into changes of the shared MapGraphState and paints the map from that
 * state. Input handlers and model signals mostly just set flags; prepareFrame acts on them at the
 * next frame, rebuilding the mesh first, then the trails, then the text context. The renderer then
 * draws into a shared image, which is copied to a bitmap and gets its texts on top. Picking uses
 * the vertex positions projected by the last frame, so it follows what the user sees. Percent
 * edits and selection notices go to the owner.
 */
#include "app/graphs/MapCanvasAgg.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/graphs/MapGraphWin.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/AnimTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace korr {

namespace gw = gui::wx;

namespace {

// The back buffer all canvases share: recreated only when too small or of
// another scale.
wxBitmap& backBuffer()
{
    // Made on first use and kept until the program ends, so no canvas owns it.
    static wxBitmap bitmap;
    return bitmap;
}

} // namespace

// The state is held by reference and must outlive the canvas. The renderer takes the mesh in its
// constructor, so mesh_ has to stay declared before renderer_.
MapCanvasAgg::MapCanvasAgg(MapGraphWin* owner, MapGraphState& state)
    : gw::Panel(owner, "MapCanvasAgg", wxWANTS_CHARS | wxBORDER_NONE), owner_(owner), state_(state),
      mesh_(state), renderer_(state, mesh_)
{
    // onPaint covers the whole client area. With this style and the empty erase handler, the
    // background is not cleared first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        markForRedraw();
        Refresh(false);
        event.Skip();
    });
    for (const auto type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION,
          wxEVT_MOUSEWHEEL, wxEVT_LEAVE_WINDOW, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP})
        Bind(type, &MapCanvasAgg::onMouse, this);
    Bind(wxEVT_KEY_DOWN, &MapCanvasAgg::onKeyDown, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { onCaptureLost(); });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        // A percent drag ends without the context menu.
        if (!percentDrag_)
            event.Skip();
    });
    // Code that only sets needsRedraw_ gets its repaint from this tick. Many marks between two
    // ticks cost one frame, and a hidden canvas stays marked until it is shown.
    if (gw::AnimTimer* timer = gw::AnimTimer::shared())
        tickConnection_ = timer->connect([this] {
            if (needsRedraw_ && IsShownOnScreen())
                Refresh(false);
        });
}

MapCanvasAgg::~MapCanvasAgg()
{
    // wxWidgets requires a window to give up the mouse capture before it is destroyed.
    if (HasCapture())
        ReleaseMouse();
    // The timer is shared and may outlive the canvas, and its callback holds this pointer.
    if (gw::AnimTimer* timer = gw::AnimTimer::shared())
        timer->tick.disconnect(tickConnection_);
    modelConnection_.disconnect();
}

void MapCanvasAgg::setModel(IMetaObjectModel* model)
{
    // The old model is disconnected first, so its changes can no longer mark this canvas.
    modelConnection_.disconnect();
    model_ = model;
    if (model) {
        // The selection takes the model's dimensions; negative counts become 0 before the
        // conversion to unsigned, where -1 would turn into a huge size.
        state_.selection.resize(std::uint32_t(std::max(model->columnCount(), 0)),
                                std::uint32_t(std::max(model->rowCount(), 0)));
        // A change only marks the canvas, so a burst of changes leads to one rebuild at the next
        // frame.
        modelConnection_ = model->changed.connect(
            [this](const ModelSelection&, const Model*) { markForRebuild(); });
    } else {
        mesh_.setSurface(MapSurface{});
    }
    markForRebuild();
    Refresh(false);
}

void MapCanvasAgg::setLinkedModel(IMetaObjectModel* overlay)
{
    overlay_ = overlay;
    markForRebuild();
    Refresh(false);
}

void MapCanvasAgg::rebuild()
{
    // The last argument is true just for the two colour modes that use the graph state.
    if (model_)
        mesh_.setSurface(surfaceOf(*model_, overlay_,
                                   state_.colourMode == ColourGraphState ||
                                       state_.colourMode == ColourGraphStateAndGradient));
    else
        mesh_.setSurface(MapSurface{});
    // Without a model the axes count as valid.
    state_.axesValid = !model_ || mesh_.surface().axesValid;
    Refresh(false);
}

void MapCanvasAgg::resetSavedRotation()
{
    // Stores the current rotation as the saved one; the current rotation itself stays as it is.
    state_.savedRotation = state_.rotation;
    state_.deriveModelMatrix();
    markForRedraw();
    Refresh(false);
}

void MapCanvasAgg::resetCamera()
{
    state_.resetCamera();
    markForRedraw();
    Refresh(false);
}

void MapCanvasAgg::zoomBy(double step)
{
    // A NaN would stick: every later addition to the translation would give NaN again.
    if (!std::isfinite(step))
        return;
    state_.translation[2] += float(60.0 * step);
    state_.clampCamera();
    markForRedraw();
    Refresh(false);
}

void MapCanvasAgg::rotate(double a, double b)
{
    // Saved at every call, so during a drag this is the rotation before the latest step, not the
    // one at the press.
    state_.savedRotation = state_.rotation;
    // rotation x Rz(a / 100) x Rx(b / 100), column by column.
    const auto multiply = [](const std::array<float, 9>& m, const float r[9]) {
        // The matrices are stored by column: the entry at a row and column sits at column * 3 +
        // row, so row 1 of column 2 is element 7.
        std::array<float, 9> out{};
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row) {
                float s = 0.0f;
                for (int k = 0; k < 3; ++k)
                    s += m[std::size_t(k * 3 + row)] * r[column * 3 + k];
                out[std::size_t(column * 3 + row)] = s;
            }
        return out;
    };
    // The arguments are hundredths of a radian: a drag of 50 pixels turns by 0.5 rad.
    const float ca = std::cos(float(a / 100.0)), sa = std::sin(float(a / 100.0));
    const float rz[9] = {ca, sa, 0, -sa, ca, 0, 0, 0, 1};
    const float cb = std::cos(float(b / 100.0)), sb = std::sin(float(b / 100.0));
    const float rx[9] = {1, 0, 0, 0, cb, sb, 0, -sb, cb};
    state_.rotation = multiply(multiply(state_.rotation, rz), rx);
    state_.deriveModelMatrix();
    markForRedraw();
    Refresh(false);
}

void MapCanvasAgg::pan(double a, double b)
{
    // Elements 12 and 13 are the x and y shift of a 4x4 matrix stored by column. b is subtracted
    // because screen y grows downwards. A mouse pan changes state_.translation instead.
    state_.modelMatrix[12] += float(a);
    state_.modelMatrix[13] -= float(b);
    markForRedraw();
    Refresh(false);
}

void MapCanvasAgg::refreshContext()
{
    MapRenderContext context;
    context.online = owner_ && owner_->online();
    context.trailsShown = owner_ && owner_->trailsShown();
    context.orientation = owner_ ? owner_->orientation() : 4;
    context.dpiPercent = gw::dpiPercent(this);
    const wxFont font = GetFont().IsOk() ? GetFont() : *wxNORMAL_FONT;
    wxClientDC dc(this);
    dc.SetFont(font);
    context.lineHeight = dc.GetCharHeight();
    // The function keeps its own copy of the font. A memory DC needs a bitmap selected to measure
    // text, and one pixel is enough.
    context.measure = [font](const String& text) {
        wxBitmap probe(1, 1);
        wxMemoryDC measure(probe);
        measure.SetFont(font);
        const wxSize size = measure.GetTextExtent(text);
        return MapTextSize{size.GetWidth(), size.GetHeight()};
    };
    IMetaObjectModel* model = model_;
    const int decimalsX = state_.decimalPlaces[0];
    const int decimalsY = state_.decimalPlaces[1];
    const int decimalsZ = state_.decimalPlaces[2];
    // This and valueText capture the model pointer and the decimals as they are now; prepareFrame
    // replaces the context before each render.
    context.axisText = [model, decimalsX, decimalsY](int axis, int index) {
        return model ? model->getAxisValueText(axis, index, axis == 0 ? decimalsX : decimalsY)
                     : String();
    };
    context.valueText = [model, decimalsZ](double value) {
        if (!model)
            return String();
        // A negative count of decimals leaves the format to the model. Otherwise 3.14159 with 2
        // decimals gives 3.14.
        if (decimalsZ >= 0) {
            char text[64];
            std::snprintf(text, sizeof text, "%.*f", std::clamp(decimalsZ, 0, 12), value);
            return String(text);
        }
        return model->formatScaled(vellora::Var::ofDouble(value));
    };
    if (model)
        for (int axis = 0; axis < 3; ++axis) {
            // Axis 2 is the value axis, which takes the model's title as its name.
            context.axisNames[axis] = axis < 2 ? model->getAxisName(axis) : model->getTitle();
            context.axisUnits[axis] = model->getAxisUnitText(axis < 2 ? axis : 2);
        }
    renderer_.setContext(std::move(context));
}

void MapCanvasAgg::prepareFrame()
{
    // The order matters: the trail refresh needs the row count of the rebuilt mesh, and the
    // context reads the state after any scheme change.
    if (state_.followScheme() && owner_)
        owner_->schemeChanged();
    if (needsRebuild_) {
        rebuild();
        needsRebuild_ = false;
    }
    if (needsTrailRefresh_) {
        TrailHandler* trails = owner_ ? &owner_->trails() : nullptr;
        const unsigned rows = mesh_.rows();
        mesh_.refreshTrails([trails, rows](unsigned column, unsigned meshRow) {
            if (!trails || trails->values().empty())
                return 0.0f;
            // Mesh rows run opposite to the model's rows: with 10 rows, mesh row 0 reads the trail
            // of model row 9.
            return float(trails->trailValue(int(column), int(rows - 1 - meshRow)));
        });
        needsTrailRefresh_ = false;
    }
    refreshContext();
}

wxBitmap MapCanvasAgg::renderBitmap()
{
    prepareFrame();
    const wxSize size = GetClientSize();
    // At least one pixel each way, so an empty client area still yields a valid image and bitmap.
    const int w = std::max(size.GetWidth(), 1);
    const int h = std::max(size.GetHeight(), 1);
    MapImage& image = MapRendererAgg::sharedImage();
    renderer_.render(w, h, &image);
    // The frame shows the state as it is now.
    needsRedraw_ = false;
    // Left uncleared, as the loop below overwrites every byte.
    wxImage frame(w, h, false);
    unsigned char* out = frame.GetData();
    // Copied row by row because the shared image may be wider than the frame. With a frame of 300
    // pixels and an image of 400, source rows start 1200 bytes apart and target rows 900.
    for (int y = 0; y < h; ++y)
        std::copy_n(&image.pixels[std::size_t(y) * std::size_t(image.width) * 3u],
                    std::size_t(w) * 3u, out + std::size_t(y) * std::size_t(w) * 3u);
    wxBitmap bitmap(frame, 24);
    {
        // The inner scope ends the DC, and so releases the bitmap, before it is returned.
        wxMemoryDC dc(bitmap);
        dc.SetFont(GetFont().IsOk() ? GetFont() : *wxNORMAL_FONT);
        renderer_.drawOverlay(dc);
    }
    return bitmap;
}

void MapCanvasAgg::onPaint(wxPaintEvent&)
{
    // wxWidgets needs this DC in every paint handler, even when there is nothing to draw.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    wxBitmap& buffer = backBuffer();
    const double scale = GetContentScaleFactor();
    if (!buffer.IsOk() || buffer.GetWidth() < size.GetWidth() ||
        buffer.GetHeight() < size.GetHeight() || buffer.GetScaleFactor() != scale) {
        buffer = wxBitmap();
        if (size.GetWidth() > 0 && size.GetHeight() > 0)
            buffer.CreateWithDIPSize(wxSize(size.GetWidth(), size.GetHeight()) / scale, scale, 24);
    }
    if (buffer.IsOk() && size.GetWidth() > 0 && size.GetHeight() > 0) {
        const wxBitmap frame = renderBitmap();
        dc.DrawBitmap(frame, 0, 0);
        needsRedraw_ = false;
    } else {
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
    }
}

ModelIndex MapCanvasAgg::pick(int x, int y) const
{
    // The points belong to the last frame. If the mesh has changed size since, their count no
    // longer matches and nothing is picked.
    const auto& points = renderer_.screenPoints();
    const wxSize size = GetClientSize();
    const unsigned columns = mesh_.columns();
    const unsigned rows = mesh_.rows();
    if (points.size() != std::size_t(rows) * columns || columns == 0)
        return ModelIndex();
    double best = 1e12;
    std::size_t found = points.size();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ScreenPoint& p = points[i];
        if (p.x < 0 || p.y < 0 || p.x >= size.GetWidth() || p.y >= size.GetHeight())
            continue;
        const double dx = p.x - x, dy = p.y - y;
        // Depth counts towards the score, so it can decide between vertices close together on
        // screen: 3 pixels away at depth 5 scores 34 and loses to 5 pixels away at depth 1, which
        // scores 26.
        const double d = dx * dx + dy * dy + double(p.depth) * p.depth;
        if (d < best) {
            best = d;
            found = i;
        }
    }
    if (found == points.size())
        return ModelIndex();
    const double dx = points[found].x - x, dy = points[found].y - y;
    // The limit looks at the screen distance alone: 400 is 20 pixels squared, and exactly 20 still
    // counts.
    if (dx * dx + dy * dy > 400.0)
        return ModelIndex();
    const unsigned meshRow = unsigned(found / columns);
    const unsigned column = unsigned(found % columns);
    // Points are stored by mesh row. With 10 columns and 5 rows, point 13 is column 3 of mesh row
    // 1, which is model row 3.
    return ModelIndex(int(rows - 1 - meshRow), int(column));
}

void MapCanvasAgg::onCaptureLost()
{
    // The release event may never arrive, so all drag state ends here, and the percent preview is
    // dropped without being applied.
    state_.selection.resetDragAnchor();
    mode_ = 0;
    captured_ = false;
    if (percentDrag_ || state_.percentPreview) {
        percentDrag_ = false;
        state_.percentPreview = false;
        state_.percentChange = 0.0;
    }
    markForRedraw();
    Refresh(false);
}

void MapCanvasAgg::onMouse(wxMouseEvent& event)
{
    const int x = event.GetX();
    const int y = event.GetY();
    const wxEventType type = event.GetEventType();
    bool changed = false;
    state_.showHoverMarker = !event.AltDown();
    if (type == wxEVT_LEAVE_WINDOW) {
        state_.showHoverMarker = false;
        // A selection drag gives up the capture when the mouse leaves; rotating, panning and
        // percent drags keep it and go on outside the window.
        if (captured_ && mode_ == 0 && !percentDrag_ && HasCapture()) {
            ReleaseMouse();
            captured_ = false;
        }
        markForRedraw();
        Refresh(false);
        return;
    }
    if (type == wxEVT_MOUSEWHEEL) {
        // The lower bound prevents a division by zero. One notch of 120 with a delta of 120 gives
        // a step of 0.05, which zoomBy turns into 3 units.
        const int delta = std::max(event.GetWheelDelta(), 1);
        zoomBy(double(event.GetWheelRotation()) / delta * 0.05);
        return;
    }
    const bool press =
        type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN;
    const bool release = type == wxEVT_LEFT_UP || type == wxEVT_RIGHT_UP || type == wxEVT_MIDDLE_UP;
    if (press) {
        // A second button pressed during a drag finds the capture already held, and it must not be
        // taken twice.
        if (!HasCapture())
            CaptureMouse();
        captured_ = true;
        SetFocus();
    }
    // Right drag: the percent change.
    if (type == wxEVT_MOTION && event.RightIsDown() && captured_) {
        if (!percentDrag_) {
            percentDrag_ = true;
            // The drag starts at the previous event's position, so the first movement counts too.
            percentStartY_ = lastY_;
        }
        // The value is a fraction: from y 200 up to y 180 gives 0.1, passed to the owner as 10
        // percent on release.
        state_.percentChange = (percentStartY_ - y) * 0.005;
        state_.percentPreview = true;
        markForRedraw();
        Refresh(false);
        lastX_ = x;
        lastY_ = y;
        return;
    }
    if (type == wxEVT_RIGHT_UP) {
        if (HasCapture())
            ReleaseMouse();
        captured_ = false;
        if (percentDrag_) {
            if (state_.percentPreview && owner_)
                owner_->applyPercentChange(state_.percentChange * 100.0);
            state_.percentPreview = false;
            state_.percentChange = 0.0;
            markForRedraw();
            Refresh(false);
            lastX_ = x;
            lastY_ = y;
            // Kept as a drag until the context menu event has passed.
            CallAfter([this] { percentDrag_ = false; });
            return;
        }
        // A right click without a drag goes on to the default handling, which brings up the
        // context menu.
        event.Skip();
        return;
    }
    if (release && HasCapture() && GetClientRect().Contains(x, y)) {
        ReleaseMouse();
        captured_ = false;
    }
    const bool shift = event.ShiftDown(), alt = event.AltDown(), ctrl = event.ControlDown();
    const bool buttonEvent = press || release || (type == wxEVT_MOTION && event.LeftIsDown());
    // Ctrl must match the rotate mode: without it a plain drag picks, in it Ctrl is needed. The
    // test of mode_ keeps a running rotation or pan from turning into a pick when its modifier key
    // is let go.
    const bool pickMode = !shift && !alt && ctrl == state_.rotateMode && buttonEvent && mode_ == 0;
    SiteSelection& selection = state_.selection;
    if (pickMode) {
        const ModelIndex hover = pick(x, y);
        if (hover.isValid())
            selection.setHoverSite(hover);
        else
            selection.resetHoverSite();
        if (type == wxEVT_LEFT_DOWN) {
            if (selection.hoverSite().isValid()) {
                selection.cursorFromHover();
                selection.dragAnchorFromHover();
                selection.clear();
                selection.setCursor(hover);
                selection.dragAnchorFromHover();
                selection.add(hover);
            } else {
                // A press away from the map clears the selection and the cursor.
                selection.clear();
                selection.resetCursor();
            }
            if (owner_)
                owner_->selectionMade();
        } else if (type == wxEVT_LEFT_UP) {
            // The range has to be selected before the anchor is reset, and the weights follow from
            // the finished selection.
            if (selection.cursor().isValid())
                selection.selectDragRange();
            selection.resetDragAnchor();
            selection.updateWeights();
            if (owner_)
                owner_->selectionMade();
            mode_ = 0;
        } else if (type == wxEVT_MOTION && event.LeftIsDown() && captured_) {
            if (selection.hoverSite().isValid()) {
                selection.cursorFromHover();
                // A drag that began beside the map takes its anchor from the first site it
                // reaches. Until release only the cursor moves; the range is selected then.
                if (!selection.dragAnchor().isValid()) {
                    selection.dragAnchorFromHover();
                    if (owner_)
                        owner_->selectionMade();
                }
            }
        }
        changed = true;
    } else {
        // Mode 1 rotates and mode 2 pans, until the left button is released. Alt is tested first,
        // so Alt with Ctrl pans.
        if (type == wxEVT_LEFT_UP)
            mode_ = 0;
        else if (type == wxEVT_LEFT_DOWN && alt) {
            mode_ = 2;
            state_.panStart = state_.translation;
        } else if (type == wxEVT_LEFT_DOWN && (ctrl || state_.rotateMode)) {
            mode_ = 1;
            state_.savedRotation = state_.rotation;
            rotateX_ = x;
            rotateY_ = y;
        } else if (type == wxEVT_MOTION && mode_ == 1) {
            // Only the movement since the last event is passed, because rotate() adds to the
            // current rotation. It also marks the redraw, so changed stays false.
            rotate(x - rotateX_, y - rotateY_);
            rotateX_ = x;
            rotateY_ = y;
        } else if (type == wxEVT_MOTION && mode_ == 2) {
            // 20 pixels move the map by one unit; y is subtracted because screen y grows
            // downwards.
            state_.translation[0] += float((x - lastX_) * 0.05);
            state_.translation[1] -= float((y - lastY_) * 0.05);
            changed = true;
        }
    }
    lastX_ = x;
    lastY_ = y;
    if (changed) {
        markForRedraw();
        Refresh(false);
    }
    if (press || release)
        event.Skip();
}

void MapCanvasAgg::onKeyDown(wxKeyEvent& event)
{
    const bool shift = event.ShiftDown(), alt = event.AltDown(), ctrl = event.ControlDown();
    const double panStep = shift ? 0.5 : 0.05;
    const double rotateStep = shift ? 20.0 : 2.0;
    int dx = 0, dy = 0;
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
        dx = -1;
        break;
    case WXK_RIGHT:
        dx = 1;
        break;
    case WXK_UP:
        dy = -1;
        break;
    case WXK_DOWN:
        dy = 1;
        break;
    default:
        break;
    }
    // Alt wins when Ctrl is held as well. Arrows used for the camera are not passed on, so they do
    // not reach the owner's key handling.
    if ((dx || dy) && alt) {
        pan(dx * panStep, dy * panStep);
        return;
    }
    if ((dx || dy) && ctrl) {
        rotate(dx * rotateStep, dy * rotateStep);
        return;
    }
    // Everything else goes to the view's keys.
    if (owner_)
        owner_->ProcessWindowEvent(event);
    else
        event.Skip();
}

} // namespace korr
