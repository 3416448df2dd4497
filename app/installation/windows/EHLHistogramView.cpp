/*
 * Turns a recorded histogram into a bar chart in two stages. setHistogram works out the scale
 * once, with axis limits, bar heights and tick texts, and keeps it beside the histogram; painting
 * then only reads that scale and fits it to the current client size. Bars and tick labels both
 * take their positions from ehlBarEdge, so a number stands on the edge that is drawn. Each paint
 * event renders a fresh bitmap and copies it to the window.
 */
#include "app/installation/windows/EHLHistogramView.h"

#include "core/foundation/base/NumberText.h"
#include "gui/graphics/SystemColours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

namespace txcore {

namespace {

// Rounds before printing so that ties go away from zero: 0.125 becomes 12.5, then 13, and prints
// as 0.13, where printing the raw value may give 0.12.
korr::String edgeText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", std::round(value * 100.0) / 100.0);
    std::string text(buffer);
    korr::trimFixedDecimals(text);
    return korr::String(text);
}

// The colour `mix` of the way from `base` to `over`.
wxColour blend(const wxColour& base, const wxColour& over, double mix)
{
    // The difference is computed as int, so a darker target gives a negative step: from 200
    // towards 100 at 0.4 the result is 160. The mix must lie between 0 and 1 to keep the result
    // within a byte.
    const auto channel = [mix](unsigned char a, unsigned char b) {
        return (unsigned char)std::lround(a + (b - a) * mix);
    };
    return wxColour(channel(base.Red(), over.Red()), channel(base.Green(), over.Green()),
                    channel(base.Blue(), over.Blue()));
}

} // namespace

EHLHistogramScale ehlHistogramScale(const EHLHistogram& histogram)
{
    EHLHistogramScale scale;
    const std::vector<std::uint32_t>& bins = histogram.bins;
    const double start = histogram.start.scaledNumber();
    const double width = histogram.width.scaledNumber();
    const int n = int(bins.size());
    // A negative width puts the far end below the start, so the ends are ordered here; the ticks
    // still follow the bin order.
    scale.from = std::min(start, start + n * width);
    scale.to = std::max(start, start + n * width);
    // Only inner edges get a label. Four bins from 0 with width 500 are marked at 500, 1000 and
    // 1500. Two bins have a single label that carries both "< " and " >"; one bin or none has no
    // label.
    for (int i = 1; i < n; ++i) {
        korr::String text = edgeText(start + i * width);
        if (i == 1)
            text = korr::String("< ") + text;
        if (i == n - 1)
            text += korr::String(" >");
        scale.ticks.push_back(text);
    }
    // The minimum and maximum below are dereferenced, which needs at least one bin. An empty
    // histogram keeps both limits at 0 and has no heights.
    if (bins.empty())
        return scale;
    // Signed 64-bit values keep the sums and differences below from wrapping, as they could in the
    // bins' own 32-bit type.
    const std::int64_t smallest = *std::min_element(bins.begin(), bins.end());
    std::int64_t top = *std::max_element(bins.begin(), bins.end());
    if (top == smallest)
        top = smallest + 1000;
    // Bins of 5000 and 25000 ms give a margin of 2000, so the axis runs from 3 to 27 s and the
    // bars reach 2000/24000 and 22000/24000 of the plot.
    const std::int64_t margin = (top - smallest) / 10;
    // Keeps the axis from starting below zero: bins of 500 and 20500 ms also have a margin of 2000
    // and would otherwise start at -2 s.
    scale.lower = smallest < margin ? 0.0 : std::floor(double(smallest - margin) / 1000.0);
    scale.upper = std::ceil(double(top + margin) / 1000.0);
    const double range = (scale.upper - scale.lower) * 1000.0;
    for (std::uint32_t bin : bins)
        scale.heights.push_back(range > 0.0 ? (double(bin) - scale.lower * 1000.0) / range : 0.0);
    return scale;
}

wxRect ehlHistogramPlotArea(const wxSize& client, int labelWidth)
{
    // A client of 500 x 300 with labels 40 wide has a margin of 15 and a plot at (85, 15), 400
    // wide and 225 high. A client too small for the margins gets a zero width or height, which
    // render() checks for.
    const int margin = std::max(1, client.GetHeight() * 5 / 100);
    const int left = labelWidth + 3 * margin;
    const int width = std::max(0, client.GetWidth() - left - margin);
    // Room below for the tick labels and the axis title.
    const int height = std::max(0, client.GetHeight() - 2 * margin - 3 * margin);
    return wxRect(left, margin, width, height);
}

int ehlBarEdge(const wxRect& plot, int i, int n)
{
    // Multiplying before dividing spreads the remainder over the bars: 3 bars on 100 pixels have
    // edges at 0, 33, 66 and 100. The 64-bit product cannot overflow for int inputs.
    return n > 0 ? plot.GetLeft() + int(std::int64_t(plot.GetWidth()) * i / n) : plot.GetLeft();
}

// Places labels by priority: the first, then the last, then those between from left to right where
// room remains.
std::vector<int> ehlTickLabelLefts(const wxRect& plot, int clientWidth,
                                   const std::vector<EHLTickExtent>& ticks)
{
    constexpr int kGap = 4;
    const int count = int(ticks.size());
    const int n = count + 1;
    std::vector<int> lefts(ticks.size(), kNoTickLabel);
    if (count == 0)
        return lefts;
    // k counts from 0, so label k belongs to edge k + 1. For an edge at 200, a number 30 wide that
    // starts 10 into its label puts the label at 175 and the number from 185 to 215.
    const auto centred = [&](int k) {
        const EHLTickExtent& tick = ticks[std::size_t(k)];
        return ehlBarEdge(plot, k + 1, n) - tick.valueLeft - tick.valueWidth / 2;
    };
    const auto width = [&](int k) { return ticks[std::size_t(k)].width; };
    // The first and the last label say what the open-ended bars hold: they
    // stay, moved inside the client when they would leave it.
    const int first = std::max(plot.GetLeft(), std::min(centred(0), clientWidth - width(0)));
    // The limit to the plot's left end is applied last, so a label wider than the client starts
    // there and runs out on the right.
    lefts[0] = first;
    // One gap past the client, so that without a last label a middle one may end exactly at the
    // client's right side.
    int limit = clientWidth + kGap;
    if (count > 1) {
        const int last = count - 1;
        const int left =
            std::max(plot.GetLeft(), std::min(centred(last), clientWidth - width(last)));
        if (left >= first + width(0) + kGap) {
            lefts[std::size_t(last)] = left;
            limit = left;
        }
    }
    int lastRight = first + width(0);
    // lastRight moves only when a label is placed, so a skipped one does not block the next. With
    // labels 30 wide on edges 20 apart, one ending at 55 drops the next at 45, but the one at 65
    // clears the gap.
    for (int k = 1; k + 1 < count; ++k) {
        const int left = centred(k);
        if (left > lastRight + kGap && left + width(k) + kGap <= limit) {
            lefts[std::size_t(k)] = left;
            lastRight = left + width(k);
        }
    }
    return lefts;
}

EHLHistogramView::EHLHistogramView(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "EHLHistogramView"),
      axisTitle_(korr::translate("Engine Speed [rpm]")),
      valueTitle_(korr::translate("Cumulative Time [s]"))
{
    // wxAutoBufferedPaintDC requires this style; the background is not erased separately, as
    // render() fills the whole client.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &EHLHistogramView::onPaint, this);
}

void EHLHistogramView::setHistogram(const EHLHistogram& histogram)
{
    // The scale must be renewed together with the histogram, because render() draws from the scale
    // alone.
    histogram_ = histogram;
    scale_ = ehlHistogramScale(histogram_);
    Refresh();
}

void EHLHistogramView::setAxisTitle(const korr::String& title)
{
    axisTitle_ = title;
    Refresh();
}

wxBitmap EHLHistogramView::render() const
{
    const wxSize client = GetClientSize();
    // A window can have a zero size, but a bitmap to draw on needs at least one pixel each way.
    wxBitmap bitmap(std::max(1, client.GetWidth()), std::max(1, client.GetHeight()));
    wxMemoryDC dc(bitmap);
    const wxColour face = korr::gui::wx::systemColour(wxSYS_COLOUR_BTNFACE);
    const wxColour window = korr::gui::wx::systemColour(wxSYS_COLOUR_WINDOW);
    const wxColour text = korr::gui::wx::systemColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour bar = korr::gui::wx::systemColour(wxSYS_COLOUR_HIGHLIGHT);
    dc.SetBackground(wxBrush(face));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(text);
    const wxRect plot = ehlHistogramPlotArea(client, dc.GetTextExtent("999999").GetWidth());
    if (plot.IsEmpty())
        return bitmap;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(window));
    dc.DrawRectangle(plot);

    // Grid lines at a tenth, a fifth and a half of the range, shaded.
    const int lineHeight = dc.GetCharHeight();
    const double lower = scale_.lower;
    const double upper = scale_.upper;
    for (int step = 0; step <= 10; ++step) {
        const int y = plot.GetBottom() - plot.GetHeight() * step / 10;
        // Steps 0, 5 and 10 get the strongest line, the other even steps a lighter one and the odd
        // steps the faintest.
        const double shade = step % 5 == 0 ? 0.4 : step % 2 == 0 ? 0.2 : 0.1;
        dc.SetPen(wxPen(blend(window, text, shade)));
        dc.DrawLine(plot.GetLeft(), y, plot.GetRight(), y);
        // Six labels at most: with limits 3 and 27, step 2 reads 7.8. Equal limits, as before any
        // histogram is set, leave the axis unlabelled.
        if (step % 2 == 0 && upper > lower) {
            const wxString label = wxString::Format("%g", lower + (upper - lower) * step / 10);
            const wxSize size = dc.GetTextExtent(label);
            dc.DrawText(label, plot.GetLeft() - size.GetWidth() - 4, y - size.GetHeight() / 2);
        }
    }

    // The bars, from each left edge to the next.
    const int n = int(scale_.heights.size());
    dc.SetPen(wxPen(text));
    dc.SetBrush(wxBrush(blend(window, bar, 0.7)));
    for (int i = 0; i < n; ++i) {
        const int left = ehlBarEdge(plot, i, n);
        const int right = ehlBarEdge(plot, i + 1, n);
        const double fraction = std::clamp(scale_.heights[std::size_t(i)], 0.0, 1.0);
        const int height = int(std::lround(plot.GetHeight() * fraction));
        // GetBottom() is the last row inside the plot, hence the + 1: a full bar in a plot at 15
        // with height 225 starts at 239 - 225 + 1 = 15. The extra pixel of width lets neighbouring
        // bars share their border line.
        if (height > 0)
            dc.DrawRectangle(left, plot.GetBottom() - height + 1, std::max(1, right - left + 1),
                             height);
    }
    // The tick labels, each number on its edge.
    std::vector<EHLTickExtent> extents;
    const int ticks = int(scale_.ticks.size());
    const int before = dc.GetTextExtent("< ").GetWidth();
    for (int k = 0; k < ticks; ++k) {
        const korr::String& label = scale_.ticks[std::size_t(k)];
        korr::String value = label;
        EHLTickExtent extent;
        extent.width = dc.GetTextExtent(wxString(label)).GetWidth();
        // Not an either-or with the test below: a lone label loses both marks, so only its number
        // is centred on the edge.
        if (k == 0 && value.StartsWith("< ")) {
            value = korr::String(value.Mid(2));
            extent.valueLeft = before;
        }
        if (k == ticks - 1 && value.EndsWith(" >"))
            value = korr::String(value.Left(value.length() - 2));
        extent.valueWidth = dc.GetTextExtent(wxString(value)).GetWidth();
        extents.push_back(extent);
    }
    const std::vector<int> lefts = ehlTickLabelLefts(plot, client.GetWidth(), extents);
    for (int k = 0; k < ticks; ++k)
        if (lefts[std::size_t(k)] != kNoTickLabel)
            dc.DrawText(wxString(scale_.ticks[std::size_t(k)]), lefts[std::size_t(k)],
                        plot.GetBottom() + 3);
    const wxSize title = dc.GetTextExtent(wxString(axisTitle_));
    dc.DrawText(wxString(axisTitle_), plot.GetLeft() + (plot.GetWidth() - title.GetWidth()) / 2,
                plot.GetBottom() + 3 + lineHeight + 2);
    const wxSize valueTitle = dc.GetTextExtent(wxString(valueTitle_));
    // Text turned by 90 degrees runs upwards from its starting point, so half its width is added
    // to the plot's middle to centre it.
    dc.DrawRotatedText(wxString(valueTitle_), 2,
                       plot.GetTop() + (plot.GetHeight() + valueTitle.GetWidth()) / 2, 90);
    // The frame comes last, over grid and bars, and its transparent brush keeps them visible.
    dc.SetPen(wxPen(text));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(plot);
    // Releases the bitmap from the DC before it is handed out for drawing elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void EHLHistogramView::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.DrawBitmap(render(), 0, 0);
}

} // namespace txcore
