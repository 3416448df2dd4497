/*
 * Draws one logged channel against another as a plot coloured by a third channel or by density,
 * and lets a click or drag in the plot move the log cursor. Setters and context events change the
 * panel's state and post one deferred request; sendRequest then copies axes, layout and colours
 * into settings_ and hands them to the plot thread. When the thread reports data, the canvas
 * repaints: drawContent paints axes, colour bar and titles and blends in the finished image, while
 * drawOverlay adds the crosshair. The layout ties these together, since an image is shown only
 * while its size equals plotRect_. The view class at the end hosts the panel and stores its
 * settings in an element of its own.
 */
#include "app/analysis_views/windows/XYPlotPanel.h"

#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/GraphColours.h"
#include "app/analysis_views/windows/LogViewPanel.h"

#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogFileModelImpl.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/TimeValueArchive.h"
#include "core/foundation/archive/Archive.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/AggCanvas.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/DrawGradient.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/SmartGradient.h"

#include <agg2/agg_image_accessors.h>
#include <agg2/agg_image_filters.h>
#include <agg2/agg_span_image_filter_rgba.h>
#include <agg2/agg_span_interpolator_linear.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>

#include <algorithm>
#include <cmath>

namespace lumo {

namespace gw = korr::gui::wx;

namespace {

// The fallback is parsed only when the text given as key yields no set gradient; the presets are
// added just before that.
gw::Gradient preferenceGradient(const char* key, const char* fallback)
{
    gw::SmartGradient gradient;
    if (gradient.parse(korr::String(key)) && gradient.isSet())
        return gradient.value();
    gw::addPresetGradients();
    gradient.parse(korr::String(fallback));
    return gradient.value();
}

PackedColour packed(const wxColour& c)
{
    return packColour(c.Red(), c.Green(), c.Blue(), c.Alpha());
}

// A colour of the scheme; an entry it lacks takes the text colour.
wxColour schemeColour(const char* entry)
{
    // An entry counts as lacking only when its colour equals both the default of an unknown name
    // and opaque magenta. An entry that really is magenta is therefore replaced too whenever that
    // default is magenta.
    const wxColour c = graphColour(entry);
    if (c == defaultGraphColour("NoSuchEntry") && c == wxColour(255, 0, 255))
        return graphColour("GraphText");
    return c;
}

// Blends straight (not premultiplied) RGBA over the bitmap. The buffer holds just the pixels of
// area, row by row with no padding, so its index starts at zero while the bitmap iterator starts
// at the area's position.
template <class PixelData>
bool blendInto(wxBitmap& target, const std::vector<std::uint8_t>& rgba, const wxRect& area)
{
    PixelData data(target, area.GetPosition(), area.GetSize());
    if (!data)
        return false;
    // Two iterators are needed: p walks along the pixels, row stays at the left edge so that
    // OffsetY lands on the start of the next line.
    typename PixelData::Iterator row(data);
    for (int y = 0; y < area.height; ++y) {
        typename PixelData::Iterator p = row;
        for (int x = 0; x < area.width; ++x, ++p) {
            const std::uint8_t* s = &rgba[(std::size_t(y) * area.width + x) * 4];
            const unsigned a = s[3];
            // A transparent source pixel leaves the bitmap as it is. Otherwise source 200 with
            // alpha 128 over 100 gives (200 * 128 + 100 * 127) / 255 = 150. The target's own alpha
            // is not written.
            if (a != 0) {
                p.Red() = std::uint8_t((s[0] * a + p.Red() * (255 - a)) / 255);
                p.Green() = std::uint8_t((s[1] * a + p.Green() * (255 - a)) / 255);
                p.Blue() = std::uint8_t((s[2] * a + p.Blue() * (255 - a)) / 255);
            }
        }
        row.OffsetY(data, 1);
    }
    return true;
}

} // namespace

korr::String slopeText(double slope)
{
    // NaN and infinity are handled before the format, which would print them as plain words.
    // Finite slopes get six significant digits, so 0.123456789 becomes 0.123457.
    if (std::isnan(slope))
        return korr::String(korr::translate("invalid"));
    if (std::isinf(slope))
        return korr::String(slope < 0 ? "-\u221e" : "\u221e");
    return korr::String(wxString::Format("%g", slope).utf8_string().c_str());
}

// Scales the image into a temporary buffer the size of the visible area, then blends that buffer
// into the bitmap. Returns false, with the bitmap untouched, for an invalid image or bitmap, a
// depth other than 24 or 32, an empty area or a scale that is not positive. The bitmap must not be
// selected into a DC during the call.
bool drawXYPlotImage(wxBitmap& target, const XYPlotImage& image, double scaleX, double scaleY,
                     double offsetX, double offsetY, const wxRect& clip)
{
    if (!image.isValid() || !target.IsOk())
        return false;
    const int depth = target.GetDepth();
    if (depth != 24 && depth != 32)
        return false;
    const wxRect area = clip.Intersect(wxRect(0, 0, target.GetWidth(), target.GetHeight()));
    // Written as a negated comparison so that a NaN scale is refused as well.
    if (area.IsEmpty() || !(scaleX > 0) || !(scaleY > 0))
        return false;
    // Resample the image into a buffer of the clipped area.
    using PixFmt = agg::pixfmt_rgba32_plain;
    // The cast only satisfies the AGG buffer type; the image is used as a source and never
    // written.
    agg::rendering_buffer source(const_cast<std::uint8_t*>(image.pixels.data()),
                                 unsigned(image.width), unsigned(image.height), image.width * 4);
    PixFmt sourceFormat(source);
    std::vector<std::uint8_t> out(std::size_t(area.width) * area.height * 4, 0);
    agg::rendering_buffer dest(out.data(), unsigned(area.width), unsigned(area.height),
                               area.width * 4);
    PixFmt destFormat(dest);
    agg::renderer_base<PixFmt> base(destFormat);
    // Scaling comes first, then the shift into the coordinates of the clipped buffer, whose origin
    // is area's corner and not the bitmap's.
    agg::trans_affine imageToTarget =
        agg::trans_affine_scaling(scaleX, scaleY) *
        agg::trans_affine_translation(offsetX - area.x, offsetY - area.y);
    // The span generator asks which image point belongs to a target pixel, so it needs the
    // inverse. With scale 2 and offsetX equal to area.x, target x 10 reads image x 5.
    agg::trans_affine targetToImage = imageToTarget;
    targetToImage.invert();
    using Interpolator = agg::span_interpolator_linear<>;
    Interpolator interpolator(targetToImage);
    agg::image_filter_lut filter;
    filter.calculate(agg::image_filter_mitchell(1.0 / 3.0, 1.0 / 3.0), true);
    using Accessor = agg::image_accessor_clip<PixFmt>;
    // Filter taps beyond the image read as transparent, so its borders fade out instead of
    // repeating edge pixels.
    Accessor accessor(sourceFormat, agg::rgba8(0, 0, 0, 0));
    using Span = agg::span_image_filter_rgba<Accessor, Interpolator>;
    Span span(accessor, interpolator, filter);
    agg::span_allocator<agg::rgba8> allocator;
    agg::rasterizer_scanline_aa<> ras;
    agg::scanline_u8 sl;
    // The filled shape is the whole scaled image in buffer coordinates. It may reach past the
    // buffer, where the renderer clips it.
    const double x0 = offsetX - area.x, y0 = offsetY - area.y;
    const double x1 = x0 + image.width * scaleX, y1 = y0 + image.height * scaleY;
    ras.move_to_d(x0, y0);
    ras.line_to_d(x1, y0);
    ras.line_to_d(x1, y1);
    ras.line_to_d(x0, y1);
    agg::render_scanlines_aa(ras, sl, base, allocator, span);
    // The pixel accessor must match the bitmap's format: 32 bits carry an alpha byte, 24 bits do
    // not.
    if (depth == 32)
        return blendInto<wxAlphaPixelData>(target, out, area);
    return blendInto<wxNativePixelData>(target, out, area);
}

// ---- XYPlotPanel ----

XYPlotPanel::XYPlotPanel(wxWindow* parent)
    : Panel(parent, wxBORDER_NONE | wxTAB_TRAVERSAL),
      densityGradient_(preferenceGradient("Preferences/XYPlot", "Predefined/LightHueShift")),
      pointGradient_(preferenceGradient("Preferences/XYPlotPoints", "Predefined/LightHueShift"))
{
    // A change of the data range requests a new plot through this connection, which is why
    // setDataRange posts nothing itself.
    range_.rangeChanged.connect(this, [this](TRange<TimeValue>) { requestThreadDataLater(); });
    canvas_.attach(this, gw::Canvas::painter<&XYPlotPanel::drawContent>(this),
                   gw::Canvas::painter<&XYPlotPanel::drawOverlay>(this));
    // The painters and sendRequest use thread_ without a null check once a context is set, so it
    // has to exist before the first of them runs.
    thread_ = std::make_unique<XYPlotThread>();
    thread_->dataReady.connect(this, [this] { canvas_.invalidate(true); });
    Bind(wxEVT_SIZE, &XYPlotPanel::onSize, this);
    Bind(wxEVT_LEFT_DOWN, &XYPlotPanel::onMouse, this);
    Bind(wxEVT_MOTION, &XYPlotPanel::onMouse, this);
    SetMinSize(wxSize(100, 100));
    yRenderer_.setHorizontal(false);
    gradientDirty_ = true;
    requestThreadDataLater();
}

XYPlotPanel::~XYPlotPanel()
{
    if (thread_)
        thread_->stop();
    if (LogContextImpl* context = context_.get())
        context->removeListener(this);
}

void XYPlotPanel::setLogContext(LogContextImpl* context)
{
    // Leaves the old context before joining the new one, so the panel never listens to two. A null
    // context is allowed and only detaches.
    if (LogContextImpl* old = context_.get())
        old->removeListener(this);
    context_ = context;
    if (context) {
        context->addListener(this);
        // The default channels are taken only as a set: when one of the three is not found, the
        // names of the X and Y axes are cleared instead.
        const ChannelName names[3] = {"Lateral g", "Engine Spd", "LF Wheel Spd"};
        if (context->findChannel(names[0]) && context->findChannel(names[1]) &&
            context->findChannel(names[2])) {
            XYPlotAxisChannel* axes[3] = {&x_, &y_, &value_};
            for (int i = 0; i < 3; ++i) {
                axes[i]->name = names[i];
                axes[i]->autoRange = axes[i]->userRange = channelValueRange(*context, names[i]);
            }
        } else {
            x_.name.clear();
            y_.name.clear();
        }
    }
    range_.setContext(context);
    updateLayout();
    requestThreadDataLater();
}

// Common path of the three channel setters. A new channel resets both the automatic and the user
// range to the channel's range in the context. Without a context only the name is kept: no range,
// no request and no settingsChanged.
void XYPlotPanel::axisChanged(XYPlotAxisChannel& axis, const ChannelName& name)
{
    // Must be compared before the assignment below, which would make the names equal.
    const bool differs = axis.name != name;
    axis.name = name;
    LogContextImpl* context = context_.get();
    if (!context || !differs)
        return;
    axis.autoRange = axis.userRange = channelValueRange(*context, name);
    updateLayout();
    requestThreadDataLater();
    settingsChanged.emit();
}

void XYPlotPanel::setXChannel(const ChannelName& name)
{
    axisChanged(x_, name);
}
void XYPlotPanel::setYChannel(const ChannelName& name)
{
    axisChanged(y_, name);
}
void XYPlotPanel::setValueChannel(const ChannelName& name)
{
    axisChanged(value_, name);
}

void XYPlotPanel::setLogMapOptions(std::shared_ptr<const LogMapBuilderOptions> options)
{
    options_ = std::move(options);
    updateLayout();
    requestThreadDataLater();
    settingsChanged.emit();
}

// Common end of the settings setters. Pass true when the change can affect which gradient is
// active or its colours, so that the next request rebuilds the colour table.
void XYPlotPanel::changed(bool dirty)
{
    if (dirty)
        gradientDirty_ = true;
    requestThreadDataLater();
    settingsChanged.emit();
}

void XYPlotPanel::setSolidColour(bool on)
{
    if (settings_.solidColour == on)
        return;
    // The flag decides whether updateLayout reserves a band for the colour bar, so the layout is
    // redone along with the request.
    settings_.solidColour = on;
    updateLayout();
    changed(true);
}

void XYPlotPanel::setDensityImage(bool on)
{
    // The setting is stored inverted: asking for the density image means densityAsPoints is false.
    if (settings_.densityAsPoints == !on)
        return;
    settings_.densityAsPoints = !on;
    changed(true);
}

void XYPlotPanel::setDensity(bool on)
{
    if (settings_.density == on)
        return;
    settings_.density = on;
    changed(true);
}

void XYPlotPanel::setMarkerFilled(bool on)
{
    if (settings_.markerFilled == on)
        return;
    settings_.markerFilled = on;
    changed(false);
}

void XYPlotPanel::setMarkerKind(int kind)
{
    if (settings_.markerKind == kind)
        return;
    settings_.markerKind = kind;
    changed(false);
}

void XYPlotPanel::setMarkerSize(double size)
{
    // Clamped before the comparison, so a size above the maximum emits nothing when the maximum is
    // already set.
    size = std::clamp(size, 0.0, kXYPlotMaxMarkerSize);
    if (settings_.markerSize == size)
        return;
    settings_.markerSize = size;
    changed(false);
}

void XYPlotPanel::setShowRegression(bool on)
{
    if (settings_.showRegression == on)
        return;
    settings_.showRegression = on;
    changed(false);
}

void XYPlotPanel::setDensityBlur(double cells)
{
    cells = std::min(cells, kXYPlotMaxBlur);
    if (settings_.densityBlur == cells)
        return;
    settings_.densityBlur = cells;
    changed(false);
}

void XYPlotPanel::setPerLayer(bool on)
{
    if (settings_.perLayer == on)
        return;
    settings_.perLayer = on;
    changed(false);
}

// Each setter that changes something emits settingsChanged, but the pending flag merges their
// requests into one.
void XYPlotPanel::showValueScatter()
{
    setSolidColour(false);
    setDensityImage(false);
    setDensity(false);
}

void XYPlotPanel::setDataRange(const DataRangeSettings& settings)
{
    if (range_.setSettings(settings))
        settingsChanged.emit();
}

void XYPlotPanel::setPointGradient(const gw::Gradient& gradient)
{
    pointGradient_ = gradient;
    changed(true);
}

// Points take the point gradient even with density on. The density gradient applies only when
// density is on and is not drawn as points.
const gw::Gradient& XYPlotPanel::activeGradient() const
{
    if (settings_.densityAsPoints)
        return pointGradient_;
    return settings_.density ? densityGradient_ : pointGradient_;
}

namespace {

// A stored number that is not finite keeps the value it replaces.
void storedNumber(korr::Archive& archive, const wchar_t* name, double& value)
{
    // The transfer works on a copy, so the caller's value changes only after the finite test has
    // passed.
    double stored = value;
    if (korr::transferAttribute(archive, name, stored) && std::isfinite(stored))
        value = stored;
}

void storedAxis(korr::Archive& archive, const wchar_t* name, XYPlotAxisChannel& axis)
{
    // Serves saving and loading alike. An absent element leaves the axis as the caller filled it,
    // so loading starts from the current values.
    korr::ArchiveElement element(name, archive);
    if (!element)
        return;
    korr::transferAttribute(archive, L"name", axis.name);
    korr::transferAttribute(archive, L"user_range", axis.useUserRange);
    storedNumber(archive, L"user_min", axis.userRange.min);
    storedNumber(archive, L"user_max", axis.userRange.max);
}

} // namespace

void XYPlotPanel::serialize(korr::Archive& archive)
{
    if (!archive.loading()) {
        // Saving transfers copies because the helpers take references they could write to. The
        // attribute names here have to stay equal to those in the loading branch.
        XYPlotAxisChannel x = x_, y = y_, value = value_;
        storedAxis(archive, L"x_axis", x);
        storedAxis(archive, L"y_axis", y);
        storedAxis(archive, L"value_axis", value);
        XYPlotSettings s = settings_;
        korr::transferAttribute(archive, L"marker_kind", s.markerKind);
        storedNumber(archive, L"marker_size", s.markerSize);
        korr::transferAttribute(archive, L"marker_filled", s.markerFilled);
        korr::transferAttribute(archive, L"solid_colour", s.solidColour);
        korr::transferAttribute(archive, L"density", s.density);
        korr::transferAttribute(archive, L"density_as_points", s.densityAsPoints);
        storedNumber(archive, L"density_blur", s.densityBlur);
        korr::transferAttribute(archive, L"show_regression", s.showRegression);
        korr::transferAttribute(archive, L"per_layer", s.perLayer);
        DataRangeSettings range = range_.settings();
        korr::ArchiveElement element(L"data_range", archive);
        if (element) {
            korr::transferAttribute(archive, L"mode", range.mode);
            serializeTimeAttribute(archive, L"start", range.fixedRange.start);
            serializeTimeAttribute(archive, L"end", range.fixedRange.end);
            korr::transferAttribute(archive, L"layer_index", range.layerIndex);
            korr::transferAttribute(archive, L"lap", range.lap);
            korr::transferAttribute(archive, L"end_lap", range.endLap);
            korr::transferAttribute(archive, L"layer_name", range.layerName);
        }
        return;
    }

    // Loading: the channels first (a new channel takes the context's range
    // as its user range), then the stored user ranges over them.
    const auto loadAxis = [&](const wchar_t* name, XYPlotAxisChannel& axis,
                              void (XYPlotPanel::*set)(const ChannelName&)) {
        // The setter can overwrite userRange with the context's range, so the stored range is held
        // in a copy and written back last. If the context gives -1.5 to 1.5 and the archive 0 to
        // 2, the axis ends with 0 to 2.
        XYPlotAxisChannel stored = axis;
        storedAxis(archive, name, stored);
        (this->*set)(stored.name);
        axis.useUserRange = stored.useUserRange;
        axis.userRange = stored.userRange;
    };
    loadAxis(L"x_axis", x_, &XYPlotPanel::setXChannel);
    loadAxis(L"y_axis", y_, &XYPlotPanel::setYChannel);
    loadAxis(L"value_axis", value_, &XYPlotPanel::setValueChannel);
    // Loaded into a copy and applied through the setters. Loading straight into settings_ would
    // make each setter see no change and skip the layout, the colour table and the signal.
    XYPlotSettings s = settings_;
    korr::transferAttribute(archive, L"marker_kind", s.markerKind);
    storedNumber(archive, L"marker_size", s.markerSize);
    korr::transferAttribute(archive, L"marker_filled", s.markerFilled);
    korr::transferAttribute(archive, L"solid_colour", s.solidColour);
    korr::transferAttribute(archive, L"density", s.density);
    korr::transferAttribute(archive, L"density_as_points", s.densityAsPoints);
    storedNumber(archive, L"density_blur", s.densityBlur);
    korr::transferAttribute(archive, L"show_regression", s.showRegression);
    korr::transferAttribute(archive, L"per_layer", s.perLayer);
    setMarkerKind(s.markerKind);
    setMarkerSize(std::clamp(s.markerSize, 0.0, kXYPlotMaxMarkerSize));
    setMarkerFilled(s.markerFilled);
    setSolidColour(s.solidColour);
    setDensity(s.density);
    // The setter takes the opposite sense of the stored flag, hence the negation.
    setDensityImage(!s.densityAsPoints);
    setDensityBlur(std::clamp(s.densityBlur, 0.0, kXYPlotMaxBlur));
    setShowRegression(s.showRegression);
    setPerLayer(s.perLayer);
    DataRangeSettings range = range_.settings();
    {
        korr::ArchiveElement element(L"data_range", archive);
        if (element) {
            korr::transferAttribute(archive, L"mode", range.mode);
            TimeValue start = range.fixedRange.start, end = range.fixedRange.end;
            serializeTimeAttribute(archive, L"start", start);
            serializeTimeAttribute(archive, L"end", end);
            range.fixedRange = TRange<TimeValue>(start, end);
            korr::transferAttribute(archive, L"layer_index", range.layerIndex);
            korr::transferAttribute(archive, L"lap", range.lap);
            korr::transferAttribute(archive, L"end_lap", range.endLap);
            korr::transferAttribute(archive, L"layer_name", range.layerName);
        }
    }
    setDataRange(range);
    // The stored user ranges were assigned after the channel setters had laid out the plot, so the
    // axis renderers and label widths have to be brought up to date once more.
    updateLayout();
    requestThreadDataLater();
}

// Posts sendRequest to the message queue instead of calling it, so a run of changes in one handler
// costs one request that sees the final state.
void XYPlotPanel::requestThreadDataLater()
{
    if (requestPending_)
        return;
    requestPending_ = true;
    // The message can outlive the panel; the guarded pointer then yields null and nothing happens.
    korr::GuardedPtr<XYPlotPanel> self(this);
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
        if (XYPlotPanel* panel = self.get())
            panel->sendRequest();
    }));
}

void XYPlotPanel::sendRequest()
{
    // Cleared before the early return. If it stayed set while the panel is hidden, no later
    // request could be posted.
    requestPending_ = false;
    LogContextImpl* context = context_.get();
    // A request made while hidden is dropped, not kept; Show posts a fresh one when the panel
    // appears.
    if (!IsShownOnScreen() || !context)
        return;
    x_.updateRange(*context);
    y_.updateRange(*context);
    value_.updateRange(*context);
    // The setters of channels and map options write to members of the panel, so settings_ matches
    // them only from here on. It then stands for the last request sent, which clickAt relies on
    // for the alignment.
    settings_.xAxis = x_;
    settings_.yAxis = y_;
    settings_.valueAxis = value_;
    settings_.logMapOptions = options_;
    settings_.width = plotRect_.width;
    settings_.height = plotRect_.height;
    settings_.solidColourValue = packed(schemeColour("GraphXYSolid"));
    settings_.regressionColour = packed(schemeColour("GraphXYRegressionLine"));
    settings_.range = range_.range();
    Layer* first = context->currentLayer();
    settings_.alignment = first ? first->alignment() : LayerAlignment{};
    // The flag is cleared only once a request really goes out, so a gradient change made while
    // hidden is still picked up later.
    if (gradientDirty_) {
        const gw::AggColourTable table = gw::gradientColourTable(activeGradient());
        for (std::size_t i = 0; i < table.size(); ++i)
            settings_.colourTable[i] = packColour(table[i].r, table[i].g, table[i].b, table[i].a);
        gradientDirty_ = false;
    }
    ++requestsSent_;
    thread_->requestPlot(settings_, *context);
}

// Computes the rectangles from the client size, the font and the Y labels; returns whether the
// plot rectangle changed. The renderers' ranges are set first because the label width measured
// further down depends on them.
bool XYPlotPanel::updateLayout()
{
    if (LogContextImpl* context = context_.get()) {
        x_.updateRange(*context);
        y_.updateRange(*context);
        value_.updateRange(*context);
    }
    xRenderer_.setRange({x_.range().min, x_.range().max});
    yRenderer_.setRange({y_.range().min, y_.range().max});
    const int p = gw::dpiPercent(this);
    const wxRect before = plotRect_;
    const int margin = p * 8 / 100;
    innerRect_ = wxRect(GetClientSize()).Deflate(margin);
    plotRect_ = innerRect_;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const int textHeight = dc.GetTextExtent("yY").y;
    // With p = 100 and text 15 high the band is 2 * (6 + 15) = 42 pixels. It is taken once at the
    // bottom for the X axis, and once more at the top when there is a colour bar.
    titleBand_ = 2 * (p * 6 / 100 + textHeight);
    if (!settings_.solidColour) {
        plotRect_.y += titleBand_;
        plotRect_.height -= titleBand_;
    }
    plotRect_.height -= titleBand_;
    // Measured after the bands are taken off, since the renderer is given the rectangle it will
    // label. Labels 30 wide and text 15 high then shift the plot by 30 + 4 + 15 = 49 pixels.
    const int labels = yRenderer_.extent(dc, plotRect_).width;
    const int shift = labels + 2 * (p * 2 / 100) + textHeight;
    plotRect_.x += shift;
    plotRect_.width -= shift;
    // In a small window the subtractions go below zero: an inner width of 24 less a shift of 49 is
    // -25, which becomes 0 and makes the rectangle empty.
    plotRect_.width = std::max(plotRect_.width, 0);
    plotRect_.height = std::max(plotRect_.height, 0);
    return plotRect_ != before;
}

korr::String XYPlotPanel::titleOf(const XYPlotAxisChannel& axis) const
{
    return axis.name;
}

void XYPlotPanel::drawContent(wxBitmap& bitmap)
{
    {
        // This block ends the DC before the image is blended, because the bitmap's raw pixels must
        // not be accessed while it is selected into a DC. Without a context only the background is
        // painted.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(graphColour("GraphMarginBackground")));
        dc.Clear();
        if (!context_.get())
            return;
        dc.SetFont(GetFont());
        dc.SetTextForeground(graphColour("GraphText"));
        drawAxes(dc);
        drawColourBar(dc);
        drawAxisTitles(dc);
    }
    // With the sizes equal both scales come to 1. For a plot of no size they would be 0 / 0, and
    // drawXYPlotImage refuses that NaN.
    XYPlotImage image;
    // An image of another size (the plot was laid out again since) waits
    // for the new one.
    if (thread_->image(image) && image.width == plotRect_.width &&
        image.height == plotRect_.height && x_.range().min < x_.range().max &&
        y_.range().min < y_.range().max)
        drawXYPlotImage(bitmap, image, double(plotRect_.width) / image.width,
                        double(plotRect_.height) / image.height, plotRect_.x, plotRect_.y,
                        plotRect_);
    // The frame is drawn after the image and one pixel outside the plot, so neither covers the
    // other.
    wxMemoryDC dc(bitmap);
    dc.SetPen(wxPen(graphColour("GraphAxis"), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(wxRect(plotRect_).Inflate(1));
}

void XYPlotPanel::drawAxes(wxDC& dc)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(graphColour("GraphBackground")));
    dc.DrawRectangle(plotRect_);
    // Set again here because sendRequest may have updated the axis ranges since the last layout.
    xRenderer_.setRange({x_.range().min, x_.range().max});
    yRenderer_.setRange({y_.range().min, y_.range().max});
    for (gw::AxisRenderer* r : {&xRenderer_, &yRenderer_}) {
        r->setMinorGridColour(gw::SmartColour(graphColour("GraphMinorGrid")));
        r->setMajorGridColour(gw::SmartColour(graphColour("GraphMajorGrid")));
        r->setTickColour(gw::SmartColour(graphColour("GraphAxis")));
        r->draw(dc, plotRect_);
    }
}

void XYPlotPanel::drawColourBar(wxDC& dc)
{
    if (settings_.solidColour)
        return;
    const korr::String title =
        settings_.density ? korr::String(korr::translate("Density")) : titleOf(value_);
    const wxString text = wxString::FromUTF8(title.toUtf8().c_str());
    const wxSize extent = dc.GetTextExtent(text);
    const int c = 3 * gw::defaultBorder() / 2;
    // The title stands left and the bar fills the rest. With c = 7, an inner width of 300 and a
    // title 60 wide, the bar starts at 74 and is 219 wide, leaving 7 pixels free at the right.
    wxRect bar(innerRect_.x + c + extent.x, innerRect_.y, innerRect_.width - c - extent.x,
               extent.y);
    bar.x += c;
    bar.width -= 2 * c;
    if (bar.width > 2) {
        gw::drawGradientSwatch(activeGradient(), graphColour("GraphAxis"), dc, bar);
        // Density has no channel range, so its scale runs from 0 to 100.
        if (settings_.density)
            valueRenderer_.setRange({0.0, 100.0});
        else
            valueRenderer_.setRange({value_.range().min, value_.range().max});
        valueRenderer_.style.showGrid = false;
        valueRenderer_.setTickColour(gw::SmartColour(graphColour("GraphAxis")));
        valueRenderer_.draw(dc, wxRect(bar.x + 1, bar.y, bar.width - 2, bar.height));
    }
    dc.DrawText(text, innerRect_.x, innerRect_.y + c - c);
}

void XYPlotPanel::drawAxisTitles(wxDC& dc)
{
    const int p = gw::dpiPercent(this);
    const wxSize client = GetClientSize();
    const wxString xt = wxString::FromUTF8(titleOf(x_).toUtf8().c_str());
    const wxString yt = wxString::FromUTF8(titleOf(y_).toUtf8().c_str());
    const wxSize xs = dc.GetTextExtent(xt);
    // This is the top edge of the text, as DrawText expects, not a typographic baseline. A client
    // height of 400 with p = 100 and text 15 high gives 400 - 7 - 15 = 378.
    const int baseline = client.y - (p * 6 / 100 + 1) - xs.y;
    dc.DrawText(xt, plotRect_.x + (plotRect_.width - xs.x) / 2, baseline);
    const wxSize ys = dc.GetTextExtent(yt);
    // Text rotated by 90 degrees runs upwards from its start point, so it starts half its length
    // below the middle. For a plot at 50 with height 200 and a title 60 long it runs from 180 up
    // to 120, centred on 150.
    dc.DrawRotatedText(yt, p * 2 / 100, plotRect_.y + (plotRect_.height + ys.x) / 2, 90);
    if (settings_.showRegression) {
        const korr::String slope =
            korr::String(korr::translate("Slope: %0")).arg(slopeText(thread_->slope()));
        dc.DrawText(wxString::FromUTF8(slope.toUtf8().c_str()), p * 2 / 100, baseline);
    }
}

void XYPlotPanel::drawOverlay(wxBitmap& bitmap)
{
    LogContextImpl* context = context_.get();
    if (!context || plotRect_.IsEmpty())
        return;
    // The channels' values in the cursor data; a channel no producer asked
    // the cursor data for is read at the cursor time from the primary layer
    // (it would otherwise put the crosshair at zero).
    const LayerCursorData& cursor = context->cursorData();
    Layer* layer = context->currentLayer();
    const auto valueOf = [&](const ChannelName& channel) {
        for (const auto& [name, sample] : cursor.values)
            if (name == channel)
                return sample.value.toDouble();
        LogDataSourcePtr source = layer && layer->isLoaded() ? layer->dataSource() : nullptr;
        LogChannelPtr found = source && !channel.empty() ? source->channelByName(channel) : nullptr;
        if (!found)
            return 0.0;
        SampleCursor reader(found, 2);
        const LayerAlignment a = layer->alignment();
        const TimeValue at = context->logFileModel().impl().cursor().time;
        // The cursor time counts from the layer's alignment, so lap start and offset are added to
        // get the time in the log: 5 with lap start 60 and offset 2 reads at 67. clickAt does the
        // reverse.
        return reader.valueAt(at + a.lapStart + a.timeOffset).toDouble();
    };
    const double x = valueOf(x_.name);
    const double y = valueOf(y_.name);
    const XYPlotRange xr = x_.range(), yr = y_.range();
    // The added 0.5 makes the later cast to int round. In a plot 201 wide with range -2 to 2, the
    // value 1 gives 200 * 3 / 4 + 0.5 = 150.5, so pixel 150. Y is flipped because pixels count
    // downwards.
    const double fx = (plotRect_.width - 1) * (x - xr.min) / (xr.max - xr.min) + 0.5;
    const double fy = (plotRect_.height - 1) * (1 - (y - yr.min) / (yr.max - yr.min)) + 0.5;
    // An axis whose minimum equals its maximum divides by zero and ends here as infinity or NaN.
    // The size limit keeps the casts below within the range of int.
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > 1e6 || std::fabs(fy) > 1e6)
        return;
    const int px = plotRect_.x + int(fx);
    const int py = plotRect_.y + int(fy);
    // Half-width of the gap left open around the point, so the crosshair does not cover the
    // marker: size 5 gives 3. An arm with no length left is not drawn.
    const int g = int(settings_.markerSize * 0.5 + 1);
    wxMemoryDC dc(bitmap);
    dc.SetPen(wxPen(graphColour("GraphCursor")));
    const int left = plotRect_.x, right = plotRect_.GetRight();
    const int top = plotRect_.y, bottom = plotRect_.GetBottom();
    if (px - g > left)
        dc.DrawLine(left, py, px - g, py);
    if (right > px + g)
        dc.DrawLine(px + g, py, right, py);
    if (py - g > top)
        dc.DrawLine(px, top, px, py - g);
    if (bottom > py + g)
        dc.DrawLine(px, py + g, px, bottom);
}

void XYPlotPanel::onSize(wxSizeEvent& event)
{
    // The repaint below shows the new axes at once; the old image no longer fits and stays away
    // until the thread delivers one of the new size.
    event.Skip();
    updateLayout();
    requestThreadDataLater();
    canvas_.invalidate(true);
}

void XYPlotPanel::onMouse(wxMouseEvent& event)
{
    // A press is passed on so that wx can do its default handling. Motion with the left button
    // held counts like a press, so dragging moves the cursor along.
    if (event.LeftDown())
        event.Skip();
    if (thread_ && context_.get() && event.LeftIsDown())
        clickAt(event.GetPosition());
}

void XYPlotPanel::clickAt(const wxPoint& point)
{
    LogContextImpl* context = context_.get();
    if (!context || !thread_)
        return;
    // The thread expects pixels relative to the plot's corner. It answers -1 when no time belongs
    // to the point, and the cursor then stays where it is.
    const TimeValue t = thread_->timeAt(point.x - plotRect_.x, point.y - plotRect_.y);
    if (t == -1)
        return;
    // Uses the alignment sent with the last request, not the layer's present one. A log time of 67
    // with lap start 60 and offset 2 sets the cursor to 5.
    const LayerAlignment& a = settings_.alignment;
    context->logFileModel().impl().setCursor(XPosition::fromTime(t - a.lapStart - a.timeOffset));
}

void XYPlotPanel::handleEvent(const events::LimitsChanged&)
{
    // The channels' ranges arrive after the log loaded.
    requestThreadDataLater();
}

void XYPlotPanel::handleEvent(const events::LogClosed&)
{
    if (thread_)
        thread_->stop();
}

void XYPlotPanel::handleEvent(const events::CursorData& event)
{
    // Cursor events of other layers are ignored; the current layer is also the one drawOverlay
    // reads when the cursor data lacks a channel.
    LogContextImpl* context = context_.get();
    if (context && event.layer.get() == context->currentLayer())
        canvas_.invalidateTop(true);
}

bool XYPlotPanel::Show(bool show)
{
    const bool changedState = Panel::Show(show);
    // Needed because sendRequest drops requests while the panel is not on screen.
    if (changedState && show)
        requestThreadDataLater();
    return changedState;
}

// ---- XYPlotView ----

XYPlotView::XYPlotView(wxWindow* parent) : AppViewPanel(parent, "XYPlotPanel")
{
    // The parent window owns the plot and deletes it, so plot_ is a plain pointer.
    plot_ = new XYPlotPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(plot_, 1, wxEXPAND);
    SetSizer(sizer);
    plot_->setLogContext(LogViewContextHook::get());
}

void XYPlotView::serialize(korr::Archive& archive)
{
    txcore::AppView::serialize(archive);
    // The base class stores its part first. An archive without this element leaves the plot's
    // settings unchanged.
    korr::ArchiveElement element(L"xy_plot", archive);
    if (element)
        plot_->serialize(archive);
}

} // namespace lumo
