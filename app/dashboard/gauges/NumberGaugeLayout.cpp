/*
 * Turns the gauge's settings and the object's texts into what one drawing needs, as plain
 * arithmetic. numberGaugeTexts() composes the strings, numberGaugeBoxes() divides the view between
 * label and value, and fitStartPointSize() and fittedPointSize() give the font size for a box; the
 * caller measures the text at the start size between the two. The setters hold or refuse what
 * comes in, so these functions take the settings as already in range.
 */
#include "app/dashboard/gauges/NumberGaugeLayout.h"

#include "app/calmodel/ParamEntry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace txcore {

using korr::String;

namespace {

// A finite value held to the range; any other keeps `current`.
double heldSetting(double value, double highest, double current)
{
    // The finite test comes first because std::clamp would hand a NaN through and turn an infinity
    // into a bound.
    return std::isfinite(value) ? std::clamp(value, 0.0, highest) : current;
}

// A cap in device-independent pixels scaled to the context, rounded up.
int scaledHeightCap(double dp, int dpiPercent)
{
    const double pixels = std::ceil(double(dpiPercent) * dp / 100.0);
    // Compared as double before the conversion, since converting a double beyond the range of int
    // is undefined. A cap of 33 at 125 percent is 41.25 and becomes 42 pixels.
    return pixels >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                             : int(pixels);
}

} // namespace

void NumberGaugeSettings::setDecimals(int places)
{
    decimals_ = std::clamp(places, kMinDecimals, kMaxDecimals);
}

void NumberGaugeSettings::setLabelHeightPercent(double percent)
{
    labelHeightPercent_ = heldSetting(percent, 100.0, labelHeightPercent_);
}

void NumberGaugeSettings::setLabelHeightMax(double dp)
{
    labelHeightMax_ = heldSetting(dp, kMaxHeightCap, labelHeightMax_);
}

void NumberGaugeSettings::setValueHeightPercent(double percent)
{
    valueHeightPercent_ = heldSetting(percent, 100.0, valueHeightPercent_);
}

void NumberGaugeSettings::setValueHeightMax(double dp)
{
    valueHeightMax_ = heldSetting(dp, kMaxHeightCap, valueHeightMax_);
}

// Left and top are both 0, so 0 passes this test and the vertical one.
bool NumberGaugeSettings::isHorizontalAlign(int flags)
{
    return flags == NumberAlignLeft || flags == NumberAlignCenter || flags == NumberAlignRight;
}

bool NumberGaugeSettings::isVerticalAlign(int flags)
{
    return flags == NumberAlignTop || flags == NumberAlignVCenter || flags == NumberAlignBottom;
}

void NumberGaugeSettings::setLabelAlign(int flags)
{
    if (isHorizontalAlign(flags))
        labelAlign_ = flags;
}

void NumberGaugeSettings::setLabelVAlign(int flags)
{
    if (isVerticalAlign(flags))
        labelVAlign_ = flags;
}

void NumberGaugeSettings::setValueAlign(int flags)
{
    if (isHorizontalAlign(flags))
        valueAlign_ = flags;
}

void NumberGaugeSettings::setValueVAlign(int flags)
{
    if (isVerticalAlign(flags))
        valueVAlign_ = flags;
}

String NumberGaugeSettings::bounded(const String& text)
{
    if (text.length() <= std::size_t(kMaxTextLength))
        return text;
    return text.mid(0, kMaxTextLength);
}

// The bounds are judged separately: with 0 to 100 before, a reading with an undefined lower bound
// and 80 as the upper gives 0 to 80.
korr::LimitRange heldLimitRange(const korr::LimitRange& read, const korr::LimitRange& before)
{
    const auto usable = [](const vellora::Var& v) {
        return v.isDefined() && std::isfinite(v.toDouble());
    };
    korr::LimitRange out = read;
    if (!usable(read.lower)) {
        out.lower = before.lower;
        out.lowerEnabled = before.lowerEnabled;
    }
    if (!usable(read.upper)) {
        out.upper = before.upper;
        out.upperEnabled = before.upperEnabled;
    }
    return out;
}

NumberGaugeTexts numberGaugeTexts(const NumberGaugeSettings& settings,
                                  const NumberGaugeSource& source)
{
    NumberGaugeTexts out;
    out.label = settings.labelText();
    String longest;
    if (source.hasObject) {
        if (settings.showLabel()) {
            if (out.label.empty())
                out.label = source.displayName;
            if (settings.unitsAfterLabel()) {
                out.units = source.unitsText;
                if (!out.units.empty())
                    out.label = out.label + String(" [") + out.units + String("]");
            }
        }
        out.alarm = source.alarm;
        if (settings.valueOverrideText().empty() && settings.showValue()) {
            out.value = source.valueText;
            longest = source.longestText;
            if (settings.unitsAfterValue()) {
                out.units = source.unitsText;
                if (!out.units.empty())
                    out.value = out.value + String(" ") + out.units;
            }
        }
    }
    // The units are already part of the value here, so prefix "~", value 12.5, units V and postfix
    // "!" give "~12.5 V!". An override text gets neither prefix nor postfix.
    if (settings.showValue()) {
        if (!settings.valueOverrideText().empty())
            out.value = settings.valueOverrideText();
        else
            out.value = settings.prefixText() + out.value + settings.postfixText();
    }
    // Comes after the override so that an alarm text replaces that too. Without an object the
    // alarm stays 0.
    if (out.alarm == 1 && !settings.lowLimitText().empty())
        out.value = settings.lowLimitText();
    else if (out.alarm == 2 && !settings.highLimitText().empty())
        out.value = settings.highLimitText();

    if (!settings.maxLengthText().empty()) {
        out.fitTemplate = settings.maxLengthText();
    } else {
        // Seven zeros serve when there is no longest text, as without an object or with an
        // override text. The template is there to be measured, so its parts need not stand in the
        // order of the drawn value.
        out.fitTemplate = longest.empty() ? String("0000000") : longest;
        out.fitTemplate = out.fitTemplate + settings.prefixText() + settings.postfixText();
        if (!out.units.empty())
            out.fitTemplate = out.fitTemplate + String(" ") + out.units;
    }
    return out;
}

NumberGaugeBoxes numberGaugeBoxes(const NumberGaugeSettings& settings, int width, int height,
                                  int dpiPercent)
{
    NumberGaugeBoxes out;
    wxRect inner(0, 0, width, height);
    inner.Deflate(2);
    // Deflate(2) took 2 pixels from each side: a view 5 pixels wide has 1 left and gets no text,
    // one of 6 has 2.
    if (inner.width <= 1 || inner.height <= 1)
        return out;
    out.drawsText = true;
    if (settings.showLabel()) {
        // In a 300 x 110 view at 100 percent DPI the inner box is 296 x 106 at (2, 2); a 30
        // percent label gets 31 pixels and the value the other 75, from y 33.
        int h = int(inner.height * settings.labelHeightPercent() / 100.0);
        if (settings.labelHeightMax() > 0)
            h = std::min(h, scaledHeightCap(settings.labelHeightMax(), dpiPercent));
        out.label = wxRect(inner.x, inner.y, inner.width, h);
        if (settings.showValue()) {
            inner.y += h;
            inner.height -= h;
        }
    }
    if (settings.showValue()) {
        out.value = inner;
        int fh = inner.height;
        if (settings.valueHeightPercent() > 0)
            fh = int(fh * settings.valueHeightPercent() / 100.0);
        if (settings.valueHeightMax() > 0)
            fh = std::min(fh, scaledHeightCap(settings.valueHeightMax(), dpiPercent));
        out.fitHeight = fh;
        // Not fitted in just one case: percent 0 with a cap set. Percent 0 without a cap fits the
        // full height.
        out.fitsValue = settings.valueHeightPercent() != 0 || settings.valueHeightMax() == 0;
    }
    return out;
}

double fitStartPointSize(int boxHeight, int ppi)
{
    return double(boxHeight) * 72.0 / double(ppi > 0 ? ppi : 96);
}

std::optional<double> fittedPointSize(double start, int width, int height, const wxSize& measured)
{
    if (width <= 0 || height <= 0 || measured.x <= 0 || measured.y <= 0)
        return std::nullopt;
    // The tighter direction decides: a text measured 400 x 80 at 56.25 points, for a box of 296 x
    // 75, scales by 0.74 to 41.625 points.
    const double size = start * std::min(double(width) / measured.x, double(height) / measured.y);
    if (!std::isfinite(size) || size <= 0)
        return std::nullopt;
    return size;
}

} // namespace txcore
