#pragma once
// korr::gui::wx::AxisTickGen: the ticks of one numeric axis. Given a value
// range, the axis length in pixels and a way to measure labels, it chooses a
// major step of 1, 2 or 5 times a power of ten (1.5, 3, 6, 9 or 10 for long
// time axes) whose labels keep a minimum spacing, cuts it into minor ticks,
// decides the decimals of the labels, thins the labels that would still come
// closer than 5 pixels, and hands the ticks out one by one.
//
// Tick index 0 is the first minor tick at or above the minimum on a linear
// axis. On a logarithmic axis the majors are the minimum times powers of ten
// from index 10 on, each decade cut into ten equal linear parts; indices below
// 10 have no value and lie outside every axis.
//
// An empty or reversed range has no ticks, and so has a logarithmic axis whose
// minimum is not positive or a range that is not finite. At most 100 major
// intervals are made. Labels are measured through the metrics object inside
// one begin/end bracket per run. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/controls/AxisTickGenMetrics.h"

#include <memory>
#include <utility>
#include <wx/font.h>

namespace korr::gui::wx {

// The value-to-pixel mapping of a logarithmic axis.
struct LogScale
{
    double logLow = 0.0;  // log10 of the low end
    double logSpan = 1.0; // log10(high) - log10(low)
    double low = 1.0;
    double high = 10.0;
};

struct AxisTickGenConfig
{
    int length = 1;
    wxFont font;
    bool timeFormat = false;
    bool horizontal = true;
    bool logarithmic = false;
    double minimum = 0.0;
    double maximum = 1.0;
};

// A tick as handed out: position in pixels from the minimum end of the axis.
struct AxisTick
{
    unsigned index = 0;
    bool minor = false;
    bool labelled = false;
    int position = 0;
};

class AxisTickGen
{
public:
    // Labels closer than this to the end of the previous one are dropped.
    static constexpr int kLabelGap = 5;
    // Never more major intervals than this.
    static constexpr int kMaxMajors = 100;

    AxisTickGen();
    // Range and length from the record, the other flags off, measuring in the
    // record's font.
    explicit AxisTickGen(const AxisTickGenConfig& config);

    // Takes range, flags, length and font, measures in that font, generates.
    void configure(const AxisTickGenConfig& config);
    // The same in separate arguments, measuring through the metrics given
    // (a null pointer measures in the font).
    void configure(int pixels, const wxFont& font, bool timeFormat, bool horizontal,
                   bool logarithmic, double minimum, double maximum,
                   std::shared_ptr<AxisTickGenMetrics> metrics);
    // Shares the metrics; generates only when the length is not 0 (an axis
    // that is not laid out yet).
    void configureFor(int length, std::shared_ptr<AxisTickGenMetrics> metrics, bool timeFormat,
                      bool horizontal, bool logarithmic, double minimum, double maximum);
    void configure(int pixels, std::shared_ptr<AxisTickGenMetrics> metrics, bool timeFormat,
                   bool horizontal, bool logarithmic, double minimum, double maximum)
    {
        configureFor(pixels, std::move(metrics), timeFormat, horizontal, logarithmic, minimum,
                     maximum);
    }

    // Steps, decimals and label step from the fields; restarts the iteration.
    void generate();
    void compute() { generate(); }
    // Restarts the iteration and the label culling of a run.
    void rewind();

    // Hands out indices 0 to tickCount inclusive; false once past the end.
    bool next(bool& minor, bool& labelled, int& position);
    AxisTick tickAt(unsigned index) const;
    AxisTick tickInfo(unsigned index) const { return tickAt(index); }

    double valueAt(unsigned index) const;
    double value(unsigned index) const { return valueAt(index); }
    int positionAt(unsigned index) const;
    int position(unsigned index) const { return positionAt(index); }
    bool isMinor(unsigned index) const;
    unsigned majorIndex(unsigned index) const;
    bool isLabelled(const AxisTick& tick) const;
    bool isLabelled(unsigned index) const;
    // The minor tick half-way between two majors (for a longer mark), only
    // with an even number of at least 4 subdivisions.
    bool isHalfTick(unsigned index) const;
    bool isHalfMinor(unsigned index) const { return isHalfTick(index); }

    void labelAt(unsigned index, String& text) const;
    // The label text of a value.
    String label(double value) const;
    // The label of the tick last handed out.
    void currentLabel(String& text) const;
    // The label of the tick last handed out and its extent along the axis;
    // empty with extent 0 when it would start less than kLabelGap pixels
    // after the end of the previous label of the run. The first label of a
    // run is always kept.
    void labelIfRoom(String& text, int& extent);
    // Among the major ticks, the label with the most characters (the first of
    // equal length wins).
    void longestLabel(String& text) const;
    String widestLabel() const;

    // The pixel of the value 0 on a linear axis, truncated; 0 when the length
    // is 0; -1 on a logarithmic axis and when there is no span (no zero line).
    int zeroPosition() const;

    // The minimum pixel distance between majors for the current mode.
    int minimumMajorSpacing() const;

    // The range and layout (set directly, then generate()).
    double minimum = 0.0;
    double maximum = 1.0;
    double minorStep = 1.0;
    double firstTick = 0.0;
    double span = 1.0;
    double majorStep = 0.0;
    int labelEvery = 1;
    int length = 1;
    int cursor = 0;
    int tickCount = 0;
    int lastPosition = 0;
    int nextFree = 0;
    unsigned subdivisions = 0;
    int majorCount = 0;
    unsigned firstMajorIndex = 0;
    double logMinimum = 0.0;
    double logMaximum = 0.0;
    int decimals = 0;
    bool timeFormat = false;
    bool horizontal = true;
    bool swapExtent = false;
    bool autoDecimals = false;
    wxFont font;
    std::shared_ptr<AxisTickGenMetrics> metrics;
    int minSpacingNumbers = 0;
    int minSpacingTime = 0;
    bool logarithmic = false;
    LogScale logScale;
    String labelText;

private:
    void linearSteps();
    void logSteps();
    void chooseDecimals();
    void chooseLabelEvery();
    bool labelsFit(int every);
    int labelExtent(const String& text);
    // Ticks exist for this range and mode.
    bool hasTicks() const;

    bool labelPlaced_ = false;
};

// The step of at least |x| among 1, 2, 5 times a power of ten, with x's sign,
// and its subdivisions (0 counts as 1).
double niceStep(double x, unsigned& subdivisions);
// The time form over 1.5, 3, 6, 9 and 10; niceStep while both the span and the
// minimum are below 600 seconds.
double niceTimeStep(double x, double span, double minimum, unsigned& subdivisions);
// The decimals a value needs (0 within 1e-7 of an integer, at most 15).
int decimalsNeeded(double value);
// "1h02:05", "1:15", "0:09.5": a duration in seconds with the seconds in
// `decimals` decimals; hours only above 3600.
String timeLabel(double seconds, int decimals);

} // namespace korr::gui::wx
