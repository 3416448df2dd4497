/*
 * Draws a table as a curve, lets the mouse select sites or write values, and follows a live ECU
 * input. Drawing has two layers: drawBackground works out the plot rectangle, labels and grid, and
 * drawOverlay copies that image and adds curve, highlight, live marker and captions, so it relies
 * on the background being drawn first. The mouse code uses the same rectangle to turn pointer
 * positions into sites and values. setModel ties proxy, table info and parameter handler to one
 * model, and addProperties offers the settings for editing.
 */
#include "app/graphs/TableGraphPanel.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ViewRange.h"
#include "app/grids/GridPanelTypes.h"
#include "app/object_views/EditGroup.h"
#include "app/settings/PreferenceTypes.h"
#include "app/settings/UserSettings.h"
#include "app/views/ViewRegistry.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/ZoomScrollBar.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/AnimTimer.h"

#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_ellipse.h>
#include <agg2/agg_path_storage.h>
#include <agg2/agg_pixfmt_rgb.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
#include <agg2/agg_scanline_u.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/eventfilter.h>
#include <wx/sizer.h>

namespace korr {

void altKeyChanged(bool down, wxWindow* underPointer);

namespace {

namespace gw = gui::wx;

// A preference key with the colours to use while the preference is unset, one for each theme.
struct TableGraphColourRow
{
    const char* key;
    ColourRgba light;
    ColourRgba dark;
};

// Rows are looked up by the Tg colour constants, so their order matters: a moved row changes what
// is drawn in its colour.
const TableGraphColourRow kTableGraphColours[TgColourCount] = {
    {"Preferences/TableGraphBackground", {255, 255, 255, 255}, {43, 43, 43, 255}},
    {"Preferences/TableGraphText", {0, 0, 0, 255}, {224, 224, 224, 255}},
    {"Preferences/TableGraphAxis", {64, 64, 64, 255}, {169, 169, 169, 255}},
    {"Preferences/TableGraphMinorAxis", {128, 128, 128, 255}, {128, 128, 128, 255}},
    {"Preferences/TableGraphLine", {218, 165, 32, 255}, {255, 200, 0, 255}},
    {"Preferences/TableGraphPreviewLine", {0, 190, 0, 255}, {0, 255, 0, 255}},
    {"Preferences/TableGraphSelectedLine", {255, 0, 0, 255}, {255, 64, 64, 255}},
    {"Preferences/TableGraphSelectedBackground", {255, 0, 0, 255}, {255, 0, 0, 255}},
    {"Preferences/TableGraphHoverLine", {0, 0, 255, 255}, {255, 255, 255, 255}},
    {"Preferences/TableGraphEcuPosition", {0, 0, 0, 255}, {255, 255, 255, 255}},
};

// Panels enter in their constructor and leave in their destructor, so the key filter finds no
// dangling pointer here.
std::vector<TableGraphPanel*>& tableGraphPanels()
{
    static std::vector<TableGraphPanel*> list;
    return list;
}

// The panel with a stroke in progress, or null. It is returned by reference so that the mouse code
// and the destructor can set it.
TableGraphPanel*& draggingPanel()
{
    static TableGraphPanel* panel = nullptr;
    return panel;
}

wxColour tgWx(const ColourRgba& c)
{
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

agg::rgba8 tgAgg(const ColourRgba& c)
{
    return agg::rgba8(c.red, c.green, c.blue, c.alpha);
}

// Alt pressed or released: the panel under the pointer that is not busy
// shows the pencil or the arrow. The event always goes on.
class TableGraphAltKeyFilter : public wxEventFilter
{
public:
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP)
            return Event_Skip;
        // The cast holds because only key-down and key-up events get this far, and wxWidgets sends
        // those as wxKeyEvent.
        if (static_cast<wxKeyEvent&>(event).GetKeyCode() != WXK_ALT)
            return Event_Skip;
        // wxFindWindowAtPointer writes the pointer position into its argument; pointer_ is there
        // to receive it.
        altKeyChanged(type == wxEVT_KEY_DOWN, wxFindWindowAtPointer(pointer_));
        return Event_Skip;
    }
    wxPoint pointer_;
};

void installTableGraphKeyFilter()
{
    static bool installed = false;
    // Without an application object the flag stays false, so the next panel tries again.
    if (installed || !wxTheApp)
        return;
    installed = true;
    // Static because wxEvtHandler keeps the pointer, so the filter has to outlive this call.
    static TableGraphAltKeyFilter filter;
    wxEvtHandler::AddFilter(&filter);
}

std::string tgFormatted(double v, int decimals)
{
    char buffer[64];
    // 1.5 with 3 places reads "1.500". snprintf cuts a text of more than 63 characters, so a huge
    // value cannot overrun the buffer.
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 12), v);
    return buffer;
}

// AGG over a wxImage's RGB bytes.
struct TableGraphAgg
{
    // The order of declaration matters: members are built from the top down, pixels is made from
    // buffer and base from pixels.
    agg::rendering_buffer buffer;
    agg::pixfmt_rgb24 pixels;
    agg::renderer_base<agg::pixfmt_rgb24> base;
    agg::rasterizer_scanline_aa<> ras;
    agg::scanline_u8 scanline;
    // Drawing goes straight into the image's bytes, so the image has to outlive this object. A row
    // takes width x 3 bytes, without padding.
    explicit TableGraphAgg(wxImage& image)
        : buffer(image.GetData(), unsigned(image.GetWidth()), unsigned(image.GetHeight()),
                 image.GetWidth() * 3),
          pixels(buffer), base(pixels)
    {}
    void stroke(const std::vector<GraphPoint>& points, double width, const agg::rgba8& colour)
    {
        if (points.size() < 2)
            return;
        agg::path_storage path;
        path.move_to(points[0].x, points[0].y);
        for (std::size_t i = 1; i < points.size(); ++i)
            path.line_to(points[i].x, points[i].y);
        // conv_stroke turns the open line into an outline of the given width, which the rasterizer
        // then fills with smoothed edges.
        agg::conv_stroke<agg::path_storage> line(path);
        line.width(width);
        line.line_join(agg::round_join);
        // The rasterizer is shared by all calls; without the reset the shapes added earlier would
        // be filled again in this colour.
        ras.reset();
        ras.add_path(line);
        agg::render_scanlines_aa_solid(ras, scanline, base, colour);
    }
};

} // namespace

// Outside the anonymous namespace: the filter's one entry into the panels.
void altKeyChanged(bool down, wxWindow* underPointer)
{
    // During a stroke handleMouse alone decides on the cursor.
    if (draggingPanel())
        return;
    for (TableGraphPanel* panel : tableGraphPanels())
        if (panel->grabbedSite() < 0 && panel->IsShownOnScreen() && panel == underPointer)
            panel->SetCursor(wxCursor(down ? wxCURSOR_PENCIL : wxCURSOR_ARROW));
}

const char* tableGraphColourKey(int colour)
{
    // An index outside the table gives an empty key and does not read past the rows.
    return colour >= 0 && colour < TgColourCount ? kTableGraphColours[colour].key : "";
}

void registerEnum(EnumRegistry<TableInterpolationMode>& registry)
{
    registry.setDefault(TableInterpolationMode::Linear);
    registry.add(TableInterpolationMode::None, "None");
    registry.add(TableInterpolationMode::Linear, "Linear");
}

void registerEnum(EnumRegistry<TableBgSelection>& registry)
{
    registry.setDefault(TableBgSelection::Default);
    registry.add(TableBgSelection::Default, "Default");
    registry.add(TableBgSelection::Yes, "Yes");
    registry.add(TableBgSelection::No, "No");
}

void registerEnum(EnumRegistry<AxisLookupMode>& registry)
{
    registry.setDefault(AxisLookupMode::followDefinition);
    registry.add(AxisLookupMode::followDefinition, "Auto");
    registry.add(AxisLookupMode::neverInverse, "Lookup Axis");
    registry.add(AxisLookupMode::alwaysInverse, "Lookup Value");
}

// ---- TableGraphPanel ----

TableGraphPanel::TableGraphPanel(wxWindow* parent) : gw::Panel(parent, "TableGraph", wxWANTS_CHARS)
{
    // Leaves the whole surface to the paint handler; the system does not erase it first, which
    // would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    selection_.resize(0, 1);
    reloadColours();
    // The canvas calls these painters for its two layers; redraw and redrawOverlay choose what is
    // invalidated.
    canvas_.attach(this, gw::Canvas::painter<&TableGraphPanel::drawBackground>(this),
                   gw::Canvas::painter<&TableGraphPanel::drawOverlay>(this));
    for (wxEventType type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW})
        Bind(wxEventTypeTag<wxMouseEvent>(type), &TableGraphPanel::handleMouse, this);
    // wxWidgets expects a window that captures the mouse to handle losing it. The stroke then ends
    // as if the button had been released.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { endDrag(); });
    parameterHandler_.setCallback([this] { onLiveValue(); });
    tableGraphPanels().push_back(this);
    installTableGraphKeyFilter();
}

TableGraphPanel::~TableGraphPanel()
{
    // The timer goes first, so that no tick reaches a panel that is being taken apart.
    stopTicks();
    if (draggingPanel() == this)
        draggingPanel() = nullptr;
    stroke_.reset();
    tableGraphPanels().erase(
        std::remove(tableGraphPanels().begin(), tableGraphPanels().end(), this),
        tableGraphPanels().end());
    parameterHandler_.stop();
}

const std::vector<TableGraphPanel*>& TableGraphPanel::instances()
{
    return tableGraphPanels();
}

void TableGraphPanel::reloadColours()
{
    const bool dark = gw::isDarkTheme();
    for (int i = 0; i < TgColourCount; ++i) {
        // A colour given through setColour stays. The others are read again at each background
        // draw, so a new theme or preference shows up there.
        if (colourSet_[std::size_t(i)])
            continue;
        gw::SmartColour colour;
        if (colour.parse(String(kTableGraphColours[i].key)) && colour.isSet())
            colours_[std::size_t(i)] = colour.value();
        else
            colours_[std::size_t(i)] =
                dark ? kTableGraphColours[i].dark : kTableGraphColours[i].light;
    }
}

void TableGraphPanel::setColour(int index, const ColourRgba& colour)
{
    if (index < 0 || index >= TgColourCount)
        return;
    colours_[std::size_t(index)] = colour;
    colourSet_[std::size_t(index)] = true;
    redraw();
}

void TableGraphPanel::setModel(IMetaObjectModel* model)
{
    // The stroke's EditGroup was made for the old model, so it ends before the model changes.
    if (stroke_)
        endDrag();
    // Cut before the proxy changes its source, so that signals sent during the switch do not run
    // the old handlers.
    modelReset_.disconnect();
    modelData_.disconnect();
    previewConnection_.disconnect();
    model_ = model;
    selection_.clear();
    if (model) {
        selection_.resize(std::uint32_t(std::max(model->columnCount(), 0)),
                          std::uint32_t(std::max(model->rowCount(), 0)));
        proxy_.setSource(model, 0);
        proxy_.setDecimalPlaces(decimalsY_);
        // A new TableInfo starts from its defaults, so the lookup mode, zoom and scroll are
        // carried over by hand. The scale mode comes from the panel's own field.
        const AxisLookupMode mode = info_.mode();
        const double zoom = info_.zoom();
        const double scroll = info_.scroll();
        info_ = TableInfo(&proxy_);
        info_.setMode(mode);
        info_.setZoom(zoom, scroll);
        info_.setScaleMode(xScaleMode_);
        // A reset can change the number of sites, so the table info and the selection's size are
        // brought up to date before the redraw.
        modelReset_ = proxy_.reset.connect(this, [this] {
            info_.refresh();
            selection_.resize(std::uint32_t(std::max(proxy_.columnCount(), 0)), 1);
            redraw();
        });
        modelData_ = proxy_.changed.connect(this, [this](const ModelSelection&, const Model*) {
            // New values leave the number of sites alone: marking the info stale is enough here,
            // as drawBackground calls refresh. The range is dropped because the lowest or highest
            // value may have moved.
            info_.markStale();
            if (IMetaObjectModel* m = model_.get())
                m->getRange().invalidate();
            redraw();
        });
        // Preview values appear only as the substitute curve, which belongs to the overlay.
        previewConnection_ =
            proxy_.getPreviewSignal().connect(this, [this](const ModelIndex&) { redrawOverlay(); });
        // Comes after info_ is rebuilt, because the input channel is taken from it.
        reloadLookup();
        // A panel made shown is never shown again: its watch starts here.
        if (IsShown())
            startTicks();
    } else {
        proxy_.setSource(nullptr, 0);
        info_ = TableInfo(nullptr);
        parameterHandler_.setObject(nullptr);
        parameterHandler_.setEcu(nullptr);
    }
    redraw();
}

void TableGraphPanel::reloadLookup()
{
    // The axis is refreshed before inputChannel is asked, so that the handler gets the channel of
    // the current axis.
    info_.refreshAxis();
    info_.clearCache();
    IMetaObjectModel* m = model_.get();
    parameterHandler_.setEcu(m ? m->getEcu() : nullptr);
    parameterHandler_.setObject(m ? info_.inputChannel() : nullptr);
    // The last live value came from the previous input and would put the marker in the wrong
    // place.
    info_.setLiveValue(std::nullopt);
}

void TableGraphPanel::rebuild()
{
    reloadLookup();
    info_.refresh();
    redraw();
}

void TableGraphPanel::redraw()
{
    // Invalidates the background, and the overlay with it, since the overlay is drawn on a copy of
    // the background.
    canvas_.invalidate(true);
}

void TableGraphPanel::redrawOverlay()
{
    // Enough for what drawOverlay paints; the layout, labels and grid stay as they are.
    canvas_.invalidateTop(true);
}

void TableGraphPanel::changedSelection()
{
    // The band behind the selected sites is part of the background. Without it the selection shows
    // only in the overlay's highlight.
    if (bandShown())
        redraw();
    else
        redrawOverlay();
    selectionChanged.emit();
}

// ---- Showing and live data ----

bool TableGraphPanel::Show(bool show)
{
    const bool result = gw::Panel::Show(show);
    // Goes by the request and not by the result, as Show returns false when the state did not
    // change. A repeated call does no harm, because startTicks connects only once.
    if (show)
        startTicks();
    else
        stopTicks();
    return result;
}

void TableGraphPanel::startTicks()
{
    parameterHandler_.start();
    // Show and setModel both lead here, so an existing timer connection is kept.
    if (!tickConnection_.isConnected())
        if (gw::AnimTimer* timer = gw::AnimTimer::shared())
            tickConnection_ = timer->connect([this] { parameterHandler_.tick(); });
}

void TableGraphPanel::stopTicks()
{
    parameterHandler_.stop();
    tickConnection_.disconnect();
}

void TableGraphPanel::onLiveValue()
{
    info_.setLiveValue(parameterHandler_.value());
    // The text needs both an object and a value; if either is absent, the caption keeps its last
    // text.
    if (vellora::EcuObject* object = parameterHandler_.object())
        if (const auto v = parameterHandler_.value())
            liveValueText_ = object->rawToText(vellora::Var::ofDouble(*v));
    // applyFollowEcu redraws by itself, so the marker moves on either path.
    if (isFollowingEcu())
        applyFollowEcu();
    else
        redrawOverlay();
}

bool TableGraphPanel::isFollowingEcu() const
{
    IMetaObjectModel* m = model_.get();
    vellora::Ecu* ecu = m ? m->getEcu() : nullptr;
    // handleMouse uses the same test to leave the selection alone while the ECU steers it.
    return ecu && ecu->isOnline() && followMode_ != FollowMode::Off;
}

void TableGraphPanel::applyFollowEcu()
{
    bool changed = false;
    if (isFollowingEcu())
        info_.selectLive(followMode_, selection_, &changed);
    // When the live position stays on the same sites, no selectionChanged is sent and only the
    // marker is drawn again.
    if (changed)
        changedSelection();
    else
        redrawOverlay();
}

void TableGraphPanel::jumpToEcuSite()
{
    bool changed = false;
    // A single jump on request: it uses Hard whatever the follow mode is and does not ask whether
    // the ECU is online.
    info_.selectLive(FollowMode::Hard, selection_, &changed);
    if (changed)
        changedSelection();
}

// ---- Selection ----

void TableGraphPanel::setSelection(const ModelSelection& selection)
{
    // Does not emit selectionChanged, so a listener of that signal can hand a selection to a panel
    // through here without setting it off again.
    selection_.assign(selection);
    if (bandShown())
        redraw();
    else
        redrawOverlay();
    settingsChanged.emit();
}

String TableGraphPanel::selectionText() const
{
    // const is cast away to hand on the proxy as a non-const pointer. Without a model the text is
    // made from the selection alone.
    auto& self = const_cast<TableGraphPanel&>(*this);
    return String::fromUtf8(self.selection_.toText(model_.get() ? &self.proxy_ : nullptr));
}

void TableGraphPanel::setSelectionText(const String& text)
{
    ModelSelection parsed;
    // The text is parsed into a separate selection, so a text that fails leaves the current one
    // untouched.
    if (!parsed.fromText(model_.get() ? &proxy_ : nullptr, text).ok)
        return;
    selection_.assign(parsed);
    changedSelection();
    settingsChanged.emit();
    layoutChanged.emit();
}

void TableGraphPanel::selectAll()
{
    selection_.selectAll();
    changedSelection();
}

void TableGraphPanel::clearSelection()
{
    selection_.clear();
    changedSelection();
}

bool TableGraphPanel::moveSelection(int dx, int dy)
{
    if (!model_)
        return false;
    // The result tells the caller whether the selection moved; changedSelection runs in either
    // case. The three methods that follow work the same way.
    const bool moved = proxy_.moveSelection(selection_, dx, dy);
    changedSelection();
    return moved;
}

bool TableGraphPanel::extendSelection(int dx, int dy)
{
    if (!model_)
        return false;
    const bool moved = proxy_.extendSelection(selection_, dx, dy);
    changedSelection();
    return moved;
}

bool TableGraphPanel::jumpSelectionToEdge(int dx, int dy)
{
    if (!model_)
        return false;
    const bool moved = proxy_.moveSelectionToEdge(selection_, dx, dy);
    changedSelection();
    return moved;
}

bool TableGraphPanel::extendSelectionToEdge(int dx, int dy)
{
    if (!model_)
        return false;
    const bool moved = proxy_.extendSelectionToEdge(selection_, dx, dy);
    changedSelection();
    return moved;
}

void TableGraphPanel::collapseSelection()
{
    if (!model_)
        return;
    selection_.collapseToCursor();
    changedSelection();
}

void TableGraphPanel::collectObjects(MetaObjectList& list) const
{
    IMetaObjectModel* m = model_.get();
    if (!m || !m->getObject())
        return;
    m->collectObjects(list);
}

vellora::MetaObject* TableGraphPanel::appendObject(MetaObjectList& list) const
{
    IMetaObjectModel* m = model_.get();
    vellora::MetaObject* object = m ? m->getObject() : nullptr;
    // A null object is returned but not appended, so the list holds no null from here.
    if (object)
        list.push_back(object);
    return object;
}

void TableGraphPanel::setValueZoom(double span, double position)
{
    info_.setZoom(span, position);
    redraw();
    // Update paints at once and does not wait for the next idle moment, so the graph keeps up
    // while the zoom bar is dragged.
    Update();
}

// ---- Captions ----

void TableGraphPanel::setSliceIndexText(const String& text)
{
    sliceIndexText_ = text;
    redrawOverlay();
}

void TableGraphPanel::setSliceValueText(const String& text)
{
    sliceValueText_ = text;
    redrawOverlay();
}

void TableGraphPanel::setLiveValueText(const String& text)
{
    liveValueText_ = text;
    redrawOverlay();
}

void TableGraphPanel::setVariableName(const String& text)
{
    variableName_ = text;
    // drawOverlay only ever widens this column, so a new name starts it over.
    captionWidth_ = 0;
    redrawOverlay();
}

void TableGraphPanel::setUnitText(const String& text)
{
    unitText_ = text;
    redrawOverlay();
}

// ---- Settings ----

void TableGraphPanel::setInterpolationMode(TableInterpolationMode mode)
{
    // A number cast from outside the enumeration reads as Linear.
    if (mode != TableInterpolationMode::None && mode != TableInterpolationMode::Linear)
        mode = TableInterpolationMode::Linear;
    if (mode == interpolation_)
        return;
    interpolation_ = mode;
    redraw();
    layoutChanged.emit();
}

void TableGraphPanel::setXScaleMode(int mode)
{
    // 0 to 3 are the ScaleMode values; any other number reads as ScaleDefault.
    mode = mode >= 0 && mode <= 3 ? mode : 0;
    if (mode == xScaleMode_)
        return;
    xScaleMode_ = mode;
    info_.setScaleMode(mode);
    redraw();
    layoutChanged.emit();
}

void TableGraphPanel::setDecimalPlacesX(int places)
{
    // -1 stands for automatic places. A number out of range falls back to it and is not clamped: 9
    // becomes -1, not 8.
    places = places >= -1 && places <= 8 ? places : -1;
    if (places == decimalsX_)
        return;
    decimalsX_ = places;
    redraw();
    layoutChanged.emit();
}

void TableGraphPanel::setDecimalPlacesY(int places)
{
    places = places >= -1 && places <= 8 ? places : -1;
    if (places == decimalsY_)
        return;
    decimalsY_ = places;
    // The proxy is told as well, because its getValueText takes no number of places, while the X
    // places go along with each axis text call.
    proxy_.setDecimalPlaces(places);
    redraw();
    layoutChanged.emit();
}

void TableGraphPanel::setSoftSelectionRange(double range)
{
    // Tested first because clamp would let NaN through. A finite range is held between 0 and 16,
    // so 20 becomes 16.
    if (!std::isfinite(range))
        return;
    selection_.setSoftRange(std::clamp(range, 0.0, 16.0));
    changedSelection();
    settingsChanged.emit();
}

void TableGraphPanel::setFollowMode(FollowMode mode)
{
    if (int(mode) < 0 || int(mode) > 2)
        mode = FollowMode::Off;
    followMode_ = mode;
    applyFollowEcu();
    settingsChanged.emit();
}

void TableGraphPanel::setBackgroundMode(TableBgSelection mode)
{
    if (int(mode) < 0 || int(mode) > 2)
        mode = TableBgSelection::Default;
    // bandShown is compared before and after, so the background is drawn again only when the band
    // appears or goes, not for each change of mode.
    const bool was = bandShown();
    backgroundMode_ = mode;
    if (was != bandShown())
        redraw();
    settingsChanged.emit();
}

void TableGraphPanel::setAxisLookupMode(AxisLookupMode mode)
{
    if (int(mode) < 0 || int(mode) > 2)
        mode = AxisLookupMode::followDefinition;
    info_.setMode(mode);
    // The mode decides how the live position is looked up, so cached results no longer hold. The
    // position shows on the overlay only.
    info_.clearCache();
    redrawOverlay();
    settingsChanged.emit();
}

RangeMode TableGraphPanel::rangeMode() const
{
    IMetaObjectModel* m = model_.get();
    // Without a model the mode of a default ViewRange is reported.
    return m ? m->getRange().mode() : ViewRange().mode();
}

void TableGraphPanel::setRangeMode(RangeMode mode)
{
    IMetaObjectModel* m = model_.get();
    if (!m)
        return;
    // The range belongs to the model and not to the panel, so without a model there is nothing to
    // set.
    m->setRangeMode(mode);
    redraw();
    layoutChanged.emit();
}

double TableGraphPanel::rangeMinimum() const
{
    IMetaObjectModel* m = model_.get();
    return m ? m->getRange().userMinimum() : 0.0;
}

double TableGraphPanel::rangeMaximum() const
{
    IMetaObjectModel* m = model_.get();
    return m ? m->getRange().userMaximum() : 0.0;
}

void TableGraphPanel::setRangeMinimum(double value)
{
    IMetaObjectModel* m = model_.get();
    if (!m || !std::isfinite(value))
        return;
    m->setUserMinimum(value);
    redraw();
    layoutChanged.emit();
}

void TableGraphPanel::setRangeMaximum(double value)
{
    IMetaObjectModel* m = model_.get();
    if (!m || !std::isfinite(value))
        return;
    m->setUserMaximum(value);
    redraw();
    layoutChanged.emit();
}

// ---- Drawing ----

void TableGraphPanel::drawBackground(wxBitmap& bitmap)
{
    ++backgroundDraws_;
    reloadColours();
    const wxSize size(bitmap.GetWidth(), bitmap.GetHeight());
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(tgWx(colours_[TgBackground])));
    dc.Clear();
    IMetaObjectModel* m = model_.get();
    xLabelRects_.clear();
    if (!m || size.x <= 0 || size.y <= 0) {
        dc.SelectObject(wxNullBitmap);
        backgroundImage_ = bitmap.ConvertToImage();
        return;
    }
    // Has to come before the window and the site count are read, as the change handlers may only
    // have marked the info stale.
    info_.refresh();
    const wxRect client = wxRect(wxPoint(0, 0), GetClientSize()).Deflate(5);
    const ValueWindow window = info_.visibleWindow();
    dc.SetFont(GetFont());
    dc.SetTextForeground(tgWx(colours_[TgText]));
    const int th = dc.GetTextExtent("8").y;

    // The hover labels' column.
    const wxString xLabel = wxString(proxy_.getAxisLabel(0));
    const wxString valueLabel = wxString(proxy_.getAxisLabel(1));
    // A label the model does not have shows no colon either.
    const wxString xHover = xLabel.empty() ? wxString() : xLabel + ":";
    const wxString vHover = valueLabel.empty() ? wxString() : valueLabel + ":";
    // Both captions are right-aligned in a column as wide as the wider one. drawOverlay writes the
    // hover values 10 pixels to the right of it.
    const int column = std::max(dc.GetTextExtent(xHover).x, dc.GetTextExtent(vHover).x);
    dc.DrawText(xHover, client.x + column - dc.GetTextExtent(xHover).x, client.y);
    dc.DrawText(vHover, client.x + column - dc.GetTextExtent(vHover).x, client.y + th + 5);
    infoX_ = client.x + column + 10;
    infoLine1Y_ = client.y;
    infoLine2Y_ = client.y + th + 5;
    wxRect plot = client;
    // The plot starts under the two caption lines and leaves 2 x th + 10 pixels below for the X
    // labels and the axis name: 40 pixels for a text height of 15. The height is held to at least
    // 2, so a tiny window still gives a usable plot.
    plot.y = infoLine2Y_ + th + 5;
    plot.height = std::max(client.GetBottom() - plot.y, 2);
    plot.height = std::max(plot.height - (2 * th + 10), 2);

    // Value ticks and their labels.
    const std::vector<double> ticks = valueTicks(window.low, window.high, plot.height, th + 10);
    // Automatic places follow the model; a negative count from it is taken as 0.
    const int places = decimalsY_ >= 0 ? decimalsY_ : std::max(m->getDecimals(), 0);
    std::vector<wxString> tickText;
    int widest = 0;
    for (double t : ticks) {
        tickText.emplace_back(tgFormatted(t, places));
        widest = std::max(widest, dc.GetTextExtent(tickText.back()).x);
    }
    const int count = info_.count();
    std::vector<wxString> xText;
    int widestX = 0;
    for (int i = 0; i < count; ++i) {
        xText.emplace_back(proxy_.getAxisValueText(0, i, decimalsX_));
        widestX = std::max(widestX, dc.GetTextExtent(xText.back()).x);
    }
    // The width can be settled only now, as it depends on the label texts and the tick labels
    // depend on the height. The left margin holds the rotated axis name and the widest tick label;
    // the right one holds half the widest X label, because labels are centred on their sites.
    plot.x += th + widest + 10;
    plot.width = std::max(plot.width - (th + widest + widestX / 2 + 10), 2);

    // Pixel rows grow downwards, so the height of a value is taken off the plot's bottom edge.
    const auto tickY = [&](double v) {
        return plot.y + plot.height - info_.yOfValue(v, plot.height);
    };
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        const wxSize e = dc.GetTextExtent(tickText[k]);
        dc.DrawText(tickText[k], plot.x - 5 - e.x, int(tickY(ticks[k])) - e.y / 2);
    }
    // X labels, overlapping ones dropped.
    std::vector<wxRect> candidates;
    for (int i = 0; i < count; ++i) {
        const wxSize e = dc.GetTextExtent(xText[std::size_t(i)]);
        const int x = info_.pixelX(i, plot.x, plot.width);
        candidates.emplace_back(x - e.x / 2, plot.GetBottom() + 4, e.x, e.y);
    }
    // Earlier labels win over later ones, and xLabelRects_ receives only the labels that are
    // drawn.
    const std::vector<bool> kept = keptLabels(candidates);
    for (int i = 0; i < count; ++i)
        if (kept[std::size_t(i)]) {
            dc.DrawText(xText[std::size_t(i)], candidates[std::size_t(i)].GetTopLeft());
            xLabelRects_.push_back(candidates[std::size_t(i)]);
        }
    const wxSize xe = dc.GetTextExtent(xLabel);
    dc.DrawText(xLabel, plot.x + (plot.width - xe.x) / 2, plot.GetBottom() + th + 9);
    const wxSize ve = dc.GetTextExtent(valueLabel);
    // Rotated by 90 degrees the text runs upwards from its start, so it starts half its length
    // below the middle of the plot.
    dc.DrawRotatedText(valueLabel, 5, plot.y + (plot.height + ve.x) / 2, 90);

    // The dotted grid.
    const ColourRgba mid = blendColour(colours_[TgBackground], colours_[TgMinorAxis], 0.5);
    // wxPen keeps a pointer to the dashes and no copy, so the array has to live as long as both
    // pens are in use.
    wxDash dashes[2] = {1, 2};
    wxPen half(tgWx(mid), 1, wxPENSTYLE_USER_DASH);
    half.SetDashes(2, dashes);
    dc.SetPen(half);
    std::vector<double> ys;
    for (double t : ticks)
        ys.push_back(tickY(t));
    for (double y : minorGridLines(ys, plot.y))
        dc.DrawLine(plot.x, int(y), plot.GetRight() + 1, int(y));
    wxPen minor(tgWx(colours_[TgMinorAxis]), 1, wxPENSTYLE_USER_DASH);
    minor.SetDashes(2, dashes);
    dc.SetPen(minor);
    for (int i = 1; i < count; ++i) {
        const int x = info_.pixelX(i, plot.x, plot.width);
        dc.DrawLine(x, plot.y, x, plot.GetBottom() + 1);
    }
    for (std::size_t k = 1; k < ys.size(); ++k)
        dc.DrawLine(plot.x, int(ys[k]), plot.GetRight() + 1, int(ys[k]));
    // Frame and zero lines.
    dc.SetPen(wxPen(tgWx(colours_[TgAxis]), 1));
    dc.DrawLine(plot.x, plot.y, plot.x, plot.GetBottom() + 1);
    dc.DrawLine(plot.x, plot.GetBottom(), plot.GetRight() + 1, plot.GetBottom());
    const double zeroY = tickY(0.0);
    // The zero line appears only when 0 lies inside the visible values.
    if (zeroY >= plot.y && zeroY <= plot.GetBottom())
        dc.DrawLine(plot.x, int(zeroY), plot.GetRight() + 1, int(zeroY));
    if (const auto zx = info_.xOfAxisValue(0.0, plot.width))
        if (*zx >= 0 && *zx <= plot.width)
            dc.DrawLine(plot.x + int(*zx), plot.y, plot.x + int(*zx), plot.GetBottom() + 1);
    // Kept for drawOverlay and the mouse code, which work with the layout of the latest background
    // draw.
    plotRect_ = plot;
    // A bitmap has to leave the memory DC before it is converted to an image.
    dc.SelectObject(wxNullBitmap);

    backgroundImage_ = bitmap.ConvertToImage();
    if (bandShown() && count > 0) {
        // The band: each pixel column of the plot blended by its weight.
        std::vector<double> siteX;
        std::vector<double> weights;
        for (int i = 0; i < count; ++i) {
            siteX.push_back(info_.pixelX(i, plot.x, plot.width));
            weights.push_back(selection_.weight(0, i));
        }
        ColourRgba target = colours_[TgSelectedBackground];
        // base is the target colour with alpha 0, so a partial weight changes only how opaque the
        // band is, not its hue.
        ColourRgba base = target;
        base.alpha = 0;
        // A full weight covers about 30 percent, so the grid stays visible through the band: an
        // alpha of 255 becomes 77.
        target.alpha = std::uint8_t(int(target.alpha) * 77 / 255);
        unsigned char* data = backgroundImage_.GetData();
        const int width = backgroundImage_.GetWidth();
        for (int x = plot.x; x < plot.GetRight() + 1 && x < width; ++x) {
            const int nearest = info_.nearestIndex(std::max(x - plot.x, 0), plot.width);
            const BandSample s = bandSample(x, nearest, siteX, weights);
            if (s.weight <= 0.0)
                continue;
            // No hover site is passed, because the hover colour changes with the pointer and is
            // left to the overlay.
            const ColourRgba c = bandColour(s, -1, base, target, ColourRgba{0, 0, 0, 0});
            const int a = c.alpha;
            for (int y = std::max(plot.y, 0); y <= plot.GetBottom() && y < size.y; ++y) {
                // Ordinary alpha blending on three bytes per pixel. On a white background, red
                // with alpha 77 leaves green and blue at 255 x 178 / 255 = 178.
                unsigned char* p = data + (std::size_t(y) * width + x) * 3;
                p[0] = std::uint8_t((p[0] * (255 - a) + c.red * a) / 255);
                p[1] = std::uint8_t((p[1] * (255 - a) + c.green * a) / 255);
                p[2] = std::uint8_t((p[2] * (255 - a) + c.blue * a) / 255);
            }
        }
        // The blending was done on the image copy, so the result goes back into the bitmap that is
        // shown.
        bitmap = wxBitmap(backgroundImage_, 24);
    }
}

std::vector<GraphPoint> TableGraphPanel::curvePoints()
{
    std::vector<GraphPoint> sites;
    const wxRect& plot = plotRect_;
    // info_ gives positions as fractions of the plot. In a plot that starts at y 40 and is 200
    // high, a fraction of 0.25 lands at 190.
    for (int i = 0; i < info_.count(); ++i)
        sites.push_back({plot.x + info_.xOfIndex(i) * plot.width,
                         plot.y + plot.height - info_.yOfIndex(i) * plot.height});
    return sites;
}

void TableGraphPanel::drawOverlay(wxBitmap& bitmap)
{
    ++overlayDraws_;
    warningShown_ = false;
    IMetaObjectModel* m = model_.get();
    // The sizes have to match, since the background is copied byte for byte below.
    if (!m || !backgroundImage_.IsOk() || backgroundImage_.GetWidth() != bitmap.GetWidth() ||
        backgroundImage_.GetHeight() != bitmap.GetHeight())
        return;
    const wxRect& plot = plotRect_;
    // The image is reused from call to call and created again only for a new size. The last
    // argument leaves out clearing, as the copy below overwrites every pixel.
    if (!overlayImage_.IsOk() || overlayImage_.GetSize() != backgroundImage_.GetSize())
        overlayImage_.Create(backgroundImage_.GetWidth(), backgroundImage_.GetHeight(), false);
    // Drawing on a copy keeps backgroundImage_ without a curve, so the next overlay can start from
    // it again.
    std::memcpy(overlayImage_.GetData(), backgroundImage_.GetData(),
                std::size_t(backgroundImage_.GetWidth()) * backgroundImage_.GetHeight() * 3);
    {
        // The variable shares its name with the library's namespace. In front of :: only
        // namespaces and types are looked up, so agg::ellipse below still finds the library.
        TableGraphAgg agg(overlayImage_);
        const std::vector<GraphPoint> sites = curvePoints();
        const std::vector<GraphPoint> path = curvePath(sites, interpolation_);
        agg.stroke(path, 1.5, tgAgg(colours_[TgLine]));
        // The highlight: segments coloured by the weight along X.
        const int count = info_.count();
        if (count > 0) {
            std::vector<double> siteX;
            std::vector<double> weights;
            for (int i = 0; i < count; ++i) {
                siteX.push_back(sites[std::size_t(i)].x);
                weights.push_back(selection_.weight(0, i));
            }
            // With alpha 0 as the start, pieces with neither selection nor hover colour come out
            // fully transparent and are skipped.
            ColourRgba base = colours_[TgLine];
            base.alpha = 0;
            const int hover = hoverSite();
            // Short pieces of the path, each in the colour of its middle.
            for (std::size_t k = 0; k + 1 < path.size(); ++k) {
                const GraphPoint a = path[k];
                const GraphPoint b = path[k + 1];
                // One piece for every 3 pixels of width, at least 1 and at most 400. A segment 60
                // pixels wide has 20 pieces; the vertical jump of the step mode has one.
                const int pieces = std::clamp(int(std::fabs(b.x - a.x) / 3.0), 1, 400);
                for (int p = 0; p < pieces; ++p) {
                    const double t0 = double(p) / pieces;
                    const double t1 = double(p + 1) / pieces;
                    const double mx = a.x + (b.x - a.x) * (t0 + t1) / 2;
                    const int nearest = info_.nearestIndex(std::max(mx - plot.x, 0.0), plot.width);
                    const BandSample s = bandSample(mx, nearest, siteX, weights);
                    const ColourRgba c =
                        bandColour(s, hover, base, colours_[TgSelectedLine], colours_[TgHoverLine]);
                    if (c.alpha == 0)
                        continue;
                    // Wider than the 1.5 pixels of the value curve, so the highlight covers it.
                    agg.stroke({{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0},
                                {a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1}},
                               2.5, tgAgg(c));
                }
            }
        }
        if (info_.hasSubstitutes()) {
            std::vector<bool> has;
            std::vector<double> subY;
            for (int i = 0; i < count; ++i) {
                has.push_back(info_.hasSubstitute(i));
                // A value is pushed for every site to keep the lists aligned; substitutePaths
                // reads it only where `has` is true.
                subY.push_back(plot.y + plot.height - info_.yOfSubstitute(i) * plot.height);
            }
            for (const auto& sub : substitutePaths(sites, has, subY, interpolation_))
                agg.stroke(sub, 1.5, tgAgg(colours_[TgPreviewLine]));
        }
        if (const auto live = info_.livePoint()) {
            const double x = plot.x + live->first * plot.width;
            const double y = plot.y + plot.height - 1 - live->second * plot.height;
            // A ring of radius 4 around the live position. It is rasterized here because stroke
            // takes lists of points only.
            agg::ellipse circle(x, y, 4, 4, 24);
            agg::conv_stroke<agg::ellipse> outline(circle);
            outline.width(2.0);
            agg.ras.reset();
            agg.ras.add_path(outline);
            agg::render_scanlines_aa_solid(agg.ras, agg.scanline, agg.base,
                                           tgAgg(colours_[TgEcuPosition]));
        }
    }
    // The image goes into the bitmap before the text is written, as it would cover text drawn
    // earlier.
    gw::Canvas::drawInto(bitmap, wxBitmap(overlayImage_, 24));

    wxMemoryDC dc(bitmap);
    dc.SetFont(GetFont());
    dc.SetTextForeground(tgWx(colours_[TgText]));
    const int hover = hoverSite();
    if (hover >= 0 && hover < info_.count()) {
        dc.DrawText(wxString(proxy_.getAxisValueText(0, hover, decimalsX_)), infoX_, infoLine1Y_);
        dc.DrawText(wxString(proxy_.getValueText(proxy_.makeIndex(0, hover))), infoX_, infoLine2Y_);
    }
    // The captions are placed from the right edge inwards: the unit, the values, then their names.
    // `right` moves left as space is used up.
    int right = GetClientSize().x - 10;
    if (!unitText_.empty()) {
        const wxString unit(unitText_);
        const int w = dc.GetTextExtent(unit).x;
        dc.DrawText(unit, right - w, infoLine1Y_);
        dc.DrawText(unit, right - w, infoLine2Y_);
        right -= w + 10;
    }
    const wxString sliceValue(sliceValueText_);
    const wxString liveValue(liveValueText_);
    const int sw = dc.GetTextExtent(sliceValue).x;
    const int lw = dc.GetTextExtent(liveValue).x;
    dc.DrawText(sliceValue, right - sw, infoLine1Y_);
    dc.DrawText(liveValue, right - lw, infoLine2Y_);
    // The column keeps the largest width seen, so the names to its left hold still while the live
    // number changes length.
    captionWidth_ = std::max({captionWidth_, sw, lw});
    const int labelRight = right - captionWidth_ - 10;
    if (!variableName_.empty()) {
        const wxString name = wxString(variableName_) + ":";
        dc.DrawText(name, labelRight - dc.GetTextExtent(name).x, infoLine2Y_);
    }
    if (!sliceIndexText_.empty()) {
        wxString caption = wxString(translate(String("Slice [%0]:")));
        caption.Replace("%0", wxString(sliceIndexText_));
        dc.DrawText(caption, labelRight - dc.GetTextExtent(caption).x, infoLine1Y_);
    }
    if (!m->axesValid()) {
        const wxString warning = translate(String("Warning: Axes are not valid (not monotonic)."));
        const int x = plot.x + (plot.width - dc.GetTextExtent(warning).x) / 2;
        // Black text one pixel down and to the right, with white on top, stays readable on light
        // and dark backgrounds.
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(warning, x + 1, plot.y + 6);
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText(warning, x, plot.y + 5);
        warningShown_ = true;
    }
}

// ---- Mouse ----

int TableGraphPanel::hoverSite() const
{
    const ModelIndex& h = selection_.hoverSite();
    return h.isValid() ? h.column() : -1;
}

int TableGraphPanel::siteAt(int x)
{
    // A pointer left of the plot counts as being on its left edge.
    return info_.nearestIndex(std::max(x - plotRect_.x, 0), plotRect_.width);
}

double TableGraphPanel::curveY(int site)
{
    return plotRect_.y + plotRect_.height - info_.yOfIndex(site) * plotRect_.height;
}

void TableGraphPanel::endDrag()
{
    grabbedSite_ = -1;
    dragging_ = false;
    lastDrawnSite_ = -1;
    // Dropping the EditGroup ends the group that spans the stroke's writes.
    stroke_.reset();
    if (draggingPanel() == this)
        draggingPanel() = nullptr;
    // wxWidgets does not allow a release without a capture. The test also lets this method run
    // when the capture is already lost.
    if (HasCapture())
        ReleaseMouse();
}

void TableGraphPanel::handleMouse(wxMouseEvent& event)
{
    IMetaObjectModel* m = model_.get();
    // Leaving during a stroke is not handled here, because the captured mouse goes on reporting
    // from outside the window.
    if (event.Leaving() && !dragging_) {
        if (hoverSite() >= 0) {
            selection_.resetHoverSite();
            redrawOverlay();
        }
        SetCursor(wxCursor(wxCURSOR_ARROW));
        return;
    }
    if (!m || info_.count() == 0 || plotRect_.width <= 0)
        return;
    const bool alt = event.AltDown();
    if (grabbedSite_ < 0)
        SetCursor(wxCursor(alt ? wxCURSOR_PENCIL : wxCURSOR_ARROW));
    int site = siteAt(event.GetX());
    bool hit = false;
    // A site is hit when the pointer is less than 16 pixels below its curve point or up to 16
    // above. Alt turns this off, as it draws at the pointer itself, and during a stroke the offset
    // from the button press has to stay.
    if (!alt && !dragging_) {
        const double cy = curveY(site);
        hit = event.GetX() >= 0 && event.GetX() < GetClientSize().x && event.GetY() >= cy - 16 &&
              event.GetY() < cy + 16;
        if (hit)
            grabOffset_ = event.GetY() - int(cy);
    }
    if (event.LeftDown() && !dragging_) {
        if (hit)
            grabbedSite_ = site;
        // Capture keeps motion events and the button release coming when the pointer leaves the
        // window.
        if (!HasCapture())
            CaptureMouse();
        lastDrawnSite_ = -1;
        draggingPanel() = this;
        dragging_ = true;
        // Made at the button press and held until endDrag, so that the whole stroke counts as one
        // edit.
        stroke_ = std::make_unique<EditGroup>(m, translate(String("Draw")));
    } else if (event.LeftUp() && dragging_) {
        endDrag();
    }
    if (!dragging_ && HasCapture())
        ReleaseMouse();
    if (hit || grabbedSite_ >= 0)
        SetCursor(wxCursor(wxCURSOR_HAND));
    // A grabbed point stays on its site however far the pointer moves sideways.
    if (dragging_ && grabbedSite_ >= 0)
        site = grabbedSite_;
    if (site != hoverSite()) {
        selection_.setHoverSite(ModelIndex(0, site));
        redrawOverlay();
    }
    if (!dragging_)
        return;
    bool selectionMoved = false;
    // The first event of a stroke has no previous site, so its range is the one site under the
    // pointer.
    const int from = lastDrawnSite_ < 0 ? site : lastDrawnSite_;
    if (!alt && !isFollowingEcu() && site != lastDrawnSite_ && site >= 0) {
        const int lo = std::min(from, site);
        const int hi = std::max(from, site);
        if (event.ControlDown()) {
            // With Control the sites passed since the last event are added, and nothing is taken
            // out of the selection.
            for (int i = lo; i <= hi; ++i)
                selection_.add(ModelIndex(0, i));
        } else {
            if (lastDrawnSite_ < 0) {
                selection_.clear();
                selection_.setCursor(ModelIndex(0, site));
            }
            if (selection_.isEmpty()) {
                for (int i = lo; i <= hi; ++i)
                    selection_.add(ModelIndex(0, i));
            } else {
                // The range is rebuilt from the cursor at each event, so moving back shrinks it:
                // with the cursor at 3, a drag to 7 and back to 5 leaves 3 to 5. The cursor is
                // read before clear and set again after it.
                ModelIndex anchor =
                    selection_.cursor().isValid() ? selection_.cursor() : ModelIndex(0, from);
                selection_.clear();
                selection_.setCursor(anchor);
                const int a = std::min(anchor.column(), site);
                const int b = std::max(anchor.column(), site);
                for (int i = a; i <= b; ++i)
                    selection_.add(ModelIndex(0, i));
            }
        }
        selectionMoved = true;
    }
    if (alt || grabbedSite_ >= 0) {
        int y = event.GetY() - plotRect_.y;
        // Takes off the distance between pointer and curve at the press, so the point does not
        // jump to the pointer: a point grabbed 5 pixels below its centre stays 5 pixels above the
        // pointer.
        if (grabbedSite_ >= 0)
            y -= grabOffset_;
        // Worked out before the range is invalidated, so that it matches the scale the user sees.
        const double value = info_.valueAtY(y, plotRect_.height);
        if (rescaleWhenDrawing_)
            m->getRange().invalidate();
        info_.setValue(site, value);
        // A fast stroke: the sites jumped get the straight line between the
        // two written points.
        if (lastDrawnSite_ >= 0 && std::abs(site - lastDrawnSite_) > 1) {
            const double x0 = info_.xOfIndex(lastDrawnSite_);
            const double x1 = info_.xOfIndex(site);
            const int step = site > lastDrawnSite_ ? 1 : -1;
            for (int i = lastDrawnSite_ + step; i != site; i += step) {
                // Measured along the axis, so unevenly spaced sites still lie on a straight line:
                // with x 0.2, 0.3 and 0.6 the middle site gets t 0.25. When both ends share one x,
                // the site numbers are used.
                const double t = x1 != x0 ? (info_.xOfIndex(i) - x0) / (x1 - x0)
                                          : double(i - lastDrawnSite_) / (site - lastDrawnSite_);
                const double yi = lastDrawnY_ + (y - lastDrawnY_) * t;
                info_.setValue(i, info_.valueAtY(yi, plotRect_.height));
            }
        }
        lastDrawnY_ = y;
    }
    lastDrawnSite_ = site;
    if (selectionMoved)
        changedSelection();
    else
        redraw();
}

// ---- Properties ----

void TableGraphPanel::addProperties(PropertyModel& model)
{
    // The property model may outlive the panel. The guarded pointer is then null, so getters
    // return a fixed value and setters do nothing.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    const auto text = [](const char* t) { return translate(String(t)); };
    const auto add = [&](auto property, PropertyCategory* category) {
        model.addProperty(property.get(), category);
    };
    // The type of `initial` picks the enumeration for the policy, and its value is what the getter
    // returns once the panel is gone.
    const auto enumProperty = [&](auto initial, const char* key, const char* label,
                                  const char* description, auto get, auto set,
                                  PropertyCategory* category) {
        using E = decltype(initial);
        EnumPolicy<E> policy;
        add(makeProperty(
                policy, describeProperty(String(key), text(label), text(description)),
                [alive, get, initial] { return alive ? get() : initial; },
                [alive, set](E v) {
                    if (alive)
                        set(v);
                }),
            category);
    };
    const auto real = [&](const char* key, const char* label, const char* description,
                          double initial, auto get, auto set, PropertyCategory* category) {
        RealPropertyPolicy policy;
        policy.setDefault(initial);
        add(makeProperty(
                policy, describeProperty(String(key), text(label), text(description)),
                [alive, get] { return alive ? get() : 0.0; },
                [alive, set](double v) {
                    if (alive)
                        set(v);
                }),
            category);
    };
    // Categories are looked up by key, so a model that already has one of this key does not get a
    // second.
    PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), text("Apppearance"));
    enumProperty(
        TableInterpolationMode::Linear, "interp", "Interpolation Mode",
        "Sets the visual interpolation mode of the graph.", [this] { return interpolation_; },
        [this](TableInterpolationMode v) { setInterpolationMode(v); }, appearance);
    PropertyCategory* selection = model.findOrAddCategory(String("selection"), text("Selection"));
    real(
        "range", "Soft Selection Range", "Sets the falloff of partially selected points.", 0.0,
        [this] { return softSelectionRange(); }, [this](double v) { setSoftSelectionRange(v); },
        selection);
    enumProperty(
        FollowMode::Off, "follow_mode", "Follow ECU Mode",
        "Follows the current site with the selection.", [this] { return followMode_; },
        [this](FollowMode v) { setFollowMode(v); }, selection);
    enumProperty(
        TableBgSelection::Default, "background_mode", "Background Select",
        "Displays the selected sites with a colour in the background.",
        [this] { return backgroundMode_; }, [this](TableBgSelection v) { setBackgroundMode(v); },
        selection);
    enumProperty(
        AxisLookupMode::followDefinition, "axis_lookup_mode", "Axis Lookup Mode",
        "Lookup mode for the ECU position indicator when online.",
        [this] { return axisLookupMode(); }, [this](AxisLookupMode v) { setAxisLookupMode(v); },
        nullptr);
    PropertyCategory* range = model.findOrAddCategory(String("range"), text("Range"));
    enumProperty(
        RangeMode::defaultMode, "range_mode", "Range Mode", "", [this] { return rangeMode(); },
        [this](RangeMode v) { setRangeMode(v); }, range);
    real(
        "range_min", "Minimum",
        "Minimum for user defined range.\nRange Mode must be set to \"User\".", 0.0,
        [this] { return rangeMinimum(); }, [this](double v) { setRangeMinimum(v); }, range);
    real(
        "range_max", "Maximum",
        "Maximum for user defined range.\nRange Mode must be set to \"User\".", 0.0,
        [this] { return rangeMaximum(); }, [this](double v) { setRangeMaximum(v); }, range);
    {
        // Written out in full, as the two helpers above cover only enumerations and real numbers.
        BoolPropertyPolicy policy;
        policy.setDefault(true);
        add(makeProperty(
                policy,
                describeProperty(String("rescale_when_drawing"), text("Rescale When Drawing"),
                                 text("Rescales the axis immediately when drawing "
                                      "with the mouse.")),
                [this, alive] { return alive ? rescaleWhenDrawing_ : true; },
                [this, alive](bool on) {
                    if (alive)
                        setRescaleWhenDrawing(on);
                }),
            range);
    }
    PropertyCategory* axes = model.findOrAddCategory(String("axes"), text("Axes"));
    // The panel keeps the scale mode and the decimal places as int, so this property and the next
    // two cast both ways and rely on the enumerators having the numbers the setters accept.
    enumProperty(
        ScaleDefault, "mode_x", "X Scale Mode", "Defines how the X axis is scaled",
        [this] { return ScaleMode(xScaleMode_); }, [this](ScaleMode v) { setXScaleMode(int(v)); },
        axes);
    enumProperty(
        DecimalPlaces::Auto, "decimal_places_x", "Decimal Places X",
        "Overrides automatic decimal places (X-axis).\nDoes not have an effect on integer values.",
        [this] { return DecimalPlaces(decimalsX_); },
        [this](DecimalPlaces v) { setDecimalPlacesX(int(v)); }, axes);
    enumProperty(
        DecimalPlaces::Auto, "decimal_places_y", "Decimal Places Y",
        "Overrides automatic decimal places (Y-axis).\nDoes not have an effect on integer values.",
        [this] { return DecimalPlaces(decimalsY_); },
        [this](DecimalPlaces v) { setDecimalPlacesY(int(v)); }, axes);
}

// ---- TableGraphPanelScrolled ----

TableGraphPanelScrolled::TableGraphPanelScrolled(wxWindow* parent)
    : gw::Panel(parent, "TableGraphPanelScrolled", wxTAB_TRAVERSAL)
{
    graph = new TableGraphPanel(this);
    zoomBar = new gw::ZoomScrollBar(this, wxVERTICAL);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 1 gives the graph all the width that the zoom bar does not need.
    sizer->Add(graph, 1, wxEXPAND);
    sizer->Add(zoomBar, 0, wxEXPAND);
    SetSizer(sizer);
    TableGraphPanel* g = graph;
    // The lambda needs only the graph, which like the bar is a child window of this panel. Each
    // change of the bar sets the visible value window and paints at once.
    zoomConnection_ = zoomBar->changed.connect(
        this, [g](double zoom, double position) { g->setValueZoom(zoom, position); });
}

void registerTableGraphPanel()
{
    // Has to run before the registry is asked for a view of this name.
    ViewRegistry::instance().registerView<TableGraphPanel>(String("TableGraphPanel"));
}

} // namespace korr
