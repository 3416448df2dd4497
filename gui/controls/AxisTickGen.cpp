/*
 * Ticks are never stored: generate() reduces the range and length to a few steps and counts, and
 * index, value and pixel are computed from those fields on demand. It picks the steps first, then
 * the decimals, then the label stride, because each choice reads the one before. A changed range
 * or length therefore needs generate() before the ticks agree with it. The iteration is a cursor
 * that next() advances, and currentLabel() and labelIfRoom() refer to the tick it handed out last.
 */
#include "gui/controls/AxisTickGen.h"

#include "core/foundation/base/NumberText.h"
#include "gui/controls/AxisTickGenMetricsWxFont.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <wx/dcscreen.h>

namespace korr::gui::wx {

namespace {

// A position that lies outside every axis and survives adding a rectangle's
// origin without overflow.
constexpr int kOutside = INT_MAX / 4;

int toPixel(double position)
{
    // NaN passes through clamp unchanged, and converting it or an out-of-range double to int is
    // undefined, so both are dealt with before the cast. The cast truncates towards zero: 12.9
    // becomes 12.
    if (std::isnan(position))
        return kOutside;
    position = std::clamp(position, -static_cast<double>(kOutside), static_cast<double>(kOutside));
    return static_cast<int>(position);
}

// Scales |x| into [1, 10] by powers of ten: a = |x| / 10^k (0 counts as 1).
void scaleToDecade(double x, double& a, int& k)
{
    // 250 gives a = 2.5 and k = 2, 0.03 gives about 3 and k = -2. Exactly 10 stays 10 with k = 0.
    a = x == 0.0 ? 1.0 : std::fabs(x);
    k = 0;
    while (a < 1.0) {
        a *= 10.0;
        --k;
    }
    while (a > 10.0) {
        a /= 10.0;
        ++k;
    }
}

// step x 10^k with x's sign; an exact power of ten keeps round steps exact.
double scaledStep(double step, int k, double x)
{
    step = k >= 0 ? step * std::pow(10.0, k) : step / std::pow(10.0, -k);
    return x < 0.0 ? -step : step;
}

String fixedText(double value, int decimals)
{
    // A negative count, such as the -1 chooseDecimals() can leave, prints no decimals.
    return FormatArgs::doubleText(value, 'f', std::max(decimals, 0));
}

} // namespace

double niceStep(double x, unsigned& subdivisions)
{
    // An infinite step would never scale into a decade: it stays (so does NaN).
    if (!std::isfinite(x)) {
        subdivisions = 1;
        return x;
    }
    // Rounding up keeps majors at least as far apart as asked. For x = 23, a is 2.3 and k is 1, so
    // the step is 50 with 5 subdivisions; in each branch one minor step is 10^k, here 10.
    double a = 1.0;
    int k = 0;
    scaleToDecade(x, a, k);
    double step = 1.0;
    if (a > 5.0) {
        step = 10.0;
        subdivisions = 10;
    } else if (a > 2.0) {
        step = 5.0;
        subdivisions = 5;
    } else if (a > 1.0) {
        step = 2.0;
        subdivisions = 2;
    } else {
        step = 1.0;
        subdivisions = 1;
    }
    return scaledStep(step, k, x);
}

double niceTimeStep(double x, double span, double minimum, unsigned& subdivisions)
{
    if ((span < 600.0 && minimum < 600.0) || !std::isfinite(x))
        return niceStep(x, subdivisions);
    // 1800 s in 5 intervals asks for 360 s: a is 3.6 and k is 2, so the step is 600 s, cut into 6
    // minors of 100 s.
    double a = 1.0;
    int k = 0;
    scaleToDecade(x, a, k);
    double step = 1.0;
    if (a > 9.0) {
        step = 10.0;
        subdivisions = 10;
    } else if (a > 6.0) {
        step = 9.0;
        subdivisions = 3;
    } else if (a > 3.0) {
        step = 6.0;
        subdivisions = 6;
    } else if (a > 1.5) {
        step = 3.0;
        subdivisions = 3;
    } else {
        step = 1.5;
        subdivisions = 1;
    }
    return scaledStep(step, k, x);
}

int decimalsNeeded(double value)
{
    if (value == 0.0 || !std::isfinite(value) || std::fabs(value - std::round(value)) <= 1e-7)
        return 0;
    // Only the distance to the nearest whole number matters, so 2.75 counts like 0.25: it grows to
    // 2.5, then 25, and two decimals are needed.
    double f = std::fabs(value - std::round(value));
    int count = 0;
    // Within 1e-7 of a whole number on either side: 0.3 times 10 is
    // 2.9999999999999996, which needs one decimal, not fifteen.
    while (count < 15 && std::fabs(f - std::round(f)) > 1e-7) {
        f *= 10.0;
        ++count;
    }
    return count;
}

String timeLabel(double seconds, int decimals)
{
    if (!std::isfinite(seconds))
        return FormatArgs::doubleText(seconds, 'g', -1);
    // Splitting the magnitude keeps the truncation and zero padding below to non-negative numbers:
    // -75 becomes "-1:15".
    if (seconds < 0.0)
        return String("-") + timeLabel(-seconds, decimals);
    // Rounded to the decimals shown before it is split: 59.96 s with one
    // decimal is 1:00.0, not 0:60.0, and 7199.9999 s is 2h00:00.
    const double scale = std::pow(10.0, std::max(decimals, 0));
    // Scaling a huge value can overflow to infinity; the unrounded seconds are kept then.
    if (const double rounded = std::round(seconds * scale) / scale; std::isfinite(rounded))
        seconds = rounded;
    String text;
    double rest = seconds;
    // Exactly 3600 stays in minutes and reads "60:00", while 3601 reads "1h00:01".
    if (rest > 3600.0) {
        const double hours = std::trunc(rest / 3600.0);
        rest -= hours * 3600.0;
        text = fixedText(hours, 0) + String("h");
    }
    const double minutes = std::trunc(rest / 60.0);
    rest -= minutes * 60.0;
    String m = fixedText(minutes, 0);
    // Minutes are padded only behind an hour part: 3725 gives "1h02:05", but 125 gives "2:05".
    if (!text.empty() && m.length() < 2)
        m = String("0") + m;
    text += m;
    text += String(rest < 10.0 ? ":0" : ":");
    text += fixedText(rest, decimals);
    return text;
}

AxisTickGen::AxisTickGen()
{
    // The default length of 1 is too short to need a measured spacing, and without metrics the
    // label stride stays 1, so no device context is opened.
    generate();
}

AxisTickGen::AxisTickGen(const AxisTickGenConfig& config)
    : minimum(config.minimum), maximum(config.maximum), length(config.length), font(config.font),
      metrics(std::make_shared<AxisTickGenMetricsWxFont>(config.font))
{
    generate();
}

void AxisTickGen::configure(const AxisTickGenConfig& config)
{
    // The minimum spacings, autoDecimals and swapExtent are not part of the record and keep the
    // values set earlier; metrics given earlier are replaced.
    minimum = config.minimum;
    maximum = config.maximum;
    timeFormat = config.timeFormat;
    horizontal = config.horizontal;
    logarithmic = config.logarithmic;
    length = config.length;
    font = config.font;
    metrics = std::make_shared<AxisTickGenMetricsWxFont>(font);
    generate();
}

void AxisTickGen::configure(int pixels, const wxFont& labelFont, bool time, bool isHorizontal,
                            bool isLogarithmic, double min, double max,
                            std::shared_ptr<AxisTickGenMetrics> labelMetrics)
{
    font = labelFont;
    if (!labelMetrics)
        labelMetrics = std::make_shared<AxisTickGenMetricsWxFont>(labelFont);
    configureFor(pixels, std::move(labelMetrics), time, isHorizontal, isLogarithmic, min, max);
}

void AxisTickGen::configureFor(int pixels, std::shared_ptr<AxisTickGenMetrics> labelMetrics,
                               bool time, bool isHorizontal, bool isLogarithmic, double min,
                               double max)
{
    length = pixels;
    metrics = std::move(labelMetrics);
    timeFormat = time;
    horizontal = isHorizontal;
    logarithmic = isLogarithmic;
    minimum = min;
    maximum = max;
    // At length 0 the new settings are stored, but steps, tick count and cursor remain those of
    // the previous run until generate() is called.
    if (length != 0)
        generate();
}

bool AxisTickGen::hasTicks() const
{
    // The span is tested as well because two finite ends can differ by infinity, as -1e308 and
    // 1e308 do. The negated comparison also turns away NaN.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !std::isfinite(span) || !(span > 0.0))
        return false;
    // The logarithm of a non-positive end has no value.
    return !logarithmic || minimum > 0.0;
}

void AxisTickGen::generate()
{
    // Iteration and count are reset before the early return, so a rejected range does not keep
    // earlier ticks. The span must be set before hasTicks(), which reads it.
    rewind();
    tickCount = 0;
    span = maximum - minimum;
    if (!hasTicks())
        return;
    if (logarithmic)
        logSteps();
    else
        linearSteps();
    if (tickCount == 0)
        return;
    // The label widths measured for the stride depend on the decimals, so these come first.
    chooseDecimals();
    chooseLabelEvery();
}

int AxisTickGen::minimumMajorSpacing() const
{
    const int fixed = timeFormat ? minSpacingTime : minSpacingNumbers;
    // A spacing set by hand is taken as it is, without the floor of 40 pixels applied to a
    // measured one.
    if (fixed != 0)
        return fixed;
    int w = 0;
    if (metrics) {
        metrics->begin();
        w = metrics->textExtent(wxString("00")).GetWidth();
        metrics->end();
    } else {
        wxScreenDC dc;
        if (font.IsOk())
            dc.SetFont(font);
        w = dc.GetTextExtent(wxString("00")).GetWidth();
    }
    // Half the width of "00" stands for one digit, so a major gets room for 8 digits, or 12 on a
    // time axis. A width of 14 gives 56 or 84 pixels.
    return std::max(40, (timeFormat ? 12 : 8) * w / 2);
}

void AxisTickGen::linearSteps()
{
    // A measured spacing is at least 40 pixels, so a shorter axis has one
    // major interval whatever its font: no device context is needed then (a
    // generator made before the display is open stays usable).
    const bool measured = (timeFormat ? minSpacingTime : minSpacingNumbers) == 0;
    const int spacing = measured && length < 40 ? 40 : std::max(1, minimumMajorSpacing());
    // 400 pixels at a spacing of 56 allow 7 intervals. Over 0 to 100 that asks for 14.3, which
    // becomes a major step of 20 with minors of 10, hence 11 ticks. The clamp keeps the divisor at
    // 1 or more.
    const int n = std::clamp(length / spacing, 1, kMaxMajors);
    unsigned subs = 0;
    majorStep = timeFormat ? niceTimeStep(span / n, span, minimum, subs) : niceStep(span / n, subs);
    subdivisions = std::max(subs, 1u);
    minorStep = majorStep / subdivisions;
    // A span near the ends of the double range has no step that a double
    // holds (an infinite or a vanishing one): no ticks then.
    const double ticks = std::ceil(span / minorStep) + 1.0;
    // The negated comparisons catch NaN too, and the upper bound keeps the casts to int below in
    // range.
    if (!std::isfinite(majorStep) || !(minorStep > 0.0) || !(ticks <= 10.0 * (kMaxMajors + 2))) {
        tickCount = 0;
        return;
    }
    majorCount = static_cast<int>(std::trunc(span / majorStep));
    tickCount = static_cast<int>(ticks);

    // fmod takes the sign of the minimum, so a negative remainder is moved up by one step: -7 with
    // step 5 gives 3, and the next major is -5.
    double r = std::fmod(minimum, majorStep);
    if (r < 0.0)
        r += majorStep;
    // Adding the step to a tiny negative remainder can round to the step itself; the minimum then
    // counts as a major.
    if (r == 0.0 || r >= majorStep) {
        firstMajorIndex = 0;
        firstTick = minimum;
    } else {
        // Counts the minor ticks that fit before the first major. With minimum 7.5, major step 5
        // and minor step 1, r is 2.5 and t is 2: the ticks start at 8 and index 2 is the major 10.
        const double t = std::floor((majorStep - r) / minorStep);
        firstMajorIndex = static_cast<unsigned>(t);
        // The step's remainder first: minimum - r overflows near the end of
        // the double range where minimum + (majorStep - r) does not.
        firstTick = (minimum + (majorStep - r)) - t * minorStep;
    }
}

void AxisTickGen::logSteps()
{
    subdivisions = 10;
    const double low = std::min(minimum, maximum);
    const double high = std::max(minimum, maximum);
    logScale = LogScale{std::log10(low), std::log10(high) - std::log10(low), low, high};
    logMinimum = std::log10(minimum);
    logMaximum = std::log10(maximum);
    firstTick = std::ceil(logMinimum);
    const double decades = std::floor(logMaximum) - std::ceil(logMinimum);
    majorCount = decades < 0.0 || decades > kMaxMajors ? kMaxMajors : static_cast<int>(decades);
    minorStep = 1.0;
    firstMajorIndex = 10;
    // The indices run past the maximum. From 1 to 1000 majorCount is 3 and tickCount 51, index 40
    // is 1000 and index 50 is 10000, so callers must expect positions beyond the length.
    tickCount = 10 * (majorCount + 2) + 1;
}

void AxisTickGen::chooseDecimals()
{
    if (timeFormat || !autoDecimals) {
        // Takes the decimals from the fraction of the major step: 0.05 has a logarithm of about
        // -1.3, whose floor gives 2. Without autoDecimals, label() uses them for time labels only.
        double a = 0.0;
        if (logarithmic)
            a = std::pow(10.0, logMinimum < 0.0 ? std::floor(logMinimum) : std::ceil(logMinimum));
        else
            a = majorStep - std::trunc(majorStep);
        decimals = 0;
        if (a != 0.0 && std::fabs(a) < 1.0)
            decimals = static_cast<int>(-std::floor(std::log10(std::fabs(a))));
        return;
    }
    constexpr int kUnset = 9999;
    int least = kUnset;
    int second = kUnset;
    int count = 0;
    // Zero prints at any precision, so it has no say in the smallest need.
    for (unsigned i = firstMajorIndex; i < static_cast<unsigned>(tickCount); i += subdivisions) {
        const double v = valueAt(i);
        const int c = v == 0.0 ? kUnset : decimalsNeeded(v);
        if (c < least) {
            least = c;
            count = 1;
        } else if (c == least) {
            second = c;
            ++count;
        } else if (c < second) {
            second = c;
        }
    }
    if (second == kUnset)
        decimals = least == kUnset ? -1 : least;
    else
        decimals = count > 2 ? second : least + 1;
}

int AxisTickGen::labelExtent(const String& text)
{
    if (text.empty() || !metrics)
        return 0;
    const wxSize size = metrics->textExtent(text);
    // Width along a horizontal axis, height along a vertical one; swapExtent exchanges the two.
    return horizontal != swapExtent ? size.GetWidth() : size.GetHeight();
}

bool AxisTickGen::labelsFit(int every)
{
    const unsigned count = static_cast<unsigned>(tickCount);
    unsigned i = firstMajorIndex;
    if (i >= count)
        return true;
    String text;
    labelAt(i, text);
    // A label is taken to start at its tick. With 30 pixel labels on majors 32 pixels apart,
    // stride 1 fails because 32 is below 35, and stride 2 passes at 64.
    int end = positionAt(i) + labelExtent(text);
    const unsigned stride = static_cast<unsigned>(every) * subdivisions;
    for (;;) {
        i += stride;
        if (i >= count)
            return true;
        const int position = positionAt(i);
        if (position < end + kLabelGap)
            return false;
        labelAt(i, text);
        end = position + labelExtent(text);
    }
}

void AxisTickGen::chooseLabelEvery()
{
    labelEvery = 1;
    if (!metrics)
        return;
    // labelsFit() measures through the open metrics, so the loop leaves by break and end() is
    // always reached.
    metrics->begin();
    // Every n above the number of majors leaves one label, which always fits.
    for (int n = 1; n <= majorCount + 1; ++n) {
        if (labelsFit(n)) {
            labelEvery = n;
            break;
        }
        labelEvery = n + 1;
    }
    metrics->end();
}

void AxisTickGen::rewind()
{
    cursor = 0;
    nextFree = 0;
    lastPosition = 0;
    labelPlaced_ = false;
}

bool AxisTickGen::next(bool& minor, bool& labelled, int& position)
{
    // The index tickCount is handed out too, so a run yields tickCount + 1 ticks, but none when
    // the count is 0.
    if (tickCount <= 0 || cursor > tickCount)
        return false;
    const AxisTick tick = tickAt(static_cast<unsigned>(cursor));
    ++cursor;
    lastPosition = tick.position;
    minor = tick.minor;
    labelled = tick.labelled;
    position = tick.position;
    return true;
}

AxisTick AxisTickGen::tickAt(unsigned index) const
{
    AxisTick tick;
    tick.index = index;
    tick.minor = isMinor(index);
    tick.position = positionAt(index);
    // Reads the index and minor flag of the record, so these must be filled in first.
    tick.labelled = isLabelled(tick);
    return tick;
}

double AxisTickGen::valueAt(unsigned index) const
{
    if (!logarithmic)
        return index * minorStep + firstTick;
    if (index < firstMajorIndex)
        return std::nan("");
    const unsigned k = (index - firstMajorIndex) / 10;
    const unsigned j = (index - firstMajorIndex) % 10;
    const double p = logMinimum + k;
    const double v = std::pow(10.0, p);
    if (j == 0)
        return v;
    // The parts are equal in value, not in pixels: with minimum 1, index 23 has k = 1 and j = 3,
    // which gives 10 + 90 * 0.3 = 37.
    return v + (std::pow(10.0, p + 1.0) - v) * j / 10.0;
}

int AxisTickGen::positionAt(unsigned index) const
{
    if (!hasTicks())
        return kOutside;
    if (!logarithmic)
        return toPixel((index * minorStep + firstTick - minimum) / span * length);
    if (index < firstMajorIndex)
        return kOutside;
    return toPixel((std::log10(valueAt(index)) - logScale.logLow) / logScale.logSpan * length);
}

bool AxisTickGen::isMinor(unsigned index) const
{
    // Tested first because the unsigned subtraction below would wrap around.
    if (index < firstMajorIndex)
        return true;
    if (subdivisions == 0)
        return false;
    return (index - firstMajorIndex) % subdivisions != 0;
}

unsigned AxisTickGen::majorIndex(unsigned index) const
{
    if (index < firstMajorIndex)
        return 0;
    const unsigned offset = index - firstMajorIndex;
    return subdivisions == 0 ? offset : offset / subdivisions;
}

bool AxisTickGen::isLabelled(const AxisTick& tick) const
{
    // With labelEvery 3, majors 0, 3 and 6 carry labels. majorIndex() also returns 0 for ticks
    // before the first major, so the minor test is needed.
    return !tick.minor && labelEvery > 0 &&
           majorIndex(tick.index) % static_cast<unsigned>(labelEvery) == 0;
}

bool AxisTickGen::isLabelled(unsigned index) const
{
    return isLabelled(tickAt(index));
}

bool AxisTickGen::isHalfTick(unsigned index) const
{
    if (subdivisions < 4 || subdivisions % 2 != 0 || !isMinor(index))
        return false;
    const long long subs = subdivisions;
    // Adding one period lets ticks before the first major count as well: with 10 subdivisions and
    // first major 7, index 2 has offset 5 and is a half tick.
    long long offset = (subs + static_cast<long long>(index) - firstMajorIndex) % subs;
    if (offset < 0)
        offset += subs;
    return offset == subs / 2;
}

String AxisTickGen::label(double value) const
{
    if (timeFormat)
        return timeLabel(value, decimals);
    if (autoDecimals && decimals >= 0) {
        // A value that needs more decimals than the axis shows gets an empty label instead of a
        // rounded one: 0.25 at one decimal is blank, 0.5 is printed.
        String shortest = FormatArgs::doubleText(value, 'f', 10);
        trimTrailingZeros(shortest);
        if (!shortest.empty() && (shortest.Last() == '.' || shortest.Last() == ','))
            shortest.RemoveLast();
        const std::size_t point = shortest.find_first_of(L".,");
        if (point != wxString::npos &&
            shortest.length() - point - 1 > static_cast<std::size_t>(decimals))
            return String();
        return fixedText(value, decimals);
    }
    return FormatArgs::doubleText(value, 'g', -1);
}

void AxisTickGen::labelAt(unsigned index, String& text) const
{
    text = label(valueAt(index));
}

void AxisTickGen::currentLabel(String& text) const
{
    // next() has already moved the cursor on, hence the minus one; before the first call this is
    // index 0.
    labelAt(cursor > 0 ? static_cast<unsigned>(cursor - 1) : 0u, text);
}

void AxisTickGen::labelIfRoom(String& text, int& extent)
{
    currentLabel(text);
    labelText = text;
    extent = 0;
    if (metrics && !text.empty()) {
        metrics->begin();
        extent = labelExtent(text);
        metrics->end();
    }
    // A blank label takes no room and does not count as the first one of the run.
    if (text.empty())
        return;
    if (!labelPlaced_) {
        labelPlaced_ = true;
        nextFree = lastPosition + extent;
        return;
    }
    // A label kept at 100 with extent 30 sets nextFree to 130, so the next must start at 135 or
    // later. A dropped label leaves nextFree alone.
    if (lastPosition - kLabelGap < nextFree) {
        text.clear();
        labelText.clear();
        extent = 0;
        return;
    }
    nextFree = lastPosition + extent;
}

void AxisTickGen::longestLabel(String& text) const
{
    text.clear();
    if (tickCount <= 0)
        return;
    String candidate;
    // The stride is at least 1, so the loop advances even with no subdivisions set.
    for (unsigned i = firstMajorIndex; i < static_cast<unsigned>(tickCount);
         i += std::max(subdivisions, 1u)) {
        labelAt(i, candidate);
        if (candidate.length() > text.length())
            text = candidate;
    }
}

String AxisTickGen::widestLabel() const
{
    String text;
    longestLabel(text);
    return text;
}

int AxisTickGen::zeroPosition() const
{
    if (logarithmic)
        return -1;
    if (length == 0)
        return 0;
    if (!std::isfinite(span) || !(span > 0.0))
        return -1;
    // From -2 to 8 over 100 pixels zero lies at 20. A range without zero gives a pixel off the
    // axis: 10 to 20 gives -100.
    return toPixel(-minimum / (span / length));
}

} // namespace korr::gui::wx
