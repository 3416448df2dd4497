#pragma once
// txcore::EHLHistogramView: a panel that draws one recorded histogram of an
// engine history log as a bar chart: cumulative time in seconds up, the bin
// ranges along. The chart is drawn into a memory bitmap and blitted.
//
// The scale and the plot area are pure functions (ehlHistogramScale,
// ehlHistogramPlotArea) of the histogram and the client size: the vertical
// range is the smallest and largest bin widened by a tenth of their span
// (the smallest + 1000 ms as the top when all bins are equal), in whole
// seconds; the horizontal range is the recorded start to start + n x width.
// Main thread only.
#include "app/installation/EngineHistoryLogRecords.h"
#include "core/foundation/base/String.h"

#include <vector>
#include <wx/bitmap.h>
#include <wx/panel.h>

namespace txcore {

struct EHLHistogramScale
{
    // Whole seconds.
    double lower = 0.0;
    double upper = 0.0;
    // Each bar's height as a fraction of the plot height.
    std::vector<double> heights;
    // The horizontal range, ordered.
    double from = 0.0;
    double to = 0.0;
    // n - 1 labels of the edges between bins, "< " before the first and
    // " >" after the last.
    std::vector<korr::String> ticks;
};

EHLHistogramScale ehlHistogramScale(const EHLHistogram& histogram);

// The plot area inside a client area: 5 % of the height as margin, and on
// the left the width of "999999" plus three margins.
wxRect ehlHistogramPlotArea(const wxSize& client, int labelWidth);

// The x of edge i of n bars across the plot (0 and n: its ends).
int ehlBarEdge(const wxRect& plot, int i, int n);

// The extent of one tick label: its whole width and, inside it, where its
// number starts and how wide the number is ("< " and " >" left out).
struct EHLTickExtent
{
    int width = 0;
    int valueLeft = 0;
    int valueWidth = 0;
};

// A tick label left out.
inline constexpr int kNoTickLabel = -1000000;

// The left end of each of the n - 1 tick labels below a plot of n bars, or
// kNoTickLabel. Tick i (from 1) stands at the edge between bars i - 1 and
// i with its number centred on the edge, so the "< " of the first reaches
// into the first bar and the " >" of the last into the last bar. The first
// and the last are kept inside the client (from the plot's left end) and
// always drawn unless they meet; one between is drawn when it keeps 4 pixels
// from its drawn neighbours.
std::vector<int> ehlTickLabelLefts(const wxRect& plot, int clientWidth,
                                   const std::vector<EHLTickExtent>& ticks);

class EHLHistogramView : public wxPanel
{
public:
    explicit EHLHistogramView(wxWindow* parent);

    // Keeps a copy and redraws.
    void setHistogram(const EHLHistogram& histogram);
    const EHLHistogram& histogram() const { return histogram_; }
    const EHLHistogramScale& scale() const { return scale_; }

    void setAxisTitle(const korr::String& title);
    const korr::String& axisTitle() const { return axisTitle_; }
    const korr::String& valueTitle() const { return valueTitle_; }

    // Draws the chart into a bitmap of the client size.
    wxBitmap render() const;

private:
    void onPaint(wxPaintEvent& event);

    EHLHistogram histogram_;
    EHLHistogramScale scale_;
    korr::String axisTitle_;
    korr::String valueTitle_;
};

} // namespace txcore
