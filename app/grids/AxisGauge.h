#pragma once
// AxisGauge: the 5-pixel strip at the inner edge of an axis header, next to
// the value cells, that shows where the ECU's live input value of that axis
// lies between the breakpoints: a 5 x 5 marker at the value's place along
// the breakpoint cells, green on a breakpoint through yellow to red
// half-way between two. It watches the axis's input channel itself while it
// is shown (hidden: no subscription), and repaints once per animation tick
// in which a new value came. Off line, or without an input channel, it
// shows only its colour and the track, which ends with the last visible
// breakpoint cell.
//
// The header it belongs to answers through IAxisGaugeHost (the axis grid's
// cells, scroll and orientation); the marker's place and colour are pure
// functions. Main thread only.
#include "app/live_data/ticks/ParameterHandler.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/ColourText.h"

#include <optional>
#include <wx/window.h>

namespace korr {

class AxisLookup;
class IMetaObjectModel;

class IAxisGaugeHost
{
public:
    virtual ~IAxisGaugeHost() = default;
    // The Y header (a vertical strip) rather than the X one.
    virtual bool gaugeVertical() const = 0;
    virtual IMetaObjectModel* gaugeModel() const = 0;
    virtual AxisLookup* gaugeLookup() const = 0;
    // The breakpoint cells' length on screen: their total less the scroll.
    virtual int gaugeTrackLength() const = 0;
    // Breakpoint i's cell along the strip: its start and length in pixels.
    virtual std::pair<int, int> gaugeCell(int breakpoint) const = 0;
    // The first breakpoint is shown elsewhere than in the first cell.
    virtual bool gaugeReversed() const = 0;
};

// Green (0, 255, 0) on a breakpoint, yellow a quarter away, red half-way:
// hue (1 - 2 |distance|) x 120 degrees, full saturation and value.
ColourRgba axisGaugeMarkerColour(double distance);
// The marker's start along the strip (its 5 pixels begin there).
int axisGaugeMarkerStart(double distance, int cellStart, int cellLength, bool reversed);
// c + (255 - c) x p on each channel, opaque.
ColourRgba mixTowardsWhite(const ColourRgba& c, double p);

class AxisGauge : public wxWindow, public GuardedObject
{
public:
    static constexpr int kBreadth = 5;

    AxisGauge(wxWindow* parent, IAxisGaugeHost* host);
    ~AxisGauge() override;

    // Rebinds to the host's axis: the watch of its input channel, the size.
    void setHost(IAxisGaugeHost* host);
    // The live data changed hands: the watch is dropped, its last value
    // forgotten, the host's lookup resolves its input channel again and
    // that channel is watched (while shown).
    void rebindLiveData();
    void setColour(const ColourRgba& colour);
    const ColourRgba& colour() const { return colour_; }
    txcore::ParameterHandler& watch() { return watch_; }

    // The marker now (none off line or without a channel): its rectangle in
    // the client area and its colour.
    struct Marker
    {
        wxRect rect;
        ColourRgba colour;
        double distance = 0.0;
    };
    std::optional<Marker> marker() const;
    wxRect trackRect() const;
    void draw(wxDC& dc);
    int paints() const { return paints_; }
    bool changed() const { return changed_; }
    // What the animation tick does.
    void onTick();

    bool Show(bool show = true) override;

private:
    void onPaint(wxPaintEvent& event);

    IAxisGaugeHost* host_ = nullptr;
    txcore::ParameterHandler watch_;
    ColourRgba colour_{0, 0, 0, 255};
    bool changed_ = true;
    int paints_ = 0;
    SignalConnectionTemporary timerConnection_;
};

} // namespace korr
