/*
 * Places a small coloured marker on a strip by combining three sources at paint time: the raw
 * value held by the watch, the lookup that turns it into a breakpoint index and distance, and the
 * host's cell geometry. Value callbacks only set changed_; onTick() turns that into a repaint
 * request and draw() clears it. Every binding goes through setHost(), which rebindLiveData() also
 * uses, and the watch is started only while the window is shown.
 */
#include "app/grids/AxisGauge.h"

#include "app/calmodel/AxisLookup.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "ecu/values/Var.h"
#include "gui/widgets/AnimTimer.h"

#include <algorithm>
#include <cmath>
#include <wx/dcbuffer.h>

namespace korr {

namespace gw = gui::wx;

namespace {

// The breakpoints along the host's axis.
int lookupCount(const IAxisGaugeHost& host)
{
    IMetaObjectModel* model = host.gaugeModel();
    AxisLookup* lookup = host.gaugeLookup();
    if (!model || !lookup)
        return 0;
    // Index 1 is the axis that runs down the rows; other indexes count columns.
    return lookup->axisIndex() == 1 ? model->rowCount() : model->columnCount();
}

} // namespace

ColourRgba axisGaugeMarkerColour(double distance)
{
    // A NaN would pass through the clamp and make the int conversion undefined, so a non-finite
    // distance counts as half-way and gives red.
    if (!std::isfinite(distance))
        distance = 0.5;
    // Distance 0.375 gives 0.25 x 120 = 30 degrees, so sector 0 with f = 0.5 and the colour (255,
    // 127, 0).
    const double h = std::clamp(1.0 - 2.0 * std::fabs(distance), 0.0, 1.0) * 120.0;
    // HSV with s = v = 1.
    const int sector = int(std::floor(h / 60.0));
    const double f = h / 60.0 - sector;
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0:
        r = 1, g = f, b = 0;
        break;
    case 1:
        r = 1 - f, g = 1, b = 0;
        break;
    default:
        r = 0, g = 1, b = 0;
        break;
    }
    return {std::uint8_t(int(r * 255)), std::uint8_t(int(g * 255)), std::uint8_t(int(b * 255)),
            255};
}

int axisGaugeMarkerStart(double distance, int cellStart, int cellLength, bool reversed)
{
    // The breakpoint sits in the middle of its cell. With distance 0.25, start 40 and length 20, p
    // is 0.75 and the marker starts at 55 - 2 = 53; reversed, p is 0.25 and it starts at 43. The 2
    // centres the 5 pixels.
    double p = distance + 0.5;
    if (reversed)
        p = 1.0 - p;
    return int(cellLength * p + cellStart) - 2;
}

ColourRgba mixTowardsWhite(const ColourRgba& c, double p)
{
    const auto mix = [p](std::uint8_t v) { return std::uint8_t(v + (255 - v) * p); };
    return {mix(c.red), mix(c.green), mix(c.blue), 255};
}

AxisGauge::AxisGauge(wxWindow* parent, IAxisGaugeHost* host)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel")
{
    // wxAutoBufferedPaintDC in onPaint() needs this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    watch_.setCallback([this] { changed_ = true; });
    Bind(wxEVT_PAINT, &AxisGauge::onPaint, this);
    if (gw::AnimTimer* timer = gw::AnimTimer::shared())
        timerConnection_ = timer->connect([this] { onTick(); });
    setHost(host);
}

AxisGauge::~AxisGauge()
{
    // Both callbacks capture this, so they are cut off before the members go.
    timerConnection_.disconnect();
    watch_.stop();
}

void AxisGauge::setHost(IAxisGaugeHost* host)
{
    watch_.stop();
    host_ = host;
    changed_ = true;
    IMetaObjectModel* model = host ? host->gaugeModel() : nullptr;
    AxisLookup* lookup = host ? host->gaugeLookup() : nullptr;
    watch_.setEcu(model ? model->getEcu() : nullptr);
    watch_.setObject(lookup ? lookup->inputChannel() : nullptr);
    const bool vertical = host && host->gaugeVertical();
    // Equal minimum and maximum breadth stop a sizer from stretching the strip; -1 leaves its
    // length free.
    const wxSize size = vertical ? wxSize(kBreadth, -1) : wxSize(-1, kBreadth);
    SetMinSize(size);
    SetMaxSize(size);
    SetSize(vertical ? wxSize(kBreadth, GetSize().y) : wxSize(GetSize().x, kBreadth));
    if (IsShown())
        watch_.start();
}

void AxisGauge::rebindLiveData()
{
    watch_.stop();
    watch_.setObject(nullptr);
    // The axis may be fed by another channel now.
    if (AxisLookup* lookup = host_ ? host_->gaugeLookup() : nullptr)
        lookup->refreshAxis();
    setHost(host_);
}

void AxisGauge::setColour(const ColourRgba& colour)
{
    colour_ = colour;
    SetBackgroundColour(wxColour(colour.red, colour.green, colour.blue));
    changed_ = true;
    Refresh(false);
}

bool AxisGauge::Show(bool show)
{
    if (show)
        watch_.start();
    else
        watch_.stop();
    return wxWindow::Show(show);
}

void AxisGauge::onTick()
{
    watch_.tick();
    // While hidden, changed_ stays set, so the first tick after showing repaints.
    if (changed_ && IsShown())
        Refresh(false);
}

wxRect AxisGauge::trackRect() const
{
    wxRect r(wxPoint(0, 0), GetClientSize());
    if (!host_)
        return r;
    const int length = std::max(host_->gaugeTrackLength(), 0);
    if (host_->gaugeVertical())
        r.height = std::min(r.height, length);
    else
        r.width = std::min(r.width, length);
    return r;
}

std::optional<AxisGauge::Marker> AxisGauge::marker() const
{
    if (!host_)
        return std::nullopt;
    IMetaObjectModel* model = host_->gaugeModel();
    AxisLookup* lookup = host_->gaugeLookup();
    const auto value = watch_.value();
    if (!model || !model->getEcu() || !lookup || !watch_.object() || !value)
        return std::nullopt;
    int index = -1;
    double distance = 0.0;
    if (!lookup->positionFromRaw(vellora::Var::ofDouble(*value), &index, &distance) || index < 0)
        return std::nullopt;
    // Beyond the outer breakpoints the marker stops a quarter cell out.
    const int last = std::max(model->getDimensionCount() > 0 ? lookupCount(*host_) : 0, 1) - 1;
    // With 8 breakpoints, index 7 and distance 0.4 become 0.25, so a value outside the axis is
    // never redder than yellow. With one breakpoint, index 0 is both ends and both sides are
    // limited.
    if ((index == 0 && distance < 0) || (index == last && distance > 0))
        distance = std::clamp(distance, -0.25, 0.25);
    const auto [start, length] = host_->gaugeCell(index);
    const int at = axisGaugeMarkerStart(distance, start, length, host_->gaugeReversed());
    Marker m;
    m.distance = distance;
    m.colour = axisGaugeMarkerColour(distance);
    m.rect = host_->gaugeVertical() ? wxRect(0, at, kBreadth, kBreadth)
                                    : wxRect(at, 0, kBreadth, kBreadth);
    // A cell scrolled out of view leaves an empty rectangle here, not an absent marker.
    m.rect.Intersect(wxRect(wxPoint(0, 0), GetClientSize()));
    return m;
}

void AxisGauge::draw(wxDC& dc)
{
    ++paints_;
    changed_ = false;
    const wxColour base(colour_.red, colour_.green, colour_.blue);
    dc.SetBackground(wxBrush(base));
    dc.Clear();
    const bool vertical = host_ && host_->gaugeVertical();
    // Paints a bevel up to 2 pixels thick along the strip's left or top edge, fading from half
    // white to a tenth white.
    const auto edge = [&](const wxRect& r, const ColourRgba& c) {
        const ColourRgba from = mixTowardsWhite(c, 0.5);
        const ColourRgba to = mixTowardsWhite(c, 0.1);
        wxRect strip = r;
        if (vertical)
            strip.width = std::min(strip.width, 2);
        else
            strip.height = std::min(strip.height, 2);
        dc.GradientFillLinear(strip, wxColour(from.red, from.green, from.blue),
                              wxColour(to.red, to.green, to.blue), vertical ? wxRIGHT : wxDOWN);
    };
    edge(trackRect(), colour_);
    if (const auto m = marker()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(m->colour.red, m->colour.green, m->colour.blue)));
        dc.DrawRectangle(m->rect);
        edge(m->rect, m->colour);
    }
}

void AxisGauge::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    draw(dc);
}

} // namespace korr
